// The battler base: HP and SP rules, condition priorities, effective parameters, the
// attribute rule, attack damage, skill effects and skill use.
#include <gtest/gtest.h>

#include "BattlerFixture.h"

namespace {

// A battler whose parameters are plain fields.
class TestUnit : public TQengUnitItem {
public:
    // Clear() runs in this body, after the field initialisers and with the overrides below in
    // place, so it already sees a maximum of 100 HP. From the base constructor it would reach
    // neither.
    explicit TestUnit(int32_t id = 1) : TQengUnitItem(id) { Clear(); }
    std::string GetName() const override { return "T"; }
    int32_t GetMaxHp() const override { return MaxHp; }
    int32_t GetMaxSp() const override { return MaxSp; }
    int32_t GetBaseAttack() const override { return Attack; }
    int32_t GetBaseDefense() const override { return Defense; }
    int32_t GetBaseSpirit() const override { return Spirit; }
    int32_t GetBaseAgility() const override { return Agility; }
    // Rank 2 is the middle one, which leaves room for a shift of one step in both directions.
    int32_t GetAttributeRank(int32_t) const override { return 2; }
    int32_t GetConditionRank(int32_t) const override { return 2; }
    // No critical hits, so the damage in the tests can be given as exact numbers.
    double GetCriticalRate() const override { return 0; }
    int32_t GetHitRate() const override { return 90; }
    bool IsAlly(const TQengUnitItem& other) const override { return other.IsActor() == Actor; }
    bool IsActor() const override { return Actor; }
    bool IsEnemy() const override { return !Actor; }
    // The vector is indexed by attribute id, so slot 0 stands for no attribute. Ids past its end
    // count as not carried, and an empty vector means none.
    bool HasAttackAttribute(int32_t id) const override { return id < static_cast<int32_t>(Carried.size()) && Carried[id]; }
    bool HasHalfSpCost() const override { return HalfCost; }
    // Only counts the calls and leaves the action as it is; a test that needs an action sets one
    // itself.
    void DecideAction() override { ++Decisions; }

    int32_t MaxHp = 100, MaxSp = 50, Attack = 100, Defense = 30, Spirit = 40, Agility = 20;
    bool Actor = false;
    bool HalfCost = false;
    std::vector<bool> Carried;
    int32_t Decisions = 0;
};

class UnitItemTest : public BattlerFixture {
protected:
    void SetUp() override
    {
        BattlerFixture::SetUp();
        // Six conditions make ids 1 to 6 valid; 0 and 7 serve as the ids just outside.
        DbStatus->SetCount(6);
        StartGame();
        // Scene 2 is the battle. The skill tests switch to 1 for the menu and to 0 for neither.
        SetScene(2);
        Unit.Hp = 100;
        Unit.Sp = 50;
    }
    TestUnit Unit;
};

// A difference of 10 in priority lets the stronger condition push out or keep out the weaker one,
// while a difference of 5 leaves both. Each case uses a new unit, so nothing is held over.
TEST_F(UnitItemTest, LowerPriorityConditionsGiveWay)
{
    struct Case {
        int32_t held, added;
        std::vector<int32_t> after;
    };
    // Condition 2 is held, condition 3 is added.
    for (const Case& c : {Case{30, 20, {2}}, Case{30, 40, {3}}, Case{30, 35, {2, 3}}}) {
        TestUnit unit;
        unit.Hp = 10;
        Status(2).Priority = c.held;
        Status(3).Priority = c.added;
        unit.AddCondition(2);
        unit.AddCondition(3);
        EXPECT_EQ(Afflicted(unit), c.after) << c.held << " then " << c.added;
    }
}

// Condition 1 is death, and it is tied to the HP in both directions: adding it empties them, and
// removing it gives back 1. While it is held, healing has no effect and answers 0.
TEST_F(UnitItemTest, DeathSetsAndCuringRevives)
{
    Unit.AddCondition(1);
    EXPECT_EQ(Unit.Hp, 0);
    EXPECT_EQ(Unit.Pose, TQengUnitItem::psDead);
    EXPECT_FALSE(Unit.IsAlive());
    EXPECT_EQ(Unit.GainHp(50), 0);
    EXPECT_EQ(Unit.Hp, 0);
    Unit.RemoveCondition(1);
    EXPECT_EQ(Unit.Hp, 1);
}

TEST_F(UnitItemTest, HpLossRules)
{
    // The flag says whether the loss may kill. Without it the unit keeps 1 HP, and the answer is
    // the change really made, -99 and not -999.
    EXPECT_EQ(Unit.LoseHp(999, false), -99);
    EXPECT_EQ(Unit.Hp, 1);
    EXPECT_EQ(Unit.PopupTimer, 127);
    EXPECT_TRUE(Afflicted(Unit).empty());

    Unit.Hp = 100;
    EXPECT_EQ(Unit.LoseHp(30, true), -30);
    // The popup of the first loss was still at 127; the second loss leaves the timer at 131 and
    // does not start it at 127 again.
    EXPECT_EQ(Unit.PopupTimer, 131);
    Unit.LoseHp(999, true);
    EXPECT_EQ(Afflicted(Unit), std::vector<int32_t>{1});

    TestUnit other;
    other.Hp = 5;
    EXPECT_EQ(other.LoseHpNonLethal(50), -4);
    EXPECT_EQ(other.Hp, 1);
    other.Hp = 10;
    other.PopupTimer = 0;
    EXPECT_EQ(other.ApplyHpLoss(3, false), -3);
    EXPECT_EQ(other.PopupTimer, 127);
    other.PopupTimer = 0;
    other.Hp = other.MaxHp;
    // A negative loss is a gain. At full HP nothing changes, and so no popup starts either; the
    // timer was set to 0 first to make that visible.
    EXPECT_EQ(other.ApplyHpLoss(-5, false), 0);
    EXPECT_EQ(other.PopupTimer, 0);

    Unit.Sp = 10;
    EXPECT_EQ(Unit.LoseSp(30), -10);
    // The loss took the SP to 0, so the whole maximum of 50 is what can be gained.
    EXPECT_EQ(Unit.GainSp(100), 50);
}

TEST_F(UnitItemTest, ParameterModifiersStayWithinHalfAndWholeBase)
{
    Unit.Attack = 50;
    // Parameter 2 is the attack. With a base of 50 the modifier may run from -25 to +50, so only
    // 50 of the 100 count. Lowering by 200 then goes from +50 to -25 and answers 75, as a positive
    // amount.
    EXPECT_EQ(Unit.ChangeParameter(2, 100), 50);
    EXPECT_EQ(Unit.AttackModifier, 50);
    EXPECT_EQ(Unit.LowerParameter(2, 200), 75);
    EXPECT_EQ(Unit.AttackModifier, -25);
    EXPECT_EQ(Unit.GetAttack(), 25);
    EXPECT_EQ(Unit.ChangeParameter(6, 10), 0);
}

TEST_F(UnitItemTest, ConditionsHalveAndDoubleParameters)
{
    Status(2).AffectsAttack = Status(3).AffectsAttack = true;
    Status(2).EffectKind = 0;
    Status(3).EffectKind = 1;
    Status(2).AffectsSpirit = Status(3).AffectsSpirit = true;
    // Equal priorities, so that neither condition pushes out the other and both can act at once.
    Status(2).Priority = Status(3).Priority = 50;
    Unit.AddCondition(3);
    EXPECT_EQ(Unit.GetAttack(), 200);
    EXPECT_EQ(Unit.GetSpirit(), 80);
    Unit.AddCondition(2);
    // Attack: one halves, one doubles, so neither; spirit: the lower id decides.
    EXPECT_EQ(Unit.GetAttack(), 100);
    EXPECT_EQ(Unit.GetSpirit(), 20);
    // Half of 1 would be cut to 0; the effective attack stops at 1.
    Unit.Attack = 1;
    Unit.RemoveCondition(3);
    EXPECT_EQ(Unit.GetAttack(), 1);
    // Doubling is not clamped again.
    Unit.Attack = 9999;
    Unit.RemoveCondition(2);
    Unit.AddCondition(3);
    EXPECT_EQ(Unit.GetAttack(), 19998);
}

TEST_F(UnitItemTest, AttackDamageWithRowsAndConditions)
{
    TestUnit target;
    target.Defense = 30;
    // Half the attack less a quarter of the defense: 100 / 2 - 30 / 4 = 50 - 7 = 43. The second
    // pair gives 5 - 20, which is raised to 0.
    EXPECT_EQ(Unit.ComputeAttackDamage(target), 43);
    Unit.Attack = 10;
    target.Defense = 80;
    EXPECT_EQ(Unit.ComputeAttackDamage(target), 0);

    struct Case {
        int32_t condition, attackerRow, targetRow, damage;
    };
    Unit.Attack = 100;
    target.Defense = 30;
    Unit.Actor = target.Actor = true;
    // The rows can add a quarter and take off a quarter, cut to a whole number each time and the
    // increase first: 43 becomes 53, then 39. Decreasing first would give 32 and then 40.
    // Condition 2 turns the rows round: rows 1 and 0 get both changes, rows 0 and 1 get none and
    // stay at 43.
    for (const Case& c : {Case{0, 0, 0, 53}, Case{0, 1, 1, 32}, Case{2, 1, 0, 39}, Case{2, 0, 1, 43},
             Case{3, 1, 1, 39}, Case{4, 0, 0, 43}}) {
        Links.Battle.BattleCondition = c.condition;
        Unit.Row = c.attackerRow;
        target.Row = c.targetRow;
        EXPECT_EQ(Unit.ComputeAttackDamage(target), c.damage) << "condition " << c.condition;
    }
}

TEST_F(UnitItemTest, AttributeRule)
{
    DbAttrib->SetCount(3);
    Attrib(1).Kind = 0;
    Attrib(2).Kind = 1;
    Attrib(3).Kind = 0;
    TestUnit target;
    struct Case {
        int32_t physical, magical;
        std::vector<bool> carried;
        int32_t result;
    };
    // Rank C of the target picks rate entry 2.
    for (const Case& c : {Case{200, -50, {false, true, true}, -50}, Case{200, 50, {false, true, true}, 100},
             Case{200, 50, {}, 100}, Case{150, 50, {false, true}, 150}, Case{150, 30, {false, false, true}, 30}}) {
        Attrib(1).Rates[2] = c.physical;
        Attrib(2).Rates[2] = c.magical;
        EXPECT_EQ(ApplyAttributeRule(100, target, [&c](int32_t id) {
            return id < static_cast<int32_t>(c.carried.size()) && c.carried[id];
        }), c.result);
    }
    // The greatest physical rate counts.
    Attrib(1).Rates[2] = 20;
    Attrib(3).Rates[2] = 300;
    // Attributes 1 and 3 are both physical, with rates 20 and 300. The greater one is used alone,
    // so 10 becomes 30; id 2 is left out to keep the magical rate away.
    EXPECT_EQ(ApplyAttributeRule(10, target, [](int32_t id) { return id != 2; }), 30);
}

TEST_F(UnitItemTest, AttributeShiftsStayOneStepAway)
{
    DbAttrib->SetCount(2);
    // From rank 2 one step down gives 1, and a second step is refused. Going up again takes two
    // steps, first back to no shift and then to rank 3.
    EXPECT_TRUE(Unit.ShiftAttributeDown(1));
    EXPECT_FALSE(Unit.ShiftAttributeDown(1));
    EXPECT_EQ(Unit.GetEffectiveAttributeRank(1), 1);
    EXPECT_TRUE(Unit.ShiftAttributeUp(1));
    EXPECT_TRUE(Unit.ShiftAttributeUp(1));
    EXPECT_FALSE(Unit.ShiftAttributeUp(1));
    EXPECT_EQ(Unit.GetEffectiveAttributeRank(1), 3);
    // Ids outside the table read as no shift and are not stored.
    Unit.SetAttributeShift(3, 1);
    EXPECT_EQ(Unit.GetAttributeShift(3), 0);
    EXPECT_EQ(Unit.AttributeShiftCount, 2);
    Unit.SetConditionCounter(0, 4);
    Unit.SetConditionCounter(7, 4);
    EXPECT_EQ(Unit.GetConditionCounter(0), 0);
    EXPECT_EQ(Unit.GetConditionCounter(7), 0);
    EXPECT_EQ(Unit.ConditionCount, 6);
}

TEST_F(UnitItemTest, SkillEffectWithVariance)
{
    TQenSkillItem& skill = Skill(1);
    skill.Scope = 0;
    skill.Power = 50;
    skill.AttackInfluence = 10;
    skill.SpiritInfluence = 20;
    skill.Variance = 0;
    TestUnit target;
    target.Defense = 30;
    target.Spirit = 40;
    // 50 + 100*10/20 + 40*20/40 - 30*10/40 - 40*20/80 = 50 + 50 + 20 - 7 - 10.
    EXPECT_EQ(Unit.ComputeSkillEffect(1, target), 103);
    // Without the target's two terms, 7 and 10, the sum is 50 + 50 + 20 = 120.
    skill.IgnoresDefense = true;
    EXPECT_EQ(Unit.ComputeSkillEffect(1, target), 120);
    skill.Variance = 3;
    // h = 120 * 3 / 10 = 36: 120 + Random(37) - 18.
    for (uint32_t seed : {1u, 2u, 3u}) {
        GameRandom().Randomize(seed);
        // A copy of the generator, taken after seeding and before the call, draws the same number
        // without advancing the shared one.
        TQengRandom probe = GameRandom();
        const int32_t expected = 120 + probe.Random(37) - 18;
        EXPECT_EQ(Unit.ComputeSkillEffect(1, target), expected);
    }
    skill.Power = -500;
    EXPECT_EQ(Unit.ComputeSkillEffect(1, target), 0);
}

TEST_F(UnitItemTest, SkillCostAndSeals)
{
    TQenSkillItem& skill = Skill(1);
    skill.SpCost = 5;
    Unit.HalfCost = true;
    // Half of 5 is rounded up, so the skill costs 3.
    Unit.Sp = 3;
    EXPECT_TRUE(Unit.CanUseSkill(1));
    Unit.Sp = 2;
    EXPECT_FALSE(Unit.CanUseSkill(1));
    skill.SpCostInPercent = 1;
    skill.SpCostPercent = 10;
    // The percentage is rounded down instead: 10% of 35 is 3, and half of that is 1.
    Unit.MaxSp = 35;
    Unit.Sp = 1;
    EXPECT_TRUE(Unit.CanUseSkill(1));
    Unit.Sp = 0;
    EXPECT_FALSE(Unit.CanUseSkill(1));
    // Enough SP again, so that from here on only the seal can refuse the skill.
    Unit.Sp = 10;

    skill.AttackInfluence = 5;
    Status(2).SealSkills = true;
    // A skill is sealed when its attack influence reaches the level: 5 against 5 is sealed, 5
    // against 6 is not.
    Status(2).SealSkillLevel = 5;
    Unit.AddCondition(2);
    EXPECT_FALSE(Unit.CanUseSkill(1));
    Status(2).SealSkillLevel = 6;
    EXPECT_TRUE(Unit.CanUseSkill(1));
    EXPECT_FALSE(Unit.CanUseSkill(0));
    // Outside the battle and the menu no skill is usable.
    SetScene(0);
    EXPECT_FALSE(Unit.CanUseSkill(1));
}

TEST_F(UnitItemTest, MenuSkillsNeedSomethingToDo)
{
    SetScene(1);
    TQenSkillItem& skill = Skill(1);
    skill.Scope = 3;
    skill.AffectsHp = skill.AffectsSp = false;
    EXPECT_FALSE(Unit.CanUseSkill(1));
    skill.SetConditionCount(3);
    // The table starts at condition 1, so entry 2 is condition 3. Its kind 1 lasts beyond battle,
    // which gives the skill something to cure in the menu.
    skill.Conditions.Data[2] = 1;
    Status(3).Kind = 1;
    EXPECT_TRUE(Unit.CanUseSkill(1));
    skill.Scope = 0;
    EXPECT_FALSE(Unit.CanUseSkill(1));
    skill.Kind = TQenSkillItem::skSwitch;
    skill.UsableInField = true;
    EXPECT_TRUE(Unit.CanUseSkill(1));
    skill.Kind = TQenSkillItem::skTeleport;
    EXPECT_FALSE(Unit.CanUseSkill(1));
    // A teleport skill needs at least one stored target; without one it is refused even in the
    // menu.
    GameTeleport->SetTarget(3, 1, 1, false, 0);
    EXPECT_TRUE(Unit.CanUseSkill(1));
}

TEST_F(UnitItemTest, AfflictionInBattleCancelsTheAction)
{
    Status(2).Restriction = 1;
    Unit.Action->Kind = TQengUnitActItem::akBasic;
    Unit.Charged = true;
    Unit.AddCondition(2);
    EXPECT_EQ(Unit.Action->Kind, TQengUnitActItem::akNone);
    EXPECT_FALSE(Unit.Charged);
    EXPECT_EQ(Unit.Pose, TQengUnitItem::psAfflicted);
    EXPECT_TRUE(Unit.IsIncapacitated());

    // A confused enemy chooses again at once; curing it drops the action.
    Status(3).Restriction = 3;
    TestUnit enemy;
    enemy.Hp = 10;
    enemy.AddCondition(3);
    // The decision is made inside AddCondition. Since this unit only counts it, the action that
    // the cure should drop is set by hand.
    EXPECT_EQ(enemy.Decisions, 1);
    enemy.Action->Kind = TQengUnitActItem::akBasic;
    enemy.RemoveCondition(3);
    EXPECT_EQ(enemy.Action->Kind, TQengUnitActItem::akNone);
}

TEST_F(UnitItemTest, BattleEndCuresWhatDoesNotLast)
{
    Status(2).Kind = 0;
    Status(3).Kind = 1;
    Status(4).Kind = 1;
    // Condition 4 also lasts by its kind, but its chance of recovery gets it cured with the
    // others. Only condition 3, with no such chance, is left.
    Status(4).RecoveryChance = 10;
    for (int32_t id : {2, 3, 4})
        Unit.AddCondition(id);
    Unit.AttackModifier = 5;
    Unit.SetAttributeShift(1, 1);
    Unit.ClearBattleState();
    EXPECT_EQ(Afflicted(Unit), std::vector<int32_t>{3});
    EXPECT_EQ(Unit.AttackModifier, 0);
    EXPECT_EQ(Unit.AttributeShiftCount, 0);
}

TEST_F(UnitItemTest, TopConditionsAndColours)
{
    Status(2).Priority = 55;
    Status(3).Priority = 60;
    Status(4).Priority = 55;
    Status(4).Color = 3;
    for (int32_t id : {2, 3, 4})
        Unit.AddCondition(id);
    Unit.ListTopConditions();
    // The highest priority comes first and, at equal priority, the higher id, so 4 stands before
    // 2. Unused places are 0.
    EXPECT_EQ(Unit.TopConditions, (std::array<int32_t, 5>{3, 4, 2, 0, 0}));
    Unit.RemoveCondition(3);
    EXPECT_EQ(Unit.GetTopCondition(), 4);
    EXPECT_EQ(Unit.GetConditionColor(), 3);
    // A quarter of the 100 HP or less changes the colour; 26 is just above it. The conditions
    // still held do not matter here.
    Unit.Hp = 25;
    EXPECT_EQ(Unit.GetHpColor(), 4);
    Unit.Hp = 26;
    EXPECT_EQ(Unit.GetHpColor(), 0);
}

TEST_F(UnitItemTest, TurnConditions)
{
    struct Case {
        int32_t a, b;
        std::vector<int32_t> holds;
    };
    // The second number is the first turn and the first is the step: 2 and 3 give 3, 5, 7, 9, but
    // not 1, which lies before the start. A step of 0 means that one turn only.
    for (const Case& c : {Case{0, 3, {3}}, Case{2, 3, {3, 5, 7, 9}}, Case{3, 0, {0, 3, 6, 9}}}) {
        std::vector<int32_t> holds;
        for (int32_t turn = 0; turn < 10; ++turn) {
            Unit.ActionCount = turn;
            if (Unit.MatchesTurn(c.a, c.b))
                holds.push_back(turn);
        }
        EXPECT_EQ(holds, c.holds) << c.a << ", " << c.b;
    }
}

TEST_F(UnitItemTest, ShakeAndFlashSettle)
{
    Unit.StartFlash(31, 0, 0, 31, 10);
    Unit.StartShake(3, 4, 30);
    // The shake runs along with the flash, so 10 of its 30 frames are already used here. The loop
    // below goes on past its end.
    for (int32_t frame = 0; frame < 10; ++frame)
        Unit.UpdateEffects();
    EXPECT_EQ(Unit.FlashFrames, 0);
    EXPECT_DOUBLE_EQ(Unit.FlashLevel, 0.0);
    for (int32_t frame = 0; frame < 30; ++frame) {
        Unit.UpdateEffects();
        EXPECT_LE(std::abs(Unit.ShakeOffset), 7);
    }
    Unit.UpdateEffects();
    EXPECT_EQ(Unit.ShakeOffset, 0);
}

}  // namespace
