// The commands that open the shop and the name entry: each hands the scene its parameters
// through its link and switches the scene code; the map runner stops at once.
#include "game/QGD_Player.h"
#include "game/QGD_ScriptHelpers.h"

void TQengBaseScripter::CmdShop(TQengScriptData& frame, const TQenEventScriptLine& line)
{
    // The goods are p4 onward; a line of four parameters or fewer sells nothing.
    std::vector<int32_t> goods;
    for (int32_t i = 4; i < line.ParamCount(); ++i)
        goods.push_back(line.GetParam(i));
    GameSystem->MessageFromEvent = true;
    ShopLink().SetupShop(line.GetParam(0), line.GetParam(1), frame.BranchByte(line.Indent), goods);
    MessageLink().Close();
    GameSystem->SceneCode = scShop;
}

void TQengBaseScripter::CmdNameEntry(TQengScriptData&, const TQenEventScriptLine& line)
{
    // A missing actor raises here, on the script's line, before the scene changes.
    GamePlayer->GetActor(line.GetParam(0));
    NameLink().SetupNameEntry(line.GetParam(0), line.GetParam(1), line.GetParam(2) != 0);
    MessageLink().Close();
    GameSystem->SceneCode = scName;
}
