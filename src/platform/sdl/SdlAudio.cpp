// The sound output over one SDL2 audio device: 44100 Hz, 16-bit stereo, fed by the mixer.
#include <SDL.h>

#include <cstdio>

#include "platform/Audio.h"

namespace platform {

namespace {

// The first Open starts the device; from then on SDL's audio thread calls Callback, which pulls
// samples from the mixer.
class TSdlAudioDevice : public TAudioDevice {
public:
    ~TSdlAudioDevice() override
    {
        // Closed before the subsystem and before Output goes, since the callback uses Output until
        // the device is closed.
        if (Device != 0)
            SDL_CloseAudioDevice(Device);
        if (Initialized)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    TMixer* Open() override
    {
        if (Device != 0)
            return &Output;
        // After one failure Open returns null without another try, so the message appears once.
        if (Failed)
            return nullptr;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Fail();
            return nullptr;
        }
        Initialized = true;
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(TMixer::kOutputRate);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &Callback;
        want.userdata = this;
        // No obtained format is asked for, so SDL converts when the hardware wants something else.
        Device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (Device == 0) {
            Fail();
            return nullptr;
        }
        // SDL opens devices paused; this starts the callbacks.
        SDL_PauseAudioDevice(Device, 0);
        return &Output;
    }

private:
    static void Callback(void* user, Uint8* stream, int len)
    {
        auto* self = static_cast<TSdlAudioDevice*>(user);
        // A stereo frame takes 4 bytes, so 4096 bytes are 1024 frames.
        self->Output.Render(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / 4);
    }

    void Fail()
    {
        Failed = true;
        std::fprintf(stderr, "No sound output: %s\n", SDL_GetError());
    }

    TMixer Output;
    SDL_AudioDeviceID Device = 0;
    bool Initialized = false;
    bool Failed = false;
};

}  // namespace

std::unique_ptr<TAudioDevice> CreateSdlAudioDevice()
{
    return std::make_unique<TSdlAudioDevice>();
}

}  // namespace platform
