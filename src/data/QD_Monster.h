// Monsters: enemy types with their picture, parameters, rewards, ranks and actions.
#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "data/QD_ByteTable.h"

// One action a monster chooses from in battle.
class TQenMonsterActItem : public TCatalogItem {
public:
    explicit TQenMonsterActItem(int32_t id) : TCatalogItem(id) { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;

    uint8_t Kind;  // 0 basic action, 1 skill, 2 transformation
    uint8_t BasicAction;
    int32_t SkillId;
    int32_t TransformInto;
    uint8_t ConditionType;  // 0..7
    int32_t ConditionA;
    int32_t ConditionB;
    int32_t ConditionSwitch;
    bool SwitchOnAfter;
    int32_t SwitchOnId;
    bool SwitchOffAfter;
    int32_t SwitchOffId;
    int32_t Rating;
};

class TQenMonsterAct : public TCatalogOf<TQenMonsterActItem> {};

class TQenMonsterItem : public TCatalogItem {
public:
    explicit TQenMonsterItem(int32_t id) : TCatalogItem(id) { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    void SaveToStream(TMemoryStream& stream) const override;

    // A missing condition counts as rank B (1), a missing attribute as C (2).
    int32_t GetConditionRank(int32_t conditionId) const { return ConditionRanks.Get(conditionId, 1); }
    int32_t GetAttributeRank(int32_t attributeId) const { return AttributeRanks.Get(attributeId, 2); }
    void SetConditionCount(int32_t n) { ConditionRanks.SetCount(n, 1); }
    void SetAttributeCount(int32_t n) { AttributeRanks.SetCount(n, 2); }

    std::string PictureName;  // in "Monster"
    int32_t Hue;  // degrees
    int32_t MaxHp;
    int32_t MaxSp;
    int32_t Attack;
    int32_t Defense;
    int32_t Spirit;
    int32_t Agility;
    bool Transparent;
    int32_t Exp;
    int32_t Gold;
    int32_t DropItemId;  // 0 none
    int32_t DropChance;
    bool CriticalHits;
    int32_t CriticalChance;  // 1 in n
    bool MissesOften;
    bool Flies;
    TQenByteTable ConditionRanks;  // chunks 31, 32
    TQenByteTable AttributeRanks;  // chunks 33, 34
    TQenMonsterAct Actions;
};

class TQenMonster : public TQenTable<TQenMonsterItem, msg::Monster> {};
