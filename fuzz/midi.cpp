// The Standard MIDI File reader on arbitrary bytes: it either raises EInvalidMidiFile or
// gives a song whose loop point and SysEx indices lie inside it; a song that loads then
// plays for three seconds of the sequencer's time on the null platform.
#include <cstdint>
#include <cstdlib>

#include "FuzzPlatform.h"
#include "audio/MidiPlay.h"

namespace {

struct TSequencer {
    TSequencer() : Platform("slm_fuzz_midi")
    {
        static_cast<platform::TRecordingMidi&>(*platform::Services().Midi).Recording = false;
        Player = std::make_unique<TMidiPlayer>();
    }
    ~TSequencer() { Player.reset(); }
    void Play(const uint8_t* data, size_t size)
    {
        Player->LoadFromFile(Platform.Write("song.mid", data, size));
        Player->Play();
        Player->SetTempo(static_cast<int16_t>(size % 2 ? 10000 : 1));
        static_cast<platform::TManualTimers&>(*platform::Services().Timers).Run(3000);
        Player->Stop();
    }
    TFuzzPlatform Platform;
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
    if (!song.Events.empty()) {
        if (static_cast<size_t>(song.LoopEventIndex) >= song.Events.size() || song.Events[0].Tick > song.EndTick)
            std::abort();
        for (const auto& ev : song.Events)
            if (!ev.Data.empty() && ev.Data[0] == 0xF0 && static_cast<size_t>(ev.SysExIndex) >= song.SysEx.size())
                std::abort();
        static TSequencer sequencer;
        sequencer.Play(data, size);
    }
    return 0;
}
