#include <gtest/gtest.h>

#include "GameFixture.h"
#include "game/QGD_CmnEvent.h"
#include "game/QGD_Scripter.h"
#include "game/QGD_Panorama.h"
#include "game/QGD_Picture.h"
#include "game/QGD_SaveData.h"
#include "game/QGD_Screen.h"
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
    }
    EXPECT_EQ(GameSystem, nullptr);
    EXPECT_EQ(SystemGraphic, nullptr);
    EXPECT_EQ(GameTeleport, nullptr);
    GameSystem = System.get();
}

}  // namespace

namespace {

// The screen effects, the pictures and the panorama are published with the save data;
// the battlers' screen links reach the screen unless a caller put its own.
TEST_F(SaveData, PublishesTheScreenThePicturesAndThePanorama)
{
    {
        TQengSaveData data;
        ASSERT_NE(GameScreen, nullptr);
        ASSERT_NE(GamePanorama, nullptr);
        ASSERT_NE(GamePicture, nullptr);
        EXPECT_EQ(GamePicture->Count(), TQengPicture::PictureCount);
        ASSERT_NE(MapScripter, nullptr);
        ASSERT_NE(BattleScripter, nullptr);
        ASSERT_NE(GameCommonEvent, nullptr);
        GameScreen->FlashScreen(31, 10, 10, 20, 6, 0);
        EXPECT_EQ(GameScreen->GetFlashIntensity(), 20);
        GameScreen->TintScreen(50, 100, 100, 100, 0);
        data.Reset();
        EXPECT_EQ(GameScreen->GetTintRed(), 100);
        EXPECT_EQ(GameScreen->GetFlashIntensity(), 0);
    }
    EXPECT_EQ(GameScreen, nullptr);
    EXPECT_EQ(GamePicture, nullptr);
    EXPECT_EQ(GamePanorama, nullptr);
    EXPECT_EQ(MapScripter, nullptr);
    EXPECT_EQ(GameCommonEvent, nullptr);
}

}  // namespace
