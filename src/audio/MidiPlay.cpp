/*
 * Turns the bytes of a MIDI file into one merged song and plays it in fixed periods. Parsing puts
 * a cursor on each track and repeatedly takes the earliest event. Control calls and the timer's
 * Tick share the player's state under one lock, which the methods ending in Locked expect to be
 * held already. Play resets that state and starts the timer; Tick then runs Step for each due
 * period. Step first goes through the timed start-up stages, and only after them converts periods
 * to song ticks and sends the events that have come due.
 */
#include "audio/MidiPlay.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/Files.h"
#include "platform/Platform.h"

using platform::Services;

namespace {

// The fastest tempo the tick arithmetic takes, in microseconds per quarter note (6000
// beats a minute): a tempo of 0 or a tiny one would leave it without a divisor or race
// through the song.
constexpr int64_t kMinScaledTempo = 10000;

// How often the sequencer's timer wakes, in ms: each wake runs the periods up to the next.
// A period longer than that is the wake itself.
constexpr uint32_t kWakeMs = 10;

// Gives both the timer's interval and the look-ahead in Tick, which must agree: a period of 1000
// us gives 10 ms, one of 20000 us gives 20.
uint32_t WakeMs(int32_t periodUs)
{
    return std::max<uint32_t>(kWakeMs, static_cast<uint32_t>(periodUs / 1000));
}

const uint8_t kGmSystemOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};

uint32_t Big32(const uint8_t* p)
{
    // Each byte is widened before its shift, since a top byte of 0x80 or more would not fit a
    // signed int. The caller checks that four bytes are there.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

uint16_t Big16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// Saturates instead of wrapping, so ticks within a track never go backwards; the merge relies on
// that order.
int32_t AddTicks(int32_t tick, uint32_t delta)
{
    return static_cast<int32_t>(std::min<int64_t>(int64_t(tick) + delta, INT32_MAX));
}

// A read cursor over one track chunk. Bytes points into the caller's file image and owns nothing.
// NextTick is the absolute time of the event at the cursor, whose delta has already been read.
struct TTrack {
    const uint8_t* Bytes;
    int32_t Remaining;
    uint8_t RunningStatus = 0;
    int32_t NextTick = 0;

    uint8_t Byte()
    {
        if (Remaining <= 0)
            throw EInvalidMidiFile();
        --Remaining;
        return *Bytes++;
    }
    // Seven bits a byte, most significant first; values past 32 bits keep their low bits.
    uint32_t VarLen()
    {
        // The bytes 81 48 give 1 * 128 + 72 = 200. A number cut off by the end of the track raises
        // in Byte.
        uint32_t value = 0;
        uint8_t b;
        do {
            b = Byte();
            value = (value << 7) | (b & 0x7F);
        } while (b & 0x80);
        return value;
    }
    // n bytes, checked against what the track holds before anything is copied.
    const uint8_t* Take(uint32_t n)
    {
        // Remaining never drops below zero, so the cast keeps its value, and an n above INT32_MAX
        // fails here too.
        if (n > static_cast<uint32_t>(Remaining))
            throw EInvalidMidiFile();
        const uint8_t* p = Bytes;
        Bytes += n;
        Remaining -= static_cast<int32_t>(n);
        return p;
    }
};

// Expects the event's delta to be consumed already, and reads the following delta before it
// returns, so that the track is ready for the next comparison in MergeTracks.
TMidiEvent ReadEvent(TTrack& t)
{
    TMidiEvent ev;
    ev.Tick = t.NextTick;
    const uint8_t status = t.Byte();
    if (status == 0xFF) {
        const uint8_t type = t.Byte();
        const uint32_t n = t.VarLen();
        const uint8_t* bytes = t.Take(n);
        if (type == 0x51) {
            if (n != 3)
                throw EInvalidMidiFile();
            // Big-endian microseconds per quarter note: 07 A1 20 is 500000, or 120 beats a minute.
            ev.Tempo = static_cast<int32_t>((uint32_t(bytes[0]) << 16) | (uint32_t(bytes[1]) << 8) | bytes[2]);
        }
        ev.Data.reserve(n + 2);
        ev.Data.push_back(0xFF);
        ev.Data.push_back(type);
        ev.Data.insert(ev.Data.end(), bytes, bytes + n);
    } else if (status >= 0xF0) {
        // The length belongs to the file format and is left out of Data: F0 05 7E 7F 09 01 F7 is
        // kept as F0 7E 7F 09 01 F7. Neither this branch nor the meta one touches RunningStatus.
        const uint32_t n = t.VarLen();
        const uint8_t* bytes = t.Take(n);
        ev.Data.reserve(n + 1);
        ev.Data.push_back(status);
        ev.Data.insert(ev.Data.end(), bytes, bytes + n);
    } else {
        uint8_t running;
        uint8_t data1;
        if (status >= 0x80) {
            t.RunningStatus = running = status;
            data1 = t.Byte();
        } else {
            // A byte below 0x80 here is already the first data byte of a message that reuses the
            // last channel status: after 90 3C 40, a bare 3C 00 reads as 90 3C 00.
            if (t.RunningStatus == 0)
                throw EInvalidMidiFile();
            running = t.RunningStatus;
            data1 = status;
        }
        uint32_t data2 = 0;
        // Program change (Cn) and channel pressure (Dn) carry one data byte; reading a second
        // would eat the next delta.
        if (running < 0xC0 || running > 0xDF)
            data2 = t.Byte();
        // 90 3C 40 packs to 0x00403C90. The status is at least 0x80, so a channel message is never
        // 0, the value that marks the other events.
        ev.Message = running | (uint32_t(data1) << 8) | (data2 << 16);
    }
    // The last event has no delta after it. With Remaining at 0 the track drops out of the merge.
    if (t.Remaining > 0)
        t.NextTick = AddTicks(t.NextTick, t.VarLen());
    return ev;
}

void MergeTracks(std::vector<TTrack>& tracks, TMidiSong& song)
{
    for (;;) {
        TTrack* next = nullptr;
        // The strict comparison lets the earlier track win a tie, so events on the same tick keep
        // the order of the tracks in the file.
        for (auto& t : tracks)
            if (t.Remaining > 0 && (!next || t.NextTick < next->NextTick))
                next = &t;
        if (!next)
            break;
        if (song.Events.size() >= kMaxMidiEvents)
            throw EInvalidMidiFile();
        song.Events.push_back(ReadEvent(*next));
        TMidiEvent& ev = song.Events.back();
        // Controller 111 marks the loop point, and a later one replaces an earlier one. The walk
        // back finds the first event on that tick, so a loop also replays what precedes the marker
        // there: with ticks 0, 96, 96 and the marker last, the index is 1.
        if ((ev.Message & 0xF0) == 0xB0 && ((ev.Message >> 8) & 0xFF) == 111) {
            song.LoopTick = ev.Tick;
            size_t i = song.Events.size() - 1;
            while (i > 0 && song.Events[i - 1].Tick >= song.LoopTick)
                --i;
            song.LoopEventIndex = static_cast<int32_t>(i);
        }
        if (!ev.Data.empty() && ev.Data[0] == 0xF0) {
            // Indexes start at 1 here, because ReadMidiSong has already stored entry 0.
            ev.SysExIndex = static_cast<int32_t>(song.SysEx.size());
            song.SysEx.push_back(ev.Data);
        }
    }
    if (song.Events.empty())
        throw EInvalidMidiFile();
    // The merge leaves ticks in rising order, so the last event is also the latest.
    song.EndTick = song.Events.back().Tick;
}

}  // namespace

int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    const int64_t p = int64_t(a) * b;
    int64_t q = p / c;
    const int64_t r = p % c;
    // Rounds up when the remainder is at least half the divisor: 7 / 2 gives 4 and -7 / 2 gives
    // -4. The direction comes from the operands' signs because q may be 0, as in -1 / 2, which
    // gives -1.
    if (2 * (r < 0 ? -r : r) >= (c < 0 ? -int64_t(c) : int64_t(c)))
        q += (p < 0) != (c < 0) ? -1 : 1;
    return static_cast<int32_t>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

void ReadMidiSong(const uint8_t* data, size_t size, TMidiSong& song)
{
    song = TMidiSong();
    if (size < 14 || std::memcmp(data, "MThd", 4) != 0 || Big32(data + 4) != 6)
        throw EInvalidMidiFile();
    const uint16_t trackCount = Big16(data + 10);
    song.Division = Big16(data + 12);
    std::vector<TTrack> tracks;
    tracks.reserve(trackCount);
    size_t at = 14;
    for (uint16_t i = 0; i < trackCount; ++i) {
        // The offset never passes size, since each length is checked before it is added, so size -
        // at cannot wrap.
        if (size - at < 8 || std::memcmp(data + at, "MTrk", 4) != 0)
            throw EInvalidMidiFile();
        const uint32_t length = Big32(data + at + 4);
        at += 8;
        if (length > size - at || length > INT32_MAX)
            throw EInvalidMidiFile();
        TTrack t{data + at, static_cast<int32_t>(length)};
        // Reads the first delta ahead, so MergeTracks can compare the tracks before any event is
        // read.
        if (t.Remaining > 0)
            t.NextTick = AddTicks(0, t.VarLen());
        tracks.push_back(t);
        at += length;
    }
    // Must precede the merge: OutputSysEx treats index 0 as the start-up reset, and the song's own
    // messages are numbered after it.
    song.SysEx.emplace_back(std::begin(kGmSystemOn), std::end(kGmSystemOn));
    try {
        MergeTracks(tracks, song);
    } catch (const EInvalidMidiFile&) {
        // Drops the part merged before the error. Play then finds no events and does nothing.
        song.Events.clear();
        song.SysEx.clear();
        song.EndTick = song.LoopTick = song.LoopEventIndex = 0;
    }
}

TMidiPlayer::TMidiPlayer()
{
    try {
        Device = Services().Midi->Open();
    } catch (const Exception& e) {
        throw EMidiError(e.what());
    }
    // From milliseconds to microseconds. The load and the step times both build on this value,
    // which stays fixed for the player's life.
    Period = static_cast<int32_t>(Services().Timers->MinPeriodMs() * 1000);
}

void TMidiPlayer::StopTimer()
{
    // Outside the lock: the timer's end waits for a Tick that may be waiting for it.
    Timer.reset();
}

TMidiPlayer::~TMidiPlayer()
{
    // The timer goes first and without the lock, so no Tick can run while the notes are silenced
    // and the device is reset.
    Timer.reset();
    std::lock_guard guard(Lock);
    StopLocked();
    Device->Reset(Stamp());
}

// Tick works ahead of the clock, so a message from another thread could otherwise be stamped
// before one already sent. If a note went out for 1008000 us and Stop comes at 1000000, its
// note-offs carry 1008000.
uint64_t TMidiPlayer::Stamp()
{
    StampUs = std::max(StampUs, Stepping ? StepUs : Services().Clock->TimeUs());
    return StampUs;
}

void TMidiPlayer::Short(uint8_t status, uint8_t data1, uint8_t data2)
{
    Device->ShortMsg(status | (uint32_t(data1) << 8) | (uint32_t(data2) << 16), Stamp());
}

void TMidiPlayer::LoadFromFile(const std::string& fileName)
{
    // Comes before the guard because Stop takes the same lock, which is not recursive.
    Stop();
    std::lock_guard guard(Lock);
    // Cleared before the read, so a file that cannot be read leaves no song and no name.
    Events = TMidiSong();
    Name.clear();
    const std::vector<uint8_t> bytes = platform::ReadWholeFile(fileName, platform::filecap::Midi);
    ReadMidiSong(bytes.data(), bytes.size(), Events);
    // Dividing this by the tempo gives the ticks in one period. A division of 480 and a period of
    // 1000 us make 480000.
    TicksNumerator = int64_t(Events.Division) * Period;
    for (uint8_t ch = 0; ch < 16; ++ch)
        Short(0xB0 | ch, 121, 0);
    Name = fileName;
}

// Applies the tempo percentage, then looks for a quotient below 65536 and a divisor up to 128
// whose product comes closest to the result from below. For 500000 the first exact pair is 62500 *
// 8. Scaled is at least near kMinScaledTempo and so can serve as a divisor in AdvanceTicks.
void TMidiPlayer::ComputeTickDivisor()
{
    const int64_t t = std::max<int64_t>(int64_t(Tempo) * 100 / TempoPercent, kMinScaledTempo);
    Quotient = 0;
    int64_t best = 65535;
    for (int32_t d = 1; d <= 128; ++d) {
        if (t / d < 65536 && t % d < best) {
            best = t % d;
            Quotient = static_cast<uint32_t>(t / d);
            Divisor = d;
        }
    }
    // Reached only when even a divisor of 128 leaves 65536 or more. A tempo of 10000000 becomes
    // 9765 * 1024 = 9999360.
    if (Quotient == 0) {
        // 32 bits hold the quotient of the slowest tempo, which 16 would not.
        Quotient = static_cast<uint32_t>(t / 1024);
        Divisor = 1024;
    }
    Scaled = int64_t(Quotient) * Divisor;
}

// Carries the remainder from period to period so rounding does not build up as drift. With 480000
// over 500000, the first period gives 0 ticks and keeps 480000; the second has 960000, gives 1
// tick and keeps 460000.
void TMidiPlayer::AdvanceTicks()
{
    const int64_t s = TicksNumerator + Accumulator;
    const int64_t n = s / Scaled;
    Accumulator = s - n * Scaled;
    Current = static_cast<int32_t>(std::min<int64_t>(Current + n, INT32_MAX));
}

void TMidiPlayer::Play()
{
    {
        std::lock_guard guard(Lock);
        if (!PlayLocked())
            return;
    }
    // The sequencer's timer runs only while a song plays.
    if (!Timer)
        Timer = Services().Timers->Start(WakeMs(Period), [this] { Tick(); });
}

// Restarts from the beginning and puts volume, balance, tempo percentage and fades back to their
// defaults, so settings made before Play do not last. Returns false when no song is loaded.
bool TMidiPlayer::PlayLocked()
{
    StopLocked();
    if (Events.Events.empty())
        return false;
    Device->Prepare();
    CurrentIndex = 0;
    Current = 0;
    Accumulator = 0;
    Balance = 50;
    Volume = 100;
    TempoPercent = 100;
    FadingIn = FadingOut = false;
    FadeTime = 0;
    FadeLevel = 100;
    ResetSent = ResetDone = BendSent = VolumesSent = PansSent = false;
    Tempo = 500000;
    // Starts with the first tempo event wherever it stands in the song; without one, 500000 holds.
    for (const auto& ev : Events.Events) {
        if (ev.Data.size() >= 2 && ev.Data[0] == 0xFF && ev.Data[1] == 0x51) {
            if (ev.Tempo > 0)
                Tempo = ev.Tempo;
            break;
        }
    }
    ComputeTickDivisor();
    for (const auto& ev : Events.Events) {
        const uint32_t kind = ev.Message & 0xF0;
        if (kind == 0x90 || (kind == 0xB0 && ((ev.Message >> 8) & 0xFF) == 111) || (!ev.Data.empty() && ev.Data[0] == 0xF0)) {
            // Skips leading silence by starting half a quarter note before the first note, loop
            // marker or system-exclusive event: at a division of 480, a first note at 1920 starts
            // the song at 1680. The events before that point are still sent, all due at once.
            Current = std::max(0, ev.Tick - Events.Division / 2);
            break;
        }
    }
    ChannelVolumes.fill(100);
    ChannelPans.fill(64);
    IsPlaying = true;
    HasLooped = false;
    StartTime = Services().Clock->TimeMs();
    NextStepUs = Services().Clock->TimeUs() + Period;
    return true;
}

void TMidiPlayer::Stop()
{
    {
        std::lock_guard guard(Lock);
        StopLocked();
    }
    StopTimer();
}

void TMidiPlayer::StopLocked()
{
    if (!IsPlaying)
        return;
    IsPlaying = false;
    HasLooped = false;
    // The sustain pedal (0x40) is lifted before all notes off (0x7B), since a held pedal would
    // keep the notes sounding.
    for (uint8_t ch = 0; ch < 16; ++ch) {
        Short(0xB0 | ch, 0x40, 0);
        Short(0xB0 | ch, 0x7B, 0);
    }
}

void TMidiPlayer::OutputSysEx(size_t index, uint32_t now)
{
    if (index < Events.SysEx.size()) {
        const auto& bytes = Events.SysEx[index];
        Device->LongMsg(bytes.data(), bytes.size(), Stamp());
    }
    // Moves StartTime so that the remaining start-up stages count from the moment the reset went
    // out: the 100 ms stage comes 50 ms after it.
    if (index == 0) {
        ResetDone = true;
        StartTime = now - 50;
    }
}

void TMidiPlayer::ChangeTempo(int32_t tempo)
{
    // A tempo of 0 means nothing; the song keeps the tempo it had.
    if (tempo > 0)
        Tempo = tempo;
    // Runs even when the tempo is unchanged, because SetTempo comes here with only the percentage
    // altered.
    ComputeTickDivisor();
}

// Brings a running fade up to date, then sends each channel's own volume scaled by master volume
// and fade level: 100 at volume 50 and level 50 goes out as 25.
void TMidiPlayer::SendVolumes(uint32_t now)
{
    const int32_t elapsed = static_cast<int32_t>(now - FadeStartTime);
    if (FadingIn && FadeTime > 0) {
        int32_t level = FadeStartLevel + MulDiv(elapsed, 100, FadeTime);
        if (level >= 100) {
            level = 100;
            FadingIn = false;
        }
        FadeLevel = static_cast<int16_t>(level);
    } else if (FadingOut && FadeTime > 0) {
        // FadeTime is the time for all 100 steps, so a fade-out of 1000 ms that starts at level 40
        // is over in about 400 ms.
        int32_t level = FadeStartLevel - MulDiv(elapsed, 100, FadeTime);
        if (level <= 0) {
            level = 0;
            FadingOut = false;
        }
        FadeLevel = static_cast<int16_t>(level);
    }
    for (uint8_t ch = 0; ch < 16; ++ch) {
        const int32_t v = MulDiv(MulDiv(ChannelVolumes[ch], Volume, 100), FadeLevel, 100);
        Short(0xB0 | ch, 7, static_cast<uint8_t>(std::clamp(v, 0, 127)));
    }
    LastVolumeTime = now;
}

void TMidiPlayer::SendPans()
{
    for (uint8_t ch = 0; ch < 16; ++ch)
        Short(0xB0 | ch, 10, static_cast<uint8_t>(std::clamp(ChannelPans[ch] + 2 * Balance - 100, 0, 127)));
}

void TMidiPlayer::FadeIn(int32_t ms)
{
    std::lock_guard guard(Lock);
    FadingIn = true;
    FadingOut = false;
    FadeTime = ms;
    FadeLevel = FadeStartLevel = 0;
    FadeStartTime = Services().Clock->TimeMs();
    if (ms <= 0) {
        FadingIn = false;
        FadeLevel = 100;
    }
    // Before the volume stage of the start-up nothing is sent here; that stage sends the level
    // itself.
    if (VolumesSent)
        SendVolumes(Services().Clock->TimeMs());
}

void TMidiPlayer::FadeOut(int32_t ms)
{
    std::lock_guard guard(Lock);
    FadingOut = true;
    FadingIn = false;
    FadeTime = ms;
    // Starts from the level reached so far, so cutting into a fade-in makes no jump. The song
    // keeps running after level 0.
    FadeStartLevel = FadeLevel;
    FadeStartTime = Services().Clock->TimeMs();
    if (ms <= 0) {
        FadingOut = false;
        FadeLevel = 0;
    }
    if (VolumesSent)
        SendVolumes(Services().Clock->TimeMs());
}

void TMidiPlayer::SetVolume(int16_t volume)
{
    std::lock_guard guard(Lock);
    Volume = std::clamp<int16_t>(volume, 0, 100);
    if (VolumesSent)
        SendVolumes(Services().Clock->TimeMs());
}

void TMidiPlayer::SetBalance(int16_t balance)
{
    std::lock_guard guard(Lock);
    Balance = std::clamp<int16_t>(balance, 0, 100);
    if (PansSent)
        SendPans();
}

void TMidiPlayer::SetTempo(int16_t percent)
{
    std::lock_guard guard(Lock);
    // The lower limit of 1 keeps the percentage usable as a divisor in ComputeTickDivisor.
    TempoPercent = std::clamp<int16_t>(percent, 1, 10000);
    ChangeTempo(Tempo);
}

bool TMidiPlayer::Playing() const
{
    std::lock_guard guard(Lock);
    return IsPlaying;
}

bool TMidiPlayer::Looped() const
{
    std::lock_guard guard(Lock);
    return HasLooped;
}

int32_t TMidiPlayer::CurrentTick() const
{
    std::lock_guard guard(Lock);
    return Current;
}

int32_t TMidiPlayer::ScaledTempo() const
{
    std::lock_guard guard(Lock);
    // The slowest case, 16777215 at 1 percent, is 1677721500 and still fits 32 bits.
    return static_cast<int32_t>(Scaled);
}

std::string TMidiPlayer::FileName() const
{
    std::lock_guard guard(Lock);
    return Name;
}

void TMidiPlayer::Tick()
{
    std::lock_guard guard(Lock);
    const uint64_t now = Services().Clock->TimeUs();
    const uint64_t wake = uint64_t{WakeMs(Period)} * 1000;
    // After a stall the song goes on from now instead of catching up in a burst.
    if (NextStepUs + 10 * wake < now)
        NextStepUs = now;
    Stepping = true;
    // With 1000 us periods and a 10 ms wake, a Tick at 50000 runs the periods from 50000 to 59000
    // and leaves 60000 for the next.
    while (IsPlaying && NextStepUs < now + wake) {
        StepUs = NextStepUs;
        NextStepUs += Period;
        Step(static_cast<uint32_t>(StepUs / 1000));
    }
    Stepping = false;
}

void TMidiPlayer::Step(uint32_t now)
{
    // The unsigned difference stays right when the millisecond counter wraps.
    auto since = [&](uint32_t t) { return static_cast<int32_t>(now - t); };
    // The start-up stages, one per period at most.
    if (!ResetSent) {
        if (since(StartTime) >= 50) {
            ResetSent = true;
            OutputSysEx(0, now);
        }
        return;
    }
    if (!ResetDone)
        return;
    if (!BendSent) {
        if (since(StartTime) >= 100) {
            BendSent = true;
            for (uint8_t ch = 0; ch < 16; ++ch) {
                // Selects registered parameter 0, the pitch bend range, before data entry sets it
                // to 2 semitones.
                Short(0xB0 | ch, 0x65, 0);
                Short(0xB0 | ch, 0x64, 0);
                Short(0xB0 | ch, 0x06, 2);
                Short(0xB0 | ch, 0x26, 0);
            }
        }
        return;
    }
    if (!VolumesSent) {
        if (since(StartTime) >= 120) {
            VolumesSent = true;
            SendVolumes(now);
        }
        return;
    }
    if (!PansSent) {
        if (since(StartTime) >= 130) {
            PansSent = true;
            SendPans();
        }
        return;
    }
    // Song time stands still until the start-up is over, so no ticks are lost to it.
    if (since(StartTime) <= 140)
        return;
    AdvanceTicks();
    if ((FadingIn || FadingOut) && since(LastVolumeTime) >= 100)
        SendVolumes(now);
    const auto& events = Events.Events;
    for (;;) {
        if (CurrentIndex >= events.size()) {
            HasLooped = true;
            // A loop event at the end tick would replay that tick forever in this period:
            // such a song, like one whose loop point is its end, stays at the end.
            const size_t loopIndex = static_cast<size_t>(Events.LoopEventIndex);
            if (Events.LoopTick >= Events.EndTick || events[loopIndex].Tick >= Events.EndTick)
                return;
            // Without a loop marker the index is 0 and the song repeats from its first event.
            CurrentIndex = loopIndex;
            Current = events[loopIndex].Tick;
            Accumulator = 0;
            continue;
        }
        const TMidiEvent& ev = events[CurrentIndex];
        if (ev.Tick > Current)
            return;
        ++CurrentIndex;
        if (ev.Message != 0) {
            uint32_t message = ev.Message;
            const uint8_t status = message & 0xFF;
            if ((status & 0xF0) == 0xB0) {
                const uint8_t controller = (message >> 8) & 0xFF;
                const int16_t value = (message >> 16) & 0xFF;
                const size_t ch = status & 0x0F;
                if (controller == 7) {
                    // The song's own value is kept unscaled, so later volume changes and fades can
                    // be worked out from it again.
                    ChannelVolumes[ch] = value;
                    const int32_t v = value * Volume / 100 * FadeLevel / 100;
                    message = status | (7u << 8) | (uint32_t(std::clamp(v, 0, 127)) << 16);
                } else if (controller == 10) {
                    ChannelPans[ch] = value;
                    const int32_t p = value + 2 * Balance - 100;
                    message = status | (10u << 8) | (uint32_t(std::clamp(p, 0, 127)) << 16);
                }
            }
            Device->ShortMsg(message, Stamp());
        } else if (ev.Data.size() >= 2 && ev.Data[0] == 0xFF && ev.Data[1] == 0x51) {
            // Affects the ticks from the next period on; this period's have already been counted.
            ChangeTempo(ev.Tempo);
        } else if (!ev.Data.empty() && ev.Data[0] == 0xF0) {
            OutputSysEx(static_cast<size_t>(ev.SysExIndex), now);
            // Ends the period after a system-exclusive message; whatever else is due goes out in
            // the next one.
            return;
        }
    }
}
