/*
 * Drives a TTesselDraw on the test platform's clock and host, which the tests move and feed by
 * hand, so frame times can be checked to the millisecond. The timing tests advance the clock, call
 * WaitFrame and read Base and Count: the next frame is due at Base + Count * Interval, and the
 * wait ends just past that time. Other tests enter through ApplicationIdle, which runs OnMain as
 * the main loop, and check what stops there and what goes on to the application's HandleException.
 * Host events queued beforehand take effect when WaitFrame or ProcessMessages pumps them.
 */
#include "graphics/TesselDraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "../support/NullPlatform.h"
#include "platform/Keys.h"

namespace {

class TesselDrawTest : public NullPlatformTest {
protected:
    void SetUp() override
    {
        // The platform must stand before Draw is built on it, and TearDown undoes the two in the
        // opposite order.
        NullPlatformTest::SetUp();
        Draw = std::make_unique<TTesselDraw>();
        Draw->SetFrameRate(60);
        Draw->SetMaxLag(20);
        Draw->SetScreenZoom(true);
        Draw->Initialize("Game");
        // Comes last so that time spent in Initialize does not count as lag; the tests then start
        // from Base 0 and Count 0.
        Draw->ResetTiming();
    }
    void TearDown() override
    {
        Draw.reset();
        NullPlatformTest::TearDown();
    }
    platform::THostEvent Key(int key, bool alt = false)
    {
        platform::THostEvent e{platform::THostEvent::KeyDown};
        e.Key = key;
        e.Alt = alt;
        return e;
    }
    std::unique_ptr<TTesselDraw> Draw;
};

TEST_F(TesselDrawTest, FramesEndOnTheirTimesAndReBaseEverySecond)
{
    for (int n = 0; n < 60; ++n) {
        Draw->WaitFrame();
        // Frame n is due at n * 1000 / 60 and ends in the first whole millisecond past that: frame
        // 1 is due at 16.67 and ends at 17, frame 3 is due at exactly 50 and ends at 51.
        EXPECT_EQ(Draw->ElapsedMs(), static_cast<uint32_t>(std::floor(n * 1000.0 / 60.0)) + 1) << n;
    }
    // After a full second of frames Base moves on by 1000 and Count restarts, so the fraction in
    // 16.67 ms cannot build up. The next frame is due at 1000 itself and ends at 1001.
    EXPECT_EQ(Draw->Base, 1000);
    EXPECT_EQ(Draw->Count, 0);
    Draw->WaitFrame();
    EXPECT_EQ(Draw->ElapsedMs(), 1001u);
}

TEST_F(TesselDrawTest, TheWaitPollsOnceAFrameAndSleepsToTheFrameTimeWithinAMillisecond)
{
    int polls = 0;
    Host().OnPoll = [&] { ++polls; };
    // The clock stands 0.7 ms into a millisecond: the frame still ends in the first
    // millisecond past its time, on the microsecond clock, not a millisecond late.
    Clock().SleepUs(700);
    Draw->WaitFrame();
    for (int n = 1; n < 30; ++n) {
        polls = 0;
        Draw->WaitFrame();
        EXPECT_EQ(polls, 1) << n;
        const double target = n * 1000.0 / 60.0;
        const double now = static_cast<double>(Clock().TimeUs()) / 1000.0;
        EXPECT_GT(static_cast<double>(Draw->ElapsedMs()), target) << n;
        // For n = 1 the target is 16.67, so the millisecond reading must be at least 17 and the
        // microsecond clock still below 18.
        EXPECT_LT(now, std::floor(target) + 2.0) << n;
    }
}

TEST_F(TesselDrawTest, FramesBehindRoundsTiesToEven)
{
    Draw->SetFrameRate(10);
    EXPECT_EQ(Draw->FramesBehind(), 0);
    // At 10 frames a second the interval is 100 ms. 250 ms is 2.5 frames and rounds down to 2; 350
    // ms is 3.5 and rounds up to 4.
    Clock().Advance(250);
    EXPECT_EQ(Draw->FramesBehind(), 2);
    Clock().Advance(100);
    EXPECT_EQ(Draw->FramesBehind(), 4);
    Draw->ResetTiming();
    EXPECT_EQ(Draw->FramesBehind(), 0);
    Draw->WaitFrame();
    Draw->WaitFrame();
    // Two waits end at about 101 ms while the third frame is due at 200, so the count is ahead of
    // the clock and the result is negative.
    EXPECT_LT(Draw->FramesBehind(), 0);
}

TEST_F(TesselDrawTest, RateAndLagSetters)
{
    // Rates of zero or less are ignored and leave the 60 from SetUp, which keeps Interval finite
    // and positive. A lag of 0 is raised to 1 instead.
    Draw->SetFrameRate(0);
    Draw->SetFrameRate(-5);
    EXPECT_EQ(Draw->GetFrameRate(), 60);
    EXPECT_DOUBLE_EQ(Draw->Interval, 1000.0 / 60);
    Draw->SetMaxLag(0);
    EXPECT_EQ(Draw->GetMaxLag(), 1);
    Draw->SetMaxLag(1);
    EXPECT_EQ(Draw->GetMaxLag(), 1);
}

TEST_F(TesselDrawTest, LagBeyondMaxLagIsForgivenNotCaughtUp)
{
    Clock().Advance(500);  // 30 frames behind
    Draw->WaitFrame();
    // 30 frames exceed the limit of 20, so Base moves up to the present and Count starts again.
    // This wait is frame 0 of the new base and ends one millisecond past it.
    EXPECT_EQ(Draw->Base, 501);
    EXPECT_EQ(Draw->Count, 1);
    EXPECT_EQ(Draw->ElapsedMs(), 502u);
    // 10 frames behind is caught up: the wait returns at once.
    Clock().Advance(170);
    const uint32_t before = Draw->ElapsedMs();
    Draw->WaitFrame();
    EXPECT_EQ(Draw->ElapsedMs(), before + 1);
    // The clock is at 673, which is 172 ms or 10.3 frames past Base 501. Two frames have been
    // counted since, so 8 are still owed: lag within the limit is kept and worked off.
    EXPECT_EQ(Draw->FramesBehind(), 8);
}

TEST_F(TesselDrawTest, LongMessagePauseResetsTheClock)
{
    Draw->WaitFrame();
    bool once = true;
    Host().OnPoll = [&] {
        // The 100 ms pass inside the message pump, and only once. That is 6 frames, well under the
        // lag limit of 20, so the reset checked below comes from the pause itself and not from
        // that limit.
        if (once)
            Clock().Advance(100);
        once = false;
    };
    Draw->WaitFrame();
    EXPECT_EQ(Draw->Count, 0);
    EXPECT_EQ(Draw->Base, static_cast<int32_t>(Draw->ElapsedMs()));
}

TEST_F(TesselDrawTest, InactiveWindowFreezesTheGame)
{
    Host().Queue({platform::THostEvent::Deactivate});
    int waits = 0;
    Host().OnWait = [&](uint32_t) {
        // While the window is inactive, WaitFrame stays in the host's wait. Activate is queued on
        // the third wait after 5000 ms, which would be 300 frames of lag if that time counted.
        if (++waits == 3) {
            Clock().Advance(5000);
            Host().Queue({platform::THostEvent::Activate});
        }
    };
    Draw->WaitFrame();
    EXPECT_EQ(waits, 3);
    // Back without a burst of catch-up frames.
    EXPECT_LE(Draw->FramesBehind(), 0);
    EXPECT_EQ(Draw->Count, 1);
}

TEST_F(TesselDrawTest, TerminationInTheWaitIsASilentAbort)
{
    Host().Queue({platform::THostEvent::Close});
    EXPECT_THROW(Draw->WaitFrame(), ETesselDrawAbort);
    EXPECT_TRUE(Boxes().Boxes.empty());
    // The close dropped the board: presenting is a no-op now.
    EXPECT_EQ(Draw->Board, nullptr);
    const int presents = Host().Presents;
    Draw->Present();
    EXPECT_EQ(Host().Presents, presents);
}

TEST_F(TesselDrawTest, DisplayKeysActOnlyInTheMainLoop)
{
    auto& app = *platform::Services().Application;
    EXPECT_TRUE(Host().FullScreen);
    EXPECT_EQ(Draw->GetPresentRect(), (TRect{0, 0, 640, 480}));
    Host().Queue(Key(vk::F4));
    // OnMain is not running yet, so F4 is pumped but leaves the mode alone.
    app.ProcessMessages();
    EXPECT_EQ(Draw->GetScreenMode(), smFullScreen);

    // Lives outside OnMain because F12 leaves the handler by unwinding; the count is still
    // readable afterwards and shows that all six steps ran.
    int step = 0;
    Draw->OnMain = [&] {
        // F5 switches the zoom: undoubled, the 320x240 board is centred on the 640x480 screen,
        // from (640 - 320) / 2 = 160 and (480 - 240) / 2 = 120. F4 and Alt+Return switch the mode,
        // while Alt+F4 and a plain Return change nothing.
        const struct {
            platform::THostEvent key;
            TScreenMode mode;
            TRect rect;
        } steps[] = {
            {Key(vk::F5), smFullScreen, {160, 120, 480, 360}},
            {Key(vk::F4), smWindow, {0, 0, 320, 240}},
            {Key(vk::F5), smWindow, {0, 0, 640, 480}},
            {Key(vk::F4, true), smWindow, {0, 0, 640, 480}},
            {Key(vk::Return, true), smFullScreen, {0, 0, 640, 480}},
            {Key(vk::Return), smFullScreen, {0, 0, 640, 480}},
        };
        for (const auto& s : steps) {
            Host().Queue(s.key);
            Draw->ProcessMessages();
            EXPECT_EQ(Draw->GetScreenMode(), s.mode) << step;
            EXPECT_EQ(Draw->GetPresentRect(), s.rect) << step;
            ++step;
        }
        EXPECT_EQ(Host().ClientWidth, 640);
        EXPECT_FALSE(Draw->GetLowResolution());
        // F12 unwinds to the idle handler, which swallows it.
        Host().Queue(Key(vk::F12));
        Draw->ProcessMessages();
        ADD_FAILURE() << "F12 did not unwind";
    };
    bool done = true;
    Draw->ApplicationIdle(done);
    EXPECT_EQ(step, 6);
    EXPECT_FALSE(done);
    EXPECT_FALSE(Draw->IsInMain());
}

TEST_F(TesselDrawTest, ModeSwitchKeepsTheMouseOnTheSameBoardPoint)
{
    Host().MouseX = 100;  // full screen, doubled: board (50, 30)
    Host().MouseY = 60;
    // The board point is (100 / 2, 60 / 2) = (50, 30), and the host pointer is moved there.
    Draw->SetScreenMode(smWindow);
    EXPECT_EQ(Host().MouseX, 50);
    EXPECT_EQ(Host().MouseY, 30);
}

TEST_F(TesselDrawTest, EscapedErrorsShowABoxAndEndTheProgram)
{
    auto& app = *platform::Services().Application;
    app.Title = "My Game";
    Draw->OnMain = [] { throw std::runtime_error("Fichier introuvable"); };
    bool done = true;
    try {
        Draw->ApplicationIdle(done);
    } catch (...) {
        // Hands over whatever left the idle handler, as the application would.
        // std::current_exception has to be called inside the catch block, while the exception is
        // still being handled.
        app.HandleException(std::current_exception());
    }
    EXPECT_FALSE(Draw->IsInMain());
    ASSERT_EQ(Boxes().Boxes.size(), 1u);
    EXPECT_EQ(Boxes().Boxes[0].Caption, "My Game");
    EXPECT_EQ(Boxes().Boxes[0].Text, "Fichier introuvable");
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(Draw->GetScreenMode(), smWindow);

    app.HandleException(std::make_exception_ptr(std::bad_alloc()));
    EXPECT_EQ(Boxes().Boxes.back().Text, "Out of memory");
    // An abort is silent, so the count of boxes stays at 2: the runtime error's and the out of
    // memory one. A reset is not handled here at all and is thrown on to the caller.
    app.HandleException(std::make_exception_ptr(ETesselDrawAbort()));
    EXPECT_EQ(Boxes().Boxes.size(), 2u);
    EXPECT_THROW(app.HandleException(std::make_exception_ptr(ETesselDrawReset())), ETesselDrawReset);
}

TEST_F(TesselDrawTest, IdleHandlerRefusesReEntry)
{
    int calls = 0;
    Draw->OnMain = [&] {
        ++calls;
        bool inner = true;
        // The nested call has to return without running OnMain, or the handler would call itself
        // without end.
        Draw->ApplicationIdle(inner);
    };
    bool done = true;
    Draw->ApplicationIdle(done);
    EXPECT_EQ(calls, 1);
}

}  // namespace
