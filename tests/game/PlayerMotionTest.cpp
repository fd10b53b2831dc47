// An actor's battle motion and drawing: the pose of each action state, pose frames and
// periods, the walk forward and back, the strike totals, the hit moments of thrown weapons,
// and where the poses and weapons land on the board.
#include <gtest/gtest.h>

#include <vector>

#include "BattlerFixture.h"
#include "data/QD_Animation.h"
#include "data/QD_Animation2.h"
#include "data/QD_MonGroup.h"
#include "game/QGD_System.h"
#include "graphics/TesselBoard.h"
#include "graphics/TesselSheet.h"

namespace {

class PlayerMotionTest : public BattlerFixture {
protected:
    void SetUp() override
    {
        BattlerFixture::SetUp();
        DbSystem->SetInitialParty({1});
        Actor(1).BattleGraphic = 1;
        DbAnimation2->GetOrAddItem(1)->FramePeriod = 10;
        DbAnimation->GetOrAddItem(1);
        Skill(1).BattleData.FindItem(1)->CastPose = 6;
        Status(1).Restriction = 1;
        StartGame();
        SetScene(2);
        A().LoadBattleGraphics();
        A().Pose = 0;
    }
    TQengPlayerItem& A() { return *GamePlayer->GetActor(1); }
    // A troop of n members of monster 1, 40 pixels apart.
    static void MakeTroop(int32_t n)
    {
        MakeMonster(1, 100, 0, 10, 10);
        TQenMonGroupItem& group = *DbMonGroup->GetOrAddItem(1);
        group.Members->Clear();
        for (int32_t i = 1; i <= n; ++i) {
            TQenMonGroupMonsterItem* member = group.Members->GetOrAddItem(i);
            member->MonsterID = 1;
            member->X = 40 * i;
            member->Y = 100;
        }
        BattleMonsters->SetupTroop(1);
    }
    // A thrown weapon in slot 0 with the flight, return and target mode.
    TQenItemItem& EquipThrown(bool returns, int32_t rangedTarget)
    {
        TQenItemItem& weapon = MakeItem(5, TQenItemItem::ikWeapon);
        weapon.AnimationId = 1;
        weapon.RangedReturns = returns ? 1 : 0;
        weapon.RangedTargetMode = rangedTarget;
        weapon.AttacksAll = rangedTarget == 1 || rangedTarget == 2;
        TQenCBADataItem& data = *weapon.BattleData.FindItem(1);
        data.Ranged = true;
        data.FlightSpeed = 0;
        A().SetEquipmentDirect(0, 5);
        return weapon;
    }
    // An attack begun at HomeX 200, Y 100.
    void BeginAttack(uint8_t targetMode)
    {
        A().X = A().HomeX = 200;
        A().Y = A().HomeY = 100;
        A().Action->Kind = TQengUnitActItem::akBasic;
        A().Action->TargetMode = targetMode;
        A().Action->TargetIndex = 0;
        A().ExecutingKind = 0;
        A().MoveType = 0;
        A().Pose = 12;
        A().Ticks = 0;
    }
};

TEST_F(PlayerMotionTest, EachStateShowsItsPose)
{
    struct Case {
        uint8_t State;
        int32_t Facing;
        int32_t Pose;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 2}, {2, 0, 2}, {2, 1, 1}, {3, 0, 1}, {4, 0, 8}, {5, 0, 6},
        {6, 0, 11}, {7, 0, 4}, {8, 0, 5}, {9, 0, 12}, {10, 0, 7}, {11, 0, 0}, {12, 0, 8}, {13, 1, 9}, {14, 0, 10},
        {15, 0, 0}, {16, 0, 9}, {17, 0, 0}, {18, 0, -1}};
    Status(2).BattlePose = 12;
    A().AddCondition(2);
    A().Action->SkillId = 1;
    for (const Case& c : cases) {
        A().Pose = c.State;
        A().Facing = c.Facing;
        EXPECT_EQ(A().GetPoseIndex(), c.Pose) << "state " << int{c.State};
    }
    A().Pose = 5;
    A().SkillFromItem = true;
    EXPECT_EQ(A().GetPoseIndex(), 0) << "a skill from an item shows the standing pose";

    // The idle pose after a change of conditions.
    struct Idle {
        int32_t Condition;
        uint8_t Next;
        uint8_t Pose;
    };
    for (const Idle& c : {Idle{1, 0, 7}, Idle{2, 1, 9}, Idle{0, 1, 1}, Idle{0, 2, 2}, Idle{0, 13, 13}, Idle{0, 5, 15}}) {
        A().RemoveCondition(1);
        A().RemoveCondition(2);
        A().Hp = 10;
        if (c.Condition)
            A().AddCondition(c.Condition);
        A().NextPose = c.Next;
        A().PickIdlePose();
        EXPECT_EQ(A().Pose, c.Pose) << c.Condition << " " << int{c.Next};
    }
}

TEST_F(PlayerMotionTest, PoseFramesFollowThePeriodAndAZeroPeriodCountsAsOne)
{
    // A movement the machines lack leaves the state alone: only the frames run.
    A().MoveType = 9;
    auto frames = [&](uint8_t state, int32_t n) {
        std::vector<int32_t> seen;
        A().Pose = state;
        A().Ticks = 0;
        for (int32_t i = 0; i < n; ++i) {
            A().UpdateFrame();
            seen.push_back(A().PoseFrame);
        }
        return seen;
    };
    // Period 10 ticks: 5 frames a pose frame, held on the last.
    EXPECT_EQ(frames(1, 12), (std::vector<int32_t>{0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2}));
    DbAnimation2->GetItemByID(1)->FramePeriod = 0;
    EXPECT_EQ(frames(2, 2), (std::vector<int32_t>{2, 2}));
    // Standing: 0, 1, 2, 1 every 10 frames; defending holds 2.
    const std::vector<int32_t> standing = frames(0, 40);
    EXPECT_EQ((std::vector<int32_t>{standing[0], standing[10], standing[20], standing[30]}),
        (std::vector<int32_t>{0, 1, 2, 1}));
    A().TurnState = 2;
    EXPECT_EQ(frames(10, 40).back(), 2);
    EXPECT_EQ(A().TurnState, 0) << "defending ends the turn";
}

TEST_F(PlayerMotionTest, StepForwardAndBackTakeThirteenFramesEach)
{
    for (const int32_t move : {1, 2}) {
        Links.Battle.Calls.clear();
        A().X = A().HomeX = 200;
        A().Y = A().HomeY = 100;
        A().Facing = 0;
        A().StrikeX = 176;
        A().StrikeY = 100;
        A().MoveType = move;
        A().ExecutingKind = 1;
        A().RepeatCount = 1;
        A().Action->SkillId = 1;
        A().Action->TargetMode = TQengUnitActItem::tmAllEnemies;
        A().Pose = 12;
        A().Ticks = 0;
        std::vector<int32_t> xs, ys;
        int32_t frames = 0;
        while (A().Pose == 12 && frames < 100) {
            A().UpdateFrame();
            xs.push_back(A().X);
            ys.push_back(A().Y);
            ++frames;
        }
        EXPECT_EQ(frames, 13);
        EXPECT_EQ(xs[0], 200 - 2 * 24 / 25);
        EXPECT_EQ(xs[11], 200 - 24 * 24 / 25);
        EXPECT_EQ(xs[12], 176);
        EXPECT_EQ(A().Pose, 5);
        if (move == 2)
            EXPECT_LT(ys[5], 100) << "the jump rises";
        else
            EXPECT_EQ(ys[5], 100);
        // The skill's strike: its animation at once, its effect once the pose has run.
        while (A().Pose == 5 && frames < 200) {
            A().UpdateFrame();
            ++frames;
        }
        EXPECT_EQ(Links.Battle.Calls, (std::vector<std::string>{"skill animation", "skill", "events 2"}));
        ASSERT_EQ(A().Pose, 4) << "walking back after a skill";
        int32_t back = 0;
        bool rose = false;
        while (A().Pose == 4 && back < 100) {
            A().UpdateFrame();
            rose = rose || A().Y < 100;
            ++back;
        }
        EXPECT_EQ(back, 13);
        EXPECT_EQ(A().X, 200);
        EXPECT_EQ(A().Y, 100);
        EXPECT_EQ(rose, move == 2) << "the jump rises on the way back too";
        EXPECT_EQ(A().Pose, 15);
        A().TurnState = 2;
        A().UpdateFrame();
        EXPECT_EQ(A().Pose, 0);
        EXPECT_EQ(A().TurnState, 0) << "back at rest ends the turn";
    }
}

TEST_F(PlayerMotionTest, StrikeTotals)
{
    DbBattle->Commands.GetOrAddItem(3)->Kind = 0;
    DbBattle->Commands.GetOrAddItem(4)->Kind = 3;
    TQenItemItem& weapon = MakeItem(5, TQenItemItem::ikWeapon);
    A().SetEquipmentDirect(0, 5);
    struct Case {
        uint8_t Kind;
        int32_t Repeat, Command, Factor;
        bool Twice;
        int32_t Total;
    };
    const Case cases[] = {
        {0, 0, 0, 1, false, 1},  // one strike
        {0, 2, 0, 1, false, 3},  // the weapon's repeats
        {0, 0, 0, 1, true, 2},   // a weapon that strikes twice
        {0, 1, 3, 3, true, 12},  // repeated command of an attack kind
        {0, 1, 4, 3, false, 2},  // a defend command is not repeated
        {1, 1, 0, 1, false, 1},  // a skill
        {1, 1, 3, 4, false, 4},  // a repeated skill command
    };
    for (const Case& c : cases) {
        A().ExecutingKind = c.Kind;
        A().RepeatCount = c.Repeat;
        A().LastCommand = A().RepeatCommand = c.Command;
        A().RepeatFactor = c.Factor;
        weapon.AttacksTwice = c.Twice;
        A().WeaponSlot = 0;
        EXPECT_EQ(A().GetStrikeTotal(), c.Total) << int{c.Kind} << " " << c.Repeat << " " << c.Command;
    }
}

TEST_F(PlayerMotionTest, AThrownWeaponHitsOnArrivalOrAtTheTurnOfItsReturn)
{
    MakeTroop(1);
    for (const bool returns : {false, true}) {
        EquipThrown(returns, 0);
        BattleMonsters->Playing = false;
        BeginAttack(TQengUnitActItem::tmOneEnemy);
        int32_t frame = 0;
        while (!BattleMonsters->Playing && frame < 100) {
            A().UpdateFrame();
            ++frame;
        }
        // The first frame begins the strike at tick 0; 2 ticks a frame after it.
        EXPECT_EQ(frame, returns ? 11 : 21);
        EXPECT_EQ(A().Ticks, returns ? 20 : 40);
    }
    // Half way along a straight flight the projectile is half way to the enemy.
    EquipThrown(false, 0);
    BeginAttack(TQengUnitActItem::tmOneEnemy);
    for (int32_t i = 0; i < 11; ++i)
        A().UpdateFrame();
    const TQengMonsterItem& enemy = *BattleMonsters->GetItem(0);
    EXPECT_EQ(A().ProjectileX[0], 200 + (enemy.X - 200) * 20 / 40);
}

TEST_F(PlayerMotionTest, ProjectilesAimAtThePresentEnemiesAndOnePerEnemyBeyondEight)
{
    // The centre of the present enemies; a hidden member does not pull the aim.
    MakeTroop(3);
    BattleMonsters->GetItem(2)->Present = false;
    EquipThrown(false, 1);
    BeginAttack(TQengUnitActItem::tmAllEnemies);
    for (int32_t i = 0; i < 11; ++i)
        A().UpdateFrame();
    const int32_t cx = (BattleMonsters->GetItem(0)->X + BattleMonsters->GetItem(1)->X) / 2;
    EXPECT_EQ(A().ProjectileX[0], 200 + (cx - 200) * 20 / 40);
    EXPECT_EQ(A().ProjectileY[0], 100 + (BattleMonsters->GetItem(0)->Y - 100) * 20 / 40);
    // Nobody there: the projectile stays where it was.
    for (int32_t i = 0; i < 2; ++i)
        BattleMonsters->GetItem(i)->Present = false;
    BeginAttack(TQengUnitActItem::tmAllEnemies);
    A().ProjectileX[0] = -5;
    for (int32_t i = 0; i < 11; ++i)
        A().UpdateFrame();
    EXPECT_EQ(A().ProjectileX[0], -5);

    // Ten enemies at once: ten projectiles.
    MakeTroop(10);
    EquipThrown(false, 2);
    BeginAttack(TQengUnitActItem::tmAllEnemies);
    for (int32_t i = 0; i < 11; ++i)
        A().UpdateFrame();
    ASSERT_EQ(A().ProjectileX.size(), 10u);
    EXPECT_EQ(A().ProjectileX[9], 200 + (BattleMonsters->GetItem(9)->X - 200) * 20 / 40);
}

TEST_F(PlayerMotionTest, PosesAndWeaponsLandAroundTheActor)
{
    TTesselBoard board;
    board.SetSize(320, 240);
    auto paint = [](TTesselSheet& sheet, uint8_t index, uint8_t red) {
        sheet.SetPaletteEntry(index, red, 0, 0);
        sheet.FillRect(TRect{0, 0, sheet.Width, sheet.Height}, index);
        sheet.RebuildPalette();
    };
    paint(*A().PoseSheets[0], 1, 255);
    paint(*A().PoseSheets[32], 2, 128);
    paint(*A().WeaponSheets[0], 3, 64);
    A().X = 100;
    A().Y = 100;
    auto at = [&](int32_t x, int32_t y) { return board.ScanLine(y)[x]; };
    auto draw = [&](uint8_t pose, int32_t facing) {
        board.Clear();
        A().Pose = pose;
        A().Facing = facing;
        A().PoseFrame = 0;
        A().Draw(board, 0, 0);
    };
    draw(0, 0);
    const uint16_t body = at(76, 76);
    EXPECT_NE(body, 0);
    EXPECT_EQ(at(123, 123), body);
    EXPECT_EQ(at(75, 100), 0);
    EXPECT_EQ(at(124, 100), 0);
    draw(0, 1);
    EXPECT_NE(at(100, 100), 0);
    EXPECT_NE(at(100, 100), body) << "the mirrored sheet";

    // A weapon with a graphic: its 64-pixel frame around the actor, the body over it.
    TQenItemItem& weapon = MakeItem(5, TQenItemItem::ikWeapon);
    weapon.BattleData.FindItem(1)->WeaponIndex = 0;
    A().SetEquipmentDirect(0, 5);
    A().WeaponSlot = 0;
    paint(*A().PoseSheets[1], 1, 255);
    draw(1, 0);
    EXPECT_NE(at(68, 68), 0);
    EXPECT_NE(at(68, 68), body);
    EXPECT_EQ(at(67, 68), 0);
    EXPECT_EQ(at(100, 100), at(76, 76)) << "the body over the weapon";

    // A pose the sheets do not have draws nothing; a set with more poses loads no more.
    TQenAnimation2Item& set = *DbAnimation2->GetItemByID(1);
    set.Poses.GetOrAddItem(40);
    A().LoadBattleGraphics();
    Status(2).BattlePose = 35;
    A().AddCondition(2);
    draw(9, 0);
    for (int32_t y = 0; y < 240; y += 8)
        for (int32_t x = 0; x < 320; x += 8)
            ASSERT_EQ(at(x, y), 0) << x << "," << y;
}

}  // namespace
