#include "DemoAudio.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/AudioWriters.h"
#include "platform/SysUtils.h"
#include "platform/Files.h"

namespace {

constexpr int32_t kBeat = 480;
constexpr int32_t kBar = 4 * kBeat;
constexpr int32_t kIntroBars = 2;
constexpr int32_t kLoopBars = 8;

struct TNote {
    int32_t Start;   // in eighth notes from the bar
    int32_t Length;  // in eighth notes
    uint8_t Pitch;
};

// Eight bars of melody over A minor, F, C, G twice.
const std::vector<std::vector<TNote>> kMelody = {
    {{0, 4, 76}, {4, 2, 74}, {6, 2, 72}},
    {{0, 3, 69}, {3, 1, 72}, {4, 4, 77}},
    {{0, 2, 76}, {2, 2, 79}, {4, 2, 76}, {6, 2, 72}},
    {{0, 6, 74}, {6, 2, 71}},
    {{0, 2, 72}, {2, 2, 76}, {4, 4, 81}},
    {{0, 2, 79}, {2, 2, 77}, {4, 2, 76}, {6, 2, 72}},
    {{0, 3, 74}, {3, 1, 76}, {4, 4, 79}},
    {{0, 4, 76}, {4, 2, 74}, {6, 2, 71}},
};
const uint8_t kRoots[4] = {45, 41, 48, 43};
const uint8_t kChords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};

// Notes must reach the writer in time order: collect, sort, then write.
struct TEvent {
    int32_t Tick;
    int Order;
    uint8_t Status, Data1, Data2;
};

std::vector<uint8_t> Track(std::vector<TEvent> events, int32_t end)
{
    std::stable_sort(events.begin(), events.end(), [](const TEvent& a, const TEvent& b) {
        return a.Tick != b.Tick ? a.Tick < b.Tick : a.Order < b.Order;
    });
    TMidiTrackWriter t;
    for (const auto& e : events)
        t.Channel(e.Tick, e.Status, e.Data1, e.Data2);
    return t.Finish(end);
}

void Add(std::vector<TEvent>& events, uint8_t ch, int32_t start, int32_t length, uint8_t pitch, uint8_t velocity)
{
    // Note-offs sort before note-ons of the same tick.
    events.push_back({start + length, 0, uint8_t(0x80 | ch), pitch, 0});
    events.push_back({start, 1, uint8_t(0x90 | ch), pitch, velocity});
}

int32_t BarTick(int32_t bar)
{
    return bar * kBar;
}

}  // namespace

void WriteDemoMusic(const std::string& folder)
{
    const int32_t end = BarTick(kIntroBars + kLoopBars);
    const int32_t loop = BarTick(kIntroBars);

    TMidiTrackWriter conductor;
    conductor.Meta(0, 0x03, {'T', 'i', 't', 'l', 'e'});
    conductor.Tempo(0, 625000);  // 96 beats a minute
    conductor.Channel(loop, 0xB0, 111, 0);
    const std::vector<uint8_t> first = conductor.Finish(end);

    std::vector<TEvent> melody = {{0, -1, 0xC0, 73, 0}, {0, -1, 0xB0, 7, 100}, {0, -1, 0xB0, 10, 60}};
    std::vector<TEvent> bass = {{0, -1, 0xC1, 33, 0}, {0, -1, 0xB1, 7, 110}, {0, -1, 0xB1, 10, 64}};
    std::vector<TEvent> pad = {{0, -1, 0xC2, 48, 0}, {0, -1, 0xB2, 7, 70}, {0, -1, 0xB2, 10, 72}};
    std::vector<TEvent> drums = {{0, -1, 0xB9, 7, 80}};
    for (int32_t bar = 0; bar < kIntroBars + kLoopBars; ++bar) {
        const int32_t at = BarTick(bar);
        const size_t chord = static_cast<size_t>(bar % 4);
        Add(bass, 1, at, 2 * kBeat - 40, kRoots[chord], 96);
        Add(bass, 1, at + 2 * kBeat, 2 * kBeat - 40, static_cast<uint8_t>(kRoots[chord] + 7), 84);
        for (uint8_t pitch : kChords[chord])
            Add(pad, 2, at, kBar - 20, pitch, 64);
        if (bar >= kIntroBars) {
            for (const TNote& n : kMelody[static_cast<size_t>(bar - kIntroBars)])
                Add(melody, 0, at + n.Start * kBeat / 2, n.Length * kBeat / 2 - 30, n.Pitch, 100);
            for (int32_t beat = 0; beat < 4; ++beat) {
                Add(drums, 9, at + beat * kBeat, 60, beat % 2 ? 38 : 36, beat % 2 ? 60 : 80);
                Add(drums, 9, at + beat * kBeat, 60, 42, 44);
                Add(drums, 9, at + beat * kBeat + kBeat / 2, 60, 42, 30);
            }
        }
    }
    const std::vector<uint8_t> file =
        MakeMidiFile(kBeat, {first, Track(melody, end), Track(bass, end), Track(pad, end), Track(drums, end)});
    if (!platform::CreateFolders(folder + "/Music"))
        throw Exception("cannot create " + folder + "/Music");
    platform::WriteWholeFile(folder + "/Music/Title.mid", file);
}

namespace {

constexpr uint32_t kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// A tone gliding from one frequency to another with a quick attack and a decay.
void Tone(std::vector<int16_t>& out, double seconds, double fromHz, double toHz, double level, bool square)
{
    const size_t count = static_cast<size_t>(seconds * kRate);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / count;
        phase += 2 * kPi * (fromHz + (toHz - fromHz) * t) / kRate;
        const double wave = square ? (std::sin(phase) >= 0 ? 1.0 : -1.0) * 0.6 : std::sin(phase);
        const double envelope = std::min(1.0, i / (0.004 * kRate)) * std::exp(-4.0 * t);
        out.push_back(static_cast<int16_t>(32767 * level * wave * envelope));
    }
}

void WriteSound(const std::string& path, const std::vector<int16_t>& samples)
{
    platform::WriteWholeFile(path, MakeWaveFile(1, kRate, 16, PcmBytes(samples)));
}

}  // namespace

void WriteDemoSounds(const std::string& folder)
{
    const std::string dir = folder + "/Sound";
    if (!platform::CreateFolders(dir))
        throw Exception("cannot create " + dir);
    std::vector<int16_t> cursor, decision, cancel, buzzer;
    Tone(cursor, 0.05, 1400, 1500, 0.45, false);
    Tone(decision, 0.07, 880, 880, 0.5, false);
    Tone(decision, 0.12, 1320, 1320, 0.5, false);
    Tone(cancel, 0.12, 700, 420, 0.5, false);
    Tone(buzzer, 0.22, 150, 140, 0.35, true);
    WriteSound(dir + "/Cursor.wav", cursor);
    WriteSound(dir + "/Decision.wav", decision);
    WriteSound(dir + "/Cancel.wav", cancel);
    WriteSound(dir + "/Buzzer.wav", buzzer);
}
