// The event-script interpreter: a call stack of frames over copies of the command lists,
// the wait gates, and one step that runs one line of the top frame.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "data/Catalog.h"
#include "data/QD_EventScript.h"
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

    int32_t ScriptLength = 0;
    THeapBlock ScriptBytes;
    TQenEventScriptList Commands;
    int32_t NextLine = 0;
    int32_t EventId = 0;
    bool StartedByActionKey = false;
    int32_t BranchLength = 0;
    THeapBlock BranchBytes;
};

// The call stack; the top frame is the last item.
class TQengScriptDataList : public TCatalogOf<TQengScriptData> {
public:
    TQengScriptData* GetFrame(int32_t index) const;
    TQengScriptData* Push();
    void Pop();
};

// Links to the parts of the game the interpreter drives that live elsewhere (map events
// and characters, the message window, the scenes). Unset links answer neutrally.
class TQengBaseScripter;
class TQengUnitItem;

struct TQengScriptHooks {
    // The message window is shown (in any state); closing and its continuation flag on.
    std::function<bool()> MessageShown;
    std::function<bool()> MessageContinues;
    // The message window runs its closing animation.
    std::function<bool()> MessageClosing;
    // Map events by id: exists (a missing one raises the event message), active, erase,
    // and the release at the end of its page (facing back, halted flag cleared).
    std::function<bool(int32_t)> EventExists;
    std::function<bool(int32_t)> EventActive;
    std::function<void(int32_t)> EraseEvent;
    std::function<void(int32_t)> ReleaseEvent;
    // Some character of the map runs a custom move route that has not finished.
    std::function<bool()> MoveRoutesRunning;
    // Character queries by subject id (10001 party ... 10005 the frame's event):
    // 0 map id, 1 x, 2 y, 3 keypad direction, 4 screen x, 5 screen y; and its facing
    // 0 up .. 3 left.
    std::function<int32_t(int32_t subject, int32_t what)> CharacterValue;
    // The party is aboard vehicle 0 boat, 1 ship, 2 airship.
    std::function<bool(int32_t)> PartyAboard;
    // The map save counter of the party equals the current map's.
    std::function<bool()> SaveCounterMatches;
    // The field scene's game-over check after a party change.
    std::function<void()> CheckGameOver;
    // Field runner: the battle scene's EnemyGaugesEnabled (unset: on); pooled messages
    // shown, answering whether the frame stops; the pending auto-start common event and
    // requested map event pushed when the stack is empty; the party boarding or getting
    // off a vehicle, or the airship rising or descending.
    std::function<bool()> EnemyGaugesEnabled;
    std::function<bool(TQengBaseScripter&)> ShowPooledMessages;
    std::function<void(TQengBaseScripter&)> StartPendingEvents;
    std::function<bool()> PartyBusy;
    // Test play's F10: the message window closes and the party's custom route ends.
    std::function<void()> AbortPage;
    // The result the last battle wrote (0 victory, 1 escape, 2 defeat, 3 ended).
    std::function<int32_t()> LastBattleResult;
    // The battle command a hero chose last (its LastCommand), by actor id.
    std::function<int32_t(int32_t)> HeroLastCommand;
    // In battle: the battle scene's ready list (party indices, -1 empty), and what it
    // does once the party changed (relayout on an add; on a loss the status window set up
    // again and the command selection restarted).
    std::function<std::array<int32_t, 5>*()> BattleReadyList;
    std::function<void(bool added)> BattlePartyChanged;
    // A battle step waited: the battle scene's BattleEventsEnabled goes off.
    std::function<void()> DisableBattleEvents;
};

TQengScriptHooks& ScriptHooks();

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

protected:
    friend const TQengCommandRow* FindCommandRow(int32_t code);

    bool PassesMessageGate(TQengMessageGate gate) const;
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
    // Waits and key input.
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
    void CmdClass(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdBattleCommands(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdActorName(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdActorTitle(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdActorCharset(TQengScriptData& frame, const TQenEventScriptLine& line);
    void CmdActorFace(TQengScriptData& frame, const TQenEventScriptLine& line);

private:
    // The key variable's low byte, as its chunk stores it.
    uint8_t KeyVariableLow = 0;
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
