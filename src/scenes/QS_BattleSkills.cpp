// Skills and items in battle: the skill's name line and SP, its animation on the targets,
// reflection, its effect on each target, items that invoke skills, medicine and switch
// items, and the effect primitives (heal, drain, raise, absorb, conditions, attributes).
#include <algorithm>
#include <cstdint>

#include "data/QD_DataBase.h"
#include "game/QGD_Monster.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_Random.h"
#include "game/QGD_System.h"
#include "scenes/QS_Battle.h"

namespace {

// Carries out skills and items in battle. ExecuteSkillAction prepares an actor's motion and stops
// there, but charges an enemy's SP and applies the skill at once through ApplySkill.
// PlaySkillAnimation, PlayReflectedAnimation and ApplySkillToTargets do similar work in separate
// steps that depend on that order. ReflectCaster and ReflectTargetMode carry a reflection from the
// animation to ApplyEffects, which turns a target mode into calls of ApplySkillEffect for single
// units. The primitives at the end report success as a bool, and a skill that gets no success from
// them shows a failure text.
int32_t PartySize() { return GamePartyInfo ? GamePartyInfo->MemberCount : 0; }
TQengPlayerItem& Member(int32_t k) { return *GamePartyInfo->GetMember(k); }
int32_t TroopSize() { return BattleMonsters ? BattleMonsters->Count() : 0; }
TQengMonsterItem& Enemy(int32_t i) { return *BattleMonsters->GetItem(i); }

const TQenSkillItem& SkillOf(const TQengUnitItem& user) { return *DbSkill->GetItemByID(user.Action->SkillId); }
// Scope 0 is one enemy and 1 all enemies; 2 is the user, 3 one ally and 4 the whole party, as
// ChooseSkillTarget reads them. Sides are relative to the user, so for a monster the "enemy" is
// the party.
bool EnemySide(const TQenSkillItem& skill) { return skill.Scope <= 1; }
bool AllySide(const TQenSkillItem& skill) { return skill.Scope >= 2 && skill.Scope <= 4; }
// An ally-side skill that cures death revives: its single target need not be alive.
bool Revives(const TQenSkillItem& skill) { return AllySide(skill) && skill.GetConditionFlag(1) != 0; }

// max x percent div 100 + fixed, in 64 bits, kept within int32.
int32_t PercentPlus(int32_t max, int32_t percent, int32_t fixed)
{
    // The division drops the fraction before the fixed part is added: 350 at 25 percent plus 10
    // gives 87 + 10 = 97. The product of two large int32 values would not fit in 32 bits.
    const int64_t v = int64_t{max} * percent / 100 + fixed;
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool Defending(const TQengUnitItem& unit)
{
    return unit.Action->Kind == TQengUnitActItem::akBasic && unit.Action->Basic == TQengUnitActItem::baDefend;
}

// Compares addresses, so it finds this very unit and not one with equal data; -1 means it is not
// in the party.
int32_t PartyPositionOf(const TQengUnitItem& unit)
{
    for (int32_t k = 0; k < PartySize(); ++k)
        if (&Member(k) == &unit)
            return k;
    return -1;
}

int32_t TroopPositionOf(const TQengUnitItem& unit)
{
    for (int32_t i = 0; i < TroopSize(); ++i)
        if (&Enemy(i) == &unit)
            return i;
    return -1;
}

// Target mode 1..4 seen from the other side.
uint8_t Reflected(uint8_t mode)
{
    // A monster's skill on one member, mode 1, comes back as mode 3, one enemy. Mode 0 and values
    // above 4 give 0, for which ApplyEffects does nothing.
    static constexpr uint8_t kReflected[5] = {0, 3, 4, 1, 2};
    return mode <= 4 ? kReflected[mode] : 0;
}

// The animation on a target mode's side: 1 a member, 2 every member, 3 an enemy, 4 every
// enemy, otherwise the screen of the user's own side.
void PlayOn(int32_t animationId, bool mirror, uint8_t mode, int32_t index, const TQengUnitItem& user)
{
    if (animationId <= 0)
        return;
    switch (mode) {
    case TQengUnitActItem::tmOneActor: GamePlayer->PlayPartyAnimation(animationId, mirror, index); break;
    case TQengUnitActItem::tmAllActors: GamePlayer->PlayPartyAnimation(animationId, mirror, -1); break;
    case TQengUnitActItem::tmOneEnemy: BattleMonsters->PlayAnimation(animationId, mirror, index); break;
    case TQengUnitActItem::tmAllEnemies: BattleMonsters->PlayAnimation(animationId, mirror, -1); break;
    default:
        if (user.IsEnemy())
            BattleMonsters->PlayAnimation(animationId, mirror, -2);
        else
            GamePlayer->PlayPartyAnimation(animationId, mirror, -2);
        break;
    }
}

// The reflected animation plays on the caster itself for a single target.
void PlayReflected(int32_t animationId, bool mirror, uint8_t mode, const TQengUnitItem& caster)
{
    const int32_t self = caster.IsEnemy() ? TroopPositionOf(caster) : PartyPositionOf(caster);
    PlayOn(animationId, mirror, mode, self, caster);
}

}  // namespace

void TQenBattleScene::ExecuteSkill(TQengUnitItem& b)
{
    ExecuteSkillAction(b, true);
}

void TQenBattleScene::ExecuteItemSkill(TQengUnitItem& b)
{
    ExecuteSkillAction(b, false);
}

// Shared by skills chosen directly and skills invoked by an item. Without the name line the skill
// is marked as coming from an item, since ExecuteItem has then shown the item's name itself.
void TQenBattleScene::ExecuteSkillAction(TQengUnitItem& b, bool withName)
{
    b.ExecutingKind = 1;
    if (!withName)
        b.SkillFromItem = true;
    const TQenSkillItem& skill = SkillOf(b);
    if (b.IsActor()) {
        auto& actor = static_cast<TQengPlayerItem&>(b);
        // Plain defaults come first, because the skill may have no entry for this actor; an entry
        // found below replaces movement and afterimage. PrepareActorMotion must come after both.
        actor.MoveType = actor.Afterimage = 0;
        actor.RepeatCount = 1;
        actor.Ranged = false;
        actor.SkillCostsNoSp = b.Action->Kind == TQengUnitActItem::akItem;
        // An item's name line may outlast the item pose, which ends the turn: the skill it
        // invokes is still this actor's action.
        actor.TurnState = 2;
        if (const TQenCBADataItem* data = skill.BattleData.FindItem(actor.ID)) {
            actor.MoveType = data->Movement;
            actor.Afterimage = data->Afterimage;
        }
        PrepareActorMotion(actor);
    }
    if (withName) {
        MessageBand->Clear();
        MessageBand->SetLine(0, skill.Name);
        Wait(20, 30);
        MessageBand->Hide();
    }
    // An actor leaves here with its motion prepared and no effect applied. The rest is for
    // enemies, which pay and strike in one go; a skill from an item costs no SP.
    if (!b.IsEnemy())
        return;
    if (b.Action->Kind != TQengUnitActItem::akItem)
        b.LoseSp(b.GetSkillSpCost(skill));
    ApplySkill(b);
}

void TQenBattleScene::ApplySkill(TQengUnitItem& b)
{
    const TQenSkillItem& skill = SkillOf(b);
    if (skill.IsNormalKind()) {
        if (!Revives(skill) && !RetargetIfDead(b))
            return;
        const TQengUnitActItem& action = *b.Action;
        bool mirror = b.GetMirrorFlag(b.IsActor()) != 0;
        PlayOn(skill.AnimationId, mirror, action.TargetMode, action.TargetIndex, b);
        while (GamePlayer->Playing)
            RunFrame(false);
        // A caster left over from an earlier skill would make ApplyEffects send this one back, so
        // the field is cleared before the search for a reflecting target.
        ReflectCaster = nullptr;
        if (b.IsEnemy()) {
            const int32_t index = action.TargetIndex;
            if (action.TargetMode == TQengUnitActItem::tmOneActor && index >= 0 && index < PartySize()
                && Member(index).HasReflect()) {
                ReflectCaster = &b;
                mirror = Member(index).GetMirrorFlag(true) != 0;
            } else if (action.TargetMode == TQengUnitActItem::tmAllActors) {
                // One reflecting member is enough to turn the whole skill: mode 2 becomes 4 and
                // the entire troop is hit, while the party is spared. With several, the last one
                // found decides the mirroring.
                for (int32_t k = 0; k < PartySize(); ++k)
                    if (Member(k).HasReflect()) {
                        ReflectCaster = &b;
                        mirror = Member(k).GetMirrorFlag(true) != 0;
                    }
            }
        }
        if (ReflectCaster) {
            ReflectTargetMode = Reflected(action.TargetMode);
            PlayReflected(skill.AnimationId, mirror, ReflectTargetMode, b);
            while (BattleMonsters->Playing)
                RunFrame(false);
        }
        ApplyEffects(b);
    }
    if (skill.Kind == TQenSkillItem::skSwitch)
        RunSwitchSkill(b, skill, true);
}

// The sound flag is false when the caller's sound has been played earlier, as PlaySkillAnimation
// does for the stepwise path.
void TQenBattleScene::RunSwitchSkill(TQengUnitItem& b, const TQenSkillItem& skill, bool sound)
{
    if (sound)
        GameSystem->PlaySound(skill.Sound);
    // The switch is set before the events run, so that pages depending on it can match. The band
    // has to be hidden as well, because RunBattleEvents returns at once for timing 2 while it is
    // visible.
    GameSystem->SetSwitch(skill.SwitchId, true);
    MessageBand->Hide();
    RunBattleEvents(&b, 2);
}

void TQenBattleScene::ApplyEffects(TQengUnitItem& b)
{
    const TQengUnitActItem& action = *b.Action;
    TQengUnitItem* user = ReflectCaster ? ReflectCaster : &b;
    const uint8_t mode = ReflectCaster ? ReflectTargetMode : action.TargetMode;
    // A single reflected skill strikes its own caster. A reflected skill on a whole side goes
    // through the switch below with the reflected mode, so the caster's companions are hit too.
    if (ReflectCaster && (mode == TQengUnitActItem::tmOneActor || mode == TQengUnitActItem::tmOneEnemy)) {
        ApplySkillEffect(*user, *ReflectCaster);
        return;
    }
    switch (mode) {
    case TQengUnitActItem::tmOneActor:
        if (action.TargetIndex >= 0 && action.TargetIndex < PartySize())
            ApplySkillEffect(*user, Member(action.TargetIndex));
        break;
    case TQengUnitActItem::tmAllActors:
        for (int32_t k = 0; k < PartySize(); ++k)
            ApplySkillEffect(*user, Member(k));
        break;
    case TQengUnitActItem::tmOneEnemy:
        if (action.TargetIndex >= 0 && action.TargetIndex < TroopSize())
            ApplySkillEffect(*user, Enemy(action.TargetIndex));
        break;
    case TQengUnitActItem::tmAllEnemies:
        for (int32_t i = 0; i < TroopSize(); ++i)
            ApplySkillEffect(*user, Enemy(i));
        break;
    default:
        break;
    }
}

// First of the three steps. It clears an old reflection and raises SkillAnimationStarted, which
// PlayReflectedAnimation needs; when no living target can be found it returns with the flag
// untouched.
void TQenBattleScene::PlaySkillAnimation(TQengUnitItem& b)
{
    const TQenSkillItem& skill = SkillOf(b);
    if (skill.IsNormalKind()) {
        if (!Revives(skill) && !RetargetIfDead(b))
            return;
        PlayOn(skill.AnimationId, b.GetMirrorFlag(b.IsActor()) != 0, b.Action->TargetMode, b.Action->TargetIndex, b);
        ReflectCaster = nullptr;
        SkillAnimationStarted = true;
    } else if (skill.Kind == TQenSkillItem::skSwitch) {
        GameSystem->PlaySound(skill.Sound);
    }
}

// Second step: returns true when a target reflects and the animation has been started again on the
// caster's side. The caster recorded here stays set for ApplySkillToTargets. Skills aimed at the
// user's own side are not reflected.
bool TQenBattleScene::PlayReflectedAnimation(TQengUnitItem& b)
{
    const TQenSkillItem& skill = SkillOf(b);
    if (!SkillAnimationStarted || !skill.IsNormalKind())
        return false;
    const uint8_t mode = b.Action->TargetMode;
    const int32_t index = b.Action->TargetIndex;
    bool mirror = false;
    if (b.IsActor()) {
        if (mode == TQengUnitActItem::tmOneEnemy) {
            if (index >= 0 && index < TroopSize() && Enemy(index).HasReflect()) {
                ReflectCaster = &b;
                mirror = Enemy(index).GetMirrorFlag(false) != 0;
            }
        } else if (mode >= TQengUnitActItem::tmAllEnemies) {
            for (int32_t i = 0; i < TroopSize(); ++i)
                if (Enemy(i).HasReflect())
                    ReflectCaster = &b;
            if (ReflectCaster && TroopSize() > 0)
                mirror = Enemy(0).GetMirrorFlag(false) != 0;
        } else {
            return false;
        }
    } else {
        if (mode == TQengUnitActItem::tmNone || mode == TQengUnitActItem::tmOneEnemy
            || mode == TQengUnitActItem::tmAllEnemies)
            return false;
        if (index >= 0 && index < PartySize() && Member(index).HasReflect()) {
            ReflectCaster = &b;
            mirror = Member(index).GetMirrorFlag(true) != 0;
        }
    }
    if (!ReflectCaster)
        return false;
    ReflectTargetMode = Reflected(mode);
    PlayReflected(skill.AnimationId, mirror, ReflectTargetMode, b);
    // Lowered so that a further call returns false at the top and does not start the reflected
    // animation twice.
    SkillAnimationStarted = false;
    return true;
}

void TQenBattleScene::ApplySkillToTargets(TQengUnitItem& b)
{
    const TQenSkillItem& skill = SkillOf(b);
    if (skill.IsNormalKind()) {
        // The target may have died since the animation began, so it is checked again. A reviving
        // skill skips this, as it would otherwise lose its dead target.
        if (!Revives(skill) && !RetargetIfDead(b))
            return;
        ApplyEffects(b);
    } else if (skill.Kind == TQenSkillItem::skSwitch) {
        RunSwitchSkill(b, skill, false);
    }
}

void TQenBattleScene::ApplySkillEffect(TQengUnitItem& u, TQengUnitItem& t)
{
    if (!t.Present)
        return;
    const TQenSkillItem& skill = SkillOf(u);
    const int32_t a = u.ComputeSkillEffect(skill.ID, t);
    int32_t p = skill.SuccessRate;
    const bool enemySide = EnemySide(skill);
    // With FailureMessage 3 an attack can be evaded, and p is recomputed from the miss chance m.
    // With rate 90, modifier 100, user agility 50 and target agility 100, m is 10 times 1.5 = 15;
    // raised evasion adds 25, so p is 60. Equal agility leaves m as it is, and the divisor is kept
    // at 1 or more.
    if (skill.FailureMessage == 3 && enemySide) {
        double m = 100 - p * u.GetHitRateModifier() / 100;
        if (!u.IgnoresEvasion()) {
            m *= (static_cast<double>(t.GetAgility()) / std::max(1, u.GetAgility()) - 1) * 0.5 + 1;
            if (t.HasRaisedEvasion())
                m += 25;
        }
        // A target that cannot act cannot dodge, so p becomes 100 whatever the skill's own rate.
        if (!t.CanAct())
            m = 0;
        p = 100 - static_cast<int32_t>(m);
    }
    // Noted before any effect runs, because curing death changes Hp and the revival step at the
    // end has to know where the target started.
    const bool deadBefore = t.Hp == 0;
    bool success = false;
    if (AllySide(skill)) {
        if (!t.IsAlive() && !skill.GetConditionFlag(1))
            return;
        ClearMessageLines();
        if (skill.AffectsHp)
            success = HealHp(t, a, p);
        const bool flags[5] = {skill.AffectsSp, skill.AffectsAttack, skill.AffectsDefense, skill.AffectsSpirit,
            skill.AffectsAgility};
        // Parameter 1 is SP, 2 to 5 are attack, defense, spirit and agility. The call stands left
        // of the || so that it still runs after an earlier success; the other way round, one
        // success would cancel the remaining effects.
        for (int32_t k = 0; k < 5; ++k)
            if (flags[k])
                success = RaiseParameter(t, k + 1, p, a) || success;
        if (skill.ShiftsAttributeRank)
            for (int32_t id = 1; id <= DbAttrib->Count(); ++id)
                if (skill.GetAttributeFlag(id))
                    success = RaiseAttributeRank(t, id, p) || success;
    } else if (enemySide) {
        if (!t.IsAlive())
            return;
        ClearMessageLines();
        if (skill.AffectsHp && skill.Absorbs) {
            success = AbsorbHp(u, t, p, a);
            if (!t.IsAlive())
                return;
        }
        if (skill.AffectsSp && skill.Absorbs)
            success = AbsorbSp(u, t, p, a) || success;
        if (skill.AffectsHp && !skill.Absorbs) {
            success = DealDamage(t, a, p, skill.AttackInfluence, 128) || success;
            if (!t.IsAlive())
                return;
        }
        if (skill.AffectsSp && !skill.Absorbs)
            success = DrainParameter(t, 1, p, a) || success;
        // Lowering parameters and attribute ranks rides on the HP or SP part: if that part was
        // tried and failed, these are skipped. A skill that touches neither HP nor SP goes
        // straight on to them.
        if (success || (!skill.AffectsHp && !skill.AffectsSp)) {
            const bool flags[4] = {skill.AffectsAttack, skill.AffectsDefense, skill.AffectsSpirit, skill.AffectsAgility};
            for (int32_t k = 0; k < 4; ++k)
                if (flags[k])
                    success = DrainParameter(t, k + 2, p, a) || success;
            if (!t.IsAlive())
                return;
            if (skill.ShiftsAttributeRank)
                for (int32_t id = 1; id <= DbAttrib->Count(); ++id)
                    if (skill.GetAttributeFlag(id))
                        success = LowerAttributeRank(t, id, p) || success;
        }
    }
    // ConditionMode 0 is the natural use, inflicting on the enemy side and curing on the ally
    // side; another value swaps the two.
    const bool inflict = enemySide == (skill.ConditionMode == 0);
    for (int32_t id = 1; id <= DbStatus->Count(); ++id) {
        if (!skill.GetConditionFlag(id))
            continue;
        success = (inflict ? InflictCondition(t, id, p) : CureCondition(t, id, p)) || success;
    }
    // HealHp refuses a target at 0 HP, so a revived one is healed here. The cure has already given
    // it at least one point, hence the minus 1: a of 80 adds 79. If the skill does not affect HP,
    // a is a percentage: 30 of a maximum of 200 adds 59.
    if (!inflict && deadBefore && t.Hp > 0) {
        const int32_t gain = skill.AffectsHp ? a - 1 : PercentPlus(t.GetMaxHp(), a, -1);
        if (gain > 0)
            t.GainHp(gain);
    }
    if (!success) {
        ClearMessageLines();
        t.ShowText(DbVocabulary->GetTerm(39));
        if (skill.FailureMessage == 3)
            GameSystem->PlaySound(GameSystem->GetEvasionSe());
    }
}

void TQenBattleScene::ExecuteItem(TQengUnitItem& b)
{
    const TQenItemItem& item = *DbItem->GetItemByID(b.Action->ItemId);
    b.ExecutingKind = 2;
    if (b.IsActor()) {
        b.Pose = 6;
        b.Ticks = 0;
    }
    GamePartyInfo->UseItem(item.ID);
    // The item's name is left out when the invoked skill will show its own name line.
    const bool withName = item.Kind == TQenItemItem::ikSkillItem && item.SkillWithItemName != 0;
    if (!withName) {
        MessageBand->Clear();
        MessageBand->SetLine(0, item.Name);
        Wait(10, 40);
        MessageBand->Hide();
    }
    if ((item.Kind >= TQenItemItem::ikWeapon && item.Kind <= TQenItemItem::ikAccessory)
        || item.Kind == TQenItemItem::ikSkillItem) {
        // The skill code reads its skill from the action, so the item's skill must be stored there
        // before either call.
        b.Action->SkillId = item.SkillId;
        withName ? ExecuteSkill(b) : ExecuteItemSkill(b);
    } else if (item.Kind == TQenItemItem::ikMedicine) {
        GameSystem->PlaySound(GameSystem->GetItemUseSe());
        const TQengUnitActItem& action = *b.Action;
        if (action.TargetMode == TQengUnitActItem::tmOneActor) {
            if (action.TargetIndex >= 0 && action.TargetIndex < PartySize())
                ApplyMedicine(b, Member(action.TargetIndex));
        } else if (action.TargetMode == TQengUnitActItem::tmAllActors) {
            for (int32_t k = 0; k < PartySize(); ++k)
                ApplyMedicine(b, Member(k));
        }
    } else if (item.Kind == TQenItemItem::ikSwitchItem) {
        GameSystem->PlaySound(GameSystem->GetItemUseSe());
        GameSystem->SetSwitch(item.SwitchId, true);
        // As in RunSwitchSkill, a visible band would make RunBattleEvents return without running a
        // page.
        MessageBand->Hide();
        RunBattleEvents(&b, 2);
    }
}

void TQenBattleScene::ApplyMedicine(TQengUnitItem& b, TQengUnitItem& t)
{
    const TQenItemItem& item = *DbItem->GetItemByID(b.Action->ItemId);
    ClearMessageLines();
    if (item.OnlyDeadTargets && t.Hp > 0)
        return;
    if (DbSystem->PermissionsByClass == 0
        && (!item.IsUsableByActor(t.ID) || !item.IsUsableByClass(t.GetJobId() + 1)))
        return;
    const int32_t hpBefore = t.Hp;
    // Worked out before the cures, and used twice. A fallen member with 300 maximum HP and a 50
    // percent medicine gets hp = 150; HealHp refuses it at 0 HP, the cure brings it back, and the
    // last step adds 149.
    const int32_t hp = PercentPlus(t.GetMaxHp(), item.HpRatePercent, item.HpAmount);
    if (item.HpRatePercent > 0 || item.HpAmount > 0)
        HealHp(t, hp, 100);
    if (item.SpRatePercent > 0 || item.SpAmount > 0)
        RaiseParameter(t, 1, 100, PercentPlus(t.GetMaxSp(), item.SpRatePercent, item.SpAmount));
    for (int32_t id = 1; id <= DbStatus->Count(); ++id)
        if (item.GetConditionFlag(id))
            CureCondition(t, id, 100);
    if (hpBefore == 0 && t.Hp > 0 && hp - 1 > 0)
        t.GainHp(hp - 1);
}

// --- effect primitives ---

bool TQenBattleScene::HealHp(TQengUnitItem& t, int32_t amount, int32_t percent)
{
    // The roll fails when it reaches percent, so 100 lets it pass and 0 blocks it. The amount is
    // capped at 9999, and a target at 0 HP is refused, which leaves revival to the callers.
    if (Random(100) >= percent)
        return false;
    ClearMessageLines();
    const int32_t n = std::min(9999, amount);
    if (t.Hp == 0 || n <= 0)
        return false;
    t.GainHp(n);
    return true;
}

bool TQenBattleScene::DrainParameter(TQengUnitItem& t, int32_t parameter, int32_t percent, int32_t amount)
{
    if (Random(100) >= percent)
        return false;
    const int32_t n = std::min(999, amount);
    if (n <= 0)
        return false;
    // The setters return what really changed, so a parameter that could not drop counts as a
    // failure and may lead to the failure text.
    const int32_t changed = parameter == 1 ? t.LoseSp(n) : t.LowerParameter(parameter, n);
    if (changed == 0)
        return false;
    ClearMessageLines();
    return true;
}

bool TQenBattleScene::RaiseParameter(TQengUnitItem& t, int32_t parameter, int32_t percent, int32_t amount)
{
    if (Random(100) >= percent)
        return false;
    const int32_t n = std::min(999, amount);
    if (parameter == 1) {
        // SP counts as a success even if nothing was gained, unlike the other parameters, which
        // need a real change.
        t.GainSp(std::max(0, n));
    } else if (n <= 0 || t.ChangeParameter(parameter, n) == 0) {
        return false;
    }
    ClearMessageLines();
    return true;
}

bool TQenBattleScene::AbsorbHp(TQengUnitItem& u, TQengUnitItem& t, int32_t percent, int32_t amount)
{
    if (Random(100) >= percent)
        return false;
    // Defending halves the amount and strong defense halves it again, with fractions dropped: 90
    // becomes 45, then 22. The user cannot gain more than the target has left, so against 15 HP it
    // gains 15.
    if (Defending(t)) {
        amount /= 2;
        if (t.HasStrongDefense())
            amount /= 2;
    }
    const int32_t d = std::min(t.Hp, std::min(9999, amount));
    if (d <= 0)
        return false;
    ClearMessageLines();
    t.LoseHp(d, true);
    u.GainHp(d);
    if (t.Hp == 0)
        KillUnit(t);
    return true;
}

bool TQenBattleScene::AbsorbSp(TQengUnitItem& u, TQengUnitItem& t, int32_t percent, int32_t amount)
{
    if (Random(100) >= percent)
        return false;
    const int32_t d = std::min(t.Sp, std::min(999, amount));
    if (d <= 0)
        return false;
    t.LoseSp(d);
    u.GainSp(d);
    ClearMessageLines();
    return true;
}

bool TQenBattleScene::InflictCondition(TQengUnitItem& t, int32_t id, int32_t percent)
{
    const TQenStatusItem* status = DbStatus->FindItem(id);
    // A condition already present counts as success without a roll.
    if (t.HasCondition(id)) {
        if (status && !status->Messages[2].empty())
            ClearMessageLines();
        return true;
    }
    const int32_t rank = t.GetConditionRank(id);
    // The rank's rate scales the chance first, then the resistance: 80 percent at rate 50 gives
    // 40, and resistance 25 leaves 30. A rank outside 0 to 4 skips the first step.
    if (status && rank >= 0 && rank <= 4)
        percent = percent * status->Rates[static_cast<size_t>(rank)] / 100;
    const int32_t r = t.GetConditionResistance(id);
    if (Random(100) >= percent * (100 - r) / 100)
        return false;
    t.AddCondition(id);
    // AddCondition can leave the condition off, so the result is checked before success is
    // reported. The condition may also have brought HP to 0, and then the unit still has to go
    // through KillUnit.
    if (!t.HasCondition(id))
        return false;
    ClearMessageLines();
    if (t.Hp == 0)
        KillUnit(t);
    return true;
}

bool TQenBattleScene::CureCondition(TQengUnitItem& t, int32_t id, int32_t percent)
{
    if (Random(100) >= percent || !t.HasCondition(id))
        return false;
    t.RemoveCondition(id);
    ClearMessageLines();
    return true;
}

bool TQenBattleScene::LowerAttributeRank(TQengUnitItem& t, int32_t id, int32_t percent)
{
    // The shift is tried after the roll has passed, and a shift that reports false counts as a
    // failure.
    if (Random(100) >= percent || !t.ShiftAttributeDown(id))
        return false;
    ClearMessageLines();
    return true;
}

bool TQenBattleScene::RaiseAttributeRank(TQengUnitItem& t, int32_t id, int32_t percent)
{
    if (Random(100) >= percent || !t.ShiftAttributeUp(id))
        return false;
    ClearMessageLines();
    return true;
}
