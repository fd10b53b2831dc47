// MIDI songs played into FluidSynth: a song that the reader accepts plays for three
// seconds of the sequencer's time with every message reaching the synthesizer, which
// renders between timer ticks. Without a sound font installed only the reader runs.
#include <cstdint>
#include <cstdlib>

#include "FuzzPlatform.h"
#include "platform/SysUtils.h"
#include "audio/MidiPlay.h"
#include "platform/Audio.h"
#include "platform/Midi.h"
#include "platform/Timers.h"

namespace {

struct TSynthPlayer {
    TSynthPlayer() : Platform("slm_fuzz_midi_synth")
    {
        auto& services = platform::Services();
        Device = static_cast<platform::TNullAudioDevice*>(services.Audio.get());
        Device->SetLogging(false);
        services.Midi = platform::CreateFluidSynthMidi(*services.Audio, *services.Clock);
        Player = std::make_unique<TMidiPlayer>();
    }
    ~TSynthPlayer() { Player.reset(); }
    void Play(const uint8_t* data, size_t size)
    {
        Player->LoadFromFile(Platform.Write("song.mid", data, size));
        Player->Play();
        auto& timers = static_cast<platform::TManualTimers&>(*platform::Services().Timers);
        for (int slice = 0; slice < 30; ++slice) {
            timers.Run(100);
            Device->Render(441);
            Device->Rendered.clear();
        }
        Player->Stop();
    }
    TFuzzPlatform Platform;
    platform::TNullAudioDevice* Device = nullptr;
    std::unique_ptr<TMidiPlayer> Player;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMidiSong song;
    try {
        ReadMidiSong(data, size, song);
    } catch (const EInvalidMidiFile&) {
        return 0;
    }
    static const bool haveFont = !platform::FindSoundFont().empty();
    if (song.Events.empty() || !haveFont)
        return 0;
    static TSynthPlayer player;
    player.Play(data, size);
    return 0;
}
