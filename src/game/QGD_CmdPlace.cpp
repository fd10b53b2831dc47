// The commands that place the party, the vehicles and the map events, and those that ask
// what stands on a cell.
#include "data/QD_ChipSet.h"
#include "game/QGD_Party.h"
#include "game/QGD_Picture.h"
#include "game/QGD_Screen.h"
#include "game/QGD_ScriptHelpers.h"
#include "game/QGD_Ship.h"

using script::CellFrom;
using script::Var;

namespace {

// Direction parameter 1 up, 2 right, 3 down, 4 left; false for other values.
bool TurnTo(TQengCharacter& c, int32_t direction)
{
    if (direction < 1 || direction > 4)
        return false;
    c.Direction = static_cast<uint8_t>(direction - 1);
    return true;
}

TQengEventItem& MapEvent(int32_t id, const TQengScriptData& frame)
{
    return *GameMap->Events->FindById(id == 10005 ? frame.EventId : id);
}

}  // namespace

void TQengBaseScripter::Transfer(int32_t mapId, int32_t x, int32_t y, int32_t direction)
{
    FieldLink().RequestTransfer(mapId, x, y, direction);
    // A parallel event leaves the transfer to the end of the field's update.
    if (dynamic_cast<TQengRegularScripter*>(this))
        return;
    const int32_t before = GameParty->MapId;
    FieldLink().PerformTransfer();
    if (GameParty->MapId != before)
        LeftMap();
}

void TQengBaseScripter::LeftMap()
{
    for (int32_t i = 0; i < Frames.Count(); ++i)
        Frames.GetFrame(i)->EventId = 0;
    // As the field's transfer does: its flash, pictures and animation (whose target was a
    // character of the old map) end.
    GameScreen->FlashScreen(0, 0, 0, 0, 0, 0);
    GamePicture->EraseAll();
    GameScreen->AnimationRunning = false;
}

void TQengBaseScripter::CmdTransfer(TQengScriptData&, const TQenEventScriptLine& line)
{
    const int32_t direction = line.ParamCount() >= 4 ? line.GetParam(3) : 0;
    Transfer(line.GetParam(0), line.GetParam(1), line.GetParam(2), direction);
}

void TQengBaseScripter::CmdTransferStored(TQengScriptData&, const TQenEventScriptLine& line)
{
    const int32_t direction = line.ParamCount() >= 4 ? line.GetParam(3) : 0;
    Transfer(Var(line.GetParam(0)), Var(line.GetParam(1)), Var(line.GetParam(2)), direction);
}

void TQengBaseScripter::CmdStorePlace(TQengScriptData&, const TQenEventScriptLine& line)
{
    const TQengCharacter& party = *GameParty;
    GameSystem->SetVariable(line.GetParam(0), party.MapId);
    GameSystem->SetVariable(line.GetParam(1), party.X);
    GameSystem->SetVariable(line.GetParam(2), party.Y);
}

void TQengBaseScripter::CmdToggleVehicle(TQengScriptData&, const TQenEventScriptLine&)
{
    GameParty->ToggleVehicle();
}

void TQengBaseScripter::CmdVehiclePosition(TQengScriptData&, const TQenEventScriptLine& line)
{
    TQengShip* vehicle = VehicleByIndex(line.GetParam(0));
    if (!vehicle)
        return;
    const bool constants = line.GetParam(1) == 0;
    const int32_t mapId = constants ? line.GetParam(2) : Var(line.GetParam(2));
    const int32_t x = constants ? line.GetParam(3) : Var(line.GetParam(3));
    const int32_t y = constants ? line.GetParam(4) : Var(line.GetParam(4));
    const int32_t direction = constants && line.ParamCount() >= 6 ? line.GetParam(5) : 0;
    // Aboard, the party carries the vehicle along.
    const bool aboard = GameParty->IsAboard(line.GetParam(0));
    TQengCharacter& c = aboard ? static_cast<TQengCharacter&>(*GameParty) : *vehicle;
    const bool otherMap = aboard && mapId != GameParty->MapId;
    // The old map's events go with its load: a parallel event, maybe one of them, leaves
    // the move to the field as a transfer.
    if (otherMap && dynamic_cast<TQengRegularScripter*>(this)) {
        FieldLink().RequestTransfer(mapId, x, y, direction);
        return;
    }
    c.SetPosition(mapId, x, y);
    if (otherMap)
        LeftMap();
    if (constants) {
        TurnTo(c, direction);
        c.UpdateFacing();
    }
}

void TQengBaseScripter::CmdEventPosition(TQengScriptData& frame, const TQenEventScriptLine& line)
{
    TQengEventItem& e = MapEvent(line.GetParam(0), frame);
    const script::TCell cell = CellFrom(line, 1);
    e.SetPosition(e.MapId, cell.X, cell.Y);
    if (line.GetParam(1) == 0 && line.ParamCount() >= 5 && TurnTo(e, line.GetParam(4)))
        e.UpdateFacing();
}

void TQengBaseScripter::CmdSwapEvents(TQengScriptData& frame, const TQenEventScriptLine& line)
{
    TQengEventItem& a = MapEvent(line.GetParam(0), frame);
    TQengEventItem& b = MapEvent(line.GetParam(1), frame);
    const int32_t ax = a.X, ay = a.Y;
    a.SetPosition(a.MapId, b.X, b.Y);
    b.SetPosition(b.MapId, ax, ay);
}

void TQengBaseScripter::CmdTerrainId(TQengScriptData&, const TQenEventScriptLine& line)
{
    const script::TCell cell = CellFrom(line, 0);
    const TQenChipSetItem* chips = GameMap->ChipSet;
    GameSystem->SetVariable(line.GetParam(3), chips ? chips->GetTileTerrain(GameMap->GetLowerTile(cell.X, cell.Y)) : 0);
}

void TQengBaseScripter::CmdEventId(TQengScriptData&, const TQenEventScriptLine& line)
{
    const script::TCell cell = CellFrom(line, 0);
    GameSystem->SetVariable(line.GetParam(3), GameMap->FindEventAt(cell.X, cell.Y));
}
