/*
 * Supplies the real clock: elapsed time comes from a steady clock counted from the object's
 * construction, so changes to the system date never disturb it, while the calendar date is read
 * separately from the system time.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {

namespace {

class TSystemClock : public TClock {
public:
    uint32_t TimeMs() override { return static_cast<uint32_t>(TimeUs() / 1000); }
    void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    uint64_t TimeUs() override
    {
        const auto now = std::chrono::steady_clock::now() - Start;
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
    }
    void SleepUs(uint32_t us) override { std::this_thread::sleep_for(std::chrono::microseconds(us)); }
    double LocalDateTime() override
    {
        // The zone's offset is added before dividing: noon UTC on 1 January 1970, one hour ahead,
        // gives 46800 / 86400 + 25569, about 25569.54.
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        ::localtime_r(&now, &local);
        // 25569 days from 30 December 1899 to 1 January 1970.
        return static_cast<double>(now + local.tm_gmtoff) / 86400.0 + 25569.0;
    }

private:
    std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
};

}  // namespace

std::unique_ptr<TClock> CreateSystemClock()
{
    return std::make_unique<TSystemClock>();
}

}  // namespace platform
