/*
 * Checks the MIDI reader, which merges a file's tracks into one list of events, and the player,
 * which sends that list to the recording output from a 10 ms timer. Songs are built with the track
 * writer at absolute ticks, loaded into a player and run by moving the timers by hand; the
 * recorded messages and their times are then compared. Play first sends a fixed start-up sequence,
 * so the song's own events begin 141 ms later. At the default tempo and 480 ticks a quarter note,
 * 0.96 ticks pass each millisecond. The last two tests replace the platform's services, one to use
 * a real timer thread and one to hear a synthesizer.
 */
#include <gtest/gtest.h>

#include "AudioFixture.h"
#include "audio/AudioWriters.h"
#include "audio/MidiPlay.h"
#include "platform/Clock.h"
#include "platform/Midi.h"
#include "platform/Timers.h"

namespace {

using Bytes = std::vector<uint8_t>;

TMidiSong Read(const Bytes& file)
{
    TMidiSong song;
    ReadMidiSong(file.data(), file.size(), song);
    return song;
}

Bytes OneTrack(uint16_t division, TMidiTrackWriter& t, int32_t endTick)
{
    return MakeMidiFile(division, {t.Finish(endTick)});
}

TEST(MidiFile, HeaderAndChunkErrorsRaise)
{
    TMidiTrackWriter t;
    t.Channel(0, 0x90, 60, 100);
    const Bytes good = OneTrack(480, t, 10);
    // Offsets into the file: header tag 0 to 3, header length 4 to 7, format 8 and 9, track count
    // 10 and 11, division 12 and 13. The first track's tag is at 14 to 17, its length at 18 to 21
    // and its data from 22 on.
    auto with = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    Bytes moreTracks = good;
    moreTracks[11] = 2;  // two tracks declared, one present
    Bytes longTrack = good;
    longTrack[21] += 1;  // the track's length runs past the file
    const Bytes cases[] = {
        Bytes(good.begin(), good.begin() + 13),  // inside the header
        with(3, 'x'),                            // not "MThd"
        with(7, 7),                              // header length other than 6
        with(17, 'x'),                           // not "MTrk"
        moreTracks,
        longTrack,
        Bytes(good.begin(), good.end() - 1),  // track cut short
    };
    for (const auto& file : cases)
        EXPECT_THROW(Read(file), EInvalidMidiFile);
    // Bytes after the last declared track are ignored. The two events are the note and the end of
    // the track, which is kept as an event as well.
    Bytes trailing = good;
    trailing.insert(trailing.end(), {'j', 'u', 'n', 'k'});
    EXPECT_EQ(Read(trailing).Events.size(), 2u);
}

TEST(MidiFile, ErrorsInsideTracksGiveAnEmptySong)
{
    struct Case {
        const char* what;
        std::initializer_list<uint8_t> raw;
    };
    // A tempo event must have three bytes. The text claims 127 bytes where one follows, and the
    // last length decodes to 33554431, so the bounds check has to cope with large lengths.
    const Case cases[] = {
        {"data byte without running status", {0x3C, 0x40}},
        {"tempo of two bytes", {0xFF, 0x51, 0x02, 0x07, 0xA1}},
        {"meta longer than the track", {0xFF, 0x01, 0x7F, 'a'}},
        {"sysex longer than the track", {0xF0, 0x8F, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& c : cases) {
        TMidiTrackWriter t;
        // A valid event comes first, to show that one error discards the whole song and not just
        // the rest of the track.
        t.Meta(0, 0x01, {'x'});
        t.Raw(0, c.raw);
        const TMidiSong song = Read(OneTrack(480, t, 0));
        EXPECT_TRUE(song.Events.empty()) << c.what;
        EXPECT_TRUE(song.SysEx.empty()) << c.what;
    }
    // No events at all.
    EXPECT_TRUE(Read(MakeMidiFile(480, {Bytes{}})).Events.empty());
}

TEST(MidiFile, MergeOrderRunningStatusAndKeptEvents)
{
    TMidiTrackWriter a, b;
    a.Channel(0, 0x90, 60, 100);
    a.Meta(0, 0x01, {'h', 'i'});
    a.Raw(10, {62, 90});  // running status survives the text event
    a.Raw(20, {0xF7, 0x01, 0x00});
    b.Channel(10, 0xC1, 7);
    b.SysEx(10, {0x41, 0x10, 0xF7});
    const TMidiSong song = Read(MakeMidiFile(96, {a.Finish(20), b.Finish(30)}));
    ASSERT_EQ(song.Events.size(), 8u);
    // Short messages are packed with the status in the lowest byte: 0x90, then note 60 (0x3C),
    // then velocity 100 (0x64).
    EXPECT_EQ(song.Events[0].Message, 0x643C90u);
    // The length byte of the file is left out of the stored data.
    EXPECT_EQ(song.Events[1].Data, (Bytes{0xFF, 0x01, 'h', 'i'}));
    // Tick 10: track 0 before track 1.
    EXPECT_EQ(song.Events[2].Message, 0x5A3E90u);
    EXPECT_EQ(song.Events[3].Message, 0x07C1u);
    EXPECT_EQ(song.Events[4].Data, (Bytes{0xF0, 0x41, 0x10, 0xF7}));
    EXPECT_EQ(song.Events[4].SysExIndex, 1);
    ASSERT_EQ(song.SysEx.size(), 2u);
    // Entry 0 is a General MIDI reset that the reader puts in by itself, so the song's own
    // exclusive messages count from 1. The 0xF7 event below is kept as an event but gets no entry.
    EXPECT_EQ(song.SysEx[0], (Bytes{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    EXPECT_EQ(song.Events[5].Data, (Bytes{0xF7, 0x00}));
    // The longest track decides the end: 30 from the second, not 20 from the first.
    EXPECT_EQ(song.EndTick, 30);
}

TEST(MidiFile, LoopPointIsTheLastController111AtItsFirstEvent)
{
    TMidiTrackWriter t;
    t.Channel(0, 0x90, 60, 100);
    t.Channel(480, 0xB0, 111, 0);
    t.Channel(1920, 0x80, 60, 0);
    t.Channel(1920, 0x90, 62, 100);
    t.Channel(1920, 0xB0, 111, 0);
    const TMidiSong song = Read(OneTrack(480, t, 3840));
    EXPECT_EQ(song.LoopTick, 1920);
    // Events 2, 3 and 4 share tick 1920 and the controller is event 4. The loop goes back to event
    // 2, or the note-off and the note before the controller would be missed on each repeat.
    EXPECT_EQ(song.LoopEventIndex, 2);
    EXPECT_EQ(song.EndTick, 3840);
    // With its top bit set the division must be read as unsigned: 0xE728 is 59176, not a negative
    // number.
    EXPECT_EQ(Read(MakeMidiFile(0xE728, {t.Finish(3840)})).Division, 59176);
}

TEST(MidiFile, AtMostOneHundredThousandEvents)
{
    for (size_t count : {kMaxMidiEvents, kMaxMidiEvents + 1}) {
        TMidiTrackWriter t;
        // Writes one event fewer than count, because the end of the track is the last one. At the
        // limit the song is kept whole; one more event and it comes back empty, not cut short.
        for (size_t i = 0; i + 1 < count; ++i)
            t.Channel(0, 0xC0, 1);
        EXPECT_EQ(Read(OneTrack(480, t, 0)).Events.size(), count == kMaxMidiEvents ? count : 0u);
    }
}

class MidiPlayerTest : public AudioTest {
protected:
    void TearDown() override
    {
        // The player has to go first: it uses the MIDI output and the timers that the base class
        // removes.
        Player.reset();
        AudioTest::TearDown();
    }
    void Load(const Bytes& file)
    {
        Player = std::make_unique<TMidiPlayer>();
        Player->LoadFromFile(Write("song.mid", file));
        // Loading sends controller resets of its own; they are dropped so that a test sees only
        // what playing sends.
        Midi().Messages.clear();
    }
    // The messages recorded from now on with their times relative to t0.
    std::vector<std::pair<uint32_t, Bytes>> Since(size_t from, uint32_t t0)
    {
        std::vector<std::pair<uint32_t, Bytes>> out;
        for (size_t i = from; i < Midi().Messages.size(); ++i)
            out.emplace_back(Midi().Messages[i].TimeMs - t0, Midi().Messages[i].Bytes);
        return out;
    }
    // The values of controller 7 on channel 0 sent from index from on.
    std::vector<int> Volumes(size_t from = 0)
    {
        std::vector<int> out;
        for (size_t i = from; i < Midi().Messages.size(); ++i) {
            const Bytes& b = Midi().Messages[i].Bytes;
            if (b.size() == 3 && b[0] == 0xB0 && b[1] == 7)
                out.push_back(b[2]);
        }
        return out;
    }
    std::unique_ptr<TMidiPlayer> Player;
};

TEST_F(MidiPlayerTest, StartUpTimelineAndEventTimes)
{
    TMidiTrackWriter t;
    t.Tempo(0, 500000);
    t.Channel(0, 0xB0, 7, 100);
    t.Channel(480, 0x90, 60, 100);
    t.Channel(960, 0x80, 60, 0);
    Load(OneTrack(480, t, 960));
    Timers().Run(5);
    Player->Play();
    const uint32_t t0 = Now();
    // Half a beat before the first note.
    EXPECT_EQ(Player->CurrentTick(), 240);
    Timers().Run(900);

    std::vector<std::pair<uint32_t, Bytes>> expected;
    expected.push_back({50, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}});
    // On each channel controllers 101 and 100 select the pitch bend range and controllers 6 and 38
    // set it to two semitones. Channel by channel this makes 64 messages, all in the same
    // millisecond.
    for (uint8_t ch = 0; ch < 16; ++ch)
        for (Bytes m : {Bytes{0x65, 0}, Bytes{0x64, 0}, Bytes{0x06, 2}, Bytes{0x26, 0}})
            expected.push_back({100, {uint8_t(0xB0 | ch), m[0], m[1]}});
    for (uint8_t ch = 0; ch < 16; ++ch)
        expected.push_back({120, {uint8_t(0xB0 | ch), 7, 100}});
    for (uint8_t ch = 0; ch < 16; ++ch)
        expected.push_back({130, {uint8_t(0xB0 | ch), 10, 64}});
    // Playback starts at tick 240, past this controller at tick 0. What lies before the start is
    // not lost but sent at once in the first period.
    expected.push_back({141, {0xB0, 7, 100}});
    // 0.96 ticks a millisecond from tick 240: tick 480 after 250 periods, 960 after 750.
    expected.push_back({390, {0x90, 60, 100}});
    expected.push_back({890, {0x80, 60, 0}});
    // The end loops to the first event at once.
    expected.push_back({890, {0xB0, 7, 100}});
    EXPECT_EQ(Since(0, t0), expected);
    EXPECT_TRUE(Player->Looped());
    EXPECT_TRUE(Player->Playing());
}

TEST_F(MidiPlayerTest, LoopAtTheEndPlaysOnceAndStopSilences)
{
    TMidiTrackWriter t;
    t.Channel(0, 0x90, 60, 100);
    t.Channel(96, 0x80, 60, 0);
    t.Channel(96, 0xB0, 111, 0);
    // The loop point and the end are both tick 96, which leaves nothing to repeat. The player must
    // then stay silent but still count as playing, instead of looping on the spot.
    Load(OneTrack(96, t, 96));
    Player->Play();
    Timers().Run(2000);
    EXPECT_TRUE(Player->Looped());
    EXPECT_TRUE(Player->Playing());
    const size_t sent = Midi().Messages.size();
    Timers().Run(2000);
    EXPECT_EQ(Midi().Messages.size(), sent);

    Player->Stop();
    EXPECT_FALSE(Player->Playing());
    EXPECT_FALSE(Player->Looped());
    // Two messages for each of the 16 channels: controller 0x40 lifts the sustain pedal, then 0x7B
    // turns all notes off. The pedal comes first, since a held pedal would keep the notes
    // sounding.
    ASSERT_EQ(Midi().Messages.size(), sent + 32);
    EXPECT_EQ(Midi().Messages[sent].Bytes, (Bytes{0xB0, 0x40, 0}));
    EXPECT_EQ(Midi().Messages[sent + 1].Bytes, (Bytes{0xB0, 0x7B, 0}));
}

TEST_F(MidiPlayerTest, TheSequencerTimerRunsOnlyWhileASongPlays)
{
    TMidiTrackWriter t;
    t.Channel(0, 0x90, 60, 100);
    t.Channel(96, 0x80, 60, 0);
    Load(OneTrack(96, t, 96));
    EXPECT_EQ(Timers().Active(), 0u);
    Player->Play();
    // Playing a song that already plays must not start a second timer, which would run the
    // sequencer twice as fast.
    Player->Play();
    EXPECT_EQ(Timers().Active(), 1u);
    Timers().Run(500);
    Player->Stop();
    EXPECT_EQ(Timers().Active(), 0u);
    Player->Play();
    EXPECT_EQ(Timers().Active(), 1u);
    // A new song stops the old one and its timer until it is played.
    Player->LoadFromFile(Write("other.mid", OneTrack(96, t, 96)));
    EXPECT_EQ(Timers().Active(), 0u);
    EXPECT_FALSE(Player->Playing());
}

TEST_F(MidiPlayerTest, ASongOfOneTickPlaysOnce)
{
    // No controller 111 and every event at tick 58: looping to the first event would
    // replay tick 58 for ever.
    TMidiTrackWriter t;
    t.Channel(58, 0xC9, 0x40);
    Load(OneTrack(96, t, 58));
    Player->Play();
    Timers().Run(1000);
    // The loop flag is set even though the song has nothing to repeat.
    EXPECT_TRUE(Player->Looped());
    EXPECT_TRUE(Player->Playing());
    size_t programs = 0;
    for (const auto& m : Midi().Messages)
        programs += m.Bytes == Bytes{0xC9, 0x40};
    EXPECT_EQ(programs, 1u);
}

TEST_F(MidiPlayerTest, LoopJumpsToTheLoopPoint)
{
    TMidiTrackWriter t;
    t.Channel(0, 0x90, 60, 100);
    t.Channel(480, 0xB0, 111, 0);
    t.Channel(480, 0x90, 62, 100);
    t.Channel(960, 0x80, 62, 0);
    Load(OneTrack(480, t, 960));
    Player->Play();
    Timers().Run(141 + 1000);  // start at tick 0, 0.96 ticks a millisecond
    EXPECT_TRUE(Player->Looped());
    // 1000 ms reach tick 960, the end, and the song goes back to 480. The exact tick depends on
    // how far the last wake ran ahead, so only the range is checked.
    const int32_t tick = Player->CurrentTick();
    EXPECT_GE(tick, 480);
    EXPECT_LT(tick, 960);
    size_t firstNotes = 0;
    for (const auto& m : Midi().Messages)
        firstNotes += m.Bytes == Bytes{0x90, 60, 100};
    // The note at tick 0 lies before the loop point and must not sound again.
    EXPECT_EQ(firstNotes, 1u);
}

TEST_F(MidiPlayerTest, ScaledTempo)
{
    struct Case {
        uint32_t tempo;
        int16_t percent;
        int32_t scaled;
    };
    // The result is the tempo times 100 divided by the percentage. Large values lose their
    // remainder to the divisor 1024: 0xFFFFFF at 1 per cent is 1677721500, and dividing by 1024
    // gives 1638399 whole units.
    const Case cases[] = {
        {500000, 100, 500000},
        {500000, 200, 250000},
        {8388608, 100, 8388608},  // divisor 1024
        // The slowest tempo at 1 per cent needs a quotient beyond 16 bits.
        {0xFFFFFF, 1, 1638399 * 1024},
        // A tempo of 0 is ignored, a tiny one is held at the fastest we take.
        {0, 100, 500000},
        {1, 200, 10000},
    };
    for (const auto& c : cases) {
        TMidiTrackWriter t;
        t.Tempo(0, c.tempo);
        t.Channel(0, 0x90, 60, 100);
        Load(OneTrack(480, t, 480));
        Player->Play();
        Player->SetTempo(c.percent);
        // No timer has run yet, so the tempo event at tick 0 must already be in force here.
        EXPECT_EQ(Player->ScaledTempo(), c.scaled) << c.tempo << " " << c.percent;
        Timers().Run(300);
        // At the fastest tempo, 10000 microseconds a quarter note, 480 ticks take 10 ms. That is
        // 48 ticks a millisecond and at most 14400 in 300 ms.
        EXPECT_LE(Player->CurrentTick(), 480 * 1000 / 10000 * 300) << c.tempo;
    }
}

TEST_F(MidiPlayerTest, TempoEventsChangeTheTickRate)
{
    TMidiTrackWriter t;
    t.Tempo(0, 500000);
    t.Channel(0, 0x90, 60, 100);
    t.Tempo(480, 250000);
    t.Channel(4800, 0x80, 60, 0);
    Load(OneTrack(480, t, 4800));
    Player->Play();
    Timers().Run(141);
    EXPECT_EQ(Player->ScaledTempo(), 500000);
    // 500 ms at 0.96 ticks a millisecond reach tick 480, where the second tempo takes over and
    // doubles the rate to 1.92. The next 100 ms then give 192 ticks.
    Timers().Run(500);
    EXPECT_EQ(Player->ScaledTempo(), 250000);
    const int32_t before = Player->CurrentTick();
    Timers().Run(100);
    EXPECT_NEAR(Player->CurrentTick() - before, 192, 1);
}

TEST_F(MidiPlayerTest, VolumeBalanceAndFadeMapping)
{
    TMidiTrackWriter t;
    t.Channel(0, 0x90, 60, 100);
    t.Channel(500, 0xB0, 7, 127);
    t.Channel(500, 0xB0, 10, 64);
    t.Channel(2000, 0x80, 60, 0);
    Load(OneTrack(480, t, 2000));
    Player->Play();
    // Stops one millisecond before the song's first events, when the start-up has set volume and
    // pan on all channels.
    Timers().Run(140);
    // Channel volume 100 (before the song's controller 7) and pan 64.
    Player->SetVolume(70);
    EXPECT_EQ(Volumes().back(), 70);
    Player->SetBalance(0);
    // The balance goes to the channels in order, so the last message belongs to channel 15, status
    // 0xBF. Pan 64 moves to 0 at balance 0 and to 127 at 100.
    EXPECT_EQ(Midi().Messages.back().Bytes, (Bytes{0xBF, 10, 0}));
    Player->SetBalance(100);
    EXPECT_EQ(Midi().Messages.back().Bytes, (Bytes{0xBF, 10, 127}));
    Player->SetBalance(50);
    EXPECT_EQ(Midi().Messages.back().Bytes, (Bytes{0xBF, 10, 64}));
    Player->SetVolume(100);
    // The controller at tick 500 is due about 521 ms after the start, so the run has to go past
    // that.
    Timers().Run(600);  // the song's controller 7 of 127 goes out whole
    EXPECT_EQ(Volumes().back(), 127);
    Player->SetVolume(-5);
    EXPECT_EQ(Volumes().back(), 0);
}

TEST_F(MidiPlayerTest, FadesMoveInStepsOfAHundredMilliseconds)
{
    TMidiTrackWriter t;
    t.Channel(0, 0x90, 60, 100);
    // The far end, 100 seconds away, keeps a loop from adding messages during the fades.
    t.Channel(96000, 0x80, 60, 0);
    Load(OneTrack(480, t, 96000));
    Player->Play();
    Timers().Run(141);
    const size_t from = Midi().Messages.size();
    Player->FadeOut(1000);
    Timers().Run(1200);
    // The present level goes out at once and ten steps follow, so a fade of 1000 ms gives eleven
    // values.
    EXPECT_EQ(Volumes(from), (std::vector<int>{100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0}));

    // A fade-in that is cut by a fade-out: the fade-out starts where the fade-in stood.
    Player->FadeIn(1000);
    Timers().Run(500);
    const size_t cut = Midi().Messages.size();
    Player->FadeOut(500);
    // The cut fade-in had reached 50, and the fade-out sends that first. A jump back to 100 here
    // would be heard.
    EXPECT_EQ(Volumes(cut), (std::vector<int>{50}));
    Timers().Run(600);
    EXPECT_EQ(Volumes(cut).back(), 0);

    Player->FadeIn(0);
    // A fade of length 0 reaches the full level at once, without waiting for the timer.
    EXPECT_EQ(Volumes().back(), 100);
}

TEST_F(MidiPlayerTest, SysExGoOutOnePerPeriod)
{
    TMidiTrackWriter t;
    t.Channel(0, 0x90, 60, 100);
    t.SysEx(0, {0x41, 0xF7});
    t.SysEx(0, {0x42, 0xF7});
    // Shares tick 0 with the exclusive messages but has to wait behind them, because events keep
    // their order.
    t.Channel(0, 0x80, 60, 0);
    Load(OneTrack(480, t, 480));
    Player->Play();
    const uint32_t t0 = Now();
    Timers().Run(143);
    const auto sent = Since(0, t0);
    ASSERT_GE(sent.size(), 4u);
    const auto& last = std::vector(sent.end() - 4, sent.end());
    EXPECT_EQ(last[0], (std::pair<uint32_t, Bytes>{141, {0x90, 60, 100}}));
    EXPECT_EQ(last[1], (std::pair<uint32_t, Bytes>{141, {0xF0, 0x41, 0xF7}}));
    EXPECT_EQ(last[2], (std::pair<uint32_t, Bytes>{142, {0xF0, 0x42, 0xF7}}));
    // An exclusive message ends its period: the note and the first one leave at 141, the second at
    // 142 and the note-off only at 143.
    EXPECT_EQ(last[3], (std::pair<uint32_t, Bytes>{143, {0x80, 60, 0}}));
}

TEST_F(MidiPlayerTest, StartTickAndEmptySongs)
{
    struct Case {
        int32_t firstNote;
        int32_t start;
    };
    // Playback starts half a beat, 240 ticks, before the first note: 960 gives 720, while 100
    // would give -140 and is held at 0. The program change at tick 0 does not count as a note, but
    // a note-on of velocity 0 does.
    for (const Case& c : {Case{960, 720}, Case{100, 0}}) {
        TMidiTrackWriter t;
        t.Channel(0, 0xC0, 1);
        t.Channel(c.firstNote, 0x90, 60, 0);
        Load(OneTrack(480, t, c.firstNote));
        Player->Play();
        EXPECT_EQ(Player->CurrentTick(), c.start);
    }
    TMidiTrackWriter bad;
    bad.Raw(0, {0x3C, 0x40});
    Load(OneTrack(480, bad, 0));
    Player->Play();
    // An empty song refuses to play, yet the player keeps the name of the file it loaded.
    EXPECT_FALSE(Player->Playing());
    EXPECT_EQ(Player->FileName(), (Root / "song.mid").string());
}

}  // namespace

namespace {

TEST_F(MidiPlayerTest, RunsOnTheTimerThreadWhileTheMainThreadSteers)
{
    auto& services = platform::Services();
    auto clock = platform::CreateSystemClock();
    auto midi = std::make_unique<platform::TRecordingMidi>();
    // Stays valid after the move below, because only the owning pointer moves and not the object.
    platform::TRecordingMidi& recorded = *midi;
    services.Midi = std::move(midi);
    services.Timers = platform::CreateThreadTimers();
    services.Clock = std::move(clock);

    TMidiTrackWriter t;
    for (int32_t i = 0; i < 64; ++i)
        t.Channel(i * 24, 0x90, static_cast<uint8_t>(60 + i % 12), 100);
    t.Channel(64 * 24, 0xB0, 7, 90);
    // Load is not used here, since it would clear the messages sent while loading, which are
    // counted below.
    Player = std::make_unique<TMidiPlayer>();
    Player->LoadFromFile(Write("song.mid", MakeMidiFile(48, {t.Finish(64 * 24)})));
    Player->Play();
    const uint32_t until = services.Clock->TimeMs() + 400;
    int32_t steps = 0;
    // The setters run about once a millisecond against the sequencer on its own thread, with the
    // tempo between 100 and 399 per cent, to bring out clashes between the two.
    while (services.Clock->TimeMs() < until) {
        Player->SetVolume(static_cast<int16_t>(steps % 100));
        Player->SetBalance(static_cast<int16_t>(steps % 101));
        Player->SetTempo(static_cast<int16_t>(100 + steps % 300));
        if (steps % 50 == 0)
            Player->FadeIn(200);
        EXPECT_GE(Player->CurrentTick(), 0);
        ++steps;
        services.Clock->Sleep(1);
    }
    // Stopping and destroying the player come before the log is read, because the timer thread
    // adds to the log while a song plays.
    Player->Stop();
    Player.reset();
    // The controller resets of the load, then the start-up from the timer thread.
    ASSERT_GT(recorded.Messages.size(), 16u + 1 + 64 + 16 + 16);
    EXPECT_EQ(recorded.Messages[16].Bytes, (Bytes{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    // The signed difference stays right even if the millisecond clock wraps around between two
    // messages.
    for (size_t i = 1; i < recorded.Messages.size(); ++i)
        ASSERT_GE(int32_t(recorded.Messages[i].TimeMs - recorded.Messages[i - 1].TimeMs), 0);
}

// The sequencer wakes every 10 ms, but its messages carry their own millisecond: clicks a
// quarter note apart at 120 beats a minute start 22050 samples apart in the synthesizer's
// output (within its 64-frame step), not on a wake or a block boundary.
TEST_F(MidiPlayerTest, ClicksThroughTheSynthesizerKeepTheirTime)
{
    if (platform::FindSoundFont().empty())
        GTEST_SKIP() << "no General MIDI sound font installed";
    // The output must be replaced before the player is made and started, so that its messages
    // reach the synthesizer.
    platform::Services().Midi = platform::CreateFluidSynthMidi(Device(), *platform::Services().Clock);
    TMidiTrackWriter t;
    t.Tempo(0, 500000);
    for (int32_t i = 0; i < 12; ++i) {
        t.Channel(i * 480, 0x99, 75, 127);  // claves on the drum channel
        t.Channel(i * 480 + 60, 0x89, 75, 0);
    }
    Player = std::make_unique<TMidiPlayer>();
    Player->LoadFromFile(Write("clicks.mid", OneTrack(480, t, 12 * 480)));
    Player->Play();
    const uint32_t t0 = Now();
    for (uint64_t block = 1; block <= 250; ++block) {
        // Each block's time is worked out from t0, so rounding does not add up: block 1 ends at 23
        // ms and block 250 at 5804 ms.
        const uint32_t renderAt = t0 + static_cast<uint32_t>(block * 1024 * 1000 / 44100);
        // The timers run before the block is rendered, so that messages due inside it are already
        // with the synthesizer.
        Timers().Run(renderAt - Now());
        Device().Render(1024);
    }
    const std::vector<size_t> onsets = ClickOnsets(Device().Rendered);
    // Twelve clicks are written and not all need to be found, but enough to measure seven gaps.
    ASSERT_GE(onsets.size(), 8u);
    for (size_t k = 1; k < onsets.size(); ++k)
        EXPECT_NEAR(double(onsets[k] - onsets[k - 1]), 22050.0, 64.0) << k;
}

}  // namespace
