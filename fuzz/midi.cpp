// The Standard MIDI File reader on arbitrary bytes: it either raises EInvalidMidiFile or
// gives a song whose loop point and SysEx indices lie inside it.
#include <cstdint>
#include <cstdlib>

#include "audio/MidiPlay.h"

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
    }
    return 0;
}
