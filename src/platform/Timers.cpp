/*
 * Runs periodic callbacks in two ways: from a thread per timer, or from Run, which moves a manual
 * clock on millisecond by millisecond. In both, the object that Start returns controls the timer:
 * destroying it joins the thread, or marks the shared entry dead for Run to drop later.
 */
#include "platform/Timers.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/Clock.h"

namespace platform {

namespace {

class TThreadTimer : public TPeriodicTimer {
public:
    TThreadTimer(uint32_t periodMs, std::function<void()> tick)
        : Tick(std::move(tick)), Worker([this, periodMs] { Loop(periodMs); })
    {
    }
    ~TThreadTimer() override
    {
        {
            // Set under the lock, so that the worker cannot miss the wake-up between its test and
            // its wait.
            std::lock_guard guard(Lock);
            Stopping = true;
        }
        Wake.notify_all();
        // The join waits for a tick in progress, so a tick must not destroy its own timer.
        Worker.join();
    }

private:
    void Loop(uint32_t periodMs)
    {
        const auto period = std::chrono::milliseconds(periodMs);
        auto next = std::chrono::steady_clock::now() + period;
        std::unique_lock lock(Lock);
        while (!Stopping) {
            if (Wake.wait_until(lock, next, [this] { return Stopping; }))
                break;
            // Unlocked during the tick, so that the destructor can set Stopping meanwhile.
            lock.unlock();
            Tick();
            lock.lock();
            next += period;
            // After a long stall, keep the period instead of firing a burst.
            const auto now = std::chrono::steady_clock::now();
            // With a period of 10 ms, a delay of up to 100 ms is made up by quick ticks; beyond
            // that the schedule restarts from now.
            if (next < now - 10 * period)
                next = now;
        }
    }

    std::function<void()> Tick;
    std::mutex Lock;
    std::condition_variable Wake;
    bool Stopping = false;
    // Declared last, so that the lock, the condition and the flag exist before the thread starts.
    std::thread Worker;
};

class TThreadTimers : public TTimerService {
public:
    std::unique_ptr<TPeriodicTimer> Start(uint32_t periodMs, std::function<void()> tick) override
    {
        return std::make_unique<TThreadTimer>(periodMs ? periodMs : 1, std::move(tick));
    }
};

}  // namespace

std::unique_ptr<TTimerService> CreateThreadTimers()
{
    return std::make_unique<TThreadTimers>();
}

class TManualTimers::THandle : public TPeriodicTimer {
public:
    explicit THandle(std::shared_ptr<TEntry> entry) : Entry(std::move(entry)) {}
    ~THandle() override { Entry->Alive = false; }

private:
    std::shared_ptr<TEntry> Entry;
};

std::unique_ptr<TPeriodicTimer> TManualTimers::Start(uint32_t periodMs, std::function<void()> tick)
{
    auto entry = std::make_shared<TEntry>(TEntry{periodMs ? periodMs : 1, 0, std::move(tick), true});
    Entries.push_back(entry);
    return std::make_unique<THandle>(entry);
}

void TManualTimers::Run(uint32_t ms)
{
    for (uint32_t i = 0; i < ms; ++i) {
        Clock.Advance(1);
        // Dead entries go before the loop, not within it, so the indexes hold while ticks stop
        // timers.
        std::erase_if(Entries, [](const auto& e) { return !e->Alive; });
        // A tick may start timers (they wait for the next millisecond) or stop them.
        const size_t count = Entries.size();
        for (size_t k = 0; k < count; ++k) {
            TEntry& e = *Entries[k];
            if (e.Alive && ++e.Elapsed >= e.Period) {
                e.Elapsed = 0;
                // A tick that starts a timer may reallocate Entries; this copy keeps the entry
                // alive whatever happens to the list.
                const std::shared_ptr<TEntry> keep = Entries[k];
                keep->Tick();
            }
        }
    }
}

size_t TManualTimers::Active() const
{
    size_t n = 0;
    for (const auto& e : Entries)
        n += e->Alive;
    return n;
}

}  // namespace platform
