#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/Audio.h"
#include "platform/Midi.h"
#include "platform/Timers.h"

namespace {

TEST(FluidSynthMidi, ANoteRendersSound)
{
    if (platform::FindSoundFont().empty())
        GTEST_SKIP() << "no General MIDI sound font installed";
    platform::TNullAudioDevice device;
    auto midi = platform::CreateFluidSynthMidi(device)->Open();
    const uint8_t gmOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    midi->LongMsg(gmOn, sizeof gmOn);
    midi->ShortMsg(0x00C0);      // piano
    midi->ShortMsg(0x7F3C90);    // middle C, full velocity
    device.Render(44100 / 4);
    int peak = 0;
    for (int16_t s : device.Rendered)
        peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 1000);
    midi->ShortMsg(0x7B00B0);  // all notes off
}

TEST(ThreadTimers, FireAtTheirPeriodUntilDestroyed)
{
    auto timers = platform::CreateThreadTimers();
    std::atomic<int> ticks{0};
    const auto start = std::chrono::steady_clock::now();
    auto timer = timers->Start(2, [&] { ++ticks; });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    timer.reset();
    const int fired = ticks;
    // A loaded machine oversleeps: the bound follows the time that really passed.
    const auto elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(fired, 10);
    EXPECT_LE(fired, elapsedMs / 2 + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ticks, fired);
}

}  // namespace
