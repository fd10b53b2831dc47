// The actors as battlers: placement and starting gauges, facings, strike preparation and
// the party side's battle animation.
#include <algorithm>

#include "data/QD_Animation.h"
#include "data/QD_DataBase.h"
#include "game/QGD_Links.h"
#include "game/QGD_Monster.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_Screen.h"
#include "game/QGD_System.h"
#include "graphics/GR_Animation.h"

// Prepares the party's actors for battle, places them and runs their side of each battle frame.
// PlacePartyForBattle settles the rows first, then resets, places, turns and charges each member;
// RelayoutParty repeats only the placement and the facing when the party changes later. Both take
// the battle condition from BattleLink and go through PlaceMember, which needs the final Row. For
// strikes, PrepareWeaponAttack fills the fields of the current hand that the motion code then
// reads. PlayPartyAnimation only stores what to show, and UpdateBattle advances it after the
// members have moved.
TQengPlayer::TQengPlayer()
{
    Reset();
}

TQengPlayer::~TQengPlayer() = default;

// The motion state is reset on every call, the rest only while BattleReady is false.
// PlacePartyForBattle clears that flag to get a full preparation.
void TQengPlayerItem::InitForBattle()
{
    TurnState = 0;
    Pose = 0;
    Ticks = 0;
    // 18 is no state that GetPoseIndex knows, so the first SetPoseAnimation sees a changed pose
    // and starts its animation afresh.
    PoseAnimationState = 18;
    PoseAnimationId = PoseAnimationTicks = 0;
    PopupTimer = 0;
    NextPose = 0;
    RepeatCommand = 0;
    RepeatFactor = 1;
    if (BattleReady)
        return;
    AutoBattleNow = AutoBattle;
    // Row must be final by now: a difference between the two makes the next UpdateFrame shift the
    // actor by 24 pixels.
    RequestedRow = Row;
    StartFlash(0, 0, 0, 0, 0);
    LoadBattleGraphics();
    BattleReady = true;
}

// Facing 0 looks left, 1 right. With X 200 and enemies at 80 and 260 both flags are set, so
// condition 2 gives 1 and the ordinary case 0. An enemy at the same X counts for both sides. With
// no enemy present condition 2 gives 0, the ordinary case 1.
int32_t TQengPlayerItem::GetFacingAgainstEnemies(int32_t condition, int32_t k) const
{
    if (condition == 3 || condition == 4)
        return k % 2;
    bool enemyRight = false, enemyLeft = false;
    for (int32_t i = 0; BattleMonsters && i < BattleMonsters->Count(); ++i) {
        const TQengMonsterItem& enemy = *BattleMonsters->GetItem(i);
        if (!enemy.Present)
            continue;
        enemyRight = enemyRight || enemy.X >= X;
        enemyLeft = enemyLeft || X >= enemy.X;
    }
    if (condition == 2)
        return enemyRight ? 1 : 0;
    return enemyLeft ? 0 : 1;
}

bool TQengPlayerItem::PrepareWeaponAttack(int32_t slot)
{
    WeaponSlot = slot;
    RepeatCount = 0;
    Ranged = Returning = false;
    RangedTarget = 0;
    const TQenItemItem* weapon = ItemIn(slot);
    if (weapon && weapon->IsWeapon()) {
        // Only a strike aimed at enemies takes its range from the weapon; one aimed at actors
        // keeps its mode.
        if (Action->TargetMode == TQengUnitActItem::tmOneEnemy || Action->TargetMode == TQengUnitActItem::tmAllEnemies)
            Action->TargetMode = weapon->AttacksAll ? TQengUnitActItem::tmAllEnemies : TQengUnitActItem::tmOneEnemy;
        const TQenCBADataItem& data = *weapon->BattleData.GetItemByID(ID);
        Ranged = data.Ranged;
        RepeatCount = data.RepeatCount;
        Returning = weapon->RangedReturns != 0;
        RangedTarget = weapon->RangedTargetMode;
        // Modes 1 (the centre of the enemies) and 2 (a projectile for each) need a weapon that
        // hits all; otherwise the projectile flies to the single target.
        if (Ranged && (RangedTarget == 1 || RangedTarget == 2) && !weapon->AttacksAll)
            RangedTarget = 0;
        // Speeds 0, 1 and 2 give 40, 80 and 120 ticks, and at 2 ticks a frame 40 ticks last 20
        // frames. Other values leave the length as it was.
        if (data.FlightSpeed >= 0 && data.FlightSpeed <= 2)
            FlightFrames = 40 * (data.FlightSpeed + 1);
        return slot == 0;
    }
    // An empty first hand still strikes in the first pose when slot 1 is empty too. Otherwise
    // false makes BeginAction prepare slot 1.
    if (slot == 0)
        return GetEquipment(1) == 0;
    return false;
}

int32_t TQengPlayerItem::GetAttackAnimation() const
{
    if (const TQenItemItem* first = ItemIn(0))
        return first->AnimationId;
    // Without two weapons an item in slot 1 is no weapon to strike with, so the unarmed animation
    // is used.
    if (TwoWeapons)
        if (const TQenItemItem* second = ItemIn(1))
            return second->AnimationId;
    return DbPlayer->GetItemByID(ID)->UnarmedAnimation;
}

int32_t TQengPlayerItem::GetWeaponInUseConditionChance(int32_t conditionId) const
{
    const TQenItemItem* weapon = WeaponInUse();
    return weapon && weapon->GetConditionFlag(conditionId) ? std::max(0, weapon->ConditionChance) : 0;
}

int32_t TQengPlayerItem::GetSecondWeaponAnimation() const
{
    const TQenItemItem* second = ItemIn(1);
    // 0 unless both hands are filled, which tells BeginSecondWeapon that no second series follows.
    return TwoWeapons && ItemIn(0) && second ? second->AnimationId : 0;
}

void TQengPlayer::PlaceMember(TQengPlayerItem& actor, int32_t k)
{
    const int32_t condition = BattleLink().Condition();
    const int32_t offset = actor.Row == 0 ? 24 : 0;
    if (!DbBattle->AutoPlacement) {
        const TQenPlayerItem& record = *DbPlayer->GetItemByID(actor.ID);
        // Row 0 stands 24 pixels further left in either case. A BattleX of 240 gives 216, or 56
        // when condition 2 mirrors it in the 320 pixel width; the other row gets 240 or 80.
        actor.HomeX = condition == 2 ? 320 - (record.BattleX + offset) : record.BattleX - offset;
        actor.HomeY = record.BattleY;
    } else {
        const int32_t n = GamePartyInfo->MemberCount;
        const int32_t formation = BattleLink().Formation(), terrain = BattleLink().TerrainId();
        actor.HomeX = DbBattle->GetActorBattleX(condition, formation, terrain, n, k, offset);
        // Y is the middle of the 48 pixel pose, and GetBattleFootY adds the 24 back.
        actor.HomeY = DbBattle->GetActorBattleY(condition, formation, terrain, n, k) - 24;
    }
    // Poses are drawn from X - 24, so this keeps the left edge on the board at the home position.
    actor.HomeX = std::max(actor.HomeX, 24);
    actor.X = actor.HomeX;
    actor.Y = actor.HomeY;
}

void TQengPlayer::PlacePartyForBattle()
{
    const int32_t n = GamePartyInfo->MemberCount;
    bool frontCanFight = false;
    for (int32_t k = 0; k < n; ++k) {
        const TQengPlayerItem& actor = *GamePartyInfo->GetMember(k);
        frontCanFight = frontCanFight || (actor.Row == 0 && !actor.IsIncapacitated());
    }
    const int32_t condition = BattleLink().Condition();
    for (int32_t k = 0; k < n; ++k) {
        TQengPlayerItem& actor = *GamePartyInfo->GetMember(k);
        // When nobody in row 0 can act, the whole party moves there. This takes a pass of its own
        // because it depends on all members.
        if (!frontCanFight)
            actor.Row = 0;
        actor.BattleReady = false;
        actor.InitForBattle();
        PlaceMember(actor, k);
        actor.Facing = TQengPlayerItem::GetFormationFacing(condition, k);
        // A member that cannot act keeps the gauge it had.
        if (actor.IsIncapacitated())
            continue;
        // Conditions 1 and 3 start full, 2 and 4 empty. Otherwise the gauge is half full, or full
        // with a first strike or a preemptive actor.
        if (condition == 1 || condition == 3)
            actor.Gauge = TimeGaugeMax;
        else if (condition == 2 || condition == 4)
            actor.Gauge = 0;
        else
            actor.Gauge = BattleLink().FirstStrike() || actor.HasPreemptive() ? TimeGaugeMax : TimeGaugeMax / 2;
    }
}

void TQengPlayer::UpdateFacings()
{
    const int32_t condition = BattleLink().Condition();
    for (int32_t k = 0; k < GamePartyInfo->MemberCount; ++k) {
        TQengPlayerItem& actor = *GamePartyInfo->GetMember(k);
        actor.Facing = actor.GetFacingAgainstEnemies(condition, k);
    }
}

void TQengPlayer::RelayoutParty()
{
    const int32_t n = GamePartyInfo->MemberCount;
    if (n == 0)
        return;
    // The last member is taken as the newcomer. If it was prepared before, only its motion state
    // is reset.
    GamePartyInfo->GetMember(n - 1)->InitForBattle();
    const int32_t condition = BattleLink().Condition();
    for (int32_t k = 0; k < n; ++k) {
        TQengPlayerItem& actor = *GamePartyInfo->GetMember(k);
        PlaceMember(actor, k);
        actor.Facing = actor.GetFacingAgainstEnemies(condition, k);
    }
}

void TQengPlayer::ClearMemberMarks()
{
    for (int32_t k = 0; k < GamePartyInfo->MemberCount; ++k)
        GamePartyInfo->GetMember(k)->ActionCount = 0;
}

void TQengPlayer::PlayPartyAnimation(int32_t animationId, bool mirror, int32_t target)
{
    if (!AnimationGraphic)
        AnimationGraphic = std::make_unique<TQenAnimationGraphic>();
    AnimationId = animationId;
    AnimationTarget = target;
    AnimationTicks = 0;
    AnimationMirror = mirror;
    // With id 0 Playing is still set, and the next UpdateBattle ends it without a step.
    if (animationId != 0)
        AnimationGraphic->SetAnimation(DbAnimation->GetItemByID(animationId), mirror ? 1 : 0, target == -2);
    Playing = true;
}

void TQengPlayer::StopPartyAnimation()
{
    Playing = false;
    AnimationId = 0;
}

void TQengPlayer::UpdateBattle()
{
    // A member's frame may run battle events that change the party.
    for (int32_t k = 0; k < GamePartyInfo->MemberCount; ++k)
        if (TQengPlayerItem* actor = GamePartyInfo->GetMember(k))
            actor->UpdateFrame();
    // Read after the members' frames, so the animation covers the party as it is now.
    const int32_t n = GamePartyInfo->MemberCount;
    if (!Playing)
        return;
    ++AnimationTicks;
    if (AnimationId == 0 || !AnimationGraphic) {
        Playing = false;
        return;
    }
    Playing = StepSideAnimation(*AnimationGraphic, AnimationTicks, AnimationTarget, n,
        [](int32_t k) -> TQengUnitItem& { return *GamePartyInfo->GetMember(k); });
}
