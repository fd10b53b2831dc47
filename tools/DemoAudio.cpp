/*
 * Turns tables of notes into MIDI files and computes short sound effects sample by sample as wave
 * files. For music, MakeSong spreads a song's bars over lists of events, Track sorts each list by
 * time and encodes it, and the tracks are joined behind a conductor track that holds the tempo and
 * the loop mark. For sounds, Tone and Noise append samples to a buffer, so calls made in a row on
 * one buffer play one after the other, and WriteSound wraps the result. Both entry points create
 * their folder first and throw if that fails.
 */
#include "DemoAudio.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/AudioWriters.h"
#include "platform/SysUtils.h"
#include "platform/Files.h"

namespace {

// Ticks in a quarter note, also passed to MakeMidiFile as the file's time division. An eighth note
// is 240 ticks and a bar 1920.
constexpr int32_t kBeat = 480;
constexpr int32_t kBar = 4 * kBeat;

// Times are relative to the bar the note is listed under. {4, 2, 74} starts 4 * 480 / 2 = 960
// ticks into its bar, on the third beat; pitches are MIDI note numbers, where 60 is middle C.
struct TNote {
    int32_t Start;   // in eighth notes from the bar
    int32_t Length;  // in eighth notes
    uint8_t Pitch;
};

// A song of our own: an introduction of accompaniment alone, then a melody over four
// chords that repeat, looped from the end of the introduction (controller 111).
struct TSong {
    const char* Name;
    // The tempo as MIDI stores it: 60,000,000 divided by the beats a minute, so 96 beats give
    // 625000.
    uint32_t MicrosPerBeat;
    int32_t IntroBars;
    uint8_t Lead, Bass, Pad;  // General MIDI programs
    bool Drums, Loops;
    // One inner list for each bar. Their number sets the song's length after the introduction.
    std::vector<std::vector<TNote>> Melody;
    uint8_t Roots[4];
    uint8_t Chords[4][3];
};

const TSong kSongs[] = {
    // Title: A minor, F, C, G twice, at 96 beats a minute.
    {"Title", 625000, 2, 73, 33, 48, true, true,
     {{{0, 4, 76}, {4, 2, 74}, {6, 2, 72}},
      {{0, 3, 69}, {3, 1, 72}, {4, 4, 77}},
      {{0, 2, 76}, {2, 2, 79}, {4, 2, 76}, {6, 2, 72}},
      {{0, 6, 74}, {6, 2, 71}},
      {{0, 2, 72}, {2, 2, 76}, {4, 4, 81}},
      {{0, 2, 79}, {2, 2, 77}, {4, 2, 76}, {6, 2, 72}},
      {{0, 3, 74}, {3, 1, 76}, {4, 4, 79}},
      {{0, 4, 76}, {4, 2, 74}, {6, 2, 71}}},
     {45, 41, 48, 43},
     {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}}},
    // The meadow: C, F, G, C, a light tune on the ocarina.
    {"Meadow", 545000, 1, 79, 32, 52, true, true,
     {{{0, 2, 72}, {2, 2, 76}, {4, 3, 79}, {7, 1, 77}},
      {{0, 2, 76}, {2, 2, 77}, {4, 4, 81}},
      {{0, 2, 79}, {2, 2, 77}, {4, 2, 76}, {6, 2, 74}},
      {{0, 6, 72}, {6, 2, 74}},
      {{0, 3, 76}, {3, 1, 77}, {4, 2, 79}, {6, 2, 84}},
      {{0, 2, 81}, {2, 2, 79}, {4, 4, 77}},
      {{0, 2, 76}, {2, 2, 74}, {4, 2, 71}, {6, 2, 74}},
      {{0, 8, 72}}},
     {48, 41, 43, 48},
     {{55, 60, 64}, {53, 57, 60}, {55, 59, 62}, {55, 60, 64}}},
    // The village hall: F, D minor, B flat, C on a harpsichord, slow.
    {"Hall", 750000, 1, 6, 32, 49, false, true,
     {{{0, 2, 69}, {2, 1, 70}, {3, 1, 72}, {4, 4, 77}},
      {{0, 2, 74}, {2, 2, 72}, {4, 4, 69}},
      {{0, 2, 70}, {2, 2, 74}, {4, 2, 77}, {6, 2, 74}},
      {{0, 6, 72}, {6, 2, 67}},
      {{0, 2, 69}, {2, 2, 72}, {4, 4, 77}},
      {{0, 2, 76}, {2, 2, 74}, {4, 4, 74}},
      {{0, 2, 74}, {2, 2, 72}, {4, 2, 70}, {6, 2, 67}},
      {{0, 8, 65}}},
     {41, 38, 46, 48},
     {{57, 60, 65}, {57, 62, 65}, {58, 62, 65}, {55, 60, 64}}},
    // Battle: A minor, A minor, F, G, brass over a running bass.
    {"Battle", 400000, 1, 61, 38, 48, true, true,
     {{{0, 1, 69}, {1, 1, 69}, {2, 2, 72}, {4, 2, 76}, {6, 2, 74}},
      {{0, 3, 72}, {3, 1, 71}, {4, 4, 69}},
      {{0, 2, 72}, {2, 2, 77}, {4, 2, 76}, {6, 2, 72}},
      {{0, 4, 74}, {4, 4, 71}},
      {{0, 1, 76}, {1, 1, 76}, {2, 2, 79}, {4, 2, 81}, {6, 2, 79}},
      {{0, 3, 76}, {3, 1, 74}, {4, 4, 72}},
      {{0, 2, 77}, {2, 2, 76}, {4, 2, 74}, {6, 2, 72}},
      {{0, 4, 71}, {4, 4, 68}}},
     {45, 45, 41, 43},
     {{57, 60, 64}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}}},
    // Voyage, on the boat and the airship: D, G, A, D, strings and a whistle.
    {"Voyage", 560000, 1, 78, 33, 48, true, true,
     {{{0, 4, 74}, {4, 2, 78}, {6, 2, 81}},
      {{0, 4, 79}, {4, 2, 78}, {6, 2, 76}},
      {{0, 3, 76}, {3, 1, 78}, {4, 4, 73}},
      {{0, 8, 74}},
      {{0, 2, 78}, {2, 2, 81}, {4, 4, 86}},
      {{0, 2, 83}, {2, 2, 81}, {4, 4, 79}},
      {{0, 2, 78}, {2, 2, 76}, {4, 4, 76}},
      {{0, 8, 74}}},
     {50, 43, 45, 50},
     {{57, 62, 66}, {55, 59, 62}, {57, 61, 64}, {57, 62, 66}}},
    // The victory fanfare: two bars of trumpet, played once.
    {"Fanfare", 500000, 0, 56, 57, 61, false, false,
     {{{0, 1, 72}, {1, 1, 72}, {2, 1, 72}, {3, 3, 79}, {6, 2, 76}},
      {{0, 8, 84}}},
     {48, 48, 48, 48},
     {{60, 64, 67}, {60, 64, 67}, {60, 64, 67}, {60, 64, 67}}},
};

// Notes must reach the writer in time order: collect, sort, then write.
struct TEvent {
    int32_t Tick;
    // Breaks ties within a tick: -1 for channel set-up, 0 for note-offs, 1 for note-ons.
    int Order;
    uint8_t Status, Data1, Data2;
};

std::vector<uint8_t> Track(std::vector<TEvent> events, int32_t end)
{
    // The sort is stable, so events equal in tick and order, such as the notes of a chord, keep
    // the sequence in which they were added.
    std::stable_sort(events.begin(), events.end(), [](const TEvent& a, const TEvent& b) {
        return a.Tick != b.Tick ? a.Tick < b.Tick : a.Order < b.Order;
    });
    TMidiTrackWriter t;
    for (const auto& e : events)
        t.Channel(e.Tick, e.Status, e.Data1, e.Data2);
    return t.Finish(end);
}

// Lengths must be above zero: with a length of 0 both events share a tick, the off sorts first and
// the note is left sounding. The channel, 0 to 15, goes into the low half of the status byte.
void Add(std::vector<TEvent>& events, uint8_t ch, int32_t start, int32_t length, uint8_t pitch, uint8_t velocity)
{
    // Note-offs sort before note-ons of the same tick.
    events.push_back({start + length, 0, uint8_t(0x80 | ch), pitch, 0});
    events.push_back({start, 1, uint8_t(0x90 | ch), pitch, velocity});
}

std::vector<uint8_t> MakeSong(const TSong& song)
{
    const int32_t bars = song.IntroBars + static_cast<int32_t>(song.Melody.size());
    // The tracks share this end tick, so no part stops early when the song loops. Title has 2 + 8
    // bars and ends at tick 19200.
    const int32_t end = bars * kBar;

    TMidiTrackWriter conductor;
    conductor.Tempo(0, song.MicrosPerBeat);
    // The loop mark sits on the first tick after the introduction: for Title 2 * 1920 = 3840.
    if (song.Loops)
        conductor.Channel(song.IntroBars * kBar, 0xB0, 111, 0);
    const std::vector<uint8_t> first = conductor.Finish(end);

    // Program, volume (controller 7) and pan (controller 10) are set at tick 0, and order -1 puts
    // them ahead of the first notes. Pan 64 is the centre, so the melody sits slightly left of it
    // and the pad slightly right.
    std::vector<TEvent> melody = {{0, -1, 0xC0, song.Lead, 0}, {0, -1, 0xB0, 7, 100}, {0, -1, 0xB0, 10, 60}};
    std::vector<TEvent> bass = {{0, -1, 0xC1, song.Bass, 0}, {0, -1, 0xB1, 7, 110}, {0, -1, 0xB1, 10, 64}};
    std::vector<TEvent> pad = {{0, -1, 0xC2, song.Pad, 0}, {0, -1, 0xB2, 7, 70}, {0, -1, 0xB2, 10, 72}};
    std::vector<TEvent> drums = {{0, -1, 0xB9, 7, 80}};
    for (int32_t bar = 0; bar < bars; ++bar) {
        const int32_t at = bar * kBar;
        const size_t chord = static_cast<size_t>(bar % 4);
        const uint8_t root = song.Roots[chord];
        // Two half notes a bar: the root, then the fifth seven semitones above it, so 45 is
        // followed by 52. Each stops 40 ticks early to keep the notes apart.
        Add(bass, 1, at, 2 * kBeat - 40, root, 96);
        Add(bass, 1, at + 2 * kBeat, 2 * kBeat - 40, static_cast<uint8_t>(root + 7), 84);
        for (uint8_t pitch : song.Chords[chord])
            Add(pad, 2, at, kBar - 20, pitch, 64);
        // The introduction has bass and pad alone; this skips the drums below as well as the
        // melody.
        if (bar < song.IntroBars)
            continue;
        // A note of two eighths sounds for 2 * 480 / 2 - 30 = 450 ticks. The gap lets a repeated
        // pitch be struck again.
        for (const TNote& n : song.Melody[static_cast<size_t>(bar - song.IntroBars)])
            Add(melody, 0, at + n.Start * kBeat / 2, n.Length * kBeat / 2 - 30, n.Pitch, 100);
        if (!song.Drums)
            continue;
        for (int32_t beat = 0; beat < 4; ++beat) {
            // Channel 9, counted from 0, is General MIDI's percussion channel, where the pitch
            // picks the instrument: bass drum (36) on the first and third beats, snare (38) on the
            // others, closed hi-hat (42) on every eighth.
            Add(drums, 9, at + beat * kBeat, 60, beat % 2 ? 38 : 36, beat % 2 ? 60 : 80);
            Add(drums, 9, at + beat * kBeat, 60, 42, 44);
            Add(drums, 9, at + beat * kBeat + kBeat / 2, 60, 42, 30);
        }
    }
    return MakeMidiFile(kBeat, {first, Track(melody, end), Track(bass, end), Track(pad, end), Track(drums, end)});
}

}  // namespace

void WriteDemoMusic(const std::string& folder)
{
    if (!platform::CreateFolders(folder + "/Music"))
        throw Exception("cannot create " + folder + "/Music");
    for (const TSong& song : kSongs)
        platform::WriteWholeFile(folder + "/Music/" + song.Name + ".mid", MakeSong(song));
}

namespace {

constexpr uint32_t kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// A tone gliding from one frequency to another with a quick attack and a decay.
void Tone(std::vector<int16_t>& out, double seconds, double fromHz, double toHz, double level, bool square)
{
    // The fraction is cut off: 0.05 seconds are 1102.5 samples and give 1102.
    const size_t count = static_cast<size_t>(seconds * kRate);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / count;
        // The phase is summed step by step because the frequency changes on the way; this keeps
        // the wave continuous through the glide, without jumps that would click.
        phase += 2 * kPi * (fromHz + (toHz - fromHz) * t) / kRate;
        // At the same peak a square wave sounds louder than a sine, so it is scaled down.
        const double wave = square ? (std::sin(phase) >= 0 ? 1.0 : -1.0) * 0.6 : std::sin(phase);
        // The attack rises from 0 over about 88 samples, which avoids a click at the start. The
        // decay depends on the share of the tone played, not on seconds, so any length ends near
        // exp(-4), about 0.018.
        const double envelope = std::min(1.0, i / (0.004 * kRate)) * std::exp(-4.0 * t);
        out.push_back(static_cast<int16_t>(32767 * level * wave * envelope));
    }
}

// A burst of noise that decays, brighter or duller by how much of it is kept from one
// sample to the next.
void Noise(std::vector<int16_t>& out, double seconds, double level, double smoothing)
{
    const size_t count = static_cast<size_t>(seconds * kRate);
    // A fixed seed makes the same samples on every run.
    uint32_t seed = 12345;
    double value = 0;
    for (size_t i = 0; i < count; ++i) {
        // The product wraps modulo 2^32, which is well defined for unsigned numbers. The low eight
        // bits are dropped below, as they are the least random of such a generator.
        seed = seed * 1664525u + 1013904223u;
        const double white = double(seed >> 8) / double(1u << 24) * 2 - 1;
        // With smoothing 0.85 (hit) most of the last value stays and the noise is dull; with 0.3
        // (slash) it follows the new value and is bright.
        value = value * smoothing + white * (1 - smoothing);
        const double t = double(i) / count;
        out.push_back(static_cast<int16_t>(32767 * level * value * std::exp(-5.0 * t)));
    }
}

void WriteSound(const std::string& path, const std::vector<int16_t>& samples)
{
    // kRate has to be the rate the samples were computed with, or pitch and length would shift.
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
    // Two calls on one buffer make two notes in a row, 0.19 seconds together.
    Tone(decision, 0.07, 880, 880, 0.5, false);
    Tone(decision, 0.12, 1320, 1320, 0.5, false);
    Tone(cancel, 0.12, 700, 420, 0.5, false);
    Tone(buzzer, 0.22, 150, 140, 0.35, true);
    WriteSound(dir + "/Cursor.wav", cursor);
    WriteSound(dir + "/Decision.wav", decision);
    WriteSound(dir + "/Cancel.wav", cancel);
    WriteSound(dir + "/Buzzer.wav", buzzer);

    std::vector<int16_t> door, chime, slash, hit, defeated, encounter;
    Tone(door, 0.06, 180, 160, 0.5, true);
    // Level 0 writes silence, the gap between the two knocks.
    Tone(door, 0.05, 0, 0, 0, false);
    Tone(door, 0.08, 150, 130, 0.5, true);
    for (double hz : {1046.5, 1318.5, 1568.0, 2093.0})
        Tone(chime, 0.14, hz, hz, 0.35, false);
    Noise(slash, 0.18, 0.7, 0.3);
    Noise(hit, 0.12, 0.8, 0.85);
    Tone(defeated, 0.35, 600, 90, 0.45, true);
    // Five short notes, each sliding up by five percent.
    for (double hz : {220.0, 330.0, 440.0, 660.0, 880.0})
        Tone(encounter, 0.06, hz, hz * 1.05, 0.4, true);
    WriteSound(dir + "/Door.wav", door);
    WriteSound(dir + "/Chime.wav", chime);
    WriteSound(dir + "/Slash.wav", slash);
    WriteSound(dir + "/Hit.wav", hit);
    WriteSound(dir + "/Defeated.wav", defeated);
    WriteSound(dir + "/Encounter.wav", encounter);
}
