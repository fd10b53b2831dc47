/*
 * Places a vehicle on the map, tests which cells it may enter, keeps it in step with the party
 * that rides it, and draws it. Clear and LoadFromStream both finish with RefreshGraphic, which
 * hands the override or the database's picture to the base character. FollowParty copies the
 * party's place and pace, while DecideMove knows only the custom route. The climb and descent
 * counters meet in GetAltitude, which Draw turns into the lift above the shadow.
 */
#include "game/QGD_Ship.h"

#include <algorithm>

#include "data/QD_ChipSet.h"
#include "data/QD_DataBase.h"
#include "data/QD_Ground.h"
#include "data/QD_MapTree.h"
#include "data/QD_System.h"
#include "game/QGD_Map.h"
#include "game/QGD_Party.h"
#include "graphics/GR_System.h"

TQengShip* GameBoat = nullptr;
TQengShip* GameShip = nullptr;
TQengShip* GameAirship = nullptr;

// The index is one below the matching vk value: 1 gives the ship, whose kind is vkShip = 2.
TQengShip* VehicleByIndex(int32_t index)
{
    switch (index) {
    case 0: return GameBoat;
    case 1: return GameShip;
    case 2: return GameAirship;
    default: return nullptr;
    }
}

TQengShip::TQengShip(int32_t kind) : TQengCharacter(0), Kind(kind), CreatedKind(kind)
{
    Clear();
}

void TQengShip::DescribeField(int32_t id, TCatalogVarData& field, bool reading)
{
    switch (id) {
    case 101: field.SetInteger(&Kind, 0); break;
    case 106: field.SetInteger(&ClimbCounter, 0); break;
    case 107: field.SetInteger(&DescentCounter, 0); break;
    case 111: field.SetString(&GraphicNameOverride, true); break;
    case 112: field.SetInteger(&GraphicIndexOverride, 0); break;
    default: TQengCharacter::DescribeField(id, field, reading); break;
    }
}

void TQengShip::Clear()
{
    TQengCharacter::Clear();
    // Chunk 101 can overwrite Kind on loading, so it is put back before the start position and
    // speed are chosen by it.
    Kind = CreatedKind;
    if (MapTree)
        SetPosition(MapTree->StartPositions->GetStartMap(Kind), MapTree->StartPositions->GetStartX(Kind),
                    MapTree->StartPositions->GetStartY(Kind));
    Speed = Kind == vkAirship ? 5 : 4;
    ResetDirection();
    ClimbCounter = DescentCounter = 0;
    GraphicNameOverride.clear();
    GraphicIndexOverride = 0;
    RefreshGraphic();
}

void TQengShip::LoadFromStream(TMemoryStream& stream)
{
    TQengCharacter::LoadFromStream(stream);
    Kind = CreatedKind;
    // Keeps a loaded counter within 0..256, so that GetAltitude stays in that range too.
    ClimbCounter = std::clamp(ClimbCounter, 0, FullAltitude);
    DescentCounter = std::clamp(DescentCounter, 0, FullAltitude);
    RefreshGraphic();
}

void TQengShip::ResetDirection()
{
    Direction = Facing = dirLeft;
}

std::string TQengShip::GetGraphicName() const
{
    if (!GraphicNameOverride.empty() || !DbSystem)
        return GraphicNameOverride;
    switch (Kind) {
    case vkBoat: return DbSystem->BoatName;
    case vkShip: return DbSystem->ShipName;
    default: return DbSystem->AirshipName;
    }
}

int32_t TQengShip::GetGraphicIndex() const
{
    // The name alone decides whether the override counts, so name and index come from the same
    // source.
    if (!GraphicNameOverride.empty() || !DbSystem)
        return GraphicIndexOverride;
    switch (Kind) {
    case vkBoat: return DbSystem->BoatIndex;
    case vkShip: return DbSystem->ShipIndex;
    default: return DbSystem->AirshipIndex;
    }
}

void TQengShip::SetVehicleGraphic(const std::string& name, int32_t index)
{
    // With the override emptied first, the getters below answer with the database's values to
    // compare against. The sprite itself changes only at the next RefreshGraphic.
    GraphicNameOverride.clear();
    GraphicIndexOverride = 0;
    if (GetGraphicName() != name || GetGraphicIndex() != index) {
        GraphicNameOverride = name;
        GraphicIndexOverride = index;
    }
}

void TQengShip::RefreshGraphic()
{
    TQengCharacter::SetGraphic(GetGraphicName(), GetGraphicIndex());
}

void TQengShip::FollowParty(const TQengCharacter& party)
{
    UpdatedThisFrame = true;
    MapId = party.MapId;
    X = party.X;
    Y = party.Y;
    Direction = party.Direction;
    Facing = party.Facing;
    Remaining = party.Remaining;
    // The pattern steps at the moving pace only while the party moves.
    WaitCounter = party.WaitCounter;
    // Must follow the copy of WaitCounter, which picks the pace of the pattern.
    Animate();
    EndMoveRoute();
}

int32_t TQengShip::GetAltitude() const
{
    // A climb counter of 192 gives 256 - 192 = 64; a descent counter of 64 gives 64 directly and
    // takes precedence. With both at 0 the result is 256, so it means something only while the
    // airship is flying.
    return DescentCounter > 0 ? DescentCounter : FullAltitude - ClimbCounter;
}

bool TQengShip::IsNearScreen() const
{
    return GameParty && MapId == GameParty->MapId && TQengCharacter::IsNearScreen();
}

bool TQengShip::CollidesWith(const TQengCharacter& other, bool blocking) const
{
    // The party never blocks a vehicle, so the two can share a cell.
    return &other != GameParty && TQengCharacter::CollidesWith(other, blocking);
}

// Only the target cell matters. Through skips the character and terrain tests but not the map's
// bounds; the airship skips characters and is judged by terrain alone.
bool TQengShip::CanMove(int32_t, int32_t, int32_t nx, int32_t ny)
{
    if (!GameMap || !GameMap->IsValidCell(nx, ny))
        return false;
    if (Through)
        return true;
    nx = GameMap->WrapX(nx);
    ny = GameMap->WrapY(ny);
    if (Kind != vkAirship && MeetsCharacterAt(nx, ny, false))
        return false;
    const TQenChipSetItem* chips = GameMap->ChipSet;
    if (!chips || !DbGround)
        return false;
    const TQenGroundItem* ground = DbGround->FindItem(chips->GetTileTerrain(GameMap->GetLowerTile(nx, ny)));
    if (!ground)
        return false;
    switch (Kind) {
    case vkBoat:
        if (!ground->BoatPass)
            return false;
        break;
    case vkShip:
        if (!ground->ShipPass)
            return false;
        break;
    default: return ground->AirshipPass;
    }
    // Water under a roof or a bridge: the upper tile must be drawn above the vehicle.
    int32_t upper = GameMap->GetUpperTile(nx, ny);
    // An event's tile replaces the upper tile only when it lacks the 0x10 bit, so it can close a
    // cell but never open one that the map's own tile closes.
    const int32_t eventTile = GameMap->GetEventTileAt(nx, ny, ID);
    if (eventTile > 0 && (chips->GetTileUpperPassage(eventTile) & 0x10) == 0)
        upper = eventTile;
    return (chips->GetTileUpperPassage(upper) & 0x10) != 0;
}

void TQengShip::Animate()
{
    if (Kind == vkAirship && !Flying) {
        Pattern = 1;
        AnimationCounter = 0;
        return;
    }
    ++AnimationCounter;
    // The pattern steps on every 12th call while WaitCounter is 0 and on every 16th while it is
    // above 0.
    if ((WaitCounter == 0 && AnimationCounter > 11) || (WaitCounter > 0 && AnimationCounter > 15)) {
        Pattern = (Pattern + 1) % 4;
        AnimationCounter = 0;
    }
    if (Jumping)
        Pattern = 1;
}

void TQengShip::DecideMove()
{
    RunMoveRoute(*CustomRoute, CustomRouteIndex, true);
}

void TQengShip::Draw(TTesselBoard& board)
{
    if (!Flying || !Active || !GameMap) {
        TQengCharacter::Draw(board);
        return;
    }
    const int32_t x = GetScreenX();
    const int32_t y = GetScreenY() - GetJumpHeight();
    const int32_t altitude = GetAltitude();
    if (SystemGraphic) {
        // DrawShadow takes no board, so the shared Screen is pointed at this one for the call and
        // then restored.
        TTesselBoard* screen = SystemGraphic->Screen;
        SystemGraphic->Screen = &board;
        SystemGraphic->DrawShadow(x - 8, y - 16, altitude);
        SystemGraphic->Screen = screen;
    }
    // Only the sprite is lifted, and it is drawn after the shadow so as to cover it: altitude 64
    // raises it 4 pixels, 256 raises it 16.
    DrawSprite(board, x, y - std::min(altitude / 16, 16));
}
