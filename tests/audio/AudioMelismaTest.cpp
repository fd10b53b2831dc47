/*
 * Drives the audio facade through its global functions, whose yes-or-no answers are -1 and 0, and
 * checks the players behind it. A test opens the facade with its MIDI and wave halves, writes
 * small generated files into the fixture's folder, starts them and compares the answers with the
 * players' own state. Running the timers moves MIDI music forward, while rendering the device
 * moves wave and MP3 music. The facade is one global instance, so it is freed after each test
 * while the null platform is still installed.
 */
#include <gtest/gtest.h>

#include "AudioFixture.h"
#include "audio/AudioMelisma.h"
#include "audio/AudioWriters.h"
#include "audio/MP3Player.h"
#include "audio/Melisma.h"
#include "audio/MidiPlay.h"
#include "audio/WavePlayer.h"

namespace {

using Bytes = std::vector<uint8_t>;

class MelismaTest : public AudioTest {
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        // The first note at tick 240 is half a beat in, so playback starts at tick 0 and positions
        // can be counted from there. The end at tick 4800 is ten beats, 5000 ms at the default
        // tempo.
        TMidiTrackWriter t;
        t.Channel(0, 0xC0, 0);
        t.Channel(240, 0x90, 60, 100);
        t.Channel(4800, 0x80, 60, 0);
        Song = MakeMidiFile(480, {t.Finish(4800)});
    }
    void TearDown() override
    {
        MelismaFree();
        AudioTest::TearDown();
    }
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
    // whatever was opened.
    void Open()
    {
        ASSERT_EQ(MelismaCreate(), -1);
        ASSERT_EQ(MelismaOpenMidi(), -1);
        ASSERT_EQ(MelismaOpenWave(), -1);
    }
    // A short 8-bit sound; seed makes each file different.
    std::string Sound(const std::string& name, uint8_t seed = 0x90)
    {
        // 11025 bytes of 8-bit sound at 11025 Hz last one second.
        return Write(name, MakeWaveFile(1, 11025, 8, Bytes(11025, seed)));
    }
    TAudioMelisma& Facade() { return *MelismaInstance; }
    // Needs an open wave half; the tests index slots 0 to 15.
    TWaveBuffer& Slot(int i) { return *Facade().Wave()->Buffers(i); }
    Bytes Song;
};

TEST_F(MelismaTest, EveryFunctionAnswersZeroWithoutTheFacade)
{
    const char* f = "x.wav";
    // The list is evaluated from left to right before any facade exists, so even the calls that
    // take a file name must answer 0 without touching the file.
    const int32_t answers[] = {
        MelismaFree(),          MelismaOpenMidi(),       MelismaOpenWave(),        MelismaCloseWave(),
        MelismaPlayMusic(f),    MelismaFadeIn(10),       MelismaFadeOut(10),       MelismaSetVolume(5),
        MelismaSetTempo(100),   MelismaSetBalance(50),   MelismaStopMusic(),       MelismaIsPlaying(),
        MelismaHasLooped(),     MelismaPlaySound(f, 100, 100, 50), MelismaStopSounds(), MelismaLoadSound(f),
        MelismaUnloadSound(f),  MelismaMusicPosition(),
    };
    for (int32_t a : answers)
        EXPECT_EQ(a, 0);
    EXPECT_EQ(MelismaCreate(), -1);
    TAudioMelisma* first = MelismaInstance;
    // A second create is refused and must leave the first instance in place, since callers may
    // hold pointers into it.
    EXPECT_EQ(MelismaCreate(), 0);
    EXPECT_EQ(MelismaInstance, first);
    EXPECT_EQ(MelismaFree(), -1);
    EXPECT_EQ(MelismaInstance, nullptr);
    EXPECT_EQ(MelismaFree(), 0);
}

TEST_F(MelismaTest, TheFileContentChoosesThePlayer)
{
    Open();
    const Bytes wave = MakeWaveFile(1, 8000, 8, Bytes(8000, 0x90));
    const Bytes mp3 = platform::ReadWholeFile(Fixture("tone.mp3"));
    struct Case {
        const char* name;
        const Bytes* bytes;
        int32_t answer;
        bool midi, wave, mp3;
    };
    // The first two names contradict their content, and the content wins. MP3 data is known by its
    // extension alone, in either letter case, so the same bytes named .ogg find no player and
    // answer 0.
    const Case cases[] = {
        {"riff.mid", &wave, -1, false, true, false},
        {"smf.wav", &Song, -1, true, false, false},
        {"TONE.MP3", &mp3, -1, false, false, true},
        {"tone.ogg", &mp3, 0, false, false, false},
    };
    for (const auto& c : cases) {
        // Each round starts with the MP3 playing, so the checks below also show that a new request
        // silences the other players. The .ogg round shows that a refused file stops the old music
        // too.
        ASSERT_EQ(MelismaPlayMusic(Fixture("tone.mp3").c_str()), -1);
        EXPECT_EQ(MelismaPlayMusic(Write(c.name, *c.bytes).c_str()), c.answer) << c.name;
        EXPECT_EQ(Facade().Midi()->Playing(), c.midi) << c.name;
        EXPECT_EQ(Facade().Wave()->Music().IsPlaying(), c.wave) << c.name;
        EXPECT_EQ(Facade().Mp3()->Playing(), c.mp3) << c.name;
        EXPECT_EQ(MelismaIsPlaying(), c.answer) << c.name;
    }
    // Three bytes are too few for the four-byte tag that marks the content.
    EXPECT_EQ(MelismaPlayMusic(Write("short.mid", {'M', 'T', 'h'}).c_str()), 0);
    EXPECT_EQ(MelismaPlayMusic((Root / "missing.mid").c_str()), 0);
    EXPECT_EQ(MelismaPlayMusic(nullptr), 0);
    // A broken MIDI header answers 0; broken tracks load as an empty song that plays nothing.
    Bytes badHeader = Song;
    // Bytes 4 to 7 hold the header length, so this makes it 9 instead of 6.
    badHeader[7] = 9;
    EXPECT_EQ(MelismaPlayMusic(Write("bad.mid", badHeader).c_str()), 0);
    Bytes badTrack = Song;
    // The header takes 14 bytes and the track's tag and length 8 more, so byte 22 is the first
    // delta time and byte 23 the status of the program change, which is overwritten here.
    badTrack[23] = 0x40;  // a data byte with no running status
    EXPECT_EQ(MelismaPlayMusic(Write("empty.mid", badTrack).c_str()), -1);
    EXPECT_EQ(MelismaIsPlaying(), 0);
}

TEST_F(MelismaTest, MidiWithoutMidiOutputFallsThrough)
{
    // The MIDI half stays closed on purpose; the wave half alone is opened.
    ASSERT_EQ(MelismaCreate(), -1);
    ASSERT_EQ(MelismaOpenWave(), -1);
    EXPECT_EQ(MelismaPlayMusic(Write("song.mid", Song).c_str()), 0);
    // The extension decides only after the content: an SMF called .mp3 goes to the decoder.
    EXPECT_EQ(MelismaPlayMusic(Write("song.mp3", Song).c_str()), 0);
}

TEST_F(MelismaTest, PositionAndLoopFlagPerPlayer)
{
    Open();
    ASSERT_EQ(MelismaPlayMusic(Write("song.mid", Song).c_str()), -1);
    // Start-up takes 141 ms, then 1000 ms at 0.96 ticks a millisecond give tick 960.
    Timers().Run(141 + 1000);
    // Two beats at 480 ticks a quarter note; the sequencer runs up to one wake (10 ms) ahead.
    EXPECT_GE(MelismaMusicPosition(), 960);
    EXPECT_LE(MelismaMusicPosition(), 970);
    EXPECT_EQ(MelismaHasLooped(), 0);
    // In all 5000 ms have now passed since tick 0, which is tick 4800, the end of the song. It
    // loops, so it counts as both looped and playing.
    Timers().Run(4000);
    EXPECT_EQ(MelismaHasLooped(), -1);
    EXPECT_EQ(MelismaIsPlaying(), -1);

    // Wave music gives whole seconds and never reports a loop.
    ASSERT_EQ(MelismaPlayMusic(Write("m.wav", MakeWaveFile(1, 8000, 8, Bytes(24000, 0x90))).c_str()), -1);
    // The file holds 24000 bytes at 8000 Hz, or 3 seconds. After 2.5 seconds the answer is cut
    // down to 2; one second later the music has wrapped to 0.5, which gives 0.
    Device().Render(44100 * 5 / 2);
    EXPECT_EQ(MelismaMusicPosition(), 2);
    Device().Render(44100);
    EXPECT_EQ(MelismaMusicPosition(), 0);
    EXPECT_EQ(MelismaHasLooped(), 0);

    ASSERT_EQ(MelismaPlayMusic(Fixture("tone.mp3").c_str()), -1);
    // The fixture lasts one second, so 1.5 seconds of output pass its end once and stand at 0.5,
    // reported as 0.
    Device().Render(44100 + 44100 / 2);
    EXPECT_EQ(MelismaHasLooped(), -1);
    EXPECT_EQ(MelismaMusicPosition(), 0);
    EXPECT_EQ(MelismaStopMusic(), -1);
    EXPECT_EQ(MelismaIsPlaying(), 0);
    // Stopping also clears the loop flag, so a caller must ask before it stops the music.
    EXPECT_EQ(MelismaHasLooped(), 0);
}

TEST_F(MelismaTest, OneSoundOverlapsItselfFourTimes)
{
    Open();
    const std::string s = Sound("cursor.wav");
    // A sound has four voices, taken in turn: plays one to four use voices 0 to 3, and the fifth
    // comes back to voice 0. The sound stays in its one slot instead of spreading into slot 1.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(MelismaPlaySound(s.c_str(), 100, 100, 50), -1);
    EXPECT_EQ(Slot(0).FileName(), s);
    EXPECT_TRUE(Slot(1).FileName().empty());
    EXPECT_EQ(Slot(0).NextVoice(), 1);  // the fifth play restarted voice 0
    // Create requests count the real loads; voices 1 to 3 must come without one.
    size_t loads = 0;
    for (const auto& r : Device().Requests)
        loads += r.Kind == platform::TAudioRequest::Create;
    EXPECT_EQ(loads, 2u);  // the silent buffer and the sound's voice 0
    EXPECT_EQ(MelismaStopSounds(), -1);
    EXPECT_FALSE(Slot(0).IsPlaying());
}

TEST_F(MelismaTest, SlotsAreHandedOutLowestFirstThenRoundRobin)
{
    Open();
    std::vector<std::string> files;
    // Seventeen files are one more than the 16 slots. Nothing is rendered in this test, so no
    // sound finishes and frees its slot.
    for (int i = 0; i < 17; ++i)  // std::string("s"): "s" + ... trips a false -Wrestrict in g++ 12 -O3
        files.push_back(Sound(std::string("s") + std::to_string(i) + ".wav", static_cast<uint8_t>(0x90 + i)));
    ASSERT_EQ(MelismaLoadSound(files[0].c_str()), -1);  // slot 0 reserved
    // Slot 0 is silent but reserved, so the search skips it and files 1 to 15 land in the slots of
    // the same number.
    for (int i = 1; i < 16; ++i)
        ASSERT_EQ(MelismaPlaySound(files[static_cast<size_t>(i)].c_str(), 100, 100, 50), -1);
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(Slot(i).FileName(), files[static_cast<size_t>(i)]);
    // Every slot reserved or playing: the one after the last handed out (15) is taken.
    ASSERT_EQ(MelismaPlaySound(files[16].c_str(), 100, 100, 50), -1);
    // The turn wraps from 15 to 0, and a reservation does not protect the slot once none is free.
    EXPECT_EQ(Slot(0).FileName(), files[16]);
    // File 0 has just lost its slot, so it is loaded afresh into the next one in turn, replacing
    // file 1.
    ASSERT_EQ(MelismaPlaySound(files[0].c_str(), 100, 100, 50), -1);
    EXPECT_EQ(Slot(1).FileName(), files[0]);
    EXPECT_EQ(MelismaPlaySound((Root / "none.wav").c_str(), 100, 100, 50), 0);
}

TEST_F(MelismaTest, ReservationsDoNotPileUp)
{
    Open();
    const std::vector<std::string> interface = {Sound("cursor.wav", 1), Sound("decision.wav", 2),
                                                Sound("cancel.wav", 3), Sound("buzzer.wav", 4)};
    // Preloaded again at every new game and after every movie.
    for (int round = 0; round < 6; ++round) {
        if (round % 2) {
            ASSERT_EQ(MelismaCloseWave(), -1);
            ASSERT_EQ(MelismaOpenWave(), -1);
        }
        for (const auto& s : interface)
            ASSERT_EQ(MelismaLoadSound(s.c_str()), -1);
    }
    int reserved = 0;
    for (int i = 0; i < 16; ++i)
        reserved += Facade().Reserved(i);
    EXPECT_EQ(reserved, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Slot(i).FileName(), interface[static_cast<size_t>(i)]);

    // Unloading keeps the sound where it is; unloading a name never reserved changes nothing.
    EXPECT_EQ(MelismaUnloadSound(interface[1].c_str()), -1);
    EXPECT_FALSE(Facade().Reserved(1));
    EXPECT_EQ(MelismaUnloadSound(Sound("other.wav").c_str()), -1);
    EXPECT_EQ(reserved - 1, Facade().Reserved(0) + Facade().Reserved(2) + Facade().Reserved(3));
    // The sound is found again in slot 1 although it is no longer reserved.
    ASSERT_EQ(MelismaPlaySound(interface[1].c_str(), 100, 100, 50), -1);
    EXPECT_EQ(Slot(1).FileName(), interface[1]);
    EXPECT_EQ(MelismaLoadSound((Root / "missing.wav").c_str()), 0);
}

TEST_F(MelismaTest, SettingsReachEveryPlayer)
{
    Open();
    ASSERT_EQ(MelismaPlayMusic(Write("m.wav", MakeWaveFile(1, 22050, 8, Bytes(22050, 0x90))).c_str()), -1);
    // Drops the requests made by starting the music, so that only those of the three setters are
    // compared.
    Device().Requests.clear();
    EXPECT_EQ(MelismaSetTempo(200), -1);
    EXPECT_EQ(MelismaSetBalance(0), -1);
    EXPECT_EQ(MelismaSetVolume(50), -1);
    TWaveBuffer& music = Facade().Wave()->Music();
    for (int v = 0; v < TWaveBuffer::kVoices; ++v) {
        std::vector<int64_t> values;
        for (const auto& r : Device().Requests)
            if (r.Voice == music.MixerVoice(v))
                values.push_back(r.Value);
        // The order follows the calls above: 22050 Hz at 200 per cent is 44100, balance 0 is -3000
        // and volume 50 is -1750. Each voice of the music buffer gets all three, not just the one
        // that sounds.
        EXPECT_EQ(values, (std::vector<int64_t>{44100, -3000, -1750})) << v;
    }
    EXPECT_EQ(MelismaFadeOut(0), -1);
    EXPECT_EQ(MelismaFadeIn(0), -1);
}

TEST_F(MelismaTest, WithoutSoundOutputOnlyMidiIsLeft)
{
    // Has to come before the facade is opened, because the wave half looks for the device then.
    Device().Available = false;
    ASSERT_EQ(MelismaCreate(), -1);
    EXPECT_EQ(MelismaOpenWave(), 0);
    EXPECT_EQ(MelismaOpenMidi(), -1);
    EXPECT_EQ(Facade().Mp3(), nullptr);
    EXPECT_EQ(MelismaPlaySound(Sound("a.wav").c_str(), 100, 100, 50), 0);
    // Loading still answers -1 without a device, while playing the same sound answers 0, so a
    // successful load does not promise that the sound can be heard.
    EXPECT_EQ(MelismaLoadSound(Sound("a.wav").c_str()), -1);
    EXPECT_EQ(MelismaStopSounds(), -1);
    EXPECT_EQ(MelismaPlayMusic(Fixture("tone.mp3").c_str()), 0);
    EXPECT_EQ(MelismaPlayMusic(Write("song.mid", Song).c_str()), -1);
}

}  // namespace
