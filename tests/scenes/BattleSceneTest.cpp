// The battle scene on the null platform: one actor against one enemy of fixed stats, the
// gauges, the rewards and the ways a battle ends, and the battle events.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BattleSceneFixture.h"
#include "data/QD_Battle.h"
#include "data/QD_Animation.h"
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

// Runs one actor against one monster of 500 HP and agility 50, and compares hit points, party
// counters and scene code with worked-out values. A test adjusts database records, calls Start,
// and as a rule runs a Frame before it calls scene methods directly, since the battle begins with
// the first update. Choices inside the scene run their own frames, so a test that enters one feeds
// it keys through Host().OnPoll. Where an amount must be exact, GameRandom().Script answers 0 in
// place of the seeded generator. The last test checks the draw order alone, without the fixture.
class BattleSceneTest : public BattleSceneFixture {
protected:
    void SetUp() override
    {
        BattleSceneFixture::SetUp();
        Db = std::make_unique<TQenDataBase>();
        // The fixed seed makes the draws repeatable in the tests that set no Script.
        GameRandom().Randomize(3);
        DbPlayer->GetOrAddItem(1)->BattleCommands.Ids[0] = 1;
        DbSystem->SetInitialParty({1});
        TQenMonsterItem& monster = *DbMonster->GetOrAddItem(1);
        monster.MaxHp = 500;
        monster.Agility = 50;
        // No experience by default; the victory test puts its own amount in.
        monster.Exp = 0;
        monster.Actions.Clear();
        DbMonGroup->GetOrAddItem(1)->Members->AppendItem()->MonsterID = 1;
        // Restriction 1 keeps a unit from acting: the sleep test gives it to condition 2 and then
        // expects CanAct to be false.
        DbStatus->GetOrAddItem(1)->Restriction = 1;  // death
        for (int32_t id : {2, 38})
            DbVocabulary->TermField(id)->clear();
    }
    void TearDown() override
    {
        // The battle goes before the database it was built on. The base TearDown calls
        // ReleaseBattle again and then finds the pointers empty.
        ReleaseBattle();
        Db.reset();
        BattleSceneFixture::TearDown();
    }
    // The game state, the message window and the scene, set up for troop 1.
    void Start()
    {
        NewBattle(1);
        // The bonus is the gap to 50, so an actor with agility 30 would get 20. Equal agilities
        // give both sides the same gauge speed, on which the frame count of the first test rests.
        Actor().AgilityBonus += 50 - Actor().GetAgility();
        Actor().AttackBonus += 100;
    }
    // Fetched anew at each call, because Start replaces the whole game state: a reference kept
    // from an earlier battle would dangle.
    TQengPlayerItem& Actor() { return *GamePlayer->GetActor(1); }
    // The tests call this only after at least one Frame has run.
    TQengMonsterItem& Enemy() { return *BattleMonsters->GetMonster(0); }
    // One main-loop frame with Return held or not.
    void Frame(bool decision = false)
    {
        // The order matters: the key is set first, the input object then samples it, and the scene
        // reads the sampled state.
        Host().SetKey(vk::Return, decision);
        GameInput->Update();
        Scene->Update();
    }
    // Frames with Return pressed every other frame until the scene code leaves the battle.
    int RunToEnd()
    {
        int frames = 0;
        // The cap turns a battle that never ends into failed expectations instead of a hanging
        // test run.
        for (; GameSystem->SceneCode == scBattle && frames < 5000; ++frames) {
            // The counter starts over with each frame. Polls 1 and 2 hold Return, 3 to 5 release
            // it, 6 to 8 hold it again, so a message or choice waiting inside one Update still
            // gets a fresh press.
            Host().OnPoll = [&, n = 0]() mutable { Host().SetKey(vk::Return, (++n / 3) % 2 == 0); };
            Frame(frames % 2 == 0);
        }
        Host().OnPoll = nullptr;
        return frames;
    }

    std::unique_ptr<TQenDataBase> Db;
};

TEST_F(BattleSceneTest, TheCommandWindowOpensWhenTheHalfGaugeOverflowsAndTheStrikeVaries)
{
    Start();
    // Agilities 50 and 50: 1530 a frame from half a gauge overflows after 99 ticks; the
    // first frame leaves the party command (layout 0).
    int frame = 0;
    // The cap of 400 only stops a window that never opens; the exact count is checked below.
    while (!Scene->ActorCommandWindow->Active && frame < 400) {
        Frame();
        ++frame;
    }
    // 98 ticks add 149940 and 99 add 151470, so the missing half of the gauge is passed on the
    // 99th; the party command's frame makes it 100.
    EXPECT_EQ(frame, 100);
    EXPECT_EQ(Scene->Phase, 2);
    EXPECT_EQ(Scene->Ready[0], 0);

    // Taken before the strike, as the middle value from which the variation is measured.
    const int32_t d = Actor().ComputeAttackDamage(Enemy());
    ASSERT_GT(d, 0);
    // The spread is 40 % of the damage, at least 1. For d = 13 it is 52 / 10 = 5, and the bounds
    // below become 13 - 2 = 11 and 13 + 5 - 2 = 16: the odd point goes to the upper side.
    const int32_t s = std::max(1, d * 4 / 10);
    // The attack command, then the target choice runs its own frames until Return comes again.
    int polls = 0;
    // Here the count runs on across both frames. Return is let go at poll 3 and pressed anew at
    // poll 6, which gives the target choice a press of its own.
    Host().OnPoll = [&] { Host().SetKey(vk::Return, (++polls / 3) % 2 == 0); };
    Frame(true);
    Frame(false);
    Host().OnPoll = nullptr;
    EXPECT_EQ(Scene->ActionQueue.size(), 0u);
    const int32_t lost = Enemy().GetMaxHp() - Enemy().Hp;
    // The strike may miss. Then nothing is lost and there is no range to check.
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
    // Exactly what is missing to the next level, so the reward must raise the actor by one level
    // and no more.
    const int32_t need = Actor().GetExpForNextLevel() - Actor().GetExp();
    // The reference is to the database record itself, so the change still counts although the
    // battle has already been built.
    monster.Exp = need;
    const int32_t level = Actor().GetLevel();
    // The byte starts at 9, a value no outcome checked here writes, so a result of 0 proves that
    // the scene wrote it.
    const auto bytes = std::make_shared<std::vector<uint8_t>>(1, 9);
    const uint8_t& result = (*bytes)[0];
    Scene->ResultRef = TQengBranchByte(bytes, *bytes, 0);
    // Random(100) answers 0 for the drop: a 0 % chance still drops then.
    GameRandom().Script = [](int32_t) { return 0; };
    Frame();
    // 9999 is far beyond the monster's 500 HP, so this one hit decides the battle.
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
    // Start builds a new game state in each round, so the defeat count begins at 0 both times.
    for (const bool continues : {false, true}) {
        Start();
        const auto bytes = std::make_shared<std::vector<uint8_t>>(1, 9);
        const uint8_t& result = (*bytes)[0];
        Scene->ResultRef = TQengBranchByte(bytes, *bytes, 0);
        Scene->StartedByEvent = true;
        Scene->DefeatContinues = continues;
        Frame();
        Scene->DealDamage(Actor(), 9999, 100, 0, 128);
        RunToEnd();
        EXPECT_EQ(result, 2);
        EXPECT_EQ(GameSystem->SceneCode, continues ? scField : scGameOver);
        // The defeat is counted only when the game goes on; a game over leaves the count at 0.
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
            // A chance of 100 makes the try succeed whatever number is drawn.
            Scene->EscapeChance = 100;
            EXPECT_TRUE(Scene->TryEscape());
        }
        RunToEnd();
        EXPECT_EQ(Scene->Result, 1);
        // One in both rounds, because each round has its own game state.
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
    // Turn values of 0 and 0 make the page due at the very start of the battle, so the first Frame
    // already runs it.
    page.Trigger->Flags = TQenBattleEventTrigger::trgPartyTurn;
    page.Trigger->Values[TQenBattleEventTrigger::PartyTurnA] = 0;
    page.Trigger->Values[TQenBattleEventTrigger::PartyTurnB] = 0;
    page.Lines.Clear();
    TQenEventScriptLine& key = page.Lines.AddLine(cmKeyInput, 0, "");
    key.SetParamCount(14);
    for (int32_t i : {0, 1, 3})
        key.SetParam(i, i == 0 ? 5 : 1);
    // Sets variable 6 to 42. The value can only appear if the page got past the key line.
    TQenEventScriptLine& set = page.Lines.AddLine(cmVariables, 0, "");
    set.SetParamCount(6);
    for (int32_t i = 0; i < 6; ++i)
        set.SetParam(i, std::vector<int32_t>{0, 6, 0, 0, 0, 42}[static_cast<size_t>(i)]);
    page.Lines.AddLine(0);
    Start();
    int polls = 0;
    // Polls 1 to 19 leave Return up and 20 to 39 hold it. The key is thus up when the wait begins,
    // and its press falls inside the wait.
    Host().OnPoll = [&] { Host().SetKey(vk::Return, (++polls / 20) % 2 == 1); };
    // The whole wait, the tap and the rest of the page happen inside this one call.
    Frame();
    Host().OnPoll = nullptr;
    EXPECT_EQ(GameSystem->GetVariable(6), 42) << "the page went on after the key";
    EXPECT_FALSE(BattleScripter->IsRunning());
}

TEST_F(BattleSceneTest, AFirstStrikeAgainstASleepingPartyEnds)
{
    TQenStatusItem& sleep = *DbStatus->GetOrAddItem(2);
    sleep.Restriction = 1;
    // With a chance of 100 and no turns to hold, the sleep ends the first time its recovery is
    // tried.
    sleep.RecoveryChance = 100;
    sleep.HoldTurns = 0;
    Start();
    // Set before the first frame, so the battle opens as a first strike; the sleep is added once
    // it is running.
    Scene->Strike = true;
    Frame();
    Actor().AddCondition(2);
    ASSERT_FALSE(Actor().CanAct());
    // If the strike lasted while the whole party sleeps, nobody would get a turn: the loop would
    // use up its 600 frames and CanAct would still be false.
    for (int frame = 0; frame < 600 && !Actor().CanAct(); ++frame)
        Frame();
    EXPECT_TRUE(Actor().CanAct()) << "the enemy's turn let the sleep wear off";
    EXPECT_FALSE(Scene->Strike);
}

// A skill of the scope with its power as the whole effect: no influences, no variance.
TQenSkillItem& PlainSkill(int32_t id, uint8_t scope, int32_t power)
{
    // A second call with the same id returns the same record. Fields not set here, such as the
    // flags, the success rate and the conditions, keep their earlier values, so callers that reuse
    // an id set them again.
    TQenSkillItem& skill = *DbSkill->GetOrAddItem(id);
    skill.Scope = scope;
    skill.Power = power;
    skill.AttackInfluence = skill.SpiritInfluence = skill.Variance = 0;
    skill.AnimationId = 0;
    return skill;
}

// Condition ids count from 1 and the flags from 0: id 2 needs a size of 2 and sets element 1. The
// list only grows, so flags set earlier stay.
void FlagCondition(TQenSkillItem& skill, int32_t id)
{
    skill.SetConditionCount(std::max(skill.Conditions.Size(), id));
    skill.Conditions.Data[static_cast<size_t>(id - 1)] = 1;
}

TEST_F(BattleSceneTest, SkillEffectsByKindAndTarget)
{
    DbMonster->GetItemByID(1)->MaxSp = 20;
    DbMonster->GetItemByID(1)->Attack = 60;
    DbStatus->GetOrAddItem(2);
    Start();
    // Room for a start 100 HP below the maximum, so that a heal of 40 is not cut off at the limit.
    Actor().HpBonus += 500;
    Frame();
    enum Flag { Hp = 1, Sp = 2, Attack = 4, Absorb = 8 };
    struct Case {
        const char* Name;
        uint8_t Scope;
        int Flags;
        int32_t Condition, Success;
        bool OnEnemy;
        // These four are changes against the values before the skill, not totals. UserHp is
        // compared only when the enemy is the target, since otherwise caster and target are the
        // same unit.
        int32_t TargetHp, TargetSp, UserHp, TargetAttack;
        bool HasCondition, Missed;
    };
    // The actor casts; it starts 100 HP short, and is afflicted for the cure.
    const Case cases[] = {
        {"damage", 0, Hp, 0, 100, true, -40, 0, 0, 0, false, false},
        {"heal", 3, Hp, 0, 100, false, 40, 0, 40, 0, true, false},
        {"absorb", 0, Hp | Absorb, 0, 100, true, -40, 0, 40, 0, false, false},
        {"drain SP", 0, Sp, 0, 100, true, 0, -20, 0, 0, false, false},
        {"lower attack", 0, Attack, 0, 100, true, 0, 0, 0, -30, false, false},
        {"inflict", 0, 0, 2, 100, true, 0, 0, 0, 0, true, false},
        {"cure", 3, 0, 2, 100, false, 0, 0, 0, 0, false, false},
        {"miss", 0, Hp, 0, 0, true, 0, 0, 0, 0, false, true},
    };
    // An answer of 0 hits at a rate of 100 and misses at a rate of 0, unlike the drop, which a 0 %
    // chance still gives on that answer.
    GameRandom().Script = [](int32_t) { return 0; };
    for (const Case& c : cases) {
        TQenSkillItem& skill = PlainSkill(3, c.Scope, 40);
        skill.AffectsHp = c.Flags & Hp;
        skill.AffectsSp = c.Flags & Sp;
        skill.AffectsAttack = c.Flags & Attack;
        skill.Absorbs = c.Flags & Absorb;
        skill.SuccessRate = c.Success;
        // The record is shared by all cases, so the flag set by the inflicting case would
        // otherwise carry over into the next ones.
        skill.SetConditionCount(0);
        if (c.Condition) {
            FlagCondition(skill, c.Condition);
        }
        Enemy().Hp = 500;
        Enemy().Sp = 20;
        Enemy().AttackModifier = 0;
        Enemy().RemoveCondition(2);
        // Cleared so that a 223 found afterwards comes from this case.
        Enemy().PopupTimer = 0;
        Actor().Hp = Actor().GetMaxHp() - 100;
        Actor().RemoveCondition(2);
        // The heal must leave this condition in place and the cure must take it away.
        if (!c.OnEnemy)
            Actor().AddCondition(2);
        Actor().Action->SkillId = 3;
        // The two units are of different classes, so one side is cast to the common base to give
        // the expression a single type.
        TQengUnitItem& target = c.OnEnemy ? static_cast<TQengUnitItem&>(Enemy()) : Actor();
        const int32_t hp = target.Hp, sp = target.Sp, userHp = Actor().Hp;
        Scene->ApplySkillEffect(Actor(), target);
        EXPECT_EQ(target.Hp - hp, c.TargetHp) << c.Name;
        EXPECT_EQ(target.Sp - sp, c.TargetSp) << c.Name;
        if (c.OnEnemy) {
            EXPECT_EQ(Actor().Hp - userHp, c.UserHp) << c.Name;
        }
        // The power is 40, yet an attack of 60 falls by only 30: half of it is the limit.
        EXPECT_EQ(target.AttackModifier, c.TargetAttack) << c.Name;
        EXPECT_EQ(target.HasCondition(2), c.HasCondition) << c.Name;
        EXPECT_EQ(target.PopupTimer == 223, c.Missed) << c.Name;
    }

    // The dead: a heal fails and shows the miss word; a skill that cures death revives with
    // its amount less the one HP the cure gave.
    Actor().RemoveCondition(2);
    TQenSkillItem& heal = PlainSkill(3, 3, 40);
    heal.AffectsHp = true;
    heal.SuccessRate = 100;
    heal.SetConditionCount(0);
    Actor().AddCondition(1);
    Scene->ApplySkillEffect(Actor(), Actor());
    EXPECT_EQ(Actor().Hp, 0);
    // With death now among the cured conditions, the cure gives 1 HP and the heal 40 - 1 = 39,
    // together 40.
    FlagCondition(heal, 1);
    Scene->ApplySkillEffect(Actor(), Actor());
    EXPECT_EQ(Actor().Hp, 40);
    GameRandom().Script = nullptr;
}

TEST_F(BattleSceneTest, AReflectedSkillLandsOnItsCaster)
{
    DbStatus->GetOrAddItem(2);
    DbStatus->GetOrAddItem(3)->Reflect = true;
    Start();
    Actor().HpBonus += 500;
    Frame();
    TQenSkillItem& skill = PlainSkill(3, 0, 50);
    skill.AffectsHp = true;
    GameRandom().Script = [](int32_t) { return 0; };
    // An enemy's skill on a reflecting actor.
    Actor().Hp = Actor().GetMaxHp();
    Actor().AddCondition(3);
    TQengUnitActItem& cast = *Enemy().Action;
    cast.Kind = TQengUnitActItem::akSkill;
    cast.SkillId = 3;
    cast.TargetMode = TQengUnitActItem::tmOneActor;
    cast.TargetIndex = 0;
    Scene->ApplySkill(Enemy());
    // 500 - 50: the enemy takes its own skill, and the actor it was aimed at loses nothing.
    EXPECT_EQ(Enemy().Hp, 450);
    EXPECT_EQ(Actor().Hp, Actor().GetMaxHp());
    // An actor's skill on a reflecting enemy, in the moments of its motion.
    Actor().RemoveCondition(3);
    Enemy().AddCondition(3);
    TQengUnitActItem& own = *Actor().Action;
    own.SkillId = 3;
    own.TargetMode = TQengUnitActItem::tmOneEnemy;
    own.TargetIndex = 0;
    // The order of a skill in motion: its animation, then the reflected one, then the effect. The
    // reflected animation answers true once for each animation played.
    Scene->PlaySkillAnimation(Actor());
    EXPECT_TRUE(Scene->PlayReflectedAnimation(Actor()));
    EXPECT_FALSE(Scene->PlayReflectedAnimation(Actor())) << "one reflection per animation";
    Scene->ApplySkillToTargets(Actor());
    // Still 450 from the first half: the reflecting enemy lost nothing to the actor's skill.
    EXPECT_EQ(Enemy().Hp, 450);
    EXPECT_EQ(Actor().Hp, Actor().GetMaxHp() - 50);
    GameRandom().Script = nullptr;
}

TEST_F(BattleSceneTest, NegativeDamageHealsOnceWithTheHealsPopup)
{
    Start();
    Actor().HpBonus += 500;
    Frame();
    Actor().Hp = 100;
    EXPECT_TRUE(Scene->DealDamage(Actor(), -30, 100, 0, 128));
    // 100 + 30; a heal applied twice would give 160.
    EXPECT_EQ(Actor().Hp, 130);
    EXPECT_EQ(Actor().PopupTimer, 131);
    // Beyond the limit: 9999 at most, without overflow.
    Actor().Hp = 1;
    // The negative of INT32_MIN does not fit in 32 bits, so the amount has to be limited before
    // its sign is turned.
    Scene->DealDamage(Actor(), INT32_MIN, 100, 0, 128);
    EXPECT_EQ(Actor().Hp, Actor().GetMaxHp());
}

TEST_F(BattleSceneTest, AnActorsSkillPotionAndSkillItemRunThroughItsMotion)
{
    DbAnimation->GetOrAddItem(1);
    TQenSkillItem& skill = PlainSkill(4, 0, 60);
    skill.AffectsHp = true;
    skill.SpCost = 5;
    skill.AnimationId = 1;
    // The entry for actor 1 makes it step forward for this skill, which shows below as a distance
    // of 24.
    skill.BattleData.FindItem(1)->Movement = 1;
    TQenItemItem& potion = *DbItem->GetOrAddItem(2);
    potion.Kind = TQenItemItem::ikMedicine;
    potion.HpAmount = 50;
    TQenItemItem& scroll = *DbItem->GetOrAddItem(3);
    scroll.Kind = TQenItemItem::ikSkillItem;
    scroll.SkillId = 4;
    struct Case {
        const char* Name;
        uint8_t Kind;
        int32_t Id;
        uint8_t TargetMode;
        int32_t EnemyLoss, ActorGain, SpCost, Step;
    };
    // The skill item casts the same skill 4 and so does the same 60 damage with the same step, but
    // it costs an item instead of 5 SP.
    for (const Case& c : {Case{"skill", TQengUnitActItem::akSkill, 4, TQengUnitActItem::tmOneEnemy, 60, 0, 5, 24},
             Case{"potion", TQengUnitActItem::akItem, 2, TQengUnitActItem::tmOneActor, 0, 50, 0, 0},
             Case{"skill item", TQengUnitActItem::akItem, 3, TQengUnitActItem::tmOneEnemy, 60, 0, 0, 24}}) {
        Start();
        Actor().HpBonus += 500;
        Actor().SpBonus += 30;
        GamePartyInfo->AddItem(2, 1);
        GamePartyInfo->AddItem(3, 1);
        Frame();
        GameRandom().Script = [](int32_t) { return 0; };
        Actor().Hp = Actor().GetMaxHp() - 100;
        Actor().Sp = 20;
        TQengUnitActItem& action = *Actor().Action;
        action.Kind = c.Kind;
        action.SkillId = c.Kind == TQengUnitActItem::akSkill ? c.Id : 0;
        action.ItemId = c.Kind == TQengUnitActItem::akItem ? c.Id : 0;
        action.TargetMode = c.TargetMode;
        action.TargetIndex = 0;
        const int32_t home = Actor().HomeX, hp = Actor().Hp;
        int32_t step = 0;
        // Only starts the motion. The frames below carry it on until TurnState is back at 0, and
        // the effect falls somewhere in between.
        EXPECT_TRUE(Scene->ExecuteAction(Actor())) << c.Name;
        for (int frame = 0; frame < 300 && Actor().TurnState != 0; ++frame) {
            // Keeps the largest distance from home, because the actor is back at its place when
            // the motion ends.
            step = std::max(step, std::abs(Actor().X - home));
            Scene->RunFrame(false);
        }
        GameRandom().Script = nullptr;
        EXPECT_EQ(Actor().TurnState, 0) << c.Name;
        EXPECT_EQ(Enemy().GetMaxHp() - Enemy().Hp, c.EnemyLoss) << c.Name;
        EXPECT_EQ(Actor().Hp - hp, c.ActorGain) << c.Name;
        EXPECT_EQ(20 - Actor().Sp, c.SpCost) << c.Name;
        EXPECT_EQ(step, c.Step) << c.Name;
        EXPECT_EQ(Actor().X, home) << c.Name;
        if (c.Kind == TQengUnitActItem::akItem) {
            EXPECT_EQ(GamePartyInfo->GetItemCount(c.Id), 0) << c.Name;
        }
    }
}

// The item list by the keys: an entry that cannot be used is refused and the list stays;
// a target choice cancelled opens the list again where it was; the potion on the actor is
// chosen; cancel in the list gives up.
TEST_F(BattleSceneTest, TheItemListRefusesReopensChoosesAndCancels)
{
    DbItem->GetOrAddItem(1)->Kind = TQenItemItem::ikCommon;
    TQenItemItem& potion = *DbItem->GetOrAddItem(2);
    potion.Kind = TQenItemItem::ikMedicine;
    potion.HpAmount = 50;
    Start();
    GamePartyInfo->AddItem(1, 1);
    GamePartyInfo->AddItem(2, 1);
    Frame();
    // ChooseItem is called directly, without the command window, so the acting actor is selected
    // by hand.
    Scene->SelectedActorIndex = 0;
    Scene->SelectedActor = &Actor();
    // Each key held for two polls, then released for two.
    auto script = [&](std::vector<int> keys) {
        // The lambda owns the keys, as it is still polled after this helper has returned. Key k
        // covers polls 4k to 4k + 3; once the keys run out, all three stay up.
        Host().OnPoll = [this, keys = std::move(keys), n = size_t{0}]() mutable {
            const size_t k = n / 4;
            for (int key : {vk::Return, vk::Escape, vk::Right})
                Host().SetKey(key, k < keys.size() && keys[k] == key && n % 4 < 2);
            ++n;
        };
    };
    // Return on the first item is refused, Right moves to the potion, Return opens the target
    // choice and Escape leaves it. The list comes back on the potion, so the last two Returns pick
    // it and confirm the target.
    script({vk::Return, vk::Right, vk::Return, vk::Escape, vk::Return, vk::Return});
    EXPECT_TRUE(Scene->ChooseItem());
    TQengUnitActItem& action = *Actor().Action;
    EXPECT_EQ(action.ItemId, 2);
    EXPECT_EQ(action.TargetMode, TQengUnitActItem::tmOneActor);
    EXPECT_EQ(action.TargetIndex, 0);
    EXPECT_EQ(Scene->ItemCursor, 1) << "the cursor is kept for the next choice";

    script({vk::Escape});
    EXPECT_FALSE(Scene->ChooseItem());
    Host().OnPoll = nullptr;
}

// The second value decides first, the smaller one in front; on a tie the larger first value leads.
// If both are equal the answer is false either way round, whatever the third value, so a stable
// sort keeps such entries in order.
TEST(BattleDrawOrder, EqualKeysKeepTheirOrder)
{
    EXPECT_TRUE(CompareOrders({1, 10, 0}, {2, 20, 1}));
    EXPECT_TRUE(CompareOrders({2, 10, 0}, {1, 10, 1}));
    EXPECT_FALSE(CompareOrders({1, 10, 0}, {1, 10, 1}));
    EXPECT_FALSE(CompareOrders({1, 10, 1}, {1, 10, 0}));
}

}  // namespace
