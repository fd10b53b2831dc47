/*
 * Shows the 320x240 board through the platform host and paces the game's main loop. The idle
 * handler runs OnMain and then WaitFrame, which handles waiting messages and sleeps until the next
 * frame is due. Keys handled on the way may change the mode or throw a reset, which unwinds to the
 * idle handler; an abort is turned into termination by the exception handler. PresentRect ties the
 * parts together: mode and zoom changes set it, and both the board and a playing movie are placed
 * by it. Nothing is presented before Initialize has run or after the close query has released the
 * board.
 */
#include "graphics/TesselDraw.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <new>

#include "platform/Keys.h"
#include "platform/Movie.h"
#include "platform/Platform.h"

using platform::Services;

TTesselDraw::TTesselDraw()
{
    // Taken first because ElapsedMs counts from here, and so do Base and the movie times.
    CreationTime = Services().Clock->TimeMs();
    Board = std::make_unique<TTesselBoard>();
    Board->SetSize(320, 240);
    auto& app = *Services().Application;
    // The earlier handler is saved before it is replaced: FormCloseQueryHook asks it first, and
    // the destructor puts it back.
    ChainedCloseQuery = app.OnCloseQuery;
    app.OnCloseQuery = [this] { return FormCloseQueryHook(); };
}

TTesselDraw::~TTesselDraw()
{
    auto& app = *Services().Application;
    // These handlers capture this, so none may stay installed once the object is gone.
    app.OnIdle = nullptr;
    app.OnException = nullptr;
    app.OnKeyDown = nullptr;
    app.OnPaint = nullptr;
    app.OnActivate = nullptr;
    app.OnCloseQuery = ChainedCloseQuery;
}

void TTesselDraw::Initialize(const std::string& caption)
{
    auto& app = *Services().Application;
    // Installed before the window opens, so that events raised during opening already find their
    // handlers.
    app.OnException = [this](std::exception_ptr e) { ApplicationException(e); };
    app.OnKeyDown = [this](const platform::THostEvent& e) { KeyDownHandler(e); };
    app.OnPaint = [this] { PaintBoxPaint(); };
    app.OnActivate = [this] { UpdateCursor(); };
    app.OnIdle = [this](bool& done) { ApplicationIdle(done); };
    Services().Host->Open(caption);
    // Set before the mode is applied: Present does nothing without it, and ApplyScreenMode calls
    // OnModeChange, which may want to draw.
    Initialized = true;
    ApplyScreenMode();
    UpdateCursor();
}

void TTesselDraw::ApplyScreenMode()
{
    auto& host = *Services().Host;
    if (ScreenMode == smFullScreen) {
        // The 320x240 display mode does not exist here: the 640x480 output stands in, as
        // it does wherever that mode cannot be set.
        LowResolution = false;
        if (!host.SetFullScreen(true))
            throw EDirectDrawError("DDERR_UNSUPPORTEDMODE");
        // Unzoomed, the board sits in the middle of the 640x480 output: (640 - 320) / 2 = 160 on
        // the left and (480 - 240) / 2 = 120 at the top.
        PresentRect = ScreenZoom ? TRect{0, 0, 640, 480} : TRect{160, 120, 480, 360};
    } else {
        host.SetFullScreen(false);
        LayoutWindow();
    }
    UpdateCursor();
    if (OnModeChange)
        OnModeChange();
}

void TTesselDraw::LayoutWindow()
{
    // The rectangle starts at 0,0 in a window, so its right and bottom edges are also the client
    // size.
    PresentRect = ScreenZoom ? TRect{0, 0, 640, 480} : TRect{0, 0, 320, 240};
    Services().Host->SetClientSize(PresentRect.Right, PresentRect.Bottom);
}

void TTesselDraw::SetScreenMode(TScreenMode value)
{
    if (value == ScreenMode)
        return;
    // Before Initialize there is no window to change; the value is kept and applied there.
    if (!Initialized) {
        ScreenMode = value;
        return;
    }
    // The pointer is read with the old mode's mapping and set again with the new one, so it stays
    // on the same board point although that point moves on the output.
    int32_t mx = 0, my = 0;
    const bool hasMouse = GetMousePos(mx, my);
    ScreenMode = value;
    ApplyScreenMode();
    if (MoviePlaying)
        UpdateMovieWindow();
    if (hasMouse)
        SetMousePos(mx, my);
    // Switching may take long; without this the frame clock would try to catch up on the lost
    // time.
    ResetTiming();
}

void TTesselDraw::ToggleScreenMode()
{
    SetScreenMode(ScreenMode == smWindow ? smFullScreen : smWindow);
}

void TTesselDraw::SetScreenZoom(bool value)
{
    if (value == ScreenZoom)
        return;
    ScreenZoom = value;
    if (!Initialized)
        return;
    // Only the picture's place on the output changes in full screen, so the mode is not set again
    // and OnModeChange is not called.
    if (ScreenMode == smFullScreen) {
        if (LowResolution)
            PresentRect = {0, 0, 320, 240};
        else
            PresentRect = ScreenZoom ? TRect{0, 0, 640, 480} : TRect{160, 120, 480, 360};
    } else {
        LayoutWindow();
    }
    if (MoviePlaying)
        UpdateMovieWindow();
    ResetTiming();
}

void TTesselDraw::SetLowResolution(bool value)
{
    if (value == LowResolution)
        return;
    LowResolution = value;
    if (Initialized && ScreenMode == smFullScreen)
        ApplyScreenMode();
}

void TTesselDraw::Present()
{
    // The board is gone once closing has been agreed, while paint messages may still arrive.
    if (!Board || !Initialized)
        return;
    if (ScreenMode == smWindow && ScreenBitsPerPixel() < 16)
        return;
    Services().Host->Present(Board->Bits(), Board->GetWidth(), Board->GetHeight(), PresentRect);
}

void TTesselDraw::PaintBoxPaint()
{
    if (ScreenMode == smWindow)
        Present();
}

// Gives the pointer in board coordinates. In unzoomed full screen the border around the picture is
// not cut off: output x 100 gives -60, so callers must expect values outside the board.
bool TTesselDraw::GetMousePos(int32_t& x, int32_t& y)
{
    if (!Services().Host->GetMouse(x, y))
        return false;
    if (ScreenMode == smFullScreen && !LowResolution) {
        if (ScreenZoom) {
            x /= 2;
            y /= 2;
        } else {
            x -= 160;
            y -= 120;
        }
    }
    return true;
}

// The reverse of GetMousePos. With the zoom, an odd output position is not restored exactly: 321
// reads as 160 and is set back as 320.
void TTesselDraw::SetMousePos(int32_t x, int32_t y)
{
    if (ScreenMode == smFullScreen && !LowResolution) {
        if (ScreenZoom) {
            x *= 2;
            y *= 2;
        } else {
            x += 160;
            y += 120;
        }
    }
    Services().Host->SetMouse(x, y);
}

int TTesselDraw::ScreenBitsPerPixel()
{
    return Services().Host->BitsPerPixel();
}

void TTesselDraw::UpdateCursor()
{
    // The system pointer is hidden while the application is active and shown when it is not.
    Services().Host->SetCursorVisible(!Services().Application->Active());
}

void TTesselDraw::KeyDownHandler(const platform::THostEvent& key)
{
    // Reset throws, and ApplicationIdle is what catches it, so the keys work only while that call
    // is on the stack.
    if (!InMain)
        return;
    if (key.Key == vk::F4 && !key.Alt)
        ToggleScreenMode();
    if (key.Key == vk::Return && key.Alt)
        ToggleScreenMode();
    if (key.Key == vk::F5)
        SetScreenZoom(!ScreenZoom);
    if (key.Key == vk::F12)
        Reset();
}

bool TTesselDraw::FormCloseQueryHook()
{
    if (!Board)
        return true;
    // The chained handler is asked before anything is released, so a refusal leaves the display
    // fully working. A repeated query finds no board and agrees at once.
    if (ChainedCloseQuery && !ChainedCloseQuery())
        return false;
    Board.reset();
    if (ScreenMode == smFullScreen && Initialized)
        Services().Host->SetFullScreen(false);
    return true;
}

// ---- frame clock

uint32_t TTesselDraw::ElapsedMs()
{
    // Unsigned subtraction keeps the difference right even when the millisecond counter wraps past
    // zero.
    return Services().Clock->TimeMs() - CreationTime;
}

int32_t TTesselDraw::FramesBehind()
{
    // The frame due next is Base + Count * Interval. With Interval 50, Base 0 and Count 3, an
    // elapsed time of 260 gives 110 / 50 = 2.2, so 2 frames behind; a negative result means the
    // frame is still to come.
    const double behind = (static_cast<double>(ElapsedMs()) - Base - Count * Interval) / Interval;
    return static_cast<int32_t>(std::nearbyint(behind));
}

void TTesselDraw::SetFrameRate(int32_t value)
{
    if (value <= 0)
        return;
    FrameRate = value;
    // Kept as a fraction: 30 frames a second give 33.33 ms, where whole milliseconds would drift.
    Interval = 1000.0 / value;
}

void TTesselDraw::SetMaxLag(int32_t value)
{
    MaxLag = value < 2 ? 1 : value;
}

void TTesselDraw::ResetTiming()
{
    // The next frame becomes due now, and any lag is forgotten.
    Base = static_cast<int32_t>(ElapsedMs());
    Count = 0;
}

void TTesselDraw::ProcessMessages()
{
    auto& app = *Services().Application;
    app.ProcessMessages();
    if (app.Terminated())
        AbortMainLoop();
}

void TTesselDraw::AbortMainLoop()
{
    throw ETesselDrawAbort();
}

void TTesselDraw::Reset()
{
    throw ETesselDrawReset();
}

// Returns when the next frame is due and the application is active on a display of at least 16
// bits. It may instead leave by an exception, since ProcessMessages throws once the application is
// terminating.
void TTesselDraw::WaitFrame()
{
    auto& clock = *Services().Clock;
    for (;;) {
        clock.Sleep(1);
        // A lag within MaxLag is made up by frames that follow without waiting; a larger one is
        // dropped. With the default of 4 and 50 ms frames, 200 ms behind is still caught up and
        // 250 ms is not.
        if (FramesBehind() > MaxLag)
            ResetTiming();
        const uint32_t start = ElapsedMs();
        // Events once a frame, then a sleep to the frame's time on the microsecond clock:
        // the wait keeps no processor busy, and the frame still starts in the first
        // millisecond past its time.
        ProcessMessages();
        const double target = Base + Count * Interval;
        for (;;) {
            const uint64_t us = clock.TimeUs();
            // Compared with times from ElapsedMs, so TimeUs and TimeMs must count from the same
            // origin.
            const uint32_t now = static_cast<uint32_t>(us / 1000) - CreationTime;
            if (now > target)
                break;
            // Sleeps to the start of the first whole millisecond past the target. For target 150,
            // now 148 and 400 microseconds into that millisecond: 3 * 1000 - 400 = 2600
            // microseconds, which ends at 151.
            const double wait = (std::floor(target) + 1 - now) * 1000.0 - static_cast<double>(us % 1000);
            clock.SleepUs(static_cast<uint32_t>(std::max(wait, 1.0)));
        }
        ++Count;
        // After a full second of frames Base moves on by exactly 1000, so rounding in Count *
        // Interval cannot build up.
        if (Count >= FrameRate) {
            Base += 1000;
            Count = 0;
        }
        // If messages and waiting took over two intervals, as when a handler blocks, the clock
        // starts anew.
        if (ElapsedMs() > start + 2 * Interval)
            ResetTiming();
        if (ScreenBitsPerPixel() >= 16 && Services().Application->Active())
            return;
        // Inactive: frozen until a message arrives, then on without catching up.
        Services().Application->WaitMessage();
        ResetTiming();
    }
}

void TTesselDraw::ApplicationIdle(bool& done)
{
    // ProcessMessages can lead back here while the main loop runs; a nested call must not start a
    // second one.
    if (InMain)
        return;
    InMain = true;
    // Whatever leaves the main loop, the application keeps calling the idle handler.
    struct TLeave {
        TTesselDraw& Draw;
        bool& Done;
        ~TLeave()
        {
            Done = false;
            Draw.InMain = false;
        }
    } leave{*this, done};
    try {
        if (OnMain)
            OnMain();
        WaitFrame();
    } catch (const ETesselDrawReset&) {
        // Back to the title: the next idle call starts the main loop afresh.
    }
}

void TTesselDraw::ApplicationException(std::exception_ptr error)
{
    // Rethrown only to sort it by type. A reset goes on to the idle handler, an abort ends the
    // program without a message, and everything else falls through to the error display.
    try {
        std::rethrow_exception(error);
    } catch (const ETesselDrawReset&) {
        throw ETesselDrawReset();
    } catch (const EAbort&) {
        Services().Application->Terminate();
        return;
    } catch (...) {
    }
    if (ScreenMode == smFullScreen) {
        // The window is restored so that the message can be seen; a failure here must not hide the
        // original error.
        try {
            SetScreenMode(smWindow);
        } catch (...) {
        }
    }
    Services().Application->ShowError(error);
    Services().Application->Terminate();
}

// ---- movies

namespace {

// The movie's sound on its way to the mixer: the decoder's frames in, the audio thread's
// reads out; silence while the decoder has not caught up, so the voice never ends early.
class TMovieSound : public platform::TSampleStream {
public:
    uint16_t Channels() const override { return 2; }
    uint32_t SamplesPerSec() const override { return 44100; }
    size_t Read(int16_t* frames, size_t count) override
    {
        std::lock_guard<std::mutex> lock(Lock);
        // A frame is two samples, left and right. Asked for 1024 frames with 1500 samples queued,
        // it copies 1500 and fills the other 548 with zeros.
        const size_t have = std::min(count * 2, Samples.size());
        std::copy(Samples.begin(), Samples.begin() + static_cast<std::ptrdiff_t>(have), frames);
        Samples.erase(Samples.begin(), Samples.begin() + static_cast<std::ptrdiff_t>(have));
        std::fill(frames + have, frames + count * 2, int16_t{0});
        return count;
    }
    void Rewind() override {}
    void Push(const int16_t* samples, size_t frames)
    {
        std::lock_guard<std::mutex> lock(Lock);
        Samples.insert(Samples.end(), samples, samples + frames * 2);
    }

private:
    std::mutex Lock;
    std::deque<int16_t> Samples;
};

// A mixer voice playing a movie's sound for as long as it lives.
class TMovieVoice {
public:
    TMovieVoice()
    {
        auto& audio = platform::Services().Audio;
        Mixer = audio ? audio->Open() : nullptr;
        if (!Mixer)
            return;
        auto stream = std::make_unique<TMovieSound>();
        // The stream itself is handed to the mixer, so this plain pointer may be used only while
        // Voice is valid; that is why Push tests Voice. Without a mixer the movie plays silently.
        Sound = stream.get();
        Voice = Mixer->CreateStream(std::move(stream));
        if (Voice >= 0)
            Mixer->Play(Voice, true);
    }
    ~TMovieVoice()
    {
        if (Mixer && Voice >= 0)
            Mixer->Release(Voice);
    }
    void Push(const int16_t* samples, size_t frames)
    {
        if (Voice >= 0)
            Sound->Push(samples, frames);
    }

private:
    platform::TMixer* Mixer = nullptr;
    TMovieSound* Sound = nullptr;
    int Voice = -1;
};

}  // namespace

void TTesselDraw::UpdateMovieWindow()
{
    TRect place{};
    if (MoviePlaying && MovieRect.Width() > 0 && MovieRect.Height() > 0) {
        // Movie coordinates are board coordinates, so they are scaled as the board is. Left 10
        // lands at 170 in unzoomed full screen and at 20 when doubled.
        const int32_t scale = PresentRect.Width() == 640 ? 2 : 1;
        place = {PresentRect.Left + scale * MovieRect.Left, PresentRect.Top + scale * MovieRect.Top,
                 PresentRect.Left + scale * MovieRect.Right, PresentRect.Top + scale * MovieRect.Bottom};
    }
    auto& host = *Services().Host;
    // Without a frame or a place the host's movie picture is removed, which is how the cleanup in
    // PlayMovie takes it off the screen.
    if (place.Width() > 0 && !MovieFrame.empty())
        host.SetMovieFrame(MovieFrame.data(), MovieWidth, MovieHeight, place);
    else
        host.SetMovieFrame(nullptr, 0, 0, {});
}

void TTesselDraw::PlayMovie(const std::string& fileName, int32_t left, int32_t top, int32_t width, int32_t height)
{
    if (!UseMovie)
        return;
    std::unique_ptr<platform::TMovieDecoder> movie;
    try {
        movie = platform::OpenMovie(fileName);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const platform::EMovieUnavailable& e) {
        throw EDirectShowError(EDirectShowError::TPlain{}, e.what());
    } catch (const std::exception& e) {
        throw EDirectShowError(e.what());
    }
    // Whatever ends the movie (its end, F12, the program's end), the movie state is
    // cleaned up and the clock restarts without catching up.
    struct TCleanup {
        TTesselDraw& Draw;
        ~TCleanup()
        {
            Draw.MoviePlaying = false;
            Draw.MovieRect = {};
            Draw.MovieFrame.clear();
            Draw.UpdateMovieWindow();
            Draw.ResetTiming();
        }
    } cleanup{*this};
    MovieRect = {left, top, left + width, top + height};
    MovieWidth = movie->Width();
    MovieHeight = movie->Height();
    MoviePlaying = true;

    auto& app = *Services().Application;
    auto& clock = *Services().Clock;
    std::vector<int16_t> sound(2 * 4096);
    std::unique_ptr<TMovieVoice> voice;
    if (movie->HasAudio())
        voice = std::make_unique<TMovieVoice>();
    // Frame times are measured from here. Late frames are shown at once, not skipped.
    double start = ElapsedMs();
    double timeMs = 0;
    while (movie->NextFrame(MovieFrame, timeMs)) {
        for (;;) {
            ProcessMessages();
            if (!app.Active()) {
                // Paused while the game is not in the foreground; that time is not caught up.
                const double pausedAt = ElapsedMs();
                Services().Host->SetCursorVisible(true);
                while (!app.Active()) {
                    app.WaitMessage();
                    ProcessMessages();
                }
                UpdateCursor();
                // Moving the start by the length of the pause keeps now unchanged: after 5 seconds
                // away, a frame due in 20 ms is still due in 20 ms.
                start += ElapsedMs() - pausedAt;
            }
            if (movie->HasAudio()) {
                const size_t frames = movie->ReadAudio(sound.data(), sound.size() / 2);
                if (frames)
                    voice->Push(sound.data(), frames);
            }
            const double now = ElapsedMs() - start;
            if (now >= timeMs)
                break;
            // Sleeping at most 10 ms keeps messages handled and sound flowing during long frames;
            // each pass can queue 4096 frames, about 93 ms at 44100 Hz.
            clock.Sleep(static_cast<uint32_t>(std::min(timeMs - now, 10.0)));
        }
        UpdateMovieWindow();
        Present();
    }
}
