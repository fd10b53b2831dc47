// Writers of our own for Standard MIDI Files and RIFF WAVE files, used by the demo-game
// builder and by the tests to make their fixtures.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

// One track of a Standard MIDI File, built event by event with absolute ticks (events
// must be added in tick order).
class TMidiTrackWriter {
public:
    void Channel(int32_t tick, uint8_t status, uint8_t data1, uint8_t data2 = 0);
    void Tempo(int32_t tick, uint32_t microsPerQuarter);
    void Meta(int32_t tick, uint8_t type, std::initializer_list<uint8_t> bytes);
    void SysEx(int32_t tick, std::initializer_list<uint8_t> bytesAfterF0);
    // Raw bytes after the delta time (for malformed fixtures).
    void Raw(int32_t tick, std::initializer_list<uint8_t> bytes);
    // Adds the end-of-track meta event at tick and gives the track's chunk body.
    std::vector<uint8_t> Finish(int32_t tick);

private:
    void Delta(int32_t tick);
    std::vector<uint8_t> Bytes;
    int32_t Last = 0;
};

void AppendVarLen(std::vector<uint8_t>& out, uint32_t value);
// "MThd" of format 1 (0 for a single track) and one "MTrk" per track body.
std::vector<uint8_t> MakeMidiFile(uint16_t division, const std::vector<std::vector<uint8_t>>& tracks);

// A PCM wave file: "RIFF", "WAVE", "fmt " (16 bytes), "data".
std::vector<uint8_t> MakeWaveFile(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample,
                                  const std::vector<uint8_t>& data);
// 16-bit samples as little-endian bytes.
std::vector<uint8_t> PcmBytes(const std::vector<int16_t>& samples);
