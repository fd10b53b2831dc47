// Skills: abilities that actors learn and battlers use.
#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "data/QD_Animation2.h"
#include "data/QD_ByteTable.h"
#include "data/QD_System.h"

class TQenSkillItem : public TCatalogItem {
public:
    // IsNormalKind relies on skSwitch being the highest value: a stored 5 is above 3 and counts as
    // normal. A new special kind would need that test changed as well.
    enum : uint8_t { skNormal = 0, skTeleport = 1, skEscape = 2, skSwitch = 3 };

    explicit TQenSkillItem(int32_t id) : TCatalogItem(id) { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    void SaveToStream(TMemoryStream& stream) const override;

    // Kinds above 3 count as normal.
    bool IsNormalKind() const { return Kind == skNormal || Kind > skSwitch; }
    // The fallback 0 is also what SetConditionCount and the trimming in SaveToStream use. The
    // three must agree, or flags would read differently after a save.
    int32_t GetConditionFlag(int32_t conditionId) const { return Conditions.Get(conditionId, 0); }
    int32_t GetAttributeFlag(int32_t attributeId) const { return Attributes.Get(attributeId, 0); }
    void SetConditionCount(int32_t n) { Conditions.SetCount(n, 0); }
    void SetAttributeCount(int32_t n) { Attributes.SetCount(n, 0); }

    std::string Description;
    std::string Unused3;
    std::string Unused4;
    int32_t FailureMessage;  // 3: evaded like an attack
    // Described with a fixed size of one byte, as Scope is; a wider type would be only partly
    // filled on loading.
    uint8_t Kind;
    int32_t SpCost;
    uint8_t Scope;  // 0 one enemy, 1 all enemies, 2 the user, 3 one ally, 4 all allies
    int32_t SwitchId;
    int32_t AnimationId;
    TQenSound Sound;
    bool UsableInField;
    bool UsableInBattle;
    int32_t AttackInfluence;
    int32_t SpiritInfluence;
    int32_t Variance;
    int32_t Power;
    int32_t SuccessRate;
    bool AffectsHp;
    bool AffectsSp;
    bool AffectsAttack;
    bool AffectsDefense;
    bool AffectsSpirit;
    bool AffectsAgility;
    bool Absorbs;
    bool IgnoresDefense;
    // Saving a skill may shorten this table and the next, so read them through the getters, which
    // also answer for ids beyond the end.
    TQenByteTable Conditions;  // chunks 41, 42
    TQenByteTable Attributes;  // chunks 43, 44
    bool ShiftsAttributeRank;
    int32_t SpCostInPercent;
    int32_t SpCostPercent;
    int32_t ConditionMode;  // 0 as set, other values invert
    bool Unused39;
    TQenCBAData BattleData;
    int32_t Unused49;
};

class TQenSkill : public TQenTable<TQenSkillItem, msg::Skill> {};
