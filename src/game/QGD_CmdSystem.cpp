// The commands that change the game's system settings: the vehicles' graphics, the system
// music, sounds, graphic and transitions, the four permissions, and the teleport and escape
// targets.
#include "game/QGD_ScriptHelpers.h"
#include "game/QGD_Ship.h"
#include "game/QGD_Teleport.h"

void TQengBaseScripter::CmdVehicleGraphic(TQengScriptData&, const TQenEventScriptLine& line)
{
    // An index that yields no vehicle is ignored.
    if (TQengShip* vehicle = VehicleByIndex(line.GetParam(0))) {
        vehicle->SetVehicleGraphic(line.Text, line.GetParam(1));
        vehicle->RefreshGraphic();
    }
}

void TQengBaseScripter::CmdSystemMusic(TQengScriptData&, const TQenEventScriptLine& line)
{
    // Slots 0..6 are the battle, victory, inn, boat, ship, airship and game-over music:
    // the database's music records after the title's.
    const int32_t slot = line.GetParam(0);
    // The range is tested before the slot is added to musBattle, so a bad number cannot reach
    // another music record. Slot 2 becomes musBattle + 2.
    if (slot >= 0 && slot <= 6)
        GameSystem->SetSystemMusic(TQenSystem::musBattle + slot, script::LineMusic(line, 1));
}

void TQengBaseScripter::CmdSystemSounds(TQengScriptData&, const TQenEventScriptLine& line)
{
    GameSystem->SetSystemSound(line.GetParam(0), script::LineSound(line, 1));
}

void TQengBaseScripter::CmdSystemGraphic(TQengScriptData&, const TQenEventScriptLine& line)
{
    GameSystem->SetSystemGraphic(line.Text, line.GetParam(0), line.GetParam(1));
}

void TQengBaseScripter::CmdTransitions(TQengScriptData&, const TQenEventScriptLine& line)
{
    // The cast keeps the low eight bits, so 256 would be stored as 0.
    GameSystem->SetTransition(line.GetParam(0), static_cast<uint8_t>(line.GetParam(1)));
}

void TQengBaseScripter::CmdTeleportTargets(TQengScriptData&, const TQenEventScriptLine& line)
{
    // Zero stores a target from p1 to p5; any other value removes one and reads p1 alone.
    if (line.GetParam(0) == 0)
        GameTeleport->SetTarget(line.GetParam(1), line.GetParam(2), line.GetParam(3), line.GetParam(4) != 0,
                                line.GetParam(5));
    else
        GameTeleport->RemoveTarget(line.GetParam(1));
}

void TQengBaseScripter::CmdEscapeTarget(TQengScriptData&, const TQenEventScriptLine& line)
{
    // The escape target is one entry changed in place. All five fields are written, so no switch
    // condition of the previous target stays behind.
    TQengTeleportItem& target = *GameTeleport->GetEscapeTarget();
    target.MapId = line.GetParam(0);
    target.X = line.GetParam(1);
    target.Y = line.GetParam(2);
    target.SwitchFlag = line.GetParam(3) != 0;
    target.SwitchId = line.GetParam(4);
}

void TQengBaseScripter::CmdTeleportPermission(TQengScriptData&, const TQenEventScriptLine& line)
{
    // The four permission commands only store a flag, zero forbidding and anything else allowing;
    // nothing is refreshed, so whoever reads the flag sees the change at its next look.
    GameSystem->TeleportAllowed = line.GetParam(0) != 0;
}

void TQengBaseScripter::CmdEscapePermission(TQengScriptData&, const TQenEventScriptLine& line)
{
    GameSystem->EscapeAllowed = line.GetParam(0) != 0;
}

void TQengBaseScripter::CmdSavePermission(TQengScriptData&, const TQenEventScriptLine& line)
{
    GameSystem->SaveAllowed = line.GetParam(0) != 0;
}

void TQengBaseScripter::CmdMenuPermission(TQengScriptData&, const TQenEventScriptLine& line)
{
    GameSystem->MainMenuAllowed = line.GetParam(0) != 0;
}
