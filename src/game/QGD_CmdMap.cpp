// The commands that change the map in play: its chip set, panorama, encounter rate and
// tiles.
#include "game/QGD_ScriptHelpers.h"

void TQengBaseScripter::CmdChipSet(TQengScriptData&, const TQenEventScriptLine& line)
{
    GameMap->SetChipSet(line.GetParam(0));
}

void TQengBaseScripter::CmdPanorama(TQengScriptData&, const TQenEventScriptLine& line)
{
    // The name last: it applies the settings stored before it.
    GameMap->SetPanoramaHorzLoop(line.GetParam(0) != 0);
    GameMap->SetPanoramaVertLoop(line.GetParam(1) != 0);
    GameMap->SetPanoramaHorzAutoScroll(line.GetParam(2) != 0);
    GameMap->SetPanoramaHorzSpeed(line.GetParam(3));
    GameMap->SetPanoramaVertAutoScroll(line.GetParam(4) != 0);
    GameMap->SetPanoramaVertSpeed(line.GetParam(5));
    GameMap->SetPanoramaName(line.Text);
}

void TQengBaseScripter::CmdEncounterRate(TQengScriptData&, const TQenEventScriptLine& line)
{
    GameMap->SetEncounterSteps(line.GetParam(0));
}

void TQengBaseScripter::CmdReplaceTile(TQengScriptData&, const TQenEventScriptLine& line)
{
    GameMap->ReplaceTile(line.GetParam(0), line.GetParam(1), line.GetParam(2));
}
