// An actor's battle motion and drawing: the pose and weapon sheets, the action states and
// the poses they show, the step or jump to the strike position and back, the strike loop
// with its thrown weapons, afterimages, and the drawing with flash, tone and shake.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/Folders.h"
#include "data/QD_Animation.h"
#include "data/QD_Animation2.h"
#include "data/QD_DataBase.h"
#include "game/QGD_Links.h"
#include "game/QGD_Monster.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_Screen.h"
#include "game/QGD_Scripter.h"
#include "graphics/GR_Animation.h"
#include "graphics/TesselBoard.h"
#include "graphics/TesselSheet.h"

namespace {

// Moves, animates and draws an actor during battle. UpdateFrame advances Ticks, settles passing
// poses and hands over to the action routine that MoveType selects. There pose 12 leads to the
// strikes (1 and 2, one for each hand) or the skill (5), then by 4 or 13 back home and to rest at
// 15. UpdateStrikes times the hits against the animations and the flight of thrown weapons, and
// BattleLink applies them. Ticks is shared by all these steps, so each resets it when it hands
// over. Drawing relies on the sheets of LoadBattleGraphics and on the pose, frame and positions
// left by the update.
constexpr int32_t kPoseWidth = 144, kPoseHeight = 48, kFrame = 48;
// Both kinds of strip hold three frames (144 / 48 and 192 / 64), hence the clamping of frame
// numbers to 0..2 when drawing.
constexpr int32_t kWeaponWidth = 192, kWeaponHeight = 64, kWeaponFrame = 64;

// Both sizes are 0 while the party or the troop does not exist, so loops over them need no null
// check of their own.
int32_t PartySize() { return GamePartyInfo ? GamePartyInfo->MemberCount : 0; }
int32_t TroopSize() { return BattleMonsters ? BattleMonsters->Count() : 0; }

std::unique_ptr<TTesselSheet> MakeSheet(int32_t width, int32_t height)
{
    auto sheet = std::make_unique<TTesselSheet>();
    sheet->SetSize(width, height);
    sheet->Transparent = true;
    return sheet;
}

// The strip of `row` (frames of frameW x height) from a picture of the folder, into the
// sheet and its mirror, whose every frame is mirrored in place. A picture that cannot be
// found or read leaves both empty.
void LoadStrip(TTesselSheet& sheet, TTesselSheet& mirror, const char* folder, const std::string& name,
    int32_t row, int32_t frameW)
{
    sheet.Clear();
    mirror.Clear();
    // The limit on the row keeps row * Height far inside 32 bits: 65535 * 64 is about 4.2 million.
    if (name.empty() || row < 0 || row > 0xFFFF)
        return;
    // The sheet's own height is the row height: row 2 starts at y 96 for poses and at 128 for
    // weapons.
    sheet.LoadFromFileAt(FindResourceFile(name, folder, PictureExtensions), 0, row * sheet.Height, false);
    mirror.Pixels = sheet.Pixels;
    mirror.Palette = sheet.Palette;
    mirror.RebuildPalette();
    // Frames are reversed one by one, not the whole line, so frame 1 stays at columns 48 to 95 of
    // a pose sheet and one source rectangle serves both copies.
    for (int32_t y = 0; y < mirror.Height; ++y)
        for (int32_t x = 0; x + frameW <= mirror.Width; x += frameW)
            std::reverse(mirror.ScanLine(y) + x, mirror.ScanLine(y) + x + frameW);
}

const TQenAnimation2Item* GraphicSet(int32_t id)
{
    return DbAnimation2 ? DbAnimation2->FindItem(id) : nullptr;
}

// The per-actor battle data of a weapon for this actor, or null.
const TQenCBADataItem* WeaponData(const TQenItemItem* weapon, int32_t actorId)
{
    return weapon ? weapon->BattleData.FindItem(actorId) : nullptr;
}

bool AnyAlive(bool party)
{
    const int32_t n = party ? PartySize() : TroopSize();
    for (int32_t i = 0; i < n; ++i) {
        const TQengUnitItem* unit = party ? static_cast<const TQengUnitItem*>(GamePartyInfo->GetMember(i))
                                          : BattleMonsters->GetItem(i);
        if (unit && unit->IsAlive())
            return true;
    }
    return false;
}

int32_t FrameCountOf(const TQenAnimationGraphic* graphic)
{
    // 0 also stands for a graphic without an animation; the callers' tests against it then succeed
    // at once instead of waiting.
    return graphic && graphic->Animation ? graphic->Animation->FrameCount() : 0;
}

// The jump's height at a tick: the sine of a half turn over 25 ticks, 16 pixels high.
double JumpHeight(int32_t ticks)
{
    // Ticks 12 gives 61 and nearly the full 16 pixels, 25 gives 128 and the ground again. From 26
    // to 50 the sine is negative, which StepBack makes use of.
    return Sin256(static_cast<uint8_t>((ticks * 128 / 25) & 0xFF)) * 16;
}

}  // namespace

TQengPlayerItem::~TQengPlayerItem() = default;

int32_t TQengPlayerItem::GetFramePeriod() const
{
    const TQenAnimation2Item* set = GraphicSet(GetBattleGraphicId());
    // UpdateFrame divides by the period, so 0 and negative values count as 1. An actor without a
    // graphic set uses 20.
    return set ? std::max(1, set->FramePeriod) : 20;
}

void TQengPlayerItem::LoadBattleGraphics()
{
    ApplyEquipmentConditions();
    // The sheets are made once and reused in later battles. Both lists are filled together, so
    // testing one is enough.
    if (PoseSheets.empty()) {
        for (int32_t i = 0; i < 2 * PoseCount; ++i)
            PoseSheets.push_back(MakeSheet(kPoseWidth, kPoseHeight));
        for (int32_t i = 0; i < 8; ++i)
            WeaponSheets.push_back(MakeSheet(kWeaponWidth, kWeaponHeight));
    }
    // Cleared before loading, since the graphic set or the weapons may differ from last time and a
    // strip that is not loaded again would show the old picture.
    for (auto& sheet : PoseSheets)
        sheet->Clear();
    for (auto& sheet : WeaponSheets)
        sheet->Clear();
    if (const TQenAnimation2Item* set = GraphicSet(GetBattleGraphicId())) {
        // A set may list more poses than there are sheets: the rest is never drawn.
        const int32_t n = std::min(set->Poses.Count(), PoseCount);
        for (int32_t i = 0; i < n; ++i) {
            const TQenBattleMyCharacterItem& pose = *set->Poses.GetItem(i);
            LoadStrip(*PoseSheets[static_cast<size_t>(i)], *PoseSheets[static_cast<size_t>(i + PoseCount)],
                "BattleCharSet", pose.FileName, pose.RowIndex, kFrame);
        }
        // An index outside the set's weapons leaves the pair of sheets empty, so nothing visible
        // is drawn for it.
        auto weaponStrip = [&](int32_t index, size_t first) {
            if (index < 0 || index >= set->Weapons.Count())
                return;
            const TQenCBAWeaponItem& entry = *set->Weapons.GetItem(index);
            LoadStrip(*WeaponSheets[first], *WeaponSheets[first + 1], "BattleWeapon", entry.FileName, entry.RowIndex,
                kWeaponFrame);
        };
        for (int32_t slot = 0; slot < 2; ++slot) {
            const TQenItemItem* item = ItemIn(slot);
            const TQenCBADataItem* data = WeaponData(item, ID);
            if (!data)
                continue;
            // DrawWeapon and DrawProjectile compute the same places: the mirrored projectile of
            // the second hand is sheet 4 + 2 + 1 = 7.
            const size_t base = slot == 0 ? 0 : 4;
            if (data->WeaponIndex >= 0)
                weaponStrip(data->WeaponIndex, base);
            if (data->Ranged)
                weaponStrip(data->ProjectileIndex, base + 2);
        }
    }
}

void TQengPlayerItem::PickIdlePose()
{
    const int32_t top = GetTopCondition();
    if (top == 1)
        Pose = psDead;
    else if (top != 0)
        Pose = psAfflicted;
    else if (NextPose != 1 && NextPose != 2 && NextPose != 13)
        Pose = 15;
    else
        Pose = NextPose;
}

// Turns the action state into a picture of the set; several states share one. The result may
// exceed the poses a set really has, so users check it against the set's count.
int32_t TQengPlayerItem::GetPoseIndex() const
{
    switch (Pose) {
    case 0: case 11: case 15: case 17: return 0;
    // Facing 1 uses the mirrored sheets, in which left and right are exchanged, so the pictures of
    // the two hands are exchanged as well.
    case 1: return Facing == 1 ? 2 : 1;
    case 2: return Facing == 1 ? 1 : 2;
    case 3: return 1;
    case 4: case 12: return 8;
    case 5: {
        // A skill that comes from an item shows the resting picture. Otherwise the skill's data
        // for this actor names the cast pose, with 3 when it has none.
        if (SkillFromItem || !DbSkill)
            return 0;
        const TQenSkillItem* skill = DbSkill->FindItem(Action->SkillId);
        const TQenCBADataItem* data = skill ? skill->BattleData.FindItem(ID) : nullptr;
        return data ? data->CastPose : 3;
    }
    case 6: return 11;
    case 7: return 4;
    case 8: return 5;
    case 9: {
        const TQenStatusItem* status = DbStatus ? DbStatus->FindItem(GetTopCondition()) : nullptr;
        // The condition on top decides the picture, so it can change while the state stays the
        // same.
        return status ? status->BattlePose : 0;
    }
    case 10: return 7;
    case 13: case 16: return 9;
    case 14: return 10;
    default: return -1;
    }
}

void TQengPlayerItem::UpdateFrame()
{
    if (!Present)
        return;
    UpdateEffects();
    // While a battle event runs or waits, motion and ticks stand still; flashes and the other
    // effects above go on.
    if (BattleScripter && (BattleScripter->IsRunning() || BattleScripter->IsWaiting()))
        return;
    if (PopupTimer > 0)
        PopupTimer -= 4;
    // Ticks go up in twos. UpdateStrikes compares them for equality with 2 and with the flight
    // length, so a strike has to start from an even value.
    Ticks += 2;
    // In victory no action goes on: everyone but the dead takes pose 14.
    if (BattleLink().InVictory()) {
        if (GetTopCondition() != 1)
            Pose = 14;
    } else {
        // Moves the actor to its new row. Usually row 0 lies to the left, so X 240 becomes 216 and
        // returns to 240 later; an actor turned right outside conditions 2 and 4 goes the other
        // way. HomeX follows, because the steps to and from a strike are measured from it.
        if (RequestedRow != Row) {
            const int32_t condition = BattleLink().Condition();
            const bool turned = Facing == 1 && condition != 2 && condition != 4;
            const int32_t step = turned ? 24 : -24;
            X += RequestedRow == 0 ? step : -step;
            HomeX = X;
            Row = RequestedRow;
        }
        switch (Pose) {
        case 6:
            if (IsAnimationDone())
                Pose = 15;
            break;
        case 8:
            // Returns to the strike, cast or walk back that was interrupted. IsAnimationDone has
            // set Ticks to 0, so that state counts from the start.
            if (IsAnimationDone())
                Pose = NextPose == 1 || NextPose == 2 || NextPose == 5 || NextPose == 13 ? NextPose : 15;
            break;
        case 10:
            if (TurnState == 2)
                TurnState = 0;
            break;
        case 11:
            Pose = 15;
            break;
        case 15:
        case 17:
            // 15 and 17 are passing states, resolved on the next frame: a condition comes first,
            // then defending, then plain rest.
            Pose = GetTopCondition() != 0 ? psAfflicted
                : Action->Kind == TQengUnitActItem::akBasic && Action->Basic == TQengUnitActItem::baDefend ? 10
                                                                                                       : 0;
            TurnState = 0;
            break;
        case 16:
            NudgeForward();
            break;
        default:
            break;
        }
        // Comes after the pose switch, so a state restored there goes on in this same frame.
        switch (MoveType) {
        case 0: UpdateActionInPlace(); break;
        case 1: case 2: UpdateActionStepForward(); break;
        case 3: UpdateActionMoveToTarget(); break;
        default: break;
        }
    }
    const int32_t step = Ticks / 20;
    switch (Pose) {
    // Strikes run through their three frames once and hold the last, at the pace of the graphic
    // set.
    case 1: case 2: PoseFrame = std::min(2, Ticks / GetFramePeriod()); break;
    case 8: PoseFrame = std::min(2, step % 4); break;
    case 10: PoseFrame = std::min(2, step); break;
    // Steps 0, 1, 2, 3 show frames 0, 1, 2, 1: a swing back and forth that changes every 20 ticks,
    // or 10 battle frames.
    default: PoseFrame = step % 4 == 3 ? 1 : step % 4; break;
    }
    if (PoseAnimationId > 0) {
        const int32_t frames = FrameCountOf(PoseAnimation.get());
        // Each frame of a pose animation lasts two ticks. With 8 frames the count stops at 15,
        // still frame 7, for the poses that hold; the others start again at 0. The maximum keeps
        // an empty animation at 0.
        if (++PoseAnimationTicks >= 2 * frames) {
            const bool holds = Pose == 1 || Pose == 2 || Pose == 5 || Pose == 7 || Pose == 10;
            PoseAnimationTicks = holds ? std::max(0, 2 * frames - 1) : 0;
        }
    }
    // Only strikes choose their animation here, since the weapon's own one takes precedence over
    // that of the pose. For the other poses Draw does it.
    if (Pose == 1 || Pose == 2) {
        const TQenCBADataItem* data = WeaponData(WeaponInUse(), ID);
        int32_t id = 0;
        if (data && data->Kind == 1) {
            id = data->AnimationId;
        } else if (const TQenAnimation2Item* set = GraphicSet(GetBattleGraphicId())) {
            const int32_t pose = GetPoseIndex();
            const TQenBattleMyCharacterItem* entry = pose >= 0 && pose < set->Poses.Count() ? set->Poses.GetItem(pose) : nullptr;
            // A pose of frames has no animation to load.
            id = entry && entry->Kind == 1 ? entry->AnimationId : 0;
        }
        SetPoseAnimation(id, Facing);
    }
    if (IsUsingAnimation() && PoseAnimationTicks % 2 == 1 && PoseAnimation)
        PoseAnimation->PlayFrameSounds(PoseAnimationTicks / 2);
}

namespace {

// A skill goes to state 5; a strike chooses its hand and plays the weapon's animation.
void BeginAction(TQengPlayerItem& actor)
{
    // UpdateStrikes counts from these zeros; values left from the last action would end or delay
    // the new one.
    actor.Ticks = actor.PoseAnimationTicks = actor.StrikeCount = actor.HitCount = 0;
    if (actor.ExecutingKind == 1) {
        actor.Pose = 5;
        return;
    }
    // Trying slot 0 has already filled the weapon fields for that hand, so when slot 1 strikes it
    // must be prepared again.
    if (actor.PrepareWeaponAttack(0)) {
        actor.Pose = 1;
    } else {
        actor.PrepareWeaponAttack(1);
        actor.Pose = 2;
    }
    // A thrown weapon plays its animation on arrival, from UpdateStrikes.
    if (!actor.Ranged)
        actor.PlayActionAnimation(actor.GetAttackAnimation());
}

// After the first hand, the second weapon's strikes when it has an animation.
bool BeginSecondWeapon(TQengPlayerItem& actor)
{
    // Pose 1 is required, so the second series cannot start itself again.
    if (actor.Pose != 1 || actor.GetSecondWeaponAnimation() <= 0)
        return false;
    // The change of pose also makes SetPoseAnimation restart, even when both weapons share an
    // animation.
    actor.Pose = 2;
    actor.Ticks = actor.StrikeCount = actor.HitCount = 0;
    actor.PrepareWeaponAttack(1);
    if (!actor.Ranged)
        actor.PlayActionAnimation(actor.GetSecondWeaponAnimation());
    return true;
}

void EndAction(TQengPlayerItem& actor, uint8_t pose)
{
    // 25 is the point at which StepBack still stands on the strike position. Pose 15 has no way
    // back and needs no start value.
    if (pose != 15)
        actor.Ticks = 25;
    actor.Pose = pose;
    BattleLink().RunBattleEvents(&actor, 2);
}

}  // namespace

void TQengPlayerItem::UpdateActionInPlace()
{
    switch (Pose) {
    case 12:
        BeginAction(*this);
        break;
    case 1: case 2: case 5:
        // The order matters: the second weapon is tried only when the series is over, and the
        // action ends only when no second series begins.
        if (UpdateStrikes() && !BeginSecondWeapon(*this))
            EndAction(*this, 15);
        break;
    default:
        break;
    }
}

void TQengPlayerItem::UpdateActionStepForward()
{
    switch (Pose) {
    case 12:
        if (StepForward())
            BeginAction(*this);
        break;
    case 1: case 2:
        if (UpdateStrikes() && !BeginSecondWeapon(*this))
            EndAction(*this, 13);
        break;
    case 5:
        if (UpdateStrikes())
            EndAction(*this, MoveType == 3 ? 13 : 4);
        break;
    case 4: case 13:
        if (StepBack())
            Pose = 15;
        break;
    default:
        break;
    }
}

void TQengPlayerItem::UpdateActionMoveToTarget()
{
    // MoveType 3 runs the same sequence without the jump, and returns from a skill in pose 13.
    UpdateActionStepForward();
}

bool TQengPlayerItem::StepForward()
{
    const double j = MoveType == 2 ? JumpHeight(Ticks) : 0.0;
    if (Ticks < 25) {
        // Multiplying before dividing keeps the steps fine. From 240 to 190, tick 10 gives 240 -
        // 500 / 25 = 220.
        X = HomeX + Ticks * (StrikeX - HomeX) / 25;
        Y = HomeY + (StrikeY - HomeY) * Ticks / 25 - static_cast<int32_t>(j);
        return false;
    }
    // Set exactly, as the last tick below 25 has not quite arrived. Ticks restart for the strikes.
    X = StrikeX;
    Y = StrikeY;
    Ticks = PoseAnimationTicks = 0;
    return true;
}

bool TQengPlayerItem::StepBack()
{
    const double j = MoveType == 2 ? JumpHeight(Ticks) : 0.0;
    if (Ticks <= 50) {
        // Starts at tick 25 with the factor (50 - 25) / 25 = 1, the strike position, and reaches
        // home at 50. With home 240 and strike 190, tick 37 gives 240 - 26 = 214.
        X = (50 - Ticks) * (StrikeX - HomeX) / 25 + HomeX;
        // The sine is negative in this half, so adding the jump lifts the actor; StepForward
        // subtracts a positive one.
        Y = static_cast<int32_t>(j) + HomeY + (50 - Ticks) * (StrikeY - HomeY) / 25;
        return false;
    }
    X = HomeX;
    Y = HomeY;
    Ticks = PoseAnimationTicks = 0;
    return true;
}

int32_t TQengPlayerItem::GetStrikeTotal() const
{
    int32_t factor = 1;
    // The event's factor applies only when the command last chosen is the repeated one and its
    // kind is below 3.
    if (LastCommand == RepeatCommand && DbBattle) {
        const TQenBattleCMDItem* command = DbBattle->Commands.FindItem(RepeatCommand);
        if (command && command->Kind < 3)
            factor = RepeatFactor;
    }
    // For a skill RepeatCount is the whole number of casts, for a weapon the extra strikes. A
    // weapon with 1 extra strike, factor 2 and a double attack makes (1 + 1) * 2 * 2 = 8.
    if (ExecutingKind == 1)
        return RepeatCount * factor;
    return (RepeatCount + 1) * factor * (AttacksTwice() ? 2 : 1);
}

bool TQengPlayerItem::UpdateStrikes()
{
    TQengUnitActItem& action = *Action;
    // With nobody left alive on the side of a single target the series ends at once, before
    // another strike is begun.
    if ((action.TargetMode == TQengUnitActItem::tmOneActor && !AnyAlive(true))
        || (action.TargetMode == TQengUnitActItem::tmOneEnemy && !AnyAlive(false)))
        return true;
    const bool skill = ExecutingKind == 1;
    int32_t total = GetStrikeTotal();
    bool ready = false;
    if (skill) {
        // All casts but the last may follow each other without waiting for the pose animation to
        // finish.
        ready = StrikeCount < total - 1;
        // Tick 2 is the first frame after Ticks was set to 0, so the animation starts once for
        // each cast.
        if (HitCount < total && Ticks == 2)
            BattleLink().PlaySkillAnimation(*this);
    }
    bool flown = true;
    if (!skill && Ranged) {
        // Mode 3 throws at each target in turn, so the total is multiplied by their number. With 3
        // enemies and a total of 1 there are 3 throws; if enemy 1 is dead, the count passes from 0
        // over 1 to 2. The tests for n above 0 prevent a division by zero.
        if (RangedTarget == 3) {
            const bool party = IsConfused();
            const int32_t n = party ? PartySize() : TroopSize();
            total *= n;
            auto alive = [&](int32_t i) {
                const TQengUnitItem* unit = party ? static_cast<const TQengUnitItem*>(GamePartyInfo->GetMember(i))
                                                  : BattleMonsters->GetItem(i);
                return unit && unit->IsAlive();
            };
            while (n > 0 && StrikeCount < total && !alive(StrikeCount % n))
                ++StrikeCount;
            if (n > 0)
                action.TargetIndex = StrikeCount % n;
        }
        // Skipping the dead may have used up the total. This is tested only at the start of a
        // throw, before anything flies.
        if (StrikeCount >= total && Ticks < 3)
            return true;
        // A confused actor's throw has no flight: flown stays true and the hit waits only for the
        // other conditions.
        if (!IsConfused()) {
            flown = UpdateStrikeFrame();
            // The weapon's animation starts when the projectile arrives. One that returns is at
            // its target halfway, at tick 40 of 80.
            if (Ticks == (Returning ? FlightFrames / 2 : FlightFrames)) {
                const int32_t second = GetSecondWeaponAnimation();
                PlayActionAnimation(WeaponSlot == 1 && second > 0 ? second : GetAttackAnimation());
            }
        }
    }
    if (!ready) {
        // The pose animation counts as finished once it shows its last frame, so a pose that holds
        // there does not block the series.
        const bool animationDone = !IsUsingAnimation() || PoseAnimationTicks >= 2 * (FrameCountOf(PoseAnimation.get()) - 1);
        ready = animationDone && Ticks > 59 && !BattleMonsters->Playing && flown;
    }
    // The hit lands after at least 60 ticks, when neither side plays an animation and the
    // projectile has arrived. HitCount <= StrikeCount keeps a strike from hitting again on the
    // frames it still waits.
    if (flown && Ticks > 59 && !GamePlayer->Playing && !BattleMonsters->Playing && HitCount <= StrikeCount) {
        if (skill) {
            // As long as a reflected animation is started here, the hit is put off and tried again
            // once that has played.
            if (!BattleLink().PlayReflectedAnimation(*this)) {
                ++HitCount;
                NextPose = 5;
                PerformOnTargets();
            }
            // The end of the cast is decided on a later frame, so whatever the skill started is
            // waited for.
            ready = false;
        } else {
            ++HitCount;
            PerformSkillOrAttackOnTargets();
            // Done after the hit, so the next strike of the series has a target.
            BattleLink().RetargetIfDead(*this);
        }
        // The hit can leave the actor itself unable to act, which ends the series with strikes
        // still to come.
        if (IsIncapacitated())
            return true;
    }
    // A strike is over only when its waiting time has passed and its hit was made.
    if (!ready || HitCount <= StrikeCount)
        return false;
    ++StrikeCount;
    Ticks = 0;
    if (skill) {
        if (StrikeCount < total)
            return false;
        NextPose = 15;
        return true;
    }
    PoseAnimationTicks = 0;
    if (StrikeCount >= total)
        return true;
    // The next throw plays its animation on arrival, a blow right away.
    if (!Ranged) {
        const int32_t second = GetSecondWeaponAnimation();
        PlayActionAnimation(WeaponSlot == 1 && second > 0 ? second : GetAttackAnimation());
    }
    return false;
}

// Aims the projectiles for this tick; true once the flight time is over. UpdateStrikes holds the
// hit back until then.
bool TQengPlayerItem::UpdateStrikeFrame()
{
    const int32_t flight = std::max(1, FlightFrames);
    PoseFrame = (Ticks / flight) % 3;
    if (Ticks >= flight)
        return true;
    const int32_t n = TroopSize();
    // At least one entry, as modes 0, 1 and 3 use projectile 0. The lists only grow, so Draw
    // limits itself to the troop's size.
    if (static_cast<int32_t>(ProjectileX.size()) < std::max(1, n)) {
        ProjectileX.resize(static_cast<size_t>(std::max(1, n)));
        ProjectileY.resize(ProjectileX.size());
    }
    switch (RangedTarget) {
    case 0: case 3:
        if (Action->TargetIndex >= 0 && Action->TargetIndex < n) {
            const TQengMonsterItem& enemy = *BattleMonsters->GetItem(Action->TargetIndex);
            MoveProjectile(0, enemy.X, enemy.Y);
        }
        break;
    case 1: {
        // The centre of the enemies on the field; none there, no flight to aim.
        int64_t sumX = 0, sumY = 0;
        int32_t present = 0;
        for (int32_t i = 0; i < n; ++i) {
            const TQengMonsterItem& enemy = *BattleMonsters->GetItem(i);
            if (!enemy.Present)
                continue;
            sumX += enemy.X;
            sumY += enemy.Y;
            ++present;
        }
        if (present > 0)
            MoveProjectile(0, static_cast<int32_t>(sumX / present), static_cast<int32_t>(sumY / present));
        break;
    }
    case 2:
        // Positions are kept for all enemies, so that the index of a projectile is the index of
        // its enemy. Draw leaves out those no longer alive.
        for (int32_t i = 0; i < n; ++i)
            MoveProjectile(i, BattleMonsters->GetItem(i)->X, BattleMonsters->GetItem(i)->Y);
        break;
    default:
        break;
    }
    return false;
}

void TQengPlayerItem::MoveProjectile(int32_t i, int32_t tx, int32_t ty)
{
    if (i < 0 || i >= static_cast<int32_t>(ProjectileX.size()))
        return;
    const int32_t flight = std::max(1, FlightFrames);
    int32_t& px = ProjectileX[static_cast<size_t>(i)];
    int32_t& py = ProjectileY[static_cast<size_t>(i)];
    if (!Returning) {
        // Recomputed from the actor's place each time, so rounding does not add up. From 200 to
        // 80, tick 20 of 40 gives 140.
        px = X + (tx - X) * Ticks / flight;
        py = Y + (ty - Y) * Ticks / flight;
        return;
    }
    // The angle runs once round a flat ellipse over the flight. From X 200 to 80 at equal height
    // the centre is 140 and the radius 60: it starts at 200, passes 30 pixels above the centre,
    // reaches about 80 at half time and returns below.
    const auto a = static_cast<uint8_t>(std::clamp(Ticks * 255 / flight, 0, 255));
    const int32_t cx = (X + tx) / 2, cy = (ty + Y) / 2;
    const double r = std::sqrt(double(X - tx) * (X - tx) + double(ty - Y) * (ty - Y)) * 0.5;
    const auto dx = static_cast<int32_t>(Cos256(a) * r);
    // The sign puts angle 0 at the actor whichever side the target is on.
    px = tx < X ? cx + dx : cx - dx;
    py = cy - static_cast<int32_t>(Sin256(a) * r * 0.5);
}

void TQengPlayerItem::NudgeForward()
{
    // Runs on every frame of pose 16 and moves away from the side faced: Facing 0 looks left and
    // goes right by 6 pixels. HomeX stays as it is.
    if (BattleLink().EscapeIsAllowed())
        X += Facing == 0 ? 6 : -6;
}

void TQengPlayerItem::PlayActionAnimation(int32_t animationId)
{
    if (animationId <= 0)
        return;
    const TQengUnitActItem& action = *Action;
    const bool mirror = Facing != 0;
    // The target's mode selects the side that plays, and with it the Playing flag on which
    // UpdateStrikes waits. -1 means all on that side, -2 the screen.
    switch (action.TargetMode) {
    case TQengUnitActItem::tmOneActor: GamePlayer->PlayPartyAnimation(animationId, mirror, action.TargetIndex); break;
    case TQengUnitActItem::tmAllActors: GamePlayer->PlayPartyAnimation(animationId, mirror, -1); break;
    case TQengUnitActItem::tmOneEnemy: BattleMonsters->PlayAnimation(animationId, mirror, action.TargetIndex); break;
    case TQengUnitActItem::tmAllEnemies: BattleMonsters->PlayAnimation(animationId, mirror, -1); break;
    default: GamePlayer->PlayPartyAnimation(animationId, mirror, -2); break;
    }
}

void TQengPlayerItem::PerformSkillOrAttackOnTargets()
{
    const int32_t cost = GetAttackSpCost();
    // Paid once for each strike, however many targets it has. Half the cost is rounded up: 5
    // becomes 3.
    LoseSp(HasHalfSpCost() ? (cost + 1) / 2 : cost);
    const TQengUnitActItem& action = *Action;
    const int32_t index = action.TargetIndex;
    switch (action.TargetMode) {
    case TQengUnitActItem::tmOneActor:
        // The index may no longer fit the party; the strike then hits nobody, though its SP is
        // spent.
        if (index >= 0 && index < PartySize())
            BattleLink().ActorAttackTarget(*this, *GamePartyInfo->GetMember(index));
        break;
    case TQengUnitActItem::tmAllActors:
        for (int32_t k = 0; k < PartySize(); ++k)
            BattleLink().ActorAttackTarget(*this, *GamePartyInfo->GetMember(k));
        break;
    case TQengUnitActItem::tmOneEnemy:
        if (index >= 0 && index < TroopSize())
            BattleLink().ActorAttackTarget(*this, *BattleMonsters->GetItem(index));
        break;
    case TQengUnitActItem::tmAllEnemies:
        for (int32_t i = 0; i < TroopSize(); ++i)
            BattleLink().ActorAttackTarget(*this, *BattleMonsters->GetItem(i));
        break;
    default:
        break;
    }
}

// Called once for each cast, so a skill cast twice in a series costs its SP twice.
void TQengPlayerItem::PerformOnTargets()
{
    // An item that invokes a skill pays no SP.
    if (!SkillCostsNoSp)
        LoseSp(GetSkillSpCost(*DbSkill->GetItemByID(Action->SkillId)));
    BattleLink().ApplySkillToTargets(*this);
}

// Tells which counter times the current pose: PoseAnimationTicks when it is true, otherwise Ticks.
// An animated pose decides first, and only in a strike can the weapon's own animation count
// instead.
bool TQengPlayerItem::IsUsingAnimation() const
{
    if (const TQenAnimation2Item* set = GraphicSet(GetBattleGraphicId())) {
        const int32_t pose = GetPoseIndex();
        if (pose >= 0 && pose < std::min(set->Poses.Count(), PoseCount) && set->Poses.GetItem(pose)->Kind == 1)
            return PoseAnimationId > 0;
    }
    if (Pose != 1 && Pose != 2)
        return false;
    const TQenCBADataItem* data = WeaponData(WeaponInUse(), ID);
    return data && data->Kind == 1;
}

bool TQengPlayerItem::IsAnimationDone()
{
    // An 8 frame animation is done at tick 14, before UpdateFrame starts it over at 16. Without an
    // animation the pose lasts 60 ticks, or 30 battle frames.
    const bool done = IsUsingAnimation() ? PoseAnimationTicks >= 2 * FrameCountOf(PoseAnimation.get()) - 2 : Ticks >= 60;
    // Asking also resets Ticks once the pose is done, so the state that follows starts at 0 and a
    // second call would answer differently.
    if (done)
        Ticks = 0;
    return done;
}

void TQengPlayerItem::SetPoseAnimation(int32_t animationId, int32_t mirror)
{
    bool restart = false;
    // A new pose restarts the animation even under the same id, so it is not joined midway.
    if (Pose != PoseAnimationState) {
        PoseAnimationState = Pose;
        restart = true;
    }
    if (!PoseAnimation)
        PoseAnimation = std::make_unique<TQenAnimationGraphic>();
    // Set before the early return, so that an actor who turns is mirrored without a restart.
    PoseAnimation->Mirror = mirror;
    if (animationId == PoseAnimationId && !restart)
        return;
    PoseAnimationId = animationId;
    PoseAnimationTicks = 0;
    if (animationId == 0)
        PoseAnimation->Clear();
    else
        PoseAnimation->SetAnimation(DbAnimation->GetItemByID(animationId), mirror, false);
}

void TQengPlayerItem::Draw(TTesselBoard& board, int32_t shakeX, int32_t shakeY)
{
    const int32_t sx = shakeX + X + ShakeOffset, sy = shakeY + Y;
    const int32_t pose = GetPoseIndex();
    const TQenAnimation2Item* set = GraphicSet(GetBattleGraphicId());
    const TQenBattleMyCharacterItem* entry =
        set && pose >= 0 && pose < std::min(set->Poses.Count(), PoseCount) ? set->Poses.GetItem(pose) : nullptr;
    const TQenItemItem* hand = ItemIn(Pose == 1 ? 0 : 1);
    if (hand && !hand->IsWeapon())
        hand = nullptr;
    // The weapon in the hand away from the viewer is drawn before the body, so that the body
    // covers it. Turning round exchanges the hands.
    const bool behind = (Pose == 2 && Facing == 0) || (Pose == 1 && Facing == 1);
    auto drawBody = [&] {
        if (!entry)
            return;
        if (entry->Kind == 1) {
            // For poses other than strikes this is where the animation is chosen, so drawing also
            // changes the animation state that UpdateFrame advances.
            SetPoseAnimation(entry->AnimationId, Facing);
            if (PoseAnimation && PoseAnimation->Animation)
                PoseAnimation->DrawFrameToned(board, sx, sy, PoseAnimationTicks / 2, FlashRed, FlashGreen, FlashBlue,
                    FlashLevel, PoseAnimation->Animation->LargeCells);
        } else {
            DrawPose(board, pose, PoseFrame, sx, sy);
        }
    };
    const TQenCBADataItem* data = (Pose == 1 || Pose == 2) ? WeaponData(hand, ID) : nullptr;
    // A weapon with its own animation replaces the body as well: drawBody is not called.
    if (data && data->Kind == 1) {
        if (PoseAnimation && PoseAnimation->Animation)
            PoseAnimation->DrawFrame(board, sx, sy, PoseAnimationTicks / 2, PoseAnimation->Animation->LargeCells);
    } else if (data && data->WeaponIndex >= 0) {
        if (behind)
            DrawWeapon(board, sx, PoseFrame, sy);
        drawBody();
        if (!behind)
            DrawWeapon(board, sx, PoseFrame, sy);
    } else {
        drawBody();
    }
    // Shown only in flight. At tick 0 the positions still belong to the last throw, as
    // UpdateStrikeFrame has not yet run for this one.
    if (Ranged && (Pose == 1 || Pose == 2) && Ticks > 1 && Ticks < FlightFrames && !IsConfused()) {
        if (RangedTarget == 2) {
            const int32_t n = std::min(TroopSize(), static_cast<int32_t>(ProjectileX.size()));
            for (int32_t i = 0; i < n; ++i)
                if (BattleMonsters->GetItem(i)->IsAlive())
                    DrawProjectile(board, ProjectileX[static_cast<size_t>(i)] + shakeX, PoseFrame,
                        ProjectileY[static_cast<size_t>(i)] + shakeY);
        } else if (!ProjectileX.empty()) {
            DrawProjectile(board, ProjectileX[0] + shakeX, PoseFrame, ProjectileY[0] + shakeY);
        }
    }
}

namespace {

void ToneLike(TTesselSheet& sheet, const TQengUnitItem& unit)
{
    // Flash and tone are kept in the sheet, so they must be set again before each drawing to
    // follow the actor and the screen.
    sheet.Control1->SetFlash(
        unit.FlashRed, unit.FlashGreen, unit.FlashBlue, static_cast<int32_t>(std::lround(unit.FlashLevel)), true);
    if (GameScreen)
        GameScreen->ApplyTone(*sheet.Control2);
}

}  // namespace

void TQengPlayerItem::DrawPose(TTesselBoard& board, int32_t pose, int32_t frame, int32_t x, int32_t y)
{
    if (pose < 0 || pose >= PoseCount || PoseSheets.empty())
        return;
    TTesselSheet& sheet = *PoseSheets[static_cast<size_t>((Facing == 1 ? PoseCount : 0) + pose)];
    ToneLike(sheet, *this);
    const TRect source{std::clamp(frame, 0, 2) * kFrame, 0, std::clamp(frame, 0, 2) * kFrame + kFrame, kFrame};
    if (MoveType > 0 && Afterimage == 1) {
        static constexpr int32_t kOpacities[3] = {192, 128, 64};
        // The oldest image is drawn first and faintest, at opacity 64, so the newer ones and
        // finally the actor lie over it.
        for (int32_t i = 2; i >= 0; --i) {
            const int32_t newerX = i == 0 ? X : TrailX[static_cast<size_t>(i - 1)];
            const int32_t newerY = i == 0 ? Y : TrailY[static_cast<size_t>(i - 1)];
            if (TrailX[static_cast<size_t>(i)] == newerX || TrailY[static_cast<size_t>(i)] == newerY)
                continue;
            sheet.Opacity = kOpacities[i];
            board.Draw(TrailX[static_cast<size_t>(i)] - 24, TrailY[static_cast<size_t>(i)] - 24, sheet, source);
        }
    }
    // The images above have lowered the sheet's opacity, and the actor itself must be solid.
    sheet.Opacity = 255;
    board.Draw(x - 24, y - 24, sheet, source);
    // The trail advances with each drawing, also without afterimages, so it holds the last three
    // drawn positions. They leave out the shake.
    TrailX = {X, TrailX[0], TrailX[1]};
    TrailY = {Y, TrailY[0], TrailY[1]};
}

void TQengPlayerItem::DrawWeapon(TTesselBoard& board, int32_t x, int32_t frame, int32_t y)
{
    if (WeaponSheets.empty())
        return;
    TTesselSheet& sheet = *WeaponSheets[static_cast<size_t>((WeaponSlot == 1 ? 4 : 0) + (Facing == 1 ? 1 : 0))];
    ToneLike(sheet, *this);
    const int32_t f = std::clamp(frame, 0, 2);
    // Weapon frames are 64 pixels wide, so 32 centres them on the same point as the 48 pixel pose.
    board.Draw(x - 32, y - 32, sheet, TRect{f * kWeaponFrame, 0, f * kWeaponFrame + kWeaponFrame, kWeaponFrame});
}

void TQengPlayerItem::DrawProjectile(TTesselBoard& board, int32_t x, int32_t frame, int32_t y)
{
    if (WeaponSheets.empty())
        return;
    // Projectile sheets lie two places after the weapon sheets of the same hand, 2 and 6, with the
    // mirrored copy next to each.
    TTesselSheet& sheet = *WeaponSheets[static_cast<size_t>((WeaponSlot == 1 ? 6 : 2) + (Facing == 1 ? 1 : 0))];
    ToneLike(sheet, *this);
    const int32_t f = std::clamp(frame, 0, 2);
    board.Draw(x - 32, y - 32, sheet, TRect{f * kWeaponFrame, 0, f * kWeaponFrame + kWeaponFrame, kWeaponFrame});
}

void TQengPlayerItem::DrawAnimationOnSelf(TTesselBoard& board, TQenAnimationGraphic& graphic, int32_t frame)
{
    if (!graphic.Animation)
        return;
    const int32_t position = graphic.Animation->VerticalPosition;
    // Position 0 is the top of the 48 pixel pose, 1 its middle and any other value its foot.
    const int32_t y = position == 0 ? Y - 24 : position == 1 ? Y : Y + 24;
    graphic.DrawFrame(board, X, y, frame, graphic.Animation->LargeCells);
}
