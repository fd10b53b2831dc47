#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SceneFixture.h"
#include "game/QGD_Random.h"
#include "graphics/TesselSheet.h"
#include "scenes/QS_Scene.h"

namespace {

// A scene whose picture is one sheet colour, so that the brightness shows in it.
class TPlainScene : public TQenScene {
public:
    explicit TPlainScene(uint8_t red)
    {
        Picture.SetSize(320, 240);
        Picture.FillRect(Picture.BoundsRect(), 1);
        Picture.SetPaletteEntry(1, red, 128, 64);
        Picture.RebuildPalette();
    }
    void Draw() override
    {
        ++Draws;
        GameDraw->Board->Draw(0, 0, Picture, Picture.BoundsRect());
    }
    uint16_t Colour()
    {
        Picture.Brightness = 100;
        Picture.RebuildPalette();
        return Picture.Palette16[1];
    }
    TTesselSheet Picture;
    int Draws = 0;
};

class SceneTest : public SceneFixture {
protected:
    bool ScreenIs(uint16_t colour)
    {
        const auto& board = *GameDraw->Board;
        return std::all_of(board.Bits(), board.Bits() + 320 * 240, [&](uint16_t p) { return p == colour; });
    }
};

TEST_F(SceneTest, EveryTransitionRunsItsFramesAndEndsOnItsBrightness)
{
    for (int type = 0; type <= 20; ++type) {
        TPlainScene scene(200);
        GameDraw->Board->Brightness = 100;
        StartCounting();
        scene.EraseScreen(type);
        const int eraseFrames = type == 0 ? 34 : type == 19 ? 0 : 41;
        EXPECT_EQ(Frames(), eraseFrames) << "erase " << type;
        EXPECT_EQ(GameDraw->Board->Brightness, 0) << "erase " << type;
        EXPECT_TRUE(ScreenIs(0)) << "erase " << type;

        // Shown after the erase: type 0 fades in from 0, the others start at full brightness.
        StartCounting();
        scene.ShowScreen(type);
        const int showFrames = type == 0 ? 34 : type == 19 ? 0 : 41;
        EXPECT_EQ(Frames(), showFrames) << "show " << type;
        EXPECT_EQ(GameDraw->Board->Brightness, 100) << "show " << type;
        if (type == 19) {
            EXPECT_EQ(Presents(), 1);
        }
        // Every revealing transition but the wave ends on the whole new picture.
        if (type != 18 && type != 20) {
            EXPECT_TRUE(ScreenIs(scene.Colour())) << "show " << type;
        }
    }
}

TEST_F(SceneTest, ShowOfTypeZeroAtFullBrightnessCrossFades)
{
    TPlainScene before(0), after(248);
    GameDraw->Board->Brightness = 100;
    before.Draw();
    StartCounting();
    after.ShowScreen(0);
    EXPECT_EQ(Frames(), 41);
    EXPECT_EQ(Presents(), 41);
    // The last step weighs the old picture 0 and the new one 257/256.
    EXPECT_TRUE(ScreenIs(after.Colour()));
}

TEST_F(SceneTest, FadesFlashAndTheirFrameCounts)
{
    TPlainScene scene(100);
    auto& board = *GameDraw->Board;
    struct Case {
        int from;
        bool in;
        double step;
        int frames;
    };
    const Case cases[] = {
        {0, true, 3, 34}, {0, true, 20, 5}, {100, true, 3, 0}, {100, false, 3, 34},
        {100, false, 20, 5}, {0, false, 3, 0}, {50, true, 0, 0}, {50, false, -1, 0},
    };
    for (const auto& c : cases) {
        board.Brightness = c.from;
        scene.Draws = 0;
        StartCounting();
        if (c.in)
            scene.FadeIn(c.step);
        else
            scene.FadeOut(c.step);
        EXPECT_EQ(Frames(), c.frames) << c.from << " " << c.step;
        EXPECT_EQ(board.Brightness, c.in ? 100 : 0);
        // Each frame draws once, and the end draws and presents once more.
        EXPECT_EQ(scene.Draws, c.frames + 1);
        EXPECT_EQ(Presents(), c.frames + 1);
    }
    StartCounting();
    scene.Flash();
    EXPECT_EQ(Frames(), 20);
    EXPECT_EQ(board.Brightness, 100);
}

TEST_F(SceneTest, FramesBehindSkipDrawingButNotSteps)
{
    TPlainScene scene(120);
    GameDraw->Board->Brightness = 100;
    scene.EraseScreen(19);
    scene.Draws = 0;
    GameDraw->Board->Brightness = 100;
    StartCounting();
    static_cast<platform::TManualClock&>(*platform::Services().Clock).Advance(250);  // 15 frames behind
    scene.Draw();
    scene.NewBoard.CopyFromBoard(0, 0, *GameDraw->Board, {0, 0, 320, 240});
    GameDraw->Board->Clear();
    scene.RunTransition(true, 1);
    EXPECT_LT(Presents(), 41);
    EXPECT_GT(Presents(), 30);
    // The blocks were painted in the skipped steps too.
    EXPECT_TRUE(ScreenIs(scene.Colour()));
}

TEST_F(SceneTest, BlindsMosaicAndWaveSteps)
{
    TPlainScene scene(0);
    auto& screen = *GameDraw->Board;
    // A board whose pixel is its column, to see where rows come from.
    TTesselBoard ramp;
    ramp.SetSize(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            ramp.ScanLine(y)[x] = static_cast<uint16_t>(x + 1);
    scene.DrawMosaic(ramp, 1);
    EXPECT_TRUE(std::equal(ramp.Bits(), ramp.Bits() + 320 * 240, screen.Bits()));
    GameRandom().Randomize(5);
    scene.DrawMosaic(ramp, 8);
    for (int x = 0; x < 320; ++x)
        EXPECT_EQ((screen.ScanLine(0)[x] - 1 + 4) % 8 == 0 || screen.ScanLine(0)[x] == 1, true) << x;
    // Wave of strength 1: row 0 shifts by trunc(sin(16/256 turn) * 2) = 0, row 8 by trunc(sin(24/256) * 2) = 1.
    scene.DrawWave(ramp, 1);
    EXPECT_EQ(screen.ScanLine(0)[0], 1);
    EXPECT_EQ(screen.ScanLine(8)[0], 2);
    EXPECT_EQ(screen.ScanLine(8)[319], 0);
    // Strength 41 shifts left by up to 82 columns.
    scene.DrawWave(ramp, 41);
    const int32_t s = static_cast<int32_t>(std::sin(((16 * 41) % 256) * 3.14159265358979323846 / 128) * 82);
    EXPECT_EQ(screen.ScanLine(0)[s >= 0 ? 0 : -s], s >= 0 ? s + 1 : 1);
}

TEST_F(SceneTest, ZoomCentresOnThePartyOnlyInTheField)
{
    TPlainScene scene(0);
    // New picture: left half 1, right half 2.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            scene.NewBoard.ScanLine(y)[x] = x < 160 ? 1 : 2;
    int calls = 0;
    TQenScene::PartyScreenPosition = [&](int32_t& x, int32_t& y) {
        ++calls;
        x = 319;
        y = 239;
    };
    System->SceneCode = 6;
    scene.RunTransition(true, 16);
    EXPECT_EQ(calls, 0);
    System->SceneCode = 0;
    scene.RunTransition(true, 16);
    EXPECT_EQ(calls, 41);
    TQenScene::PartyScreenPosition = nullptr;
    EXPECT_EQ(GameDraw->Board->ScanLine(0)[0], 1);
    EXPECT_EQ(GameDraw->Board->ScanLine(0)[319], 2);
}

}  // namespace
