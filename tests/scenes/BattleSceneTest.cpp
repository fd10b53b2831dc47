// The battle scene on the null platform: one actor against one enemy of fixed stats, the
// gauges, the rewards and the ways a battle ends, and the battle events.
#include <gtest/gtest.h>

#include <memory>

#include "../support/TestLinks.h"
#include "SceneFixture.h"
#include "data/QD_Battle.h"
#include "data/QD_DataBase.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Monster.h"
#include "game/QGD_Monster.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_Random.h"
#include "game/QGD_SaveData.h"
#include "game/QGD_ScriptCodes.h"
#include "game/QGD_Scripter.h"
#include "platform/Keys.h"
#include "scenes/QS_Battle.h"
#include "scenes/QS_MessageWindow.h"

namespace {

class BattleSceneTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Db = std::make_unique<TQenDataBase>();
        GameRandom().Randomize(3);
        DbPlayer->GetOrAddItem(1)->BattleCommands.Ids[0] = 1;
        DbSystem->SetInitialParty({1});
        TQenMonsterItem& monster = *DbMonster->GetOrAddItem(1);
        monster.MaxHp = 500;
        monster.Agility = 50;
        monster.Exp = 0;
        monster.Actions.Clear();
        DbMonGroup->GetOrAddItem(1)->Members->AppendItem()->MonsterID = 1;
        DbStatus->GetOrAddItem(1)->Restriction = 1;  // death
        for (int32_t id : {2, 38})
            DbVocabulary->TermField(id)->clear();
    }
    void TearDown() override
    {
        Links.reset();
        Scene.reset();
        MessagePool = nullptr;
        MessageWindow = nullptr;
        Window.reset();
        Pool.reset();
        State.reset();
        Db.reset();
        SceneFixture::TearDown();
    }
    // The game state, the message window and the scene, set up for troop 1.
    void Start()
    {
        Scene.reset();
        Links.reset();
        State.reset();
        State = std::make_unique<TQengSaveData>();
        State->Reset();
        Pool = std::make_unique<TQenMessagePool>();
        MessagePool = Pool.get();
        Window = std::make_unique<TQenMessageWindow>();
        MessageWindow = Window.get();
        Links = std::make_unique<TTestLinks>();
        Scene = std::make_unique<TQenBattleScene>();
        GameLinks().Battle = Scene.get();
        GameSystem->SceneCode = scBattle;
        Scene->TroopId = 1;
        Actor().AgilityBonus += 50 - Actor().GetAgility();
        Actor().AttackBonus += 100;
    }
    TQengPlayerItem& Actor() { return *GamePlayer->GetActor(1); }
    TQengMonsterItem& Enemy() { return *BattleMonsters->GetMonster(0); }
    // One main-loop frame with Return held or not.
    void Frame(bool decision = false)
    {
        Host().SetKey(vk::Return, decision);
        GameInput->Update();
        Scene->Update();
    }
    // Frames with Return pressed every other frame until the scene code leaves the battle.
    int RunToEnd()
    {
        int frames = 0;
        for (; GameSystem->SceneCode == scBattle && frames < 5000; ++frames) {
            Host().OnPoll = [&, n = 0]() mutable { Host().SetKey(vk::Return, (++n / 3) % 2 == 0); };
            Frame(frames % 2 == 0);
        }
        Host().OnPoll = nullptr;
        return frames;
    }

    std::unique_ptr<TQenDataBase> Db;
    std::unique_ptr<TQengSaveData> State;
    std::unique_ptr<TQenMessagePool> Pool;
    std::unique_ptr<TQenMessageWindow> Window;
    std::unique_ptr<TTestLinks> Links;
    std::unique_ptr<TQenBattleScene> Scene;
};

TEST_F(BattleSceneTest, TheCommandWindowOpensWhenTheHalfGaugeOverflowsAndTheStrikeVaries)
{
    Start();
    // Agilities 50 and 50: 1530 a frame from half a gauge overflows after 99 ticks; the
    // first frame leaves the party command (layout 0).
    int frame = 0;
    while (!Scene->ActorCommandWindow->Active && frame < 400) {
        Frame();
        ++frame;
    }
    EXPECT_EQ(frame, 100);
    EXPECT_EQ(Scene->Phase, 2);
    EXPECT_EQ(Scene->Ready[0], 0);

    const int32_t d = Actor().ComputeAttackDamage(Enemy());
    ASSERT_GT(d, 0);
    const int32_t s = std::max(1, d * 4 / 10);
    // The attack command, then the target choice runs its own frames until Return comes again.
    int polls = 0;
    Host().OnPoll = [&] { Host().SetKey(vk::Return, (++polls / 3) % 2 == 0); };
    Frame(true);
    Frame(false);
    Host().OnPoll = nullptr;
    EXPECT_EQ(Scene->ActionQueue.size(), 0u);
    const int32_t lost = Enemy().GetMaxHp() - Enemy().Hp;
    if (lost > 0) {
        EXPECT_GE(lost, d - s / 2);
        EXPECT_LE(lost, d + s - s / 2);
    }
    EXPECT_EQ(Actor().LastCommand, 1);
}

TEST_F(BattleSceneTest, VictoryGivesExperienceGoldAndTheDropAndCounts)
{
    TQenMonsterItem& monster = *DbMonster->GetItemByID(1);
    monster.Gold = 9;
    monster.DropItemId = 1;
    monster.DropChance = 0;
    DbItem->GetOrAddItem(1)->Name = "Herb";
    Start();
    const int32_t need = Actor().GetExpForNextLevel() - Actor().GetExp();
    monster.Exp = need;
    const int32_t level = Actor().GetLevel();
    uint8_t result = 9;
    Scene->ResultRef = &result;
    // Random(100) answers 0 for the drop: a 0 % chance still drops then.
    GameRandom().Script = [](int32_t) { return 0; };
    Frame();
    Scene->DealDamage(Enemy(), 9999, 100, 0, 128);
    RunToEnd();
    GameRandom().Script = nullptr;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(GameSystem->SceneCode, scField);
    EXPECT_EQ(Actor().GetLevel(), level + 1);
    EXPECT_EQ(GamePartyInfo->Gold, 9);
    EXPECT_EQ(GamePartyInfo->GetItemCount(1), 1);
    EXPECT_EQ(GamePartyInfo->Battles, 1);
    EXPECT_EQ(GamePartyInfo->Victories, 1);
}

TEST_F(BattleSceneTest, DefeatEndsTheGameOrContinuesAsTheEventAllows)
{
    for (const bool continues : {false, true}) {
        Start();
        uint8_t result = 9;
        Scene->ResultRef = &result;
        Scene->StartedByEvent = true;
        Scene->DefeatContinues = continues;
        Frame();
        Scene->DealDamage(Actor(), 9999, 100, 0, 128);
        RunToEnd();
        EXPECT_EQ(result, 2);
        EXPECT_EQ(GameSystem->SceneCode, continues ? scField : scGameOver);
        EXPECT_EQ(GamePartyInfo->Defeats, continues ? 1 : 0);
    }
}

TEST_F(BattleSceneTest, BothEscapesEndAsAnEscape)
{
    for (const bool fromCommand : {true, false}) {
        Start();
        Frame();
        if (fromCommand) {
            Scene->BeginEscape();
        } else {
            Scene->EscapeChance = 100;
            EXPECT_TRUE(Scene->TryEscape());
        }
        RunToEnd();
        EXPECT_EQ(Scene->Result, 1);
        EXPECT_EQ(GamePartyInfo->Escapes, 1);
    }
    // A failed try raises the chance by 10.
    Start();
    Frame();
    Scene->EscapeChance = 0;
    Scene->Strike = false;
    EXPECT_FALSE(Scene->TryEscape());
    EXPECT_EQ(Scene->EscapeChance, 10);
}

// The wait takes a key newly pressed while it waits: a key held from before it began is
// not a press, so the player taps Return.
TEST_F(BattleSceneTest, AStartPageThatWaitsForAKeyGoesOnAfterIt)
{
    TQenBattleEventPageItem& page = *DbMonGroup->GetItemByID(1)->Pages->GetOrAddItem(1);
    page.Trigger->Flags = TQenBattleEventTrigger::trgPartyTurn;
    page.Trigger->Values[TQenBattleEventTrigger::PartyTurnA] = 0;
    page.Trigger->Values[TQenBattleEventTrigger::PartyTurnB] = 0;
    page.Lines.Clear();
    TQenEventScriptLine& key = page.Lines.AddLine(cmKeyInput, 0, "");
    key.SetParamCount(14);
    for (int32_t i : {0, 1, 3})
        key.SetParam(i, i == 0 ? 5 : 1);
    TQenEventScriptLine& set = page.Lines.AddLine(cmVariables, 0, "");
    set.SetParamCount(6);
    for (int32_t i = 0; i < 6; ++i)
        set.SetParam(i, std::vector<int32_t>{0, 6, 0, 0, 0, 42}[static_cast<size_t>(i)]);
    page.Lines.AddLine(0);
    Start();
    int polls = 0;
    Host().OnPoll = [&] { Host().SetKey(vk::Return, (++polls / 20) % 2 == 1); };
    Frame();
    Host().OnPoll = nullptr;
    EXPECT_EQ(GameSystem->GetVariable(6), 42) << "the page went on after the key";
    EXPECT_FALSE(BattleScripter->IsRunning());
}

TEST_F(BattleSceneTest, AFirstStrikeAgainstASleepingPartyEnds)
{
    TQenStatusItem& sleep = *DbStatus->GetOrAddItem(2);
    sleep.Restriction = 1;
    sleep.RecoveryChance = 100;
    sleep.HoldTurns = 0;
    Start();
    Scene->Strike = true;
    Frame();
    Actor().AddCondition(2);
    ASSERT_FALSE(Actor().CanAct());
    for (int frame = 0; frame < 600 && !Actor().CanAct(); ++frame)
        Frame();
    EXPECT_TRUE(Actor().CanAct()) << "the enemy's turn let the sleep wear off";
    EXPECT_FALSE(Scene->Strike);
}

TEST(BattleDrawOrder, EqualKeysKeepTheirOrder)
{
    EXPECT_TRUE(CompareOrders({1, 10, 0}, {2, 20, 1}));
    EXPECT_TRUE(CompareOrders({2, 10, 0}, {1, 10, 1}));
    EXPECT_FALSE(CompareOrders({1, 10, 0}, {1, 10, 1}));
    EXPECT_FALSE(CompareOrders({1, 10, 1}, {1, 10, 0}));
}

}  // namespace
