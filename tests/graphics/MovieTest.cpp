/*
 * Plays a small colour clip, first straight through the decoder and then through TTesselDraw on
 * the null platform. PlayMovie blocks until the movie ends, so the tests look at a running movie
 * from the host's OnPoll callback, which records the rectangle, renders sound or queues a key.
 * What the host, clock and audio device counted is compared after the call returns. Failures are
 * checked by exception type and exact text.
 */
#include <gtest/gtest.h>

#include "../support/NullPlatform.h"
#include "graphics/TesselDraw.h"
#include "platform/Keys.h"
#include "platform/Audio.h"
#include "platform/Movie.h"

#include <algorithm>

namespace {

const std::string kColors = std::string(SLM_SOURCE_DIR) + "/tests/fixtures/movies/Colors.mpg";

// Red, green and blue of an XRGB pixel.
struct TRgb {
    int r, g, b;
};
// The top byte of the pixel is dropped; 0x00FF0000 splits into 255, 0, 0.
TRgb Split(uint32_t p)
{
    return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
}

TEST(MovieDecoder, DecodesPicturesWithTheirTimesAndSound)
{
    auto movie = platform::OpenMovie(kColors);
    EXPECT_EQ(movie->Width(), 32);
    EXPECT_EQ(movie->Height(), 24);
    std::vector<uint32_t> pixels;
    std::vector<double> times;
    std::vector<TRgb> centres;
    double t = 0;
    while (movie->NextFrame(pixels, t)) {
        times.push_back(t);
        // Row 12, column 16 is the centre of the 32x24 picture. The index assumes rows packed
        // without padding.
        centres.push_back(Split(pixels[12 * 32 + 16]));
    }
    // Stops the test on a wrong count, so that front() and back() below are not called on empty
    // vectors.
    ASSERT_EQ(times.size(), 10u);
    EXPECT_DOUBLE_EQ(times.front(), 0.0);
    // Ten pictures have nine gaps, so a last time of 360 ms means 40 ms per picture on average.
    EXPECT_NEAR(times.back(), 360.0, 1.0);
    // The bounds are loose because MPEG compression does not keep colours exact. The clip must go
    // from red to blue.
    EXPECT_GT(centres.front().r, 200);
    EXPECT_LT(centres.front().b, 60);
    EXPECT_GT(centres.back().b, 200);
    EXPECT_LT(centres.back().r, 60);
    ASSERT_TRUE(movie->HasAudio());
    // Room for two samples, left and right, for each of the 1024 frames asked for. The pictures
    // have already been read to the end, so the sound must still be available then.
    int16_t sound[2 * 1024];
    EXPECT_GT(movie->ReadAudio(sound, 1024), 0u);
}

TEST(MovieDecoder, RefusesWhatItCannotPlay)
{
    // One path leads to no file and the other names a text document; both must end in an Exception
    // rather than a null movie.
    EXPECT_THROW(platform::OpenMovie("/nonexistent/movie.mpg"), Exception);
    EXPECT_THROW(platform::OpenMovie(std::string(SLM_SOURCE_DIR) + "/README.md"), Exception);
}

class MovieTest : public NullPlatformTest {
protected:
    void SetUp() override
    {
        NullPlatformTest::SetUp();
        // Draw is created after the base fixture is set up and released before it is torn down, so
        // it exists only while the null platform does.
        Draw = std::make_unique<TTesselDraw>();
        Draw->SetFrameRate(60);
        Draw->SetScreenZoom(true);
    }
    void TearDown() override
    {
        Draw.reset();
        NullPlatformTest::TearDown();
    }
    std::unique_ptr<TTesselDraw> Draw;
};

TEST_F(MovieTest, PlaysInItsRectangleScaledLikeTheBoard)
{
    Draw->SetScreenMode(smWindow);
    Draw->Initialize("Game");
    std::vector<platform::TRect> places;
    auto& audio = static_cast<platform::TNullAudioDevice&>(*platform::Services().Audio);
    size_t rendered = 0;
    Host().OnPoll = [&] {
        // OnPoll may also run outside the movie; without this test, places could end with a
        // rectangle that is not the movie's.
        if (Draw->IsMoviePlaying()) {
            places.push_back(Host().MovieDest);
            audio.Render(441);
            rendered += 441;
        }
    };
    const uint32_t start = Clock().TimeMs();
    Draw->PlayMovie(kColors, 10, 20, 160, 120);
    EXPECT_EQ(Host().MovieFrames, 10);
    // The call returns at the time of the last picture, 360 ms, without waiting a further
    // picture's length.
    EXPECT_NEAR(Clock().TimeMs() - start, 360.0, 5.0);
    // The sound went through a voice of the mixer.
    ASSERT_EQ(audio.Rendered.size(), rendered * 2);
    EXPECT_TRUE(std::any_of(audio.Rendered.begin(), audio.Rendered.end(), [](int16_t v) { return v > 1000; }));
    // A Release request shows that the movie gave its voice back.
    EXPECT_TRUE(std::any_of(audio.Requests.begin(), audio.Requests.end(),
                            [](const platform::TAudioRequest& r) { return r.Kind == platform::TAudioRequest::Release; }));
    ASSERT_FALSE(places.empty());
    // Zoom doubles the board's coordinates: left 10 * 2, top 20 * 2, right (10 + 160) * 2, bottom
    // (20 + 120) * 2.
    EXPECT_EQ(places.back(), (platform::TRect{20, 40, 340, 280}));
    // Afterwards nothing is left over the board.
    EXPECT_FALSE(Draw->IsMoviePlaying());
    EXPECT_EQ(Host().MovieDest, platform::TRect{});
    EXPECT_EQ(Draw->GetMovieRect(), platform::TRect{});
}

TEST_F(MovieTest, CentredFullScreenAndF12)
{
    Draw->SetScreenZoom(false);
    Draw->Initialize("Game");
    platform::TRect place;
    Host().OnPoll = [&] {
        // Acting at the third picture puts the key in the middle of the movie, so a final count
        // below 10 proves that it was cut short.
        if (Host().MovieFrames == 3) {
            place = Host().MovieDest;
            platform::THostEvent f12{platform::THostEvent::KeyDown};
            f12.Key = vk::F12;
            Host().Queue(f12);
        }
    };
    // F12 unwinds the movie to the main loop's idle handler.
    Draw->OnMain = [&] { Draw->PlayMovie(kColors, 0, 0, 320, 240); };
    bool done = true;
    Draw->ApplicationIdle(done);
    // Without zoom the size stays 320x240, and centring in 640x480 leaves 160 at the left and 120
    // at the top.
    EXPECT_EQ(place, (platform::TRect{160, 120, 480, 360}));
    EXPECT_LT(Host().MovieFrames, 10);
    EXPECT_FALSE(Draw->IsMoviePlaying());
}

TEST_F(MovieTest, OffOrMissing)
{
    Draw->Initialize("Game");
    // This check is the one that demands an exception; the try block below would pass silently if
    // nothing were thrown, and serves to compare the text.
    EXPECT_THROW(Draw->PlayMovie(Root + "/none.avi", 0, 0, 320, 240), EDirectShowError);
    try {
        Draw->PlayMovie(Root + "/none.avi", 0, 0, 320, 240);
    } catch (const EDirectShowError& e) {
        EXPECT_STREQ(e.what(), "DirectShow Error(VFW_E_NOT_FOUND)");
    }
    Draw->UseMovie = false;
    Draw->PlayMovie(kColors, 0, 0, 320, 240);
    EXPECT_EQ(Host().MovieFrames, 0);
}

// FFmpeg is loaded at the first movie: without its libraries the game runs on, and a movie
// gives the plain error; once they are there again, movies play.
TEST_F(MovieTest, WithoutTheDecodingLibrariesAMovieGivesThePlainError)
{
    Draw->Initialize("Game");
    // One library name that cannot be found is enough to make the movie fail; the other four are
    // the usual names.
    platform::SetMovieLibraries("libavutil.so.57", "libslm-missing-avcodec.so.0", "libavformat.so.59",
                                "libswresample.so.4", "libswscale.so.6");
    try {
        Draw->PlayMovie(kColors, 0, 0, 320, 240);
        ADD_FAILURE() << "the movie played without its libraries";
    } catch (const EDirectShowError& e) {
        EXPECT_STREQ(e.what(), "Unable to use DirectShow");
    }
    EXPECT_FALSE(Draw->IsMoviePlaying());
    // The names are set through a free function and not on Draw, so they are put back here. The
    // same Draw must then play, which means a failed load may not be remembered.
    platform::SetMovieLibraries("libavutil.so.57", "libavcodec.so.59", "libavformat.so.59", "libswresample.so.4",
                                "libswscale.so.6");
    Draw->PlayMovie(kColors, 0, 0, 320, 240);
    EXPECT_EQ(Host().MovieFrames, 10);
}

}  // namespace
