// The services of the system that the game reaches, installed once at start-up: the real
// ones over SDL2 and the Linux file system, or the null ones for tests and benchmarks.
#pragma once

#include <memory>
#include <string>

#include "platform/Application.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/Glyphs.h"
#include "platform/Host.h"
#include "platform/Input.h"
#include "platform/MessageBox.h"
#include "platform/Midi.h"
#include "platform/Mp3.h"
#include "platform/MsAdpcm.h"
#include "platform/Settings.h"
#include "platform/Timers.h"

namespace platform {

struct TPlatform {
    std::unique_ptr<TClock> Clock;
    std::unique_ptr<TDisplayHost> Host;
    std::unique_ptr<TMessageBoxService> MessageBox;
    std::unique_ptr<TUserFolders> Folders;
    std::unique_ptr<TSettingsStore> Settings;
    std::unique_ptr<TApplication> Application;
    std::unique_ptr<TAudioDevice> Audio;    // sound output and its mixer
    std::unique_ptr<TMidiService> Midi;     // MIDI output into that mixer
    std::unique_ptr<TTimerService> Timers;  // periodic callbacks (MIDI sequencer, fades)
    std::unique_ptr<TMp3Decoding> Mp3;      // MP3 decoding
    std::unique_ptr<TAdpcmCodec> Adpcm;     // MS ADPCM decoding
    std::unique_ptr<TInputDevices> Input;  // keyboard table, mouse buttons, joystick
    std::unique_ptr<TGlyphSource> Glyphs;  // the interface fonts
};

// The installed services; Install must have run.
TPlatform& Services();
// Replaces the installed services (the previous ones are freed).
void Install(std::unique_ptr<TPlatform> services);
void Uninstall();

// SDL2 window and message boxes, the system clock, XDG folders and settings. The window's
// host is created on first use of video, so that a start-up failure can still be shown.
std::unique_ptr<TPlatform> CreateSdlPlatform(const char* argv0);
// No window, a manual clock, recorded boxes, folders under root, the executable at exePath.
std::unique_ptr<TPlatform> CreateNullPlatform(const std::string& root, const std::string& exePath);

}  // namespace platform
