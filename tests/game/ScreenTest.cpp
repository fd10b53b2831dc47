/*
 * Drives the screen's tone, flash, shake, weather and map animation one Update or UpdateWeather at
 * a time and checks the public fields, the rounded getters or the drawn pixels. Each test gets a
 * new screen from the fixture, made after the random generator is seeded, so results that depend
 * on chance repeat from run to run. Weather tests clear the particle field down to one known
 * particle and look for its pixels on a 320 by 240 board. Save tests pass a screen through a
 * memory stream into a second one and compare the two.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "GameFixture.h"
#include "data/QD_Animation.h"
#include "data/QD_Event.h"
#include "data/QD_Map.h"
#include "game/QGD_Event.h"
#include "game/QGD_Map.h"
#include "game/QGD_Random.h"
#include "game/QGD_Screen.h"
#include "graphics/TesselBoard.h"

namespace {

class ScreenTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        GameRandom().Randomize(3);
        screen = std::make_unique<TQengScreen>();
    }
    void TearDown() override
    {
        // The screen goes first, while everything the base fixture set up before it still exists.
        screen.reset();
        GameFixture::TearDown();
    }
    // Only particle i lives, at (x, y).
    void OnlyParticle(int32_t i, int32_t x, int32_t y, int32_t life)
    {
        for (auto& p : screen->Particles)
            p.Life = 0;
        // The initializer order is life, x, y, and the index is used as it stands: the tests count
        // particles from 1.
        screen->Particles[static_cast<size_t>(i)] = {life, x, y, 0, 0, 0, 0, 0};
    }

    // Reads what the screen saves into another.
    static void Reload(const TQengScreen& from, TQengScreen& to)
    {
        TMemoryStream stream;
        from.SaveToStream(stream);
        // Writing leaves the position at the end of the stream; without the rewind the load would
        // find no data.
        stream.SetPosition(0);
        to.LoadFromStream(stream);
    }

    std::unique_ptr<TQengScreen> screen;
};

TEST_F(ScreenTest, TintMovesTowardItsTarget)
{
    // Red starts at 100 and has 30 frames to reach 0, so one update takes off 100 / 30 = 3.33 and
    // leaves 96.67, which the getter rounds to 97.
    screen->TintScreen(0, 100, 100, 100, 30);
    screen->Update();
    EXPECT_NEAR(screen->TintRed, 96.67, 0.01);
    EXPECT_EQ(screen->GetTintRed(), 97);
    // Starts at 1 because one update has already run, which makes 30 in total.
    for (int i = 1; i < 30; ++i)
        screen->Update();
    EXPECT_DOUBLE_EQ(screen->TintRed, 0);
    // Without frames the tone jumps.
    screen->TintScreen(100, 50, 100, 0, 0);
    // Read with no Update in between: a duration of 0 must take effect within the call itself.
    EXPECT_EQ(screen->GetTintGreen(), 50);
    EXPECT_EQ(screen->GetTintSaturation(), 0);
}

TEST_F(ScreenTest, FlashFadesAndRepeats)
{
    screen->FlashScreen(31, 0, 0, 31, 10, 0);
    for (int i = 0; i < 9; ++i)
        screen->Update();
    // After 9 of the 10 frames some flash must remain; the tenth update takes it to exactly 0.
    EXPECT_GT(screen->GetFlashIntensity(), 0);
    screen->Update();
    EXPECT_EQ(screen->GetFlashIntensity(), 0);

    screen->FlashScreen(31, 0, 0, 31, 10, 1);
    for (int i = 0; i < 10; ++i)
        screen->Update();
    // In mode 1 the tenth update starts the flash over at full strength with all 10 frames ahead,
    // where mode 0 ended at 0.
    EXPECT_EQ(screen->GetFlashIntensity(), 31);
    EXPECT_EQ(screen->FlashFrames, 10);
    screen->StopFlash();
    screen->Update();
    EXPECT_EQ(screen->GetFlashIntensity(), 0);
    // A second update shows that the stopped flash does not start over.
    screen->Update();
    EXPECT_EQ(screen->GetFlashIntensity(), 0);
}

TEST_F(ScreenTest, ShakeStaysInItsBoundsAndEnds)
{
    screen->ShakeScreen(5, 5, 200, 0);
    int32_t previous = 0;
    int32_t widest = 0;
    // Stops one frame short of the 200, since the last update puts the offset back to 0 and is
    // checked on its own.
    for (int i = 0; i < 199; ++i) {
        screen->Update();
        EXPECT_LE(std::abs(screen->ShakeX - previous), 7);
        EXPECT_LE(std::abs(screen->ShakeX), 11);
        EXPECT_EQ(screen->ShakeY, 0);
        widest = std::max(widest, std::abs(screen->ShakeX));
        previous = screen->ShakeX;
    }
    // Without this lower limit a screen that never moved would pass all the bounds above.
    EXPECT_GE(widest, 10);
    screen->Update();
    EXPECT_EQ(screen->ShakeX, 0);
    // The duration is far longer than the test runs, so only StopShake can bring the offset back
    // to 0.
    screen->ShakeScreen(9, 9, 65535, 0);
    screen->Update();
    screen->StopShake();
    screen->Update();
    EXPECT_EQ(screen->ShakeX, 0);
}

// Strength 0 draws particles 1..20 only, strength 2 particles 1..100.
TEST_F(ScreenTest, RainDrawsAsManyStreaksAsItsStrength)
{
    TTesselBoard board;
    board.SetSize(320, 240);
    // The cases sit on both sides of each limit: 20 and 21 for strength 0, 100 and 101 for
    // strength 2.
    for (const auto& [strength, particle, drawn] : {std::tuple{0, 20, true}, std::tuple{0, 21, false},
             std::tuple{2, 100, true}, std::tuple{2, 101, false}}) {
        // Wipes the streak of the previous case, which would otherwise make an undrawn particle
        // look drawn.
        board.Clear();
        screen->SetWeather(1, strength);
        OnlyParticle(particle, 100, 50, 6);
        screen->DrawWeather(board);
        // The streak's top pixel is in column 5, its bottom one in column 0.
        EXPECT_EQ(board.ScanLine(50)[105] != 0, drawn) << strength << " " << particle;
        EXPECT_EQ(board.ScanLine(73)[100] != 0, drawn) << strength << " " << particle;
    }
}

// One cell of map scrolling right moves the particle field 16 pixels left.
TEST_F(ScreenTest, WeatherFollowsTheMapScrolling)
{
    TTesselBoard board;
    board.SetSize(320, 240);
    screen->SetWeather(2, 0);
    OnlyParticle(1, 100, 50, 10);
    // 256 units are 16 pixels, so the particle at x 100 shows at 84. The offset starts at 0 and
    // wraps at 5120, giving 4864.
    screen->FollowScrollRight(256);
    EXPECT_EQ(screen->WeatherX, 5120 - 256);
    screen->DrawWeather(board);
    EXPECT_NE(board.ScanLine(50)[84], 0);
    EXPECT_EQ(board.ScanLine(50)[100], 0);
    // 4864 + 512 = 5376, which wraps to 256. Going up, the 2560 drops out as whole turns and 32
    // remains.
    screen->FollowScrollLeft(512);
    screen->FollowScrollUp(2560 + 32);
    EXPECT_EQ(screen->WeatherX, 256);
    EXPECT_EQ(screen->WeatherY, 32);
}

TEST_F(ScreenTest, WeatherParticlesLiveAndAreReborn)
{
    screen->SetWeather(1, 2);
    OnlyParticle(5, 100, 50, 12);
    // One rain update costs one life and moves the particle 1 left and 4 down.
    screen->UpdateWeather();
    EXPECT_EQ(screen->Particles[5].Life, 11);
    EXPECT_EQ(screen->Particles[5].X, 99);
    EXPECT_EQ(screen->Particles[5].Y, 54);
    for (int i = 0; i < 50; ++i)
        screen->UpdateWeather();
    int32_t living = 0;
    // 1 to 100 is the range strength 2 uses. Only particle 5 was alive at the start, so the others
    // counted here were reborn in dead slots.
    for (int32_t i = 1; i <= 100; ++i)
        living += screen->Particles[static_cast<size_t>(i)].Life > 0;
    EXPECT_GT(living, 20);

    screen->SetWeather(4, 1);
    EXPECT_EQ(screen->HazeOpacity1, 64);
    EXPECT_EQ(screen->HazeOpacity2, 80);
    // Removes the rain's particles, so that those alive after the updates were born under weather
    // 4.
    for (auto& p : screen->Particles)
        p.Life = 0;
    for (int i = 0; i < 30; ++i)
        screen->UpdateWeather();
    for (int32_t i = 3; i <= TQengScreen::ParticleCount; ++i) {
        const auto& p = screen->Particles[static_cast<size_t>(i)];
        if (p.Life > 0) {
            EXPECT_GE(p.Y, 0) << i;  // they burst downward
        }
    }
    // Haze covers the screen.
    TTesselBoard board;
    board.SetSize(320, 240);
    screen->DrawWeather(board);
    // Two opposite corners stand for the whole board.
    EXPECT_NE(board.ScanLine(0)[0], 0);
    EXPECT_NE(board.ScanLine(239)[319], 0);
}

TEST_F(ScreenTest, MapAnimationPlaysTwoGameFramesAFrameAndSaves)
{
    TQenAnimationItem& record = *DbAnimation->GetOrAddItem(4);
    // Three frames at two updates each make six: two run before the save and four after it.
    record.Frames->SetCount(3);
    auto& timing = *record.Timings->GetOrAddItem(1);
    timing.Frame = 1;
    timing.FlashScope = 1;
    // The map with event 7, on which the animation plays.
    TQenMap file(1);
    CurrentMap = &file;
    file.Events->GetOrAddItem(7)->Pages->GetOrAddItem(1);
    TQengMap map;
    GameMap = &map;
    TQengEventItem& target = *map.Events->GetOrAddItem(7);
    // Event 8 and animation 5 do not exist. Both calls must throw without leaving an animation
    // running.
    EXPECT_THROW(screen->ShowAnimation(4, false, 8, false), Exception);
    EXPECT_THROW(screen->ShowAnimation(5, false, 7, false), Exception);
    EXPECT_FALSE(screen->AnimationRunning);

    screen->ShowAnimation(4, false, 7, false);
    screen->Update();
    screen->Update();

    TQengScreen loaded;
    Reload(*screen, loaded);
    // Finds the target event again through GameMap, so the map must be in place before this call.
    loaded.RestoreAnimation();
    EXPECT_EQ(loaded.AnimationTarget, &target);
    EXPECT_EQ(loaded.AnimationCounter, 2);

    double strongest = 0;
    for (int i = 0; i < 4; ++i) {
        screen->Update();
        // Keeps the peak, as the flash may have faded again by the last frame.
        strongest = std::max(strongest, target.FlashIntensity);
    }
    EXPECT_GT(strongest, 0) << "the timing's flash reaches the event";
    EXPECT_FALSE(screen->AnimationRunning);
    map.Events->Clear();
    // Both globals point at locals of this test and must be reset before those are destroyed.
    GameMap = nullptr;
    CurrentMap = nullptr;
}

TEST_F(ScreenTest, SaveRoundTripAndDamagedValues)
{
    screen->TintScreen(10, 20, 30, 40, 20);
    screen->FlashScreen(1, 2, 3, 25, 8, 1);
    screen->ShakeScreen(4, 6, 30, 1);
    screen->SetWeather(3, 2);
    screen->FollowScrollRight(48);
    for (int i = 0; i < 3; ++i)
        screen->Update();
    TQengScreen loaded;
    Reload(*screen, loaded);
    EXPECT_DOUBLE_EQ(loaded.TintRed, screen->TintRed);
    EXPECT_EQ(loaded.TintTargetSaturation, 40);
    // Three updates ran before the save: 20 - 3 = 17 here, and 30 - 3 = 27 for the shake.
    EXPECT_EQ(loaded.TintFrames, 17);
    EXPECT_DOUBLE_EQ(loaded.FlashIntensity, screen->FlashIntensity);
    EXPECT_EQ(loaded.FlashMode, 1);
    EXPECT_EQ(loaded.FlashBlue, 3);
    EXPECT_EQ(loaded.ShakeX, screen->ShakeX);
    EXPECT_EQ(loaded.ShakeMode, 1);
    EXPECT_EQ(loaded.ShakeFrames, 27);
    EXPECT_EQ(loaded.WeatherX, 5120 - 48);
    EXPECT_EQ(loaded.WeatherType, 3);
    EXPECT_EQ(loaded.WeatherStrength, 2);

    // Out-of-range values come back inside their ranges.
    screen->WeatherType = 9;
    screen->WeatherStrength = 7;
    screen->WeatherX = 99999;
    screen->TintFrames = -5;
    // NaN compares false with every number, so a plain lower and upper limit test would let it
    // through.
    screen->FlashIntensity = NAN;
    Reload(*screen, loaded);
    // An unknown type falls back to 0, while the strength is held at its maximum of 2 and the
    // offset wraps: 99999 % 5120 = 2719.
    EXPECT_EQ(loaded.WeatherType, 0);
    EXPECT_EQ(loaded.WeatherStrength, 2);
    EXPECT_EQ(loaded.WeatherX, 99999 % 5120);
    EXPECT_EQ(loaded.TintFrames, 0);
    EXPECT_EQ(loaded.GetFlashIntensity(), 0);
}

}  // namespace
