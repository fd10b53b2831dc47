// The window, its events and the keyboard: what the display component and the
// application object need of the system.
//
// The window shows a 16-bit RGB565 board stretched (nearest neighbour) into a destination
// rectangle of its output. In a window the output is the client area, sized by
// SetClientSize and centred on the desktop; in full screen it is a 640x480 output scaled
// onto the desktop. Everything outside the destination is black.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct TRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};

struct THostEvent {
    enum TType { KeyDown, Close, Activate, Deactivate, Expose };
    TType Type = Expose;
    int Key = 0;  // vk code for KeyDown
    bool Alt = false, Shift = false, Ctrl = false;
};

class TDisplayHost {
public:
    virtual ~TDisplayHost() = default;

    // Creates the window when there is none; caption in UTF-8.
    virtual void Open(const std::string& caption) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // Desktop full screen with a 640x480 output, or a window; false when it cannot be done.
    virtual bool SetFullScreen(bool fullScreen) = 0;
    virtual void SetClientSize(int32_t width, int32_t height) = 0;
    virtual void Present(const uint16_t* pixels, int32_t width, int32_t height, const TRect& dest) = 0;
    // A movie picture (XRGB8888) shown stretched into dest of the output over every board
    // presented from now on; null pixels take it away.
    virtual void SetMovieFrame(const uint32_t* pixels, int32_t width, int32_t height, const TRect& dest) = 0;
    virtual void SetCursorVisible(bool visible) = 0;
    // Colour depth of the output.
    virtual int BitsPerPixel() = 0;
    // Mouse position in output coordinates; false when unknown.
    virtual bool GetMouse(int32_t& x, int32_t& y) = 0;
    virtual void SetMouse(int32_t x, int32_t y) = 0;

    // The next waiting event; false when there is none.
    virtual bool PollEvent(THostEvent& event) = 0;
    // Blocks until an event arrives or timeoutMs pass.
    virtual void WaitEvent(uint32_t timeoutMs) = 0;

    // Asynchronous key state, by vk code.
    virtual bool IsKeyDown(int key) = 0;
};

// How the SDL window shows the board: through an SDL renderer (scaled by the GL driver
// when it is hardware), or drawn straight into the window's surface.
enum class TPresentPath { Auto, Renderer, Surface };

// SDL2 window and events; raises Exception when SDL's video cannot start, and when SDL
// could only fall back to its "offscreen" or "dummy" driver without SDL_VIDEODRIVER asking
// for it (there is no display to show the game on). Auto takes the renderer when the
// machine's GL driver is hardware, the window surface otherwise.
std::unique_ptr<TDisplayHost> CreateSdlHost(TPresentPath path = TPresentPath::Auto);

// The logical output (the client area asked for, or the 640x480 full-screen output) fitted
// into a window of its real size: scaled with its aspect kept and centred.
struct TOutputBox {
    TRect Box;
    int32_t LogicalW = 1, LogicalH = 1;
    // A rectangle of the logical output on the window.
    TRect Map(const TRect& r) const;
    // A window position in logical coordinates, and back.
    void ToLogical(int32_t& x, int32_t& y) const;
    void FromLogical(int32_t& x, int32_t& y) const;
};
TOutputBox FitOutput(int32_t width, int32_t height, int32_t logicalW, int32_t logicalH);

}  // namespace platform
