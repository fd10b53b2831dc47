/*
 * Holds the state and arithmetic of one unit: HP and SP, parameter modifiers, conditions,
 * attribute shifts, damage, skill checks, and the popup, flash and shake effects. Conditions and
 * attribute shifts are word blocks indexed by id that grow to the database's size on a write, and
 * queries such as CanAct scan the conditions held and consult DbStatus. HP 0 and condition 1 go
 * together: adding the condition zeroes HP, and removing it brings HP back to at least 1. In
 * battle, adding or removing a condition can also cancel the unit's action and change its pose.
 */
#include "game/QGD_UnitItem.h"

#include <algorithm>
#include <cmath>

#include "data/QD_DataBase.h"
#include "game/QGD_Event.h"
#include "game/QGD_Links.h"
#include "game/QGD_Map.h"
#include "game/QGD_Teleport.h"
#include "game/QGD_Random.h"
#include "game/QGD_Words.h"
#include "game/QGD_System.h"
#include "graphics/GR_System.h"
#include "graphics/TesselBoard.h"
#include "graphics/TesselSheet.h"

namespace {


// Answers -1 for an id that has no word. Both the count and the block limit the id, so a count too
// large for its block reads nothing beyond it.
int32_t WordAt(const THeapBlock& block, int32_t count, int32_t id)
{
    if (id < 1 || id > count || id > WordCount(block))
        return -1;
    return GetWord(block, id - 1);
}

// Grows the array to n entries of fill, then stores value at id when it is inside.
void StoreWord(THeapBlock& block, int32_t& count, int32_t n, uint16_t fill, int32_t id, int32_t value)
{
    FitWords(block, count);
    // Only the new entries receive fill: growing from 3 to 5 makes the block 10 bytes and writes
    // indexes 3 and 4. The array is not shrunk when n is smaller.
    if (count < n) {
        block.resize(static_cast<size_t>(n) * 2);
        for (int32_t i = count; i < n; ++i)
            SetWord(block, i, fill);
        count = n;
    }
    // An id outside the array is dropped silently; ShiftAttributeDown and ShiftAttributeUp read
    // the value back to notice this.
    if (id >= 1 && id <= count)
        SetWord(block, id - 1, value);
}

// 0 without a status table, which makes AddCondition ignore every id.
int32_t StatusCount()
{
    return DbStatus ? DbStatus->Count() : 0;
}

}  // namespace

// Answers 0, the field scene, before GameSystem exists, so the battle branches stay off.
uint8_t CurrentSceneCode()
{
    return GameSystem ? GameSystem->SceneCode : 0;
}

void TQengUnitActItem::Clear()
{
    Kind = akNone;
    Basic = 0;
    SkillId = 0;
    MonsterId = 0;
    ItemId = 0;
    SwitchOn = 0;
    SwitchOff = 0;
    TargetMode = tmNone;
    TargetIndex = 0;
}

TQengUnitItem::TQengUnitItem(int32_t id)
    : TCatalogItem(id), Action(std::make_unique<TQengUnitActItem>()), PopupSheet(std::make_unique<TTesselSheet>())
{
    PopupSheet->SetSize(64, 16);
    PopupSheet->Transparent = true;
    if (SystemGraphic) {
        PopupSheet->Palette = SystemGraphic->SystemSheet.Palette;
        PopupSheet->RebuildPalette();
    }
}

TQengUnitItem::~TQengUnitItem() = default;

void TQengUnitItem::DescribeField(int32_t /*id*/, TCatalogVarData& /*field*/, bool /*reading*/) {}

void TQengUnitItem::Clear()
{
    Present = true;
    Action->Clear();
    Hp = Sp = 0;
    AttackModifier = DefenseModifier = SpiritModifier = AgilityModifier = 0;
    AttributeShiftCount = 0;
    AttributeShifts.clear();
    ConditionCount = 0;
    ConditionCounters.clear();
    Charged = false;
    RequestedRow = Row = 0;
    PopupTimer = 0;
    ExecutingKind = 0;
    TurnState = 0;
    // -1 means no job of the unit's own; GetJobId then asks DbPlayer.
    JobId = -1;
}

void TQengUnitItem::ClearBattleState()
{
    Action->Clear();
    AttackModifier = DefenseModifier = SpiritModifier = AgilityModifier = 0;
    for (int32_t id = 1; id <= ConditionCount; ++id) {
        if (!HasCondition(id))
            continue;
        const TQenStatusItem* status = DbStatus->GetItemByID(id);
        // Kind 0 ends with the battle, and so does a condition with some chance of recovery. What
        // stays has another kind and a RecoveryChance of 0, or is one that RemoveCondition refuses
        // to take because equipment keeps it.
        if (status->Kind == 0 || status->RecoveryChance > 0)
            RemoveCondition(id);
    }
    AttributeShiftCount = 0;
    AttributeShifts.clear();
    Charged = false;
    TurnState = 0;
}

int32_t TQengUnitItem::GainHp(int32_t n)
{
    // Healing does not revive: condition 1 has to be removed first, which lifts HP to 1.
    if (Hp == 0)
        return 0;
    const int32_t old = Hp;
    // At 90 of 100 HP, a gain of 30 shows 30, sets HP to 100 and returns 10. The lower bound of 1
    // means that even a negative n cannot kill here.
    Hp = std::clamp(Hp + n, 1, std::max(1, GetMaxHp()));
    // DrawPopup draws from 127 downward, so 131 holds the number back until the timer has fallen
    // by four.
    PopupTimer = 131;
    ShowNumber(n, 9);
    return Hp - old;
}

// Changes the number only. Callers must follow it with SettleZeroHp or a floor of their own, or
// the unit would stand at 0 HP without condition 1.
void TQengUnitItem::DropHp(int32_t n)
{
    Hp = std::clamp(Hp - n, 0, std::max(0, GetMaxHp()));
}

// Settles a unit left at 0 HP: it either receives condition 1 or survives with 1 HP.
void TQengUnitItem::SettleZeroHp(bool kill)
{
    if (Hp != 0)
        return;
    if (kill)
        AddCondition(1);
    else
        Hp = 1;
}

// Returns the change, so a loss is negative. With 30 HP, n 50 and no kill, the popup shows 50, HP
// ends at 1 and the result is -29.
int32_t TQengUnitItem::LoseHp(int32_t n, bool kill)
{
    if (Hp == 0)
        return 0;
    const int32_t old = Hp;
    DropHp(n);
    ShowNumber(n, 0);
    // Chosen before SettleZeroHp, which may lift HP from 0 to 1 and hide that the blow used up all
    // HP.
    PopupTimer = Hp == 0 ? 127 : 131;
    SettleZeroHp(kill);
    return Hp - old;
}

int32_t TQengUnitItem::ApplyHpLoss(int32_t n, bool kill)
{
    if (Hp == 0)
        return 0;
    const int32_t old = Hp;
    DropHp(n);
    // Unlike LoseHp, there is no popup when HP did not fall. With 30 HP and n 50, the number shown
    // is 50 with kill and 30 without.
    if (Hp < old) {
        PopupTimer = 127;
        ShowNumber(kill ? n : old - Hp, 0);
    }
    SettleZeroHp(kill);
    return Hp - old;
}

int32_t TQengUnitItem::LoseHpNonLethal(int32_t n)
{
    if (Hp == 0)
        return 0;
    const int32_t old = Hp;
    DropHp(n);
    // The floor comes before the popup, so the number is the real loss: 30 HP and n 50 leave 1 HP
    // and show 29.
    Hp = std::max(Hp, 1);
    if (Hp < old) {
        PopupTimer = 127;
        ShowNumber(old - Hp, 0);
    }
    return Hp - old;
}

// Unlike HP, an SP of 0 has no condition tied to it, so SP can rise from 0. The result is the
// change after clamping.
int32_t TQengUnitItem::GainSp(int32_t n)
{
    const int32_t old = Sp;
    Sp = std::clamp(Sp + n, 0, std::max(0, GetMaxSp()));
    return Sp - old;
}

int32_t TQengUnitItem::LoseSp(int32_t n)
{
    const int32_t old = Sp;
    Sp = std::clamp(Sp - n, 0, std::max(0, GetMaxSp()));
    return Sp - old;
}

void TQengUnitItem::RecoverAll()
{
    // Zeroes the counters directly instead of calling RemoveCondition, so the pose and the pending
    // action stay as they are, and HP has to be set below.
    std::fill(ConditionCounters.begin(), ConditionCounters.end(), 0);
    Hp = GetMaxHp();
    Sp = GetMaxSp();
}

int32_t TQengUnitItem::GetHpColor() const
{
    if (Hp == 0)
        return 5;
    // With a maximum of 100, colour 4 covers 1 to 25 HP. The quarter is truncated, so with a
    // maximum of 3 it is 0 and colour 4 does not occur.
    return Hp <= GetMaxHp() / 4 ? 4 : 0;
}

int32_t TQengUnitItem::GetSpColor() const
{
    const int32_t max = GetMaxSp();
    // Without the test for max, a unit that has no SP at all would count as low at 0 of 0.
    return max > 0 && Sp <= max / 4 ? 4 : 0;
}

// Parameters run from 2 to 5; another number gives null, and ChangeParameter then changes nothing
// and returns 0.
int32_t* TQengUnitItem::ModifierOf(int32_t p)
{
    switch (p) {
    case 2: return &AttackModifier;
    case 3: return &DefenseModifier;
    case 4: return &SpiritModifier;
    case 5: return &AgilityModifier;
    default: return nullptr;
    }
}

int32_t TQengUnitItem::ChangeParameter(int32_t p, int32_t delta)
{
    int32_t* modifier = ModifierOf(p);
    if (!modifier)
        return 0;
    const int32_t base = p == 2 ? GetBaseAttack() : p == 3 ? GetBaseDefense() : p == 4 ? GetBaseSpirit() : GetBaseAgility();
    // The modifier may run from minus half the base to the whole base. With a base of 100 and a
    // modifier of 80, a delta of 40 stores 100 and returns 20.
    const int32_t old = *modifier;
    // The bounds as given; a base below 0 cannot occur (bases are at least 1).
    *modifier = std::max(-(base / 2), std::min(old + delta, base));
    return *modifier - old;
}

int32_t TQengUnitItem::EffectiveParameter(int32_t p) const
{
    int32_t v = 0;
    switch (p) {
    case 2: v = GetBaseAttack() + AttackModifier; break;
    case 3: v = GetBaseDefense() + DefenseModifier; break;
    case 4: v = GetBaseSpirit() + SpiritModifier; break;
    default: v = GetBaseAgility() + AgilityModifier; break;
    }
    // Conditions act after the clamp, so a doubled value can exceed 9999, up to 19998, while a
    // halved one stays at 1 or more.
    return ScaleByConditions(p, std::clamp(v, 1, 9999));
}

int32_t TQengUnitItem::ScaleByConditions(int32_t p, int32_t v) const
{
    const auto affects = [p](const TQenStatusItem& s) {
        return p == 2 ? s.AffectsAttack : p == 3 ? s.AffectsDefence : p == 4 ? s.AffectsSpirit : s.AffectsAgility;
    };
    // Attack and defence: halving and doubling cancel each other; spirit and agility: the
    // first condition in id order decides alone.
    const bool firstDecides = p == 4 || p == 5;
    bool halves = false, doubles = false;
    for (int32_t id = 1; id <= ConditionCount; ++id) {
        if (!HasCondition(id))
            continue;
        const TQenStatusItem* s = DbStatus->GetItemByID(id);
        if (!affects(*s))
            continue;
        // EffectKind 0 halves and 1 doubles. For spirit and agility a condition of another kind
        // still ends the scan and leaves the value unchanged.
        halves |= s->EffectKind == 0;
        doubles |= s->EffectKind == 1;
        if (firstDecides)
            break;
    }
    // 7 halves to 3, and 1 stays 1. Several halving conditions count once, as do several doubling
    // ones.
    if (halves && !doubles)
        return std::max(v / 2, 1);
    if (doubles && !halves)
        return v * 2;
    return v;
}

int32_t TQengUnitItem::GetAttack() const
{
    return EffectiveParameter(2);
}

int32_t TQengUnitItem::GetDefense() const
{
    return EffectiveParameter(3);
}

int32_t TQengUnitItem::GetSpirit() const
{
    return EffectiveParameter(4);
}

int32_t TQengUnitItem::GetAgility() const
{
    return EffectiveParameter(5);
}

int32_t TQengUnitItem::GetAttributeShift(int32_t id) const
{
    const int32_t stored = WordAt(AttributeShifts, AttributeShiftCount, id);
    // Words hold the shift plus one: 0 is a shift of -1, 1 is none and 2 is +1. A missing word
    // counts as no shift.
    return stored < 0 ? 0 : stored - 1;
}

void TQengUnitItem::SetAttributeShift(int32_t id, int32_t shift)
{
    // New entries are filled with 1, the stored form of no shift, so a write to one id leaves the
    // others neutral.
    StoreWord(AttributeShifts, AttributeShiftCount, DbAttrib ? DbAttrib->Count() : 0, 1, id, shift + 1);
}

bool TQengUnitItem::ShiftAttributeDown(int32_t id)
{
    const int32_t shift = GetAttributeShift(id);
    // The shift itself stops one step below neutral: from +1 it goes to 0, then to -1, and then
    // the call is refused. A rank below 1 refuses as well.
    if (GetAttributeRank(id) < 1 || shift < 0)
        return false;
    SetAttributeShift(id, shift - 1);
    // Compared after reading back, since the store may have dropped the id.
    return GetAttributeShift(id) != shift;
}

bool TQengUnitItem::ShiftAttributeUp(int32_t id)
{
    const int32_t shift = GetAttributeShift(id);
    // The mirror of ShiftAttributeDown: rank 4 is the upper limit, and a shift already above 0 is
    // not raised again.
    if (GetAttributeRank(id) >= 4 || shift > 0)
        return false;
    SetAttributeShift(id, shift + 1);
    return GetAttributeShift(id) != shift;
}

int32_t TQengUnitItem::GetConditionCounter(int32_t id) const
{
    return std::max(0, WordAt(ConditionCounters, ConditionCount, id));
}

void TQengUnitItem::SetConditionCounter(int32_t id, int32_t value)
{
    StoreWord(ConditionCounters, ConditionCount, StatusCount(), 0, id, value);
}

void TQengUnitItem::AddCondition(int32_t id)
{
    if (id < 1 || id > StatusCount())
        return;
    // Sets the counter to 1 even when the condition was held already, so its count starts again.
    SetConditionCounter(id, 1);
    if (id == 1)
        Hp = 0;
    // The highest priority is settled before anything is removed. Conditions ten or more below it
    // then go, the new one included: against a top of 60, priority 50 is removed and 51 stays.
    int32_t top = INT32_MIN;
    for (int32_t c = 1; c <= ConditionCount; ++c)
        if (HasCondition(c))
            top = std::max(top, DbStatus->GetItemByID(c)->Priority);
    for (int32_t c = 1; c <= ConditionCount; ++c)
        if (HasCondition(c) && DbStatus->GetItemByID(c)->Priority <= top - 10)
            RemoveCondition(c);
    if (CurrentSceneCode() != scBattle)
        return;
    Pose = psAfflicted;
    // An enemy chooses again at once under its new restriction. The CanAct test comes afterwards,
    // so a unit that cannot act ends without an action whatever was chosen here.
    if ((IsBerserk() || IsConfused()) && Action->Kind != TQengUnitActItem::akDecideLater) {
        Charged = false;
        if (IsEnemy())
            DecideAction();
    }
    if (!CanAct()) {
        Charged = false;
        Action->Kind = TQengUnitActItem::akNone;
    }
    // The new condition may seal the skill that was already chosen.
    if (Action->Kind == TQengUnitActItem::akSkill && !CanUseSkill(Action->SkillId)) {
        Charged = false;
        Action->Kind = TQengUnitActItem::akNone;
    }
    // Tests HP and not the id, so a dead unit that receives another condition is put through the
    // same reset.
    if (Hp == 0) {
        Pose = psDead;
        AttackModifier = DefenseModifier = SpiritModifier = AgilityModifier = 0;
        AttributeShiftCount = 0;
        AttributeShifts.clear();
        Charged = false;
        Gauge = 0;
    }
}

void TQengUnitItem::RemoveCondition(int32_t id)
{
    if (KeepsConditionFromEquipment(id))
        return;
    const bool battle = CurrentSceneCode() == scBattle;
    // Noted before the counter is cleared, to compare with the state afterwards. The action is
    // dropped only when the last condition of that restriction ends: with two berserk conditions,
    // losing one changes nothing.
    const bool wasBerserk = battle && IsBerserk();
    const bool wasConfused = battle && IsConfused();
    SetConditionCounter(id, 0);
    if (id == 1)
        Hp = std::max(Hp, 1);
    if (!battle)
        return;
    if ((wasBerserk && !IsBerserk()) || (wasConfused && !IsConfused()))
        Action->Kind = TQengUnitActItem::akNone;
    PickIdlePose();
}

int32_t TQengUnitItem::GetTopCondition() const
{
    int32_t top = 0, best = 0;
    for (int32_t id = 1; id <= ConditionCount; ++id) {
        if (!HasCondition(id))
            continue;
        const int32_t priority = DbStatus->GetItemByID(id)->Priority;
        // The comparison with >= lets the higher id win a tie: ids 3 and 5 at equal priority give
        // 5. The test for top 0 accepts the first condition whatever its priority.
        if (top == 0 || priority >= best) {
            top = id;
            best = priority;
        }
    }
    return top;
}

std::string TQengUnitItem::GetConditionName() const
{
    const int32_t top = GetTopCondition();
    if (top == 0)
        return DbVocabulary ? DbVocabulary->GetTerm(126) : std::string();
    return DbStatus->GetItemByID(top)->Name;
}

int32_t TQengUnitItem::GetConditionColor() const
{
    const int32_t top = GetTopCondition();
    return top == 0 ? 0 : DbStatus->GetItemByID(top)->Color;
}

void TQengUnitItem::ListTopConditions()
{
    TopConditions.fill(0);
    // Each slot takes the highest priority not listed yet, with the tie rule of GetTopCondition,
    // so slot 0 agrees with that method. Slots left over stay 0.
    for (size_t slot = 0; slot < TopConditions.size(); ++slot) {
        int32_t pick = 0, best = 0;
        for (int32_t id = 1; id <= ConditionCount; ++id) {
            if (!HasCondition(id) || std::find(TopConditions.begin(), TopConditions.end(), id) != TopConditions.end())
                continue;
            const int32_t priority = DbStatus->GetItemByID(id)->Priority;
            if (pick == 0 || priority >= best) {
                pick = id;
                best = priority;
            }
        }
        if (pick == 0)
            break;
        TopConditions[slot] = pick;
    }
}

namespace {

// The scan shared by the yes-or-no queries below. DbStatus is read only for a condition held, so a
// unit without conditions needs no status table.
template <class Pred>
bool AnyCondition(const TQengUnitItem& unit, Pred pred)
{
    for (int32_t id = 1; id <= unit.ConditionCount; ++id)
        if (unit.HasCondition(id) && pred(*DbStatus->GetItemByID(id)))
            return true;
    return false;
}

}  // namespace

bool TQengUnitItem::CanAct() const
{
    return !AnyCondition(*this, [](const TQenStatusItem& s) { return s.Restriction == 1; });
}

bool TQengUnitItem::IsBerserk() const
{
    return AnyCondition(*this, [](const TQenStatusItem& s) { return s.Restriction == 2; });
}

bool TQengUnitItem::IsConfused() const
{
    return AnyCondition(*this, [](const TQenStatusItem& s) { return s.Restriction == 3; });
}

// Narrower than a failed CanAct: a blocking condition with some RecoveryChance stops the unit but
// does not count here.
bool TQengUnitItem::IsIncapacitated() const
{
    return AnyCondition(*this, [](const TQenStatusItem& s) { return s.Restriction == 1 && s.RecoveryChance == 0; });
}

bool TQengUnitItem::HasAutoEvade() const
{
    return AnyCondition(*this, [](const TQenStatusItem& s) { return s.Untouchable; });
}

bool TQengUnitItem::HasReflect() const
{
    return AnyCondition(*this, [](const TQenStatusItem& s) { return s.Reflect; });
}

bool TQengUnitItem::IsEquipmentLocked() const
{
    return AnyCondition(*this, [](const TQenStatusItem& s) { return s.LockEquipment; });
}

int32_t TQengUnitItem::GetHitRateModifier() const
{
    int32_t rate = 100;
    // The lowest rate applies alone, without multiplying: 80 and 50 give 50. Rates above 100 have
    // no effect.
    for (int32_t id = 1; id <= ConditionCount; ++id)
        if (HasCondition(id))
            rate = std::min(rate, DbStatus->GetItemByID(id)->HitRate);
    return rate;
}

// Scales d by the highest rate among the carried attributes of Kind 0 and the highest among the
// others. With both present they multiply: 100 at rates 150 and 50 becomes 150, then 75. With none
// carried, d is returned unchanged.
int32_t ApplyAttributeRule(int32_t d, const TQengUnitItem& target, const std::function<bool(int32_t)>& carries)
{
    const int32_t count = DbAttrib ? DbAttrib->Count() : 0;
    int32_t physical = -9999, magical = -9999;
    // These flags, not the starting values of -9999, tell whether an attribute of each sort was
    // carried.
    bool anyPhysical = false, anyMagical = false;
    for (int32_t i = 0; i < count; ++i) {
        const TQenAttribItem* attribute = DbAttrib->GetItem(i);
        if (!carries(attribute->ID))
            continue;
        const int32_t rate = attribute->GetRate(target.GetEffectiveAttributeRank(attribute->ID));
        if (attribute->Kind == 0) {
            anyPhysical = true;
            physical = std::max(physical, rate);
        } else {
            anyMagical = true;
            magical = std::max(magical, rate);
        }
    }
    if (anyPhysical && anyMagical) {
        // Two negative rates multiplied would turn back into positive damage, so once either is
        // negative the lower one is used alone: rates of 200 and -50 turn 100 into -50.
        if (physical >= 0 && magical >= 0)
            return (d * physical / 100) * magical / 100;
        return d * std::min(physical, magical) / 100;
    }
    if (anyPhysical)
        return d * physical / 100;
    if (anyMagical)
        return d * magical / 100;
    return d;
}

int32_t TQengUnitItem::ComputeAttackDamage(const TQengUnitItem& target) const
{
    return AttackDamageWith(GetAttack(), target, [this](int32_t id) { return HasAttackAttribute(id); });
}

int32_t TQengUnitItem::AttackDamageWith(
    int32_t attack, const TQengUnitItem& target, const std::function<bool(int32_t)>& carries) const
{
    // Each term is truncated by itself: attack 100 against defence 80 gives 50 - 20 = 30.
    int32_t d = std::max(0, attack / 2 - target.GetDefense() / 4);
    const int32_t condition = BattleLink().Condition();
    // An actor gains a quarter from row 0 in battle conditions 0 and 1, from row 1 in condition 2,
    // and from either row in condition 3: 30 becomes 37.
    if (IsActor()) {
        if (((condition == 0 || condition == 1) && Row == 0) || (condition == 2 && Row == 1) || condition == 3)
            d = d * 125 / 100;
    }
    d = ApplyAttributeRule(d, target, carries);
    // The reduction for a target that is an actor uses the opposite rows and comes after the
    // attribute rule: 37 becomes 27. A negative rate can leave the result below 0.
    if (target.IsActor()) {
        if (((condition == 0 || condition == 1) && target.Row == 1) || (condition == 2 && target.Row == 0) ||
            condition == 3)
            d = d * 75 / 100;
    }
    return d;
}

int32_t TQengUnitItem::ComputeSkillEffect(int32_t skillId, const TQengUnitItem& target) const
{
    const TQenSkillItem* skill = DbSkill->GetItemByID(skillId);
    // Power 20, attack 100 at influence 10 and spirit 80 at influence 5 give 20 + 50 + 10 = 80.
    // For scopes 0 and 1, a target with defence 80 and spirit 80 then takes off 20 and 5, leaving
    // 55.
    int32_t v = skill->Power + GetAttack() * skill->AttackInfluence / 20 + GetSpirit() * skill->SpiritInfluence / 40;
    if ((skill->Scope == 0 || skill->Scope == 1) && !skill->IgnoresDefense)
        v = v - (target.GetDefense() * skill->AttackInfluence / 40) - (target.GetSpirit() * skill->SpiritInfluence / 80);
    // Floored before the attribute rule, where a negative value times a negative rate would become
    // a positive effect.
    v = std::max(v, 0);
    v = ApplyAttributeRule(v, target, [skill](int32_t id) { return skill->GetAttributeFlag(id) != 0; });
    if (v > 0 && skill->Variance > 0) {
        // For 55 and a variance of 4, h is 22 and the result is 55 - 11 plus Random(23). The floor
        // of 1 keeps some spread for small effects, while zero and negative ones are not varied.
        const int32_t h = std::max(1, v * skill->Variance / 10);
        v = v + Random(h + 1) - h / 2;
    }
    return v;
}

int32_t TQengUnitItem::GetSkillSpCost(const TQenSkillItem& skill) const
{
    if (skill.SpCostInPercent == 1) {
        const int32_t cost = GetMaxSp() * skill.SpCostPercent / 100;
        // The two kinds of cost round differently when halved: a percentage cost of 5 becomes 2, a
        // fixed cost of 5 becomes 3, and a fixed cost of 1 stays 1.
        return HasHalfSpCost() ? cost / 2 : cost;
    }
    return HasHalfSpCost() ? (skill.SpCost + 1) / 2 : skill.SpCost;
}

bool TQengUnitItem::CanUseSkill(int32_t skillId) const
{
    if (skillId == 0)
        return false;
    const TQenSkillItem* skill = DbSkill->GetItemByID(skillId);
    if (GetSkillSpCost(*skill) > Sp)
        return false;
    // 11 stands for no seal, which holds as long as the influences stay at 10 or below.
    int32_t skillSeal = 11, magicSeal = 11;
    for (int32_t id = 1; id <= ConditionCount; ++id) {
        if (!HasCondition(id))
            continue;
        const TQenStatusItem* s = DbStatus->GetItemByID(id);
        if (s->SealSkills)
            skillSeal = std::min(skillSeal, s->SealSkillLevel);
        if (s->SealMagic)
            magicSeal = std::min(magicSeal, s->SealMagicLevel);
    }
    // The lowest level among the conditions held counts: at level 3, skills with an influence of 3
    // or more are sealed. A level of 0 seals every skill, since an influence of 0 reaches it.
    if (skill->AttackInfluence >= skillSeal || skill->SpiritInfluence >= magicSeal)
        return false;
    // An actor's attack must carry each Kind 0 attribute the skill has. Skills that shift
    // attribute ranks are exempt, as their flags name the attributes to shift.
    if (IsActor() && !skill->ShiftsAttributeRank) {
        const int32_t count = DbAttrib->Count();
        for (int32_t i = 0; i < count; ++i) {
            const TQenAttribItem* attribute = DbAttrib->GetItem(i);
            if (attribute->Kind == 0 && skill->GetAttributeFlag(attribute->ID) && !HasAttackAttribute(attribute->ID))
                return false;
        }
    }
    const uint8_t scene = CurrentSceneCode();
    if (scene == scMenu) {
        switch (skill->Kind) {
        case TQenSkillItem::skTeleport: return GameTeleport->CanTeleportNow();
        case TQenSkillItem::skEscape: return GameTeleport->CanEscapeNow();
        case TQenSkillItem::skSwitch: return skill->UsableInField;
        default: break;
        }
        // In the menu, other skills need a scope from 2 to 4 and an effect on HP, SP or a
        // condition of Kind 1. Conditions of Kind 0 do not count; ClearBattleState removes them
        // after a battle.
        if (skill->Scope < 2 || skill->Scope > 4)
            return false;
        if (skill->AffectsHp || skill->AffectsSp)
            return true;
        for (int32_t id = 1; id <= StatusCount(); ++id)
            if (skill->GetConditionFlag(id) && DbStatus->GetItemByID(id)->Kind == 1)
                return true;
        return false;
    }
    if (scene == scBattle)
        return skill->IsNormalKind() || (skill->Kind == TQenSkillItem::skSwitch && skill->UsableInBattle);
    return false;
}

// This unit is the target here, not the user. A skill with nothing to act on is refused.
bool TQengUnitItem::IsValidSkillTarget(int32_t skillId) const
{
    const TQenSkillItem* skill = DbSkill->GetItemByID(skillId);
    if (skill->Kind == TQenSkillItem::skSwitch)
        return true;
    if (!skill->IsNormalKind())
        return false;
    if (skill->Scope == 0 || skill->Scope == 1)
        return IsAlive();
    // A dead unit accepts only a skill that is flagged for condition 1.
    if (!IsAlive())
        return skill->GetConditionFlag(1) != 0;
    if (skill->AffectsHp || skill->AffectsSp || skill->AffectsAttack || skill->AffectsDefense ||
        skill->AffectsSpirit || skill->AffectsAgility)
        return true;
    for (int32_t id = 1; id <= ConditionCount; ++id)
        if (HasCondition(id) && skill->GetConditionFlag(id))
            return true;
    if (skill->ShiftsAttributeRank) {
        const int32_t count = DbAttrib->Count();
        for (int32_t i = 0; i < count; ++i)
            if (skill->GetAttributeFlag(DbAttrib->GetItem(i)->ID))
                return true;
    }
    return false;
}

void TQengUnitItem::StartFlash(int32_t red, int32_t green, int32_t blue, double level, int32_t frames)
{
    FlashRed = red;
    FlashGreen = green;
    FlashBlue = blue;
    FlashLevel = level;
    FlashFrames = frames;
}

void TQengUnitItem::StartShake(int32_t power, int32_t speed, int32_t frames)
{
    ShakePower = power;
    ShakeSpeed = speed;
    ShakeFrames = frames;
}

void TQengUnitItem::UpdateEffects()
{
    if (FlashFrames > 0)
        --FlashFrames;
    // The frame counter is lowered first, so the last step divides by 1 and ends at exactly 0:
    // level 30 over three frames goes 20, 10, 0.
    FlashLevel = FlashLevel - FlashLevel / (FlashFrames + 1);
    if (ShakeFrames > 0) {
        const int32_t target = static_cast<int32_t>(
            std::trunc(Sin256(static_cast<uint8_t>(((ShakeSpeed + 2) * ShakeFrames * 4) % 256)) * (ShakePower * 2 + 1)));
        // The offset follows the sine target by at most this much a frame. Power 4 and speed 4
        // give a swing factor of 9 and a step of 5, so a sudden turn of the target is smoothed.
        const int32_t step = ShakePower * ShakeSpeed / 4 + 1;
        ShakeOffset = std::max(ShakeOffset - step, std::min(ShakeOffset + step, target));
        --ShakeFrames;
    } else {
        ShakeOffset = 0;
    }
}

void TQengUnitItem::ShowText(const std::string& text)
{
    // DrawPopup starts at 127, so text waits until the timer has fallen by 96, against four for a
    // number at 131.
    PopupTimer = 223;
    PopupSheet->FillRect(PopupSheet->BoundsRect(), 0);
    if (SystemGraphic)
        SystemGraphic->DrawText(*PopupSheet, 0, 0, text, 0);
}

void TQengUnitItem::ShowNumber(int32_t n, int32_t colour)
{
    PopupSheet->FillRect(PopupSheet->BoundsRect(), 0);
    if (SystemGraphic)
        SystemGraphic->DrawText(*PopupSheet, 0, 0, std::to_string(n), colour);
}

void TQengUnitItem::DrawPopup(TTesselBoard& board, int32_t offsetX, int32_t offsetY)
{
    if (PopupTimer <= 0 || PopupTimer > 127)
        return;
    // The timer doubles as the angle: with 256 steps to a turn, the popup is 8 pixels up at 64 and
    // near its base line at 127 and at 1.
    const int32_t rise = static_cast<int32_t>(std::trunc(Sin256(static_cast<uint8_t>(PopupTimer)) * 8));
    board.Draw(X + offsetX - 18, Y + offsetY - rise, *PopupSheet, TRect{0, 0, 48, 16});
}

bool TQengUnitItem::MatchesTurn(int32_t a, int32_t b) const
{
    // a is the period and b the first match: a 3 and b 2 match action counts 2, 5, 8 and so on. A
    // period of 0 matches b alone, and this branch also keeps the remainder below from dividing by
    // zero.
    if (a == 0)
        return ActionCount == b;
    return ActionCount >= b && ActionCount % a == b % a;
}

int32_t TQengUnitItem::GetMirrorFlag(bool follow) const
{
    if (!DbSystem || !DbSystem->MirrorAnimations)
        return 0;
    // The subtraction swaps 0 and 1, so it relies on Facing being one of the two.
    return follow ? Facing : 1 - Facing;
}

int32_t TQengUnitItem::GetJobId() const
{
    if (JobId != -1)
        return JobId;
    // The unit's own ID is looked up in DbPlayer, so the fallback suits only units whose ID is a
    // player id.
    return DbPlayer->GetItemByID(ID)->JobId;
}
