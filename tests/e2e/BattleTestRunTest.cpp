// The battle test as the editor starts it: the program plays the system record's test
// battle and ends 30 frames after the battle ends.
#include <gtest/gtest.h>

#include "../support/GameFiles.h"
#include "../support/NullPlatform.h"
#include "data/QD_Battle.h"
#include "data/QD_DataBase.h"
#include "data/QD_Item.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Monster.h"
#include "data/QD_Player.h"
#include "data/QD_System.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_System.h"
#include "graphics/TesselDraw.h"
#include "platform/Keys.h"
#include "platform/NullHost.h"
#include "scenes/FormQenGameMain.h"
#include "scenes/QS_Battle.h"

namespace {

// Writes a minimal game to disk for each test: one actor, one sword, one monster in one group, and
// a test party. The program under test reads these files itself, so nothing set here reaches it
// except through the saved database, map tree, picture and ini file.
class BattleTestRunTest : public NullPlatformTest {
protected:
    void SetUp() override
    {
        // Has to come first, since the paths below are built on Root.
        NullPlatformTest::SetUp();
        WriteFile(Root + "/game/SLM_RT.ini", "[SLM_RT]\nFullPackageFlag=1\n");
        // The records below are reached through the Db globals and are written out by db, so it
        // must stay alive until SaveToStream has run.
        TQenDataBase db;
        TQenPlayerItem& actor = *DbPlayer->GetOrAddItem(1);
        actor.Name = "Aria";
        actor.BattleCommands.Ids[0] = 1;
        TQenItemItem& sword = *DbItem->GetOrAddItem(1);
        sword.Kind = 1;
        // Far more attack than the slime's 5 HP and a hit rate of 100 keep the battle short.
        sword.AttackBonus = 200;
        sword.HitRate = 100;
        TQenMonsterItem& slime = *DbMonster->GetOrAddItem(1);
        slime.MaxHp = 5;
        slime.Exp = 12;
        slime.Gold = 7;
        slime.Actions.Clear();
        slime.PictureName = "Slime";
        TQenMonGroupMonsterItem& member = *DbMonGroup->GetOrAddItem(1)->Members->AppendItem();
        member.MonsterID = 1;
        member.X = 160;
        member.Y = 100;
        // A red square (palette entry 255 is red 255) on a clear ground.
        WritePicture(Root + "/game/Monster/Slime.png", 24, 24, [](int32_t x, int32_t y) {
            // Centred on (160, 100), the picture starts at (148, 88) and its square covers columns
            // 152 to 167. The test can then expect red at column 160 and none at column 150, which
            // lies in the picture's clear border.
            return x >= 4 && x < 20 && y >= 4 && y < 20 ? 255 : 0;
        });
        TQenTestPlayerItem& test = *DbSystem->TestParty->AppendItem();
        test.ActorID = 1;
        test.Level = 3;
        test.Equipment[0] = 1;
        TMemoryStream bytes;
        db.SaveToStream(bytes);
        bytes.SaveToFile(Root + "/game/SLM_RT.qdb");
        WriteFreshMapTree(Root + "/game/SLM_RT.qmt");
    }
};

TEST_F(BattleTestRunTest, PlaysToVictoryAndEndsThirtyFramesLater)
{
    auto& host = static_cast<platform::TNullHost&>(*platform::Services().Host);
    int32_t frames = 0, lastBase = -1, lastCount = -1;
    int32_t endedAt = -1, leftAt = -1, levelSeen = 0, goldSeen = 0;
    bool tooLong = false, slimeSeen = false;
    // Runs inside the program's own polling, so this is where the test presses keys and looks at
    // the game while RunProgram is busy.
    host.OnPoll = [&] {
        // The first polls may come before the program has created these objects.
        if (!GameDraw || !GameSystem)
            return;
        // The host may be polled more than once a frame, so a frame is counted only when the
        // drawing counters have moved.
        if (GameDraw->Base != lastBase || GameDraw->Count != lastCount) {
            lastBase = GameDraw->Base;
            lastCount = GameDraw->Count;
            ++frames;
        }
        // Four frames down and four up, so that Return arrives as repeated presses and not as one
        // long hold.
        host.SetKey(vk::Return, (frames / 4) % 2 == 0);
        // Once the battle has faded in, the enemy stands on the board, centred on its place.
        if (BattleScene && BattleScene->EndState == 0 && frames == 80)
            slimeSeen = GameDraw->Board->ScanLine(100)[160] == 0xF800 && GameDraw->Board->ScanLine(100)[150] != 0xF800;
        // The check on endedAt keeps the first frame of this state; later frames would shorten the
        // measured wait.
        if (BattleScene && BattleScene->EndState == 3 && endedAt < 0) {
            endedAt = frames;
            // Despite its name, levelSeen holds experience points.
            levelSeen = GamePartyInfo->GetMember(0)->GetExp();
            goldSeen = GamePartyInfo->Gold;
        }
        if (GameSystem->SceneCode == scGameOver && leftAt < 0)
            leftAt = frames;
        // Keeps a battle that never ends from hanging the test: the window is closed once and
        // tooLong reports it.
        if (frames > 20000 && !tooLong) {
            tooLong = true;
            host.Queue({platform::THostEvent::Close});
        }
    };
    EXPECT_EQ(RunProgram({"BattleTest", "-", "Window", "1", "0", "0", "0"}), 0);
    EXPECT_FALSE(tooLong) << "the battle test did not end by itself";
    // Without this stop, two values left at -1 would give a difference of 0 and a misleading
    // failure below.
    ASSERT_GE(endedAt, 0);
    EXPECT_EQ(leftAt - endedAt, 30);
    EXPECT_EQ(goldSeen, 7);
    // At least the slime's 12 points; an actor who starts at level 3 may already have some, so the
    // total is not compared exactly.
    EXPECT_GE(levelSeen, 12);
    EXPECT_TRUE(slimeSeen) << "the enemy was not drawn";
}

TEST_F(BattleTestRunTest, WordsThatAreNotNumbersStopWithTheTroopMessage)
{
    testing::internal::CaptureStderr();
    // The fourth word, 1 in the test above, is the one that is not a number here; the program must
    // return 1 and name the monster group on stderr.
    EXPECT_EQ(RunProgram({"BattleTest", "-", "Window", "x", "0", "0", "0"}), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("groupe de monstres"), std::string::npos);
}

}  // namespace
