// The commands that hand control to another scene.
#include "game/QGD_ScriptHelpers.h"

void TQengBaseScripter::CmdMainMenu(TQengScriptData&, const TQenEventScriptLine&)
{
    GameSystem->SceneCode = scMenu;
}
