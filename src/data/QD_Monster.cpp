/*
 * Ties the stored field numbers of monsters and their actions to variables, and resets both kinds
 * of record to their defaults. A monster holds its actions as a nested list and its condition and
 * attribute ranks as byte tables, each table taking two neighbouring field ids. Saving first trims
 * the rank tables against the database's current counts and then leaves the writing to the base
 * class.
 */
#include "data/QD_Monster.h"

void TQenMonsterActItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    // SetFixed is told a size of one byte and gets no default, so the variable must stay one byte
    // wide and its starting value comes from Clear alone.
    case 1: field.SetFixed(&Kind, 1); break;
    case 2: field.SetFixed(&BasicAction, 1); break;
    case 3: field.SetInteger(&SkillId, 1); break;
    case 4: field.SetInteger(&TransformInto, 1); break;
    case 5: field.SetFixed(&ConditionType, 1); break;
    case 6: field.SetInteger(&ConditionA, 0); break;
    case 7: field.SetInteger(&ConditionB, 0); break;
    case 8: field.SetInteger(&ConditionSwitch, 1); break;
    case 9: field.SetBoolean(&SwitchOnAfter, false); break;
    case 10: field.SetInteger(&SwitchOnId, 1); break;
    case 11: field.SetBoolean(&SwitchOffAfter, false); break;
    case 12: field.SetInteger(&SwitchOffId, 1); break;
    case 13: field.SetInteger(&Rating, 50); break;
    }
}

// The constructor relies on this to set every member, as none has an initialiser; one left out
// would start with an indeterminate value.
void TQenMonsterActItem::Clear()
{
    Kind = 0;
    BasicAction = 0;
    SkillId = 1;
    TransformInto = 1;
    ConditionType = 0;
    ConditionA = ConditionB = 0;
    ConditionSwitch = 1;
    SwitchOnAfter = false;
    SwitchOnId = 1;
    SwitchOffAfter = false;
    SwitchOffId = 1;
    Rating = 50;
}

void TQenMonsterItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    case 1: field.SetString(&Name, true); break;
    case 2: field.SetString(&PictureName, true); break;
    case 3: field.SetInteger(&Hue, 0); break;
    case 4: field.SetInteger(&MaxHp, 10); break;
    case 5: field.SetInteger(&MaxSp, 10); break;
    case 6: field.SetInteger(&Attack, 10); break;
    case 7: field.SetInteger(&Defense, 10); break;
    case 8: field.SetInteger(&Spirit, 10); break;
    case 9: field.SetInteger(&Agility, 10); break;
    case 10: field.SetBoolean(&Transparent, false); break;
    case 11: field.SetInteger(&Exp, 0); break;
    case 12: field.SetInteger(&Gold, 0); break;
    case 13: field.SetInteger(&DropItemId, 0); break;
    case 14: field.SetInteger(&DropChance, 100); break;
    case 21: field.SetBoolean(&CriticalHits, false); break;
    case 22: field.SetInteger(&CriticalChance, 30); break;
    case 26: field.SetBoolean(&MissesOften, false); break;
    case 28: field.SetBoolean(&Flies, false); break;
    case 31:
    case 32: ConditionRanks.Describe(id, 31, field); break;
    case 33:
    case 34: AttributeRanks.Describe(id, 33, field); break;
    case 42: field.SetList(&Actions); break;
    }
}

void TQenMonsterItem::Clear()
{
    Name.clear();
    PictureName.clear();
    Hue = 0;
    MaxHp = MaxSp = Attack = Defense = Spirit = Agility = 10;
    Transparent = false;
    Exp = Gold = 0;
    DropItemId = 0;
    DropChance = 100;
    CriticalHits = false;
    CriticalChance = 30;
    MissesOften = false;
    Flies = false;
    ConditionRanks.Clear();
    AttributeRanks.Clear();
    Actions.Clear();
    // A fresh monster has one action, which its own constructor sets to basic action 0 with rating
    // 50.
    Actions.AppendItem();
}

void TQenMonsterItem::SaveToStream(TMemoryStream& stream) const
{
    // Saving changes the rank tables of this object although the method is const. The trimming
    // must come before the base class writes them.
    auto& self = const_cast<TQenMonsterItem&>(*this);
    // The first arguments, 1 here and 2 below, equal the fallbacks of GetConditionRank and
    // GetAttributeRank. Condition ranks 3, 1, 1 and a lone 3 therefore answer alike, and the
    // getters do not notice a dropped tail.
    self.ConditionRanks.Trim(1, DatabaseConditionCount());
    self.AttributeRanks.Trim(2, DatabaseAttributeCount());
    TCatalogItem::SaveToStream(stream);
}
