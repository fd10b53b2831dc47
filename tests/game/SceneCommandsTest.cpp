// The scene-changing commands and the commands of battle event pages: the battle's set-up
// by parameter count and backdrop case, its result cases and the end on escape, the inn's
// lines, choices and payment, the save menu and the game over, the return to the title,
// forced flights, the enemies' HP, battle animations and the battle branch.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MapWorldFixture.h"
#include "ScriptLines.h"
#include "data/QD_Ground.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Monster.h"
#include "data/QD_Player.h"
#include "data/QD_Ground.h"
#include "data/QD_Vocabulary.h"
#include "game/QGD_Monster.h"
#include "game/QGD_Player.h"
#include "game/QGD_Scripter.h"
#include "graphics/TesselDraw.h"

namespace {

// A line with no command; it closes a block of cases.
constexpr int32_t BlockEnd = 20713;

class SceneCommandsTest : public MapWorldFixture {
protected:
    void SetUp() override
    {
        MapWorldFixture::SetUp();
        DbChipSet->GetOrAddItem(1)->Terrain[18] = 3;  // the floor under the party
        DbGround->GetOrAddItem(1)->Backdrop = "Grass";
        DbGround->GetOrAddItem(2);
        DbGround->GetOrAddItem(3)->Backdrop = "Cave";
        *DbVocabulary->TermField(95) = "G";
    }
    static int32_t Var(int32_t id) { return GameSystem->GetVariable(id); }
    // Runs s until it waits or ends.
    static void RunOn(TQengBaseScripter& s)
    {
        while (s.IsRunning() && s.ExecuteNext()) {
        }
    }

    TQengScripter S;
};

// The battle's set-up: the troop by p0, the backdrop by p2 (the system state's override or
// the party's terrain, the text's picture, terrain p8's picture), escape and defeat handling,
// the condition from 7 parameters on and the formation and terrain from 8 on.
TEST_F(SceneCommandsTest, BattleSetUpFollowsTheParameterCountAndTheBackdropCase)
{
    struct Row {
        const char* Name;
        std::vector<int32_t> Params;
        std::string Text, Override;
        int32_t Troop, Formation, Condition, Terrain;
        std::string Backdrop;
        int32_t Escape, Defeat;
        bool Strike, EndOnEscape;
    };
    const Row rows[] = {
        {"6 parameters: the party's terrain, condition 0", {0, 5, 0, 1, 1, 1}, "", "", 5, 0, 0, 3, "Cave", 1, 1, true,
            true},
        {"the map tree's override wins", {1, 4, 0, 2, 0, 0, 2}, "", "Sky", 7, 0, 2, 2, "Sky", 2, 0, false, false},
        {"a picture with 7 parameters: formation 1", {0, 5, 1, 0, 0, 0, 4}, "Hall", "Sky", 5, 1, 4, 0, "Hall", 0, 0,
            false, false},
        {"a picture with 9 parameters: formation p7", {0, 5, 1, 0, 0, 0, 1, 2, 3}, "Hall", "", 5, 2, 1, 0, "Hall", 0,
            0, false, false},
        {"terrain p8 with 9 parameters", {0, 5, 2, 0, 0, 0, 0, 2, 3}, "", "", 5, 0, 0, 3, "Cave", 0, 0, false, false},
        {"terrain 1 with 7 parameters", {0, 5, 2, 0, 0, 0, 3}, "", "", 5, 0, 3, 1, "Grass", 0, 0, false, false},
        {"a picture with 8 parameters: formation p7", {0, 5, 1, 0, 0, 0, 0, 2}, "Hall", "", 5, 2, 0, 0, "Hall", 0, 0,
            false, false},
        {"troop kind 2 is troop 0; negative modes allow nothing", {2, 5, 1, -1, -3, 0, 0, 0, 0}, "X", "", 0, 0, 0, 0,
            "X", 0, 0, false, false},
    };
    GameSystem->SetVariable(4, 7);
    for (const Row& row : rows) {
        GameSystem->BattleBackground = row.Override;
        GameSystem->BattleBackgroundTerrain = row.Override.empty() ? 0 : 2;
        Links.Battle.BattleCondition = Links.Battle.BattleFormation = -1;
        S.Start(0, Script({{cmBattle, 1, row.Params, row.Text}}));
        ASSERT_TRUE(S.ExecuteNext()) << row.Name;
        const TTestBattleLink& b = Links.Battle;
        EXPECT_EQ(b.Troop, row.Troop) << row.Name;
        EXPECT_EQ(b.BattleFormation, row.Formation) << row.Name;
        EXPECT_EQ(b.BattleCondition, row.Condition) << row.Name;
        EXPECT_EQ(b.Terrain, row.Terrain) << row.Name;
        EXPECT_EQ(b.Backdrop, row.Backdrop) << row.Name;
        EXPECT_EQ(b.Escape, row.Escape) << row.Name;
        EXPECT_EQ(b.Defeat, row.Defeat) << row.Name;
        EXPECT_EQ(b.Strike, row.Strike) << row.Name;
        EXPECT_TRUE(b.ByEvent) << row.Name;
        EXPECT_EQ(S.EndOnEscape, row.EndOnEscape) << row.Name;
        EXPECT_EQ(b.ResultRef.Get(), &S.TopFrame()->Branch(1)) << row.Name;
    }
    EXPECT_EQ(Links.Field.BattleStarts, 8);
    // A terrain the database lacks is its lookup's error; on a line of 8 parameters p8
    // reads as terrain 0.
    for (const std::vector<int32_t>& params : {std::vector<int32_t>{0, 5, 2, 0, 0, 0, 0, 0, 9},
             std::vector<int32_t>{0, 5, 2, 0, 0, 0, 0, 2}}) {
        S.Start(0, Script({{cmBattle, 0, params}}));
        EXPECT_THROW(S.ExecuteNext(), Exception);
    }
}

// The battle start may draw a condition from the terrain; the command's own is set again.
TEST_F(SceneCommandsTest, TheCommandsConditionWinsOverTheTerrains)
{
    struct TStart : TTestFieldLink {
        void StartBattle() override { GameLinks().Battle->SetCondition(4); }
    } field;
    GameLinks().Field = &field;
    S.Start(0, Script({{cmBattle, 0, {0, 5, 1, 0, 0, 0, 0, 0, 0}, "Hall"}}));
    ASSERT_TRUE(S.ExecuteNext());
    EXPECT_EQ(Links.Battle.BattleCondition, 0);
    GameLinks().Field = &Links.Field;
}

// The result byte picks the case; an escape from a battle of escape mode 1 ends the page.
TEST_F(SceneCommandsTest, TheResultRunsItsCaseOrAnEscapeEndsThePage)
{
    struct Row {
        int32_t Mode, Result, Case;
        bool After;
    };
    const Row rows[] = {
        {1, 1, 0, false},  // the page ends: neither the escape case nor what follows runs
        {1, 0, 10, true}, {2, 1, 20, true}, {2, 0, 10, true}, {2, 2, 30, true},
        {2, 3, 0, true},  // ended by a command: no case
    };
    for (const Row& row : rows) {
        GameSystem->SetVariable(1, 0);
        GameSystem->SetVariable(2, 0);
        S.Start(0, Script({{cmBattle, 0, {0, 5, 1, row.Mode, 1, 0}, "Hall"}, {cmVictory, 0, {}}, SetVar(1, 10, 1),
            {cmEscape, 0, {}}, SetVar(1, 20, 1), {cmDefeat, 0, {}}, SetVar(1, 30, 1), {BlockEnd, 0, {}},
            SetVar(2, 1)}));
        ASSERT_TRUE(S.ExecuteNext());
        Links.Battle.ResultRef.Write(static_cast<uint8_t>(row.Result));
        Links.Battle.Result = row.Result;
        RunOn(S);
        EXPECT_EQ(Var(1), row.Case) << "mode " << row.Mode << ", result " << row.Result;
        EXPECT_EQ(Var(2), row.After ? 1 : 0) << "mode " << row.Mode << ", result " << row.Result;
        EXPECT_FALSE(S.IsRunning());
    }
}

class InnTest : public SceneCommandsTest {
protected:
    void SetUp() override
    {
        SceneCommandsTest::SetUp();
        auto& terms = DbVocabulary->GetInnTerms(1)->Terms;
        terms = {"Rest for", " a night?", "Breakfast included.", "Stay", "Leave"};
        GamePartyInfo->Gold = 50;
    }
    // The inn of set 1 with its stay and leave cases.
    static TQenEventScriptList Inn(int32_t price)
    {
        return Script({{cmInn, 0, {1, price}}, {cmStay, 0, {}}, SetVar(1, 1, 1), {cmLeave, 0, {}}, SetVar(1, 2, 1),
            {BlockEnd, 0, {}}});
    }
    TTestMessageLink& Window = Links.Message;
};

TEST_F(InnTest, TheQuestionShowsThePriceAndGreysTheStayWithoutTheGold)
{
    for (const int32_t gold : {50, 29}) {
        GamePartyInfo->Gold = gold;
        Window.Shown = false;
        S.Start(0, Inn(30));
        ASSERT_TRUE(S.ExecuteNext());
        const std::string stay = gold < 30 ? "\\C[3]Stay" : "\\C[0]Stay";
        EXPECT_EQ(Window.Lines, (std::vector<std::string>{"\\$Rest for\x01" "30G a night?", "Breakfast included.",
                                    "  " + stay, "  \\C[0]Leave"}));
        EXPECT_EQ(Window.Choices, (std::vector<std::string>{stay, "\\C[0]Leave"}));
        EXPECT_EQ(Window.CancelValue, 2);
        EXPECT_TRUE(Window.InnFlag);
        EXPECT_EQ(Window.Price, 30);
        EXPECT_EQ(Window.Result.Get(), &S.TopFrame()->Branch(0));
        EXPECT_TRUE(S.MessageWait);
        EXPECT_TRUE(GameSystem->MessageFromEvent);
    }
    // Without a third greeting the question has one line.
    DbVocabulary->GetInnTerms(1)->Terms[TQenVocabularyInn::Greeting3].clear();
    Window.Shown = false;
    S.Start(0, Inn(30));
    ASSERT_TRUE(S.ExecuteNext());
    EXPECT_EQ(Window.Lines.size(), 3u);
}

// The inn gate waits for the window; a stay pays and rests and runs the stay case, a leave
// (or cancel) runs the leave case, and a free inn rests at once without a window.
TEST_F(InnTest, TheAnswerPaysAndRestsOrLeaves)
{
    struct Row {
        int32_t Price, Answer, Gold, Rests, Case;
    };
    const Row rows[] = {{30, 0, 20, 1, 1}, {30, 1, 50, 0, 2}, {0, -1, 50, 1, 1}};
    for (const Row& row : rows) {
        GamePartyInfo->Gold = 50;
        GameSystem->SetVariable(1, 0);
        Links.Field.InnRests = 0;
        Window.Opens = 0;
        S.Start(0, Inn(row.Price));
        ASSERT_TRUE(S.ExecuteNext());
        if (row.Answer >= 0) {
            EXPECT_FALSE(S.ExecuteNext()) << "waits while the question shows";
            Window.Result.Write(static_cast<uint8_t>(row.Answer));
            Window.Shown = false;
        } else {
            EXPECT_EQ(Window.Opens, 0) << "a free inn shows nothing";
        }
        RunOn(S);
        EXPECT_EQ(GamePartyInfo->Gold, row.Gold) << row.Price;
        EXPECT_EQ(Links.Field.InnRests, row.Rests) << row.Price;
        EXPECT_EQ(Var(1), row.Case) << row.Price;
        EXPECT_FALSE(Window.InnFlag);
    }
}

// The question may outlive the script that asked: its answer then pays nothing.
TEST_F(InnTest, AnAnswerForAnEndedScriptPaysNothing)
{
    S.Start(0, Inn(30));
    ASSERT_TRUE(S.ExecuteNext());
    S.Clear();
    Window.Shown = false;
    TQengScripter other;
    other.Start(0, Script({SetVar(2, 1)}));
    RunOn(other);
    EXPECT_EQ(Var(2), 1);
    EXPECT_EQ(GamePartyInfo->Gold, 50);
    EXPECT_EQ(Links.Field.InnRests, 0);
    EXPECT_FALSE(Window.InnFlag);
}

TEST_F(SceneCommandsTest, SaveMenuAndGameOverSwitchScenes)
{
    struct TSaveLink : TQengNullSaveSceneLink {
        void SetSaveMode(bool save) override { Saving = save; }
        bool Saving = false;
    } save;
    GameLinks().SaveScene = &save;
    S.Start(0, Script({{cmSaveMenu, 0, {}}}));
    ASSERT_TRUE(S.ExecuteNext());
    EXPECT_TRUE(save.Saving);
    EXPECT_EQ(GameSystem->SceneCode, scSaveFile);

    // The game over fades out the scene that shows: the battle's in battle, else the field's.
    TQenMusic me;
    me.Name = "Lost";
    GameSystem->SetGameOverMe(me);
    for (const uint8_t scene : {uint8_t{scField}, uint8_t{scBattle}}) {
        GameSystem->SceneCode = scene;
        S.Start(0, Script({{cmGameOver, 0, {}}}));
        ASSERT_TRUE(S.ExecuteNext());
        EXPECT_EQ(GameSystem->SceneCode, scGameOver);
        EXPECT_EQ(GameSystem->CurrentMusic.Name, "Lost");
    }
    EXPECT_EQ(Links.Field.FadeSteps, std::vector<int32_t>{3});
    EXPECT_EQ(Links.Battle.FadeSteps, std::vector<int32_t>{3});
}

TEST_F(SceneCommandsTest, ReturnToTitleWaitsForTheWindowThenRaisesTheReset)
{
    Links.Message.Shown = true;
    S.Start(0, Script({{cmTitle, 0, {}}, SetVar(1, 1)}));
    EXPECT_FALSE(S.ExecuteNext());
    Links.Message.Shown = false;
    EXPECT_THROW(S.ExecuteNext(), ETesselDrawReset);
    EXPECT_EQ(Var(1), 0);
}

class BattleCommandsTest : public SceneCommandsTest {
protected:
    void SetUp() override
    {
        SceneCommandsTest::SetUp();
        DbPlayer->SetCount(3);
        GamePlayer->Reset();
        GamePartyInfo->AddMember(1);
        GamePartyInfo->AddMember(2);
        TQenStatusItem& death = *DbStatus->GetOrAddItem(1);
        death.Restriction = 1;
        death.RecoveryChance = 0;
        TQenMonsterItem& slime = *DbMonster->GetOrAddItem(1);
        slime.MaxHp = 80;
        slime.Actions.Clear();
        TQenMonGroupItem& group = *DbMonGroup->GetOrAddItem(1);
        for (int32_t i = 1; i <= 3; ++i)
            group.Members->GetOrAddItem(i)->MonsterID = 1;
        GameSystem->SceneCode = scBattle;
        BattleMonsters->SetupTroop(1);
    }
    static TQengMonsterItem& Enemy(int32_t i) { return *BattleMonsters->GetMonster(i); }
    static TQengPlayerItem& Member(int32_t k) { return *GamePartyInfo->GetMember(k); }
    void Step(const L& line)
    {
        S.Start(0, Script({line}));
        ASSERT_TRUE(S.ExecuteNext());
    }
};

// Who flees by p0 and the battle condition: a party in a pincer, or all enemies in a
// surround, hold when p2 says so; one enemy never flees from a surround, whatever p2 says.
TEST_F(BattleCommandsTest, FleeByWhoAndCondition)
{
    Member(1).AddCondition(1);   // incapacitated: stays
    Enemy(1).Hp = 0;             // dead: stays
    struct Row {
        const char* Name;
        std::vector<int32_t> Params;
        int32_t Condition;
        bool Allowed;
        std::vector<TQengUnitItem*> Fled;
        bool GaugesOff;
    };
    const Row rows[] = {
        {"party held in a pincer", {0, 0, 1}, 4, true, {}, false},
        {"party without p2", {0, 0}, 4, true, {&Member(0)}, true},
        {"enemies held in a surround", {1, 0, 1}, 3, true, {}, false},
        {"enemies with p2 0", {1, 0, 0}, 3, true, {&Enemy(0), &Enemy(2)}, false},
        {"one enemy in a surround, p2 0", {2, 2, 0}, 3, true, {}, false},
        {"one enemy", {2, 2, 1}, 4, true, {&Enemy(2)}, false},
        {"a dead enemy", {2, 1}, 0, true, {}, false},
        {"no escape allowed", {0, 0}, 0, false, {}, false},
    };
    for (const Row& row : rows) {
        TTestBattleLink& b = Links.Battle;
        b.Fled.clear();
        b.EscapeChance = 0;
        b.GaugesEnabled = true;
        b.BattleCondition = row.Condition;
        b.EscapeAllowed = row.Allowed;
        Step({cmFlee, 0, row.Params});
        EXPECT_EQ(b.Fled, row.Fled) << row.Name;
        EXPECT_EQ(b.GaugesEnabled, !row.GaugesOff) << row.Name;
        const bool tried = !row.Fled.empty() || std::string(row.Name) == "a dead enemy";
        EXPECT_EQ(b.EscapeChance, tried ? 100 : 0) << row.Name;
    }
}

TEST_F(BattleCommandsTest, EnemyHpByAmountKindAndTheDefeat)
{
    struct Row {
        const char* Name;
        std::vector<int32_t> Params;
        int32_t Before, After;
        bool Defeated;
    };
    const Row rows[] = {
        {"gain a constant", {0, 0, 0, 15, 0}, 40, 55, false},
        {"lose var[3]", {0, 1, 1, 3, 0}, 40, 31, false},
        {"lose 50 per cent", {0, 1, 2, 50, 0}, 40, 20, false},
        {"50 per cent of 1 HP is 1, and may kill", {0, 1, 2, 50, 1}, 1, 0, true},
        {"a loss that may not kill", {0, 1, 0, 999, 0}, 40, 1, false},
        {"an unknown amount kind", {0, 1, 3, 50, 1}, 40, 40, false},
    };
    GameSystem->SetVariable(3, 9);
    for (const Row& row : rows) {
        Enemy(0).Hp = row.Before;
        Enemy(0).FadeTimer = 0;
        Step({cmEnemyHp, 0, row.Params});
        EXPECT_EQ(Enemy(0).Hp, row.After) << row.Name;
        EXPECT_EQ(Enemy(0).FadeTimer > 0, row.Defeated) << row.Name;
    }
}

TEST_F(BattleCommandsTest, BattleAnimationOnTheSideItNames)
{
    DbAnimation->GetOrAddItem(2);
    // An actor outside the party: nothing plays and nobody waits.
    Step({cmBattleAnimation, 0, {2, 3, 1, 1, 0}});
    EXPECT_FALSE(GamePlayer->Playing);
    EXPECT_EQ(S.WaitCounter, 0);
    // Actor 2 is party position 1.
    Step({cmBattleAnimation, 0, {2, 2, 1, 1, 0}});
    EXPECT_TRUE(GamePlayer->Playing);
    EXPECT_EQ(GamePlayer->AnimationTarget, 1);
    EXPECT_EQ(S.WaitCounter, 2 * DbAnimation->GetItemByID(2)->FrameCount());
    // p3 is read only on a line of more than 4 parameters: the enemies' side.
    Step({cmBattleAnimation, 0, {2, 1, 0, 1}});
    EXPECT_TRUE(BattleMonsters->Playing);
    EXPECT_EQ(BattleMonsters->AnimationTarget, 1);
}

TEST_F(BattleCommandsTest, BattleBranchKinds)
{
    GameSystem->SetSwitch(4, 1);
    GameSystem->SetVariable(5, 12);
    Member(1).AddCondition(1);
    Enemy(1).AddCondition(1);
    Links.Battle.Last = {3, 2, 1};
    GamePlayer->GetActor(1)->LastCommand = 6;
    struct Row {
        std::vector<int32_t> Params;
        bool Holds;
    };
    const Row rows[] = {
        {{0, 4, 0}, true}, {{0, 4, 1}, false}, {{1, 5, 0, 12, 0}, true}, {{1, 5, 0, 12, 4}, false},
        {{2, 1}, true}, {{2, 2}, false}, {{3, 0}, true}, {{3, 1}, false},
        {{4, 2}, true}, {{4, 1}, false}, {{5, 1, 6}, true}, {{5, 1, 5}, false}, {{6, 1}, false},
    };
    for (const Row& row : rows) {
        GameSystem->SetVariable(1, 0);
        S.Start(0, Script({{cmBattleBranch, 0, row.Params}, SetVar(1, 1, 1), {cmBattleElse, 0, {}},
            SetVar(1, 2, 1), {BlockEnd, 0, {}}}));
        RunOn(S);
        EXPECT_EQ(Var(1), row.Holds ? 1 : 2) << "kind " << row.Params[0] << ", p1 " << row.Params[1];
    }
    // A target in the one-enemy mode (3 or 4) only.
    Links.Battle.Last = {2, 2, 1};
    S.Start(0, Script({{cmBattleBranch, 0, {4, 2}}, SetVar(1, 1, 1), {cmBattleElse, 0, {}}, SetVar(1, 2, 1)}));
    RunOn(S);
    EXPECT_EQ(Var(1), 2);
}

TEST_F(BattleCommandsTest, RevealBackdropCommonEventAndEnd)
{
    Enemy(2).Present = false;
    Step({cmRevealEnemy, 0, {2}});
    EXPECT_TRUE(Enemy(2).Present);

    Links.Battle.Terrain = 3;
    Step({cmBattleBackground, 0, {}, "Hall"});
    EXPECT_EQ(Links.Battle.Backdrop, "Hall");
    EXPECT_EQ(Links.Battle.Terrain, 0);
    EXPECT_EQ(Links.Battle.BackdropLoads, 1);

    DbCommonEvent->GetOrAddItem(1)->Lines = Script({SetVar(1, 5)});
    Step({cmCallCommon, 0, {1}});
    EXPECT_EQ(S.Frames.Count(), 2);
    RunOn(S);
    EXPECT_EQ(Var(1), 5);
    S.Start(0, Script({{cmCallCommon, 0, {9}}}));
    EXPECT_THROW(S.ExecuteNext(), Exception);

    S.Start(0, Script({{cmEndBattle, 0, {}}}));
    EXPECT_THROW(S.ExecuteNext(), TTestBattleLink::TAborted);
}

}  // namespace
