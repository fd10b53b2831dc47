// Carrying out the head of the action queue: condition ticks, basic actions, attacks, the
// hit test and damage.
#include <algorithm>

#include "data/QD_DataBase.h"
#include "game/QGD_Monster.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_Random.h"
#include "game/QGD_Screen.h"
#include "game/QGD_System.h"
#include "graphics/MultiInput.h"
#include "graphics/TesselSheet.h"
#include "scenes/QS_Battle.h"

namespace {

// Party and troop sizes fall back to 0 when their global is null, so loops bounded by them run no
// pass. Member and Enemy have no such guard and need an index already checked against the matching
// size.
int32_t PartySize() { return GamePartyInfo ? GamePartyInfo->MemberCount : 0; }
TQengPlayerItem& Member(int32_t k) { return *GamePartyInfo->GetMember(k); }
int32_t TroopSize() { return BattleMonsters ? BattleMonsters->Count() : 0; }
TQengMonsterItem& Enemy(int32_t i) { return *BattleMonsters->GetItem(i); }
void Play(const TQenSound& sound) { GameSystem->PlaySound(sound); }

// TurnState 2 marks a unit in the middle of its action; ExecuteAction sets it on an actor before
// dispatching and polls it here to hold back the next action.
bool AnyActing(bool actors)
{
    const int32_t n = actors ? PartySize() : TroopSize();
    for (int32_t i = 0; i < n; ++i)
        if ((actors ? static_cast<TQengUnitItem&>(Member(i)) : Enemy(i)).TurnState == 2)
            return true;
    return false;
}

// Damage variance: up to 40 per cent around d.
int32_t Vary(int32_t d)
{
    // With d = 100, s is 40 and the result is 100 + Random(41) - 20, so 80 to 120, taking
    // Random(n) as 0 to n - 1. The floor of 1 keeps a small spread for tiny values: d = 1 gives 1
    // or 2.
    const int32_t s = std::max(1, d * 4 / 10);
    return d + Random(s + 1) - s / 2;
}

// Indexed by the Basic code of an enemy's action; a null entry shows no text. The literal holding
// the \xe9 escape is split because f and e are hex digits too and would otherwise be read as part
// of the escape.
const char* const kEnemyTexts[9] = {nullptr, "Attaque double", "Se d\xe9" "fend", "Observe le combat", "Concentration",
    "Auto-Destruction", "Fuite", nullptr, nullptr};

}  // namespace

// Runs the action in stages: wait for others, drop it if it can no longer be done, tick
// conditions, then dispatch on Kind. Result false covers the waiting cases, in which nothing of b
// has been started, and also an actor's action that failed its checks. An action that is carried
// out gives true.
bool TQenBattleScene::ExecuteAction(TQengUnitItem& b)
{
    if (AnimationPlaying() || AnyActing(false))
        return false;
    TQengUnitActItem& action = *b.Action;
    bool answer;
    if (b.IsActor()) {
        const auto& actor = static_cast<TQengPlayerItem&>(b);
        // An actor who has left the party or is incapacitated gives up the action at once, without
        // ticking conditions or touching switches.
        if (!GamePartyInfo->HasMember(actor.ID) || b.IsIncapacitated())
            return true;
        // One actor acts at a time. Another who became incapacitated in mid-action would stay in
        // state 2 and block the queue, so he is put back to 0 here; this call still returns false
        // and a later one gets past him.
        for (int32_t k = 0; k < PartySize(); ++k) {
            TQengPlayerItem& other = Member(k);
            if (&other == &b || other.TurnState != 2)
                continue;
            if (other.IsIncapacitated()) {
                other.TurnState = 0;
                BattleEventsEnabled = true;
            }
            return false;
        }
        answer = false;
    } else {
        if (AnyActing(true))
            return false;
        answer = true;
        if (Strike) {
            // A first strike drops the enemies' actions, but only while someone of the
            // party can use it: a party that cannot act would wait for ever.
            bool partyCanAct = false;
            for (int32_t k = 0; k < PartySize(); ++k)
                partyCanAct = partyCanAct || Member(k).CanAct();
            if (partyCanAct)
                return true;
            // Nobody in the party can use the first strike, so it ends here and the enemies act
            // from now on.
            Strike = false;
        }
    }
    // Tested now and not only when the action was chosen, since earlier actions may have changed
    // what b can use. TargetIndex equal to PartySize() is already past the last member.
    const bool failed = (action.Kind == TQengUnitActItem::akSkill && !b.CanUseSkill(action.SkillId))
        || (action.Kind == TQengUnitActItem::akItem && !GamePartyInfo->HasItem(action.ItemId))
        || (action.TargetMode == TQengUnitActItem::tmOneActor && action.TargetIndex >= PartySize());
    if (failed) {
        b.TurnState = 0;
        BattleEventsEnabled = true;
        return answer;
    }
    // An enemy's skill on its own side is dropped when the target no longer suits it. The range
    // tests come first so that Enemy is not called with a bad index.
    if (b.IsEnemy() && action.Kind == TQengUnitActItem::akSkill && action.TargetMode == TQengUnitActItem::tmOneEnemy
        && (action.TargetIndex < 0 || action.TargetIndex >= TroopSize()
            || !Enemy(action.TargetIndex).IsValidSkillTarget(action.SkillId)))
        return true;
    // Berserk or confused units get a new choice even if one was queued. It is made before the
    // dispatch below, which reads the action object again.
    if (action.Kind == TQengUnitActItem::akDecideLater || b.IsBerserk() || b.IsConfused())
        b.DecideAction();
    if (b.IsEnemy())
        b.StartFlash(31, 31, 31, 10, 10);
    // All units tick once for each action that gets this far, so condition counters count actions,
    // not rounds. The acting unit goes last.
    TickAllConditions(&b);
    if (b.IsActor()) {
        if (action.Kind == TQengUnitActItem::akNone && b.TurnState == 0)
            return true;
        // From here the other actors' and enemies' actions wait, until something sets the state
        // back.
        b.TurnState = 2;
    } else if (action.Kind == TQengUnitActItem::akNone) {
        b.StartFlash(31, 31, 31, 0, 0);
        return true;
    }
    // Cleared before the dispatch because PrepareActorMotion takes its motion from the skill when
    // ExecutingKind is 1; a value left from an earlier skill would send a plain attack down that
    // path.
    b.ExecutingKind = 0;
    b.SkillFromItem = false;
    switch (action.Kind) {
    case TQengUnitActItem::akBasic:
        ExecuteBasicAction(b);
        break;
    case TQengUnitActItem::akTransform:
        ClearMessageLines();
        // The cast is unchecked: only an enemy may carry akTransform.
        static_cast<TQengMonsterItem&>(b).TransformInto(action.MonsterId);
        break;
    case TQengUnitActItem::akSkill:
        ExecuteSkill(b);
        break;
    case TQengUnitActItem::akItem:
        ExecuteItem(b);
        break;
    default:
        // A kind without a branch starts no motion that could end the turn, so the unit is
        // released here.
        b.TurnState = 0;
        break;
    }
    // The first action carried out uses up the first strike, whichever side it came from.
    Strike = false;
    // Switches change after the action has been dispatched; an id of 0 or less means none. The
    // early returns above skip them.
    if (action.SwitchOn > 0)
        GameSystem->SetSwitch(action.SwitchOn, true);
    if (action.SwitchOff > 0)
        GameSystem->SetSwitch(action.SwitchOff, false);
    return true;
}

// Ticks every member and enemy once, with last held back to the end. A null last matches nobody,
// so all are ticked in plain order.
void TQenBattleScene::TickAllConditions(TQengUnitItem* last)
{
    for (int32_t k = 0; k < PartySize(); ++k)
        if (&Member(k) != last)
            UpdateConditionsTurn(Member(k));
    for (int32_t i = 0; i < TroopSize(); ++i)
        if (&Enemy(i) != last)
            UpdateConditionsTurn(Enemy(i));
    if (last)
        UpdateConditionsTurn(*last);
}

// A counter above 0 means the unit has the condition. Each one either ends, with no HP or SP
// change on that tick, or ages by one and applies its changes.
void TQenBattleScene::UpdateConditionsTurn(TQengUnitItem& u)
{
    // Read before the loop, since removing conditions can change which one is on top; the idle
    // pose is picked anew only when this one goes.
    const int32_t top = u.GetTopCondition();
    for (int32_t id = 1; id <= DbStatus->Count(); ++id) {
        const int32_t counter = u.GetConditionCounter(id);
        if (counter <= 0)
            continue;
        const TQenStatusItem* status = DbStatus->FindItem(id);
        if (!status)
            continue;
        // With HoldTurns 3, counters 1 to 3 pass without a roll and the first chance to recover
        // comes at 4.
        if (counter > status->HoldTurns && Random(100) < status->RecoveryChance) {
            u.RemoveCondition(id);
            if (id == top)
                u.PickIdlePose();
            continue;
        }
        u.SetConditionCounter(id, counter + 1);
        // Rate part plus fixed part: max HP 250, HPRate 10 and HPAmount 5 give 25 + 5 = 30.
        // Direction 0 takes it, 1 gives it, other values leave HP alone. SP works alike below.
        const int32_t hp = u.GetMaxHp() * status->HPRate / 100 + status->HPAmount;
        if (status->HPDirection == 0)
            u.LoseHpNonLethal(hp);
        else if (status->HPDirection == 1)
            u.GainHp(hp);
        const int32_t sp = u.GetMaxSp() * status->SPRate / 100 + status->SPAmount;
        if (status->SPDirection == 0)
            u.LoseSp(sp);
        else if (status->SPDirection == 1)
            u.GainSp(sp);
    }
}

// Makes sure a single-target action points at a living unit, rewriting TargetIndex if needed.
// Group modes have no index to repair and return true. False means nobody on that side is alive.
bool TQenBattleScene::RetargetIfDead(TQengUnitItem& b)
{
    TQengUnitActItem& action = *b.Action;
    const bool party = action.TargetMode == TQengUnitActItem::tmOneActor;
    if (!party && action.TargetMode != TQengUnitActItem::tmOneEnemy)
        return true;
    const int32_t n = party ? PartySize() : TroopSize();
    // Both branches are seen as the common base class, so one loop serves party and troop without
    // copying a unit.
    auto unit = [&](int32_t i) -> TQengUnitItem& { return party ? static_cast<TQengUnitItem&>(Member(i)) : Enemy(i); };
    // The loop runs downwards without stopping, so the lowest living index wins: with 0 dead and 1
    // and 2 alive, TargetIndex becomes 2, then 1.
    if (action.TargetIndex < 0 || action.TargetIndex >= n || !unit(action.TargetIndex).IsAlive())
        for (int32_t i = n - 1; i >= 0; --i)
            if (unit(i).IsAlive())
                action.TargetIndex = i;
    return action.TargetIndex >= 0 && action.TargetIndex < n && unit(action.TargetIndex).IsAlive();
}

void TQenBattleScene::ShowEnemyText(const std::string& text)
{
    MessageBand->Clear();
    MessageBand->SetLine(0, text);
    Wait(10, 40);
    MessageBand->Hide();
}

void TQenBattleScene::ExecuteBasicAction(TQengUnitItem& b)
{
    // Copied because the escape branches may rewrite Action->Basic to baNothing; the switch still
    // follows the original choice.
    const uint8_t basic = b.Action->Basic;
    if (b.IsEnemy() && basic < 9 && kEnemyTexts[basic])
        ShowEnemyText(kEnemyTexts[basic]);
    switch (basic) {
    case TQengUnitActItem::baAttack:
    case TQengUnitActItem::baDoubleAttack:
        ExecuteAttack(b);
        break;
    case TQengUnitActItem::baDefend:
        // Only the pose is set here. The halved damage comes from DealDamage, which looks at the
        // target's current action, so the guard lasts as long as that action stays in place.
        if (b.IsActor())
            b.Pose = 10;
        break;
    case TQengUnitActItem::baCharge:
        // Kept until the unit's next blow that lands, where ResolveHit doubles the damage and
        // clears it.
        b.Charged = true;
        break;
    case TQengUnitActItem::baSelfDestruct:
        SelfDestruct(b);
        break;
    case TQengUnitActItem::baEscape:
        // In condition 3 an enemy cannot flee: its text has been shown, but it stays and its
        // action becomes baNothing.
        if (b.IsEnemy() && BattleCondition == 3)
            b.Action->Basic = TQengUnitActItem::baNothing;
        else
            ExecuteEscape(b);
        break;
    case TQengUnitActItem::baNothing:
        b.Pose = 17;
        break;
    case TQengUnitActItem::baChangeRow:
        if (b.IsActor()) {
            b.Pose = 11;
            // Swaps rows 0 and 1.
            b.RequestedRow = 1 - b.RequestedRow;
        }
        break;
    default:
        break;
    }
    // An actor's action ends with its motion; one that found nothing to do (an attack
    // without a living target, a charge) goes back to rest, which ends its turn.
    static constexpr uint8_t kMotionStates[] = {10, 11, 12, 15, 16, 17};
    if (b.IsActor() && std::find(std::begin(kMotionStates), std::end(kMotionStates), b.Pose) == std::end(kMotionStates))
        b.Pose = 15;
}

// An enemy's blows are resolved at once, while an actor only gets his motion prepared; his blow
// goes through ActorAttackTarget.
void TQenBattleScene::ExecuteAttack(TQengUnitItem& b)
{
    if (!RetargetIfDead(b))
        return;
    if (b.IsActor()) {
        PrepareActorMotion(static_cast<TQengPlayerItem&>(b));
        return;
    }
    const TQengUnitActItem& action = *b.Action;
    const bool mirror = b.GetMirrorFlag(false) != 0;
    // The animation takes a party position, -1 for the whole party, or -2, which matches no member
    // and is used when an enemy hits its own side.
    const int32_t target = action.TargetMode == TQengUnitActItem::tmOneActor ? action.TargetIndex
        : action.TargetMode == TQengUnitActItem::tmAllActors                 ? -1
                                                                            : -2;
    GamePlayer->PlayPartyAnimation(1, mirror, target);
    switch (action.TargetMode) {
    case TQengUnitActItem::tmOneActor:
        AttackTarget(b, Member(action.TargetIndex));
        break;
    case TQengUnitActItem::tmAllActors:
        for (int32_t k = 0; k < PartySize(); ++k)
            AttackTarget(b, Member(k));
        break;
    case TQengUnitActItem::tmOneEnemy:
        if (action.TargetIndex >= 0 && action.TargetIndex < TroopSize())
            AttackTarget(b, Enemy(action.TargetIndex));
        break;
    case TQengUnitActItem::tmAllEnemies:
        for (int32_t i = 0; i < TroopSize(); ++i)
            AttackTarget(b, Enemy(i));
        break;
    default:
        break;
    }
}

// Sets where the actor moves to, how, and with what afterimage, from the skill's or weapon's
// record for this actor. ExecutingKind and the action's target must be settled before the call.
void TQenBattleScene::PrepareActorMotion(TQengPlayerItem& actor)
{
    actor.Pose = 12;
    actor.Ticks = 0;
    // All trail points start at home, so no afterimage shows at places from an earlier motion.
    actor.TrailX.fill(actor.HomeX);
    actor.TrailY.fill(actor.HomeY);
    const TQengUnitActItem& action = *actor.Action;
    int32_t m = 0, a = 0;
    if (actor.ExecutingKind == 1) {
        const TQenSkillItem& skill = *DbSkill->GetItemByID(action.SkillId);
        if (const TQenCBADataItem* data = skill.BattleData.FindItem(actor.ID)) {
            m = data->Movement;
            a = data->Afterimage;
        }
        // Movements above 2 are kept only for skills of scope 0.
        if (m > 2 && skill.Scope != 0)
            m = 0;
    } else {
        // Slot 0 is tried first; slot 1 counts only if it holds a weapon, as other equipment can
        // be there. With neither, the actor strikes once and keeps movement 0.
        const TQenItemItem* weapon = DbItem->FindItem(actor.GetEquipment(0));
        if (!weapon) {
            weapon = DbItem->FindItem(actor.GetEquipment(1));
            if (weapon && !weapon->IsWeapon())
                weapon = nullptr;
        }
        const TQenCBADataItem* data = weapon ? weapon->BattleData.FindItem(actor.ID) : nullptr;
        if (!weapon)
            actor.RepeatCount = 1;
        if (data) {
            m = data->Movement;
            a = data->Afterimage;
        }
    }
    actor.Afterimage = a;
    // Movements above 2 go to one enemy's position, so without a single enemy target there would
    // be no place to go.
    if (m > 2 && action.TargetMode != TQengUnitActItem::tmOneEnemy)
        m = 0;
    actor.MoveType = m;
    const TQengMonsterItem* enemy = action.TargetMode == TQengUnitActItem::tmOneEnemy && action.TargetIndex >= 0
            && action.TargetIndex < TroopSize()
        ? &Enemy(action.TargetIndex)
        : nullptr;
    if (enemy) {
        // Facing 1 looks towards larger X, 0 towards smaller. The actor turns only if the enemy is
        // behind him; equal X changes nothing.
        if (actor.Facing == 1 && enemy->X < actor.HomeX)
            actor.Facing = 0;
        else if (actor.Facing == 0 && actor.HomeX < enemy->X)
            actor.Facing = 1;
        const int32_t half = enemy->Picture ? enemy->Picture->Width / 2 : 0;
        // The strike point is the edge of the picture nearest the actor: enemy X 100 and width 48
        // give 124 when facing 0 and 76 when facing 1.
        actor.StrikeX = actor.Facing == 1 ? enemy->X - half : enemy->X + half;
    }
    // Movements 1 and 2 are a step of 24 pixels from home and replace the point found above: home
    // X 250, facing 0, gives 226.
    if (m == 1 || m == 2) {
        actor.StrikeX = actor.Facing == 1 ? actor.HomeX + 24 : actor.HomeX - 24;
        actor.StrikeY = actor.HomeY;
    } else if (m == 3 && enemy) {
        actor.StrikeY = enemy->Y;
    }
}

void TQenBattleScene::AttackTarget(TQengUnitItem& a, TQengUnitItem& t)
{
    if (t.IsAlive())
        ResolveHit(a, t, false);
    // A second blow needs a target that survived the first, and an attacker whose action is still
    // there after it.
    const bool twice = a.AttacksTwice() || a.Action->Basic == TQengUnitActItem::baDoubleAttack;
    if (!twice || !t.IsAlive() || a.Action->Kind == TQengUnitActItem::akNone)
        return;
    // Frames are run here until the first animation ends, so the second does not cut it short.
    while (GamePlayer->Playing)
        RunFrame(false);
    const TQengUnitActItem& action = *a.Action;
    GamePlayer->PlayPartyAnimation(1, a.GetMirrorFlag(false) != 0,
        action.TargetMode == TQengUnitActItem::tmOneActor ? action.TargetIndex
            : action.TargetMode == TQengUnitActItem::tmAllActors ? -1 : -2);
    ResolveHit(a, t, false);
}

// RetargetIfDead updates the action's index, but the blow falls on t alone; a dead t takes none.
void TQenBattleScene::ActorAttackTarget(TQengPlayerItem& a, TQengUnitItem& t)
{
    if (RetargetIfDead(a) && t.IsAlive())
        ResolveHit(a, t, true);
}

// Order matters: evasion, critical, damage, then weapon conditions. A miss returns early and so
// keeps the attacker's charge. With actorStrike the attacker's raw agility is used and the row
// bonus can also protect enemies.
void TQenBattleScene::ResolveHit(TQengUnitItem& a, TQengUnitItem& t, bool actorStrike)
{
    if (!actorStrike) {
        MessageLine = 1;
        ClearMessageLines();
    }
    const auto miss = [&] {
        ShowMiss(t);
        t.ShowText(DbVocabulary->GetTerm(39));
    };
    // Tested before the chance is worked out, so it holds even for a target that cannot act.
    if (t.HasAutoEvade()) {
        miss();
        return;
    }
    // m is the chance to miss in per cent: hit rate 90 with modifier 100 gives 10.
    double m = 100 - (a.GetHitRate() * a.GetHitRateModifier() / 100);
    if (!a.IgnoresEvasion()) {
        const int32_t agility = actorStrike ? a.GetRawAgility() : a.GetAgility();
        // Relative agility scales the miss chance: a target twice as fast gives factor 1.5, so 10
        // becomes 15; equal agility leaves it. Below 1 the attacker's agility is taken as 1, which
        // avoids dividing by zero.
        if (agility >= 1)
            m *= (static_cast<double>(t.GetAgility()) / agility - 1) * 0.5 + 1;
        else
            m *= (t.GetAgility() - 1) * 0.5 + 1;
        if (t.HasRaisedEvasion())
            m += 25;
        // Condition 3 protects both rows, 0 and 1 protect row 1, and 2 protects row 0. The 25
        // points are added after the agility factor, so they are not scaled.
        const bool row = BattleCondition == 3 || ((BattleCondition == 0 || BattleCondition == 1) && t.Row == 1)
            || (BattleCondition == 2 && t.Row == 0);
        if (row && (actorStrike || t.IsActor()))
            m += 25;
    }
    if (!t.CanAct())
        m = 0;
    // Rolled in hundredths of a per cent so that fractions of m count: 15 misses on 1500 of 10000.
    if (Random(10000) < m * 100) {
        miss();
        return;
    }
    double c = a.GetCriticalRate();
    if (t.PreventsCritical() || a.IsAlly(t))
        c = 0;
    const bool critical = Random(10000) < c * 100;
    if (critical)
        GameScreen->FlashScreen(28, 28, 28, 20, 8, 0);
    int32_t d = a.ComputeAttackDamage(t);
    // A critical blow outranks a charge; the two do not multiply to six, but the charge is spent
    // either way.
    if (critical)
        d *= 3;
    else if (a.Charged)
        d *= 2;
    a.Charged = false;
    // Variance comes after the multipliers: 100 tripled is 300, then varies from 240 to 360. Zero
    // or less is passed on unchanged.
    if (d >= 1)
        d = Vary(d);
    DealDamage(t, d, 100, 10, 128);
    // Weapon conditions need an actor as attacker and a target that survived.
    if (!a.IsActor() || t.Hp <= 0)
        return;
    auto& actor = static_cast<TQengPlayerItem&>(a);
    const TQenItemItem* weapon = actor.GetWeaponInUse();
    if (!weapon)
        return;
    for (int32_t id = 1; id <= DbStatus->Count(); ++id) {
        // In mode 0 this chance decides the infliction. In the other mode it only picks which
        // conditions are tried, and the weapon's ConditionChance decides the cure.
        const int32_t p = actorStrike ? actor.GetWeaponInUseConditionChance(id) : actor.GetAttackConditionChance(id);
        if (p <= 0)
            continue;
        if (weapon->ConditionMode == 0 && !t.HasCondition(id))
            InflictCondition(t, id, p);
        else if (weapon->ConditionMode != 0 && t.HasCondition(id))
            CureCondition(t, id, weapon->ConditionChance);
    }
}

// The enemy is taken off the field before the damage is dealt. There is no hit test or critical:
// each living member is struck once.
void TQenBattleScene::SelfDestruct(TQengUnitItem& e)
{
    auto& enemy = static_cast<TQengMonsterItem&>(e);
    enemy.Present = false;
    Play(GameSystem->GetEnemyDefeatedSe());
    enemy.StartVanish();
    for (int32_t k = 0; k < PartySize(); ++k) {
        TQengPlayerItem& member = Member(k);
        if (!member.IsAlive())
            continue;
        MessageLine = 1;
        ClearMessageLines();
        // Half the defence is taken off: attack 120 against defence 60 gives 90, which Vary
        // spreads from 72 to 108. The result never drops below 0.
        int32_t d = std::max(0, e.GetAttack() - member.GetDefense() / 2);
        if (d > 0)
            d = Vary(d);
        DealDamage(member, d, 100, 10, 128);
    }
}

void TQenBattleScene::ExecuteEscape(TQengUnitItem& b)
{
    if (b.IsEnemy()) {
        Play(GameSystem->GetEscapeSe());
        b.Present = false;
        static_cast<TQengMonsterItem&>(b).StartFadeOut();
        return;
    }
    // Success needs nothing more here. On failure the action becomes baNothing and pose 15 lets
    // the turn end.
    if (!TryEscape()) {
        b.Action->Basic = TQengUnitActItem::baNothing;
        b.Pose = 15;
    }
}

// Applies a to t after a roll against hit per cent. A failed roll returns false with nothing
// changed; a hit of 100 always lands. popup is the timer for the shown amount when HP is lost.
bool TQenBattleScene::DealDamage(TQengUnitItem& t, int32_t a, int32_t hit, int32_t cureTenths, int32_t popup)
{
    if (Random(100) >= hit)
        return false;
    ClearMessageLines();
    // Defending halves the amount, strong defence halves it again: 100 becomes 50, then 25.
    if (t.Action->Kind == TQengUnitActItem::akBasic && t.Action->Basic == TQengUnitActItem::baDefend) {
        a /= 2;
        if (t.HasStrongDefense())
            a /= 2;
    }
    const int32_t d = std::clamp(a, -9999, 9999);
    if (t.IsEnemy()) {
        Play(GameSystem->GetEnemyDamagedSe());
        static_cast<TQengMonsterItem&>(t).StartDamageBlink(20);
    } else {
        if (d > 0) {
            // The current pose is stored in NextPose before pose 8 takes its place. No damage
            // means no change of pose.
            t.Ticks = 0;
            t.NextPose = t.Pose;
            t.Pose = 8;
        }
        Play(GameSystem->GetAllyDamagedSe());
    }
    // A negative amount heals, once, with the heal's popup.
    if (d >= 0) {
        t.LoseHp(d, true);
        t.PopupTimer = popup;
    } else {
        HealHp(t, -d, hit);
    }
    if (t.Hp == 0)
        KillUnit(t);
    // cureTenths is out of ten, so 10 always tries the cure and 0 never does. A unit just brought
    // to 0 HP is left out.
    if (t.Hp > 0 && Random(10) < cureTenths)
        CureOnDamage(t);
    return true;
}

// Starts the enemy's sound and fade only; HP is already 0 by then. Actors get nothing here.
void TQenBattleScene::KillUnit(TQengUnitItem& unit)
{
    if (!unit.IsEnemy())
        return;
    Play(GameSystem->GetEnemyDefeatedSe());
    static_cast<TQengMonsterItem&>(unit).StartFadeOut();
}

// Each condition rolls on its own, so one blow can end several. Ids without a record are skipped.
void TQenBattleScene::CureOnDamage(TQengUnitItem& unit)
{
    for (int32_t id = 1; id <= DbStatus->Count(); ++id) {
        const TQenStatusItem* status = DbStatus->FindItem(id);
        if (status && unit.HasCondition(id) && Random(100) < status->DamageCureChance)
            unit.RemoveCondition(id);
    }
}

void TQenBattleScene::ShowMiss(TQengUnitItem&)
{
    ClearMessageLines();
    Play(GameSystem->GetEvasionSe());
}

void TQenBattleScene::ClearMessageLines()
{
    for (int32_t i = std::max(0, MessageLine); i < 4; ++i)
        MessageBand->Lines[static_cast<size_t>(i)].clear();
    MessageBand->Refresh();
}
