#include <gtest/gtest.h>

#include "GameFixture.h"
#include "game/QGD_SaveData.h"
#include "graphics/GR_System.h"
#include "scenes/QS_Window.h"

namespace {

using SaveData = GameFixture;

// The save data publishes the system state, its graphic and the teleport targets, and
// the windows' cursor sound is the system state's; all of it is withdrawn at the end.
TEST_F(SaveData, PublishesTheStateAndTheCursorSoundAndResetsANewGame)
{
    WriteWave("Sound/Move.wav");
    DbSystem->CursorSound().Name = "Move";
    {
        TQengSaveData data;
        ASSERT_NE(GameSystem, nullptr);
        EXPECT_EQ(SystemGraphic, &GameSystem->Graphic);
        ASSERT_NE(GameTeleport, nullptr);
        data.Reset();

        GameTeleport->SetTarget(4, 1, 1, false, 0);
        GameSystem->SetSwitch(3, 1);
        data.Reset();
        EXPECT_EQ(GameTeleport->Count(), 1);
        EXPECT_EQ(GameSystem->SwitchCount, 0);

        ASSERT_TRUE(WindowSettings.PlayCursorSound);
        const size_t plays = Count(platform::TAudioRequest::Play);
        WindowSettings.PlayCursorSound();
        EXPECT_EQ(Count(platform::TAudioRequest::Play), plays + 1);
    }
    EXPECT_EQ(GameSystem, nullptr);
    EXPECT_EQ(SystemGraphic, nullptr);
    EXPECT_EQ(GameTeleport, nullptr);
    EXPECT_FALSE(WindowSettings.PlayCursorSound);
    GameSystem = System.get();
}

}  // namespace
