// The actors as battlers: where the party stands at battle start, which way it faces, the
// starting gauges, and the automatic choice between an attack and a skill.
#include <gtest/gtest.h>

#include <vector>

#include "BattlerFixture.h"
#include "data/QD_Battle.h"
#include "data/QD_MonGroup.h"

namespace {

class PlayerBattleTest : public BattlerFixture {
protected:
    void SetUp() override
    {
        BattlerFixture::SetUp();
        DbPlayer->SetCount(3);
        for (int32_t id = 1; id <= 3; ++id) {
            Actor(id).BattleX = 190 + 10 * id;
            Actor(id).BattleY = 80 + 20 * id;
            for (int32_t level = 1; level <= 99; ++level) {
                Actor(id).SetParam(0, level, 100);
                Actor(id).SetParam(1, level, 0);
                Actor(id).SetParam(2, level, 100);
                Actor(id).SetParam(3, level, 0);
            }
        }
        Status(1).Restriction = 1;  // death
        Status(1).RecoveryChance = 0;
        MakeMonster(1, 100, 0, 10, 0);
        Monster(1).Actions.Clear();
        TQenMonGroupItem& group = *DbMonGroup->GetOrAddItem(1);
        group.Members->Clear();
        for (int32_t i = 1; i <= 2; ++i) {
            TQenMonGroupMonsterItem* member = group.Members->GetOrAddItem(i);
            member->MonsterID = 1;
            member->X = 40 * i;
            member->Y = 100;
        }
        DbSystem->SetInitialParty({1, 2, 3});
        StartGame();
        SetScene(2);
        DbBattle->AutoPlacement = 0;
    }
    static TQengPlayerItem& Member(int32_t k) { return *GamePartyInfo->GetMember(k); }
};

TEST_F(PlayerBattleTest, PlacementFacingAndStartingGaugeByCondition)
{
    // Manual places: actor k + 1 stands at x 200 + 10k, y 100 + 20k; the front row 24 further.
    // Member 0 stands in front, the others in the case's row.
    struct Case {
        int32_t condition;
        int32_t row;
        bool firstStrike, preemptive;
        int32_t homeX1, facing1, gauge;
    };
    const int32_t half = TimeGaugeMax / 2;
    const std::vector<Case> cases = {
        {0, 0, false, false, 186, 0, half},
        {0, 1, false, false, 210, 0, half},
        {0, 0, true, false, 186, 0, TimeGaugeMax},
        {0, 1, false, true, 210, 0, TimeGaugeMax},
        {1, 0, false, false, 186, 0, TimeGaugeMax},
        {1, 1, true, true, 210, 0, TimeGaugeMax},
        {2, 0, false, false, 320 - 234, 0, 0},
        {2, 1, false, false, 320 - 210, 0, 0},
        {2, 0, true, true, 320 - 234, 0, 0},
        {3, 0, false, false, 186, 1, TimeGaugeMax},
        {3, 1, false, false, 210, 1, TimeGaugeMax},
        {4, 0, false, false, 186, 0, 0},
        {4, 1, true, true, 210, 0, 0},
    };
    MakeItem(9, 1).Preemptive = true;
    for (const Case& c : cases) {
        Links.Battle.BattleCondition = c.condition;
        Links.Battle.Strike = c.firstStrike;
        for (int32_t k = 0; k < 3; ++k) {
            Member(k).Row = k == 0 ? 0 : c.row;
            Member(k).SetEquipmentDirect(0, c.preemptive ? 9 : 0);
        }
        GamePlayer->PlacePartyForBattle();
        for (int32_t k = 0; k < 3; ++k) {
            const TQengPlayerItem& actor = Member(k);
            const int32_t offset = k == 0 || c.row == 0 ? 24 : 0;
            const int32_t manual = 200 + 10 * k;
            const int32_t x = c.condition == 2 ? 320 - (manual + offset) : manual - offset;
            EXPECT_EQ(actor.HomeX, x) << "condition " << c.condition << " member " << k;
            EXPECT_EQ(actor.X, actor.HomeX);
            EXPECT_EQ(actor.HomeY, 100 + 20 * k);
            EXPECT_EQ(actor.Y, actor.HomeY);
            EXPECT_EQ(actor.Facing, k == 1 ? c.facing1 : 0) << "condition " << c.condition << " member " << k;
            EXPECT_EQ(actor.Gauge, c.gauge) << "condition " << c.condition << " member " << k;
            EXPECT_EQ(actor.RepeatFactor, 1);
        }
        EXPECT_EQ(Member(1).HomeX, c.homeX1);
    }
}

TEST_F(PlayerBattleTest, PlacementEdgeCases)
{
    // The left edge: x is at least 24.
    Actor(1).BattleX = 30;
    Member(0).Row = 0;
    GamePlayer->PlacePartyForBattle();
    EXPECT_EQ(Member(0).HomeX, 24);

    // An incapacitated member keeps its gauge; with nobody in the front row able to fight
    // the whole party stands in front.
    Member(0).Row = 0;
    Member(0).AddCondition(1);
    ASSERT_TRUE(Member(0).IsIncapacitated());
    Member(0).Gauge = 12345;
    Member(1).Row = 1;
    Member(2).Row = 1;
    GamePlayer->PlacePartyForBattle();
    EXPECT_EQ(Member(0).Gauge, 12345);
    EXPECT_EQ(Member(1).Row, 0);
    EXPECT_EQ(Member(2).Row, 0);
    EXPECT_EQ(Member(1).HomeX, 210 - 24);
    EXPECT_EQ(Member(1).Gauge, TimeGaugeMax / 2);

    // One able front-row member keeps the rows as they are.
    Member(2).Row = 0;
    Member(1).Row = 1;
    GamePlayer->PlacePartyForBattle();
    EXPECT_EQ(Member(1).Row, 1);

    // Automatic placement takes the settings' places for (condition, formation, terrain,
    // party size, k, row offset), y 24 higher.
    DbBattle->AutoPlacement = 1;
    for (const int32_t condition : {0, 2, 3, 4}) {
        Links.Battle.BattleCondition = condition;
        Links.Battle.BattleFormation = 1;
        GamePlayer->PlacePartyForBattle();
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t offset = Member(k).Row == 0 ? 24 : 0;
            EXPECT_EQ(Member(k).HomeX, std::max(24, DbBattle->GetActorBattleX(condition, 1, 0, 3, k, offset)))
                << condition << " " << k;
            EXPECT_EQ(Member(k).HomeY, DbBattle->GetActorBattleY(condition, 1, 0, 3, k) - 24) << condition << " " << k;
        }
    }
}

TEST_F(PlayerBattleTest, FacingAgainstTheEnemies)
{
    BattleMonsters->SetupTroop(1);
    TQengMonsterItem& a = *BattleMonsters->GetMonster(0);
    TQengMonsterItem& b = *BattleMonsters->GetMonster(1);
    TQengPlayerItem& actor = Member(0);
    actor.X = 100;
    // Enemy x (the second enemy absent), condition, k, facing.
    struct Case {
        int32_t enemyX;
        int32_t condition, k, facing;
    };
    for (const Case& c : {Case{50, 0, 0, 0}, Case{100, 0, 0, 0}, Case{150, 0, 0, 1}, Case{50, 1, 0, 0},
             Case{150, 1, 0, 1}, Case{150, 2, 0, 1}, Case{100, 2, 0, 1}, Case{50, 2, 0, 0}, Case{50, 3, 1, 1},
             Case{150, 3, 0, 0}, Case{150, 4, 2, 0}, Case{50, 4, 3, 1}}) {
        a.X = c.enemyX;
        b.X = c.enemyX < 100 ? 300 : 10;
        b.Present = false;
        EXPECT_EQ(actor.GetFacingAgainstEnemies(c.condition, c.k), c.facing)
            << "enemy at " << c.enemyX << ", condition " << c.condition << ", k " << c.k;
    }
    // One present enemy on either side is enough in a normal battle and in a back attack.
    a.X = 50;
    b.X = 150;
    b.Present = true;
    EXPECT_EQ(actor.GetFacingAgainstEnemies(0, 0), 0);
    EXPECT_EQ(actor.GetFacingAgainstEnemies(2, 0), 1);
}

// Auto battle: one enemy of 100 HP, struck for 50 (attack 100, defence 0, back row); a
// skill of power 75 on one enemy. Attack rating 1.5 x (0.5 x 1.5 + 0.5) = 1.875 plus its
// draw; skill rating 0.75 x 1.5 + 0.5 = 1.625 plus its draw. The skill is rated first.
TEST_F(PlayerBattleTest, AutoBattleTakesTheAttackOnATie)
{
    TQenMonGroupItem& group = *DbMonGroup->GetItemByID(1);
    group.Members->Clear();
    group.Members->GetOrAddItem(1)->MonsterID = 1;
    BattleMonsters->SetupTroop(1);
    TQenSkillItem& skill = Skill(1);
    skill.Scope = 0;
    skill.AffectsHp = true;
    skill.Power = 75;
    skill.SpCost = 0;
    skill.Variance = skill.AttackInfluence = skill.SpiritInfluence = 0;
    TQengPlayerItem& hero = Member(0);
    hero.Row = 1;
    hero.LearnSkill(1);
    ASSERT_EQ(hero.TQengUnitItem::ComputeAttackDamage(*BattleMonsters->GetMonster(0)), 50);
    ASSERT_DOUBLE_EQ(hero.RateSkillOnTarget(skill, *BattleMonsters->GetMonster(0)), 1.625);

    // The skill's draw, the attack's draw, then any later draws.
    struct Case {
        int32_t skillDraw, attackDraw;
        uint8_t kind;
    };
    for (const Case& c : {Case{24, 0, TQengUnitActItem::akBasic}, Case{25, 0, TQengUnitActItem::akBasic},
             Case{26, 0, TQengUnitActItem::akSkill}, Case{75, 50, TQengUnitActItem::akBasic},
             Case{75, 49, TQengUnitActItem::akSkill}}) {
        int32_t call = 0;
        GameRandom().Script = [&](int32_t) { return ++call == 1 ? c.skillDraw : call == 2 ? c.attackDraw : 0; };
        hero.DecideAction();
        GameRandom().Script = nullptr;
        EXPECT_EQ(hero.Action->Kind, c.kind) << "draws " << c.skillDraw << " and " << c.attackDraw;
        EXPECT_EQ(hero.Action->TargetMode, TQengUnitActItem::tmOneEnemy);
        EXPECT_EQ(hero.Action->TargetIndex, 0);
    }
}

TEST_F(PlayerBattleTest, AttackRatingsAndTheirTarget)
{
    BattleMonsters->SetupTroop(1);
    TQengPlayerItem& hero = Member(0);
    hero.Row = 1;
    TQengMonsterItem& first = *BattleMonsters->GetMonster(0);
    TQengMonsterItem& second = *BattleMonsters->GetMonster(1);
    GameRandom().Script = [](int32_t) { return 50; };
    // Struck for 50: the first living enemy 0.5 -> 1.25 -> 0.5 + 1.875; a later one
    // 0.5 + 0.75; a blow that kills counts 1.5; a dead enemy 0.
    struct Case {
        int32_t firstHp, secondHp;
        double firstRating, secondRating;
    };
    for (const Case& c : {Case{100, 100, 2.375, 1.25}, Case{50, 100, 0.5 + 1.5 * 2.75, 1.25},
             Case{100, 40, 2.375, 0.5 + 2.25}, Case{0, 100, 0, 2.375}}) {
        first.Hp = c.firstHp;
        second.Hp = c.secondHp;
        if (c.firstHp == 0)
            first.AddCondition(1);
        EXPECT_DOUBLE_EQ(hero.RateAttackOnTarget(first), c.firstRating) << c.firstHp << " " << c.secondHp;
        EXPECT_DOUBLE_EQ(hero.RateAttackOnTarget(second), c.secondRating) << c.firstHp << " " << c.secondHp;
        hero.DecideAction();
        EXPECT_EQ(hero.Action->TargetIndex, c.firstRating >= c.secondRating ? 0 : 1);
    }
    GameRandom().Script = nullptr;
}

}  // namespace
