/*
 * Ties the numbered chunks of an item to its members, gives a fresh item its start values and cuts
 * two flag tables before saving. One record layout serves every kind of item, so all members are
 * bound and cleared whatever Kind holds. The integer and boolean defaults in DescribeField repeat
 * the values set in Clear, and a change to one needs the same change in the other.
 */
#include "data/QD_Item.h"

void TQenItemItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    // There is no default branch: an id that is not listed leaves the descriptor as it came.
    switch (id) {
    case 1: field.SetString(&Name, true); break;
    case 2: field.SetString(&Description, true); break;
    // The 1 given to SetFixed is not a start value; Clear sets Kind to ikCommon, which is 0.
    case 3: field.SetFixed(&Kind, 1); break;
    case 5: field.SetInteger(&Price, 0); break;
    case 6: field.SetInteger(&Uses, 1); break;
    case 11: field.SetInteger(&AttackBonus, 0); break;
    case 12: field.SetInteger(&DefenseBonus, 0); break;
    case 13: field.SetInteger(&SpiritBonus, 0); break;
    case 14: field.SetInteger(&AgilityBonus, 0); break;
    case 15: field.SetFixed(&TwoHanded, 1); break;
    case 16: field.SetInteger(&AttackSpCost, 0); break;
    case 17: field.SetInteger(&HitRate, 90); break;
    case 18: field.SetInteger(&CriticalBonus, 0); break;
    case 20: field.SetInteger(&AnimationId, 1); break;
    case 21: field.SetBoolean(&Preemptive, false); break;
    case 22: field.SetBoolean(&AttacksTwice, false); break;
    case 23: field.SetBoolean(&AttacksAll, false); break;
    case 24: field.SetBoolean(&IgnoresEvasion, false); break;
    case 25: field.SetBoolean(&PreventsCriticals, false); break;
    case 26: field.SetBoolean(&RaisesEvasion, false); break;
    case 27: field.SetBoolean(&HalvesSpCost, false); break;
    case 28: field.SetBoolean(&NoTerrainDamage, false); break;
    case 29: field.SetBoolean(&Cursed, false); break;
    case 31: field.SetFixed(&MedicineScope, 1); break;
    case 32: field.SetInteger(&HpRatePercent, 0); break;
    case 33: field.SetInteger(&HpAmount, 0); break;
    case 34: field.SetInteger(&SpRatePercent, 0); break;
    case 35: field.SetInteger(&SpAmount, 0); break;
    case 37: field.SetBoolean(&FieldOnly, false); break;
    case 38: field.SetBoolean(&OnlyDeadTargets, false); break;
    case 41: field.SetInteger(&MaxHpRaise, 0); break;
    case 42: field.SetInteger(&MaxSpRaise, 0); break;
    case 43: field.SetInteger(&AttackRaise, 0); break;
    case 44: field.SetInteger(&DefenseRaise, 0); break;
    case 45: field.SetInteger(&SpiritRaise, 0); break;
    case 46: field.SetInteger(&AgilityRaise, 0); break;
    case 51: field.SetFixed(&SkillWithItemName, 1); break;
    case 53: field.SetInteger(&SkillId, 1); break;
    case 55: field.SetInteger(&SwitchId, 1); break;
    case 57: field.SetBoolean(&SwitchInField, true); break;
    case 58: field.SetBoolean(&SwitchInBattle, false); break;
    // A byte table takes two neighbouring chunks. The first id of the pair goes along with the
    // actual one, so that 62 against 61 can be told from 61 against 61.
    case 61:
    case 62: UsableByActor.Describe(id, 61, field); break;
    case 63:
    case 64: Conditions.Describe(id, 63, field); break;
    case 65:
    case 66: Attributes.Describe(id, 65, field); break;
    case 67: field.SetInteger(&ConditionChance, 0); break;
    case 68: field.SetInteger(&ConditionMode, 0); break;
    // The default is -1, so a 0 here differs from the default.
    case 69: field.SetInteger(&Unused69, -1); break;
    case 70: field.SetList(&BattleData); break;
    case 71: field.SetBoolean(&InvokesSkill, false); break;
    case 72:
    case 73: UsableByClass.Describe(id, 72, field); break;
    case 75: field.SetInteger(&RangedReturns, 0); break;
    case 76: field.SetInteger(&RangedTargetMode, 0); break;
    }
}

// The constructor relies on this for the plain members, which have no initialisers in the class. A
// new member left out here would start with an indeterminate value.
void TQenItemItem::Clear()
{
    BattleData.Reset();
    Name.clear();
    Description.clear();
    Kind = ikCommon;
    Price = 0;
    Uses = 1;
    AttackBonus = DefenseBonus = SpiritBonus = AgilityBonus = 0;
    TwoHanded = 0;
    AttackSpCost = 0;
    HitRate = 90;
    CriticalBonus = 0;
    AnimationId = 1;
    Preemptive = AttacksTwice = AttacksAll = IgnoresEvasion = false;
    PreventsCriticals = RaisesEvasion = HalvesSpCost = NoTerrainDamage = Cursed = false;
    MedicineScope = 0;
    HpRatePercent = HpAmount = SpRatePercent = SpAmount = 0;
    FieldOnly = OnlyDeadTargets = false;
    MaxHpRaise = MaxSpRaise = AttackRaise = DefenseRaise = SpiritRaise = AgilityRaise = 0;
    SkillWithItemName = 0;
    SkillId = 1;
    SwitchId = 1;
    SwitchInField = true;
    SwitchInBattle = false;
    UsableByActor.Clear();
    Conditions.Clear();
    Attributes.Clear();
    ConditionChance = 0;
    ConditionMode = 0;
    Unused69 = -1;
    InvokesSkill = false;
    UsableByClass.Clear();
    RangedReturns = 0;
    RangedTargetMode = 0;
}

void TQenItemItem::SaveToStream(TMemoryStream& stream) const
{
    // Flags of conditions and attributes the database no longer has are not written.
    auto& self = const_cast<TQenItemItem&>(*this);
    // The tables are cut in the record itself, not in a copy, hence the cast. It must happen
    // before the base call writes them, and it relies on the database counts being current. The
    // actor and class tables are left alone; their getters fall back on 1, not 0.
    self.Conditions.Trim(0, DatabaseConditionCount());
    self.Attributes.Trim(0, DatabaseAttributeCount());
    TCatalogItem::SaveToStream(stream);
}
