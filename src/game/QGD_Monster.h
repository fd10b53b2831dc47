// The enemies of a battle: the troop built from a monster group, each enemy a battler
// whose parameters come from its monster record, with its pictures, action choice,
// transformation and rewards. Enemies live for one battle and are never saved.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "data/Catalog.h"
#include "game/QGD_UnitItem.h"

class TQenMonsterItem;
class TQenMonsterActItem;

class TQengMonsterItem : public TQengUnitItem {
public:
    explicit TQengMonsterItem(int32_t id);
    ~TQengMonsterItem() override;

    void Clear() override;
    void SetupMonster(int32_t monsterId);
    void TransformInto(int32_t monsterId);

    std::string GetName() const override;
    int32_t GetMaxHp() const override;
    int32_t GetMaxSp() const override;
    int32_t GetBaseAttack() const override;
    int32_t GetBaseDefense() const override;
    int32_t GetBaseSpirit() const override;
    int32_t GetBaseAgility() const override;
    int32_t GetAttributeRank(int32_t attributeId) const override;
    int32_t GetConditionRank(int32_t conditionId) const override;
    double GetCriticalRate() const override;
    int32_t GetHitRate() const override;
    bool IsAlly(const TQengUnitItem& other) const override { return other.IsEnemy(); }
    bool IsActor() const override { return false; }
    bool IsEnemy() const override { return true; }
    void DecideAction() override;

    int32_t GetExp() const;
    int32_t GetGold() const;
    int32_t GetDropItem() const;
    int32_t GetDropChance() const;

    void UpdateFrame();
    void StartDamageBlink(int32_t frames) { BlinkTimer = frames; }
    void StartFadeOut() { FadeTimer = 36; }
    void StartVanish() { VanishTimer = 20; }
    bool IsVisible() const { return IsAlive() || FadeTimer > 0 || VanishTimer > 0; }
    int32_t GetDrawOrderKey() const;
    // The facing for the battle condition and k, the position among the present enemies.
    int32_t ChooseFacing(int32_t condition, int32_t k) const;
    // The opacity, zoom and bob of this frame's picture; false when it is not drawn.
    struct TDrawState {
        int32_t Opacity;
        double Zoom;
        int32_t Bob;
    };
    bool GetDrawState(TDrawState& state) const;
    void Draw(TTesselBoard& board, int32_t shakeX, int32_t shakeY);

    int32_t MonsterId = 0;
    std::unique_ptr<TTesselSheet> Picture;
    std::unique_ptr<TTesselSheet> MirroredPicture;
    int32_t BlinkTimer = 0;
    int32_t FadeTimer = 0;
    int32_t VanishTimer = 0;

private:
    const TQenMonsterItem& Record() const;
    void LoadPictures();
    bool ActionConditionHolds(const TQenMonsterActItem& entry) const;
    void FillAction(const TQenMonsterActItem& entry);
    int32_t RandomLivingActor() const;
};

class TQenAnimationGraphic;

class TQengMonster : public TCatalogOf<TQengMonsterItem> {
public:
    TQengMonster();
    ~TQengMonster() override;
    // Enemies freed, no troop, the animation stopped.
    void Clear();
    TQengMonsterItem* GetMonster(int32_t position) const;
    // Builds the troop of the group for the battle scene's set-up; returns the battle
    // condition after its correction.
    int32_t SetupTroop(int32_t groupId);
    void UpdateFacing();
    void PlayAnimation(int32_t animationId, bool mirror, int32_t target);
    void UpdateFrame();
    int32_t GetAverageAgility() const;
    int32_t CountAlive() const;
    void ResetTurnCounters();

    bool Playing = false;
    int32_t AnimationId = 0;
    int32_t AnimationTarget = 0;
    int32_t AnimationTicks = 0;
    bool AnimationMirror = false;
    std::unique_ptr<TQenAnimationGraphic> AnimationGraphic;
    int32_t TroopId = 0;
    // The battle condition in force after the troop's correction.
    int32_t Condition = 0;

private:
    int32_t PresentBefore(int32_t index) const;
    void StepAnimation();
};

extern TQengMonster* BattleMonsters;

// One tick of a side's battle animation on the side's units (target a position, -1 all,
// -2 the screen): screen and unit flashes, shakes and timing sounds. False once it ended.
bool StepSideAnimation(TQenAnimationGraphic& graphic, int32_t ticks, int32_t target, int32_t count,
    const std::function<TQengUnitItem&(int32_t)>& unitAt);
