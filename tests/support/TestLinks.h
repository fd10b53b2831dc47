// Links for the game-state tests, each a null link with the few answers a test needs: the
// message link keeps the pool, answers the window's state from its fields and records what
// messages, choices and number inputs put into it; the battle link has set-up values and
// records a battle's set-up; the field link records transfers, screen changes, battle
// starts and inn rests. Installed while the object lives.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "data/QD_DataBase.h"
#include "data/QD_Map.h"
#include "data/QD_System.h"
#include "game/QGD_Links.h"

// A test steers the window by setting the public fields and then reads back what the game put in.
// Close hides the window and counts, but leaves the contents in place, so they can still be
// checked until the next Open.
class TTestMessageLink : public TQengNullMessageLink {
public:
    bool IsShown() const override { return Shown; }
    bool IsClosing() const override { return Closing; }
    // Continuation counts only while the window is closing; setting it alone changes no answer.
    bool Continues() const override { return Closing && Continuation; }
    bool CloseRequestedNow() const override { return CloseRequested; }
    // Opening resets what the window held, as the real one does.
    void Open(bool strip) override
    {
        Shown = true;
        Closing = false;
        Strip = strip;
        Lines.clear();
        Choices.clear();
        // Pool and Price are not reset here: pool lines queued before the window opens have to
        // survive the opening.
        CancelValue = NumberDigits = NumberVariable = 0;
        Result = {};
        InnFlag = false;
        ++Opens;
    }
    void AddLine(const std::string& text) override
    {
        // Lines past MaxLines are dropped without a sign, so a test of overflowing text sees a
        // full window and not an error.
        if (LineCount() < MaxLines)
            Lines.push_back(text);
    }
    int32_t LineCount() const override { return static_cast<int32_t>(Lines.size()); }
    void Close() override
    {
        Shown = false;
        ++Closes;
    }
    void AddChoice(const std::string& text) override
    {
        // A choice is kept twice: bare in Choices, and indented by two spaces as a line of the
        // window. It therefore uses up a line; in a full window the line is dropped while Choices
        // still grows.
        Choices.push_back(text);
        AddLine("  " + text);
    }
    void SetCancelValue(int32_t value) override { CancelValue = value; }
    void SetChoiceResult(const TQengBranchByte& byte) override { Result = byte; }
    void SetNumberInput(int32_t digits, int32_t variable) override
    {
        NumberDigits = digits;
        NumberVariable = variable;
    }
    void AddPoolLine(const std::string& text) override { Pool.push_back(text); }
    int32_t PoolCount() const override { return static_cast<int32_t>(Pool.size()); }
    std::string TakePoolLine() override
    {
        // Lines leave in the order they were added. The pool must not be empty, since front of an
        // empty deque is undefined; ask PoolCount first.
        std::string line = Pool.front();
        Pool.pop_front();
        return line;
    }
    void SetInn(bool on, int32_t price) override
    {
        InnFlag = on;
        Price = price;
    }
    bool InnPending() const override { return InnFlag; }
    int32_t InnPrice() const override { return Price; }
    TQengBranchByte ChoiceResult() const override { return Result; }

    bool Shown = false, Closing = false, Continuation = false, CloseRequested = false, Strip = false;
    int32_t Opens = 0, Closes = 0;
    std::vector<std::string> Lines, Choices;
    int32_t CancelValue = 0, NumberDigits = 0, NumberVariable = 0;
    TQengBranchByte Result;
    std::deque<std::string> Pool;
    bool InnFlag = false;
    int32_t Price = 0;
};

// Answers come from plain fields that a test may preset, and SetupBattle overwrites the same
// fields, so Condition, Formation, TerrainId and FirstStrike afterwards report the battle that was
// set up.
class TTestBattleLink : public TQengNullBattleLink {
public:
    int32_t Condition() const override { return BattleCondition; }
    int32_t Formation() const override { return BattleFormation; }
    int32_t TerrainId() const override { return Terrain; }
    bool FirstStrike() const override { return Strike; }
    bool EnemyGaugesEnabled() const override { return GaugesEnabled; }
    int32_t LastResult() const override { return Result; }
    // Handed out by reference, so what the caller writes lands in Ready, where a test can read it.
    std::array<int32_t, 5>& ReadyList() override { return Ready; }
    void PartyChanged(bool added) override { Changes.push_back(added); }
    void DisableBattleEvents() override { EventsEnabled = false; }
    void SetupBattle(int32_t troopId, int32_t formation, int32_t condition, const std::string& backdrop,
        int32_t terrainId, int32_t escape, int32_t defeat, bool firstStrike, bool byEvent) override
    {
        Troop = troopId;
        Escape = escape;
        Defeat = defeat;
        ByEvent = byEvent;
        // Each set-up clears the branch byte, so SetResultRef has to come after SetupBattle for
        // its value to stay.
        ResultRef = {};
        BattleFormation = formation;
        BattleCondition = condition;
        Backdrop = backdrop;
        Terrain = terrainId;
        Strike = firstStrike;
        ++Setups;
    }
    void SetCondition(int32_t condition) override { BattleCondition = condition; }
    void SetScreenWasDark(bool value) override { ScreenWasDark = value; }
    void SetResultRef(const TQengBranchByte& byte) override { ResultRef = byte; }
    bool EscapeIsAllowed() const override { return EscapeAllowed; }
    void SetEscapeChance(int32_t percent) override { EscapeChance = percent; }
    void SetEnemyGaugesEnabled(bool on) override { GaugesEnabled = on; }
    // The flight itself is the battle scene's: here it is only recorded.
    void ForceEscape(TQengUnitItem& battler) override { Fled.push_back(&battler); }
    void ChangeBackdrop(const std::string& name) override
    {
        Backdrop = name;
        // A backdrop chosen by name replaces the one that came with a terrain, so the terrain
        // number falls back to 0.
        Terrain = 0;
        ++BackdropLoads;
    }
    TLastAction LastAction() const override { return Last; }
    // The function may not return, so it leaves by an exception. A test that runs such a command
    // has to catch TAborted, and nothing after the call is executed.
    [[noreturn]] void AbortBattle() override { throw TAborted{}; }
    void FadeOut(int32_t step) override { FadeSteps.push_back(step); }
    // What the end of a battle by a command raises here.
    struct TAborted {};

    int32_t Escape = 0, Defeat = 0, EscapeChance = 0, BackdropLoads = 0;
    bool ByEvent = false, EscapeAllowed = true;
    TQengBranchByte ResultRef;
    std::vector<TQengUnitItem*> Fled;
    TLastAction Last{0, -1, 0};
    std::vector<int32_t> FadeSteps;
    // The actor motion's calls, recorded by name.
    bool InVictory() const override { return Victory; }
    // Answers true without looking at the battler, so no new target is ever chosen here.
    bool RetargetIfDead(TQengUnitItem&) override { return true; }
    void ActorAttackTarget(TQengPlayerItem&, TQengUnitItem&) override { Calls.push_back("attack"); }
    void PlaySkillAnimation(TQengUnitItem&) override { Calls.push_back("skill animation"); }
    bool PlayReflectedAnimation(TQengUnitItem&) override { return false; }
    void ApplySkillToTargets(TQengUnitItem&) override { Calls.push_back("skill"); }
    // The timing becomes part of the entry: a call with timing 2 is recorded as "events 2", in
    // sequence with the attacks and skills, which lets a test check the order of a whole action.
    void RunBattleEvents(TQengUnitItem*, int32_t timing) override { Calls.push_back("events " + std::to_string(timing)); }

    bool Victory = false;
    std::vector<std::string> Calls;
    int32_t BattleCondition = 0, BattleFormation = 0, Terrain = 0, Result = 0, Troop = 0, Setups = 0;
    bool Strike = false, GaugesEnabled = true, EventsEnabled = true, ScreenWasDark = false;
    std::string Backdrop;
    std::array<int32_t, 5> Ready{-1, -1, -1, -1, -1};
    std::vector<bool> Changes;
};

class TTestFieldLink : public TQengNullFieldLink {
public:
    void CheckGameOver() override { ++GameOverChecks; }
    void RequestTransfer(int32_t mapId, int32_t x, int32_t y, int32_t direction) override
    {
        // The order is map, x, y, direction. The request is kept until the next one replaces it.
        Requested = {mapId, x, y, direction};
    }
    // Records the latest request without using it up: performing twice gives two equal entries,
    // and performing before any request gives four zeros.
    void PerformTransfer() override { Performed.push_back(Requested); }
    void EraseScreen(int32_t type) override { Erased.push_back(type); }
    void ShowScreen(int32_t type) override { Shown.push_back(type); }
    void StartBattle() override { ++BattleStarts; }
    void RestAtInn() override { ++InnRests; }
    void FadeOut(int32_t step) override { FadeSteps.push_back(step); }

    int32_t GameOverChecks = 0, BattleStarts = 0, InnRests = 0;
    std::array<int32_t, 4> Requested{};
    std::vector<std::array<int32_t, 4>> Performed;
    std::vector<int32_t> Erased, Shown, FadeSteps;
};

// Mode and MessageSet start at -1, so a shop set up with the value 0 can be told from one that was
// never set up.
class TTestShopLink : public TQengNullShopLink {
public:
    void SetupShop(int32_t mode, int32_t messageSet, const TQengBranchByte& result,
                   const std::vector<int32_t>& goods) override
    {
        Mode = mode;
        MessageSet = messageSet;
        Result = result;
        Goods = goods;
        ++Setups;
    }

    int32_t Mode = -1, MessageSet = -1, Setups = 0;
    TQengBranchByte Result;
    std::vector<int32_t> Goods;
};

class TTestNameLink : public TQengNullNameLink {
public:
    void SetupNameEntry(int32_t actorId, int32_t startPage, bool showCurrentName) override
    {
        // The flag is stored as 1 or 0 so that the whole call fits one array and can be compared
        // at once; three times -1 means no call came.
        Entry = {actorId, startPage, showCurrentName ? 1 : 0};
    }

    std::array<int32_t, 3> Entry{-1, -1, -1};
};

// All of them installed while it lives; the null links come back afterwards.
struct TTestLinks {
    // The global table receives the addresses of this object's members. That is why copying is
    // deleted, and why two of these should not overlap: the second takes over the table, and
    // whichever ends first resets it for both.
    TTestLinks()
    {
        GameLinks().Shop = &Shop;
        GameLinks().NameEntry = &Name;
        GameLinks().Message = &Message;
        GameLinks().Battle = &Battle;
        GameLinks().Field = &Field;
    }
    // The destructor's body runs before the members are destroyed, so the table stops pointing at
    // them while they still exist.
    ~TTestLinks() { ResetGameLinks(); }
    TTestLinks(const TTestLinks&) = delete;
    TTestLinks& operator=(const TTestLinks&) = delete;

    TTestMessageLink Message;
    TTestBattleLink Battle;
    TTestFieldLink Field;
    TTestShopLink Shop;
    TTestNameLink Name;
};
