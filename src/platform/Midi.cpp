#include "platform/Midi.h"

#include "platform/SysUtils.h"

namespace platform {

namespace {

// Channel messages carry one data byte for program change and channel pressure, two for
// the rest; system messages are kept as the single status byte.
size_t ShortLength(uint8_t status)
{
    if (status < 0x80 || status >= 0xF0)
        return 1;
    return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 2 : 3;
}

class TRecordingOutput : public TMidiOutput {
public:
    explicit TRecordingOutput(TRecordingMidi& owner) : Owner(owner) {}
    void ShortMsg(uint32_t message, uint64_t timeUs) override
    {
        ++Owner.Count;
        if (!Owner.Recording)
            return;
        const uint8_t bytes[3] = {uint8_t(message), uint8_t(message >> 8), uint8_t(message >> 16)};
        Owner.Messages.push_back({uint32_t(timeUs / 1000), std::vector<uint8_t>(bytes, bytes + ShortLength(bytes[0]))});
    }
    void LongMsg(const uint8_t* data, size_t size, uint64_t timeUs) override
    {
        ++Owner.Count;
        if (!Owner.Recording)
            return;
        Owner.Messages.push_back({uint32_t(timeUs / 1000), std::vector<uint8_t>(data, data + size)});
    }
    void Reset(uint64_t) override { ++Owner.Resets; }

private:
    TRecordingMidi& Owner;
};

}  // namespace

std::unique_ptr<TMidiOutput> TRecordingMidi::Open()
{
    if (!Available)
        throw Exception("No MIDI output");
    ++Opened;
    return std::make_unique<TRecordingOutput>(*this);
}

}  // namespace platform
