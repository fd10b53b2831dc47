/*
 * Builds MIDI and wave files in memory as byte vectors. TMidiTrackWriter turns absolute ticks into
 * the delta times the format stores, and Finish yields a track body that MakeMidiFile wraps in
 * chunks. MakeWaveFile does the same for sample data, which PcmBytes can prepare. The small Put
 * helpers append numbers in either byte order, as MIDI files are big-endian and RIFF files
 * little-endian.
 */
#include "audio/AudioWriters.h"

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(bigEndian ? v >> (24 - 8 * i) : v >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, uint16_t v, bool bigEndian)
{
    out.push_back(static_cast<uint8_t>(bigEndian ? v >> 8 : v));
    out.push_back(static_cast<uint8_t>(bigEndian ? v : v >> 8));
}

// Reads exactly four characters, so id must have at least that many; the terminator is not
// written.
void PutId(std::vector<uint8_t>& out, const char* id)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(id[i]));
}

}  // namespace

// Writes seven bits per byte, highest group first, with the top bit set on all but the last byte:
// 200 splits into 0x48 and 1 and is written as 81 48. Five groups are enough for 32 bits, and the
// do loop gives zero its one byte.
void AppendVarLen(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value);
    while (n-- > 0)
        out.push_back(static_cast<uint8_t>(groups[n] | (n ? 0x80 : 0)));
}

void TMidiTrackWriter::Delta(int32_t tick)
{
    // A tick before the last one would wrap to a huge unsigned delta, hence the required tick
    // order.
    AppendVarLen(Bytes, static_cast<uint32_t>(tick - Last));
    Last = tick;
}

void TMidiTrackWriter::Channel(int32_t tick, uint8_t status, uint8_t data1, uint8_t data2)
{
    Delta(tick);
    Bytes.push_back(status);
    Bytes.push_back(data1);
    // Program change (Cx) and channel pressure (Dx) carry one data byte; a second would be read as
    // the start of the next delta time.
    if ((status & 0xF0) != 0xC0 && (status & 0xF0) != 0xD0)
        Bytes.push_back(data2);
}

void TMidiTrackWriter::Tempo(int32_t tick, uint32_t microsPerQuarter)
{
    // The value is stored in three bytes, so it must stay below 2^24: 500000 is written as 07 A1
    // 20.
    Meta(tick, 0x51, {uint8_t(microsPerQuarter >> 16), uint8_t(microsPerQuarter >> 8), uint8_t(microsPerQuarter)});
}

void TMidiTrackWriter::Meta(int32_t tick, uint8_t type, std::initializer_list<uint8_t> bytes)
{
    Delta(tick);
    Bytes.push_back(0xFF);
    Bytes.push_back(type);
    AppendVarLen(Bytes, static_cast<uint32_t>(bytes.size()));
    for (uint8_t b : bytes)
        Bytes.push_back(b);
}

void TMidiTrackWriter::SysEx(int32_t tick, std::initializer_list<uint8_t> bytesAfterF0)
{
    Delta(tick);
    Bytes.push_back(0xF0);
    // The length counts what follows it, so a closing F7 must be in the caller's list and is
    // counted too.
    AppendVarLen(Bytes, static_cast<uint32_t>(bytesAfterF0.size()));
    for (uint8_t b : bytesAfterF0)
        Bytes.push_back(b);
}

void TMidiTrackWriter::Raw(int32_t tick, std::initializer_list<uint8_t> bytes)
{
    Delta(tick);
    for (uint8_t b : bytes)
        Bytes.push_back(b);
}

std::vector<uint8_t> TMidiTrackWriter::Finish(int32_t tick)
{
    // Writes FF 2F 00 after the delta. The writer keeps its bytes, so a second call would add a
    // second end event.
    Meta(tick, 0x2F, {});
    return Bytes;
}

std::vector<uint8_t> MakeMidiFile(uint16_t division, const std::vector<std::vector<uint8_t>>& tracks)
{
    std::vector<uint8_t> out;
    PutId(out, "MThd");
    // The header body is three 16-bit fields: format, track count and division.
    Put32(out, 6, true);
    Put16(out, tracks.size() == 1 ? 0 : 1, true);
    Put16(out, static_cast<uint16_t>(tracks.size()), true);
    Put16(out, division, true);
    for (const auto& track : tracks) {
        PutId(out, "MTrk");
        Put32(out, static_cast<uint32_t>(track.size()), true);
        out.insert(out.end(), track.begin(), track.end());
    }
    return out;
}

std::vector<uint8_t> MakeWaveFile(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample,
                                  const std::vector<uint8_t>& data)
{
    const uint16_t blockAlign = static_cast<uint16_t>(channels * bitsPerSample / 8);
    std::vector<uint8_t> out;
    PutId(out, "RIFF");
    // Counts everything after this field: "WAVE", the fmt header and body, the data header, the
    // data and its pad byte. Three data bytes give 4+8+16+8+3+1 = 40.
    Put32(out, static_cast<uint32_t>(4 + 8 + 16 + 8 + data.size() + (data.size() & 1)), false);
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    Put32(out, 16, false);
    Put16(out, 1, false);
    Put16(out, channels, false);
    Put32(out, samplesPerSec, false);
    // Bytes per second: 44100 Hz in 16-bit stereo has blocks of 4 bytes, giving 176400.
    Put32(out, samplesPerSec * blockAlign, false);
    Put16(out, blockAlign, false);
    Put16(out, bitsPerSample, false);
    PutId(out, "data");
    Put32(out, static_cast<uint32_t>(data.size()), false);
    out.insert(out.end(), data.begin(), data.end());
    // RIFF chunks start on even offsets. The pad byte is counted in the RIFF size but not in the
    // data size.
    if (data.size() & 1)
        out.push_back(0);
    return out;
}

std::vector<uint8_t> PcmBytes(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> out;
    out.reserve(samples.size() * 2);
    for (int16_t s : samples)
        Put16(out, static_cast<uint16_t>(s), false);
    return out;
}
