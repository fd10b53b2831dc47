// Standard MIDI Files read into one time-ordered event list, played by a sequencer of our
// own through the MIDI output: it steps once a timer period (the shortest the timers keep)
// and wakes every few milliseconds to run the periods until its next wake, each message
// stamped with its own period's time. It plays with master volume, fades, balance,
// tempo and the loop point that controller 111 marks.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/SysUtils.h"

namespace platform {
class TMidiOutput;
class TPeriodicTimer;
}  // namespace platform

class EInvalidMidiFile : public Exception {
public:
    EInvalidMidiFile() : Exception("Arch. MIDI no válido") {}
};

class EMidiError : public Exception {
public:
    explicit EMidiError(const std::string& message) : Exception(message) {}
};

struct TMidiEvent {
    int32_t Tick = 0;
    // status | data1 << 8 | data2 << 16; 0 for meta and system-exclusive events.
    uint32_t Message = 0;
    int32_t Tempo = 0;       // tempo meta events only
    int32_t SysExIndex = 0;  // F0 events only
    // Meta: FF, type, bytes. F0 to FE: the status byte and the event's bytes.
    std::vector<uint8_t> Data;
};

constexpr size_t kMaxMidiEvents = 100000;

// A loaded song. SysEx entry 0 is the General MIDI System On message.
struct TMidiSong {
    int32_t Division = 0;
    std::vector<TMidiEvent> Events;
    std::vector<std::vector<uint8_t>> SysEx;
    int32_t EndTick = 0;
    int32_t LoopTick = 0;
    int32_t LoopEventIndex = 0;
};

// Reads a whole file image. Header and track-chunk errors raise EInvalidMidiFile; an error
// inside the tracks leaves the song empty (no events, no SysEx).
void ReadMidiSong(const uint8_t* data, size_t size, TMidiSong& song);

class TMidiPlayer {
public:
    // Opens the MIDI output (EMidiError when there is none). The sequencer timer runs from
    // Play to Stop (or the next load) only.
    TMidiPlayer();
    ~TMidiPlayer();
    TMidiPlayer(const TMidiPlayer&) = delete;
    TMidiPlayer& operator=(const TMidiPlayer&) = delete;

    void LoadFromFile(const std::string& fileName);
    void Play();
    void Stop();
    void FadeIn(int32_t ms);
    void FadeOut(int32_t ms);
    void SetVolume(int16_t volume);
    void SetBalance(int16_t balance);
    void SetTempo(int16_t percent);

    bool Playing() const;
    bool Looped() const;
    int32_t CurrentTick() const;
    int32_t ScaledTempo() const;
    std::string FileName() const;
    const TMidiSong& Song() const { return Events; }

    // One wake of the sequencer (the timer thread): the periods due before the next one.
    void Tick();

private:
    void StopLocked();
    bool PlayLocked();
    void StopTimer();
    void Step(uint32_t now);
    // The time a message sent now carries: its period's, or the clock's outside the
    // sequencer, and never before one already sent.
    uint64_t Stamp();
    void ComputeTickDivisor();
    void AdvanceTicks();
    void SendVolumes(uint32_t now);
    void SendPans();
    void Short(uint8_t status, uint8_t data1, uint8_t data2);
    // What the Part's message window did on the main thread, done here under the lock.
    void OutputSysEx(size_t index, uint32_t now);
    void ChangeTempo(int32_t tempo);

    // Guards everything below against the timer thread.
    mutable std::mutex Lock;
    std::unique_ptr<platform::TMidiOutput> Device;
    std::string Name;
    TMidiSong Events;
    bool IsPlaying = false;
    bool HasLooped = false;
    int32_t Period = 1000;  // microseconds
    int64_t TicksNumerator = 0;
    int32_t Tempo = 500000;
    int64_t Scaled = 500000;
    uint32_t Quotient = 0;
    int32_t Divisor = 1;
    std::array<int16_t, 16> ChannelVolumes{};
    std::array<int16_t, 16> ChannelPans{};
    size_t CurrentIndex = 0;
    int32_t Current = 0;
    int64_t Accumulator = 0;
    int16_t Balance = 50;
    int16_t Volume = 100;
    int16_t TempoPercent = 100;
    bool FadingIn = false;
    bool FadingOut = false;
    int32_t FadeTime = 0;
    int16_t FadeLevel = 100;
    int16_t FadeStartLevel = 0;
    bool ResetSent = false, ResetDone = false, BendSent = false, VolumesSent = false, PansSent = false;
    uint32_t FadeStartTime = 0, LastVolumeTime = 0, StartTime = 0;
    // The time of the sequencer's next period, of the period running, of the last message.
    uint64_t NextStepUs = 0, StepUs = 0, StampUs = 0;
    bool Stepping = false;
    std::unique_ptr<platform::TPeriodicTimer> Timer;
};

// Windows' MulDiv: a * b / c rounded half away from zero, -1 when c is 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);
