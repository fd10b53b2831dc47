// The battler base of actors and enemies: HP and SP, battle modifiers, conditions with
// their counters, attribute shifts, the time gauge, the chosen action, screen position,
// flash, shake and the number popup, and the battler side of the battle formulas.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "data/Catalog.h"

class TQenSkillItem;
class TTesselSheet;
class TTesselBoard;

// The full time gauge.
inline constexpr int32_t TimeGaugeMax = 300000;

// The action a battler has chosen.
class TQengUnitActItem {
public:
    enum : uint8_t { akBasic = 0, akSkill = 1, akTransform = 2, akItem = 3, akNone = 4, akDecideLater = 5 };
    enum : uint8_t {
        baAttack = 0, baDoubleAttack = 1, baDefend = 2, baObserve = 3, baCharge = 4, baSelfDestruct = 5,
        baEscape = 6, baNothing = 7, baChangeRow = 8
    };
    enum : uint8_t { tmNone = 0, tmOneActor = 1, tmAllActors = 2, tmOneEnemy = 3, tmAllEnemies = 4 };

    TQengUnitActItem() { Clear(); }
    void Clear();

    uint8_t Kind;
    uint8_t Basic;
    int32_t SkillId;
    int32_t MonsterId;
    int32_t ItemId;
    int32_t SwitchOn;
    int32_t SwitchOff;
    uint8_t TargetMode;
    int32_t TargetIndex;
};

class TQengUnitItem : public TCatalogItem {
public:
    // Poses set by the base.
    enum : uint8_t { psDead = 7, psAfflicted = 9 };

    explicit TQengUnitItem(int32_t id);
    ~TQengUnitItem() override;

    // The base describes no chunks.
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    // At battle end: the action, modifiers, shifts, charge and turn state dropped, and the
    // conditions cured that end with the battle or can recover naturally.
    void ClearBattleState();

    virtual std::string GetName() const = 0;
    virtual int32_t GetMaxHp() const = 0;
    virtual int32_t GetMaxSp() const = 0;
    virtual int32_t GetBaseAttack() const = 0;
    virtual int32_t GetBaseDefense() const = 0;
    virtual int32_t GetBaseSpirit() const = 0;
    virtual int32_t GetBaseAgility() const = 0;
    virtual int32_t GetRawAgility() const { return GetBaseAgility(); }
    virtual int32_t GetAttributeRank(int32_t attributeId) const = 0;
    virtual int32_t GetConditionRank(int32_t conditionId) const = 0;
    virtual bool HasAttackAttribute(int32_t /*attributeId*/) const { return false; }
    virtual int32_t GetAttackConditionChance(int32_t /*conditionId*/) const { return 0; }
    virtual int32_t GetConditionResistance(int32_t /*conditionId*/) const { return 0; }
    virtual double GetCriticalRate() const = 0;
    virtual int32_t GetHitRate() const = 0;
    virtual bool HasStrongDefense() const { return false; }
    virtual bool HasPreemptive() const { return false; }
    virtual bool AttacksTwice() const { return false; }
    virtual bool AttacksAllEnemies() const { return false; }
    virtual bool IgnoresEvasion() const { return false; }
    virtual bool PreventsCritical() const { return false; }
    virtual bool HasRaisedEvasion() const { return false; }
    virtual bool HasHalfSpCost() const { return false; }
    virtual bool PreventsTerrainDamage() const { return false; }
    virtual int32_t GetAttackSpCost() const { return 0; }
    virtual bool IsAlly(const TQengUnitItem& other) const = 0;
    virtual bool IsActor() const = 0;
    virtual bool IsEnemy() const = 0;
    virtual bool CanUseItem(int32_t /*itemId*/) const { return false; }
    bool CanUseSkill(int32_t skillId) const;
    // The SP a use of the skill costs: per cent of max SP halved down, or the fixed cost
    // halved up, with halved SP costs.
    int32_t GetSkillSpCost(const TQenSkillItem& skill) const;
    virtual void DecideAction() = 0;

    // HP and SP; each returns the change made. A battler at 0 HP is not healed.
    int32_t GainHp(int32_t n);
    int32_t LoseHp(int32_t n, bool kill);
    int32_t ApplyHpLoss(int32_t n, bool kill);
    int32_t LoseHpNonLethal(int32_t n);
    int32_t GainSp(int32_t n);
    int32_t LoseSp(int32_t n);
    virtual void RecoverAll();
    int32_t GetHpColor() const;
    int32_t GetSpColor() const;

    // p: 2 attack, 3 defence, 4 spirit, 5 agility.
    int32_t ChangeParameter(int32_t p, int32_t delta);
    int32_t LowerParameter(int32_t p, int32_t n) { return -ChangeParameter(p, -n); }
    int32_t GetAttack() const;
    int32_t GetDefense() const;
    int32_t GetSpirit() const;
    int32_t GetAgility() const;

    int32_t GetEffectiveAttributeRank(int32_t id) const { return GetAttributeRank(id) + GetAttributeShift(id); }
    int32_t GetAttributeShift(int32_t id) const;
    void SetAttributeShift(int32_t id, int32_t shift);
    bool ShiftAttributeDown(int32_t id);
    bool ShiftAttributeUp(int32_t id);

    int32_t GetConditionCounter(int32_t id) const;
    void SetConditionCounter(int32_t id, int32_t value);
    bool HasCondition(int32_t id) const { return GetConditionCounter(id) > 0; }
    void AddCondition(int32_t id);
    void RemoveCondition(int32_t id);
    int32_t GetTopCondition() const;
    std::string GetConditionName() const;
    int32_t GetConditionColor() const;
    void ListTopConditions();
    bool CanAct() const;
    bool IsBerserk() const;
    bool IsConfused() const;
    bool CanAcceptCommands() const { return CanAct() && !IsBerserk() && !IsConfused(); }
    bool IsIncapacitated() const;
    bool HasAutoEvade() const;
    bool HasReflect() const;
    bool IsEquipmentLocked() const;
    int32_t GetHitRateModifier() const;
    bool IsAlive() const { return Present && Hp > 0; }

    bool IsValidSkillTarget(int32_t skillId) const;
    virtual int32_t ComputeAttackDamage(const TQengUnitItem& target) const;
    int32_t ComputeSkillEffect(int32_t skillId, const TQengUnitItem& target) const;

    void StartFlash(int32_t red, int32_t green, int32_t blue, double level, int32_t frames);
    void StartShake(int32_t power, int32_t speed, int32_t frames);
    void UpdateEffects();
    void ShowText(const std::string& text);
    void ShowNumber(int32_t n, int32_t colour);
    void DrawPopup(TTesselBoard& board, int32_t offsetX, int32_t offsetY);

    void IncrementActionCount() { ++ActionCount; }
    bool MatchesTurn(int32_t a, int32_t b) const;
    int32_t GetMirrorFlag(bool follow) const;
    int32_t GetJobId() const;
    // An actor's idle pose after its conditions changed; nothing for an enemy.
    virtual void PickIdlePose() {}

    bool Present = true;
    std::unique_ptr<TQengUnitActItem> Action;
    int32_t Hp = 0;
    int32_t Sp = 0;
    int32_t AttackModifier = 0;
    int32_t DefenseModifier = 0;
    int32_t SpiritModifier = 0;
    int32_t AgilityModifier = 0;
    int32_t AttributeShiftCount = 0;
    THeapBlock AttributeShifts;  // uint16 per attribute id: the shift + 1
    int32_t ConditionCount = 0;
    THeapBlock ConditionCounters;  // uint16 per condition id
    bool Charged = false;
    int32_t Gauge = 0;
    int32_t Facing = 0;
    int32_t Ticks = 0;
    uint8_t Pose = 0;
    int32_t X = 0, Y = 0;
    int32_t HomeX = 0, HomeY = 0;
    int32_t StrikeX = 0, StrikeY = 0;
    int32_t RequestedRow = 0, Row = 0;
    int32_t PopupTimer = 0;
    std::unique_ptr<TTesselSheet> PopupSheet;
    int32_t FlashRed = 0, FlashGreen = 0, FlashBlue = 0;
    double FlashLevel = 0.0;
    int32_t FlashFrames = 0;
    int32_t ShakePower = 0, ShakeSpeed = 0;
    int32_t ShakeOffset = 0;
    int32_t ShakeFrames = 0;
    int32_t ActionCount = 0;
    uint8_t ExecutingKind = 0;
    int32_t TurnState = 0;
    int32_t JobId = -1;
    uint8_t NextPose = 0;
    bool SkillFromItem = false;
    std::array<int32_t, 5> TopConditions{};

protected:
    // The derived battlers' reactions inside the condition rules.
    virtual bool KeepsConditionFromEquipment(int32_t /*conditionId*/) const { return false; }
    // The parameter's effective value (p 2..5) after modifier and conditions.
    int32_t EffectiveParameter(int32_t p) const;
    // The normal attack's damage for an attack value and the attributes carried.
    int32_t AttackDamageWith(
        int32_t attack, const TQengUnitItem& target, const std::function<bool(int32_t)>& carries) const;
    // v halved or doubled by the afflicted conditions that act on parameter p (2..5).
    int32_t ScaleByConditions(int32_t p, int32_t v) const;
    // HP lowered by n within 0..max; at 0 the kill rule: death, or 1 HP left.
    void DropHp(int32_t n);
    void SettleZeroHp(bool kill);
    // The modifier of p 2..5, null for another p.
    int32_t* ModifierOf(int32_t p);
};

// The scene code of the system state, 0 without one.
uint8_t CurrentSceneCode();
// The attribute rule: d scaled by the target's rates for the attributes carried, the
// physical and the magical ones each at their greatest rate.
int32_t ApplyAttributeRule(int32_t d, const TQengUnitItem& target, const std::function<bool(int32_t)>& carries);
