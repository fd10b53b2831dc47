// The display component: the 320x240 screen board, its presentation in a window or in full
// screen, the display keys (F4, Alt+Enter, F5, F12), the frame clock and the idle-time
// host of the game's main loop.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/SysUtils.h"
#include "graphics/TesselBoard.h"
#include "platform/Host.h"

// Returns to the title: unwinds everything up to the idle handler, which swallows it.
class ETesselDrawReset {
};

// Ends the program silently once the application is terminating.
class ETesselDrawAbort : public EAbort {
};

// A display failure; the message is "DirectDraw Error(%s)" with the error's symbolic name.
class EDirectDrawError : public Exception {
public:
    explicit EDirectDrawError(const std::string& name) : Exception("DirectDraw Error(" + name + ")") {}
};

// A movie that cannot be played; the message is "DirectShow Error(%s)" with the error's
// symbolic name.
class EDirectShowError : public Exception {
public:
    explicit EDirectShowError(const std::string& name) : Exception("DirectShow Error(" + name + ")") {}
    // The plain text, without a code name ("Unable to use DirectShow").
    struct TPlain {};
    EDirectShowError(TPlain, const std::string& text) : Exception(text) {}
};

enum TScreenMode : uint8_t { smWindow = 0, smFullScreen = 1 };

using TRect = platform::TRect;

class TTesselDraw {
public:
    // Creates the black 320x240 board and chains the application's close query.
    TTesselDraw();
    ~TTesselDraw();
    TTesselDraw(const TTesselDraw&) = delete;
    TTesselDraw& operator=(const TTesselDraw&) = delete;

    // Installs the idle, exception, key and paint handlers, opens the window with caption
    // and applies the screen mode.
    void Initialize(const std::string& caption);
    void ApplyScreenMode();
    void SetScreenMode(TScreenMode value);
    void ToggleScreenMode();
    void SetScreenZoom(bool value);
    void SetLowResolution(bool value);
    TScreenMode GetScreenMode() const { return ScreenMode; }
    bool GetScreenZoom() const { return ScreenZoom; }
    bool GetLowResolution() const { return LowResolution; }
    const TRect& GetPresentRect() const { return PresentRect; }
    void Present();
    bool GetMousePos(int32_t& x, int32_t& y);
    void SetMousePos(int32_t x, int32_t y);
    int ScreenBitsPerPixel();

    // Frame clock.
    uint32_t ElapsedMs();
    int32_t FramesBehind();
    void SetFrameRate(int32_t value);
    void SetMaxLag(int32_t value);
    int32_t GetFrameRate() const { return FrameRate; }
    int32_t GetMaxLag() const { return MaxLag; }
    void ResetTiming();
    void WaitFrame();
    void ProcessMessages();
    [[noreturn]] void Reset();
    bool IsInMain() const { return InMain; }

    // Plays the movie file in the board rectangle (left, top, width, height), with its
    // sound, and returns when it has ended; the display keys still work meanwhile.
    // Nothing happens while UseMovie is off.
    void PlayMovie(const std::string& fileName, int32_t left, int32_t top, int32_t width, int32_t height);
    // Places the movie over its rectangle on the output (doubled with a doubled picture).
    void UpdateMovieWindow();
    bool IsMoviePlaying() const { return MoviePlaying; }
    const TRect& GetMovieRect() const { return MovieRect; }

    // Application handlers.
    void ApplicationIdle(bool& done);
    void ApplicationException(std::exception_ptr error);
    void KeyDownHandler(const platform::THostEvent& key);
    void PaintBoxPaint();
    void UpdateCursor();
    bool FormCloseQueryHook();

    std::unique_ptr<TTesselBoard> Board;
    bool UseMovie = true;
    std::function<void()> OnMain;
    std::function<void()> OnModeChange;

    // Clock state, in the clock's milliseconds since creation.
    int32_t Base = 0;
    int32_t Count = 0;
    double Interval = 50.0;

private:
    [[noreturn]] void AbortMainLoop();
    void LayoutWindow();

    TScreenMode ScreenMode = smFullScreen;
    bool ScreenZoom = false;
    bool LowResolution = true;
    bool Initialized = false;
    TRect PresentRect{0, 0, 640, 480};
    bool InMain = false;
    uint32_t CreationTime = 0;
    int32_t FrameRate = 20;
    int32_t MaxLag = 4;
    std::function<bool()> ChainedCloseQuery;
    TRect MovieRect{};
    bool MoviePlaying = false;
    std::vector<uint32_t> MovieFrame;
    int32_t MovieWidth = 0, MovieHeight = 0;
};

// The display component of the main form.
extern TTesselDraw* GameDraw;
