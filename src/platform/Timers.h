// Periodic callbacks in place of the multimedia timers: a thread of our own per timer, or,
// in the null platform, timers that fire only when the test lets time pass.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class TManualClock;

// Runs until destroyed; the destructor returns once no callback runs any more.
class TPeriodicTimer {
public:
    virtual ~TPeriodicTimer() = default;
};

class TTimerService {
public:
    virtual ~TTimerService() = default;
    // The shortest period the service keeps, in ms.
    virtual uint32_t MinPeriodMs() const { return 1; }
    virtual std::unique_ptr<TPeriodicTimer> Start(uint32_t periodMs, std::function<void()> tick) = 0;
};

std::unique_ptr<TTimerService> CreateThreadTimers();

// Timers driven by Run: each millisecond advances the clock by 1 and fires every timer
// whose period has passed, in the order they were started.
class TManualTimers : public TTimerService {
public:
    explicit TManualTimers(TManualClock& clock) : Clock(clock) {}
    std::unique_ptr<TPeriodicTimer> Start(uint32_t periodMs, std::function<void()> tick) override;
    void Run(uint32_t ms);
    size_t Active() const;

private:
    struct TEntry {
        uint32_t Period;
        uint32_t Elapsed;
        std::function<void()> Tick;
        bool Alive;
    };
    class THandle;
    TManualClock& Clock;
    std::vector<std::shared_ptr<TEntry>> Entries;
};

}  // namespace platform
