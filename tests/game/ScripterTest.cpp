// The event interpreter: flow control, branch memory, switches and variables with their
// clamping, inventory and gold, calls and their stack limit, waits and the step budget.
#include <gtest/gtest.h>

#include "BattlerFixture.h"
#include "ScriptLines.h"
#include "data/QD_ChipSet.h"
#include "data/QD_Event.h"
#include "data/QD_Map.h"
#include "game/QGD_Character.h"
#include "game/QGD_Event.h"
#include "game/QGD_Map.h"
#include "data/QD_MonGroup.h"
#include "game/QGD_Player.h"
#include "game/QGD_Party.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Links.h"
#include "game/QGD_Scripter.h"
#include "graphics/MultiInput.h"
#include "platform/Keys.h"
#include "scenes/FormQenGameMain.h"

namespace {

// Lines no command has, as the editor writes them: a block's blank last line and the end of
// a conditional branch. A step skips them.
constexpr int32_t Filler = 10;
constexpr int32_t BranchEnd = 22011;

class ScripterTest : public BattlerFixture {
protected:
    void SetUp() override
    {
        BattlerFixture::SetUp();
        DbPlayer->SetCount(4);
        DbItem->SetCount(5);
        for (int32_t id = 1; id <= 4; ++id)
            for (int32_t level = 1; level <= 99; ++level) {
                Actor(id).SetParam(0, level, 100);
                Actor(id).SetParam(1, level, 30);
            }
        DbSystem->SetInitialParty({1});
        StartGame();
        // A map with event 7, whose second page needs switch 3, and the party on it.
        CurrentMap = &File;
        TQenEventItem& e = *File.Events->GetOrAddItem(7);
        e.Pages->GetOrAddItem(1);
        TQenEventPageItem& second = *e.Pages->GetOrAddItem(2);
        second.Condition->Flags = TQenEventCondition::cndSwitchA;
        second.Condition->SwitchA = 3;
        GameMap->Events->GetOrAddItem(7);
    }
    void TearDown() override
    {
        GameMap->Events->Clear();
        CurrentMap = nullptr;
        TestPlayMode = false;
        GameInput = nullptr;
        BattlerFixture::TearDown();
    }
    // Runs the script to its end in one interpreter; answers the steps taken.
    int32_t Run(TQengBaseScripter& s, const TQenEventScriptList& list, int32_t limit = 100000)
    {
        s.Start(0, list);
        int32_t steps = 0;
        while (s.IsRunning() && steps < limit && s.ExecuteNext())
            ++steps;
        return steps;
    }
    int32_t Run(const TQenEventScriptList& list)
    {
        TQengScripter s;
        return Run(s, list);
    }
    static int32_t Var(int32_t id) { return GameSystem->GetVariable(id); }
    static TQengEventItem& Event7() { return *GameMap->Events->FindById(7); }

    TQenMap File{1};
};

TEST_F(ScripterTest, ConditionalBranchRunsThenOrElse)
{
    // switch 1 on → then part; else skipped because the byte is 255 afterwards.
    const auto list = Script({
        {cmBranch, 0, {0, 1, 0}},
        SetVar(1, 10, 1),
        {cmElse, 0, {}},
        SetVar(1, 20, 1),
        {Filler, 1, {}},
        AddVar(1, 1),
    });
    Run(list);
    EXPECT_EQ(Var(1), 21);
    GameSystem->SetSwitch(1, 1);
    Run(list);
    EXPECT_EQ(Var(1), 11);
}

TEST_F(ScripterTest, BranchWithoutElseSkipsToItsEnd)
{
    Run(Script({
        {cmBranch, 0, {1, 5, 0, 3, 0}},  // var[5] == 3: false
        SetVar(1, 99, 1),
        {Filler, 1, {}},
        {BranchEnd, 0, {}},
        {cmVariables, 0, {0, 2, 0, 0, 0, 7}},
    }));
    EXPECT_EQ(Var(1), 0);
    EXPECT_EQ(Var(2), 7);
}

TEST_F(ScripterTest, ConditionKinds)
{
    GameSystem->SetVariable(3, 12);
    GameSystem->SetVariable(4, 12);
    GamePartyInfo->GainGold(50);
    GamePartyInfo->AddItem(2, 1);
    struct Case {
        std::vector<int32_t> Params;
        bool Expected;
    };
    const Case cases[] = {
        {{0, 1, 1}, true},            // switch 1 off
        {{1, 3, 0, 12, 0}, true},     // var[3] == 12
        {{1, 3, 1, 4, 5}, false},     // var[3] != var[4]
        {{1, 3, 0, 11, 3}, true},     // var[3] > 11
        {{1, 3, 0, 12, 4}, false},    // var[3] < 12
        {{1, 3, 0, 12, 9}, false},    // unknown operator
        {{3, 50, 0}, true},           // gold >= 50
        {{3, 49, 1}, false},          // gold <= 49
        {{4, 2, 0}, true},            // item 2 held
        {{4, 3, 0}, false},
        {{5, 1, 0}, true},            // actor 1 in the party
        {{5, 2, 0}, false},
        {{8}, false},                 // not started by the action key
        {{42}, false},                // unknown kind
    };
    for (const Case& c : cases) {
        GameSystem->SetVariable(1, 0);
        Run(Script({{cmBranch, 0, c.Params}, SetVar(1, 1, 1), {Filler, 1, {}}, {BranchEnd, 0, {}}}));
        EXPECT_EQ(Var(1) == 1, c.Expected) << "kind " << c.Params[0] << " p1 " << (c.Params.size() > 1 ? c.Params[1] : 0);
    }
}

TEST_F(ScripterTest, LoopBreakAndLabels)
{
    // Counts to 5 in a loop, breaking out from a nested branch.
    Run(Script({
        {cmLoop, 0, {}},
        AddVar(1, 1, 1),
        {cmBranch, 1, {1, 1, 0, 5, 1}},
        {cmBreak, 2, {}},
        {Filler, 2, {}},
        {BranchEnd, 1, {}},
        {Filler, 1, {}},
        {cmLoopEnd, 0, {}},
        SetVar(2, 1),
    }));
    EXPECT_EQ(Var(1), 5);
    EXPECT_EQ(Var(2), 1);

    // Jump back to a label until var 1 reaches 3; a missing label goes on with the next line.
    GameSystem->SetVariable(1, 0);
    Run(Script({
        {cmLabel, 0, {7}},
        AddVar(1, 1),
        {cmBranch, 0, {1, 1, 0, 3, 4}},
        {cmJump, 1, {7}},
        {Filler, 1, {}},
        {BranchEnd, 0, {}},
        {cmJump, 0, {99}},
        SetVar(2, 2),
    }));
    EXPECT_EQ(Var(1), 3);
    EXPECT_EQ(Var(2), 2);
}

TEST_F(ScripterTest, StrayLoopEndAndBreakOutsideLoop)
{
    // A loop end without its loop goes on; a break outside any loop ends the frame.
    TQengScripter s;
    Run(s, Script({{cmLoopEnd, 0, {}}, SetVar(1, 1), {cmBreak, 0, {}}, SetVar(1, 2)}));
    EXPECT_EQ(Var(1), 1);
    EXPECT_FALSE(s.IsRunning());
}

TEST_F(ScripterTest, ChoiceCasesUseTheBranchByte)
{
    const auto list = Script({
        {cmChoiceCase, 0, {0}},
        SetVar(1, 10, 1),
        {cmChoiceCase, 0, {1}},
        SetVar(1, 11, 1),
        {cmChoiceCase, 0, {4}},
        SetVar(1, 14, 1),
        {0, 0, {}},
    });
    for (uint8_t chosen : {uint8_t{1}, uint8_t{4}}) {
        TQengScripter s;
        s.Start(0, list);
        s.TopFrame()->Branch(0) = chosen;
        while (s.IsRunning() && s.ExecuteNext()) {
        }
        EXPECT_EQ(Var(1), 10 + chosen);
    }
}

TEST_F(ScripterTest, SwitchOperations)
{
    GameSystem->SetVariable(9, 4);
    Run(Script({
        {cmSwitches, 0, {1, 1, 3, 0}},    // 1..3 on
        {cmSwitches, 0, {0, 2, 0, 1}},    // 2 off
        {cmSwitches, 0, {2, 9, 0, 2}},    // switch var[9] = 4 toggled
        {cmSwitches, 0, {1, 6, 5, 0}},    // empty range
        {cmSwitches, 0, {0, 500, 0, 2}},  // toggle beyond the array grows it
    }));
    EXPECT_EQ(GameSystem->GetSwitch(1), 1);
    EXPECT_EQ(GameSystem->GetSwitch(2), 0);
    EXPECT_EQ(GameSystem->GetSwitch(3), 1);
    EXPECT_EQ(GameSystem->GetSwitch(4), 1);
    EXPECT_EQ(GameSystem->GetSwitch(5), 0);
    EXPECT_EQ(GameSystem->GetSwitch(500), 1);
    EXPECT_EQ(Event7().CurrentPageId(), 2) << "the pages follow the switches";
}

TEST_F(ScripterTest, VariableArithmeticClampsAndReplacesZeroDivisors)
{
    struct Case {
        int32_t Value, Operation, Operand, Expected;
    };
    const Case cases[] = {
        {5, 0, -3, -3},
        {9999990, 1, 100, 9999999},
        {-9999999, 2, 1, -9999999},
        {5000, 3, 5000, 9999999},
        {-5000, 3, 5000, -9999999},
        {7, 4, 0, 7},
        {-7, 4, 2, -3},
        {-7, 5, 2, -1},
        {7, 5, 0, 0},
        {7, 9, 3, 7},
        {INT32_MIN, 4, -1, 9999999},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyVariableOperation(c.Value, c.Operation, c.Operand), c.Expected)
            << c.Value << " op " << c.Operation << " " << c.Operand;
}

TEST_F(ScripterTest, VariableTargetsAndOperands)
{
    GameSystem->SetVariable(2, 5);
    GameSystem->SetVariable(10, 2);
    // 1..3 += var[2]: variable 2 doubles before variable 3 reads it.
    Run(Script({{cmVariables, 0, {1, 1, 3, 1, 1, 2}}}));
    EXPECT_EQ(Var(1), 5);
    EXPECT_EQ(Var(2), 10);
    EXPECT_EQ(Var(3), 10);
    // var[var[10]] and a division by a variable holding 0.
    Run(Script({{cmVariables, 0, {0, 4, 0, 0, 2, 10}}, {cmVariables, 0, {0, 4, 0, 4, 1, 99}}}));
    EXPECT_EQ(Var(4), 10);
    // Random bounds in either order; equal bounds give that value.
    for (int i = 0; i < 20; ++i) {
        Run(Script({{cmVariables, 0, {0, 5, 0, 0, 3, 9, 4}}, {cmVariables, 0, {0, 6, 0, 0, 3, -2, -2}}}));
        EXPECT_GE(Var(5), 4);
        EXPECT_LE(Var(5), 9);
        EXPECT_EQ(Var(6), -2);
    }
    // Gold, party size and item counts.
    GamePartyInfo->GainGold(321);
    GamePartyInfo->AddItem(3, 7);
    Run(Script({{cmVariables, 0, {0, 7, 0, 0, 7, 0}}, {cmVariables, 0, {0, 8, 0, 0, 7, 2}}, {cmVariables, 0, {0, 9, 0, 0, 4, 3, 0}},
        {cmVariables, 0, {0, 11, 0, 0, 42, 1}}}));
    EXPECT_EQ(Var(7), 321);
    EXPECT_EQ(Var(8), 1);
    EXPECT_EQ(Var(9), 7);
    EXPECT_EQ(Var(11), 0);
}

TEST_F(ScripterTest, GoldItemsAndParty)
{
    GameSystem->SetVariable(1, 40);
    GameSystem->SetVariable(2, 3);
    Run(Script({
        {cmGold, 0, {0, 0, 100}},
        {cmGold, 0, {1, 1, 1}},        // lose var[1]
        {cmItems, 0, {0, 1, 2, 0, 5}},  // add 5 of item var[2]
        {cmItems, 0, {1, 0, 3, 1, 2}},  // remove var[2] of item 3
        {cmParty, 0, {0, 0, 2}},
        {cmParty, 0, {1, 0, 1}},
    }));
    EXPECT_EQ(GamePartyInfo->Gold, 60);
    EXPECT_EQ(GamePartyInfo->GetItemCount(3), 2);
    EXPECT_EQ(GamePartyInfo->MemberCount, 1);
    EXPECT_EQ(GamePartyInfo->GetMemberId(0), 2);
}

TEST_F(ScripterTest, CallCommonEventAndReturn)
{
    DbCommonEvent->GetOrAddItem(3)->Lines = Script({AddVar(1, 5)});
    TQengScripter s;
    Run(s, Script({{cmCallEvent, 0, {0, 3}}, AddVar(1, 100)}));
    EXPECT_EQ(Var(1), 105);
    EXPECT_FALSE(s.IsRunning());
    EXPECT_THROW(Run(Script({{cmCallEvent, 0, {0, 4}}})), Exception);
}

TEST_F(ScripterTest, RecursiveCallsHitTheStackLimit)
{
    DbCommonEvent->GetOrAddItem(1)->Lines = Script({{cmCallEvent, 0, {0, 1}}});
    TQengScripter s;
    try {
        Run(s, Script({{cmCallEvent, 0, {0, 1}}}));
        FAIL() << "no overflow";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Débordement de pile lors de l'appel d'un évènement.");
    }
    EXPECT_EQ(s.Frames.Count(), TQengBaseScripter::MaxFrames + 1);
}

TEST_F(ScripterTest, EndingTheBottomFrameReleasesItsEvent)
{
    Event7().Halted = true;
    DbCommonEvent->GetOrAddItem(1)->Lines = Script({});
    TQengScripter s;
    s.Start(7, Script({{cmCallEvent, 0, {0, 1}}}));
    while (s.IsRunning() && s.ExecuteNext()) {
    }
    EXPECT_FALSE(Event7().Halted);
    // An event that no longer exists is the missing-event error.
    s.Start(8, Script({}));
    EXPECT_THROW(s.ExecuteNext(), Exception);
}

TEST_F(ScripterTest, WaitAndCommentLines)
{
    TQengScripter s;
    s.Start(0, Script({{cmWait, 0, {0}}, {cmComment, 0, {}, "a"}, {cmCommentMore, 0, {}, "b"}, {cmCommentMore, 0, {}, "c"}, SetVar(1, 1)}));
    ASSERT_TRUE(s.ExecuteNext());
    EXPECT_EQ(s.WaitCounter, 1);
    s.RunMapFrame();  // the one frame of waiting
    EXPECT_EQ(s.TopFrame()->NextLine, 1);
    s.RunMapFrame();
    EXPECT_EQ(Var(1), 1);
    EXPECT_FALSE(s.IsRunning());

    s.Start(0, Script({{cmWait, 0, {15}}}));
    s.ExecuteNext();
    EXPECT_EQ(s.WaitCounter, 90);
}

TEST_F(ScripterTest, RunnerStepBudget)
{
    // An endless loop without a wait stops after the budget, every frame.
    TQengScripter s;
    s.Start(0, Script({{cmLoop, 0, {}}, AddVar(1, 1, 1), {cmLoopEnd, 0, {}}}));
    s.RunMapFrame();
    EXPECT_EQ(Var(1), TQengBaseScripter::StepBudget / 2);
    s.RunMapFrame();
    EXPECT_EQ(Var(1), TQengBaseScripter::StepBudget);
}

TEST_F(ScripterTest, ParallelScriptRunsOnePassPerFrame)
{
    TQengRegularScripter s;
    s.Start(0, Script({AddVar(1, 1), AddVar(2, 1)}));
    s.MovementWait = true;
    for (int frame = 1; frame <= 3; ++frame) {
        s.RunParallel();
        EXPECT_EQ(Var(1), frame);
        EXPECT_EQ(Var(2), frame);
        EXPECT_TRUE(s.IsRunning());
    }
    // The rewinding end line clears no wait flag; a frame called above it ends normally.
    s.KeyInputWait = false;
    s.EndScript();
    EXPECT_EQ(s.Frames.Count(), 1);
    EXPECT_EQ(s.TopFrame()->NextLine, 0);
}

TEST_F(ScripterTest, MessageCommandsWaitWhileAWindowIsShown)
{
    bool& shown = Links.Message.Shown;
    shown = true;
    Links.Message.Closing = true;
    TQengScripter s;
    s.Start(0, Script({{cmMessage, 0, {}, "hello"}}));
    EXPECT_FALSE(s.ExecuteNext());
    EXPECT_EQ(s.TopFrame()->NextLine, 0);
    // A closing window that continues lets the next message through, to its handler.
    Links.Message.Continuation = true;
    EXPECT_TRUE(s.ExecuteNext());
    EXPECT_EQ(Links.Message.Lines, std::vector<std::string>{"hello"});
    s.Start(0, Script({{cmTransfer, 0, {1, 2, 3}}}));
    EXPECT_FALSE(s.ExecuteNext());  // a scene change waits for the window in any state
    EXPECT_TRUE(Links.Field.Performed.empty());
    shown = false;
    EXPECT_TRUE(s.ExecuteNext());
    EXPECT_EQ(Links.Field.Performed.size(), 1u);
}

TEST_F(ScripterTest, MessageGateGroupsByCode)
{
    using G = TQengMessageGate;
    const std::pair<int32_t, G> cases[] = {
        {cmMessage, G::MessageContinues}, {cmChoices, G::MessageContinues}, {cmNumberInput, G::MessageContinues},
        {cmBattle, G::WindowHidden}, {cmTransferStored, G::WindowHidden}, {cmErasePicture, G::WindowHidden},
        {cmMovie, G::WindowHidden}, {cmTitle, G::WindowHidden},
        {cmInn, G::None}, {cmChoiceCase, G::None}, {cmWait, G::None}, {cmVariables, G::None},
        {cmTint, G::None}, {cmEnemyHp, G::None}, {cmEnd, G::None},
    };
    for (const auto& [code, gate] : cases) {
        const TQengCommandRow* row = FindCommandRow(code);
        ASSERT_NE(row, nullptr) << code;
        EXPECT_EQ(row->Gate, gate) << code;
    }
    EXPECT_EQ(FindCommandRow(Filler), nullptr);
    EXPECT_EQ(FindCommandRow(99999), nullptr);
}

TEST_F(ScripterTest, UnknownCodesAreSkipped)
{
    // A code no command has, and a continuation line on its own, are stepped over.
    Run(Script({{Filler, 0, {}}, {cmMessageMore, 0, {}, "more"}, {cmCommentMore, 0, {}}, {4242, 0, {7}}, SetVar(1, 2)}));
    EXPECT_EQ(Var(1), 2);
}

TEST_F(ScripterTest, SaveAndLoadKeepsFramesAndWaits)
{
    TQengScripter s;
    s.Start(4, Script({{cmBranch, 1, {0, 1, 0}}, SetVar(1, 1)}));
    s.ExecuteNext();
    s.WaitCounter = 12;
    s.KeyVariable = 300;
    s.DecisionMask = true;
    TMemoryStream stream;
    s.SaveToStream(stream);
    stream.SetPosition(0);
    TQengScripter t;
    t.LoadFromStream(stream);
    ASSERT_EQ(t.Frames.Count(), 1);
    EXPECT_EQ(t.TopFrame()->EventId, 4);
    EXPECT_EQ(t.TopFrame()->NextLine, 2);
    EXPECT_EQ(t.TopFrame()->Commands.Count(), 3);
    EXPECT_EQ(t.TopFrame()->Branch(1), 1);
    EXPECT_EQ(t.WaitCounter, 12);
    EXPECT_EQ(t.KeyVariable, 300);
    EXPECT_TRUE(t.DecisionMask);

    // Saved under another state of the map, the scripts are dropped.
    GameParty->MapSaveCounter = File.SaveCount + 1;
    stream.SetPosition(0);
    t.LoadFromStream(stream);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(t.WaitCounter, 0);
}

TEST_F(ScripterTest, KeyVariableSurvivesASaveWhole)
{
    for (int32_t id : {44, 255, 256, 300, 70000}) {
        TQengScripter s;
        s.KeyVariable = id;
        TMemoryStream stream;
        s.SaveToStream(stream);
        stream.SetPosition(0);
        TQengScripter t;
        t.LoadFromStream(stream);
        EXPECT_EQ(t.KeyVariable, id) << id;
    }
    // A save with only the byte chunk keeps what it has: the low byte.
    TMemoryStream old;
    for (uint8_t b : {22, 1, 44, 0})
        old.WriteByte(b);
    old.SetPosition(0);
    TQengScripter t;
    t.KeyVariable = 9;
    t.LoadFromStream(old);
    EXPECT_EQ(t.KeyVariable, 44);
}

TEST_F(ScripterTest, BattlePagesStartByTheirConditions)
{
    using T = TQenBattleEventTrigger;
    TQenMonGroupItem& troop = *DbMonGroup->GetOrAddItem(1);
    auto page = [&](int32_t id, uint16_t flags, int32_t marker) -> T& {
        TQenBattleEventPageItem& p = *troop.Pages->GetOrAddItem(id);
        p.Trigger->Flags = flags;
        p.Lines = Script({SetVar(1, marker)});
        return *p.Trigger;
    };
    page(1, 0, 1);                                 // no conditions: never
    page(2, T::trgSwitchA, 2).Values[T::SwitchA] = 5;
    T& turn = page(3, T::trgPartyTurn, 3);
    turn.Values[T::PartyTurnA] = 2;
    turn.Values[T::PartyTurnB] = 1;
    page(4, T::trgHeroHP, 4).Values[T::HeroHPActor] = 1;
    T& enemyHp = page(5, T::trgEnemyHP, 5);  // names an enemy the empty troop lacks
    enemyHp.Values[T::EnemyHPIndex] = 3;
    enemyHp.Values[T::EnemyHPMax] = 100;

    TQengBattleScripter s;
    auto start = [&](int32_t mode, const TQengUnitItem* battler) {
        GameSystem->SetVariable(1, 0);
        s.StartMatchingPage(1, mode, battler);
        while (s.IsRunning() && s.ExecuteNext()) {
        }
        return Var(1);
    };
    EXPECT_EQ(start(0, nullptr), 0);  // the hero-HP and enemy-HP pages want a battler
    GamePartyInfo->CountTurn();
    EXPECT_EQ(start(2, nullptr), 0);  // mode 2 takes no turn page
    EXPECT_EQ(start(1, nullptr), 3);  // turn 1 of 1, 3, 5...
    EXPECT_EQ(start(1, nullptr), 0);  // already run
    s.ClearPageFlags();
    GamePartyInfo->CountTurn();
    EXPECT_EQ(start(1, nullptr), 0);  // turn 2
    GameSystem->SetSwitch(5, 1);
    EXPECT_EQ(start(0, nullptr), 2);
    EXPECT_EQ(start(0, GamePlayer->GetActor(1)), 4);
    EXPECT_THROW(start(0, GamePlayer->GetActor(1)), Exception);  // with a battler the enemy is looked up
    EXPECT_THROW(s.StartMatchingPage(2, 0, nullptr), Exception);
}

TEST_F(ScripterTest, RemovingTheLeaderInBattleKeepsTheReadyOrder)
{
    GamePartyInfo->AddMember(2);
    GamePartyInfo->AddMember(3);
    std::array<int32_t, 5> ready{2, 0, 1, -1, -1};  // actors 3, 1, 2
    Links.Battle.Ready = ready;
    SetScene(2);
    Run(Script({{cmParty, 0, {1, 0, 1}}}));
    EXPECT_EQ(Links.Battle.Ready, (std::array<int32_t, 5>{1, 0, -1, -1, -1}));  // actors 3, 2 at their new places
    EXPECT_EQ(Links.Battle.Changes, std::vector<bool>{false});
}

TEST_F(ScripterTest, ActorCommandsReachTheirTargets)
{
    GamePartyInfo->AddMember(2);
    TQengPlayerItem& one = *GamePlayer->GetActor(1);
    TQengPlayerItem& two = *GamePlayer->GetActor(2);
    TQengPlayerItem& three = *GamePlayer->GetActor(3);
    const int32_t maxHp = one.GetMaxHp();
    ASSERT_GT(maxHp, 1);
    GameSystem->SetVariable(8, 3);
    Run(Script({
        {cmHp, 0, {0, 0, 1, 0, 999999, 0}},  // every member loses all HP but 1
        {cmHp, 0, {2, 8, 1, 0, 999999, 1}},  // actor var[8] = 3, not in the party, dies
        {cmActorName, 0, {2}, "Named"},
    }));
    EXPECT_EQ(one.Hp, 1);
    EXPECT_EQ(two.Hp, 1);
    EXPECT_EQ(three.Hp, 0);
    EXPECT_EQ(two.GetName(), "Named");
    // Gaining HP raises none of the dead; full recovery does.
    Run(Script({{cmHp, 0, {1, 3, 0, 0, 10}}, {cmHp, 0, {1, 1, 0, 0, 10}}}));
    EXPECT_EQ(three.Hp, 0);
    EXPECT_EQ(one.Hp, 11);
    Run(Script({{cmRecoverAll, 0, {1, 3}}}));
    EXPECT_EQ(three.Hp, three.GetMaxHp());
    // Damage without factors or variance is exactly the base, stored when asked.
    Run(Script({{cmDamage, 0, {1, 3, 7, 0, 0, 0, 1, 20}}}));
    EXPECT_EQ(Var(20), 7);
    EXPECT_EQ(three.Hp, three.GetMaxHp() - 7);
    EXPECT_THROW(Run(Script({{cmRecoverAll, 0, {1, 99}}})), Exception);
}

TEST_F(ScripterTest, ActorCommandsOnAnEmptyPartyDoNothing)
{
    GamePartyInfo->RemoveMember(1);
    Run(Script({{cmExperience, 0, {0, 0, 0, 0, 500}}}));
    EXPECT_EQ(Links.Field.GameOverChecks, 0);
    EXPECT_EQ(GamePlayer->GetActor(1)->GetExp(), 0);
    Run(Script({{cmExperience, 0, {1, 1, 0, 0, 500}}}));  // a fixed actor outside the party
    EXPECT_EQ(GamePlayer->GetActor(1)->GetExp(), 500);
    EXPECT_EQ(Links.Field.GameOverChecks, 1);
}

TEST_F(ScripterTest, PollKeyByMasks)
{
    TMultiInput input;
    GameInput = &input;
    TQengScripter s;
    struct Case {
        const char* Name;
        std::function<void(TQengScripter&)> Masks;
        TButtonSet Keys;
        int32_t Expected;
    };
    const Case cases[] = {
        {"none accepted", [](TQengScripter&) {}, ButtonBit(ButtonDecision), 0},
        {"up before right", [](TQengScripter& t) { t.DirectionMask = true; }, ButtonBit(ButtonUp) | ButtonBit(ButtonRight), 4},
        {"cancel over decision", [](TQengScripter& t) { t.DecisionMask = t.CancelMask = true; },
            ButtonBit(ButtonDecision) | ButtonBit(ButtonCancel), 6},
        {"highest digit", [](TQengScripter& t) { t.DigitMask = true; }, ButtonBit(ButtonDigit3) | ButtonBit(ButtonDigit7), 17},
        {"point first", [](TQengScripter& t) { t.OperatorMask = true; }, ButtonBit(ButtonPlus) | ButtonBit(ButtonPeriod), 24},
        {"single up wins", [](TQengScripter& t) { t.UpMask = t.ShiftMask = true; }, ButtonBit(ButtonUp) | ButtonBit(ButtonShift), 4},
    };
    for (const Case& c : cases) {
        s.Clear();
        c.Masks(s);
        input.Triggered = c.Keys;
        EXPECT_EQ(s.PollKey(true), c.Expected) << c.Name;
    }
    // Key input with a wait: 0 is stored every frame until an accepted key comes.
    input.Triggered = 0;
    s.Start(0, Script({{cmKeyInput, 0, {9, 1, 0, 1, 0}}, SetVar(1, 1)}));
    s.RunMapFrame();
    s.RunMapFrame();
    EXPECT_TRUE(s.KeyInputWait);
    EXPECT_EQ(Var(1), 0);
    input.Triggered = ButtonBit(ButtonDecision);
    s.RunMapFrame();
    EXPECT_EQ(Var(9), 5);
    EXPECT_EQ(Var(1), 1);
    GameInput = nullptr;
}

TEST_F(ScripterTest, TestPlayF10EndsTheRunningPage)
{
    auto& host = static_cast<platform::TNullHost&>(*platform::Services().Host);
    TestPlayMode = true;
    host.SetKey(vk::F10, true);
    GameParty->CustomRouteRunning = true;
    TQengScripter s;
    s.RunMapFrame();  // nothing running: nothing changes
    s.Start(0, Script({SetVar(1, 1)}));
    s.RunMapFrame();
    EXPECT_FALSE(s.IsRunning());
    EXPECT_EQ(Var(1), 0);
    EXPECT_EQ(Links.Message.Closes, 1);
    EXPECT_FALSE(GameParty->CustomRouteRunning) << "the party's route ends";
    TestPlayMode = false;
}

}  // namespace
