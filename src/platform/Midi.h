// MIDI output in place of the MIDI mapper: short messages (status | data1 << 8 | data2 << 16)
// and system-exclusive messages (F0 ... F7). The real output is a FluidSynth synthesizer
// with the General MIDI sound font, rendered into the mixer; the null one records every
// message with the clock's time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class TAudioDevice;
class TClock;

// Every message carries the time it is due, in microseconds of the clock the service was
// made with; it may lie a few milliseconds ahead, as the sequencer runs ahead of its wakes.
class TMidiOutput {
public:
    virtual ~TMidiOutput() = default;
    virtual void ShortMsg(uint32_t message, uint64_t timeUs) = 0;
    virtual void LongMsg(const uint8_t* data, size_t size, uint64_t timeUs) = 0;
    // All notes off and controllers back to their defaults on every channel.
    virtual void Reset(uint64_t timeUs) = 0;
    // Called before a song plays: the output may load what it needs (a sound font) then.
    virtual void Prepare() {}
};

class TMidiService {
public:
    virtual ~TMidiService() = default;
    // Raises Exception with a text of its own when no output can be opened.
    virtual std::unique_ptr<TMidiOutput> Open() = 0;
};

// FluidSynth over the device's mixer. The synthesizer and its sound font are loaded at the
// first Prepare (messages before it find a fresh synthesizer's state and are dropped).
// A message reaches the synthesizer at the sample of its time, one audio block after it.
std::unique_ptr<TMidiService> CreateFluidSynthMidi(TAudioDevice& device, TClock& clock);
// The sound font the synthesizer loads; empty when none is installed.
std::string FindSoundFont();

struct TMidiRecord {
    uint32_t TimeMs;  // the message's due time
    std::vector<uint8_t> Bytes;  // a short message as its 1 to 3 bytes
};

class TRecordingMidi : public TMidiService {
public:
    std::unique_ptr<TMidiOutput> Open() override;

    bool Available = true;
    // Off: messages are only counted (long runs).
    bool Recording = true;
    int Opened = 0;
    int Resets = 0;
    size_t Count = 0;
    std::vector<TMidiRecord> Messages;
};

}  // namespace platform
