// A field frame of the demo game: the update and draw of the 320x240 board on the null
// platform, from the frame's start (its one poll for events) to its present, the present
// itself left out. "New Game" is chosen at the title; 600 frames of the start map are
// timed. Prints the median, 99th percentile and worst frame; the goal is a 99th percentile
// of at most 330 us (2% of a frame at 60 frames a second).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "game/QGD_System.h"
#include "platform/Keys.h"
#include "platform/NullHost.h"
#include "platform/ObservedHost.h"
#include "platform/Platform.h"
#include "scenes/FormQenGameMain.h"

int main()
{
    using Clock = std::chrono::steady_clock;
    const std::string demo = SLM_BINARY_DIR "/demo/SLM_RT";
    if (!std::filesystem::exists(demo)) {
        std::fprintf(stderr, "build the demo first (%s)\n", demo.c_str());
        return 1;
    }
    const auto root = std::filesystem::temp_directory_path() / ("slm_bench_frame_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    auto services = platform::CreateNullPlatform(root.string(), demo);
    services->Glyphs = platform::CreateFreeTypeGlyphs();
    auto& null = static_cast<platform::TNullHost&>(*services->Host);
    auto& host = platform::ObserveHost(*services);
    platform::Install(std::move(services));

    constexpr size_t kFrames = 600;
    std::vector<double> times;
    Clock::time_point start{};
    bool started = false, closing = false;
    host.OnPoll = [&] {
        if (!GameSystem || closing)
            return;
        null.SetKey(vk::Return, GameSystem->SceneCode == scTitle && GameSystem->FrameCount >= 50 &&
                                    GameSystem->FrameCount < 52);
        // A settled field: its first frames load the map and its graphics.
        started = GameSystem->SceneCode == scField && GameSystem->FrameCount > 120;
        start = Clock::now();
        if (times.size() >= kFrames || GameSystem->FrameCount > 5000) {
            closing = true;
            null.Queue({platform::THostEvent::Close});
        }
    };
    host.OnPresent = [&](const uint16_t*, int32_t, int32_t, const platform::TRect&) {
        if (started && times.size() < kFrames)
            times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        started = false;
    };
    const int code = RunProgram({"TestPlay", "-", "Window"});
    platform::Uninstall();
    std::filesystem::remove_all(root);
    if (code != 0 || times.size() < kFrames) {
        std::fprintf(stderr, "the demo did not reach its field (%zu frames timed)\n", times.size());
        return 1;
    }
    std::sort(times.begin(), times.end());
    const double p99 = times[kFrames * 99 / 100];
    std::printf("field frame, update and draw of %zu frames: median %.0f us, p99 %.0f us, worst %.0f us "
                "(goal: p99 <= 330 us, %s)\n",
                kFrames, times[kFrames / 2], p99, times.back(), p99 <= 330 ? "met" : "missed");
    return 0;
}
