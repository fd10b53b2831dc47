/*
 * Stores actors and the part they share with classes, namely battle flags, parameter curves,
 * experience values, rank tables and battle commands. An actor handles its own field ids first and
 * passes the others to the shared template, and its Clear likewise runs the template's Clear
 * before setting its own members. Curves, equipment and command slots are described as raw memory,
 * so their layout in memory is also their stored layout. Saving goes through the template, which
 * trims the rank tables before the base class writes.
 */
#include "data/QD_Player.h"

#include <bit>

// The curves are handed over as one block of memory with no byte swapping, so a big-endian build
// would store and load each value with its bytes reversed.
static_assert(std::endian::native == std::endian::little, "the curves are stored little-endian");

int32_t TQenParamCurves::Get(int32_t param, int32_t level) const
{
    if (param < 0 || param >= Params || level < 1 || level > Levels)
        return 0;
    // Each parameter takes 99 consecutive places, and levels count from 1. Parameter 2 at level 1
    // is place 2 * 99 + 0 = 198; the last one, parameter 5 at level 99, is place 593 of 594.
    return Values[param * Levels + level - 1];
}

void TQenParamCurves::Set(int32_t param, int32_t level, int32_t value)
{
    if (param < 0 || param >= Params || level < 1 || level > Levels)
        return;
    // Values are cut to 16 bits, not clamped: 70000 is stored as 4464 and -1 as 65535.
    Values[param * Levels + level - 1] = static_cast<uint16_t>(value);
}

void TQenParamCurves::Reset()
{
    for (int32_t p = 0; p < Params; ++p)
        for (int32_t level = 1; level <= Levels; ++level)
            Set(p, level, p == 1 ? 0 : 1);
}

void TQenBattlerTemplate::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    case 21: field.SetBoolean(&TwoWeapons, false); break;
    case 22: field.SetBoolean(&FixedEquipment, false); break;
    case 23: field.SetBoolean(&AutoBattle, false); break;
    case 24: field.SetBoolean(&StrongDefense, false); break;
    // The size is that of the whole struct, 594 values of two bytes or 1188 bytes. Changing
    // Params, Levels or the value type changes the stored format.
    case 31: field.SetFixed(&Curves, sizeof(Curves)); break;
    case 41: field.SetInteger(&ExpBase, 300); break;
    case 42: field.SetInteger(&ExpIncrease, 300); break;
    case 43: field.SetInteger(&ExpCorrection, 0); break;
    case 62: field.SetInteger(&BattleGraphic, 1); break;
    case 71:
    case 72: ConditionRanks.Describe(id, 71, field); break;
    case 73:
    case 74: AttributeRanks.Describe(id, 73, field); break;
    case 80: field.SetFixed(&BattleCommands, sizeof(BattleCommands)); break;
    }
}

// The template's constructor does not call this and its plain members have no initialisers, so a
// derived class has to call Clear in its own constructor, as the actor does.
void TQenBattlerTemplate::Clear()
{
    Name.clear();
    TwoWeapons = FixedEquipment = AutoBattle = StrongDefense = false;
    Curves.Reset();
    ExpBase = 300;
    ExpIncrease = 300;
    ExpCorrection = 0;
    ConditionRanks.Clear();
    AttributeRanks.Clear();
    BattleGraphic = 1;
    for (auto& command : BattleCommands.Ids)
        command = -1;
}

void TQenBattlerTemplate::SaveToStream(TMemoryStream& stream) const
{
    auto& self = const_cast<TQenBattlerTemplate&>(*this);
    // Both tables use 2, the fallback of the two rank getters, so ranks 4, 2, 2 and a lone 4 read
    // the same. The tables themselves are shortened, even though the method is const.
    self.ConditionRanks.Trim(2, DatabaseConditionCount());
    self.AttributeRanks.Trim(2, DatabaseAttributeCount());
    TCatalogItem::SaveToStream(stream);
}

void TQenPlayerLearningItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    case 1: field.SetInteger(&Level, 1); break;
    case 2: field.SetInteger(&SkillId, 1); break;
    }
}

void TQenPlayerLearningItem::Clear()
{
    Level = 1;
    SkillId = 1;
}

int32_t TQenPlayerItem::GetInitialEquipment(int32_t slot) const
{
    // A slot outside 0 to 4 answers 0, the same value that Clear puts in every slot.
    return slot >= 0 && slot < 5 ? InitialEquipment[slot] : 0;
}

void TQenPlayerItem::SetInitialEquipment(int32_t slot, int32_t itemId)
{
    // Other slots are ignored. The id is cut to 16 bits, so 65536 would be stored as 0.
    if (slot >= 0 && slot < 5)
        InitialEquipment[slot] = static_cast<uint16_t>(itemId);
}

void TQenPlayerItem::DescribeField(int32_t id, TCatalogVarData& field, bool reading)
{
    switch (id) {
    case 1: field.SetString(&Name, true); break;
    case 2: field.SetString(&Title, true); break;
    case 3: field.SetString(&CharSetName, true); break;
    case 4: field.SetInteger(&CharSetIndex, 0); break;
    case 5: field.SetBoolean(&CharSetTransparent, false); break;
    case 7: field.SetInteger(&InitialLevel, 1); break;
    case 8: field.SetInteger(&FinalLevel, 99); break;
    case 9: field.SetBoolean(&CriticalHits, true); break;
    case 10: field.SetInteger(&CriticalChance, 30); break;
    case 15: field.SetString(&FaceName, true); break;
    case 16: field.SetInteger(&FaceIndex, 0); break;
    case 51: field.SetFixed(InitialEquipment, sizeof(InitialEquipment)); break;
    case 56: field.SetInteger(&UnarmedAnimation, 1); break;
    case 57: field.SetInteger(&JobId, 0); break;
    case 58: field.SetInteger(&Unused58, 0); break;
    case 59: field.SetInteger(&BattleX, 220); break;
    case 60: field.SetInteger(&BattleY, 120); break;
    case 63: field.SetList(&Learning); break;
    case 64: field.SetInteger(&Unused64, 0); break;
    case 66: field.SetBoolean(&Unused66, false); break;
    case 67: field.SetString(&Unused67, true); break;
    // Ids not listed above, such as 31 for the curves or 62 for the battle graphic, belong to the
    // template. A case added here with one of its ids would hide the shared field.
    default: TQenBattlerTemplate::DescribeField(id, field, reading); break;
    }
}

void TQenPlayerItem::Clear()
{
    // This also clears Name, which the template resets although field 1 is described only in the
    // actor.
    TQenBattlerTemplate::Clear();
    Title.clear();
    CharSetName.clear();
    CharSetIndex = 0;
    CharSetTransparent = false;
    InitialLevel = 1;
    FinalLevel = 99;
    CriticalHits = true;
    CriticalChance = 30;
    FaceName.clear();
    FaceIndex = 0;
    for (auto& slot : InitialEquipment)
        slot = 0;
    UnarmedAnimation = 1;
    Learning.Clear();
    Unused66 = false;
    Unused67.clear();
    JobId = 0;
    Unused58 = 0;
    BattleX = 220;
    BattleY = 120;
    Unused64 = 0;
}
