// The display keys on the real SDL window, on both ways of presenting (an SDL renderer and
// the window's own surface), under SDL's dummy video driver with its 1024x768 desktop: F5
// halves and doubles the window, F4 and Alt+Enter switch to full screen and back (the
// picture fitted to the desktop, also after F4 twice), F12 goes back to the title and
// Alt+F4 ends the program.
#include <SDL.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "game/QGD_System.h"
#include "platform/Folders.h"
#include "platform/ObservedHost.h"
#include "platform/Platform.h"
#include "scenes/FormQenGameMain.h"

namespace {

using platform::TPresentPath;
using platform::TRect;

// Each instance takes one way of presenting as its parameter and runs the whole program on SDL,
// with an observer around the host to hook into presents and polls. Keys go in through SDL's event
// queue, and the result is read back from the window itself.
class DisplayKeysTest : public ::testing::TestWithParam<TPresentPath> {
protected:
    void SetUp() override
    {
        // SDL reads these variables when its video and audio start, so they are set before the
        // platform is created; the 1 replaces values already in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Root = std::filesystem::temp_directory_path() / ("slm_keys_" + std::to_string(::getpid()));
        std::filesystem::create_directories(Root);
        const std::string demo = SLM_BINARY_DIR "/demo/SLM_RT";
        auto services = platform::CreateSdlPlatform(demo.c_str());
        services->Folders = platform::CreateFixedFolders(Root.string(), demo);
        services->Settings = std::make_unique<platform::TSettingsStore>(services->Folders->Config());
        services->Host = platform::CreateSdlHost(GetParam());
        // The observer is taken while services is still held here, since the next line moves it
        // away; Host does not own what it points to.
        Host = &platform::ObserveHost(*services);
        platform::Install(std::move(services));
    }
    void TearDown() override
    {
        platform::Uninstall();
        std::filesystem::remove_all(Root);
    }

    static SDL_Window* Window()
    {
        // SDL counts window ids up from 1, so a window made later can have a higher one; the first
        // live id below 64 is taken.
        for (Uint32 id = 1; id < 64; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id))
                return w;
        return nullptr;
    }
    // Queues the key going down and up again; nothing reacts until the program next polls. SDL
    // copies a pushed event, so one struct serves for both. The modifier travels only in the
    // event, as pushing does not change SDL's own keyboard state.
    static void Press(SDL_Scancode key, Uint16 mod = KMOD_NONE)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = key;
        e.key.keysym.sym = SDL_GetKeyFromScancode(key);
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    // The window has width x height pixels and shows the last board stretched into dest,
    // black around it.
    void ExpectPicture(const char* step, int width, int height, const TRect& dest)
    {
        // A failed ASSERT leaves only this function, so the script still presses its next key; the
        // trace names the step in the failure text.
        SCOPED_TRACE(step);
        SDL_Window* window = Window();
        ASSERT_NE(window, nullptr);
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->format->BytesPerPixel, 4);
        ASSERT_EQ(Board.size(), 320u * 240u);
        const auto at = [&](int x, int y) {
            const auto* row = static_cast<const uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
            Uint8 r, g, b;
            SDL_GetRGB(reinterpret_cast<const uint32_t*>(row)[x], surface->format, &r, &g, &b);
            return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
        };
        const auto widened = [](uint16_t c) {
            // Widens 5-6-5 colour to 8 bits a channel by repeating the top bits at the bottom, so
            // full stays full: 31 gives 248 + 7 = 255 and 63 gives 252 + 3 = 255.
            const uint32_t r = c >> 11, g = (c >> 5) & 63, b = c & 31;
            return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
        };
        for (auto [bx, by] : {std::pair{0, 0}, {319, 239}, {160, 120}, {37, 201}, {250, 17}, {300, 60}}) {
            // Samples the middle of the stretched board pixel, away from its edges where rounding
            // could pick a neighbour. Column 319 at width 1024 gives 639 * 1024 / 640 = 1022,
            // inside its span from 1020.8 to 1024.
            const int x = dest.Left + (2 * bx + 1) * dest.Width() / 640;
            const int y = dest.Top + (2 * by + 1) * dest.Height() / 480;
            EXPECT_EQ(at(x, y), widened(Board[static_cast<size_t>(by * 320 + bx)])) << bx << "," << by;
        }
        if (dest.Left > 0) {
            EXPECT_EQ(at(dest.Left - 1, dest.Top + 1), 0u);
        }
        // Bottom is exclusive, so that row is the first one below the picture: 576 for the centred
        // one.
        if (dest.Bottom < height) {
            EXPECT_EQ(at(width / 2, dest.Bottom), 0u);
        }
    }

    std::filesystem::path Root;
    platform::TObservedHost* Host = nullptr;
    std::vector<uint16_t> Board;
};

TEST_P(DisplayKeysTest, EveryKeyOnTheRealWindow)
{
    int presents = 0;
    int step = 0;
    bool reset = false;
    Host->OnPresent = [&](const uint16_t* pixels, int32_t width, int32_t height, const TRect&) {
        Board.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
        ++presents;
        // The game's reset starts with a black board.
        if (step == 9 && std::all_of(Board.begin(), Board.end(), [](uint16_t p) { return p == 0; }))
            reset = true;
    };
    // The centred picture is half the desktop each way, 512x384, which leaves (1024 - 512) / 2 =
    // 256 at the left and (768 - 384) / 2 = 192 at the top.
    const TRect window{0, 0, 640, 480}, half{0, 0, 320, 240}, full{0, 0, 1024, 768}, centred{256, 192, 768, 576};
    Host->OnPoll = [&] {
        if (!GameSystem)
            return;
        // A step every ten presented frames from the fortieth: check what the last key
        // did, then press the next.
        if (step > 8 || presents < 40 + 10 * step)
            return;
        // The step is raised before its case runs, so it is 9 from the F12 press on; OnPresent
        // takes a black board for the reset only then.
        switch (step++) {
        case 0: ExpectPicture("start", 640, 480, window); Press(SDL_SCANCODE_F5); break;
        case 1: ExpectPicture("F5", 320, 240, half); Press(SDL_SCANCODE_F5); break;
        case 2: ExpectPicture("F5 again", 640, 480, window); Press(SDL_SCANCODE_F4); break;
        case 3: ExpectPicture("F4", 1024, 768, full); Press(SDL_SCANCODE_F5); break;
        case 4: ExpectPicture("F5 in full screen", 1024, 768, centred); Press(SDL_SCANCODE_F5); break;
        case 5: ExpectPicture("F5 again in full screen", 1024, 768, full); Press(SDL_SCANCODE_RETURN, KMOD_LALT); break;
        case 6: ExpectPicture("Alt+Enter", 640, 480, window); Press(SDL_SCANCODE_F4); Press(SDL_SCANCODE_F4); break;
        case 7: ExpectPicture("F4 twice", 640, 480, window); break;
        case 8: Press(SDL_SCANCODE_F12); break;
        default: break;
        }
    };
    // After F12 the game starts again at the title: then Alt+F4.
    bool closing = false;
    // Copied out because the next assignment replaces the hook; calling it through Host would
    // recurse.
    auto script = Host->OnPoll;
    Host->OnPoll = [&] {
        script();
        if (reset && !closing && GameSystem && presents >= 200) {
            closing = true;
            EXPECT_EQ(GameSystem->SceneCode, scTitle);
            Press(SDL_SCANCODE_F4, KMOD_LALT);
        }
        // Ends a run whose script has stopped moving on, since RunProgram returns only when the
        // program ends.
        if (GameSystem && GameSystem->FrameCount > 2000 && !closing) {
            closing = true;
            ADD_FAILURE() << "the script stalled at step " << step;
            Press(SDL_SCANCODE_F4, KMOD_LALT);
        }
    };
    EXPECT_EQ(RunProgram({"TestPlay", "-", "Window"}), 0);
    EXPECT_EQ(step, 9);
    EXPECT_TRUE(reset) << "F12 did not go back to the title";
    EXPECT_TRUE(closing);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, DisplayKeysTest, ::testing::Values(TPresentPath::Renderer, TPresentPath::Surface),
                         [](const auto& info) {
                             return std::string(info.param == TPresentPath::Renderer ? "Renderer" : "Surface");
                         });

}  // namespace
