// Terrains, attributes and conditions: the small tables the rest of the data refers to.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "data/Catalog.h"
#include "data/QD_System.h"

// A terrain: step damage and sound, encounters, vehicle passage, bush depth, backdrop and
// battler grid.
class TQenGroundItem : public TCatalogItem {
public:
    explicit TQenGroundItem(int32_t id);
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;

    // One layer of the terrain's own backdrop.
    struct TLayer {
        std::string Name;  // file in "Frame"
        bool LoopX = false;
        bool LoopY = false;
        int32_t SpeedX = 0;
        int32_t SpeedY = 0;
    };

    int32_t Damage = 0;
    int32_t EncounterRate = 100;
    std::string Backdrop;
    bool BoatPass = false;
    bool ShipPass = false;
    bool AirshipPass = true;
    bool AirshipLand = true;
    uint8_t BushDepth = 0;
    std::unique_ptr<TQenSound> StepSound;
    bool SoundOnDamageOnly = false;
    int32_t BackdropKind = 0;  // 0 the picture, 1 the two layers
    // 1 initiative, 2 back attack, 4 surround, 8 pincer, with the chance of each.
    int32_t SpecialFlags = 0;
    std::array<int32_t, 4> SpecialChance{15, 10, 10, 5};
    int32_t Unknown45 = 0;
    int32_t GridTop = 120;
    int32_t GridInclination = 392;  // thousandths of a radian
    int32_t GridWidth = 16000;      // thousandths
    TLayer Layer1;
    bool HasLayer2 = false;
    TLayer Layer2;
};

// An attribute: an element or weapon type with a damage rate per resistance rank.
class TQenAttribItem : public TCatalogItem {
public:
    explicit TQenAttribItem(int32_t id) : TCatalogItem(id) { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    // The rate of rank 0..4 (A..E), 0 outside.
    int32_t GetRate(int32_t rank) const;

    uint8_t Kind = 0;  // 0 physical, 1 magical
    std::array<int32_t, 5> Rates{300, 200, 100, 50, 0};
};

// A condition a battler can be in. Condition 1 is death.
class TQenStatusItem : public TCatalogItem {
public:
    explicit TQenStatusItem(int32_t id) : TCatalogItem(id) { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    // Death's messages 3 and 4 are emptied whatever the file holds.
    void LoadFromStream(TMemoryStream& stream) override;

    uint8_t Kind = 0;  // 0 ends with the battle, 1 persists
    int32_t Color = 6;
    int32_t Priority = 50;
    // 0 none, 1 cannot act, 2 attacks the other side at random, 3 its own side.
    uint8_t Restriction = 0;
    std::array<int32_t, 5> Rates{100, 80, 60, 30, 0};
    int32_t HoldTurns = 0;
    int32_t RecoveryChance = 0;
    int32_t DamageCureChance = 0;
    bool AffectsAttack = false;
    bool AffectsDefence = false;
    bool AffectsSpirit = false;
    bool AffectsAgility = false;
    int32_t HitRate = 100;
    bool SealSkills = false;
    int32_t SealSkillLevel = 0;
    bool SealMagic = false;
    int32_t SealMagicLevel = 0;
    // Chunks 51 to 55; message 3 is shown when the battler already has the condition.
    std::array<std::string, 5> Messages;
    int32_t HPRate = 0;
    int32_t HPAmount = 0;
    int32_t FieldHPSteps = 0;
    int32_t FieldHPAmount = 0;
    int32_t SPRate = 0;
    int32_t SPAmount = 0;
    int32_t FieldSPSteps = 0;
    int32_t FieldSPAmount = 0;
    int32_t EffectKind = 0;  // 0 halves, 1 doubles
    bool Untouchable = false;
    bool Reflect = false;
    bool LockEquipment = false;
    int32_t BattlePose = 6;
    int32_t HPDirection = 0;  // 0 lose, 1 gain
    int32_t SPDirection = 0;
};

class TQenGround : public TQenTable<TQenGroundItem, msg::Ground> {};
class TQenAttrib : public TQenTable<TQenAttribItem, msg::Attrib> {};
class TQenStatus : public TQenTable<TQenStatusItem, msg::Status> {};
