// The battle's rules as tables, with the random draws scripted: the gauge gain, the hit and
// critical tests, the damage variance and defence, the row change and escapes, an enemy-HP
// battle event page, and by probes of the screen board the three window layouts and the
// enemies' draw order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "BattleSceneFixture.h"
#include "data/QD_Battle.h"
#include "data/QD_DataBase.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Monster.h"
#include "game/QGD_Monster.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_Random.h"
#include "game/QGD_Screen.h"
#include "game/QGD_ScriptCodes.h"
#include "game/QGD_Scripter.h"
#include "graphics/GR_System.h"
#include "platform/Keys.h"

namespace {

// One actor (HP 999, attack 100, defence 0, agility 50) against troop 1, one enemy of HP
// 500, attack 100, defence 0, agility 50; troop 2 holds two of them.
class BattleRulesTest : public BattleSceneFixture {
protected:
    // The database is filled before any battle exists. Each test then adjusts it and calls Start,
    // which builds the battle from it; values that are copied into a battler at that point have to
    // be set before Start.
    void SetUp() override
    {
        BattleSceneFixture::SetUp();
        Db = std::make_unique<TQenDataBase>();
        TQenPlayerItem& hero = *DbPlayer->GetOrAddItem(1);
        hero.BattleCommands.Ids[0] = 1;
        // Every level gets the same values, so the actor's level cannot influence a result.
        // Parameter 0 is the HP, 2 the attack and 5 the agility; the rest are zero.
        for (int32_t level = 1; level <= 99; ++level)
            for (const auto& [param, value] : {std::pair{0, 999}, {1, 0}, {2, 100}, {3, 0}, {4, 0}, {5, 50}})
                hero.SetParam(param, level, value);
        DbSystem->SetInitialParty({1});
        TQenMonsterItem& monster = *DbMonster->GetOrAddItem(1);
        monster.MaxHp = 500;
        monster.Attack = 100;
        monster.Defense = 0;
        monster.Agility = 50;
        monster.Actions.Clear();
        DbMonGroup->GetOrAddItem(1)->Members->AppendItem()->MonsterID = 1;
        for (int32_t i = 0; i < 2; ++i)
            DbMonGroup->GetOrAddItem(2)->Members->AppendItem()->MonsterID = 1;
        DbStatus->GetOrAddItem(1)->Restriction = 1;  // death
        for (int32_t id : {2, 38})
            DbVocabulary->TermField(id)->clear();
        // A fixed seed makes the draws repeat from run to run wherever no script answers them.
        GameRandom().Randomize(5);
    }
    // Teardown runs against the order of setup: the script goes first, so that it cannot answer
    // draws of a later test, then the battle, then the database the battle was built on.
    void TearDown() override
    {
        GameRandom().Script = nullptr;
        ReleaseBattle();
        Db.reset();
        BattleSceneFixture::TearDown();
    }
    // The game state and the scene for the troop, the battle started by one frame.
    void Start(int32_t troop = 1)
    {
        // Tests call Start many times in one test. Each call makes a new battle, but changes to
        // the database stay, so a case has to undo what an earlier one set there.
        NewBattle(troop);
        // The skin: background 50, every 8x8 tile of the frame its own colour.
        TTesselSheet& skin = SystemGraphic->SystemSheet;
        // The frame part is 12 tiles wide and 4 high and takes colours 1 to 48, clear of the
        // background's 50. For example x = 40, y = 8 gives 1 + 1 + 12 = 14.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 128; ++x)
                skin.ScanLine(y)[x] = static_cast<uint8_t>(x < 32 ? 50 : 1 + (x - 32) / 8 + 12 * (y / 8));
        // The full first component keeps every entry from 1 up different from black, so a drawn
        // pixel can be told from a cleared board.
        for (int i = 1; i < 256; ++i)
            skin.SetPaletteEntry(i, 255, static_cast<uint8_t>(i), static_cast<uint8_t>(i));
        skin.RebuildPalette();
        SystemGraphic->Screen = GameDraw->Board.get();
        Frame();
    }

public:
    TQengPlayerItem& Actor() { return *GamePlayer->GetActor(1); }
    TQengMonsterItem& Enemy(int32_t i = 0) { return *BattleMonsters->GetMonster(i); }
    // The key state is set before the input is read, and the input before the scene uses it. A
    // call without an argument releases the key, so a decision lasts one frame.
    void Frame(bool decision = false)
    {
        Host().SetKey(vk::Return, decision);
        GameInput->Update();
        Scene->Update();
    }
    // Random(10000) answers the draws in turn (then 9999); Random(100) answers 0, so that
    // damage lands; any other draw its middle, so that the variance leaves damage as it is.
    void Script(std::vector<int32_t> draws)
    {
        // The list and its position live inside the closure, so each call of Script starts a new
        // sequence. The middle answer cancels the variance: for damage 50 the spread is 20,
        // Random(21) gives 10, and 50 + 10 - 10 is 50 again.
        GameRandom().Script = [draws = std::move(draws), i = size_t{0}](int32_t n) mutable {
            if (n == 10000)
                return i < draws.size() ? draws[i++] : 9999;
            return n == 100 ? 0 : (n - 1) / 2;
        };
    }
    uint16_t Pixel(int32_t x, int32_t y) const { return GameDraw->Board->ScanLine(y)[x]; }

protected:
    std::unique_ptr<TQenDataBase> Db;
};

// Both divisions drop their remainder, and the order matters. With agilities 50 and 150 the sum is
// 200: the actor gets 20000 div 51 = 392 and 300000 div 392 = 765, the enemy 20000 div 151 = 132
// and 300000 div 132 = 2272.
TEST_F(BattleRulesTest, GaugeGainPerFrame)
{
    // Gain: 300000 div ((S x 100) div (agility + 1)), S the agilities of everybody present.
    struct Case {
        int32_t actorAgility, enemyAgility;
        bool waitMode;
        int32_t phase;
        int32_t actorGain, enemyGain;
    };
    // The last three cases fix when gauges run at all: wait mode stops them in phase 2 but not in
    // phase 1, and phase 0 stops them even without wait mode.
    for (const Case& c : {Case{50, 50, false, 1, 1530, 1530}, Case{50, 150, false, 1, 765, 2272},
             Case{1, 1, false, 1, 3000, 3000}, Case{999, 1, false, 1, 3000, 6}, Case{50, 50, false, 2, 1530, 1530},
             Case{50, 50, true, 1, 1530, 1530}, Case{50, 50, true, 2, 0, 0}, Case{50, 50, false, 0, 0, 0}}) {
        DbMonster->GetItemByID(1)->Agility = c.enemyAgility;
        Start();
        // The bonus takes up the difference between the wanted and the present agility; for 1
        // against 50 that is -49.
        Actor().AgilityBonus += c.actorAgility - Actor().GetAgility();
        GameSystem->WaitMode = c.waitMode;
        Scene->Phase = c.phase;
        // The frame inside Start may already have moved the gauges, so they are zeroed to measure
        // a single update.
        Actor().Gauge = Enemy().Gauge = 0;
        Scene->StatusWindow->Update();
        EXPECT_EQ(Actor().Gauge, c.actorGain) << c.actorAgility << " against " << c.enemyAgility;
        EXPECT_EQ(Enemy().Gauge, c.enemyGain) << c.actorAgility << " against " << c.enemyAgility;
    }
    // A dead enemy that is still present counts in the sum.
    DbMonster->GetItemByID(1)->Agility = 50;
    Start(2);
    Scene->DealDamage(Enemy(1), 9999, 100, 0, 128);
    ASSERT_FALSE(Enemy(1).IsAlive());
    Scene->Phase = 1;
    Actor().Gauge = Enemy().Gauge = 0;
    Scene->StatusWindow->Update();
    // Three battlers of agility 50 sum to 150, so the gain is 300000 div 294 = 1020. Leaving out
    // the dead one would give 1530.
    EXPECT_EQ(Actor().Gauge, 300000 / (15000 / 51));
}

TEST_F(BattleRulesTest, MissChanceByTheHitRules)
{
    DbStatus->GetOrAddItem(2)->Restriction = 1;  // sleep: cannot act
    DbStatus->GetOrAddItem(2)->RecoveryChance = 50;
    DbStatus->GetOrAddItem(3)->Untouchable = true;
    DbStatus->GetOrAddItem(4)->HitRate = 50;
    // This condition halves agility 50 to 25. Under the enemy rule the target is then twice as
    // fast and the miss chance rises from 10 to 15 per cent; the actor rule ignores the condition
    // and stays at 10.
    TQenStatusItem& slow = *DbStatus->GetOrAddItem(5);
    slow.AffectsAgility = true;
    slow.EffectKind = 0;
    TQenItemItem& cloak = *DbItem->GetOrAddItem(1);
    cloak.Kind = 3;
    cloak.RaisesEvasion = true;
    TQenItemItem& sword = *DbItem->GetOrAddItem(2);
    sword.Kind = 1;
    sword.HitRate = 80;
    TQenItemItem& spear = *DbItem->GetOrAddItem(3);
    spear.Kind = 1;
    // With -1 the weapon sets no hit rate of its own, and the case below expects the 10 per cent
    // miss chance of a strike without a weapon.
    spear.HitRate = -1;
    spear.IgnoresEvasion = true;

    // The strike misses when Random(10000) < m x 100: the case gives that first hit draw
    // (-1: always missed).
    struct Case {
        const char* name;
        // The rule is chosen apart from the striker, because ResolveHit takes it as an argument.
        // An actor's strike can thus be judged by the enemy rule, as two cases do.
        bool actorStrikes, actorRule;
        int32_t condition;
        std::function<void(BattleRulesTest&)> set;
        int32_t firstHit;
    };
    auto none = [](BattleRulesTest&) {};
    // The base miss chance is 10 per cent. A target twice as fast makes it 15, one half as fast
    // 7.5, and an exposed row or raised evasion adds 25 points. Halving the hit rate takes 90 to
    // 45, hence a miss chance of 55. A target that cannot act is hit by any draw.
    const std::vector<Case> cases = {
        {"equal agilities", false, false, 0, none, 1000},
        {"back row", false, false, 0, [](BattleRulesTest& t) { t.Actor().Row = 1; }, 3500},
        {"back row, initiative", false, false, 1, [](BattleRulesTest& t) { t.Actor().Row = 1; }, 3500},
        {"front row, back attack", false, false, 2, none, 3500},
        {"back row, back attack", false, false, 2, [](BattleRulesTest& t) { t.Actor().Row = 1; }, 1000},
        {"surround", false, false, 3, none, 3500},
        {"back row, pincer", false, false, 4, [](BattleRulesTest& t) { t.Actor().Row = 1; }, 1000},
        {"target twice as fast", false, false, 0, [](BattleRulesTest& t) { t.Actor().AgilityBonus += 50; }, 1500},
        {"target half as fast", false, false, 0, [](BattleRulesTest& t) { t.Actor().AgilityBonus -= 25; }, 750},
        {"attacker misses often", false, false, 0,
            [](BattleRulesTest&) { DbMonster->GetItemByID(1)->MissesOften = true; }, 3000},
        {"attacker's hit rate halved", false, false, 0, [](BattleRulesTest& t) { t.Enemy().AddCondition(4); }, 5500},
        {"raised evasion", false, false, 0, [](BattleRulesTest& t) { t.Actor().SetEquipmentDirect(2, 1); }, 3500},
        {"target asleep", false, false, 3, [](BattleRulesTest& t) { t.Actor().AddCondition(2); }, 0},
        {"target untouchable", false, false, 0, [](BattleRulesTest& t) { t.Actor().AddCondition(3); }, -1},
        {"actor strike", true, true, 0, none, 1000},
        {"actor strike, surround", true, true, 3, none, 3500},
        {"actor strike, back attack", true, true, 2, none, 3500},
        {"enemy rule on an enemy, surround", true, false, 3, none, 1000},
        {"weapon hit rate 80", true, true, 0, [](BattleRulesTest& t) { t.Actor().SetEquipmentDirect(0, 2); }, 2000},
        {"weapon ignores evasion", true, true, 3,
            [](BattleRulesTest& t) {
                // Agility falls from 50 to 10, so the enemy is five times as fast, and the
                // surround would add 25 points more. The expected 1000 shows that this weapon
                // passes over both.
                t.Actor().SetEquipmentDirect(0, 3);
                t.Actor().AgilityBonus -= 40;
            },
            1000},
        {"raw agility for the actor rule", true, true, 0, [](BattleRulesTest& t) { t.Actor().AddCondition(5); }, 1000},
        {"agility for the enemy rule", true, false, 0, [](BattleRulesTest& t) { t.Actor().AddCondition(5); }, 1500},
        {"enemy asleep", true, true, 0, [](BattleRulesTest& t) { t.Enemy().AddCondition(2); }, 0},
    };
    for (const Case& c : cases) {
        // Each limit is tried from both sides: for 1000, draw 999 must miss and 1000 must hit. A
        // limit of 0 has no draw below it, so that half is skipped; an untouchable target gets the
        // draw 0, which must miss.
        for (const int32_t offset : {-1, 0}) {
            const int32_t draw = c.firstHit < 0 ? 0 : c.firstHit + offset;
            if (draw < 0)
                continue;
            // This flag sits in the database, which outlives the battle, so it is cleared before
            // the next case.
            DbMonster->GetItemByID(1)->MissesOften = false;
            Start();
            Scene->BattleCondition = c.condition;
            c.set(*this);
            // The casts give both branches the common base type; the conditional could not join a
            // player and a monster reference by itself.
            TQengUnitItem& attacker = c.actorStrikes ? static_cast<TQengUnitItem&>(Actor()) : Enemy();
            TQengUnitItem& target = c.actorStrikes ? static_cast<TQengUnitItem&>(Enemy()) : Actor();
            const int32_t hp = target.Hp;
            // The expected damage is taken after the case's changes, since row, weapon or
            // condition may affect it. It has to be above zero, or a hit would look like a miss.
            const int32_t d = attacker.ComputeAttackDamage(target);
            ASSERT_GT(d, 0) << c.name;
            Script({draw});
            Scene->ResolveHit(attacker, target, c.actorRule);
            GameRandom().Script = nullptr;
            const bool hit = c.firstHit >= 0 && offset == 0;
            EXPECT_EQ(hp - target.Hp, hit ? d : 0) << c.name << ", draw " << draw;
        }
    }
}

TEST_F(BattleRulesTest, CriticalHitsAndCharge)
{
    DbItem->GetOrAddItem(1)->Kind = 2;
    DbItem->GetOrAddItem(1)->PreventsCriticals = true;
    DbItem->GetOrAddItem(2)->Kind = 1;
    DbItem->GetOrAddItem(2)->CriticalBonus = 5;
    DbPlayer->GetItemByID(1)->CriticalHits = true;
    DbPlayer->GetItemByID(1)->CriticalChance = 30;
    // The critical draw follows a hit draw of 9999; the damage factor it gives.
    struct Case {
        const char* name;
        bool actorStrikes;
        std::function<void(BattleRulesTest&)> set;
        int32_t draw, factor;
    };
    // The count is captured by value because the returned function outlives this call. Zero
    // switches the enemy's critical hits off, which the loop uses to reset the database.
    auto enemyOneIn = [](int32_t n) {
        return [n](BattleRulesTest&) {
            DbMonster->GetItemByID(1)->CriticalHits = n > 0;
            DbMonster->GetItemByID(1)->CriticalChance = n;
        };
    };
    auto sword = [](BattleRulesTest& t) { t.Actor().SetEquipmentDirect(0, 2); };
    auto charged = [](BattleRulesTest& t) { t.Enemy().Charged = true; };
    // One in 30 is 333.33 of 10000, so 333 passes and 334 does not; the fraction counts, as a
    // limit cut to 333 would reject 333. A bonus of 5 points lifts it to 833.33. A critical hit on
    // a charged strike gives 3, not 6.
    const std::vector<Case> cases = {
        {"enemy one in 10", false, enemyOneIn(10), 999, 3},
        {"enemy one in 10, missed", false, enemyOneIn(10), 1000, 1},
        {"enemy without critical hits", false, enemyOneIn(0), 0, 1},
        {"armour prevents them", false,
            [&](BattleRulesTest& t) {
                enemyOneIn(10)(t);
                t.Actor().SetEquipmentDirect(2, 1);
            },
            0, 1},
        {"actor one in 30", true, [](BattleRulesTest&) {}, 333, 3},
        {"actor one in 30, missed", true, [](BattleRulesTest&) {}, 334, 1},
        {"weapon bonus 5", true, sword, 833, 3},
        {"weapon bonus 5, missed", true, sword, 834, 1},
        {"charged", false, charged, 9999, 2},
        {"charged and critical", false,
            [&](BattleRulesTest& t) {
                enemyOneIn(10)(t);
                charged(t);
            },
            0, 3},
    };
    for (const Case& c : cases) {
        enemyOneIn(0)(*this);
        Start();
        c.set(*this);
        TQengUnitItem& attacker = c.actorStrikes ? static_cast<TQengUnitItem&>(Actor()) : Enemy();
        TQengUnitItem& target = c.actorStrikes ? static_cast<TQengUnitItem&>(Enemy()) : Actor();
        const int32_t hp = target.Hp;
        const int32_t d = attacker.ComputeAttackDamage(target);
        // The first draw makes the strike land and the second decides the critical hit, so their
        // order follows the order in which ResolveHit draws.
        Script({9999, c.draw});
        Scene->ResolveHit(attacker, target, c.actorStrikes);
        GameRandom().Script = nullptr;
        // A target cannot lose more HP than it has, so the expected loss is capped at what was
        // left.
        EXPECT_EQ(hp - target.Hp, std::min(hp, d * c.factor)) << c.name;
        // The strike uses up the charge, whether or not it was also critical.
        EXPECT_FALSE(attacker.Charged) << c.name;
        EXPECT_EQ(GameScreen->GetFlashIntensity() > 0, c.factor == 3) << c.name << ": the critical flash";
    }
    // An actor striking an ally never strikes critically.
    Start();
    const int32_t hp = Actor().Hp;
    // Draw 0 would be critical against an enemy under the actor's one in 30, so plain damage here
    // can only come from the target being an ally.
    Script({9999, 0});
    Scene->ResolveHit(Actor(), Actor(), true);
    EXPECT_EQ(hp - Actor().Hp, Actor().ComputeAttackDamage(Actor()));
}

// The row command flips the actor's row with its motion; a failed escape costs the turn and
// makes the next try 10 points likelier; an enemy runs away and fades, but not from a
// battle of the party surrounded (condition 3).
TEST_F(BattleRulesTest, RowChangeAndEscapes)
{
    Start();
    const auto basic = [](TQengUnitItem& b, uint8_t action) {
        b.Action->Kind = TQengUnitActItem::akBasic;
        b.Action->Basic = action;
    };
    TQengPlayerItem& actor = Actor();
    // The actor starts in row 0, so the first change asks for row 1 and the second for row 0
    // again.
    for (int32_t row : {1, 0}) {
        basic(actor, TQengUnitActItem::baChangeRow);
        Scene->ExecuteBasicAction(actor);
        EXPECT_EQ(actor.RequestedRow, row);
        EXPECT_EQ(actor.Pose, 11);
    }

    Script({});  // Random(100) answers 0
    Scene->Strike = false;
    // At chance 0 even the draw 0 is not below it, so the first try is certain to fail.
    Scene->EscapeChance = 0;
    basic(actor, TQengUnitActItem::baEscape);
    Scene->ExecuteBasicAction(actor);
    EXPECT_EQ(actor.Action->Basic, TQengUnitActItem::baNothing);
    EXPECT_EQ(actor.Pose, 15);
    EXPECT_EQ(Scene->EscapeChance, 10);
    EXPECT_NE(Scene->Phase, 4);
    // The failed try replaced the action with baNothing, so the escape has to be ordered again.
    basic(actor, TQengUnitActItem::baEscape);
    Scene->ExecuteBasicAction(actor);
    EXPECT_EQ(Scene->Phase, 4) << "0 is below 10: the party runs";
    EXPECT_EQ(actor.Pose, 16);

    // Each condition gets a new battle, since an enemy that has fled is no longer present to try
    // again.
    for (int32_t condition : {3, 0}) {
        Start();
        Scene->BattleCondition = condition;
        TQengMonsterItem& enemy = Enemy();
        basic(enemy, TQengUnitActItem::baEscape);
        Scene->ExecuteBasicAction(enemy);
        EXPECT_EQ(enemy.Present, condition == 3) << condition;
        EXPECT_EQ(enemy.FadeTimer > 0, condition != 3) << condition;
        if (condition == 3) {
            EXPECT_EQ(enemy.Action->Basic, TQengUnitActItem::baNothing);
        }
    }
}

TEST_F(BattleRulesTest, DamageVarianceAndDefence)
{
    // Enemy attack a gives a x 1/2 against the front-row actor; s = max(1, 4d div 10) and
    // the damage d + Random(s + 1) - s div 2.
    struct Variance {
        int32_t attack, draw, damage;
    };
    // Attack 20 gives d = 10 and s = 4, so damage runs from 8 to 12. Attack 2 gives d = 1, where s
    // is held at 1 and damage is 1 or 2. Attack 1 gives d = 0, which stays 0 whatever is drawn.
    for (const Variance& v : {Variance{20, 0, 8}, Variance{20, 4, 12}, Variance{20, 2, 10}, Variance{2, 0, 1},
             Variance{2, 1, 2}, Variance{1, 0, 0}, Variance{1, 5, 0}}) {
        DbMonster->GetItemByID(1)->Attack = v.attack;
        Start();
        const int32_t hp = Actor().Hp;
        // The draw is capped at n - 1, the highest answer a real Random(n) can give. The closure
        // refers to the loop's case, so it is removed before the next one.
        GameRandom().Script = [&](int32_t n) { return n == 10000 ? 9999 : n == 100 ? 0 : std::min(v.draw, n - 1); };
        Scene->ResolveHit(Enemy(), Actor(), false);
        GameRandom().Script = nullptr;
        EXPECT_EQ(hp - Actor().Hp, v.damage) << "attack " << v.attack << ", draw " << v.draw;
    }

    // A defending target takes half, a quarter with strong defence; the halving comes
    // before the limit of 9999.
    DbMonster->GetItemByID(1)->MaxHp = 30000;
    struct Defence {
        bool enemy, defends, strong;
        int32_t amount, lost;
    };
    // 401 halves to 200 with the remainder dropped, and strong defence does nothing unless the
    // target defends. For 19000, halving first gives 9500; applying the limit first would leave
    // only 4999.
    for (const Defence& d : {Defence{false, false, false, 400, 400}, Defence{false, true, false, 400, 200},
             Defence{false, true, false, 401, 200}, Defence{false, true, true, 400, 100},
             Defence{false, false, true, 400, 400}, Defence{true, true, false, 30000, 9999},
             Defence{true, false, false, 30000, 9999}, Defence{true, true, false, 19000, 9500}}) {
        Start();
        // The actor already exists after Start, so the flag is set in the database and on the
        // actor to keep the two in agreement. Both are written in every case, which also clears an
        // earlier true.
        DbPlayer->GetItemByID(1)->StrongDefense = d.strong;
        Actor().StrongDefense = d.strong;
        TQengUnitItem& target = d.enemy ? static_cast<TQengUnitItem&>(Enemy()) : Actor();
        if (d.defends) {
            target.Action->Kind = TQengUnitActItem::akBasic;
            target.Action->Basic = TQengUnitActItem::baDefend;
        }
        const int32_t hp = target.Hp;
        EXPECT_TRUE(Scene->DealDamage(target, d.amount, 100, 0, 128));
        EXPECT_EQ(hp - target.Hp, d.lost) << d.amount << (d.defends ? " defending" : "") << (d.strong ? " strong" : "");
    }
}

// A troop 1 page on enemy 0's HP between 0 and 50 per cent sets variable 6 to 42.
class BattleEventPageTest : public BattleRulesTest {
protected:
    void SetUp() override
    {
        BattleRulesTest::SetUp();
        TQenBattleEventPageItem& page = *DbMonGroup->GetItemByID(1)->Pages->GetOrAddItem(1);
        page.Trigger->Flags = TQenBattleEventTrigger::trgEnemyHP;
        page.Trigger->Values[TQenBattleEventTrigger::EnemyHPIndex] = 0;
        page.Trigger->Values[TQenBattleEventTrigger::EnemyHPMin] = 0;
        page.Trigger->Values[TQenBattleEventTrigger::EnemyHPMax] = 50;
        page.Lines.Clear();
        TQenEventScriptLine& set = page.Lines.AddLine(cmVariables, 0, "");
        // The parameter count is set first, so that the six numbered slots exist before the loop
        // fills them.
        set.SetParamCount(6);
        const int32_t params[6] = {0, 6, 0, 0, 0, 42};
        for (int32_t i = 0; i < 6; ++i)
            set.SetParam(i, params[i]);
        page.Lines.AddLine(0);
    }
};

TEST_F(BattleEventPageTest, RunsAfterAnActionWhileTheEnemysHpIsInRange)
{
    // HP x 100 div max HP (500) between the bounds, inclusive.
    struct Case {
        int32_t hp;
        bool withBattler;
        bool runs;
    };
    // 254 x 100 div 500 is 50 and still inside, 255 gives 51 and is outside. HP 1 gives 0, which
    // the lower bound admits. HP 100 is 20 per cent, yet the page does not run when no battler is
    // passed.
    for (const Case& c : {Case{250, true, true}, Case{254, true, true}, Case{255, true, false}, Case{1, true, true},
             Case{500, true, false}, Case{100, false, false}}) {
        Start();
        // The variable is zeroed in each case, so a 42 found afterwards must come from this call.
        GameSystem->SetVariable(6, 0);
        Enemy().Hp = c.hp;
        Scene->RunBattleEvents(c.withBattler ? &Enemy() : nullptr, c.withBattler ? 2 : 3);
        EXPECT_EQ(GameSystem->GetVariable(6), c.runs ? 42 : 0) << "HP " << c.hp;
    }

    // In a running battle: the page starts after the enemy's next action.
    Start();
    GameSystem->SetVariable(6, 0);
    // 500 - 300 leaves 200 HP, 40 per cent, so the condition holds from here on. The next 20
    // frames show that this alone does not start the page.
    Scene->DealDamage(Enemy(), 300, 100, 0, 128);
    for (int frame = 0; frame < 20; ++frame)
        Frame();
    EXPECT_EQ(GameSystem->GetVariable(6), 0) << "no enemy has acted yet";
    int frames = 0;
    // The loop ends at the first change and gives up after 400 frames, so a page that never runs
    // fails the test instead of hanging it.
    for (; frames < 400 && GameSystem->GetVariable(6) == 0; ++frames)
        Frame();
    EXPECT_EQ(GameSystem->GetVariable(6), 42);
    EXPECT_GT(Enemy().ActionCount, 0);
}

// The windows on the board: a frame corner is where a lone window of the expected place
// has its corners.
class BattleLayoutTest : public BattleRulesTest {
protected:
    struct Rect {
        int32_t x, y, w, h;
    };
    // The last column and row are x + w - 1 and y + h - 1: a window at 0, 160 of 104 x 80 ends at
    // 103, 239. The two points one pixel further in catch a frame that is shifted or cut at its
    // edge.
    static std::vector<std::pair<int32_t, int32_t>> Corners(const Rect& r)
    {
        return {{r.x, r.y}, {r.x + r.w - 1, r.y}, {r.x, r.y + r.h - 1}, {r.x + r.w - 1, r.y + r.h - 1},
            {r.x + 1, r.y + 1}, {r.x + r.w - 2, r.y + r.h - 2}};
    }
    // The corner pixels of a lone window at r.
    std::vector<uint16_t> LoneFrame(const Rect& r)
    {
        // Drawing the reference with the same window class and skin spares the test any fixed
        // colours. It overwrites the board, so the scene is drawn again before its own corners are
        // read.
        TQenWindow window;
        window.Setup(r.x, r.y, r.w, r.h, false);
        GameDraw->Board->Clear();
        window.Draw();
        std::vector<uint16_t> pixels;
        for (const auto& [x, y] : Corners(r))
            pixels.push_back(Pixel(x, y));
        return pixels;
    }
    std::vector<uint16_t> SceneCorners(const Rect& r)
    {
        Scene->Draw();
        std::vector<uint16_t> pixels;
        for (const auto& [x, y] : Corners(r))
            pixels.push_back(Pixel(x, y));
        return pixels;
    }
    void ExpectWindows(const std::vector<Rect>& framed, const char* what)
    {
        for (const Rect& r : framed) {
            const std::vector<uint16_t> lone = LoneFrame(r);
            // A zero pixel in the reference could match a board on which nothing was drawn, so the
            // comparison is not made in that case.
            ASSERT_EQ(std::count(lone.begin(), lone.end(), uint16_t{0}), 0) << "a lone window draws its frame";
            EXPECT_EQ(SceneCorners(r), lone) << what << ": window at " << r.x << ", " << r.y << " " << r.w
                                                     << "x" << r.h;
        }
    }
    // Frames until the actor's commands show.
    void UntilActorCommands()
    {
        for (int frame = 0; frame < 400 && !Scene->ActorCommandWindow->IsVisible(); ++frame)
            Frame();
        ASSERT_TRUE(Scene->ActorCommandWindow->IsVisible());
    }
};

TEST_F(BattleLayoutTest, TheThreeLayoutsAndSmallWindows)
{
    struct Case {
        int32_t layout;
        bool small;
        std::vector<Rect> partyCommand;  // at the start (layouts 1 and 2)
        std::vector<Rect> actorCommand;  // once the actor is ready
    };
    // Small windows are 68 high instead of 80 and start 12 lower, so the bottom stays at 240. In
    // layout 0 the 76 wide window lies over the right part of the 104 wide one; both end at 104,
    // so their right corners coincide and both sets can be checked.
    const std::vector<Case> cases = {
        {0, false, {}, {{0, 160, 104, 80}, {104, 160, 216, 80}, {28, 160, 76, 80}}},
        {0, true, {}, {{0, 172, 104, 68}, {104, 172, 216, 68}, {28, 172, 76, 68}}},
        {1, false, {{0, 160, 76, 80}, {76, 160, 244, 80}}, {{0, 160, 244, 80}, {244, 160, 76, 80}}},
        {1, true, {{0, 172, 76, 68}, {76, 172, 244, 68}}, {{0, 172, 244, 68}, {244, 172, 76, 68}}},
        {2, false, {{0, 160, 76, 80}}, {{0, 80, 76, 80}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << (c.small ? ", small windows" : ""));
        DbBattle->Layout = c.layout;
        DbBattle->SmallWindows = c.small ? 1 : 0;
        Start();
        if (c.layout > 0) {
            ExpectWindows(c.partyCommand, "party command");
            // Layouts 1 and 2 open with the party command, which has to be answered before an
            // actor can get its turn; layout 0 has no such step here.
            Frame(true);  // fight
        }
        UntilActorCommands();
        ExpectWindows(c.actorCommand, "actor command");
        if (c.layout == 2) {
            // The status panel has neither frame nor background.
            Scene->Draw();
            // This is the place of the framed status window in layout 1. Zero at its corners shows
            // that layout 2 draws nothing there.
            for (const auto& [x, y] : Corners({76, 160, 244, 80}))
                EXPECT_EQ(Pixel(x, y), 0) << x << ", " << y;
        }
    }
    DbBattle->Layout = 0;
    DbBattle->SmallWindows = 0;
}

TEST_F(BattleLayoutTest, EnemiesAreDrawnByTheirFeet)
{
    DbBattle->Layout = 1;  // no windows over the enemies
    Start(2);
    // Two 20x20 pictures of their own colours, overlapping around (102, y).
    for (int32_t i = 0; i < 2; ++i)
        for (TTesselSheet* sheet : {Enemy(i).Picture.get(), Enemy(i).MirroredPicture.get()}) {
            sheet->SetSize(20, 20);
            sheet->FillRect(sheet->BoundsRect(), static_cast<uint8_t>(5 + i));
            // Enemy 0 becomes (0, 100, 200) and enemy 1 (200, 100, 0), so the two cannot be
            // confused at the probe. The palette is rebuilt after the entry has changed.
            sheet->SetPaletteEntry(5 + i, static_cast<uint8_t>(200 * i), 100, static_cast<uint8_t>(200 - 200 * i));
            sheet->RebuildPalette();
        }
    Enemy(0).X = 100;
    Enemy(1).X = 104;
    // The colour at the probe with one enemy alone.
    auto alone = [&](int32_t i) {
        // The other enemy is hidden by zero HP with no fade left to show. Its HP is put back
        // before returning; the pixel read afterwards comes from the board as already drawn.
        const int32_t hp = Enemy(1 - i).Hp;
        Enemy(1 - i).Hp = 0;
        Enemy(1 - i).FadeTimer = 0;
        GameDraw->Board->Clear();
        Scene->Draw();
        Enemy(1 - i).Hp = hp;
        return Pixel(102, 110);
    };
    struct Case {
        int32_t y0, y1;
        bool vanishing1;
        int32_t onTop;
    };
    // The greater Y is nearer and covers the other. At equal Y enemy 0 ends on top. In the last
    // case enemy 1 has the smaller Y, 108 against 112, and would be covered if it were not
    // vanishing.
    for (const Case& c : {Case{110, 114, false, 1}, Case{114, 110, false, 0}, Case{110, 110, false, 0},
             Case{112, 108, true, 1}}) {
        Enemy(0).Y = c.y0;
        Enemy(1).Y = c.y1;
        Enemy(1).VanishTimer = c.vanishing1 ? 20 : 0;
        // The reference colours are taken after the positions and the timer are set, so they show
        // each enemy in the state it has in this case.
        const uint16_t top = alone(c.onTop), under = alone(1 - c.onTop);
        ASSERT_NE(top, under);
        ASSERT_NE(top, 0);
        GameDraw->Board->Clear();
        Scene->Draw();
        // For a vanishing enemy the test asks only that the colour differs from the other enemy's,
        // without requiring an exact match with its own reference.
        if (c.vanishing1)
            EXPECT_NE(Pixel(102, 110), under) << "the vanishing enemy comes last";
        else
            EXPECT_EQ(Pixel(102, 110), top) << c.y0 << " " << c.y1;
    }
}

}  // namespace
