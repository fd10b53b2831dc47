/*
 * Keeps the changeable state of the current map (scroll position, tile substitutions, chip set and
 * panorama overrides, events) on top of the loaded map data, and answers tile, passage and
 * character queries from both. Load comes first and needs GameParty and CurrentMap: it reads the
 * map, places the view on the party and takes the chip set, without which no cell is passable.
 * LoadFromStream then lays saved fields over that result and applies the chip set and panorama
 * again. An override that is unset (0, -1 or an empty name) lets the map's own value through.
 * Scroll positions count 256 units to a cell.
 */
#include "game/QGD_Map.h"

#include "data/QD_ChipSet.h"
#include "data/QD_DataBase.h"
#include "data/QD_Map.h"
#include "data/QD_MapLayer.h"
#include "data/QD_MapTree.h"
#include "game/QGD_Character.h"
#include "game/QGD_Event.h"
#include "game/QGD_Panorama.h"
#include "game/QGD_Party.h"
#include "game/QGD_Picture.h"
#include "game/QGD_Screen.h"
#include "game/QGD_Random.h"
#include "game/QGD_Scripter.h"
#include "game/QGD_Ship.h"
#include "graphics/GR_CharSet.h"
#include "graphics/GR_ChipSet.h"

TQengMap* GameMap = nullptr;

namespace {

// Lower tiles whose autotile shape keeps a wall edge passable from the sides it shows.
constexpr bool WallShape(int32_t shape)
{
    switch (shape) {
    case 20: case 21: case 22: case 23: case 33: case 34: case 35: case 36: case 37: case 42: case 43: case 45: case 46:
        return true;
    default: return false;
    }
}

// The remainder keeps the sign of the value, so negatives need the extra step: -1 with size 20
// gives -1, then 19. A size of 0, as when no map is loaded, returns the value unchanged and avoids
// a division by zero.
int32_t Wrap(int32_t value, int32_t size)
{
    if (size <= 0)
        return value;
    value %= size;
    return value < 0 ? value + size : value;
}

}  // namespace

TQengMap::TQengMap() : Events(std::make_unique<TQengEvent>())
{
    Clear();
}

TQengMap::~TQengMap() = default;

void TQengMap::DescribeField(int32_t id, TCatalogVarData& field, bool reading)
{
    (void)reading;
    // The numbers are the field ids of the saved data, so a member must keep its id for existing
    // saves to be read. The second argument is the field's default and agrees with what Clear
    // sets.
    switch (id) {
    case 1: field.SetInteger(&ScrollX, 0); break;
    case 2: field.SetInteger(&ScrollY, 0); break;
    case 3: field.SetInteger(&EncounterStepsOverride, -1); break;
    case 5: field.SetInteger(&ChipSetOverride, 0); break;
    case 11: field.SetList(Events.get()); break;
    case 21: field.SetFixed(LowerSubstitution.data(), 144); break;
    case 22: field.SetFixed(UpperSubstitution.data(), 144); break;
    case 32: field.SetString(&PanoramaNameOverride, true); break;
    case 33: field.SetBoolean(&PanoramaHorzLoop, false); break;
    case 34: field.SetBoolean(&PanoramaVertLoop, false); break;
    case 35: field.SetBoolean(&PanoramaHorzAutoScroll, false); break;
    case 36: field.SetInteger(&PanoramaHorzSpeed, 0); break;
    case 37: field.SetBoolean(&PanoramaVertAutoScroll, false); break;
    case 38: field.SetInteger(&PanoramaVertSpeed, 0); break;
    default: break;
    }
}

void TQengMap::Clear()
{
    ScrollX = ScrollY = 0;
    EncounterStepsOverride = -1;
    ChipSetOverride = 0;
    // Each entry starts as its own index, so no tile is substituted. Events and the ChipSet
    // pointer are not touched by Clear; Load renews both.
    for (int32_t i = 0; i < 144; ++i)
        LowerSubstitution[static_cast<size_t>(i)] = UpperSubstitution[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    PanoramaNameOverride.clear();
    PanoramaHorzLoop = PanoramaVertLoop = PanoramaHorzAutoScroll = PanoramaVertAutoScroll = false;
    PanoramaHorzSpeed = PanoramaVertSpeed = 0;
}

void TQengMap::LoadFromStream(TMemoryStream& stream)
{
    // The fields are read over the state the map load left; the events list is read
    // only when the saved map matches.
    TCatalogBaseItem::LoadFromStream(stream);
    // A saved byte can reach 255, but each block has 144 tiles. An entry of 200 would turn lower
    // tile 5000 into 5200, outside its block, so it becomes 0.
    for (auto* table : {&LowerSubstitution, &UpperSubstitution})
        for (auto& entry : *table)
            if (entry >= 144)
                entry = 0;
    // A saved chip set override rules passage and drawing alike.
    if (ChipSetOverride != 0)
        SetChipSet(ChipSetOverride);
    ApplyPanorama(false);
}

int32_t TQengMap::GetWidth() const
{
    return CurrentMap ? CurrentMap->Width : 0;
}

int32_t TQengMap::GetHeight() const
{
    return CurrentMap ? CurrentMap->Height : 0;
}

bool TQengMap::IsHorzLoop() const
{
    return CurrentMap && CurrentMap->WrapsHorizontally();
}

bool TQengMap::IsVertLoop() const
{
    return CurrentMap && CurrentMap->WrapsVertically();
}

TQenChipSetGraphic* TQengMap::GetChipSetGraphic() const
{
    return CurrentMap ? CurrentMap->ChipSetGraphic.get() : nullptr;
}

TQenCharSetGraphic* TQengMap::GetCharSetCache() const
{
    return CurrentMap ? CurrentMap->CharSetGraphic.get() : nullptr;
}

// Each axis is judged by itself, and on a looping axis every coordinate counts as valid, even a
// negative one. Nothing is wrapped here; WrapX and WrapY bring such a coordinate into the map.
bool TQengMap::IsValidCell(int32_t x, int32_t y) const
{
    return (IsHorzLoop() || (x >= 0 && x < GetWidth())) && (IsVertLoop() || (y >= 0 && y < GetHeight()));
}

int32_t TQengMap::WrapX(int32_t x) const
{
    return IsHorzLoop() ? Wrap(x, GetWidth()) : x;
}

int32_t TQengMap::WrapY(int32_t y) const
{
    return IsVertLoop() ? Wrap(y, GetHeight()) : y;
}

int32_t TQengMap::GetLowerTile(int32_t x, int32_t y) const
{
    if (!CurrentMap || !CurrentMap->LowerLayer)
        return 0;
    const int32_t id = CurrentMap->LowerLayer->GetTile(x, y);
    // Only ids 5000 to 5143 go through the table: with entry 3 set to 10, tile 5003 is answered as
    // 5010. Other ids are returned as stored.
    if (id >= 5000 && id < 5144)
        return 5000 + LowerSubstitution[static_cast<size_t>(id - 5000)];
    return id;
}

int32_t TQengMap::GetUpperTile(int32_t x, int32_t y) const
{
    // Without a layer the answer is the first tile of the upper block, not 0, and it skips the
    // substitution.
    if (!CurrentMap || !CurrentMap->UpperLayer)
        return 10000;
    const int32_t id = CurrentMap->UpperLayer->GetTile(x, y);
    if (id >= 10000 && id < 10144)
        return 10000 + UpperSubstitution[static_cast<size_t>(id - 10000)];
    return id;
}

void TQengMap::ReplaceTile(int32_t layer, int32_t oldIndex, int32_t newIndex)
{
    if (newIndex < 0 || newIndex >= 144)
        return;
    auto& table = layer == 0 ? LowerSubstitution : UpperSubstitution;
    // The search is for entries that now hold oldIndex, not for the entry at that position, so
    // replacements add up: 3 to 7 and then 7 to 9 leaves both 3 and 7 showing 9. A later
    // replacement of 3 then finds nothing unless some entry holds 3 again.
    for (auto& entry : table)
        if (entry == oldIndex)
            entry = static_cast<uint8_t>(newIndex);
}

int32_t TQengMap::FindEventAt(int32_t x, int32_t y) const
{
    // Runs from the end of the list, so of several events on one cell the last one wins. 0 means
    // there is none.
    for (int32_t i = Events->Count() - 1; i >= 0; --i) {
        const TQengEventItem* e = Events->GetItem(i);
        if (e->X == x && e->Y == y)
            return e->ID;
    }
    return 0;
}

int32_t TQengMap::GetEventTileAt(int32_t x, int32_t y, int32_t excludeId) const
{
    for (int32_t i = Events->Count() - 1; i >= 0; --i) {
        const TQengEventItem* e = Events->GetItem(i);
        // Only an event without a graphic name stands for a tile, its GraphicIndex counting from
        // 10000. It must also be solid and on layer 0. excludeId lets a caller leave one event
        // out, such as the one that is moving.
        if (e->X == x && e->Y == y && !e->Through && e->Layer == 0 && e->GraphicName.empty() && e->ID != excludeId)
            return 10000 + e->GraphicIndex;
    }
    return 0;
}

// directionBit 0 to 3 picks one passage bit (2 gives mask 4), while 4 gives mask 15 and asks
// whether at least one direction is open. Values 5 to 7 pass the first test but are always
// answered with false.
bool TQengMap::IsPassable(int32_t x, int32_t y, int32_t directionBit, int32_t excludeId) const
{
    if (!ChipSet || directionBit < 0 || directionBit > 7)
        return false;
    const int32_t lowerTile = GetLowerTile(x, y);
    int32_t upperTile = GetUpperTile(x, y);
    const int32_t eventTile = GetEventTileAt(x, y, excludeId);
    // An event tile takes the place of the upper tile only when it lacks psAbove; one that has it
    // leaves the map's own upper tile in charge.
    if (eventTile > 0 && (ChipSet->GetTileUpperPassage(eventTile) & TQenChipSetItem::psAbove) == 0)
        upperTile = eventTile;
    const int32_t lower = ChipSet->GetTileLowerPassage(lowerTile);
    const int32_t upper = ChipSet->GetTileUpperPassage(upperTile);
    const int32_t mask = directionBit >= 4 ? 0x0F : 1 << directionBit;
    if (directionBit > 4)
        return false;
    // The upper tile can block by itself. If it is open and lacks psAbove, it also settles the
    // answer, so the lower tile matters only beneath a psAbove tile.
    if ((upper & mask) == 0)
        return false;
    if ((upper & TQenChipSetItem::psAbove) == 0)
        return true;
    if (lower & mask)
        return true;
    // The last chance for a blocked lower tile: it needs the wall flag and a listed shape. The
    // shape is the id modulo 50, so 4070 gives 20, which is listed.
    return (lower & TQenChipSetItem::psWall) && WallShape(lowerTile % 50);
}

int32_t TQengMap::GetCharacterCount() const
{
    int32_t n = Events->Count();
    // Uses the same presence test as GetCharacter, so the count and the indexes there stay in
    // step. Changing one means changing the other.
    for (int32_t i = 0; i < 4; ++i)
        n += OtherCharacter(i) != nullptr;
    return n;
}

TQengCharacter* TQengMap::OtherCharacter(int32_t which) const
{
    // 0 is the party and 1 to 3 are vehicles 0 to 2. A vehicle counts only while it is on the
    // party's map.
    if (which == 0)
        return GameParty;
    TQengCharacter* vehicle = VehicleByIndex(which - 1);
    return vehicle && GameParty && vehicle->MapId == GameParty->MapId ? vehicle : nullptr;
}

TQengCharacter* TQengMap::GetCharacter(int32_t index) const
{
    if (index < 0)
        return nullptr;
    if (index < Events->Count())
        return Events->GetItem(index);
    index -= Events->Count();
    // The index goes down only for characters that are present, because the null test comes first.
    // With 5 events, vehicle 0 elsewhere and vehicle 1 here, index 6 becomes 1, the party uses it
    // up to 0, and vehicle 1 is returned.
    for (int32_t i = 0; i < 4; ++i)
        if (TQengCharacter* c = OtherCharacter(i); c && index-- == 0)
            return c;
    return nullptr;
}

void TQengMap::SetScrollX(int32_t value)
{
    // On a looping map 20 cells wide the span is 5120, so -256 becomes 4864. Otherwise the view
    // stops at the edges; the inner maximum keeps the upper bound at 0 for a map narrower than the
    // screen, since std::clamp needs ordered bounds.
    const int32_t span = 256 * GetWidth();
    if (IsHorzLoop() && span > 0)
        ScrollX = Wrap(value, span);
    else
        ScrollX = std::clamp(value, 0, std::max(0, span - ScreenUnitsX));
}

void TQengMap::SetScrollY(int32_t value)
{
    const int32_t span = 256 * GetHeight();
    if (IsVertLoop() && span > 0)
        ScrollY = Wrap(value, span);
    else
        ScrollY = std::clamp(value, 0, std::max(0, span - ScreenUnitsY));
}

bool TQengMap::ScrollBy(int32_t dx, int32_t dy, int32_t direction, int32_t d)
{
    const int32_t x = ScrollX, y = ScrollY;
    if (dx != 0)
        SetScrollX(ScrollX + dx);
    if (dy != 0)
        SetScrollY(ScrollY + dy);
    // At the edge of a map that does not loop the position may stay as it was. The panorama,
    // pictures and screen must then stay too, or they would drift from the map.
    if (x == ScrollX && y == ScrollY)
        return false;
    switch (direction) {
    case 2:
        GamePanorama->FollowScrollDown(d);
        GamePicture->FollowScrollDown(d);
        GameScreen->FollowScrollDown(d);
        break;
    case 8:
        GamePanorama->FollowScrollUp(d);
        GamePicture->FollowScrollUp(d);
        GameScreen->FollowScrollUp(d);
        break;
    case 4:
        GamePanorama->FollowScrollLeft(d);
        GamePicture->FollowScrollLeft(d);
        GameScreen->FollowScrollLeft(d);
        break;
    default:
        GamePanorama->FollowScrollRight(d);
        GamePicture->FollowScrollRight(d);
        GameScreen->FollowScrollRight(d);
        break;
    }
    return true;
}

bool TQengMap::ScrollDown(int32_t d) { return ScrollBy(0, d, 2, d); }
bool TQengMap::ScrollUp(int32_t d) { return ScrollBy(0, -d, 8, d); }
bool TQengMap::ScrollLeft(int32_t d) { return ScrollBy(-d, 0, 4, d); }
bool TQengMap::ScrollRight(int32_t d) { return ScrollBy(d, 0, 6, d); }

int32_t TQengMap::GetEncounterSteps() const
{
    // Unset is -1 rather than 0, so an override of 0 is a value of its own.
    if (EncounterStepsOverride != -1)
        return EncounterStepsOverride;
    const TQenMapTreeItem* item = MapTree && GameParty ? MapTree->FindItem(GameParty->MapId) : nullptr;
    return item ? item->EncounterSteps : 0;
}

int32_t TQengMap::GetChipSetId() const
{
    if (ChipSetOverride != 0)
        return ChipSetOverride;
    return CurrentMap ? CurrentMap->ChipSet : 0;
}

void TQengMap::TakeChipSet()
{
    // A chip set the database lacks raises its lookup error rather than block every cell.
    ChipSet = DbChipSet ? DbChipSet->GetItemByID(GetChipSetId()) : nullptr;
}

void TQengMap::SetChipSet(int32_t id)
{
    // The override is stored first because TakeChipSet reads it through GetChipSetId. An id of 0
    // goes back to the map's own chip set.
    ChipSetOverride = id;
    TakeChipSet();
    if (GetChipSetGraphic())
        GetChipSetGraphic()->SetChipSet(ChipSet);
}

bool TQengMap::HasPanorama() const
{
    return !PanoramaNameOverride.empty() || (CurrentMap && CurrentMap->PanoramaUsed);
}

std::string TQengMap::GetPanoramaName() const
{
    if (!PanoramaNameOverride.empty())
        return PanoramaNameOverride;
    return CurrentMap ? CurrentMap->PanoramaName : std::string();
}

// The override name decides for every value at once: while it is empty, the override's loop, speed
// and scroll fields are ignored and the map's are used. decltype lets one macro serve flags and
// numbers, with false or 0 when there is no map.
#define PANORAMA_VALUE(getter, field, mapField)                                      \
    decltype(TQengMap::field) TQengMap::getter() const                               \
    {                                                                                \
        if (!PanoramaNameOverride.empty())                                           \
            return field;                                                            \
        return CurrentMap ? CurrentMap->mapField : decltype(TQengMap::field){};      \
    }
PANORAMA_VALUE(GetPanoramaHorzLoop, PanoramaHorzLoop, PanoramaLoopX)
PANORAMA_VALUE(GetPanoramaVertLoop, PanoramaVertLoop, PanoramaLoopY)
PANORAMA_VALUE(GetPanoramaHorzAutoScroll, PanoramaHorzAutoScroll, PanoramaAutoScrollX)
PANORAMA_VALUE(GetPanoramaHorzSpeed, PanoramaHorzSpeed, PanoramaSpeedX)
PANORAMA_VALUE(GetPanoramaVertAutoScroll, PanoramaVertAutoScroll, PanoramaAutoScrollY)
PANORAMA_VALUE(GetPanoramaVertSpeed, PanoramaVertSpeed, PanoramaSpeedY)
#undef PANORAMA_VALUE

void TQengMap::SetPanoramaName(const std::string& name)
{
    // Compared before the assignment, which would make both names equal. The loop and speed fields
    // must be set before this call, since ApplyPanorama passes them on from here.
    const bool changed = name != PanoramaNameOverride;
    PanoramaNameOverride = name;
    ApplyPanorama(changed);
}

void TQengMap::ApplyPanorama(bool loadPicture) const
{
    GamePanorama->SetParameters(GetPanoramaName(), HasPanorama(), GetPanoramaHorzLoop(), GetPanoramaVertLoop(),
        GetPanoramaHorzAutoScroll(), GetPanoramaVertAutoScroll(), IsHorzLoop(), IsVertLoop(), false, true,
        GetPanoramaHorzSpeed(), GetPanoramaVertSpeed(), GetWidth(), GetHeight());
    if (loadPicture)
        GamePanorama->LoadImage();
}

void TQengMap::Load(bool reset)
{
    // Without a reset the overrides and substitutions carry over into the loaded map. The clearing
    // comes before the checks below, so a load that throws has already lost them.
    if (reset)
        Clear();
    if (!GameParty || GameParty->MapId == 0)
        throw Exception("Un script d'évènement fait référence à une carte qui n'existe pas.");
    if (!CurrentMap)
        throw Exception("Un script d'évènement fait référence à une carte qui n'existe pas.");
    // The events list refers to the map file's events: it goes before they are replaced.
    Events->Clear();
    CurrentMap->LoadByID(GameParty->MapId);
    if (CurrentMap->Generated) {
        const TQenMapStartPosition* starts = MapTree ? MapTree->StartPositions.get() : nullptr;
        CurrentMap->GenerateDungeon(GameParty->X, GameParty->Y, starts, [](int32_t n) { return Random(n); });
    }
    if (GetCharSetCache())
        GetCharSetCache()->Transparent = true;
    if (GetChipSetGraphic())
        GetChipSetGraphic()->SetTransparent(true);
    GameParty->RefreshGraphic();
    GameParty->ResetCamera();
    // Puts the party CameraX units from the left edge of the view: with X at 10 and CameraX at
    // 2048 the scroll is 512. The setters wrap or limit this by the map's size, so the map must be
    // loaded by now.
    SetScrollX(256 * GameParty->X - CameraX);
    SetScrollY(256 * GameParty->Y - CameraY);
    ApplyPanorama(true);
    // Takes the scroll position after wrapping or limiting, so the panorama starts in line with
    // what the view really shows.
    GamePanorama->SetOffsetX(ScrollX);
    GamePanorama->SetOffsetY(ScrollY);
    GamePanorama->UpdateProportionalOffset();
    TakeChipSet();
    // Only the ids are handed over, in the map's order.
    for (int32_t i = 0; i < CurrentMap->Events->Count(); ++i)
        Events->GetOrAddItem(CurrentMap->Events->GetItem(i)->ID);
}

TQengCharacter* TQengMap::FindCharacter(int32_t id) const
{
    // 10001 is the party and 10002 to 10004 are vehicles 0 to 2; other ids are looked up among the
    // events. Unlike GetCharacter, this does not ask whether a vehicle is on the party's map.
    if (id == 10001)
        return GameParty;
    if (id >= 10002 && id <= 10004)
        return VehicleByIndex(id - 10002);
    return Events->FindById(id);
}

bool MapScriptRunning()
{
    return MapScripter && MapScripter->IsRunning();
}

bool SavedMapStateIsCurrent()
{
    // The counter kept with the party must equal the loaded map's save count; without a map or a
    // party the answer is false.
    return CurrentMap && GameParty && GameParty->MapSaveCounter == CurrentMap->SaveCount;
}
