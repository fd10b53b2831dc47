/*
 * Checks RIFF parsing, ADPCM decoding and playback, from the bytes of a file up to the mixed
 * samples. The first tests hand byte vectors to ParseWaveFile, whose result points into those
 * bytes, so the vector has to outlive the image. The player tests write such files to disk, load
 * them into a buffer and look at the requests the fixture's device recorded. Time passes there by
 * calls to Timers().Run and Device().Render, and the last test compares rendered samples with
 * computed ones.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "AudioFixture.h"
#include "audio/AudioWriters.h"
#include "audio/WavePlayer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using platform::TAudioRequest;

// Writes v with its lowest byte first, as RIFF sizes are stored: 300 becomes 2C 01 00 00. The four
// bytes must exist already, since nothing here grows the vector.
void Put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A RIFF file of the given chunks (id, body), bodies written as they are, with no pad.
Bytes Riff(const std::vector<std::pair<std::string, Bytes>>& chunks, bool pad)
{
    Bytes out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const auto& [id, body] : chunks) {
        out.insert(out.end(), id.begin(), id.end());
        const size_t at = out.size();
        out.resize(at + 4);
        Put32(out, at, static_cast<uint32_t>(body.size()));
        out.insert(out.end(), body.begin(), body.end());
        // The pad byte is not counted in the size written above: a body of 3 bytes has size 3 and
        // takes up 4.
        if (pad && body.size() % 2)
            out.push_back(0);
    }
    return out;
}

// Cuts the 16-byte format body, offsets 20 to 35, out of a file made without samples. Just the low
// byte of the tag is replaced, so a tag has to stay below 256.
Bytes FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    const Bytes wave = MakeWaveFile(channels, rate, bits, {});
    Bytes body(wave.begin() + 20, wave.begin() + 36);
    body[0] = static_cast<uint8_t>(tag);
    return body;
}

TEST(WaveFile, ChunksAreFoundAroundOthersAndPadBytes)
{
    const Bytes fmt = FmtBody(1, 1, 8000, 8);
    const Bytes data = {1, 2, 3};
    for (bool pad : {false, true}) {
        // LIST and junk have odd bodies in front of the chunks that matter. With pad false the
        // next id follows at once, with pad true a zero lies between, so the parser can rely on
        // neither layout.
        const Bytes file = Riff({{"LIST", {'a', 'b', 'c'}}, {"fmt ", fmt}, {"junk", {9}}, {"data", data}}, pad);
        TWaveImage image;
        ParseWaveFile(file.data(), file.size(), image);
        EXPECT_EQ(image.FormatTag, 1) << pad;
        EXPECT_EQ(Bytes(image.Data, image.Data + image.DataSize), data) << pad;
    }
}

TEST(WaveFile, BadFilesAreRefused)
{
    const Bytes good = MakeWaveFile(1, 8000, 8, {1, 2, 3, 4});
    auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<ptrdiff_t>(at));
        return b;
    };
    // Zeroing takes as many bytes as the good value fills: the rate 8000 is 1F40 hex and needs
    // two, the single channel one. The size at offset 40 becomes 5 while 4 bytes follow, and the
    // cut at 36 drops the whole data chunk.
    const std::pair<const char*, Bytes> cases[] = {
        {"not RIFF", with(0, {'R', 'I', 'F', 'X'})},
        {"not WAVE", with(8, {'W', 'A', 'V', 'X'})},
        {"format 3", with(20, {3})},
        {"no channels", with(22, {0})},
        {"no samples per second", with(24, {0, 0})},
        {"no bytes per second", with(28, {0, 0})},
        {"no block alignment", with(32, {0})},
        {"data past the end", with(40, {5})},
        {"no data chunk", Bytes(good.begin(), good.begin() + 36)},
        {"short fmt", Riff({{"fmt ", Bytes(14, 1)}, {"data", {0}}}, true)},
        {"empty", {}},
    };
    for (const auto& [what, file] : cases) {
        TWaveImage image;
        EXPECT_THROW(ParseWaveFile(file.data(), file.size(), image), EInvalidWaveFile) << what;
    }
}

TEST(MsAdpcm, DecodesLikeSoxSampleForSample)
{
    for (const char* name : {"adpcm_stereo", "adpcm_mono"}) {
        const std::string dir = std::string(SLM_SOURCE_DIR) + "/tests/fixtures/audio/";
        const Bytes file = platform::ReadWholeFile(dir + name + ".wav");
        const Bytes expected = platform::ReadWholeFile(dir + name + ".raw");
        TWaveImage image;
        ParseWaveFile(file.data(), file.size(), image);
        ASSERT_EQ(image.FormatTag, 2);
        platform::TAdpcmCodec codec;
        Bytes pcm;
        ASSERT_TRUE(codec.Decode(image.Fmt, image.FmtSize, image.Data, image.DataSize, pcm)) << name;
        EXPECT_EQ(pcm.size(), expected.size()) << name;
        EXPECT_TRUE(pcm == expected) << name;

        // A block whose predictor index lies outside the coefficient table.
        Bytes bad(image.Data, image.Data + image.DataSize);
        // A block starts with the predictor index of its first channel. The standard table has
        // seven coefficient pairs, 0 to 6, so 7 is the first index past it.
        bad[0] = 7;
        EXPECT_FALSE(codec.Decode(image.Fmt, image.FmtSize, bad.data(), bad.size(), pcm)) << name;
        Bytes badFmt(image.Fmt, image.Fmt + image.FmtSize);
        badFmt[20] = 200;  // more coefficients than the chunk holds
        EXPECT_FALSE(codec.Decode(badFmt.data(), badFmt.size(), image.Data, image.DataSize, pcm)) << name;
    }
}

class WavePlayerTest : public AudioTest {
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        Player = std::make_unique<TWavePlayer>();
        Player->SetBufferCount(2);
    }
    void TearDown() override
    {
        Player.reset();
        AudioTest::TearDown();
    }
    // Fills buffer 0 with a constant sound; the length is in bytes, not frames. A second call
    // loads into the same buffer, so an earlier reference then shows the new sound.
    TWaveBuffer& Load(uint16_t channels, uint32_t rate, uint16_t bits, size_t bytes, uint8_t value = 0x40)
    {
        TWaveBuffer& b = *Player->Buffers(0);
        b.LoadFromFile(Write("s.wav", MakeWaveFile(channels, rate, bits, Bytes(bytes, value))));
        return b;
    }
    // The last value of a kind the mixer was asked for on a voice.
    int64_t Last(TAudioRequest::TKind kind, int voice)
    {
        // Searched from the newest request back. A missing request still returns 0, which is also
        // a valid level, so the recorded failure is what tells them apart.
        for (auto it = Device().Requests.rbegin(); it != Device().Requests.rend(); ++it)
            if (it->Kind == kind && it->Voice == voice)
                return it->Value;
        ADD_FAILURE() << "no request";
        return 0;
    }
    std::unique_ptr<TWavePlayer> Player;
};

TEST_F(WavePlayerTest, VolumePanAndFrequencyMapping)
{
    TWaveBuffer& b = Load(1, 22050, 16, 4410);
    const int v = b.MixerVoice(0);
    // Levels are hundredths of a decibel, 35 * volume - 3500, so 50 gives -1750. Volume 0 leaves
    // that line and goes to -10000 instead of -3500, and 150 is held at 100.
    for (auto [volume, db] : {std::pair{100, 0}, {50, -1750}, {1, -3465}, {0, -10000}, {150, 0}}) {
        b.SetVolume(0, volume);
        EXPECT_EQ(Last(TAudioRequest::Volume, v), db) << volume;
    }
    // 60 for each step away from the centre at 50; -20 is held at 0.
    for (auto [pan, value] : {std::pair{0, -3000}, {100, 3000}, {50, 0}, {-20, -3000}}) {
        b.SetPan(0, pan);
        EXPECT_EQ(Last(TAudioRequest::Pan, v), value) << pan;
    }
    struct Case {
        uint32_t rate;
        int32_t percent;
        int64_t hz;
    };
    // The result is held between 100 and 100000 Hz: 44100 at 10000 percent would be 4410000, and
    // 8000 at 1 percent would be 80.
    for (const Case& c : {Case{22050, 200, 44100}, Case{44100, 10000, 100000}, Case{8000, 1, 100}, Case{8000, 0, 100}}) {
        TWaveBuffer& r = Load(1, c.rate, 16, 400);
        r.SetFrequency(-1, c.percent);
        for (int voice = 0; voice < TWaveBuffer::kVoices; ++voice)
            EXPECT_EQ(Last(TAudioRequest::Frequency, r.MixerVoice(voice)), c.hz) << c.rate << " " << c.percent;
    }
}

TEST_F(WavePlayerTest, VoicesAreDuplicatesUsedInTurn)
{
    TWaveBuffer& b = Load(2, 11025, 8, 2000);
    size_t duplicates = 0;
    for (const auto& r : Device().Requests)
        duplicates += r.Kind == TAudioRequest::Duplicate && r.Value == b.MixerVoice(0);
    EXPECT_EQ(duplicates, 3u);
    std::vector<int> played;
    for (int i = 0; i < 5; ++i) {
        b.Play(100, 100, 50, false);
        // Play has to be the last request of its call for this to name the started voice. The
        // fifth call comes round to the first voice again.
        played.push_back(Device().Requests.back().Voice);
        EXPECT_EQ(Device().Requests.back().Kind, TAudioRequest::Play) << i;
    }
    EXPECT_EQ(played, (std::vector<int>{b.MixerVoice(0), b.MixerVoice(1), b.MixerVoice(2), b.MixerVoice(3),
                                         b.MixerVoice(0)}));
    EXPECT_TRUE(b.IsPlaying());
    b.Stop();
    EXPECT_FALSE(b.IsPlaying());
}

TEST_F(WavePlayerTest, FadesAndTheirTimer)
{
    TWaveBuffer& b = Player->Music();
    b.LoadFromFile(Write("m.wav", MakeWaveFile(1, 8000, 8, Bytes(800, 0x80))));
    b.Play(100, 100, 50, true);
    const int v = b.MixerVoice(0);
    // The fade runs over volumes 0 to 100 and puts each through the volume formula, so halfway it
    // stands at 50, not at half of -10000.
    b.FadeIn(1000);
    EXPECT_EQ(Last(TAudioRequest::Volume, v), -10000);
    Timers().Run(500);  // the 50 ms timer moves it
    EXPECT_EQ(Last(TAudioRequest::Volume, v), -1750);
    b.FadeIn(100);  // ignored while one runs
    Timers().Run(250);
    // 750 of the 1000 ms have passed, so the volume is 75 and the level -875. Had the 100 ms fade
    // been taken, the level would be 0 by now.
    EXPECT_EQ(Last(TAudioRequest::Volume, v), 75 * 35 - 3500);
    b.FadeOut(1000);  // always from full level
    EXPECT_EQ(Last(TAudioRequest::Volume, v), 0);
    Timers().Run(1000);
    EXPECT_EQ(Last(TAudioRequest::Volume, v), -10000);
    // A fade-out silences the sound without stopping it, so a later fade-in can bring it back.
    // With length 0 that happens at once, before the timers run.
    EXPECT_TRUE(b.IsPlaying());
    b.FadeIn(0);
    EXPECT_EQ(Last(TAudioRequest::Volume, v), 0);
}

TEST_F(WavePlayerTest, PositionAndEnd)
{
    // 1 s of 16-bit mono at 22050 Hz.
    TWaveBuffer& b = Load(1, 22050, 16, 44100);
    EXPECT_EQ(b.PositionSeconds(), 0.0);
    b.Play(100, 100, 50, false);
    Device().Render(22050);  // half a second of output
    EXPECT_NEAR(b.PositionSeconds(), 0.5, 0.001);
    // 52050 frames at 44100 Hz make about 1.18 s, past the end of the sound.
    Device().Render(30000);
    EXPECT_FALSE(b.IsPlaying());
    EXPECT_EQ(b.PositionSeconds(), 0.0);
}

TEST_F(WavePlayerTest, LoadFailuresLeaveTheBufferEmpty)
{
    TWaveBuffer& b = Load(1, 8000, 8, 100);
    EXPECT_FALSE(b.FileName().empty());
    EXPECT_THROW(b.LoadFromFile((Root / "missing.wav").string()), Exception);
    EXPECT_TRUE(b.FileName().empty());
    EXPECT_EQ(b.MixerVoice(0), -1);
    Bytes adpcm = platform::ReadWholeFile(Fixture("adpcm_mono.wav"));
    b.LoadFromFile(Write("a.wav", adpcm));
    EXPECT_FALSE(b.FileName().empty());
    TWaveImage image;
    ParseWaveFile(adpcm.data(), adpcm.size(), image);
    // Breaks the predictor index of the first block, found through the parsed pointer into the
    // same bytes. The headers stay valid, so the error comes from the decoder and not from the
    // parser.
    adpcm[static_cast<size_t>(image.Data - adpcm.data())] = 9;
    EXPECT_THROW(b.LoadFromFile(Write("b.wav", adpcm)), EAcmError);
    EXPECT_TRUE(b.FileName().empty());
    b.Play(100, 100, 50, false);  // nothing to play
    EXPECT_FALSE(b.IsPlaying());
}

TEST_F(WavePlayerTest, MixerGainsPanAndRate)
{
    // A constant 16-bit stereo sound of 8000.
    std::vector<int16_t> samples(2 * 4410, 8000);
    platform::TMixer& mixer = Player->Mixer();
    const Bytes pcm = PcmBytes(samples);
    const int v = mixer.CreateBuffer({2, 44100, 16}, pcm.data(), pcm.size());
    mixer.SetVolume(v, -600);
    mixer.SetPan(v, 10000);  // left attenuated by 100 dB
    mixer.Play(v, true);
    Device().Render(100);
    // Rendered holds left and right in turn, so 180 and 181 are the two sides of frame 90. A
    // volume of -600 is -6 dB, a factor of 10^(-6/20) = 0.501.
    EXPECT_EQ(Device().Rendered[180], 0);
    EXPECT_NEAR(Device().Rendered[181], 8000 * 0.501, 2);
    mixer.SetPan(v, -600);
    mixer.SetVolume(v, 0);
    Device().Render(100);
    EXPECT_NEAR(Device().Rendered[380], 8000, 1);
    EXPECT_NEAR(Device().Rendered[381], 8000 * 0.501, 2);
    // Twice the rate runs through the sound twice as fast, and it loops.
    mixer.SetFrequency(v, 88200);
    mixer.SetPosition(v, 0);
    Device().Render(1000);
    EXPECT_EQ(mixer.PlayCursor(v), 2000u * 4);
    Device().Render(4410);
    EXPECT_TRUE(mixer.IsPlaying(v));
    // The cursor counts bytes, 4 to a stereo frame. 8820 more frames are two full passes through
    // the 4410 of the sound, which brings it back to the same place.
    EXPECT_EQ(mixer.PlayCursor(v), (2000u + 2 * 4410 - 2 * 4410) * 4);
    mixer.Release(v);

    // Half the output rate interpolates between frames, and the last frame leads into the
    // first when looping.
    const Bytes ramp = PcmBytes({0, 1000, 2000, 3000});
    const int r = mixer.CreateBuffer({1, 22050, 16}, ramp.data(), ramp.size());
    mixer.Play(r, true);
    const size_t at = Device().Rendered.size();
    Device().Render(10);
    std::vector<int16_t> left;
    for (size_t i = at; i < Device().Rendered.size(); i += 2)
        left.push_back(Device().Rendered[i]);
    // Each output frame moves half a source frame. The 1500 after 3000 lies midway between the
    // last frame and the first.
    EXPECT_EQ(left, (std::vector<int16_t>{0, 500, 1000, 1500, 2000, 2500, 3000, 1500, 0, 500}));
    mixer.Play(r, false);
    mixer.SetPosition(r, 0);
    // Without looping the 4 frames last 8 output frames, so this render runs past the end and
    // finishes in silence.
    Device().Render(10);
    EXPECT_FALSE(mixer.IsPlaying(r));
    EXPECT_EQ(Device().Rendered.back(), 0);
}

}  // namespace
