/*
 * Drives the player's character on the map, and moves the camera and the party's vehicle along
 * with it. Update runs the base class's frame, completes boarding or leaving, lets the vehicle
 * follow and pans the camera. DecideMove takes the turn in a fixed order: airship altitude, move
 * route, pending encounter, menu, waiting events, then a step or the decision key. VehicleKind
 * says which vehicle is concerned and Aboard whether the party rides it already; between the two
 * lies the boarding step. Camera offsets and map scroll count 256 units to a cell, while X and Y
 * are whole cells.
 */
#include "game/QGD_Party.h"

#include <algorithm>
#include <vector>

#include "data/QD_ChipSet.h"
#include "data/QD_DataBase.h"
#include "data/QD_Ground.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "data/QD_MonGroup.h"
#include "data/QD_System.h"
#include "game/QGD_CmnEvent.h"
#include "game/QGD_Event.h"
#include "game/QGD_Links.h"
#include "game/QGD_Map.h"
#include "game/QGD_Panorama.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_Random.h"
#include "game/QGD_Screen.h"
#include "game/QGD_Ship.h"
#include "game/QGD_System.h"
#include "graphics/MultiInput.h"

TQengParty* GameParty = nullptr;

namespace {

// Diagonals change both coordinates and an unknown direction changes neither. The result may lie
// beyond the map's edge, so callers wrap it.
void Offset(int32_t direction, int32_t& x, int32_t& y)
{
    if (direction == dirUp || direction == dirUpRight || direction == dirUpLeft) --y;
    if (direction == dirDown || direction == dirDownRight || direction == dirDownLeft) ++y;
    if (direction == dirRight || direction == dirUpRight || direction == dirDownRight) ++x;
    if (direction == dirLeft || direction == dirUpLeft || direction == dirDownLeft) --x;
}

// Into [-span / 2, span / 2) by whole spans.
int32_t Centre(int32_t d, int32_t span)
{
    // A span of zero would divide by zero below.
    if (span <= 0)
        return d;
    // The remainder keeps the sign of d and is smaller than the span, so one correction is enough.
    // On a looping map 20 cells wide the span is 5120: a distance of 4864 becomes -256, one cell
    // left across the seam instead of 19 cells right.
    d %= span;
    if (d < -span / 2)
        d += span;
    else if (d >= span / 2)
        d -= span;
    return d;
}

// True for as long as the button is down, where NewlyPressed reports the press itself. Without an
// input object both say no.
bool Held(int button)
{
    return GameInput && GameInput->IsPressed(button);
}

bool NewlyPressed(int button)
{
    return GameInput && GameInput->IsTriggered(button);
}

}  // namespace

TQengParty::TQengParty() : TQengCharacter(0)
{
    // Inside a constructor the virtual call reaches this class's Clear, not one of a derived
    // class.
    Clear();
}

TQengParty::~TQengParty() = default;

// The numbers identify the fields in the saved data, so a changed number makes existing saves
// unreadable for that field. The defaults are the values Clear sets and have to stay equal to
// them. Other numbers go to the base class.
void TQengParty::DescribeField(int32_t id, TCatalogVarData& field, bool reading)
{
    switch (id) {
    case 101: field.SetBoolean(&Boarding, false); break;
    case 102: field.SetBoolean(&Aboard, false); break;
    case 103: field.SetInteger(&VehicleKind, 0); break;
    case 104: field.SetBoolean(&Leaving, false); break;
    case 105: field.SetInteger(&WalkingSpeed, 4); break;
    case 108: field.SetBoolean(&MenuRequested, false); break;
    case 111: field.SetBoolean(&CameraFollows, true); break;
    case 112: field.SetInteger(&CameraOffsetX, CameraX); break;
    case 113: field.SetInteger(&CameraOffsetY, CameraY); break;
    case 114: field.SetInteger(&CameraTargetX, CameraX); break;
    case 115: field.SetInteger(&CameraTargetY, CameraY); break;
    case 121: field.SetInteger(&PanSpeed, 16); break;
    case 124: field.SetInteger(&EncounterCounter, 0); break;
    case 125: field.SetBoolean(&EncounterPending, false); break;
    case 131: field.SetInteger(&MapSaveCounter, 0); break;
    case 132: field.SetInteger(&DatabaseSaveCounter, 0); break;
    default: TQengCharacter::DescribeField(id, field, reading); break;
    }
}

void TQengParty::Clear()
{
    TQengCharacter::Clear();
    Speed = 4;
    Boarding = Aboard = Leaving = false;
    VehicleKind = 0;
    WalkingSpeed = 4;
    MenuRequested = false;
    CameraFollows = true;
    // 2304 is 9 cells and 1792 is 7, the party's usual place on the screen. Offset and target
    // start equal, so no pan is under way.
    CameraOffsetX = CameraTargetX = CameraX;
    CameraOffsetY = CameraTargetY = CameraY;
    PanSpeed = 16;
    EncounterCounter = 0;
    EncounterPending = false;
    MapSaveCounter = DatabaseSaveCounter = 0;
}

void TQengParty::LoadFromStream(TMemoryStream& stream)
{
    TQengCharacter::LoadFromStream(stream);
    // Damaged values are brought back to what the rest of the game can handle.
    if (VehicleKind < 0 || VehicleKind > 3)
        VehicleKind = 0;
    // These flags make sense only with a vehicle; on foot CurrentVehicle has none to give.
    if (VehicleKind == 0)
        Aboard = Boarding = Leaving = false;
    WalkingSpeed = std::clamp(WalkingSpeed, 1, 6);
    // PanCamera moves by this amount: zero would leave a pan unfinished forever and a negative
    // value would move away from the target.
    PanSpeed = std::clamp(PanSpeed, 1, 256);
    for (int32_t* offset : {&CameraOffsetX, &CameraOffsetY, &CameraTargetX, &CameraTargetY})
        *offset = std::clamp(*offset, -256 * MaxCell, 256 * MaxCell);
    EncounterCounter = std::max(EncounterCounter, 0);
    // The saved map events and interpreter that follow belong to this map. A game kept
    // from the title has no map yet.
    if (MapId != 0)
        GameMap->Load(true);
}

void TQengParty::SaveToStream(TMemoryStream& stream) const
{
    // Both counters are taken before the base class writes, so the save holds the present values.
    // They are mutable because saving is const.
    MapSaveCounter = CurrentMap ? CurrentMap->SaveCount : 0;
    DatabaseSaveCounter = DbSystem ? DbSystem->SaveCount : 0;
    TQengCharacter::SaveToStream(stream);
}

// Kinds 1 to 3 become indexes 0 to 2. The test is on VehicleKind and not on Aboard, so the vehicle
// is already found during the boarding step.
TQengShip* TQengParty::CurrentVehicle() const
{
    return VehicleByIndex(VehicleKind - 1);
}

// The airship is boarded from its own cell, so it must not keep the party off that cell.
bool TQengParty::CollidesWith(const TQengCharacter& other, bool blocking) const
{
    if (&other == GameAirship)
        return false;
    return TQengCharacter::CollidesWith(other, blocking);
}

// Aboard, the vehicle decides where it can go. During the boarding and leaving steps Aboard is
// false and the party's own test applies, which is why ToggleVehicle sets Through for them.
bool TQengParty::CanMove(int32_t x, int32_t y, int32_t nx, int32_t ny)
{
    if (Aboard)
        if (TQengShip* vehicle = CurrentVehicle())
            return vehicle->CanMove(x, y, nx, ny);
    return TQengCharacter::CanMove(x, y, nx, ny);
}

void TQengParty::SetGraphic(const std::string& name, int32_t index)
{
    // With a vehicle chosen the new graphic goes to it, even before the party is aboard.
    // RefreshGraphic calls the base class directly to reach the party itself.
    if (TQengShip* vehicle = CurrentVehicle())
        vehicle->SetGraphic(name, index);
    else
        TQengCharacter::SetGraphic(name, index);
}

void TQengParty::Draw(TTesselBoard& board)
{
    if (Aboard || Hidden)
        return;
    TQengCharacter::Draw(board);
}

void TQengParty::ResetPattern()
{
    Pattern = 1;
    AnimationCounter = 0;
}

void TQengParty::RefreshGraphic()
{
    // The first member lends the party its looks; an empty party gets an empty graphic.
    TQengPlayerItem* leader = GamePartyInfo && GamePartyInfo->MemberCount > 0 ? GamePartyInfo->GetMember(0) : nullptr;
    if (!leader) {
        TQengCharacter::SetGraphic("", 0);
        Transparency = 0;
        return;
    }
    TQengCharacter::SetGraphic(leader->GetCharsetName(), leader->GetCharsetIndex());
    Transparency = leader->GetCharsetFlags() != 0 ? 3 : 0;
}

// --- transfers ---

void TQengParty::SetPosition(int32_t mapId, int32_t x, int32_t y)
{
    // Has to be worked out before the base class stores the new map id, after which the first
    // comparison would hold for every map.
    const bool sameMap = mapId == MapId && mapId != 0 && CurrentMap && CurrentMap->ID == mapId;
    TQengCharacter::SetPosition(mapId, x, y);
    EncounterCounter = 0;
    MenuRequested = false;
    // A vehicle in use is transferred together with the party.
    if (TQengShip* vehicle = CurrentVehicle())
        vehicle->SetPosition(mapId, x, y);
    if (sameMap) {
        // Puts the view where the party appears at its camera offset. For x = 20 and the usual
        // offset this is 5120 - 2304 = 2816, or 11 cells, leaving the party at screen cell 9.
        GameMap->SetScrollX(256 * x - CameraOffsetX);
        GameMap->SetScrollY(256 * y - CameraOffsetY);
        GamePanorama->SetOffsetX(GameMap->ScrollX);
        GamePanorama->SetOffsetY(GameMap->ScrollY);
        GamePanorama->UpdateProportionalOffset();
    } else {
        ResetPattern();
        GameMap->Load(true);
        ApplyMapTree();
    }
    RefreshGraphic();
}

// Walks from the map up through its parents. Each setting is taken from the nearest node that does
// not inherit it, and the flags keep nodes further up from overriding it. A setting that no node
// decides stays as it was.
void TQengParty::ApplyMapTree()
{
    if (!MapTree)
        return;
    bool music = false, teleport = false, escape = false, save = false, backdrop = false;
    const TQenMapTreeItem* node = MapTree->FindItem(MapId);
    // A damaged tree may hold a cycle of parents: no walk is longer than the tree.
    for (int32_t n = MapTree->Count(); node && n > 0; --n) {
        if (!music && node->MusicMode != TQenMapTreeItem::modeInherit) {
            music = true;
            // Another mode that does not inherit also ends the search, but leaves the current
            // music playing.
            if (node->MusicMode == 2 && node->Music) {
                // The vehicle's music goes on; the map's music is stored for the moment the party
                // gets off.
                if (Aboard)
                    GameSystem->MusicBeforeVehicle.Assign(*node->Music);
                else
                    GameSystem->PlayBgm(*node->Music, false);
            }
        }
        // 0 leaves the decision to the parent, 1 allows and any other value forbids.
        auto permission = [](bool& decided, uint8_t value, bool& allowed) {
            if (!decided && value != 0) {
                decided = true;
                allowed = value == 1;
            }
        };
        permission(teleport, node->TeleportPermission, GameSystem->TeleportAllowed);
        permission(escape, node->EscapePermission, GameSystem->EscapeAllowed);
        permission(save, node->SavePermission, GameSystem->SaveAllowed);
        if (!backdrop && node->BattleBackgroundMode != TQenMapTreeItem::modeInherit) {
            backdrop = true;
            // Cleared first, so a mode without its own picture leaves the name empty and
            // StartEncounter falls back on the terrain's backdrop.
            GameSystem->BattleBackground.clear();
            GameSystem->BattleBackgroundTerrain = 0;
            if (node->BattleBackgroundMode == 2)
                GameSystem->BattleBackground = node->BattleBackground;
        }
        // A node that is its own parent ends the walk at once.
        if (node->ID == node->Parent)
            break;
        node = MapTree->FindItem(node->Parent);
    }
}

// --- camera ---

void TQengParty::ScrollScreen(int32_t direction, int32_t cells, int32_t speed)
{
    // The offset is the party's place on the screen, so moving the view up makes the party's y
    // grow. The distance is added to the target and not to the present offset, so a second pan
    // during the first adds to it. PanCamera does the moving: 3 cells are 768 units, 48 updates at
    // PanSpeed 16.
    const int32_t d = 256 * cells;
    switch (direction) {
    case 0: CameraTargetY += d; break;
    case 1: CameraTargetX -= d; break;
    case 2: CameraTargetY -= d; break;
    case 3: CameraTargetX += d; break;
    default: break;
    }
    PanSpeed = SpeedValue(PanBySpeed, speed);
}

void TQengParty::ReturnScroll(int32_t speed)
{
    // Only the target returns; PanCamera brings the offset back step by step.
    CameraTargetX = CameraX;
    CameraTargetY = CameraY;
    PanSpeed = SpeedValue(PanBySpeed, speed);
}

int32_t TQengParty::GetScrollFramesLeft() const
{
    const int32_t speed = std::max(PanSpeed, 1);
    // Rounds up, since a last short move takes a whole frame: 260 units at 16 are (260 + 15) / 16
    // = 17 frames. Both axes move together, so the longer one counts.
    auto frames = [speed](int32_t a, int32_t b) { return (std::abs(a - b) + speed - 1) / speed; };
    return std::max(frames(CameraTargetX, CameraOffsetX), frames(CameraTargetY, CameraOffsetY));
}

void TQengParty::SetCameraX(int32_t value)
{
    // Setting both values ends a pan on this axis, as nothing is left to cover. The map's scroll
    // is not touched.
    CameraOffsetX = CameraTargetX = value;
}

void TQengParty::SetCameraY(int32_t value)
{
    CameraOffsetY = CameraTargetY = value;
}

void TQengParty::ResetCamera()
{
    SetCameraX(CameraX);
    SetCameraY(CameraY);
}

// Moves each axis by at most PanSpeed towards its target, cut short so that it does not overshoot.
// The offset changes only when the map reports that it scrolled, which keeps the two in step for
// the following code in Advance.
void TQengParty::PanCamera()
{
    if (CameraTargetX < CameraOffsetX) {
        const int32_t next = std::max(CameraOffsetX - PanSpeed, CameraTargetX);
        if (GameMap->ScrollRight(CameraOffsetX - next))
            CameraOffsetX = next;
    } else if (CameraOffsetX < CameraTargetX) {
        const int32_t next = std::min(CameraOffsetX + PanSpeed, CameraTargetX);
        if (GameMap->ScrollLeft(next - CameraOffsetX))
            CameraOffsetX = next;
    }
    if (CameraTargetY < CameraOffsetY) {
        const int32_t next = std::max(CameraOffsetY - PanSpeed, CameraTargetY);
        if (GameMap->ScrollDown(CameraOffsetY - next))
            CameraOffsetY = next;
    } else if (CameraOffsetY < CameraTargetY) {
        const int32_t next = std::min(CameraOffsetY + PanSpeed, CameraTargetY);
        if (GameMap->ScrollUp(next - CameraOffsetY))
            CameraOffsetY = next;
    }
}

void TQengParty::Advance(int32_t amount)
{
    // Remembered because the base class may end the jump in this very call, and its last part must
    // still scroll the map.
    const bool jumping = Jumping;
    TQengCharacter::Advance(amount);
    if (CameraFollows && GameMap) {
        // How far the party is from its wanted place on the screen; above zero it is too far
        // right. With X = 12, ScrollX = 512 and the usual offset it is 3072 - 512 - 2304 = 256,
        // one cell.
        int32_t dx = 256 * X - GameMap->ScrollX - CameraOffsetX;
        int32_t dy = 256 * Y - GameMap->ScrollY - CameraOffsetY;
        // On a looping map the party may have crossed the seam, so the shorter way round is taken.
        if (GameMap->IsHorzLoop())
            dx = Centre(dx, 256 * GameMap->GetWidth());
        if (GameMap->IsVertLoop())
            dy = Centre(dy, 256 * GameMap->GetHeight());
        if (jumping) {
            // The scroll is scaled by the cells jumped on this axis: a jump 3 down and 1 right
            // scrolls three times as fast down as right, and both finish with the jump.
            if (dy > 0 && JumpOriginY < Y)
                GameMap->ScrollDown(amount * (Y - JumpOriginY));
            if (dx < 0 && X < JumpOriginX)
                GameMap->ScrollLeft(amount * (JumpOriginX - X));
            if (dx > 0 && JumpOriginX < X)
                GameMap->ScrollRight(amount * (X - JumpOriginX));
            if (dy < 0 && Y < JumpOriginY)
                GameMap->ScrollUp(amount * (JumpOriginY - Y));
            if (!Jumping) {
                // After landing the scroll is rounded to the nearest whole cell: 1000 becomes 1128
                // / 256 = 4 cells, or 1024.
                GameMap->SetScrollX((GameMap->ScrollX + 128) / 256 * 256);
                GameMap->SetScrollY((GameMap->ScrollY + 128) / 256 * 256);
            }
        } else {
            const bool right = Direction == dirRight || Direction == dirUpRight || Direction == dirDownRight;
            const bool left = Direction == dirLeft || Direction == dirUpLeft || Direction == dirDownLeft;
            const bool up = Direction == dirUp || Direction == dirUpRight || Direction == dirUpLeft;
            const bool down = Direction == dirDown || Direction == dirDownRight || Direction == dirDownLeft;
            // The view follows only in the direction of the step and only while the party is
            // beyond its wanted place. Walking back from a map edge, the party thus first returns
            // to that place before the map scrolls.
            if (right && dx > 0)
                GameMap->ScrollRight(amount);
            if (left && dx < 0)
                GameMap->ScrollLeft(amount);
            if (up && dy < 0)
                GameMap->ScrollUp(amount);
            if (down && dy > 0)
                GameMap->ScrollDown(amount);
        }
    }
    // Reached when a step or jump has ended. A running custom route passes over events without
    // starting them here.
    if (!CustomRouteRunning && Remaining == 0) {
        TouchEventsHere(TQengEventItem::trgHeroTouch, false);
        TouchEventsHere(TQengEventItem::trgEventTouch, false);
    }
}

// --- walking ---

void TQengParty::Step(int32_t direction)
{
    // A call during a step must not apply the terrain's damage a second time.
    if (IsMoving())
        return;
    TQengCharacter::Step(direction);
    // A blocked step has no terrain effect, and neither has flying over the ground. From here on
    // the terrain is that of the cell stepped to.
    if (!IsMoving() || VehicleKind >= 3 || !DbGround)
        return;
    const TQenGroundItem* ground = DbGround->FindItem(GetTerrainId());
    if (!ground)
        return;
    // Becomes true when at least one member is hurt. A terrain whose sound is for damage only
    // stays silent if it heals or if all members are protected.
    bool damaging = false;
    if (ground->Damage != 0 && GamePartyInfo) {
        for (int32_t i = 0; i < GamePartyInfo->MemberCount; ++i) {
            TQengPlayerItem* member = GamePartyInfo->GetMember(i);
            if (!member)
                continue;
            // Above zero the terrain hurts those without protection, below zero it heals by the
            // same amount: -5 gives 5.
            if (ground->Damage > 0 && !member->PreventsTerrainDamage()) {
                member->LoseHp(ground->Damage, false);
                GameScreen->FlashScreen(31, 10, 10, 20, 6, 0);
                damaging = true;
            } else if (ground->Damage < 0) {
                member->GainHp(-ground->Damage);
            }
        }
    }
    // The sound player leaves out "(OFF)".
    if (ground->StepSound && (!ground->SoundOnDamageOnly || damaging))
        GameSystem->PlaySound(*ground->StepSound);
}

// Each stage that acts ends the turn, so the order decides what wins: a pending encounter comes
// before the menu, and both come before walking.
void TQengParty::DecideMove()
{
    if (UpdateAirshipAltitude())
        return;
    RunMoveRoute(*CustomRoute, CustomRouteIndex, true);
    // A menu request made earlier is dropped rather than kept until the script ends.
    if (MapScriptRunning()) {
        MenuRequested = false;
        return;
    }
    if (Halted || CustomRouteRunning || MessageLink().IsShown())
        return;
    if (EncounterPending) {
        MenuRequested = false;
        StartEncounter();
        // With no fitting monster group no battle starts, and the turn goes on as usual.
        if (GameSystem->SceneCode == scBattle)
            return;
    }
    if (MenuRequested) {
        MenuRequested = false;
        GameSystem->SceneCode = scMenu;
        ResetPattern();
        GameSystem->PlaySound(GameSystem->GetDecisionSe());
        return;
    }
    // Done before the checks below, so that an event started here also holds back the step.
    TouchEventsHere(TQengEventItem::trgEventTouch, false);
    for (int32_t i = 0; i < GameCommonEvent->Count(); ++i)
        if (GameCommonEvent->GetItem(i)->IsAutoStartReady())
            return;
    for (int32_t i = 0; i < GameMap->Events->Count(); ++i)
        if (GameMap->Events->GetItem(i)->StartRequested)
            return;
    // Holding Ctrl in a test play walks through obstacles. This lasts for the one step and is
    // taken back right after it.
    Through = RouteThrough || (TestPlayMode && Held(ButtonCtrl));
    // The directions are laid out as on a number pad.
    const int32_t input = GameInput ? GameInput->Direction : 0;
    switch (input) {
    case 2: Step(dirDown); break;
    case 4: Step(dirLeft); break;
    case 6: Step(dirRight); break;
    case 8: Step(dirUp); break;
    default: break;
    }
    Through = RouteThrough;
    if (IsMoving()) {
        // Only a step that really began counts; the decision key is then left for a later turn.
        GamePartyInfo->CountStep();
        for (int32_t i = 0; i < GamePartyInfo->MemberCount; ++i)
            if (TQengPlayerItem* member = GamePartyInfo->GetMember(i))
                member->ApplyStepEffects();
        CheckEncounter();
        return;
    }
    // The way is blocked, perhaps by an event, so walking against it counts as touching it.
    if (input != 0) {
        TouchEventsInFront(TQengEventItem::trgHeroTouch, false);
        TouchEventsInFront(TQengEventItem::trgEventTouch, false);
    }
    // Vehicles come first: when the key boards or leaves one, it starts no events. Otherwise it
    // starts touch events ahead, then action events on this cell and ahead.
    if (NewlyPressed(ButtonDecision) && !ToggleVehicle()) {
        TouchEventsInFront(TQengEventItem::trgHeroTouch, true);
        TouchEventsInFront(TQengEventItem::trgEventTouch, true);
        TouchEventsHere(TQengEventItem::trgAction, true);
        TouchEventsInFront(TQengEventItem::trgAction, true);
    }
}

void TQengParty::Update()
{
    // Another character's move test may update the party early; the rest runs once.
    const bool done = UpdatedThisFrame || !Active;
    TQengCharacter::Update();
    if (done)
        return;
    // The step onto the boat or ship has ended. Only now does the party take the vehicle's speed,
    // so the step itself is made at walking speed.
    if (Boarding && !IsMoving()) {
        Boarding = false;
        Aboard = true;
        Facing = dirLeft;
        if (TQengShip* vehicle = CurrentVehicle())
            Speed = vehicle->Speed;
    }
    if (Leaving && !IsMoving())
        Leaving = false;
    // After the party's own movement, so the vehicle gets this frame's position.
    if (Aboard)
        if (TQengShip* vehicle = CurrentVehicle())
            vehicle->FollowParty(*this);
    PanCamera();
    // Only noted here; DecideMove opens the menu once nothing more urgent is going on.
    if (NewlyPressed(ButtonCancel) && GameSystem->MainMenuAllowed && !MessageLink().IsShown() && !MapScriptRunning())
        MenuRequested = true;
}

// --- events ---

bool TQengParty::StartEventsAt(int32_t x, int32_t y, bool layerOne, int32_t trigger, bool byKey)
{
    // Several events can share a cell, so the search does not stop at the first one.
    bool started = false;
    for (int32_t i = 0; i < GameMap->Events->Count(); ++i) {
        TQengEventItem& event = *GameMap->Events->GetItem(i);
        if (!event.Active || !event.CurrentPage || event.X != x || event.Y != y)
            continue;
        if ((event.Layer == 1) != layerOne || event.GetTrigger() != trigger)
            continue;
        event.RequestStart();
        // The event may have turned the request down; such an event does not count and does not
        // cancel the encounter.
        if (!event.StartRequested)
            continue;
        event.ActionKey = byKey;
        EncounterPending = false;
        started = true;
    }
    return started;
}

bool TQengParty::TouchEventsHere(int32_t trigger, bool byKey)
{
    // An airship flies over events without touching them.
    if (Aboard && VehicleKind == 3)
        return false;
    return StartEventsAt(X, Y, false, trigger, byKey);
}

bool TQengParty::TouchEventsInFront(int32_t trigger, bool byKey)
{
    if (Aboard && VehicleKind == 3)
        return false;
    // For the action key, each counter passes the search on to the next cell. At most four cells
    // are tried, so an event behind three counters in a row is still reached.
    int32_t x = X, y = Y;
    for (int32_t n = 0; n < 4; ++n) {
        Offset(Direction, x, y);
        x = GameMap->WrapX(x);
        y = GameMap->WrapY(y);
        if (StartEventsAt(x, y, true, trigger, byKey))
            return true;
        // Touches look at the first cell; the action key reaches across counters.
        if (trigger != TQengEventItem::trgAction || !GameMap->ChipSet)
            return false;
        if ((GameMap->ChipSet->GetTileUpperPassage(GameMap->GetUpperTile(x, y)) & CounterFlag) == 0)
            return false;
    }
    return false;
}

// --- encounters ---

double TQengParty::EncounterChance(int32_t counter, int32_t steps, int32_t rate)
{
    // No steps means no encounters, and avoids a division by zero below.
    if (steps <= 0)
        return 0;
    // There is no factor 1: it jumps from 1/2 to 2 at 100 S.
    const int64_t c = counter, s = steps;
    // Holds from 180 S upwards. The counter grows by the terrain's rate, so at rate 100 it reaches
    // 100 S after S steps.
    double f = 16;
    if (c < 20 * s) f = 1.0 / 16;
    else if (c < 40 * s) f = 1.0 / 8;
    else if (c < 60 * s) f = 1.0 / 4;
    else if (c < 100 * s) f = 1.0 / 2;
    else if (c < 140 * s) f = 2;
    else if (c < 160 * s) f = 4;
    else if (c < 180 * s) f = 8;
    // For S = 25, rate 100 and counter 1500 the factor is 1/2 and the chance 100 * (1/25 * 1/2) /
    // 100 = 0.02. At counter 2500 the factor is 2 and the chance 0.08.
    return rate * (1.0 / steps * f) / 100;
}

void TQengParty::CheckEncounter()
{
    // Such steps do not raise the counter either.
    if ((TestPlayMode && Held(ButtonCtrl)) || Flying)
        return;
    const int32_t steps = GameMap->GetEncounterSteps();
    if (steps <= 0)
        return;
    const TQenGroundItem* ground = DbGround ? DbGround->FindItem(GetTerrainId()) : nullptr;
    const int32_t rate = ground ? ground->EncounterRate : 0;
    // Added in 64 bits and capped, so a long walk cannot overflow the counter.
    EncounterCounter = static_cast<int32_t>(std::min<int64_t>(int64_t{EncounterCounter} + rate, INT32_MAX));
    // A chance of 0.02 gives 1310.72, so draws from 0 to 1310 succeed. At rate 0 even a draw of 0
    // fails. Success only sets the mark; DecideMove starts the battle on a later turn.
    if (EncounterChance(EncounterCounter, steps, rate) * 65536 > Random(65536)) {
        EncounterCounter = 0;
        EncounterPending = true;
    }
}

// Gathers the groups of the map and of its areas around the party, and draws one of them. A group
// listed twice is twice as likely.
void TQengParty::StartEncounter()
{
    EncounterPending = false;
    if (!MapTree || !DbMonGroup)
        return;
    const int32_t terrain = GetTerrainId();
    std::vector<int32_t> troops;
    for (int32_t i = 0; i < MapTree->Count(); ++i) {
        const TQenMapTreeItem& node = *MapTree->GetItem(i);
        // The right and bottom edges are outside: an area from 10 to 15 holds x = 10 to 14.
        const auto& r = node.Rectangle;
        const bool here = node.ID == MapId ||
                          (node.IsArea() && node.Parent == MapId && X >= r[0] && Y >= r[1] && X < r[2] && Y < r[3]);
        if (!here || !node.Encounters)
            continue;
        for (int32_t k = 0; k < node.Encounters->Count(); ++k) {
            const int32_t id = node.Encounters->GetItem(k)->MonsterGroup;
            const TQenMonGroupItem* troop = DbMonGroup->FindItem(id);
            // Groups not meant for this terrain, or absent from the database, are left out.
            if (troop && troop->GetFlag(terrain) != 0)
                troops.push_back(id);
        }
    }
    if (troops.empty())
        return;
    const int32_t troop = troops[static_cast<size_t>(Random(static_cast<int32_t>(troops.size())))];
    std::string backdrop = GameSystem->BattleBackground;
    int32_t backdropTerrain = GameSystem->BattleBackgroundTerrain;
    if (backdrop.empty()) {
        const TQenGroundItem* ground = DbGround ? DbGround->FindItem(terrain) : nullptr;
        backdrop = ground ? ground->Backdrop : std::string();
        backdropTerrain = terrain;
    }
    // One battle in 32 begins with a first strike.
    const bool firstStrike = Random(32) == 0;
    BattleLink().SetupBattle(troop, 0, 0, backdrop, backdropTerrain, 1, 0, firstStrike, false);
    FieldLink().StartBattle();
}

// --- vehicles ---

void TQengParty::PlayMusicBeforeVehicle()
{
    // The fade is removed on a copy, leaving the stored music as it was.
    TQenMusic music;
    music.Assign(GameSystem->MusicBeforeVehicle);
    music.Fade = 0;
    GameSystem->PlayBgm(music, false);
}

// Returns true when the key was used for a vehicle. Boarding a boat or ship and leaving it take a
// step to the next cell; the airship is entered and left on the party's own cell.
bool TQengParty::ToggleVehicle()
{
    // Diagonals come after dirLeft; for them the facing is used, which also keeps the index within
    // the tables of four below.
    uint8_t direction = Direction > dirLeft ? Facing : Direction;
    int32_t fx = X, fy = Y;
    Offset(direction, fx, fy);
    fx = GameMap->WrapX(fx);
    fy = GameMap->WrapY(fy);
    if (Aboard && VehicleKind == TQengShip::vkAirship) {
        // The landing is decided when the descent has ended.
        if (!GameAirship || GameAirship->ClimbCounter > 0 || GameAirship->DescentCounter > 0)
            return false;
        Facing = dirLeft;
        GameAirship->DescentCounter = TQengShip::FullAltitude;
        return true;
    }
    if (Aboard) {
        // The side through which the next cell is entered. Each entry equals that of the opposite
        // direction in the leaving table below.
        static constexpr int32_t entering[4] = {0, 1, 3, 2};
        if (!GameMap->IsValidCell(fx, fy) || !GameMap->IsPassable(fx, fy, entering[direction], 0))
            return false;
        for (int32_t i = 0; i < GameMap->Events->Count(); ++i) {
            const TQengEventItem& e = *GameMap->Events->GetItem(i);
            if (e.Active && e.CurrentPage && e.Layer == 1 && e.X == fx && e.Y == fy)
                return false;
        }
        // Done while VehicleKind is still set, as CurrentVehicle would find nothing after it is
        // cleared.
        if (TQengShip* vehicle = CurrentVehicle())
            vehicle->ResetDirection();
        Aboard = false;
        Leaving = true;
        Speed = WalkingSpeed;
        // The cell ahead has been checked above, so the step is made without the usual test, which
        // the vehicle's own cell could fail.
        Through = true;
        Step(direction);
        Through = RouteThrough;
        VehicleKind = 0;
        PlayMusicBeforeVehicle();
        return true;
    }
    // Both must stand still on the same cell. No step is needed, so the party is aboard at once,
    // without the Boarding stage.
    if (GameAirship && GameAirship->MapId == MapId && GameAirship->X == X && GameAirship->Y == Y &&
        !GameAirship->IsMoving() && !IsMoving()) {
        VehicleKind = TQengShip::vkAirship;
        Aboard = true;
        Facing = dirLeft;
        GameAirship->ClimbCounter = TQengShip::FullAltitude;
        Flying = GameAirship->Flying = true;
        // Saved before the vehicle's speed replaces it, to be given back on leaving.
        WalkingSpeed = Speed;
        Speed = GameAirship->Speed;
        GameSystem->MusicBeforeVehicle.Assign(GameSystem->CurrentMusic);
        GameSystem->PlayBgm(GameSystem->GetVehicle3Bgm(), false);
        return true;
    }
    static constexpr int32_t leaving[4] = {3, 2, 0, 1};
    // Only the way out of the party's own cell is tested; the vehicle's cell need not be walkable.
    if (!GameMap->IsPassable(X, Y, leaving[direction], 0))
        return false;
    // The ship when both stand there.
    int32_t kind = 0;
    for (TQengShip* v : {GameShip, GameBoat})
        if (kind == 0 && v && v->MapId == MapId && v->X == fx && v->Y == fy)
            kind = v->Kind;
    if (kind == 0)
        return false;
    // Aboard stays false until Update sees the step ended. Meanwhile Boarding makes IsBusy true.
    VehicleKind = kind;
    Through = true;
    Step(direction);
    Through = Hidden || RouteThrough;
    Boarding = true;
    WalkingSpeed = Speed;
    GameSystem->MusicBeforeVehicle.Assign(GameSystem->CurrentMusic);
    GameSystem->PlayBgm(kind == TQengShip::vkBoat ? GameSystem->GetVehicle1Bgm() : GameSystem->GetVehicle2Bgm(), false);
    return true;
}

bool TQengParty::IsBusy() const
{
    if (Boarding || Leaving)
        return true;
    return Flying && GameAirship && (GameAirship->ClimbCounter > 0 || GameAirship->DescentCounter > 0);
}

// Counts the climb and the descent down by 8 a call and returns true while either runs, which
// costs the party its turn. A counter of 20 goes to 12, 4 and 0.
bool TQengParty::UpdateAirshipAltitude()
{
    if (!Flying || !GameAirship)
        return false;
    TQengShip& airship = *GameAirship;
    bool busy = false;
    // Counters from a damaged save need not be multiples of the step.
    if (airship.ClimbCounter >= 1) {
        airship.ClimbCounter = std::max(airship.ClimbCounter - 8, 0);
        busy = true;
    }
    if (airship.DescentCounter >= 1) {
        airship.DescentCounter = std::max(airship.DescentCounter - 8, 0);
        busy = true;
        if (airship.DescentCounter == 0) {
            // Landing is decided at the end of the descent. If the cell is unsuitable, the airship
            // climbs again from the next call on and the party stays aboard.
            if (CanLandAirship()) {
                Aboard = false;
                Facing = dirDown;
                VehicleKind = 0;
                Speed = WalkingSpeed;
                // Party and airship each have this flag, and the two are set and cleared together.
                Flying = airship.Flying = false;
                airship.ResetDirection();
                PlayMusicBeforeVehicle();
            } else {
                airship.ClimbCounter = TQengShip::FullAltitude;
            }
        }
    }
    return busy;
}

bool TQengParty::CanLandAirship() const
{
    const TQenGroundItem* ground = DbGround ? DbGround->FindItem(GetTerrainId()) : nullptr;
    if (!ground || !ground->AirshipLand || !GameMap->ChipSet)
        return false;
    // Here an event on any layer is in the way, unlike when leaving a boat or ship, where only
    // layer 1 counts.
    for (int32_t i = 0; i < GameMap->Events->Count(); ++i) {
        const TQengEventItem& e = *GameMap->Events->GetItem(i);
        if (e.Active && e.CurrentPage && e.X == X && e.Y == Y)
            return false;
    }
    for (const TQengShip* v : {GameBoat, GameShip})
        if (v && v->MapId == MapId && v->X == X && v->Y == Y)
            return false;
    // Each of the two tiles needs at least one of the low four passage bits; a cell closed on
    // every side in either layer is refused.
    return (GameMap->ChipSet->GetTileLowerPassage(GameMap->GetLowerTile(X, Y)) & 0x0F) != 0 &&
           (GameMap->ChipSet->GetTileUpperPassage(GameMap->GetUpperTile(X, Y)) & 0x0F) != 0;
}

// Gets off at once on the present cell, without a step, a descent or any test of the ground.
void TQengParty::LeaveVehicle()
{
    if (!Aboard)
        return;
    // Stops a descent under way, so that its end does not decide a landing.
    if (GameAirship)
        GameAirship->DescentCounter = 0;
    Aboard = false;
    if (TQengShip* vehicle = CurrentVehicle())
        vehicle->ResetDirection();
    if (GameAirship)
        GameAirship->Flying = false;
    // Cleared after CurrentVehicle was used above, which depends on it.
    VehicleKind = 0;
    Speed = WalkingSpeed;
    Flying = false;
    PlayMusicBeforeVehicle();
}
