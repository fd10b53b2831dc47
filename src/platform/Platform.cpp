/*
 * Builds a set of services and holds the one that is installed for the whole program.
 * CreateSdlPlatform and CreateNullPlatform return a set without installing it; Services throws
 * until Install has been given one, and again after Uninstall. Within a set, some members are
 * built from others, so the order of the assignments matters.
 */
#include "platform/Platform.h"

#include "platform/SysUtils.h"
#include "platform/NullHost.h"
#include "platform/ObservedHost.h"

namespace platform {

// The slot is a local static, so it exists from the first call on, even if that comes from another
// static's constructor.
static std::unique_ptr<TPlatform>& Installed()
{
    static std::unique_ptr<TPlatform> services;
    return services;
}

TPlatform& Services()
{
    auto& services = Installed();
    if (!services)
        throw Exception("Platform services not installed");
    return *services;
}

void Install(std::unique_ptr<TPlatform> services)
{
    Installed() = std::move(services);
}

void Uninstall()
{
    Installed().reset();
}

std::unique_ptr<TPlatform> CreateSdlPlatform(const char* argv0)
{
    auto services = std::make_unique<TPlatform>();
    services->Clock = CreateSystemClock();
    services->MessageBox = CreateSdlMessageBox();
    services->Folders = CreateXdgFolders(argv0);
    // Folders must be set by now, since the settings live in its config folder.
    services->Settings = std::make_unique<TSettingsStore>(services->Folders->Config());
    services->Host = CreateSdlHost();
    services->Application = std::make_unique<TApplication>(*services->Host);
    services->Audio = CreateSdlAudioDevice();
    // The synthesizer is handed the audio device and the clock, so both are made first.
    services->Midi = CreateFluidSynthMidi(*services->Audio, *services->Clock);
    services->Timers = CreateThreadTimers();
    services->Mp3 = CreateMpg123Decoding();
    services->Adpcm = std::make_unique<TAdpcmCodec>();
    services->Input = CreateSdlInput();
    services->Glyphs = CreateFreeTypeGlyphs();
    return services;
}

TObservedHost& ObserveHost(TPlatform& services)
{
    // The old host moves into the wrapper and the wrapper takes its slot, so the returned
    // reference holds only while services keeps this host.
    auto observed = std::make_unique<TObservedHost>(std::move(services.Host));
    TObservedHost& host = *observed;
    services.Host = std::move(observed);
    services.Application = std::make_unique<TApplication>(*services.Host);
    return host;
}

std::unique_ptr<TPlatform> CreateNullPlatform(const std::string& root, const std::string& exePath)
{
    auto services = std::make_unique<TPlatform>();
    auto clock = std::make_unique<TManualClock>();
    // Taken before the move: the timers need a TManualClock, while the Clock member knows just the
    // base type.
    TManualClock& manual = *clock;
    services->Clock = std::move(clock);
    services->MessageBox = std::make_unique<TRecordedMessageBoxes>();
    services->Folders = CreateFixedFolders(root, exePath);
    services->Settings = std::make_unique<TSettingsStore>(services->Folders->Config());
    services->Host = std::make_unique<TNullHost>();
    services->Application = std::make_unique<TApplication>(*services->Host);
    services->Audio = std::make_unique<TNullAudioDevice>();
    services->Midi = std::make_unique<TRecordingMidi>();
    services->Timers = std::make_unique<TManualTimers>(manual);
    // MP3 and ADPCM decoding are the same here as in the SDL set.
    services->Mp3 = CreateMpg123Decoding();
    services->Adpcm = std::make_unique<TAdpcmCodec>();
    services->Input = std::make_unique<TNullInput>(*services->Host);
    services->Glyphs = std::make_unique<TNullGlyphs>();
    return services;
}

}  // namespace platform
