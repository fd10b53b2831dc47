// The battle scene: the party against one troop, paced by time gauges. The flow and the
// gauges (QS_Battle.cpp), the windows and command input (QS_BattleWindows.cpp), action
// execution and hits (QS_BattleActions.cpp), drawing (QS_BattleDraw.cpp) and the end of a
// battle with its events (QS_BattleEnd.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/QGD_Links.h"
#include "graphics/TesselSheet.h"
#include "platform/SysUtils.h"
#include "scenes/QS_Scene.h"
#include "scenes/QS_Window.h"

class TQengPanorama;
class TQengUnitItem;
class TQengPlayerItem;
class TQenItemItem;
class TQenItemWindow;
class TQenSkillItem;
class TQenSkillWindow;

// Ends a battle; unwinds every nested loop up to the scene's update.
class EQenBattleEnd : public Exception {
public:
    EQenBattleEnd() : Exception("battle end") {}
};

// The enemies that can be targeted, in troop order, with the condition line of the one
// under the cursor. The list is as long as the troop; a window shows four rows and scrolls.
class TQenBattleMonsterWindow : public TQenWindow {
public:
    TQenBattleMonsterWindow();
    void DrawItem(int32_t x, int32_t y, int32_t index) override;
    void Hide() override;
    void Setup();
    void RefreshTargets();
    void Rebuild();
    int32_t GetSelectedEnemy() const;
    bool HasConditions() const;
    void DrawConditions();

    std::vector<int32_t> Targets;
    std::unique_ptr<TQenWindow> ConditionWindow;
};

// The party panel: names, conditions, HP and SP, time gauges; its update is the gauge tick.
class TQenBattleStatusWindow : public TQenWindow {
public:
    void MoveCursor() override;
    void Update() override;
    void Draw() override;
    void Setup();
    void DrawRows();
    int32_t FindAutoActor() const;
    void AdvanceEnemyGauges(int32_t sum);

    bool ReturnRequest = false;
    int32_t LastFlashed = -1;
    int32_t RowTop = 8;
};

// One actor's battle commands and the row change.
class TQenCommandWindow2 : public TQenWindow {
public:
    void DrawItem(int32_t x, int32_t y, int32_t index) override;
    void Update() override;

    int32_t ActorId = 0;
};

// The four-line band at the top (only line 0 lies inside the window).
class TQenBattleMessageWindow : public TQenWindow {
public:
    void Refresh() override;
    void Clear();
    void SetLine(int32_t line, const std::string& text);

    std::array<std::string, 4> Lines;
};

class TQenBattleScene : public TQenScene, public TQengBattleLink {
public:
    TQenBattleScene();
    ~TQenBattleScene() override;

    void Reset() override;
    void Update() override;
    void Draw() override;

    // The battle link.
    int32_t Condition() const override { return BattleCondition; }
    int32_t Formation() const override { return BattleFormation; }
    int32_t TerrainId() const override { return Terrain; }
    bool FirstStrike() const override { return Strike; }
    bool EnemyGaugesEnabled() const override { return GaugesEnabled; }
    int32_t LastResult() const override { return Result; }
    std::array<int32_t, 5>& ReadyList() override { return Ready; }
    void PartyChanged(bool added) override;
    void DisableBattleEvents() override { BattleEventsEnabled = false; }
    void SetupBattle(int32_t troopId, int32_t formation, int32_t condition, const std::string& backdrop,
        int32_t terrainId, int32_t escape, int32_t defeat, bool firstStrike, bool byEvent) override
    {
        TroopId = troopId;
        BattleFormation = formation;
        BattleCondition = condition;
        BackdropName = backdrop;
        Terrain = terrainId;
        EscapeAllowed = escape != 0;
        DefeatContinues = defeat != 0;
        Strike = firstStrike;
        StartedByEvent = byEvent;
        ResultRef = {};
    }
    void SetCondition(int32_t condition) override { BattleCondition = condition; }
    void SetScreenWasDark(bool value) override { ScreenWasDark = value; }
    void SetResultRef(const TQengBranchByte& byte) override { ResultRef = byte; }
    bool EscapeIsAllowed() const override { return EscapeAllowed; }
    void SetEscapeChance(int32_t percent) override { EscapeChance = percent; }
    void SetEnemyGaugesEnabled(bool on) override { GaugesEnabled = on; }
    void ForceEscape(TQengUnitItem& battler) override { ExecuteEscape(battler); }
    void ChangeBackdrop(const std::string& name) override
    {
        BackdropName = name;
        Terrain = 0;
        LoadBackdrop();
    }
    TLastAction LastAction() const override { return {LastTargetMode, LastTargetIndex, LastActorId}; }
    [[noreturn]] void AbortBattle() override { Abort(); }
    void FadeOut(int32_t step) override { TQenScene::FadeOut(step); }
    bool InVictory() const override { return EndState == 2; }

    // Flow (QS_Battle.cpp).
    void UpdateFrame();
    void RunFrame(bool input);
    void Wait(int32_t minimum, int32_t maximum);
    void SetPhase(int32_t phase);
    void SetReadyActor(int32_t slot, int32_t position) { Ready[slot] = position; }
    int32_t GetReadyActor(int32_t slot) const { return Ready[slot]; }
    void QueueActor(int32_t position);
    void QueueEnemy(int32_t index);
    void ExecuteNextAction();
    bool CanPartyEscape() const;
    bool CanActorEscape() const;
    void StartBattle();
    void ResumeTimeGauges();
    void OpenPartyCommand();
    void WritePartyCommandEscapeRow();
    bool AnimationPlaying() const;
    int32_t Layout() const;
    bool SmallWindows() const;
    void RemoveFromReadyList(int32_t position);
    int32_t ComputeEscapeChance() const;

    // Windows and command input (QS_BattleWindows.cpp).
    void OpenActorCommands(int32_t actorId, int32_t x, int32_t y);
    void OpenSelectedActorCommands();
    void BeginActorInput(int32_t position);
    void SlideWindows(bool out);
    void SetManualBattle();
    void SetAutoBattle();
    bool ChooseEnemyTarget();
    bool ChooseAllyTarget();
    // What a decision in a skill or item list came to: the choice made, the entry refused
    // (the buzzer), or the target choice cancelled and the list opened again.
    enum class TListChoice { Chosen, Refused, Again };
    // The frames of a skill or item list until decide makes the choice (true) or cancel
    // ends it (false); either way the list is hidden.
    bool ChooseFromList(TQenWindow& list, const std::function<TListChoice()>& decide);
    bool ChooseSkill(int32_t commandId);
    bool ChooseSkillTarget(const TQenSkillItem& skill);
    bool ChooseItemTarget(const TQenItemItem& item);
    bool ChooseItem();
    void SelectActor(int32_t position);

    // Actions (QS_BattleActions.cpp).
    bool ExecuteAction(TQengUnitItem& battler);
    void UpdateConditionsTurn(TQengUnitItem& unit);
    void TickAllConditions(TQengUnitItem* last);
    bool RetargetIfDead(TQengUnitItem& battler) override;
    void ExecuteBasicAction(TQengUnitItem& battler);
    void ExecuteAttack(TQengUnitItem& battler);
    void AttackTarget(TQengUnitItem& attacker, TQengUnitItem& target);
    void ActorAttackTarget(TQengPlayerItem& actor, TQengUnitItem& target) override;
    // An actor's attack or skill begins its motion: stepping forward, movement, facing and
    // strike position.
    void PrepareActorMotion(TQengPlayerItem& actor);
    void ResolveHit(TQengUnitItem& attacker, TQengUnitItem& target, bool actorStrike);
    void SelfDestruct(TQengUnitItem& enemy);
    void ExecuteEscape(TQengUnitItem& battler);
    bool DealDamage(TQengUnitItem& target, int32_t amount, int32_t hit, int32_t cureTenths, int32_t popup);
    void KillUnit(TQengUnitItem& unit);
    void CureOnDamage(TQengUnitItem& unit);
    void ShowMiss(TQengUnitItem& target);
    void ClearMessageLines();
    void ShowEnemyText(const std::string& text);
    void UnstickIfNobodyCanAct();

    // Skills, items and the effect primitives (QS_BattleSkills.cpp). Each primitive rolls
    // its percent and answers whether it took effect.
    void ExecuteSkill(TQengUnitItem& battler);
    void ExecuteItemSkill(TQengUnitItem& battler);
    void ApplySkill(TQengUnitItem& user);
    void PlaySkillAnimation(TQengUnitItem& user) override;
    bool PlayReflectedAnimation(TQengUnitItem& user) override;
    void ApplySkillToTargets(TQengUnitItem& user) override;
    void ApplySkillEffect(TQengUnitItem& user, TQengUnitItem& target);
    void ExecuteItem(TQengUnitItem& battler);
    void ApplyMedicine(TQengUnitItem& user, TQengUnitItem& target);
    bool HealHp(TQengUnitItem& target, int32_t amount, int32_t percent);
    // Parameters: 1 SP, 2 attack, 3 defence, 4 spirit, 5 agility.
    bool DrainParameter(TQengUnitItem& target, int32_t parameter, int32_t percent, int32_t amount);
    bool RaiseParameter(TQengUnitItem& target, int32_t parameter, int32_t percent, int32_t amount);
    bool AbsorbHp(TQengUnitItem& user, TQengUnitItem& target, int32_t percent, int32_t amount);
    bool AbsorbSp(TQengUnitItem& user, TQengUnitItem& target, int32_t percent, int32_t amount);
    bool InflictCondition(TQengUnitItem& target, int32_t id, int32_t percent);
    bool CureCondition(TQengUnitItem& target, int32_t id, int32_t percent);
    bool LowerAttributeRank(TQengUnitItem& target, int32_t id, int32_t percent);
    bool RaiseAttributeRank(TQengUnitItem& target, int32_t id, int32_t percent);

    // Drawing (QS_BattleDraw.cpp).
    void LoadBackdrop();

    // The end (QS_BattleEnd.cpp).
    void CheckBattleOver();
    void Victory();
    void Defeat();
    void ShowMessagePool();
    void BeginEscape();
    bool TryEscape();
    void FinishEscape();
    [[noreturn]] void EndBattle(int32_t result);
    [[noreturn]] void Abort() { EndBattle(3); }
    void RunBattleEvents(TQengUnitItem* battler, int32_t timing) override;

    // Set-up parameters.
    int32_t TroopId = 0;
    std::string BackdropName;
    bool EscapeAllowed = true;
    bool DefeatContinues = false;
    bool Strike = false;
    // The starting frame's branch byte; gone with the frame.
    TQengBranchByte ResultRef;
    int32_t BattleFormation = 0;
    int32_t BattleCondition = 0;
    int32_t Terrain = 0;
    bool StartedByEvent = false;

    TTesselSheet Backdrop;
    int32_t Phase = 0;
    bool Started = false;
    std::unique_ptr<TQenBattleStatusWindow> StatusWindow;
    std::unique_ptr<TQenWindow> PartyCommandWindow;
    std::unique_ptr<TQenCommandWindow2> ActorCommandWindow;
    std::unique_ptr<TQenSkillWindow> SkillWindow;
    std::unique_ptr<TQenItemWindow> ItemWindow;
    std::unique_ptr<TQenBattleStatusWindow> AllyTargetWindow;
    std::unique_ptr<TQenBattleMonsterWindow> EnemyTargetWindow;
    std::unique_ptr<TQenBattleMessageWindow> MessageBand;
    int32_t MessageLine = 0;
    int32_t SelectedActorIndex = -1;
    TQengPlayerItem* SelectedActor = nullptr;
    int32_t ItemTopRow = 0, ItemCursor = 0;
    int32_t EscapeChance = 0;
    std::vector<TQengUnitItem*> ActionQueue;
    bool ScreenWasDark = false;
    std::array<int32_t, 5> Ready{-1, -1, -1, -1, -1};
    bool TargetChoosing = false;
    int32_t EndState = 0;
    int32_t EndCountdown = 0;
    bool DefeatPending = false, VictoryPending = false;
    int32_t TargetCursorX = 0, TargetCursorY = 0;
    std::unique_ptr<TQengPanorama> BackdropPanorama, BackdropOverlay;
    bool AutoBattleChosen = false;
    uint8_t LastTargetMode = 0;
    int32_t LastTargetIndex = -1, LastActorId = 0;
    bool BattleEventsEnabled = true;
    bool GaugesEnabled = true;
    bool CancelHeld = false;
    // The result of the last battle (the battle link's answer).
    int32_t Result = 0;
    // A reflected skill: its caster, the target mode on the caster's side, and whether a
    // skill animation started that a reflection may follow.
    TQengUnitItem* ReflectCaster = nullptr;
    uint8_t ReflectTargetMode = 0;
    bool SkillAnimationStarted = false;

private:
    void ExecuteSkillAction(TQengUnitItem& battler, bool withName);
    // The effects on the targets, or on the reflected side with the caster as the user.
    void ApplyEffects(TQengUnitItem& user);
    void RunSwitchSkill(TQengUnitItem& user, const TQenSkillItem& skill, bool sound);
};

extern TQenBattleScene* BattleScene;

// The draw order: ascending key, larger index first on equal keys, then enemies before
// actors, so that equal records keep one order.
struct TOrder {
    int32_t Index;
    int32_t Key;
    int32_t Kind;  // 0 enemy, 1 actor
};
bool CompareOrders(const TOrder& a, const TOrder& b);
