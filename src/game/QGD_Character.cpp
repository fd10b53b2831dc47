/*
 * Moves, turns, animates and draws one map character. Update does a frame's work once, until
 * UpdatedThisFrame is cleared again: a standing character decides on a move, then the flash fades,
 * the move advances or the wait counts, and the animation follows. RunMoveRoute runs route
 * commands, which start movement through Step or Jump. Both put the target cell into X and Y at
 * once and set Remaining, which Advance counts down while the screen methods draw the distance
 * still to go. CanMove decides whether a cell can be entered, from the map's passage data and the
 * other characters.
 */
#include "game/QGD_Character.h"

#include <algorithm>
#include <cstdlib>

#include "data/QD_ChipSet.h"
#include "data/QD_DataBase.h"
#include "data/QD_Ground.h"
#include "game/QGD_Event.h"
#include "game/QGD_Party.h"
#include "game/QGD_Screen.h"
#include "game/QGD_Map.h"
#include "game/QGD_Random.h"
#include "game/QGD_System.h"
#include "graphics/GR_CharSet.h"
#include "graphics/GR_ChipSet.h"
#include "graphics/TesselSheet.h"

namespace {

// The cell one step from (x, y) in a direction.
void Offset(int32_t direction, int32_t& x, int32_t& y)
{
    // Y grows downwards; an unknown direction leaves the cell as it is.
    switch (direction) {
    case dirUp: --y; break;
    case dirRight: ++x; break;
    case dirDown: ++y; break;
    case dirLeft: --x; break;
    case dirUpRight: ++x; --y; break;
    case dirDownRight: ++x; ++y; break;
    case dirDownLeft: --x; ++y; break;
    case dirUpLeft: --x; --y; break;
    default: break;
    }
}

}  // namespace

int32_t TQengCharacter::FrequencyWait(int32_t frequency)
{
    // Frequencies run from 1 to 8; the clamp keeps the index within the table, so 0 waits as long
    // as 1.
    return WaitByFrequency[static_cast<size_t>(std::clamp(frequency, 1, 8) - 1)];
}

int32_t TQengCharacter::SpeedValue(const std::array<int32_t, 6>& table, int32_t speed)
{
    return table[static_cast<size_t>(std::clamp(speed, 1, 6) - 1)];
}

TQengCharacter::TQengCharacter(int32_t id) : TCatalogItem(id), CustomRoute(std::make_unique<TQenMoveRoute>())
{
    // The route must already exist, because Clear empties it.
    Clear();
}

TQengCharacter::~TQengCharacter() = default;

void TQengCharacter::DescribeField(int32_t id, TCatalogVarData& field, bool reading)
{
    (void)reading;
    switch (id) {
    case 1: field.SetBoolean(&Active, true); break;
    case 11: field.SetInteger(&MapId, INT32_MAX); break;
    case 12: field.SetInteger(&X, INT32_MAX); break;
    case 13: field.SetInteger(&Y, INT32_MAX); break;
    case 21: field.SetFixed(&Direction, 1); break;
    case 22: field.SetFixed(&Facing, 1); break;
    case 23: field.SetInteger(&Pattern, 1); break;
    case 24: field.SetInteger(&Transparency, 0); break;
    // A move can be under way when the record is saved. Remaining, Direction, Jumping and the jump
    // origin are therefore all fields here, as the screen position is worked out from them.
    case 31: field.SetInteger(&Remaining, 0); break;
    case 32: field.SetInteger(&Frequency, 2); break;
    case 33: field.SetFixed(&Layer, 1); break;
    case 34: field.SetBoolean(&NoOverlap, false); break;
    case 35: field.SetFixed(&AnimationType, 1); break;
    case 36: field.SetBoolean(&FacingLocked, false); break;
    case 37: field.SetInteger(&Speed, INT32_MAX); break;
    case 41: field.SetRecord(CustomRoute.get()); break;
    case 42: field.SetBoolean(&CustomRouteRunning, false); break;
    case 43: field.SetInteger(&CustomRouteIndex, 0); break;
    case 44: field.SetBoolean(&CustomRouteFinished, false); break;
    case 46: field.SetBoolean(&Hidden, false); break;
    case 47: field.SetBoolean(&RouteThrough, false); break;
    case 48: field.SetBoolean(&AnimationPaused, false); break;
    case 51: field.SetBoolean(&Through, false); break;
    case 52: field.SetInteger(&WaitCounter, 0); break;
    case 53: field.SetInteger(&AnimationCounter, 0); break;
    case 54: field.SetInteger(&WaitThreshold, 0); break;
    case 61: field.SetBoolean(&Jumping, false); break;
    case 62: field.SetInteger(&JumpOriginX, 0); break;
    case 63: field.SetInteger(&JumpOriginY, 0); break;
    case 71: field.SetBoolean(&Halted, false); break;
    case 72: field.SetBoolean(&Flying, false); break;
    case 73: field.SetString(&GraphicName, true); break;
    case 74: field.SetInteger(&GraphicIndex, 0); break;
    case 75: field.SetBoolean(&UpdatedThisFrame, false); break;
    case 81: field.SetInteger(&FlashRed, 100); break;
    case 82: field.SetInteger(&FlashGreen, 100); break;
    case 83: field.SetInteger(&FlashBlue, 100); break;
    case 84: field.SetDouble(&FlashIntensity, 0.0); break;
    case 85: field.SetInteger(&FlashFrames, 0); break;
    default: break;
    }
}

void TQengCharacter::Clear()
{
    Active = true;
    MapId = 0;
    X = Y = 0;
    Direction = Facing = dirDown;
    Pattern = 1;
    Transparency = 0;
    Remaining = 0;
    Frequency = SavedFrequency = 2;
    Layer = 1;
    NoOverlap = false;
    AnimationType = 0;
    FacingLocked = false;
    Speed = 3;
    CustomRoute->Clear();
    CustomRouteRunning = false;
    CustomRouteIndex = 0;
    CustomRouteFinished = false;
    Hidden = RouteThrough = AnimationPaused = Through = false;
    WaitCounter = AnimationCounter = WaitThreshold = 0;
    Jumping = false;
    JumpOriginX = JumpOriginY = 0;
    Halted = Flying = false;
    GraphicName.clear();
    GraphicIndex = 0;
    UpdatedThisFrame = false;
    FlashRed = FlashGreen = FlashBlue = 100;
    FlashIntensity = 0.0;
    FlashFrames = 0;
}

void TQengCharacter::LoadFromStream(TMemoryStream& stream)
{
    TCatalogItem::LoadFromStream(stream);
    // The frequency before a custom route is not saved: the route's end keeps the
    // current one. Damaged values are brought back into their tables' ranges.
    Frequency = std::clamp(Frequency, 1, 8);
    Speed = std::clamp(Speed, 1, 6);
    SavedFrequency = Frequency;
    // The masks wrap damaged values instead of limiting them, so a direction of 9 becomes 1.
    // Facing has only the four straight directions and indexes a table of four in Animate.
    Direction &= 7;
    Facing &= 3;
    Pattern &= 3;
    Transparency = std::clamp(Transparency, 0, 7);
    Remaining = std::clamp(Remaining, 0, CellUnits);
    // A route position before the start goes back to the route's first command.
    if (CustomRouteIndex < 0)
        CustomRouteIndex = 0;
    // Far beyond any map, so that pixel and scroll arithmetic cannot overflow.
    for (int32_t* cell : {&X, &Y, &JumpOriginX, &JumpOriginY})
        *cell = std::clamp(*cell, -MaxCell, MaxCell);
    if (AnimationType > 5)
        AnimationType = 0;
    if (Layer > 2)
        Layer = 1;
}

void TQengCharacter::SetPosition(int32_t mapId, int32_t x, int32_t y)
{
    MapId = mapId;
    X = x;
    Y = y;
    // Ends a step under way, so the character stands on the new cell at once. The coordinates are
    // neither wrapped nor tested for passage.
    Remaining = 0;
}

void TQengCharacter::SetGraphic(const std::string& name, int32_t index)
{
    // Fetches the sheet now rather than at the first draw. An empty name has no sheet: Draw then
    // shows a chipset tile chosen by GraphicIndex.
    if (!name.empty() && GameMap && GameMap->GetCharSetCache())
        GameMap->GetCharSetCache()->Acquire(name);
    GraphicName = name;
    GraphicIndex = index;
}

void TQengCharacter::Flash(int32_t red, int32_t green, int32_t blue, double intensity, int32_t frames)
{
    FlashRed = red;
    FlashGreen = green;
    FlashBlue = blue;
    FlashIntensity = intensity;
    FlashFrames = frames;
}

void TQengCharacter::SetMoveRoute(const uint8_t* bytes, size_t length, int32_t frequency, bool repeat, bool skip)
{
    // Saved only when no custom route is running. A second route set during the first would
    // otherwise save the first one's frequency, and the character's own would be lost.
    if (!CustomRouteRunning)
        SavedFrequency = Frequency;
    Halted = false;
    CustomRouteIndex = 0;
    CustomRouteRunning = true;
    CustomRouteFinished = false;
    // A high count, so that the first command need not wait for the threshold.
    WaitCounter = 65535;
    Frequency = std::clamp(frequency, 1, 8);
    if (Frequency != SavedFrequency)
        WaitThreshold = FrequencyWait(Frequency);
    CustomRoute->Repeat = repeat;
    CustomRoute->SkipImpossible = skip;
    CustomRoute->SetFromBytes(bytes, length);
    // RunMoveRoute returns early for an empty route and would never end it, so it is ended here.
    if (CustomRoute->Count() == 0) {
        CustomRouteFinished = true;
        EndMoveRoute();
    }
}

void TQengCharacter::EndMoveRoute()
{
    // Without this test, a call with no route running would put back an outdated frequency.
    if (CustomRouteRunning) {
        Frequency = SavedFrequency;
        WaitThreshold = FrequencyWait(Frequency);
    }
    CustomRouteRunning = false;
    CustomRouteFinished = false;
}

void TQengCharacter::SetHidden(bool value)
{
    Hidden = value;
    // Hiding and showing both return Through to what the route commands 36 and 37 last set,
    // dropping any other change.
    Through = RouteThrough;
}

void TQengCharacter::TurnRight()
{
    // Indexed by the current direction. The four diagonals have no entry and turn to down, as in
    // the two methods below.
    static constexpr uint8_t next[4] = {dirRight, dirDown, dirLeft, dirUp};
    Direction = Direction < 4 ? next[Direction] : static_cast<uint8_t>(dirDown);
}

void TQengCharacter::TurnLeft()
{
    static constexpr uint8_t next[4] = {dirLeft, dirUp, dirRight, dirDown};
    Direction = Direction < 4 ? next[Direction] : static_cast<uint8_t>(dirDown);
}

void TQengCharacter::TurnAround()
{
    static constexpr uint8_t next[4] = {dirDown, dirLeft, dirUp, dirRight};
    Direction = Direction < 4 ? next[Direction] : static_cast<uint8_t>(dirDown);
}

void TQengCharacter::TurnRandom90()
{
    if (Random(2) != 0)
        TurnRight();
    else
        TurnLeft();
}

void TQengCharacter::FaceRandom()
{
    static constexpr uint8_t faces[4] = {dirUp, dirRight, dirLeft, dirDown};
    Direction = faces[Random(4)];
}

void TQengCharacter::FaceTowards(int32_t tx, int32_t ty)
{
    if (GameMap) {
        const int32_t w = GameMap->GetWidth();
        const int32_t h = GameMap->GetHeight();
        if (GameMap->IsHorzLoop()) {
            // On a looping map the target's copy one map width away may be closer. With width 20,
            // X = 1 and tx = 19, the distance of 18 shrinks to 2 for tx = -1, so the character
            // looks left across the edge.
            if (std::abs(tx + w - X) < std::abs(tx - X))
                tx += w;
            else if (std::abs(tx - w - X) < std::abs(tx - X))
                tx -= w;
        }
        if (GameMap->IsVertLoop()) {
            if (std::abs(ty + h - Y) < std::abs(ty - Y))
                ty += h;
            else if (std::abs(ty - h - Y) < std::abs(ty - Y))
                ty -= h;
        }
    }
    // The longer distance decides. Equal distances go to the vertical, and the character's own
    // cell gives down.
    if (std::abs(ty - Y) < std::abs(tx - X))
        Direction = tx < X ? dirLeft : dirRight;
    else
        Direction = ty < Y ? dirUp : dirDown;
}

void TQengCharacter::FaceHero()
{
    if (GameParty)
        FaceTowards(GameParty->X, GameParty->Y);
}

void TQengCharacter::FaceAwayFromHero()
{
    // Without a party this changes nothing, and the turn below reverses the current direction.
    FaceHero();
    TurnAround();
}

void TQengCharacter::UpdateFacing()
{
    if (FacingLocked)
        return;
    // A diagonal step keeps a facing that is one of its two parts and reverses any other: going
    // up-right, up and right stay, down becomes up and left becomes right.
    switch (Direction) {
    case dirUp: case dirRight: case dirDown: case dirLeft: Facing = Direction; break;
    case dirUpRight:
        if (Facing == dirDown) Facing = dirUp;
        else if (Facing == dirLeft) Facing = dirRight;
        break;
    case dirDownRight:
        if (Facing == dirUp) Facing = dirDown;
        else if (Facing == dirLeft) Facing = dirRight;
        break;
    case dirDownLeft:
        if (Facing == dirUp) Facing = dirDown;
        else if (Facing == dirRight) Facing = dirLeft;
        break;
    case dirUpLeft:
        if (Facing == dirRight) Facing = dirLeft;
        else if (Facing == dirDown) Facing = dirUp;
        break;
    default: break;
    }
}

int32_t TQengCharacter::DirectionBit(int32_t x, int32_t y, int32_t nx, int32_t ny)
{
    // Returns a passage bit number, which is not a direction constant: 0 down, 1 left, 2 right, 3
    // up, and 4 for the same cell or a diagonal.
    int32_t dx = nx - x;
    int32_t dy = ny - y;
    if (GameMap) {
        // A step over a looping edge looks like a long way back. With width 20, going from 19 to 0
        // gives -19, which becomes 1, a step to the right.
        if (dx < -1) dx += GameMap->GetWidth();
        else if (dx > 1) dx -= GameMap->GetWidth();
        if (dy < -1) dy += GameMap->GetHeight();
        else if (dy > 1) dy -= GameMap->GetHeight();
    }
    if ((dx != 0) == (dy != 0))
        return 4;
    if (dx < 0) return 1;
    if (dx > 0) return 2;
    if (dy < 0) return 3;
    return 0;
}

bool TQengCharacter::CollidesWith(const TQengCharacter& other, bool blocking) const
{
    if (!Active || !other.Active || Flying || other.Flying || Through || other.Through)
        return false;
    // Between two characters with positive ids, one that forbids overlapping is enough to collide,
    // whatever their layers.
    if (ID > 0 && other.ID > 0 && (NoOverlap || other.NoOverlap))
        return true;
    // Otherwise only equal layers collide, except that a blocking tile also stops at characters on
    // layer 1.
    return Layer == other.Layer || (blocking && other.Layer == 1);
}

bool TQengCharacter::CanMove(int32_t x, int32_t y, int32_t nx, int32_t ny)
{
    if (!GameMap || !GameMap->IsValidCell(nx, ny))
        return false;
    // Passing through skips passage and collisions alike, but the cell must still be valid.
    if (Through)
        return true;
    bool blocking = false;
    // Jump passes NoLeaveTest for x, as a jump does not depend on the sides of the cell it leaves;
    // y has no meaning then.
    if (x != NoLeaveTest) {
        // The corner cells that Step tries on a diagonal can lie outside a looping map.
        x = GameMap->WrapX(x);
        y = GameMap->WrapY(y);
        const int32_t bit = DirectionBit(x, y, nx, ny);
        // A character on layer 0 drawn as a tile carries that tile's own passage flags. If the bit
        // for this direction is unset, CollidesWith treats it as blocking; for a step right, bit
        // 2, the flag is 4.
        if (Layer == 0 && GraphicName.empty() && GameMap->ChipSet) {
            const int32_t flags = GameMap->ChipSet->GetTileUpperPassage(10000 + GraphicIndex);
            blocking = bit == 4 || (flags & (1 << bit)) == 0;
        }
        if (!GameMap->IsPassable(x, y, bit, ID))
            return false;
    }
    // Other characters store wrapped cells, so an unwrapped target would miss them across the
    // edge.
    nx = GameMap->WrapX(nx);
    ny = GameMap->WrapY(ny);
    if (MeetsCharacterAt(nx, ny, blocking))
        return false;
    // Swapping the cells gives the side being entered: a step to the right leaves by bit 2 and
    // enters by bit 1. A jump comes from no side and uses 4.
    const int32_t enter = x == NoLeaveTest ? 4 : DirectionBit(nx, ny, x, y);
    return GameMap->IsPassable(nx, ny, enter, ID);
}

bool TQengCharacter::MeetsCharacterAt(int32_t x, int32_t y, bool blocking)
{
    const int32_t n = GameMap->GetCharacterCount();
    for (int32_t i = 0; i < n; ++i) {
        TQengCharacter* other = GameMap->GetCharacter(i);
        if (!other || other == this || other->X != x || other->Y != y)
            continue;
        // The other character may be about to leave, so it takes its turn first and its cell is
        // compared again. The UpdatedThisFrame flag keeps two characters that want each other's
        // cells from updating each other without end.
        other->Update();
        if (other->X == x && other->Y == y && CollidesWith(*other, blocking))
            return true;
    }
    return false;
}

void TQengCharacter::Step(int32_t direction)
{
    if (Remaining > 0)
        return;
    // The turn happens even when the way turns out to be blocked; RunRouteCommand undoes it where
    // the route skips impossible moves.
    Direction = static_cast<uint8_t>(direction & 7);
    UpdateFacing();
    if (!GameMap)
        return;
    int32_t nx = X, ny = Y;
    Offset(Direction, nx, ny);
    bool allowed;
    if (Direction < 4) {
        allowed = CanMove(X, Y, nx, ny);
    } else {
        // Either orthogonal path around the corner must be open.
        allowed = (CanMove(X, Y, X, ny) && CanMove(X, ny, nx, ny)) || (CanMove(X, Y, nx, Y) && CanMove(nx, Y, nx, ny));
    }
    if (!allowed)
        return;
    // The target cell is taken now, before the sprite gets there, so other characters already
    // collide with it.
    X = GameMap->WrapX(nx);
    Y = GameMap->WrapY(ny);
    Remaining = CellUnits;
}

void TQengCharacter::Jump(int32_t x, int32_t y)
{
    // The own cell turns the direction down; only a jump elsewhere turns the facing.
    FaceTowards(x, y);
    if (x != X || y != Y) {
        if (!FacingLocked)
            Facing = Direction;
        // Only the landing cell is tested, not the cells passed over. A jump on the spot needs no
        // test.
        if (!CanMove(NoLeaveTest, 0, x, y))
            return;
    }
    const int32_t wx = GameMap ? GameMap->WrapX(x) : x;
    const int32_t wy = GameMap ? GameMap->WrapY(y) : y;
    // The origin is shifted by the same amount as the wrapped target. On a map 20 wide, a jump
    // from 19 to 21 lands on 1 with origin -1, so the sprite moves two cells and not across the
    // whole map. This needs the old X, so X is set last.
    JumpOriginX = wx + X - x;
    JumpOriginY = wy + Y - y;
    Jumping = true;
    Remaining = CellUnits;
    X = wx;
    Y = wy;
}

void TQengCharacter::Advance(int32_t amount)
{
    Remaining -= amount;
    if (Remaining <= 0) {
        Remaining = 0;
        Jumping = false;
        // A custom route whose last command was a move ends here, when the move has arrived. A
        // repeating route only starts again from its first command.
        if (CustomRouteRunning && CustomRouteIndex >= CustomRoute->Count()) {
            CustomRouteFinished = true;
            CustomRouteIndex = 0;
            if (!CustomRoute->Repeat)
                EndMoveRoute();
        }
    }
    // Zero marks a character in motion for Animate and makes the wait for the next command start
    // on arrival.
    WaitCounter = 0;
}

int32_t TQengCharacter::GetScreenX() const
{
    const int32_t sx = GameMap ? GameMap->ScrollX : 0;
    int32_t r = Remaining;
    int32_t result;
    if (r > 0 && Jumping) {
        // Moves evenly from origin to target as r falls from 256 to 0: with X = 1, origin -1 and r
        // = 128, the sum is 0, halfway between them.
        result = ((256 - r) * X + r * JumpOriginX) / 16 - sx / 16 + 8;
    } else {
        result = 16 * X - sx / 16 + 8;
        if (r > 0) {
            // X is already the target, so the sprite is drawn back by what remains. Both roundings
            // favour the smaller coordinate: with r = 100, a step right subtracts 7 and a step
            // left adds 6.
            if (Direction == dirRight || Direction == dirUpRight || Direction == dirDownRight)
                result -= (r + 15) / 16;
            else if (Direction == dirLeft || Direction == dirDownLeft || Direction == dirUpLeft)
                result += r / 16;
        }
    }
    if (GameMap && GameMap->IsHorzLoop()) {
        // With a span of 320, -20 becomes 300 and 330 becomes 10.
        const int32_t span = 16 * GameMap->GetWidth();
        // By whole map widths into [-8, span + 8): a sprite half past either edge stays
        // where it is.
        if (span > 0 && result < -8)
            result += (-8 - result + span - 1) / span * span;
        else if (span > 0 && result >= span + 8)
            result -= ((result - span - 8) / span + 1) * span;
    }
    return result;
}

int32_t TQengCharacter::GetScreenY() const
{
    const int32_t sy = GameMap ? GameMap->ScrollY : 0;
    int32_t r = Remaining;
    int32_t result;
    if (r > 0 && Jumping) {
        result = ((256 - r) * Y + r * JumpOriginY) / 16 - sy / 16 + 16;
    } else {
        // The result is the bottom edge of the cell, where the X method gives its middle; Draw
        // subtracts 16 and 8 to get a tile's corner.
        result = 16 * Y - sy / 16 + 16;
        if (r > 0) {
            if (Direction == dirUp || Direction == dirUpRight || Direction == dirUpLeft)
                result += r / 16;
            else if (Direction == dirDown || Direction == dirDownRight || Direction == dirDownLeft)
                result -= (r + 15) / 16;
        }
    }
    if (GameMap && GameMap->IsVertLoop()) {
        const int32_t span = 16 * GameMap->GetHeight();
        // The second remainder makes negative values positive: with a span of 240, -10 becomes
        // 230.
        if (span > 0)
            result = (result % span + span) % span;
    }
    return result;
}

bool TQengCharacter::IsNearScreen() const
{
    const int32_t x = GetScreenX();
    const int32_t y = GetScreenY();
    // Allows 32 pixels on each side of a 320 by 240 picture.
    return x >= -32 && x <= 352 && y >= -32 && y <= 272;
}

int32_t TQengCharacter::GetJumpHeight() const
{
    if (!Jumping)
        return 0;
    // The height follows a parabola over the distance from the middle of the jump: 16 pixels at
    // Remaining 128, 12 at 64 or 192, and 0 at both ends.
    const int32_t a = Remaining >= 128 ? Remaining - 128 : 128 - Remaining;
    return 16 - a * a / 1024;
}

int32_t TQengCharacter::GetTerrainId() const
{
    if (!GameMap || !GameMap->ChipSet)
        return 0;
    // X and Y are the target cell, so the terrain changes as soon as a step begins.
    return GameMap->ChipSet->GetTileTerrain(GameMap->GetLowerTile(X, Y));
}

int32_t TQengCharacter::GetBushDepth() const
{
    if (Jumping || Flying || Layer != 1 || !DbGround)
        return 0;
    const TQenGroundItem* ground = DbGround->FindItem(GetTerrainId());
    return ground ? ground->BushDepth : 0;
}

bool TQengCharacter::IsAtSameCell(const TQengCharacter& other) const
{
    // Characters still moving into the cell do not count as being there.
    return X == other.X && Y == other.Y && Remaining == 0 && other.Remaining == 0;
}

void TQengCharacter::Update()
{
    if (!Active || UpdatedThisFrame)
        return;
    // Set before any decision, because testing a move can update other characters, which may in
    // turn come back to this one.
    UpdatedThisFrame = true;
    if (Remaining == 0)
        DecideMove();
    if (FlashFrames > 0) {
        --FlashFrames;
        // The count is lowered first, so the divisor never reaches 0 and the fade is even: an
        // intensity of 30 over 3 frames goes to 20, 10 and 0.
        FlashIntensity -= FlashIntensity / (FlashFrames + 1);
    }
    if (Remaining > 0) {
        // A move that began in this same frame already advances here.
        Advance(Jumping ? SpeedValue(JumpBySpeed, Speed) : SpeedValue(StepBySpeed, Speed));
    } else if (CustomRouteRunning || WaitCounter == 0 ||
               (!Halted && (!MapScriptRunning() || (GameSystem && GameSystem->EventsMoveDuringMessages)))) {
        // A count of 0 always rises to 1, so that a character that has just arrived counts as
        // standing. After that, a halted character without a custom route stops counting, as does
        // one held by a running map script unless events may move during messages.
        ++WaitCounter;
    }
    // Must come last, since it reads from WaitCounter whether the character moves or stands.
    Animate();
}

void TQengCharacter::Animate()
{
    const int32_t moving = SpeedValue(MovingFramesBySpeed, Speed);
    const int32_t standing = SpeedValue(StandingFramesBySpeed, Speed);
    switch (AnimationType) {
    case 0:
    case 2:
        // A standing character that shows an odd pattern stops counting one short of the moving
        // limit. It thus rests on that pattern, and the pattern changes in the first frame of the
        // next step.
        if (!Jumping && !(WaitCounter > 0 && (Pattern & 1) && AnimationCounter >= moving - 1))
            ++AnimationCounter;
        break;
    case 1:
    case 3:
        // These types keep counting while standing, so they step on the spot.
        if (!Jumping)
            ++AnimationCounter;
        break;
    case 5: ++AnimationCounter; break;
    default: break;
    }
    if (AnimationType <= 3) {
        if ((WaitCounter == 0 && AnimationCounter >= moving) || (WaitCounter > 0 && AnimationCounter >= standing)) {
            Pattern = (Pattern + 1) % 4;
            AnimationCounter = 0;
        }
        if (Jumping || AnimationPaused) {
            // Pattern 1 is held during jumps and while paused, and the count starts afresh
            // afterwards.
            Pattern = 1;
            AnimationCounter = 0;
        }
    } else if (AnimationType == 5 && AnimationCounter >= SpeedValue(SpinFramesBySpeed, Speed)) {
        // Spinning turns only the facing, and does so even when the facing is locked.
        static constexpr uint8_t next[4] = {dirRight, dirDown, dirLeft, dirUp};
        Facing = next[Facing & 3];
        AnimationCounter = 0;
    }
}

void TQengCharacter::RunMoveRoute(const TQenMoveRoute& route, int32_t& index, bool custom)
{
    if ((custom && !CustomRouteRunning) || route.Count() == 0)
        return;
    // Remembers where this frame began, so that a repeating route of commands that take no time
    // cannot loop forever.
    const int32_t entry = index;
    for (;;) {
        // Tested before each command: a move just started, or a wait not yet over, ends the work
        // for this frame.
        if (Remaining > 0 || WaitCounter < WaitThreshold)
            return;
        if (index >= route.Count()) {
            if (custom)
                CustomRouteFinished = true;
            if (!route.Repeat) {
                if (custom)
                    EndMoveRoute();
                return;
            }
            index = 0;
            // Having started at 0, the route has now run through once.
            if (entry == 0)
                return;
        }
        const int32_t before = index;
        if (!RunRouteCommand(route, index, custom))
            return;
        // An unchanged index means a blocked move to be tried again later; the entry index means a
        // full round. A repeating route of three speed commands entered at 2 runs 2, 0 and 1, then
        // stops.
        if (index == before || index == entry)
            return;
    }
}

// One command of a route; false when the interpreter stops for this frame.
bool TQengCharacter::RunRouteCommand(const TQenMoveRoute& route, int32_t& index, bool custom)
{
    (void)custom;
    // Kept so that a move that is skipped as impossible leaves no turn behind.
    const uint8_t savedDirection = Direction;
    const uint8_t savedFacing = Facing;
    const TQenMoveRouteItem& command = *route.GetCommand(index);
    const int32_t code = command.Code;
    const int32_t halfWait = FrequencyWait(Frequency) / 2;
    // Code 11 changes nothing here, so it steps in the current direction.
    auto setDirection = [&](int32_t c) {
        if (c <= 7) Direction = static_cast<uint8_t>(c);
        else if (c == 8) FaceRandom();
        else if (c == 9) FaceHero();
        else if (c == 10) FaceAwayFromHero();
    };
    auto turn = [&](int32_t c) {
        // Turns start from the visible facing, because the direction may still be a diagonal for
        // which the turn tables have no entry.
        Direction = Facing;
        switch (c) {
        case 12: Direction = dirUp; break;
        case 13: Direction = dirRight; break;
        case 14: Direction = dirDown; break;
        case 15: Direction = dirLeft; break;
        case 16: TurnRight(); break;
        case 17: TurnLeft(); break;
        case 18: TurnAround(); break;
        case 19: TurnRandom90(); break;
        case 20: FaceRandom(); break;
        case 21: FaceHero(); break;
        case 22: FaceAwayFromHero(); break;
        default: break;
        }
    };
    if (code <= 11) {
        setDirection(code);
        Step(Direction);
        const bool started = Remaining > 0;
        // A blocked move that may not be skipped keeps its index and is tried again.
        if (started || route.SkipImpossible)
            ++index;
        if (!started && route.SkipImpossible) {
            Direction = savedDirection;
            Facing = savedFacing;
        }
        // A step forward never changes the facing, even if the direction differs from it.
        if (code == 11)
            Facing = savedFacing;
        WaitThreshold = FrequencyWait(Frequency);
        return true;
    }
    if (code <= 22) {
        turn(code);
        // Written directly, so a turn command works even while the facing is locked.
        Facing = Direction & 3;
        ++index;
        WaitThreshold = halfWait;
        WaitCounter = 0;
        return true;
    }
    switch (code) {
    case 23:
        ++index;
        WaitThreshold = halfWait + 20;
        WaitCounter = 0;
        return true;
    // Gathers the commands up to code 25 into one target cell: right, right and up jump to X + 2,
    // Y - 1. Turns only change the direction, and other commands in between have no effect.
    case 24: {
        int32_t tx = X, ty = Y;
        int32_t i = index + 1;
        for (; i < route.Count(); ++i) {
            const int32_t c = route.GetCommand(i)->Code;
            if (c == 25)
                break;
            if (c <= 10)
                setDirection(c);
            else if (c >= 12 && c <= 22) {
                turn(c);
                Facing = Direction & 3;
            }
            if (c <= 11)
                Offset(Direction, tx, ty);
        }
        // Without a closing 25 there is no jump, and the rest of the route counts as used up.
        if (i >= route.Count()) {
            index = i;
            return false;
        }
        const int32_t start = index;
        index = i + 1;
        WaitThreshold = FrequencyWait(Frequency);
        Jump(tx, ty);
        // Jump reports nothing; no remaining distance means it was refused. The whole group is
        // then skipped or, from its start, tried again.
        if (Remaining == 0) {
            if (route.SkipImpossible) {
                Direction = savedDirection;
                Facing = savedFacing;
            } else {
                index = start;
            }
        }
        return true;
    }
    case 26: FacingLocked = true; break;
    case 27:
        // Animation types 2, 3 and 4 keep their facing locked.
        if (AnimationType != 2 && AnimationType != 3 && AnimationType != 4)
            FacingLocked = false;
        break;
    case 28: Speed = std::min(Speed + 1, 6); break;
    case 29: Speed = std::max(Speed - 1, 1); break;
    // During a custom route this change is temporary, as EndMoveRoute restores the saved
    // frequency.
    case 30: Frequency = std::min(Frequency + 1, 8); break;
    case 31: Frequency = std::max(Frequency - 1, 1); break;
    case 32:
    case 33: {
        if (GameSystem)
            GameSystem->SetSwitch(command.SwitchID, code == 32);
        // Advanced before the refresh, which may reset the index. As it is at least 1 here, a 0
        // afterwards means it was reset, and the interpreter stops for this frame.
        ++index;
        if (GameMap && GameMap->Events)
            GameMap->Events->RefreshPages();
        return index != 0;
    }
    case 34: SetGraphic(command.GraphicName, command.GraphicIndex); break;
    case 35:
        if (GameSystem) {
            TQenSound sound;
            sound.Name = command.SoundName;
            sound.Volume = command.SoundVolume;
            sound.Tempo = command.SoundTempo;
            sound.Balance = command.SoundBalance;
            GameSystem->PlaySound(sound);
        }
        break;
    // RouteThrough remembers the setting for SetHidden.
    case 36: RouteThrough = Through = true; break;
    case 37: RouteThrough = Through = false; break;
    case 38: AnimationPaused = true; break;
    case 39: AnimationPaused = false; break;
    case 40: Transparency = std::min(Transparency + 1, 7); break;
    case 41: Transparency = std::max(Transparency - 1, 0); break;
    default: break;
    }
    // These commands take no time, so the next one can run in the same frame. Unknown codes are
    // passed over as well.
    ++index;
    return true;
}

void TQengCharacter::Draw(TTesselBoard& board)
{
    if (!Active || !GameMap)
        return;
    const int32_t x = GetScreenX() + GameScreen->ShakeX;
    // Y grows downwards, so subtracting the height lifts the sprite.
    const int32_t y = GetScreenY() + GameScreen->ShakeY - GetJumpHeight();
    if (GraphicName.empty()) {
        TQenChipSetGraphic* chips = GameMap->GetChipSetGraphic();
        if (!chips)
            return;
        chips->SetTransparency(Transparency);
        chips->DrawTile(board, x - 8, y - 16, 16, 0, 10000 + GraphicIndex, GameSystem ? GameSystem->FrameCount : 0);
        // The chipset graphic is shared, so it is set back to 0 for whatever is drawn next.
        chips->SetTransparency(0);
        return;
    }
    DrawSprite(board, x, y);
    const int32_t w = GameMap->GetWidth();
    const int32_t h = GameMap->GetHeight();
    // A small looping map shows the sprite again on the far side.
    if (GameMap->IsHorzLoop() && w <= 21) {
        DrawSprite(board, x + 16 * w, y);
        // Both directions loop, so the copy at the corner is needed too. The limits of 21 and 16
        // cells are 336 and 256 pixels, one cell more than 320 by 240.
        if (GameMap->IsVertLoop() && h <= 16)
            DrawSprite(board, x + 16 * w, y + 16 * h);
    }
    if (GameMap->IsVertLoop() && h <= 16)
        DrawSprite(board, x, y + 16 * h);
}

void TQengCharacter::DrawSprite(TTesselBoard& board, int32_t x, int32_t y)
{
    TQenCharSetGraphic* cache = GameMap->GetCharSetCache();
    if (!cache)
        return;
    // The file is looked up only the first time; later frames find the cached sheet.
    int32_t sheetIndex = cache->IndexOf(GraphicName);
    if (sheetIndex < 0)
        sheetIndex = cache->Acquire(GraphicName);
    TTesselSheet& sheet = cache->GetSheet(sheetIndex);
    // Set at every draw, since characters with the same graphic share the sheet. Adding 0.5 rounds
    // the intensity to the nearest whole number.
    sheet.Control1->SetFlash(FlashRed, FlashGreen, FlashBlue, static_cast<int32_t>(FlashIntensity + 0.5), true);
    GameScreen->ApplyTone(*sheet.Control2);
    cache->Transparency = Transparency;
    cache->DrawFrame(board, x, y, sheetIndex, GraphicIndex, Facing, Pattern, GetBushDepth());
    cache->Transparency = 0;
}
