/*
 * Links each stored field number of a skill to its variable and default, and puts a skill into its
 * initial state. Besides plain numbers and flags, a skill contains a sound record, a list of
 * battle data and two byte tables that flag conditions and attributes. Before saving, the tables
 * are trimmed against the database's current counts, and the base class then writes the record.
 */
#include "data/QD_Skill.h"

void TQenSkillItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    case 1: field.SetString(&Name, true); break;
    case 2: field.SetString(&Description, true); break;
    case 3: field.SetString(&Unused3, true); break;
    case 4: field.SetString(&Unused4, true); break;
    case 7: field.SetInteger(&FailureMessage, 0); break;
    // Kind and Scope are passed as single raw bytes without a default, so Clear alone gives them
    // their starting value of 0.
    case 8: field.SetFixed(&Kind, 1); break;
    case 9: field.SetInteger(&SpCostInPercent, 0); break;
    case 10: field.SetInteger(&SpCostPercent, 0); break;
    case 11: field.SetInteger(&SpCost, 0); break;
    case 12: field.SetFixed(&Scope, 1); break;
    case 13: field.SetInteger(&SwitchId, 1); break;
    case 14: field.SetInteger(&AnimationId, 1); break;
    case 16: field.SetRecord(&Sound); break;
    case 18: field.SetBoolean(&UsableInField, true); break;
    case 19: field.SetBoolean(&UsableInBattle, false); break;
    case 20: field.SetInteger(&ConditionMode, 0); break;
    case 21: field.SetInteger(&AttackInfluence, 0); break;
    case 22: field.SetInteger(&SpiritInfluence, 3); break;
    case 23: field.SetInteger(&Variance, 4); break;
    case 24: field.SetInteger(&Power, 0); break;
    case 25: field.SetInteger(&SuccessRate, 100); break;
    case 31: field.SetBoolean(&AffectsHp, false); break;
    case 32: field.SetBoolean(&AffectsSp, false); break;
    case 33: field.SetBoolean(&AffectsAttack, false); break;
    case 34: field.SetBoolean(&AffectsDefense, false); break;
    case 35: field.SetBoolean(&AffectsSpirit, false); break;
    case 36: field.SetBoolean(&AffectsAgility, false); break;
    case 37: field.SetBoolean(&Absorbs, false); break;
    case 38: field.SetBoolean(&IgnoresDefense, false); break;
    case 39: field.SetBoolean(&Unused39, false); break;
    case 41:
    // Ids 41 and 42 belong to one table. The first id of the pair is passed along so that the
    // table can tell which of its two fields is wanted; 43 and 44 work the same way.
    case 42: Conditions.Describe(id, 41, field); break;
    case 43:
    case 44: Attributes.Describe(id, 43, field); break;
    case 45: field.SetBoolean(&ShiftsAttributeRank, false); break;
    // The default is -1, not 0, and Clear must set the same value.
    case 49: field.SetInteger(&Unused49, -1); break;
    case 50: field.SetList(&BattleData); break;
    }
}

// Runs from the constructor, where the numbers and flags are still indeterminate, so every new
// member needs a line here. Defaults repeat those in DescribeField and must change together with
// them.
void TQenSkillItem::Clear()
{
    BattleData.Reset();
    Name.clear();
    Description.clear();
    Unused3.clear();
    Unused4.clear();
    FailureMessage = 0;
    Kind = skNormal;
    SpCost = 0;
    Scope = 0;
    SwitchId = 1;
    AnimationId = 1;
    Sound.Clear();
    // A new skill can be used in the field but not in battle.
    UsableInField = true;
    UsableInBattle = false;
    AttackInfluence = 0;
    SpiritInfluence = 3;
    Variance = 4;
    Power = 0;
    SuccessRate = 100;
    AffectsHp = AffectsSp = AffectsAttack = AffectsDefense = false;
    AffectsSpirit = AffectsAgility = Absorbs = IgnoresDefense = false;
    Conditions.Clear();
    Attributes.Clear();
    ShiftsAttributeRank = false;
    SpCostInPercent = 0;
    SpCostPercent = 0;
    ConditionMode = 0;
    Unused39 = false;
    Unused49 = -1;
}

void TQenSkillItem::SaveToStream(TMemoryStream& stream) const
{
    auto& self = const_cast<TQenSkillItem&>(*this);
    // Entries of 0 at the end can go because the flag getters answer 0 outside the table: flags 1,
    // 0, 0 and a lone 1 read the same. This has to happen before the base class writes the tables.
    self.Conditions.Trim(0, DatabaseConditionCount());
    self.Attributes.Trim(0, DatabaseAttributeCount());
    TCatalogItem::SaveToStream(stream);
}
