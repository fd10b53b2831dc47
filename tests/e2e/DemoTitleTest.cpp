// The demo game on the null platform: the title picture and its command window appear,
// the cursor moves with the arrow keys, and choosing "Shutdown" ends the program.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "../support/NullPlatform.h"
#include "data/Stream.h"
#include "game/QGD_System.h"
#include "graphics/TesselPng.h"
#include "platform/Files.h"
#include "platform/Keys.h"
#include "scenes/FormQenGameMain.h"

namespace {

class DemoTitleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Root = std::filesystem::temp_directory_path() / ("slm_e2e_" + std::to_string(::getpid()));
        std::filesystem::create_directories(Root);
        auto services = platform::CreateNullPlatform(Root.string(), SLM_BINARY_DIR "/demo/SLM_RT");
        services->Glyphs = platform::CreateFreeTypeGlyphs();
        platform::Install(std::move(services));
    }
    void TearDown() override
    {
        platform::Uninstall();
        std::filesystem::remove_all(Root);
    }
    std::filesystem::path Root;
};

// Writes the board as a PNG where SLM_SCREENSHOT names a folder, for a look at the demo.
void Screenshot(const std::vector<uint16_t>& board, const char* name)
{
    const char* folder = std::getenv("SLM_SCREENSHOT");
    if (!folder || board.size() != 320 * 240)
        return;
    TBitmap bitmap;
    bitmap.SetFormat(pf24bit, 320, 240);
    for (size_t i = 0; i < board.size(); ++i) {
        const uint16_t p = board[i];
        bitmap.Pixels[3 * i] = static_cast<uint8_t>((p & 31) << 3);
        bitmap.Pixels[3 * i + 1] = static_cast<uint8_t>(((p >> 5) & 63) << 2);
        bitmap.Pixels[3 * i + 2] = static_cast<uint8_t>((p >> 11) << 3);
    }
    TMemoryStream stream;
    SavePngToStream(bitmap, stream);
    platform::WriteWholeFile(std::string(folder) + "/" + name, stream.Vector());
}

TEST_F(DemoTitleTest, CommandWindowShowsTextMovesItsCursorAndShutsDown)
{
    ASSERT_TRUE(platform::FileExists(SLM_BINARY_DIR "/demo/System/Demo.png")) << "build the demo first";
    auto& host = static_cast<platform::TNullHost&>(*platform::Services().Host);
    std::vector<uint16_t> opened, moved;
    bool tooLong = false;
    host.OnPoll = [&] {
        if (!GameSystem)
            return;
        const int32_t frame = GameSystem->FrameCount;
        if (frame == 45 && opened.empty())
            opened = host.LastBoard;
        host.SetKey(vk::Down, (frame >= 46 && frame < 48) || (frame >= 60 && frame < 62));
        if (frame == 55 && moved.empty())
            moved = host.LastBoard;
        host.SetKey(vk::Return, frame >= 70 && frame < 72);
        if (frame > 600 && !tooLong) {
            tooLong = true;
            host.Queue({platform::THostEvent::Close});
        }
    };
    EXPECT_EQ(RunProgram({"TestPlay", "-", "Window"}), 0);
    EXPECT_FALSE(tooLong) << "the program did not end by its Shutdown command";
    Screenshot(opened, "title_opened.png");
    Screenshot(moved, "title_moved.png");
    ASSERT_EQ(opened.size(), 320u * 240u);
    ASSERT_EQ(moved.size(), 320u * 240u);
    // The command window (128, 148, 64 x 64) holds the skin, the cursor and three lines of text.
    std::set<uint16_t> colours;
    for (int y = 148; y < 212; ++y)
        for (int x = 128; x < 192; ++x)
            colours.insert(opened[static_cast<size_t>(y * 320 + x)]);
    EXPECT_GT(colours.size(), 12u);
    // The cursor moved from the first row to the second.
    auto rowDiffers = [&](int top) {
        for (int y = top; y < top + 16; ++y)
            for (int x = 128; x < 192; ++x)
                if (opened[static_cast<size_t>(y * 320 + x)] != moved[static_cast<size_t>(y * 320 + x)])
                    return true;
        return false;
    };
    EXPECT_TRUE(rowDiffers(156));
    EXPECT_TRUE(rowDiffers(172));
    EXPECT_FALSE(rowDiffers(188));
    // The end cleared the screen.
    EXPECT_TRUE(std::all_of(host.LastBoard.begin(), host.LastBoard.end(), [](uint16_t p) { return p == 0; }));
}

TEST_F(DemoTitleTest, NewGameShowsTheStartMap)
{
    auto& host = static_cast<platform::TNullHost&>(*platform::Services().Host);
    std::vector<uint16_t> map;
    host.OnPoll = [&] {
        if (!GameSystem)
            return;
        host.SetKey(vk::Return, GameSystem->SceneCode == scTitle && GameSystem->FrameCount >= 50 &&
                                    GameSystem->FrameCount < 52);
        if (GameSystem->SceneCode == scField && GameSystem->FrameCount > 200 && map.empty()) {
            map = host.LastBoard;
            host.Queue({platform::THostEvent::Close});
        }
        if (GameSystem->FrameCount > 600)
            host.Queue({platform::THostEvent::Close});
    };
    EXPECT_EQ(RunProgram({"TestPlay", "-", "Window"}), 0);
    Screenshot(map, "start_map.png");
    ASSERT_EQ(map.size(), 320u * 240u);
    // Grass, path, water and its shore, flowers and a character, and no black box
    // around the character or the upper tiles.
    std::set<uint16_t> colours(map.begin(), map.end());
    EXPECT_GT(colours.size(), 10u);
    EXPECT_LT(std::count(map.begin(), map.end(), uint16_t{0}), 320 * 240 / 10);
}

}  // namespace
