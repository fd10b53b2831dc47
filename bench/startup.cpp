// Start-up: the time from the process's start (its exec) to the first presented frame of
// the demo game, with the real SDL window when there is a display (DISPLAY or
// WAYLAND_DISPLAY), on the null platform otherwise. The program starts itself again, so
// that the time counts from an exec; prints milliseconds.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ObservedHost.h"
#include "platform/Platform.h"
#include "scenes/FormQenGameMain.h"

namespace {

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The measured run: the demo until its first present.
int Child(int64_t execNs)
{
    const std::string demo = SLM_BINARY_DIR "/demo/SLM_RT";
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    const auto root = std::filesystem::temp_directory_path() / ("slm_bench_startup_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    std::unique_ptr<platform::TPlatform> services;
    if (display) {
        services = platform::CreateSdlPlatform(demo.c_str());
        // The demo's folder as the executable's, settings in a folder of their own.
        services->Folders = platform::CreateFixedFolders(root.string(), demo);
        services->Settings = std::make_unique<platform::TSettingsStore>(services->Folders->Config());
    } else {
        services = platform::CreateNullPlatform(root.string(), demo);
        services->Glyphs = platform::CreateFreeTypeGlyphs();
    }
    auto& host = platform::ObserveHost(*services);
    host.OnPresent = [&](const uint16_t*, int32_t, int32_t, const platform::TRect&) {
        std::printf("start-up to the first presented frame (%s): %.1f ms\n",
                    display ? "SDL window" : "null platform", static_cast<double>(NowNs() - execNs) / 1e6);
        std::fflush(stdout);
        std::filesystem::remove_all(root);
        // The end of the program is no part of its start.
        std::_Exit(0);
    };
    platform::Install(std::move(services));
    RunProgram({"-", "-", "Window"});
    std::fprintf(stderr, "the demo ended without presenting a frame\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--child")
        return Child(std::stoll(argv[2]));
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    for (int i = 0; i < std::max(runs, 1); ++i) {
        const std::string exec = std::to_string(NowNs());
        const pid_t pid = fork();
        if (pid == 0) {
            execl("/proc/self/exe", argv[0], "--child", exec.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return 1;
    }
    return 0;
}
