// Actors: the heroes that can join the party, with their curves, learning and ranks.
// Classes (QD_Job) share the curves, learning entries and battle command slots.
#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "data/QD_ByteTable.h"

// Six parameters over 99 levels, parameter-major in the order maximum HP, maximum SP,
// attack, defence, spirit, agility, as stored (unsigned 16-bit, little-endian).
struct TQenParamCurves {
    static constexpr int32_t Params = 6;
    static constexpr int32_t Levels = 99;
    uint16_t Values[Params * Levels];

    // 0 outside parameters 0..5 and levels 1..99.
    int32_t Get(int32_t param, int32_t level) const;
    // Ignores places outside the same ranges.
    void Set(int32_t param, int32_t level, int32_t value);
    // Every level 1, maximum SP 0.
    void Reset();
};
static_assert(sizeof(TQenParamCurves) == 1188);

// Seven battle command ids of the battle settings' list; -1 is an empty slot.
struct TQenCommandSlots {
    int32_t Ids[7];
    // The slots 0..5 are the commands; 6 and above answer -1.
    int32_t Get(int32_t index) const { return index >= 0 && index < 6 ? Ids[index] : -1; }
};
static_assert(sizeof(TQenCommandSlots) == 28);

// A skill learned at a level.
class TQenPlayerLearningItem : public TCatalogItem {
public:
    explicit TQenPlayerLearningItem(int32_t id) : TCatalogItem(id) { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;

    int32_t Level;
    int32_t SkillId;
};

class TQenPlayerLearning : public TCatalogOf<TQenPlayerLearningItem> {};

// What actors and classes share, under the same chunk numbers: the battle flags, curves,
// experience curve, rank tables, battle graphic set and battle commands.
class TQenBattlerTemplate : public TCatalogItem {
public:
    explicit TQenBattlerTemplate(int32_t id) : TCatalogItem(id) {}
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    // Trailing C ranks and ranks of conditions or attributes the database no longer has
    // are not written.
    void SaveToStream(TMemoryStream& stream) const override;

    int32_t GetParam(int32_t param, int32_t level) const { return Curves.Get(param, level); }
    int32_t GetBattleCommand(int32_t index) const { return BattleCommands.Get(index); }
    // Rank 0..4 (A..E); 2 (C) outside the table.
    int32_t GetConditionRank(int32_t conditionId) const { return ConditionRanks.Get(conditionId, 2); }
    int32_t GetAttributeRank(int32_t attributeId) const { return AttributeRanks.Get(attributeId, 2); }
    void SetConditionCount(int32_t n) { ConditionRanks.SetCount(n, 2); }
    void SetAttributeCount(int32_t n) { AttributeRanks.SetCount(n, 2); }

    bool TwoWeapons;  // the shield slot holds a second weapon
    bool FixedEquipment;
    bool AutoBattle;
    bool StrongDefense;
    TQenParamCurves Curves;
    int32_t ExpBase;
    int32_t ExpIncrease;
    int32_t ExpCorrection;
    TQenByteTable ConditionRanks;  // chunks 71, 72
    TQenByteTable AttributeRanks;  // chunks 73, 74
    int32_t BattleGraphic;  // DbAnimation2 id
    TQenCommandSlots BattleCommands;
};

class TQenPlayerItem : public TQenBattlerTemplate {
public:
    explicit TQenPlayerItem(int32_t id) : TQenBattlerTemplate(id) { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;

    void SetParam(int32_t param, int32_t level, int32_t value) { Curves.Set(param, level, value); }
    // Slots 0 weapon, 1 shield (or second weapon), 2 armour, 3 helmet, 4 accessory.
    int32_t GetInitialEquipment(int32_t slot) const;
    void SetInitialEquipment(int32_t slot, int32_t itemId);

    std::string Title;
    std::string CharSetName;  // in "CharSet"
    int32_t CharSetIndex;
    bool CharSetTransparent;
    int32_t InitialLevel;
    int32_t FinalLevel;
    bool CriticalHits;
    int32_t CriticalChance;  // 1 in n
    std::string FaceName;  // in "FaceSet"
    int32_t FaceIndex;
    uint16_t InitialEquipment[5];
    int32_t UnarmedAnimation;
    TQenPlayerLearning Learning;
    bool Unused66;
    std::string Unused67;
    int32_t JobId;  // 0 none
    int32_t Unused58;
    int32_t BattleX;
    int32_t BattleY;
    int32_t Unused64;
};

class TQenPlayer : public TQenTable<TQenPlayerItem, msg::Player> {};
