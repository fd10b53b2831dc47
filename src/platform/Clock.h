// Milliseconds and sleeping, for the frame clock and audio timing.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

class TClock {
public:
    virtual ~TClock() = default;
    // Milliseconds since an arbitrary start; wraps around after 2^32.
    virtual uint32_t TimeMs() = 0;
    // A sleep of 0 yields the processor.
    virtual void Sleep(uint32_t ms) = 0;
    // Microseconds on the same clock: TimeMs is its thousandth, taken to 32 bits.
    virtual uint64_t TimeUs() = 0;
    // Sleeps for us microseconds (at least).
    virtual void SleepUs(uint32_t us) = 0;
    // The local date and time: days since 30 December 1899, the time of day as the
    // fraction (the save files' time stamp).
    virtual double LocalDateTime() = 0;
};

// steady_clock and real sleeps.
std::unique_ptr<TClock> CreateSystemClock();

// A clock that moves only when told to: Sleep advances it by the time asked, and a sleep
// of 0 (a yield) lets one millisecond pass, so that a spinning wait ends.
class TManualClock : public TClock {
public:
    uint32_t TimeMs() override { return Now; }
    void Sleep(uint32_t ms) override { Now += ms ? ms : 1; }
    uint64_t TimeUs() override { return uint64_t{Now} * 1000 + Micros; }
    void SleepUs(uint32_t us) override
    {
        const uint64_t total = uint64_t{Micros} + us;
        Now += static_cast<uint32_t>(total / 1000);
        Micros = static_cast<uint32_t>(total % 1000);
    }
    void Advance(uint32_t ms) { Now += ms; }
    void Set(uint32_t ms)
    {
        Now = ms;
        Micros = 0;
    }
    double LocalDateTime() override { return DateTime; }

    // 15 March 2023, noon, unless a test sets another.
    double DateTime = 45000.5;

private:
    uint32_t Now = 0;
    uint32_t Micros = 0;
};

}  // namespace platform
