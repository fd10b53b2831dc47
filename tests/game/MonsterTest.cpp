// The troop: set-up from a monster group, condition corrections, weighted action choice,
// transformation and the hit blink.
#include <gtest/gtest.h>

#include "../support/GameFiles.h"
#include "BattlerFixture.h"

namespace {

class MonsterTest : public BattlerFixture {
protected:
    // The database edits come before StartGame, which builds the party from them; scene 2 is the
    // battle scene.
    void SetUp() override
    {
        BattlerFixture::SetUp();
        MakeMonster(1, 100, 30, 40, 20).Name = "Slime";
        // Monster 1 starts with an empty action list, so the entries a test adds through AddAction
        // are the only candidates for DecideAction.
        Monster(1).Actions.Clear();
        MakeMonster(2, 50, 40, 10, 10);
        MakeMonster(3, 200, 30, 10, 10);
        DbPlayer->SetCount(2);
        DbSystem->SetInitialParty({1, 2});
        StartGame();
        SetScene(2);
    }
    // A group of n members of monster 1.
    static TQenMonGroupItem& MakeGroup(int32_t n, bool randomMembers)
    {
        // Group 1 is reused, so a second call in one test replaces the members instead of adding
        // to them. The change reaches the battle only with the next SetupTroop.
        TQenMonGroupItem& group = *DbMonGroup->GetOrAddItem(1);
        group.Members->Clear();
        for (int32_t i = 1; i <= n; ++i) {
            TQenMonGroupMonsterItem* member = group.Members->GetOrAddItem(i);
            member->MonsterID = 1;
            // Member 1 stands at x 40, member 2 at 80 and so on; the placement test relies on the
            // 40.
            member->X = 40 * i;
            member->Y = 100;
        }
        group.RandomMembers = randomMembers;
        return group;
    }
    // Adds an action entry to monster 1.
    static TQenMonsterActItem& AddAction(uint8_t kind, uint8_t basic, int32_t rating)
    {
        // The entry comes back by reference so that a test can go on to set its skill, condition
        // or switch.
        TQenMonsterActItem* entry = Monster(1).Actions.AppendItem();
        entry->Kind = kind;
        entry->BasicAction = basic;
        entry->Rating = rating;
        return *entry;
    }
};

TEST_F(MonsterTest, RandomAppearanceSparesTheFirstMember)
{
    MakeGroup(3, false);
    BattleMonsters->SetupTroop(1);
    EXPECT_EQ(BattleMonsters->CountAlive(), 3);

    MakeGroup(3, true);
    int32_t present[3] = {0, 0, 0};
    // Each seed builds the troop anew. Because the seeds are fixed, the counts are the same on
    // every run, and the wide bounds only ask that the later members are sometimes there and
    // sometimes not.
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        GameRandom().Randomize(seed);
        BattleMonsters->SetupTroop(1);
        for (int32_t i = 0; i < 3; ++i)
            present[i] += BattleMonsters->GetMonster(i)->Present ? 1 : 0;
    }
    // With random members on, the first one must still appear in all 60 troops, so a battle cannot
    // start against nobody.
    EXPECT_EQ(present[0], 60);
    for (int32_t i = 1; i < 3; ++i) {
        EXPECT_GT(present[i], 20);
        EXPECT_LT(present[i], 55);
    }
}

TEST_F(MonsterTest, PlacementGaugesAndCorrections)
{
    MakeGroup(1, false);
    struct Case {
        int32_t condition, autoPlacement, partySize, corrected;
    };
    // SetupTroop returns the condition it settled on. Condition 4 becomes 2 with either placement.
    // Condition 3 survives only with automatic placement and two members; manual placement or a
    // party of one turns it into 1. Condition 0 stays as it is.
    for (const Case& c : {Case{4, 1, 2, 2}, Case{4, 0, 2, 2}, Case{3, 1, 1, 1}, Case{3, 0, 2, 1}, Case{3, 1, 2, 3},
             Case{0, 1, 2, 0}}) {
        Links.Battle.BattleCondition = c.condition;
        DbBattle->AutoPlacement = c.autoPlacement;
        // Members leave from the end and return as actor MemberCount + 1, so the party is always
        // actors 1 to n in order.
        while (GamePartyInfo->MemberCount > c.partySize)
            GamePartyInfo->RemoveMember(GamePartyInfo->GetMemberId(GamePartyInfo->MemberCount - 1));
        while (GamePartyInfo->MemberCount < c.partySize)
            GamePartyInfo->AddMember(GamePartyInfo->MemberCount + 1);
        EXPECT_EQ(BattleMonsters->SetupTroop(1), c.corrected) << c.condition;
    }
    // Manual positions, mirrored in a back attack; the starting gauge by condition.
    DbBattle->AutoPlacement = 0;
    struct Gauge {
        int32_t condition, x, gauge;
        bool firstStrike;
    };
    // Condition 0 starts the gauge at half, or at 0 when the party has the first strike. Condition
    // 1 also starts at 0, and condition 2 starts full. The mirrored position turns x 40 into 280,
    // the two adding up to 320.
    for (const Gauge& g : {Gauge{0, 40, TimeGaugeMax / 2, false}, Gauge{0, 40, 0, true}, Gauge{1, 40, 0, false},
             Gauge{2, 280, TimeGaugeMax, false}}) {
        Links.Battle.BattleCondition = g.condition;
        Links.Battle.Strike = g.firstStrike;
        BattleMonsters->SetupTroop(1);
        const TQengMonsterItem& enemy = *BattleMonsters->GetMonster(0);
        EXPECT_EQ(enemy.X, g.x);
        EXPECT_EQ(enemy.Y, 100);
        EXPECT_EQ(enemy.Gauge, g.gauge) << g.condition;
    }
    // The group has one member, so index 1 is already past the end, and that raises instead of
    // giving a null pointer.
    EXPECT_THROW(BattleMonsters->GetMonster(1), Exception);
}

TEST_F(MonsterTest, ActionWeightsFavourTheBestRated)
{
    // Ratings 50, 45, 41, 40 weigh 10, 5, 1, 0.
    AddAction(0, TQengUnitActItem::baDefend, 50);
    AddAction(0, TQengUnitActItem::baObserve, 45);
    AddAction(0, TQengUnitActItem::baCharge, 41);
    AddAction(0, TQengUnitActItem::baNothing, 40);
    MakeGroup(1, false);
    BattleMonsters->SetupTroop(1);
    TQengMonsterItem& enemy = *BattleMonsters->GetMonster(0);
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        GameRandom().Randomize(seed);
        // The probe is a copy of the freshly seeded generator, so it foretells the number
        // DecideAction will draw without using it up. This holds only while DecideAction draws
        // once from the weight sum, 10 + 5 + 1 = 16, before any other random number.
        TQengRandom probe = GameRandom();
        const int32_t r = probe.Random(16);
        const uint8_t expected =
            r < 10 ? TQengUnitActItem::baDefend : r < 15 ? TQengUnitActItem::baObserve : TQengUnitActItem::baCharge;
        enemy.DecideAction();
        EXPECT_EQ(enemy.Action->Kind, TQengUnitActItem::akBasic);
        // Draws 0 to 9 give the first entry, 10 to 14 the second and 15 the third. The entry rated
        // 40 weighs nothing and can't come up.
        EXPECT_EQ(enemy.Action->Basic, expected) << "r " << r;
    }
}

TEST_F(MonsterTest, ActionConditionsAndSkills)
{
    // The cost of 50 is above the monster's 30 SP, which rules the skill out although it has the
    // highest rating.
    Skill(1).SpCost = 50;
    TQenMonsterActItem& skill = AddAction(1, 0, 60);
    skill.SkillId = 1;
    MakeGroup(1, false);
    BattleMonsters->SetupTroop(1);
    TQengMonsterItem& enemy = *BattleMonsters->GetMonster(0);
    // Only a skill it lacks the SP for: nothing.
    enemy.DecideAction();
    EXPECT_EQ(enemy.Action->Kind, TQengUnitActItem::akNone);

    // An attack when HP is at most half, turning switch 4 on afterwards.
    TQenMonsterActItem& attack = AddAction(0, TQengUnitActItem::baAttack, 50);
    // The condition holds while HP lies between A and B percent. At 100 of 100 HP it fails, and at
    // 50 it just holds, as the upper bound counts.
    attack.ConditionType = 4;
    attack.ConditionA = 0;
    attack.ConditionB = 50;
    attack.SwitchOnAfter = true;
    attack.SwitchOnId = 4;
    enemy.DecideAction();
    EXPECT_EQ(enemy.Action->Kind, TQengUnitActItem::akNone);
    enemy.Hp = 50;
    enemy.DecideAction();
    // Unusable entries must drop out before the weights are worked out. Measured against the
    // skill's 60, the attack's 50 would weigh 0 and never be chosen.
    EXPECT_EQ(enemy.Action->Kind, TQengUnitActItem::akBasic);
    EXPECT_EQ(enemy.Action->TargetMode, TQengUnitActItem::tmOneActor);
    EXPECT_EQ(enemy.Action->SwitchOn, 4);

    // A charged enemy attacks a living actor whatever its list says.
    GamePlayer->GetActor(1)->AddCondition(1);
    // Full HP makes the attack entry fail again and the skill is still too dear, so only the
    // charge can lead to an attack here.
    enemy.Hp = 100;
    enemy.Charged = true;
    // Several seeds are tried because the target is random; index 0, the actor with condition 1,
    // must not come up under any of them.
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        GameRandom().Randomize(seed);
        enemy.DecideAction();
        EXPECT_EQ(enemy.Action->Basic, TQengUnitActItem::baAttack);
        EXPECT_EQ(enemy.Action->TargetIndex, 1);
    }
}

TEST_F(MonsterTest, TransformationKeepsHpWithinAndSpAbove)
{
    MakeGroup(1, false);
    BattleMonsters->SetupTroop(1);
    TQengMonsterItem& enemy = *BattleMonsters->GetMonster(0);
    struct Case {
        int32_t hp, sp, into, hpAfter, spAfter;
    };
    // HP is cut to the new maximum: 80 becomes 50 in monster 2 but stays 80 in monster 3, which
    // has 200. SP is raised to the new monster's value if lower, 5 to 40, and otherwise kept: 35
    // stays above monster 3's 30.
    for (const Case& c : {Case{80, 5, 2, 50, 40}, Case{80, 35, 3, 80, 35}}) {
        // Going back to monster 1 gives each case the same start. HP and SP are set afterwards
        // because a transformation may change both.
        enemy.TransformInto(1);
        enemy.Hp = c.hp;
        enemy.Sp = c.sp;
        enemy.TransformInto(c.into);
        EXPECT_EQ(enemy.Hp, c.hpAfter);
        EXPECT_EQ(enemy.Sp, c.spAfter);
        EXPECT_EQ(enemy.MonsterId, c.into);
        EXPECT_EQ(enemy.FlashFrames, 20);
    }
}

// The pictures take the size of the file, the second one mirrored, and a monster without
// a picture file has empty ones.
TEST_F(MonsterTest, PicturesTakeTheSizeOfTheirFile)
{
    // Only a block of 4 by 2 pixels at the top left is coloured, so the picture and its mirror
    // image can be told apart. The file must exist before SetupTroop loads it.
    WritePicture(GameFolder + "Monster/Slime.png", 24, 10, [](int32_t x, int32_t y) { return x < 4 && y < 2 ? 7 : 0; });
    Monster(1).PictureName = "Slime";
    Monster(2).PictureName = "None";
    TQenMonGroupItem& group = MakeGroup(1, false);
    group.Members->GetOrAddItem(2)->MonsterID = 2;
    BattleMonsters->SetupTroop(1);
    const TQengMonsterItem& slime = *BattleMonsters->GetMonster(0);
    // The size is asserted because the pixel reads below would run outside an empty picture.
    ASSERT_EQ(slime.Picture->Width, 24);
    ASSERT_EQ(slime.Picture->Height, 10);
    EXPECT_EQ(slime.MirroredPicture->Width, 24);
    EXPECT_EQ(slime.Picture->ScanLine(1)[3], 7);
    EXPECT_EQ(slime.Picture->ScanLine(1)[20], 0);
    // Column 3 of 24 lands on column 24 - 1 - 3 = 20 in the mirrored picture.
    EXPECT_EQ(slime.MirroredPicture->ScanLine(1)[20], 7);
    EXPECT_EQ(BattleMonsters->GetMonster(1)->Picture->Width, 0);
}

TEST_F(MonsterTest, HitEnemyBlinks)
{
    MakeGroup(1, false);
    BattleMonsters->SetupTroop(1);
    TQengMonsterItem& enemy = *BattleMonsters->GetMonster(0);
    enemy.StartDamageBlink(20);
    std::vector<bool> shown;
    for (int32_t frame = 0; frame < 20; ++frame) {
        TQengMonsterItem::TDrawState state{};
        // The state is read before UpdateFrame counts down, so the first entry belongs to timer 20
        // and the last to timer 1.
        shown.push_back(enemy.GetDrawState(state));
        enemy.UpdateFrame();
    }
    // Timers 20..11 then 10..1: drawn while the timer mod 10 is below 5.
    const std::vector<bool> expected{true, false, false, false, false, false, true, true, true, true,
                                     true, false, false, false, false, false, true, true, true, true};
    EXPECT_EQ(shown, expected);
    enemy.Hp = 0;
    enemy.StartFadeOut();
    TQengMonsterItem::TDrawState state{};
    ASSERT_TRUE(enemy.GetDrawState(state));
    // The fade begins at 252, a little under full opacity. A monster with no HP still counts as
    // visible while it fades, so its end can be drawn.
    EXPECT_EQ(state.Opacity, 36 * 7);
    EXPECT_TRUE(enemy.IsVisible());
}

}  // namespace

namespace {

TEST_F(MonsterTest, ActorAutoBattleChoosesBetweenAttackAndHealing)
{
    for (int32_t id = 1; id <= 2; ++id)
        for (int32_t level = 1; level <= 99; ++level) {
            Actor(id).SetParam(0, level, 100);
            Actor(id).SetParam(1, level, 0);
            Actor(id).SetParam(2, level, 50);
        }
    // StartGame has already built the actors, so they must be reset to take on the parameters
    // written above.
    GamePlayer->Reset();
    MakeGroup(2, false);
    BattleMonsters->SetupTroop(1);
    TQengPlayerItem& hero = *GamePlayer->GetActor(1);
    // No skills: the attack goes to the first living enemy.
    BattleMonsters->GetMonster(0)->Hp = 0;
    hero.DecideAction();
    EXPECT_EQ(hero.Action->Kind, TQengUnitActItem::akBasic);
    EXPECT_EQ(hero.Action->TargetMode, TQengUnitActItem::tmOneEnemy);
    EXPECT_EQ(hero.Action->TargetIndex, 1);

    // A healing skill for the wounded member wins while no enemy is left to hit.
    TQenSkillItem& heal = Skill(1);
    heal.Scope = 3;
    heal.AffectsHp = true;
    heal.Power = 99;
    heal.SpCost = 0;
    // With variance and influences at zero the skill heals exactly its power of 99, which makes
    // the ratings below exact.
    heal.Variance = heal.AttackInfluence = heal.SpiritInfluence = 0;
    hero.LearnSkill(1);
    GamePlayer->GetActor(2)->Hp = 1;
    BattleMonsters->GetMonster(1)->Hp = 0;
    hero.DecideAction();
    EXPECT_EQ(hero.Action->Kind, TQengUnitActItem::akSkill);
    EXPECT_EQ(hero.Action->SkillId, 1);
    EXPECT_EQ(hero.Action->TargetMode, TQengUnitActItem::tmOneActor);
    EXPECT_EQ(hero.Action->TargetIndex, 1);
    // The rating is the HP restored as a share of the maximum: actor 2 lacks 99 of 100, giving
    // 0.99. The hero is at full HP and gains nothing, so the skill goes to index 1.
    EXPECT_DOUBLE_EQ(hero.RateSkillOnTarget(heal, *GamePlayer->GetActor(2)), 0.99);
    EXPECT_DOUBLE_EQ(hero.RateSkillOnTarget(heal, hero), 0.0);
}

}  // namespace
