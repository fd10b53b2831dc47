#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "AudioFixture.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Midi.h"
#include "platform/Timers.h"

namespace {

// The synthesizer over a null device, on a manual clock, with its sound font loaded.
class FluidSynthMidi : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (platform::FindSoundFont().empty())
            GTEST_SKIP() << "no General MIDI sound font installed";
        midi = platform::CreateFluidSynthMidi(device, clock)->Open();
        midi->Prepare();
    }
    platform::TNullAudioDevice device;
    platform::TManualClock clock;
    std::unique_ptr<platform::TMidiOutput> midi;
};

TEST_F(FluidSynthMidi, ANoteRendersSound)
{
    const uint8_t gmOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    midi->LongMsg(gmOn, sizeof gmOn, clock.TimeUs());
    midi->ShortMsg(0x00C0, clock.TimeUs());      // piano
    midi->ShortMsg(0x7F3C90, clock.TimeUs());    // middle C, full velocity
    device.Render(44100 / 4);
    int peak = 0;
    for (int16_t s : device.Rendered)
        peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 1000);
    midi->ShortMsg(0x7B00B0, clock.TimeUs());  // all notes off
}

// A click every 250 ms, sent between the audio blocks of 1024 frames as the sequencer's
// timer sends it: each click starts 11025 samples after the one before, not at the block
// boundary after it (232 or 255 ms apart).
TEST_F(FluidSynthMidi, MessagesLandOnTheirSampleInsideTheBlock)
{
    constexpr uint64_t kBlockUs = 1024 * 1000000 / 44100;
    constexpr uint64_t kClickUs = 250000;
    uint64_t nextClick = 7000;
    for (uint64_t block = 1; block <= 100; ++block) {
        const uint64_t renderAt = block * kBlockUs;
        while (nextClick < renderAt) {
            clock.SleepUs(static_cast<uint32_t>(nextClick - clock.TimeUs()));
            midi->ShortMsg(0x7F4B99, clock.TimeUs());  // claves on the drum channel, full velocity
            nextClick += kClickUs;
        }
        clock.SleepUs(static_cast<uint32_t>(renderAt - clock.TimeUs()));
        device.Render(1024);
    }
    const std::vector<size_t> onsets = ClickOnsets(device.Rendered);
    ASSERT_GE(onsets.size(), 8u);
    // The synthesizer starts a note at its own 64-frame step: within that of the sample.
    for (size_t k = 1; k < onsets.size(); ++k)
        EXPECT_NEAR(double(onsets[k] - onsets[k - 1]), 11025.0, 64.0) << k;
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
