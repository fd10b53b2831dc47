/*
 * Checks the MP3 decoder and the player that loops a decoded file through the memory sound device.
 * The player is steered by its setters and fades, and the tests read the outcome from the device's
 * request log or from the samples it rendered. Rendering moves the playing position, while the
 * timers move the fades. The player is made after the null platform is installed and destroyed
 * before it is removed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "AudioFixture.h"
#include "audio/MP3Player.h"

namespace {

using platform::TAudioRequest;

class MP3PlayerTest : public AudioTest {
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        Player = std::make_unique<TMP3Player>();
    }
    void TearDown() override
    {
        Player.reset();
        AudioTest::TearDown();
    }
    // Searches the log from its newest entry and skips other voices, so the silent buffer's
    // requests do not count. If nothing matches, the test is marked as failed but goes on with 0.
    int64_t Last(TAudioRequest::TKind kind)
    {
        for (auto it = Device().Requests.rbegin(); it != Device().Requests.rend(); ++it)
            if (it->Kind == kind && it->Voice == Player->Voice())
                return it->Value;
        ADD_FAILURE() << "no request";
        return 0;
    }
    std::unique_ptr<TMP3Player> Player;
};

TEST_F(MP3PlayerTest, DecodesTheWholeFileGaplessly)
{
    // One second of a 441 Hz tone at 44100 Hz, made by lame.
    auto stream = platform::Services().Mp3->Open(Fixture("tone.mp3"));
    ASSERT_EQ(stream->SamplesPerSec(), 44100u);
    // Read counts frames, not single samples, so the buffer needs room for 4096 frames of every
    // channel. It returns 0 at the end of the file.
    std::vector<int16_t> frames(4096 * stream->Channels());
    size_t total = 0;
    while (size_t n = stream->Read(frames.data(), 4096))
        total += n;
    // MP3 encoding pads the sound at both ends; a decoder that left the padding in would give more
    // than one second and an audible gap at each loop.
    EXPECT_EQ(total, 44100u);
    EXPECT_THROW(platform::Services().Mp3->Open(Write("x.mp3", {1, 2, 3})), Exception);
}

TEST_F(MP3PlayerTest, LoopsWithoutAGapAndReportsItsPosition)
{
    Player->Play(Fixture("tone.mp3"));
    Player->SetVolume(100);
    // The player starts at fade level 0, so without this fade-in the output would be silent and
    // the peak check below would fail.
    Player->FadeIn(0);
    EXPECT_TRUE(Player->Playing());
    Device().Render(44100 / 2);
    EXPECT_FALSE(Player->Looped());
    EXPECT_NEAR(Player->PositionSeconds(), 0.5, 0.01);
    // Together 1.5 seconds of a one-second file: one loop, and the position counts from the loop
    // point again.
    Device().Render(44100);
    EXPECT_TRUE(Player->Looped());
    EXPECT_NEAR(Player->PositionSeconds(), 0.5, 0.01);
    // Every 5 ms of the output, across the loop point, holds the tone.
    const auto& out = Device().Rendered;
    // 220 frames of stereo are 440 samples. One period at 441 Hz is 100 frames, so each window
    // holds two whole periods and must contain a peak wherever it starts.
    for (size_t at = 0; at + 2 * 220 <= out.size(); at += 2 * 220) {
        int peak = 0;
        for (size_t i = at; i < at + 2 * 220; ++i)
            peak = std::max(peak, std::abs(int(out[i])));
        ASSERT_GT(peak, 8000) << "silent at frame " << at / 2;
    }
    Player->Stop();
    EXPECT_FALSE(Player->Playing());
    EXPECT_FALSE(Player->Looped());
    EXPECT_EQ(Player->PositionSeconds(), 0.0);
}

TEST_F(MP3PlayerTest, BalanceRateVolumeAndFades)
{
    Player->Play(Fixture("tone.mp3"));
    // Balance 50 is the middle, and 140 is held at the limit for 100.
    for (auto [balance, pan] : {std::pair{50, 0}, {0, -3000}, {100, 3000}, {140, 3000}}) {
        Player->SetBalance(balance);
        EXPECT_EQ(Last(TAudioRequest::Pan), pan);
    }
    // The rate is a percentage of the file's 44100 Hz: 150 gives 66150. A rate of 0 is raised to
    // 1, which gives 441.
    for (auto [rate, hz] : {std::pair{150, 66150}, {0, 441}, {100, 44100}}) {
        Player->SetRate(rate);
        EXPECT_EQ(Last(TAudioRequest::Frequency), hz);
    }
    Player->SetVolume(100);
    EXPECT_EQ(Last(TAudioRequest::Volume), -10000);  // no fade-in yet: level 0
    Player->FadeIn(0);
    EXPECT_EQ(Last(TAudioRequest::Volume), 0);
    Player->SetVolume(0);
    EXPECT_EQ(Last(TAudioRequest::Volume), -10000);
    Player->SetVolume(100);
    EXPECT_EQ(Last(TAudioRequest::Volume), 0);
    Player->FadeIn(1000);
    // Half of the fade-in gives level 50 and the same -1750 as a volume of 50 would.
    Timers().Run(500);
    EXPECT_EQ(Last(TAudioRequest::Volume), -1750);
    Player->FadeOut(1000);  // from full level, though the fade-in stood at half
    EXPECT_EQ(Last(TAudioRequest::Volume), 0);
    Timers().Run(1100);
    EXPECT_EQ(Last(TAudioRequest::Volume), -10000);
    EXPECT_TRUE(Player->Playing());  // a finished fade-out plays on silently
}

TEST_F(MP3PlayerTest, AFileThatCannotBeDecodedStopsThePlayer)
{
    Player->Play(Fixture("tone.mp3"));
    EXPECT_THROW(Player->Play(Write("bad.mp3", std::vector<uint8_t>(3000, 0x55))), EDirectShowError);
    EXPECT_FALSE(Player->Playing());
    // The failed play has also let go of the voice that played the tone before, so nothing of the
    // old music is left to resume.
    EXPECT_EQ(Player->Voice(), -1);
}

}  // namespace
