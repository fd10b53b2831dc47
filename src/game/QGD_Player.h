// The actors at run time: what the game changed about each database actor (names,
// graphics, level and experience, bonuses, skills, equipment, class, commands), kept for
// the whole game and saved.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/Catalog.h"
#include "game/QGD_UnitItem.h"

class TQenAnimationGraphic;
class TQenAnimationItem;
class TQenBattlerTemplate;
class TTesselBoard;
class TTesselSheet;
class TQenItemItem;
class TQenSkillItem;

class TQengPlayerItem : public TQengUnitItem {
public:
    explicit TQengPlayerItem(int32_t id);
    ~TQengPlayerItem() override;

    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    // Counts that disagree with their blocks are cut to what the blocks hold.
    void LoadFromStream(TMemoryStream& stream) override;

    // Names and graphics.
    std::string GetName() const override;
    void SetName(const std::string& name);
    std::string GetTitle() const;
    void SetTitle(const std::string& title);
    std::string GetCharsetName() const;
    int32_t GetCharsetIndex() const;
    int32_t GetCharsetFlags() const;
    void SetCharset(const std::string& name, int32_t index, bool transparent);
    std::string GetFaceName() const;
    int32_t GetFaceIndex() const;
    void SetFace(const std::string& name, int32_t index);
    int32_t GetBattleGraphicId() const;
    void SetBattleGraphicId(int32_t id) { BattleGraphic = id; }

    // Level and experience.
    int32_t GetLevel() const { return Level; }
    int32_t GetExp() const { return Exp; }
    int32_t GetExpForLevel(int32_t level) const;
    int32_t GetExpForNextLevel() const { return GetExpForLevel(Level + 1); }
    int32_t GetMaxLevel() const;
    void GainExp(int32_t n, bool show);
    void LoseExp(int32_t n);
    void RaiseLevel(int32_t by, bool show);
    void LowerLevel(int32_t by);

    // Parameters.
    int32_t GetMaxHp() const override;
    int32_t GetMaxSp() const override;
    int32_t GetBaseAttack() const override;
    int32_t GetBaseDefense() const override;
    int32_t GetBaseSpirit() const override;
    int32_t GetBaseAgility() const override;
    int32_t GetRawAgility() const override;
    int32_t GetAttributeRank(int32_t attributeId) const override;
    int32_t GetConditionRank(int32_t conditionId) const override;
    int32_t GetConditionRankCount() const;
    int32_t GetParameterSum() const { return GetAttack() + GetDefense() + GetSpirit() + GetAgility(); }
    // p 0 max HP, 1 max SP, 2..5 attack, defence, spirit, agility.
    void ChangeParameterBonus(int32_t p, int32_t delta);
    void LowerParameterBonus(int32_t p, int32_t n) { ChangeParameterBonus(p, -n); }
    int32_t GetBattleAttack() const;

    // Skills.
    int32_t GetSkillAt(int32_t position) const;
    void LearnSkill(int32_t id);
    void ForgetSkill(int32_t id);
    bool KnowsSkill(int32_t id) const;

    // Equipment.
    int32_t GetEquipment(int32_t slot) const;
    bool CanEquip(int32_t slot, int32_t itemId) const;
    bool IsEquipped(int32_t itemId) const;
    void SetEquipmentDirect(int32_t slot, int32_t itemId);
    void ChangeEquipment(int32_t slot, int32_t itemId);
    void Unequip(int32_t slot) { ChangeEquipment(slot, 0); }
    int32_t CountEquipChoices(int32_t slot) const;
    int32_t GetEquipChoice(int32_t slot, int32_t n) const;
    void ApplyEquipmentConditions();

    // Class and battle commands.
    void ChangeJob(int32_t jobId, int32_t levelMode, int32_t skillMode, int32_t parameterMode, bool show);
    int32_t GetBattleCommand(int32_t position) const;
    void SetBattleCommandAt(int32_t position, int32_t id);
    void ChangeBattleCommand(int32_t id, bool add);

    bool CanUseItem(int32_t itemId) const override;
    // The per-step HP and SP effects of the conditions, after a step of the party.
    void ApplyStepEffects();
    void RecoverAll() override;

    // Battle properties from the equipment.
    bool HasAttackAttribute(int32_t attributeId) const override;
    int32_t GetAttackConditionChance(int32_t conditionId) const override;
    int32_t GetConditionResistance(int32_t conditionId) const override;
    double GetCriticalRate() const override;
    int32_t GetHitRate() const override;
    bool HasStrongDefense() const override { return StrongDefense; }
    bool HasPreemptive() const override;
    bool AttacksTwice() const override;
    bool AttacksAllEnemies() const override;
    bool IgnoresEvasion() const override;
    bool PreventsCritical() const override;
    bool HasRaisedEvasion() const override;
    bool HasHalfSpCost() const override;
    bool PreventsTerrainDamage() const override;
    int32_t GetAttackSpCost() const override;
    bool IsAlly(const TQengUnitItem& other) const override { return other.IsActor(); }
    bool IsActor() const override { return true; }
    bool IsEnemy() const override { return false; }
    void DecideAction() override;
    bool WeaponInUseHasAttribute(int32_t attributeId) const;
    // A strike of the weapon in use: the battle attack and that weapon's attributes.
    int32_t ComputeAttackDamage(const TQengUnitItem& target) const override;

    // Ratings of the automatic choice (auto battle).
    double RateSkill(int32_t skillId) const;
    double RateSkillOnTarget(const TQenSkillItem& skill, const TQengUnitItem& target) const;
    double RateAttackOnTarget(const TQengUnitItem& target) const;
    double RateBestAttack() const;

    // The items usable in battle, collected when the item command opens: the inventory,
    // then each equipped item that invokes a skill once more. Ids ascending, counts at most
    // 99; 0 outside the list.
    void CollectBattleItems();
    void AddBattleItem(int32_t id, int32_t n);
    int32_t GetBattleItemCount() const { return static_cast<int32_t>(BattleItemIds.size()); }
    int32_t GetBattleItemIdAt(int32_t position) const;
    int32_t GetBattleItemCountAt(int32_t position) const;

    // Battle start and the battle's own views of the actor.
    void InitForBattle();
    // The battle graphics: the pose sheets of the battle graphic set and the weapon and
    // projectile sheets of the hands, each with its mirrored copy.
    void LoadBattleGraphics();
    static int32_t GetFormationFacing(int32_t condition, int32_t k) { return condition == 3 ? k % 2 : 0; }
    int32_t GetFacingAgainstEnemies(int32_t condition, int32_t k) const;
    int32_t GetBattleFootY() const { return Y + 24; }
    // Chooses the hand of a strike; true for the first-hand pose (slot 0 only).
    bool PrepareWeaponAttack(int32_t slot);
    int32_t GetAttackAnimation() const;
    // The condition chance of the weapon in use when it names the condition, else 0.
    int32_t GetWeaponInUseConditionChance(int32_t conditionId) const;
    const TQenItemItem* GetWeaponInUse() const { return WeaponInUse(); }
    int32_t GetSecondWeaponAnimation() const;

    // The code-1 marker that stands for the database's name or title.
    static const std::string DatabaseMarker;

    std::string ActorName;
    std::string ActorTitle;
    std::string CharSetName;
    int32_t CharSetIndex = 0;
    int32_t CharSetFlags = 0;
    std::string FaceName;
    int32_t FaceIndex = 0;
    int32_t Level = 1;
    int32_t Exp = 0;
    int32_t HpBonus = 0;
    int32_t SpBonus = 0, AttackBonus = 0, DefenseBonus = 0, SpiritBonus = 0, AgilityBonus = 0;
    int32_t SkillCount = 0;
    THeapBlock Skills;  // uint16 skill ids, ascending
    std::array<uint16_t, 5> Equipment{};
    bool TwoWeapons = false, LockEquipment = false, AutoBattle = false, StrongDefense = false;
    int32_t BattleGraphic = 0;
    bool CustomCommands = false;
    std::array<int32_t, 7> BattleCommands{};
    THeapBlock SavedSkills;
    bool ClassChanging = false;
    // The hand of the current strike: 0 slot 0, 1 slot 1.
    int32_t WeaponSlot = 0;
    // The battle command last chosen in the command window (battle event conditions).
    int32_t LastCommand = 0;
    std::vector<uint16_t> BattleItemIds;
    std::vector<uint8_t> BattleItemCounts;
    // Strikes of command RepeatCommand are repeated RepeatFactor times (an event sets them).
    int32_t RepeatCommand = 0, RepeatFactor = 1;
    bool AutoBattleNow = false;
    // The battle graphics are loaded for this battle.
    bool BattleReady = false;
    // The strike in preparation: repeats, ranged flight, its return and target mode, and
    // the flight's length in ticks.
    int32_t RepeatCount = 0;
    bool Ranged = false, Returning = false;
    int32_t RangedTarget = 0;
    int32_t FlightFrames = 20;

    // Battle motion and drawing (QGD_PlayerMotion.cpp).
    static constexpr int32_t PoseCount = 32;
    // Top condition death: dead; another condition: afflicted; else back to the strike or
    // the walk back it was in, or to rest.
    void PickIdlePose() override;
    // The pose index of the battle graphic set that the action state shows; -1 for none.
    int32_t GetPoseIndex() const;
    // Every battle frame while present.
    void UpdateFrame();
    void UpdateActionInPlace();
    void UpdateActionStepForward();
    void UpdateActionMoveToTarget();
    // The walk (or jump) to the strike position and back; true on arrival.
    bool StepForward();
    bool StepBack();
    // The strike loop of states 1, 2 and 5; true when the sequence is over.
    bool UpdateStrikes();
    // The total of strikes of the sequence, before a ranged weapon's count of targets.
    int32_t GetStrikeTotal() const;
    bool UpdateStrikeFrame();
    void MoveProjectile(int32_t i, int32_t tx, int32_t ty);
    void NudgeForward();
    void PlayActionAnimation(int32_t animationId);
    void PerformSkillOrAttackOnTargets();
    void PerformOnTargets();
    bool IsUsingAnimation() const;
    bool IsAnimationDone();
    void SetPoseAnimation(int32_t animationId, int32_t mirror);
    void Draw(TTesselBoard& board, int32_t shakeX, int32_t shakeY);
    void DrawPose(TTesselBoard& board, int32_t pose, int32_t frame, int32_t x, int32_t y);
    void DrawWeapon(TTesselBoard& board, int32_t x, int32_t frame, int32_t y);
    void DrawProjectile(TTesselBoard& board, int32_t x, int32_t frame, int32_t y);
    void DrawAnimationOnSelf(TTesselBoard& board, TQenAnimationGraphic& graphic, int32_t frame);
    // The frame period of the battle graphic set, at least 1.
    int32_t GetFramePeriod() const;

    // 64 pose sheets (the 32 poses, then their mirrors) and 8 weapon sheets (weapon, its
    // mirror, projectile, its mirror, for each hand), made by the first load.
    std::vector<std::unique_ptr<TTesselSheet>> PoseSheets;
    std::vector<std::unique_ptr<TTesselSheet>> WeaponSheets;
    int32_t PoseFrame = 0;
    int32_t StrikeCount = 0, HitCount = 0;
    // One projectile per enemy, sized by the troop.
    std::vector<int32_t> ProjectileX, ProjectileY;
    std::array<int32_t, 3> TrailX{}, TrailY{};
    int32_t MoveType = 0, Afterimage = 0;
    int32_t FlightSpeed = 0;
    std::unique_ptr<TQenAnimationGraphic> PoseAnimation;
    int32_t PoseAnimationId = 0, PoseAnimationTicks = 0;
    uint8_t PoseAnimationState = 18;
    // The skill in motion was invoked by an item: its hits cost no SP.
    bool SkillCostsNoSp = false;

protected:
    bool KeepsConditionFromEquipment(int32_t conditionId) const override;

private:
    const TQenBattlerTemplate& Template() const;
    int32_t Curve(int32_t p) const;
    int32_t EquipmentSum(int32_t p) const;
    const TQenItemItem* ItemIn(int32_t slot) const;
    const TQenItemItem* WeaponInUse() const;
    bool UsableByMe(const TQenItemItem& item) const;
    bool FitsSlot(int32_t slot, const TQenItemItem& item) const;
    bool IsEquipChoice(int32_t slot, int32_t itemId) const;
    void LimitHpSp();
    void InflictArmourConditions(const TQenItemItem& item, bool all);
    void LearnFromList(int32_t oldLevel, int32_t newLevel, bool show);
    // This actor's party position, 0 when it is not in the party.
    int32_t PartyPosition() const;
    // The position on one side whose rating is highest (position 0 unless one rates above 0).
    int32_t BestTarget(bool enemies, const std::function<double(const TQengUnitItem&)>& rate) const;
};

class TQengPlayer : public TCatalogOf<TQengPlayerItem> {
public:
    TQengPlayer();
    ~TQengPlayer() override;
    // A new game: one fresh actor per database actor.
    void Reset();
    // Adds the actors the save lacks.
    void LoadFromStream(TMemoryStream& stream) override;
    TQengPlayerItem* GetActor(int32_t id) const;
    TQengPlayerItem* GetActorAt(int32_t position) const;

    // The party in battle (members in party order, k their position).
    void PlacePartyForBattle();
    void UpdateFacings();
    // After the party changed in battle: the newcomer prepared, everyone at the home
    // position of battle start; gauges stay.
    void RelayoutParty();
    void ClearMemberMarks();
    // The party side's battle animation: target a party position, -1 every member, -2
    // the screen.
    void PlayPartyAnimation(int32_t animationId, bool mirror, int32_t target);
    void StopPartyAnimation();
    // Every battle frame: members' effects, then the party animation's step.
    void UpdateBattle();

    bool Playing = false;
    int32_t AnimationId = 0;
    int32_t AnimationTarget = 0;
    int32_t AnimationTicks = 0;
    bool AnimationMirror = false;
    std::unique_ptr<TQenAnimationGraphic> AnimationGraphic;  // made on first use

private:
    // Home position of member k at battle start.
    void PlaceMember(TQengPlayerItem& actor, int32_t k);
};

extern TQengPlayer* GamePlayer;
