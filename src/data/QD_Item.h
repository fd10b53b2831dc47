// Items: equipment, medicine, skill books, parameter raises, skill and switch items.
#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "data/QD_Animation2.h"
#include "data/QD_ByteTable.h"

// One record for every kind of item, with Kind telling which members matter. The members are
// public and bound to chunks by DescribeField; the small getters add the fallbacks for ids outside
// the flag tables.
class TQenItemItem : public TCatalogItem {
public:
    // The numbers are the stored values of Kind, and their order matters: the worn kinds must stay
    // together from 1 to 5. EquipSlot subtracts 1, so a helmet (4) gives slot 3, while medicine
    // (6) gives -1.
    enum : uint8_t {
        ikCommon = 0,
        ikWeapon = 1,
        ikShield = 2,
        ikArmor = 3,
        ikHelmet = 4,
        ikAccessory = 5,
        ikMedicine = 6,
        ikSkillBook = 7,
        ikParamRaise = 8,
        ikSkillItem = 9,
        ikSwitchItem = 10,
    };

    // Inside a constructor the call reaches this class's Clear, even if a derived class overrides
    // it.
    explicit TQenItemItem(int32_t id) : TCatalogItem(id) { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    void SaveToStream(TMemoryStream& stream) const override;

    // 1 (usable) outside the stored tables.
    int32_t IsUsableByActor(int32_t actorId) const { return UsableByActor.Get(actorId, 1); }
    // Position 1 stands for actors without a class, position k + 1 for class k.
    int32_t IsUsableByClass(int32_t classPosition) const { return UsableByClass.Get(classPosition, 1); }
    // Falls back on 0, so an id past the table counts as not flagged, the opposite of the
    // usability tables above.
    int32_t GetConditionFlag(int32_t conditionId) const { return Conditions.Get(conditionId, 0); }
    int32_t GetAttributeFlag(int32_t attributeId) const { return Attributes.Get(attributeId, 0); }
    // Passes the same 0 that the getter falls back on.
    void SetConditionCount(int32_t n) { Conditions.SetCount(n, 0); }
    void SetAttributeCount(int32_t n) { Attributes.SetCount(n, 0); }

    // 0 weapon, 1 shield, 2 armour, 3 helmet, 4 accessory; -1 for what is not worn.
    int32_t EquipSlot() const { return Kind >= ikWeapon && Kind <= ikAccessory ? Kind - 1 : -1; }
    bool IsWeapon() const { return Kind == ikWeapon; }
    // Covers slots 1 to 4; the weapon in slot 0 is left out.
    bool IsArmor() const { return Kind >= ikShield && Kind <= ikAccessory; }
    // Kind is tested too, so a TwoHanded value on a shield has no effect here.
    bool IsTwoHandedWeapon() const { return IsWeapon() && TwoHanded == 1; }

    std::string Description;
    // This and the plain members below get their first values from Clear.
    uint8_t Kind;
    int32_t Price;
    int32_t Uses;  // 0 unlimited
    int32_t AttackBonus;
    int32_t DefenseBonus;
    int32_t SpiritBonus;
    int32_t AgilityBonus;
    uint8_t TwoHanded;
    int32_t AttackSpCost;
    int32_t HitRate;  // per cent; -1 counts as 90
    int32_t CriticalBonus;
    int32_t AnimationId;
    bool Preemptive;
    bool AttacksTwice;
    bool AttacksAll;
    bool IgnoresEvasion;
    bool PreventsCriticals;
    bool RaisesEvasion;
    bool HalvesSpCost;
    bool NoTerrainDamage;
    bool Cursed;
    uint8_t MedicineScope;  // 0 one member, 1 the whole party
    int32_t HpRatePercent;
    int32_t HpAmount;
    int32_t SpRatePercent;
    int32_t SpAmount;
    bool FieldOnly;
    bool OnlyDeadTargets;
    int32_t MaxHpRaise;
    int32_t MaxSpRaise;
    int32_t AttackRaise;
    int32_t DefenseRaise;
    int32_t SpiritRaise;
    int32_t AgilityRaise;
    uint8_t SkillWithItemName;
    int32_t SkillId;
    int32_t SwitchId;
    bool SwitchInField;
    bool SwitchInBattle;
    TQenByteTable UsableByActor;  // chunks 61, 62
    TQenByteTable Conditions;  // chunks 63, 64
    TQenByteTable Attributes;  // chunks 65, 66
    int32_t ConditionChance;
    int32_t ConditionMode;
    int32_t Unused69;
    TQenCBAData BattleData;
    bool InvokesSkill;
    // Indexed by position, not class number: class 3 is found at position 4.
    TQenByteTable UsableByClass;  // chunks 72, 73
    int32_t RangedReturns;
    int32_t RangedTargetMode;
};

class TQenItem : public TQenTable<TQenItemItem, msg::Item> {};
