// The event-script interpreter: a call stack of frames over copies of the command lists,
// the wait gates, and one step that runs one line of the top frame.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <functional>
#include <memory>
#include <string>

#include "data/Catalog.h"
#include "data/QD_EventScript.h"
#include "game/QGD_Links.h"
#include "game/QGD_ScriptCodes.h"
#include "game/QGD_ScriptTable.h"

// One frame of the call stack.
class TQengScriptData : public TCatalogItem {
public:
    explicit TQengScriptData(int32_t id) : TCatalogItem(id) {}
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    void LoadFromStream(TMemoryStream& stream) override;
    void SaveToStream(TMemoryStream& stream) const override;

    void EncodeScript();
    void DecodeScript();
    // The branch memory holds at least n bytes; new bytes are 255 (no case runs).
    void EnsureBranchSlots(int32_t n);
    uint8_t& Branch(int32_t indent);
    // Byte [indent] as a reference the message window may hold past this frame's end.
    TQengBranchByte BranchByte(int32_t indent);

    int32_t ScriptLength = 0;
    THeapBlock ScriptBytes;
    TQenEventScriptList Commands;
    int32_t NextLine = 0;
    int32_t EventId = 0;
    bool StartedByActionKey = false;
    int32_t BranchLength = 0;
    THeapBlock BranchBytes;

private:
    // Lives as long as this frame; a copy of the frame has its own.
    struct TLife {
        TLife() = default;
        TLife(const TLife&) {}
        TLife& operator=(const TLife&) { return *this; }
        std::shared_ptr<const bool> Token = std::make_shared<const bool>(true);
    };
    TLife Life;
};

// The call stack; the top frame is the last item.
class TQengScriptDataList : public TCatalogOf<TQengScriptData> {
public:
    TQengScriptData* GetFrame(int32_t index) const;
    TQengScriptData* Push();
    void Pop();
};

class TQengBaseScripter;
class TQengUnitItem;
class TQengPlayerItem;

class TQengBaseScripter : public TCatalogBaseItem {
public:
    static constexpr int32_t StepBudget = 10000;
    static constexpr int32_t MaxFrames = 1000;

    TQengBaseScripter() = default;
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    void LoadFromStream(TMemoryStream& stream) override;
    void SaveToStream(TMemoryStream& stream) const override;
    virtual void EndScript();

    bool IsRunning() const { return Frames.Count() > 0; }
    bool IsWaiting() const { return WaitCounter > 0; }
    TQengScriptData* TopFrame() const;
    void Start(int32_t eventId, const TQenEventScriptList& commands);
    void PushCommonEvent(int32_t id);
    TQengScriptData* PushFrame(const TQenEventScriptList& commands, int32_t eventId);
    bool ExecuteNext();
    int32_t PollKey(bool triggered) const;
    void SkipToSameIndent(TQengScriptData& frame, const TQenEventScriptLine& line);

    TQengScriptDataList Frames;
    bool MessageWait = false;
    bool EndOnEscape = false;
    bool MovementWait = false;
    bool KeyInputWait = false;
    int32_t KeyVariable = 0;
    bool DirectionMask = false, DecisionMask = false, CancelMask = false;
    int32_t WaitCounter = 0;
    bool AnyKeyWait = false;
    bool MeasureTime = false;
    int32_t TimeVariable = 0;
    int32_t ElapsedCounter = 0;
    bool DigitMask = false, OperatorMask = false, ShiftMask = false;
    bool DownMask = false, LeftMask = false, RightMask = false, UpMask = false;
    // A command is being carried out. The field's game-over check runs whole map frames
    // from inside a command; this interpreter then sits them out, so that the frame and
    // the line the command holds stay as they are.
    bool Executing = false;

protected:
    friend std::span<const TQengCommandRow> CommandRows();

    bool PassesMessageGate(TQengMessageGate gate) const;
    // Pooled lines move into the message window (the battle's strip takes one a page);
    // answers whether the frame stops.
    bool ShowPooledMessages(bool strip);
    // With the stack empty: the first ready auto-start common event, then the first map
    // event that asked to start.
    void StartPendingEvents();
    void RunCase(TQengScriptData& frame, const TQenEventScriptLine& line, uint8_t value);
    void Branch(TQengScriptData& frame, const TQenEventScriptLine& line, bool condition);
    bool EvaluateCondition(const TQengScriptData& frame, const TQenEventScriptLine& line) const;
    int32_t Operand(const TQengScriptData& frame, const TQenEventScriptLine& line) const;
    // Runs f once per target hero of an actor command (p0 0 the party, 1 actor p1, other
    // actor var[p1]), then the field scene's game-over check.
    template <class F>
    void ExecForTargetHeroes(const TQenEventScriptLine& line, F&& f);

    // The command handlers, one per row of the command table.
    // Switches, variables, inventory and flow control.
    void CmdEndEvent(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdNothing(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdSwitches(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdVariables(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdTimer(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdGold(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdItems(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdPartyMember(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdBranch(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdFirstCase(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdSecondCase(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdThirdCase(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdChoiceCase(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdJumpToLabel(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdLoopEnd(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdBreakLoop(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdEraseEvent(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdCallEvent(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdComment(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdWaitMovement(TQengScriptData& frame, const TQenEventScriptLine& line);
    // Messages, choices and number input; waits and key input.
    void CmdMessage(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdMessageOptions(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdFace(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdChoices(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdNumberInput(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdWait(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdKeyInput(TQengScriptData& frame, const TQenEventScriptLine& line);
    // Actors.
    void CmdExperience(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdLevel(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdParameters(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdSkills(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdEquipment(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdHp(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdSp(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdCondition(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdRecoverAll(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdDamage(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdRepeat(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdClass(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdBattleCommands(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdActorName(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdActorTitle(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdActorCharset(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdActorFace(TQengScriptData& frame, const TQenEventScriptLine& line);
    // System settings, permissions, teleport and escape targets.
    void CmdVehicleGraphic(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdSystemMusic(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdSystemSounds(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdSystemGraphic(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdTransitions(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdTeleportTargets(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdTeleportPermission(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdEscapeTarget(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdEscapePermission(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdSavePermission(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdMenuPermission(TQengScriptData& frame, const TQenEventScriptLine& line);
    // Handing control to another scene.
    void CmdMainMenu(TQengScriptData& frame, const TQenEventScriptLine& line);
    // Placing the party, the vehicles and the events; what stands on a cell.
    void CmdTransfer(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdStorePlace(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdTransferStored(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdToggleVehicle(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdVehiclePosition(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdEventPosition(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdSwapEvents(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdTerrainId(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdEventId(TQengScriptData& frame, const TQenEventScriptLine& line);
    // The party's transfer: requested only from a parallel interpreter, else done now.
    void Transfer(int32_t mapId, int32_t x, int32_t y, int32_t direction);
    // The party now stands on another map: the frames belong to no event any more (ending
    // them releases nothing), and the screen lets go of what it showed on the old map.
    void LeftMap();
    // Screen effects, map animations and the characters' flashes and routes.
    void CmdEraseScreen(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdShowScreen(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdTint(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdFlash(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdShake(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdPan(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdWeather(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdMapAnimation(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdHeroTransparency(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdFlashCharacter(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdMoveRoute(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdStopMovement(TQengScriptData& frame, const TQenEventScriptLine& line);
    // A timed wait of Max(1, frames) when set.
    void WaitIf(bool set, int32_t frames);
    // Pictures.
    void CmdShowPicture(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdMovePicture(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdErasePicture(TQengScriptData& frame, const TQenEventScriptLine& line);
    // The map's chip set, panorama, encounter rate and tiles.
    void CmdChipSet(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdPanorama(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdEncounterRate(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdReplaceTile(TQengScriptData& frame, const TQenEventScriptLine& line);
    // Music, sounds and movies.
    void CmdPlayMusic(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdFadeOutMusic(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdMemoriseMusic(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdPlayMemorisedMusic(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdPlaySound(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdMovie(TQengScriptData& frame, const TQenEventScriptLine& line);
    // Shop and name entry (QGD_CmdShop.cpp).
    void CmdShop(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdNameEntry(TQengScriptData& frame, const TQenEventScriptLine& line);
    // The battle command and the commands of battle event pages.
    void CmdBattle(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdCallCommon(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdFlee(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdEnemyHp(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdEnemySp(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdEnemyCondition(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdRevealEnemy(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdBattleBackground(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdBattleAnimation(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdBattleBranch(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdEndBattle(TQengScriptData& frame, const TQenEventScriptLine& line);
    // The inn, the save menu, the game over and the return to the title.
    void CmdInn(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdSaveMenu(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdGameOver(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdReturnToTitle(TQengScriptData& frame, const TQenEventScriptLine& line);

private:
    // The key variable's low byte, as its chunk stores it.
    uint8_t KeyVariableLow = 0;
    // Set while loading when the save holds the whole id (chunk 29).
    bool KeyVariableWholeRead = false;
};

// The map interpreter.
class TQengScripter : public TQengBaseScripter {
public:
    void RunMapFrame();
};

// The interpreter of one map event or common event running in parallel; its only frame
// rewinds instead of ending.
class TQengRegularScripter : public TQengBaseScripter {
public:
    void EndScript() override;
    void RunParallel();
};

// The battle interpreter, with one already-run flag for each battle event page 1..100.
class TQengBattleScripter : public TQengBaseScripter {
public:
    static constexpr int32_t PageCount = 100;

    void Clear() override;
    void EndScript() override;
    void RunBattleFrame();
    void ClearPageFlags() { PageRun.fill(0); }
    // Pushes the first battle event page of the troop that has not run and whose
    // conditions hold; mode 1 takes only turn and command pages, mode 2 only the others.
    void StartMatchingPage(int32_t troopId, int32_t mode, const TQengUnitItem* battler);

    std::array<uint8_t, PageCount> PageRun{};
};

extern TQengScripter* MapScripter;
extern TQengBattleScripter* BattleScripter;

// The ready list after the party shrank: the remembered actor ids in their order, each
// still in the party written as its new index, the others dropped, the rest -1.
void RebuildReadyList(std::array<int32_t, 5>& list, const std::array<int32_t, 5>& actorIds);

// The value a variable operation stores: 64-bit arithmetic, a zero divisor taken as 1,
// clamped to -9999999 .. 9999999.
int32_t ApplyVariableOperation(int32_t value, int32_t operation, int32_t operand);
