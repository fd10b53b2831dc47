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
#include "scenes/QS_Battle.h"

namespace {

int32_t PartySize() { return GamePartyInfo ? GamePartyInfo->MemberCount : 0; }
TQengPlayerItem& Member(int32_t k) { return *GamePartyInfo->GetMember(k); }
int32_t TroopSize() { return BattleMonsters ? BattleMonsters->Count() : 0; }
TQengMonsterItem& Enemy(int32_t i) { return *BattleMonsters->GetItem(i); }
void Play(const TQenSound& sound) { GameSystem->PlaySound(sound); }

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
    const int32_t s = std::max(1, d * 4 / 10);
    return d + Random(s + 1) - s / 2;
}

const char* const kEnemyTexts[9] = {nullptr, "Attaque double", "Se d\xe9" "fend", "Observe le combat", "Concentration",
    "Auto-Destruction", "Fuite", nullptr, nullptr};

}  // namespace

bool TQenBattleScene::ExecuteAction(TQengUnitItem& b)
{
    if (AnimationPlaying() || AnyActing(false))
        return false;
    TQengUnitActItem& action = *b.Action;
    bool answer;
    if (b.IsActor()) {
        const auto& actor = static_cast<TQengPlayerItem&>(b);
        if (!GamePartyInfo->HasMember(actor.ID) || b.IsIncapacitated())
            return true;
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
            Strike = false;
        }
    }
    const bool failed = (action.Kind == TQengUnitActItem::akSkill && !b.CanUseSkill(action.SkillId))
        || (action.Kind == TQengUnitActItem::akItem && !GamePartyInfo->HasItem(action.ItemId))
        || (action.TargetMode == TQengUnitActItem::tmOneActor && action.TargetIndex >= PartySize());
    if (failed) {
        b.TurnState = 0;
        BattleEventsEnabled = true;
        return answer;
    }
    if (b.IsEnemy() && action.Kind == TQengUnitActItem::akSkill && action.TargetMode == TQengUnitActItem::tmOneEnemy
        && (action.TargetIndex < 0 || action.TargetIndex >= TroopSize()
            || !Enemy(action.TargetIndex).IsValidSkillTarget(action.SkillId)))
        return true;
    if (action.Kind == TQengUnitActItem::akDecideLater || b.IsBerserk() || b.IsConfused())
        b.DecideAction();
    if (b.IsEnemy())
        b.StartFlash(31, 31, 31, 10, 10);
    TickAllConditions(&b);
    if (b.IsActor()) {
        if (action.Kind == TQengUnitActItem::akNone && b.TurnState == 0)
            return true;
        b.TurnState = 2;
    } else if (action.Kind == TQengUnitActItem::akNone) {
        b.StartFlash(31, 31, 31, 0, 0);
        return true;
    }
    b.ExecutingKind = 0;
    b.SkillFromItem = false;
    switch (action.Kind) {
    case TQengUnitActItem::akBasic:
        ExecuteBasicAction(b);
        break;
    case TQengUnitActItem::akTransform:
        ClearMessageLines();
        static_cast<TQengMonsterItem&>(b).TransformInto(action.MonsterId);
        break;
    case TQengUnitActItem::akSkill:
    case TQengUnitActItem::akItem:
        throw ENotBuilt("Battle skills and items");
    default:
        b.TurnState = 0;
        break;
    }
    Strike = false;
    if (action.SwitchOn > 0)
        GameSystem->SetSwitch(action.SwitchOn, true);
    if (action.SwitchOff > 0)
        GameSystem->SetSwitch(action.SwitchOff, false);
    return true;
}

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

void TQenBattleScene::UpdateConditionsTurn(TQengUnitItem& u)
{
    const int32_t top = u.GetTopCondition();
    for (int32_t id = 1; id <= DbStatus->Count(); ++id) {
        const int32_t counter = u.GetConditionCounter(id);
        if (counter <= 0)
            continue;
        const TQenStatusItem* status = DbStatus->FindItem(id);
        if (!status)
            continue;
        if (counter > status->HoldTurns && Random(100) < status->RecoveryChance) {
            u.RemoveCondition(id);
            if (id == top && u.IsActor())
                u.Pose = 0;
            continue;
        }
        u.SetConditionCounter(id, counter + 1);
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

bool TQenBattleScene::RetargetIfDead(TQengUnitItem& b)
{
    TQengUnitActItem& action = *b.Action;
    const bool party = action.TargetMode == TQengUnitActItem::tmOneActor;
    if (!party && action.TargetMode != TQengUnitActItem::tmOneEnemy)
        return true;
    const int32_t n = party ? PartySize() : TroopSize();
    auto unit = [&](int32_t i) -> TQengUnitItem& { return party ? static_cast<TQengUnitItem&>(Member(i)) : Enemy(i); };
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
    const uint8_t basic = b.Action->Basic;
    if (b.IsEnemy() && basic < 9 && kEnemyTexts[basic])
        ShowEnemyText(kEnemyTexts[basic]);
    switch (basic) {
    case TQengUnitActItem::baAttack:
    case TQengUnitActItem::baDoubleAttack:
        ExecuteAttack(b);
        break;
    case TQengUnitActItem::baDefend:
        if (b.IsActor())
            b.Pose = 10;
        break;
    case TQengUnitActItem::baCharge:
        b.Charged = true;
        break;
    case TQengUnitActItem::baSelfDestruct:
        SelfDestruct(b);
        break;
    case TQengUnitActItem::baEscape:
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
            b.RequestedRow = 1 - b.RequestedRow;
            b.Row = b.RequestedRow;
        }
        break;
    default:
        break;
    }
    // Until actors move by themselves, an actor's basic action ends where it starts.
    if (b.IsActor())
        b.TurnState = 0;
}

void TQenBattleScene::ExecuteAttack(TQengUnitItem& b)
{
    if (!RetargetIfDead(b))
        return;
    if (b.IsActor()) {
        StrikeWithActor(static_cast<TQengPlayerItem&>(b));
        return;
    }
    const TQengUnitActItem& action = *b.Action;
    const bool mirror = b.GetMirrorFlag(false) != 0;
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

// An actor's strike until actors move by themselves in battle: the weapon's animation on
// the target side, then the strikes at once (two for a weapon that strikes twice, times
// the repeat factor an event gave this command).
void TQenBattleScene::StrikeWithActor(TQengPlayerItem& actor)
{
    if (!actor.PrepareWeaponAttack(0))
        actor.PrepareWeaponAttack(1);
    const TQengUnitActItem& action = *actor.Action;
    const bool all = action.TargetMode == TQengUnitActItem::tmAllEnemies;
    BattleMonsters->PlayAnimation(actor.GetAttackAnimation(), actor.GetMirrorFlag(true) != 0, all ? -1 : action.TargetIndex);
    while (BattleMonsters->Playing)
        RunFrame(false);
    int32_t strikes = actor.AttacksTwice() ? 2 : 1;
    if (actor.RepeatCommand > 0 && actor.RepeatCommand == actor.LastCommand)
        strikes *= std::clamp(actor.RepeatFactor, 1, 99);
    for (int32_t s = 0; s < strikes; ++s) {
        if (all) {
            for (int32_t i = 0; i < TroopSize(); ++i)
                ActorAttackTarget(actor, Enemy(i));
        } else if (action.TargetIndex >= 0 && action.TargetIndex < TroopSize()) {
            ActorAttackTarget(actor, Enemy(action.TargetIndex));
        }
    }
    actor.Pose = 0;
}

void TQenBattleScene::AttackTarget(TQengUnitItem& a, TQengUnitItem& t)
{
    if (t.IsAlive())
        ResolveHit(a, t, false);
    const bool twice = a.AttacksTwice() || a.Action->Basic == TQengUnitActItem::baDoubleAttack;
    if (!twice || !t.IsAlive() || a.Action->Kind == TQengUnitActItem::akNone)
        return;
    while (GamePlayer->Playing)
        RunFrame(false);
    const TQengUnitActItem& action = *a.Action;
    GamePlayer->PlayPartyAnimation(1, a.GetMirrorFlag(false) != 0,
        action.TargetMode == TQengUnitActItem::tmOneActor ? action.TargetIndex
            : action.TargetMode == TQengUnitActItem::tmAllActors ? -1 : -2);
    ResolveHit(a, t, false);
}

void TQenBattleScene::ActorAttackTarget(TQengPlayerItem& a, TQengUnitItem& t)
{
    if (RetargetIfDead(a) && t.IsAlive())
        ResolveHit(a, t, true);
}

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
    if (t.HasAutoEvade()) {
        miss();
        return;
    }
    double m = 100 - (a.GetHitRate() * a.GetHitRateModifier() / 100);
    if (!a.IgnoresEvasion()) {
        const int32_t agility = actorStrike ? a.GetRawAgility() : a.GetAgility();
        if (agility >= 1)
            m *= (static_cast<double>(t.GetAgility()) / agility - 1) * 0.5 + 1;
        else
            m *= (t.GetAgility() - 1) * 0.5 + 1;
        if (t.HasRaisedEvasion())
            m += 25;
        const bool row = BattleCondition == 3 || ((BattleCondition == 0 || BattleCondition == 1) && t.Row == 1)
            || (BattleCondition == 2 && t.Row == 0);
        if (row && (actorStrike || t.IsActor()))
            m += 25;
    }
    if (!t.CanAct())
        m = 0;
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
    if (critical)
        d *= 3;
    else if (a.Charged)
        d *= 2;
    a.Charged = false;
    if (d >= 1)
        d = Vary(d);
    DealDamage(t, d, 100, 10, 128);
    if (!a.IsActor() || t.Hp <= 0)
        return;
    auto& actor = static_cast<TQengPlayerItem&>(a);
    const TQenItemItem* weapon = actor.GetWeaponInUse();
    if (!weapon)
        return;
    for (int32_t id = 1; id <= DbStatus->Count(); ++id) {
        const int32_t p = actorStrike ? actor.GetWeaponInUseConditionChance(id) : actor.GetAttackConditionChance(id);
        if (p <= 0)
            continue;
        if (weapon->ConditionMode == 0 && !t.HasCondition(id)) {
            const TQenStatusItem* status = DbStatus->FindItem(id);
            const int32_t rank = t.GetConditionRank(id);
            const int32_t scaled = status && rank >= 0 && rank <= 4 ? p * status->Rates[static_cast<size_t>(rank)] / 100 : p;
            if (Random(100) < scaled * (100 - t.GetConditionResistance(id)) / 100) {
                t.AddCondition(id);
                if (t.HasCondition(id)) {
                    ClearMessageLines();
                    if (t.Hp == 0)
                        KillUnit(t);
                }
            }
        } else if (weapon->ConditionMode != 0 && t.HasCondition(id) && Random(100) < weapon->ConditionChance) {
            t.RemoveCondition(id);
            ClearMessageLines();
        }
    }
}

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
    if (!TryEscape()) {
        b.Action->Basic = TQengUnitActItem::baNothing;
        b.Pose = 15;
    }
}

bool TQenBattleScene::DealDamage(TQengUnitItem& t, int32_t a, int32_t hit, int32_t cureTenths, int32_t popup)
{
    if (Random(100) >= hit)
        return false;
    ClearMessageLines();
    if (t.Action->Kind == TQengUnitActItem::akBasic && t.Action->Basic == TQengUnitActItem::baDefend) {
        a /= 2;
        if (t.HasStrongDefense())
            a /= 2;
    }
    const int32_t d = std::min(9999, a);
    if (t.IsEnemy()) {
        Play(GameSystem->GetEnemyDamagedSe());
        static_cast<TQengMonsterItem&>(t).StartDamageBlink(20);
    } else {
        if (d > 0) {
            t.Ticks = 0;
            t.NextPose = t.Pose;
            t.Pose = 8;
        }
        Play(GameSystem->GetAllyDamagedSe());
    }
    t.LoseHp(d, true);
    t.PopupTimer = popup;
    if (d < 0)
        t.GainHp(-d);
    if (t.Hp == 0)
        KillUnit(t);
    if (t.Hp > 0 && Random(10) < cureTenths)
        CureOnDamage(t);
    return true;
}

void TQenBattleScene::KillUnit(TQengUnitItem& unit)
{
    if (!unit.IsEnemy())
        return;
    Play(GameSystem->GetEnemyDefeatedSe());
    static_cast<TQengMonsterItem&>(unit).StartFadeOut();
}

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
