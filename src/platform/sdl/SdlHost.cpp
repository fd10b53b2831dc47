// The window, its events and the keyboard over SDL2.
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/SysUtils.h"
#include "platform/Host.h"
#include "platform/Keys.h"
#include "platform/MessageBox.h"
#include "platform/sdl/SdlKeys.h"
#include "platform/sdl/SdlX11.h"

namespace platform {

namespace {

constexpr int kFullWidth = 640;
constexpr int kFullHeight = 480;

// A variable set to the empty string counts as not set.
bool EnvSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// True when the X server offers direct rendering (DRI3 or DRI2): Xvfb and remote displays
// do not, and GL there runs on the processor.
bool XServerRendersDirect()
{
    // SDL has loaded Xlib itself; it is asked, never loaded, here.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    // Without Xlib in the process there is no X connection to ask about, so the answer is no.
    if (!xlib)
        return false;
    using TOpen = void* (*)(const char*);
    using TClose = int (*)(void*);
    using TQuery = int (*)(void*, const char*, int*, int*, int*);
    auto open = reinterpret_cast<TOpen>(dlsym(xlib, "XOpenDisplay"));
    auto close = reinterpret_cast<TClose>(dlsym(xlib, "XCloseDisplay"));
    auto query = reinterpret_cast<TQuery>(dlsym(xlib, "XQueryExtension"));
    bool direct = false;
    if (open && close && query) {
        // This is a second, short connection to the display named by DISPLAY, apart from SDL's
        // own.
        if (void* display = open(nullptr)) {
            int opcode = 0, event = 0, error = 0;
            direct = query(display, "DRI3", &opcode, &event, &error) || query(display, "DRI2", &opcode, &event, &error);
            close(display);
        }
    }
    // Gives back the reference that dlopen adds even with RTLD_NOLOAD; SDL's own reference keeps
    // the library loaded.
    dlclose(xlib);
    return direct;
}

// Whether the GL driver SDL's renderer would get is hardware. It is told without creating
// a GL context, since a software driver's context alone costs threads, memory and time.
bool HardwareGl()
{
    // The value "0" does not ask for software, so the tests below still decide.
    if (const char* soft = std::getenv("LIBGL_ALWAYS_SOFTWARE"); soft && *soft && std::strcmp(soft, "0") != 0)
        return false;
    bool renderNode = false;
    // With an error code, a missing /dev/dri gives an empty loop instead of an exception.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ignored))
        if (entry.path().filename().string().rfind("renderD", 0) == 0)
            renderNode = true;
    if (!renderNode)
        return false;
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "x11")
        return XServerRendersDirect();
    // Under any other driver the answer is no, and Auto then takes the window surface.
    return driver == "wayland" || driver == "kmsdrm";
}

// RGB565 to a pixel of the output's format, the low bits filled from the high ones so
// that white stays white.
struct TWidenTable {
    // One entry per RGB565 value, 256 KB in all, so that converting a pixel is a single lookup.
    std::vector<uint32_t> Values = std::vector<uint32_t>(65536);
    // The SDL format the table was last built for; 0 means not built yet. Both ways of presenting
    // compare it before using Values.
    uint32_t Format = 0;
    void Build(const SDL_PixelFormat* format)
    {
        for (uint32_t c = 0; c < 65536; ++c) {
            const uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
            // Red 31 becomes 248 | 7 = 255 and red 16 becomes 128 | 4 = 132; green 63 becomes 252
            // | 3 = 255.
            const auto r8 = static_cast<Uint8>(r << 3 | r >> 2), g8 = static_cast<Uint8>(g << 2 | g >> 4),
                       b8 = static_cast<Uint8>(b << 3 | b >> 2);
            Values[c] = format ? SDL_MapRGB(format, r8, g8, b8) : (uint32_t{r8} << 16) | (uint32_t{g8} << 8) | b8;
        }
        Format = format ? format->format : uint32_t{SDL_PIXELFORMAT_XRGB8888};
    }
};

// Nearest-neighbour stretch of a width x height picture into dest of an output of
// outW x outH pixels (rows of pitch bytes), each source pixel converted by convert.
// Rows that repeat the one above are copied.
template <typename TOut, typename TIn, typename TConvert>
void StretchInto(uint8_t* out, int pitch, int32_t outW, int32_t outH, const TRect& dest, const TIn* src, int32_t width,
                 int32_t height, TConvert convert)
{
    const int32_t dw = dest.Width(), dh = dest.Height();
    if (dw <= 0 || dh <= 0 || width <= 0 || height <= 0)
        return;
    // Only the loop bounds are clipped to the output. Source positions are still reckoned from the
    // whole dest, so a picture partly outside is cut off, not squeezed.
    const int32_t x0 = std::max(dest.Left, 0), x1 = std::min(dest.Right, outW);
    const int32_t y0 = std::max(dest.Top, 0), y1 = std::min(dest.Bottom, outH);
    if (x0 >= x1 || y0 >= y1)
        return;
    // The short cut writes all 2 * width pixels of a row, so it needs the full width of dest to be
    // inside the output.
    const bool doubled = dw == 2 * width && x0 == dest.Left && x1 == dest.Right;
    std::vector<int32_t> columns;
    if (!doubled) {
        columns.resize(static_cast<size_t>(x1 - x0));
        // Source columns are worked out once for all rows. From 640 to 960 pixels, output columns
        // 0, 1, 2, 3 read source columns 0, 0, 1, 2.
        for (int32_t x = x0; x < x1; ++x)
            columns[static_cast<size_t>(x - x0)] =
                static_cast<int32_t>(int64_t{x - dest.Left} * width / dw);
    }
    // No source row is -1, so the first row drawn is always converted and never copied from a row
    // above dest.
    int32_t lastRow = -1;
    for (int32_t y = y0; y < y1; ++y) {
        TOut* row = reinterpret_cast<TOut*>(out + static_cast<ptrdiff_t>(y) * pitch) + x0;
        const auto sy = static_cast<int32_t>(int64_t{y - dest.Top} * height / dh);
        if (sy == lastRow) {
            // The row above is copied as already converted, which spares the lookups: at double
            // height, every second row.
            std::memcpy(row, reinterpret_cast<TOut*>(out + static_cast<ptrdiff_t>(y - 1) * pitch) + x0,
                        static_cast<size_t>(x1 - x0) * sizeof(TOut));
            continue;
        }
        lastRow = sy;
        const TIn* line = src + static_cast<ptrdiff_t>(sy) * width;
        if (doubled) {
            for (int32_t x = 0; x < width; ++x)
                row[2 * x] = row[2 * x + 1] = static_cast<TOut>(convert(line[x]));
        } else {
            for (size_t x = 0; x < columns.size(); ++x)
                row[x] = static_cast<TOut>(convert(line[columns[x]]));
        }
    }
}

// Fills every row of the output outside dest with 0 (black in the formats used here).
template <typename TOut>
void ClearAround(uint8_t* out, int pitch, int32_t outW, int32_t outH, const TRect& dest)
{
    // The right edge is clamped to no less than the left, and the bottom to no less than the top,
    // so no length below goes negative, even when dest lies wholly outside.
    const int32_t x0 = std::clamp(dest.Left, 0, outW), x1 = std::clamp(dest.Right, x0, outW);
    const int32_t y0 = std::clamp(dest.Top, 0, outH), y1 = std::clamp(dest.Bottom, y0, outH);
    for (int32_t y = 0; y < outH; ++y) {
        TOut* row = reinterpret_cast<TOut*>(out + static_cast<ptrdiff_t>(y) * pitch);
        if (y < y0 || y >= y1) {
            std::memset(row, 0, static_cast<size_t>(outW) * sizeof(TOut));
        } else {
            std::memset(row, 0, static_cast<size_t>(x0) * sizeof(TOut));
            std::memset(row + x1, 0, static_cast<size_t>(outW - x1) * sizeof(TOut));
        }
    }
}

// Keeps the top 5, 6 and 5 bits of red, green and blue: 0xFF8040 gives 0xF800 | 0x0400 | 0x0008 =
// 0xFC08.
uint16_t PackRgb565(uint32_t xrgb)
{
    return static_cast<uint16_t>(((xrgb >> 8) & 0xF800) | ((xrgb >> 5) & 0x07E0) | ((xrgb >> 3) & 0x001F));
}

// Shows the board in one SDL window by one of two paths, settled in Open: a renderer that scales
// textures, or the window's own surface, filled pixel by pixel. Until Open has made the window,
// the methods that need it return early or give a default. Both paths and the mouse methods place
// the picture through Fit, so that what is drawn and where the mouse points agree.
class TSdlHost : public TDisplayHost {
public:
    explicit TSdlHost(TPresentPath path) : Path(path) {}

    ~TSdlHost() override
    {
        // Textures belong to the renderer and the renderer to the window, so they go in that
        // order; destroying the renderer first would free the textures with it.
        if (Texture)
            SDL_DestroyTexture(Texture);
        if (MovieTexture)
            SDL_DestroyTexture(MovieTexture);
        if (Renderer)
            SDL_DestroyRenderer(Renderer);
        if (Window)
            SDL_DestroyWindow(Window);
        if (VideoStarted)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void Open(const std::string& caption) override
    {
        // A second call changes nothing, not even the caption.
        if (Window)
            return;
        // Asks for nearest-pixel scaling. SDL reads the hint when a texture is created, so it has
        // to be set before the first one.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw Exception(std::string("SDL Error(") + SDL_GetError() + ")");
        // Set before the checks that follow, so that the destructor shuts video down even when one
        // of them throws.
        VideoStarted = true;
        // Without a display SDL falls back to a driver that shows nothing: the game would
        // run unseen for ever.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        // A driver named in SDL_VIDEODRIVER is accepted, even one that shows nothing, since it was
        // asked for.
        if ((driver == "offscreen" || driver == "dummy") && !EnvSet("SDL_VIDEODRIVER"))
            throw Exception("No display to show the game on (SDL found only its \"" + driver +
                            "\" video driver): set DISPLAY, or SDL_VIDEODRIVER to ask for a driver");
        // Created hidden and shown at the end, once the way of presenting is settled.
        Window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kFullWidth,
                                  kFullHeight, SDL_WINDOW_HIDDEN);
        if (!Window)
            throw Exception(std::string("SDL Error(") + SDL_GetError() + ")");
        // A path given to the constructor stands; the environment and the hardware are consulted
        // just for Auto.
        if (Path == TPresentPath::Auto) {
            // SDL_RENDER_DRIVER names the renderer to use; "software" is the window surface.
            if (const char* asked = std::getenv("SDL_RENDER_DRIVER"); asked && *asked)
                Path = std::strcmp(asked, "software") == 0 ? TPresentPath::Surface : TPresentPath::Renderer;
            else
                Path = HardwareGl() ? TPresentPath::Renderer : TPresentPath::Surface;
        }
        if (Path == TPresentPath::Renderer) {
            Renderer = SDL_CreateRenderer(Window, -1, 0);
            if (!Renderer)
                throw Exception(std::string("SDL Error(") + SDL_GetError() + ")");
            SDL_RendererInfo info{};
            // Comparing six letters takes in SDL's "opengl", "opengles" and "opengles2" renderers
            // alike.
            OutputFromBottom = SDL_GetRendererInfo(Renderer, &info) == 0 && info.name &&
                               std::strncmp(info.name, "opengl", 6) == 0;
        } else {
            // The window's own frame buffer, not one that SDL keeps in a renderer.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        SDL_ShowWindow(Window);
    }

    void SetCaption(const std::string& caption) override
    {
        if (Window)
            SDL_SetWindowTitle(Window, caption.c_str());
    }

    bool SetFullScreen(bool fullScreen) override
    {
        if (!Window)
            return false;
        // The desktop's resolution is kept and the picture scaled to it. FullScreen changes only
        // after SDL has agreed, because Fit chooses the logical size by it.
        if (SDL_SetWindowFullscreen(Window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            return false;
        FullScreen = fullScreen;
        RealKnown = false;
        return true;
    }

    void SetClientSize(int32_t width, int32_t height) override
    {
        // Full screen ignores a new client size and does not remember it for later.
        if (!Window || FullScreen)
            return;
        ClientWidth = width;
        ClientHeight = height;
        RealKnown = false;
        SDL_SetWindowSize(Window, width, height);
        SDL_SetWindowPosition(Window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }

    void Present(const uint16_t* pixels, int32_t width, int32_t height, const TRect& dest) override
    {
        // Renderer is set only on the renderer path, so it tells the two paths apart. Before Open
        // neither pointer is set and the board is dropped.
        if (Renderer)
            PresentRendered(pixels, width, height, dest);
        else if (Window)
            PresentOnSurface(pixels, width, height, dest);
    }

    void SetMovieFrame(const uint32_t* pixels, int32_t width, int32_t height, const TRect& dest) override
    {
        // An empty rectangle hides the movie: both ways of presenting test its width and height.
        // The texture stays, ready for the next movie of the same size.
        MovieDest = pixels ? dest : TRect{};
        if (!pixels) {
            MoviePixels.clear();
            return;
        }
        if (!Renderer) {
            // The surface path draws the movie at each Present, which may come after the caller
            // has reused its buffer, so it keeps a copy.
            MoviePixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
            MovieWidth = width;
            MovieHeight = height;
            return;
        }
        // The texture is kept from frame to frame and made anew only for another size. If that
        // fails it is null: presenting leaves the movie out, and the next frame tries again.
        if (!MovieTexture || MovieWidth != width || MovieHeight != height) {
            if (MovieTexture)
                SDL_DestroyTexture(MovieTexture);
            MovieTexture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
            MovieWidth = width;
            MovieHeight = height;
            if (!MovieTexture)
                return;
        }
        SDL_UpdateTexture(MovieTexture, nullptr, pixels, width * 4);
    }

    void SetCursorVisible(bool visible) override
    {
        if (VideoStarted)
            SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }

    int BitsPerPixel() override
    {
        if (!Window)
            return 32;
        const Uint32 format = SDL_GetWindowPixelFormat(Window);
        const int bits = static_cast<int>(SDL_BITSPERPIXEL(format));
        // An unknown pixel format has 0 bits and is reported as 32, as is a window not yet open.
        return bits > 0 ? bits : 32;
    }

    bool GetMouse(int32_t& x, int32_t& y) override
    {
        if (!Window)
            return false;
        int wx = 0, wy = 0;
        SDL_GetMouseState(&wx, &wy);
        x = wx;
        y = wy;
        // SDL gives window pixels, while the caller works in the logical picture. Over the black
        // border the result may lie outside that picture.
        WindowBox().ToLogical(x, y);
        return true;
    }

    void SetMouse(int32_t x, int32_t y) override
    {
        // Without the input focus the pointer is left alone, so that it is not pulled away from
        // another program.
        if (!Window || !(SDL_GetWindowFlags(Window) & SDL_WINDOW_INPUT_FOCUS))
            return;
        WindowBox().FromLogical(x, y);
        SDL_WarpMouseInWindow(Window, x, y);
    }

    bool PollEvent(THostEvent& event) override
    {
        if (!VideoStarted)
            return false;
        SDL_Event e;
        // Events that Translate has no use for are skipped here, so false means that the queue has
        // run empty.
        while (SDL_PollEvent(&e)) {
            if (Translate(e, event))
                return true;
        }
        return false;
    }

    void WaitEvent(uint32_t timeoutMs) override
    {
        if (VideoStarted)
            SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs));
        else
            SDL_Delay(timeoutMs);
    }

    bool IsKeyDown(int key) override
    {
        if (!VideoStarted)
            return false;
        // Brings the key state up to date. The events gathered stay queued for PollEvent.
        SDL_PumpEvents();
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        // The search runs over all scancodes, since more than one may match the key asked for.
        for (int code = 0; code < count; ++code)
            if (state[code] && KeyMatches(ScancodeToKey(static_cast<SDL_Scancode>(code)), key))
                return true;
        return false;
    }

private:
    // The logical output on an output of width x height pixels.
    TOutputBox Fit(int w, int h) const
    {
        // Full screen always holds a 640 x 480 picture, while a window uses the client size last
        // set.
        return FullScreen ? FitOutput(w, h, kFullWidth, kFullHeight) : FitOutput(w, h, ClientWidth, ClientHeight);
    }

    // The window's size as the display has it, which SDL's may not be (desktop full
    // screen without a window manager), within limit x limitH pixels.
    void RealSize(int& w, int& h, int limitW, int limitH) const
    {
        // Asked of the server again only after a change of mode or size.
        if (!RealKnown) {
            // Set even when no size is found. The zeros then make the limits the answer, without
            // asking again for each frame.
            RealKnown = true;
            RealW = RealH = 0;
            X11WindowSize(Window, RealW, RealH);
        }
        // An output 1920 wide on a window really 1280 wide gives 1280; the result never exceeds
        // the limit.
        w = RealW > 0 ? std::min(RealW, limitW) : limitW;
        h = RealH > 0 ? std::min(RealH, limitH) : limitH;
    }

    TOutputBox WindowBox() const
    {
        int w = 0, h = 0;
        SDL_GetWindowSize(Window, &w, &h);
        // The size goes in twice: by value as the limits and by reference for the result, so
        // writing the result leaves the limits as they were.
        RealSize(w, h, w, h);
        return Fit(w, h);
    }

    void PresentRendered(const uint16_t* pixels, int32_t width, int32_t height, const TRect& dest)
    {
        // The recorded size changes only after the texture is made; after a failure Texture is
        // null, so the next frame tries again.
        if (!Texture || TextureWidth != width || TextureHeight != height) {
            if (Texture)
                SDL_DestroyTexture(Texture);
            Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
            if (!Texture)
                return;
            TextureWidth = width;
            TextureHeight = height;
        }
        if (Widen.Format != SDL_PIXELFORMAT_XRGB8888)
            Widen.Build(nullptr);
        // The board is widened to 32 bits here, so that the renderer scales within one
        // pixel format (its fast path) instead of converting every output pixel.
        void* target = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(Texture, nullptr, &target, &pitch) != 0)
            return;
        // A locked texture does not promise its old contents, so all of it is written: dest is the
        // whole texture at its own size, and this step converts without scaling.
        StretchInto<uint32_t>(static_cast<uint8_t*>(target), pitch, width, height, {0, 0, width, height}, pixels, width,
                              height, [this](uint16_t c) { return Widen.Values[c]; });
        SDL_UnlockTexture(Texture);
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(Renderer, &ow, &oh);
        int realW = 0, realH = 0;
        RealSize(realW, realH, ow, oh);
        TOutputBox box = Fit(realW, realH);
        // An output larger than the window really is shows only part of itself: GL counts
        // its rows from the bottom, so the window shows the output's last rows.
        if (OutputFromBottom) {
            // With an output 1080 rows high and a window showing 1000, the box moves down by 80
            // rows. When the two agree, nothing moves.
            box.Box.Top += oh - realH;
            box.Box.Bottom += oh - realH;
        }
        SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
        // Clears the whole output, which leaves the borders around the box black.
        SDL_RenderClear(Renderer);
        const TRect to = box.Map(dest);
        const SDL_Rect rect{to.Left, to.Top, to.Width(), to.Height()};
        SDL_RenderCopy(Renderer, Texture, nullptr, &rect);
        // Drawn after the board, so that the movie lies on top of it.
        if (MovieTexture && MovieDest.Width() > 0 && MovieDest.Height() > 0) {
            const TRect m = box.Map(MovieDest);
            const SDL_Rect movie{m.Left, m.Top, m.Width(), m.Height()};
            SDL_RenderCopy(Renderer, MovieTexture, nullptr, &movie);
        }
        SDL_RenderPresent(Renderer);
    }

    void PresentOnSurface(const uint16_t* pixels, int32_t width, int32_t height, const TRect& dest)
    {
        // Asked for at each frame, because SDL replaces the surface when the window changes size.
        SDL_Surface* surface = SDL_GetWindowSurface(Window);
        if (!surface)
            return;
        const int bytes = surface->format->BytesPerPixel;
        // The drawing below exists for 2-byte and 4-byte pixels; with any other size nothing is
        // shown.
        if (bytes != 2 && bytes != 4)
            return;
        // The table follows the surface's format and is rebuilt only when that changes.
        if (Widen.Format != surface->format->format)
            Widen.Build(surface->format);
        int realW = 0, realH = 0;
        RealSize(realW, realH, surface->w, surface->h);
        const TOutputBox box = Fit(realW, realH);
        const TRect to = box.Map(dest);
        // This is the last early return, so once the surface is locked the code always reaches the
        // unlock.
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
            return;
        auto* out = static_cast<uint8_t*>(surface->pixels);
        const auto widen = [this](uint16_t c) { return Widen.Values[c]; };
        const bool movie = !MoviePixels.empty() && MovieDest.Width() > 0 && MovieDest.Height() > 0;
        const TRect movieTo = box.Map(MovieDest);
        if (bytes == 4) {
            ClearAround<uint32_t>(out, surface->pitch, surface->w, surface->h, to);
            StretchInto<uint32_t>(out, surface->pitch, surface->w, surface->h, to, pixels, width, height, widen);
            // Movie pixels are packed to RGB565 and go through the same table as the board, which
            // puts them in the surface's format at the cost of their low colour bits.
            if (movie)
                StretchInto<uint32_t>(out, surface->pitch, surface->w, surface->h, movieTo, MoviePixels.data(),
                                      MovieWidth, MovieHeight, [&](uint32_t c) { return widen(PackRgb565(c)); });
        } else {
            ClearAround<uint16_t>(out, surface->pitch, surface->w, surface->h, to);
            StretchInto<uint16_t>(out, surface->pitch, surface->w, surface->h, to, pixels, width, height, widen);
            if (movie)
                StretchInto<uint16_t>(out, surface->pitch, surface->w, surface->h, movieTo, MoviePixels.data(),
                                      MovieWidth, MovieHeight, [&](uint32_t c) { return widen(PackRgb565(c)); });
        }
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(Window);
    }

    // Fills event and returns true for what the program handles; on false the caller moves on to
    // the next SDL event.
    bool Translate(const SDL_Event& e, THostEvent& event)
    {
        switch (e.type) {
        case SDL_QUIT:
            // The whole event is replaced, so no key or modifier of an earlier one remains.
            event = {THostEvent::Close};
            return true;
        case SDL_WINDOWEVENT:
            // The cached size is dropped even though a size change itself is not passed on.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                RealKnown = false;
            switch (e.window.event) {
            // SDL also sends SDL_QUIT when its last window is closed, so one click may arrive as
            // two Close events.
            case SDL_WINDOWEVENT_CLOSE: event = {THostEvent::Close}; return true;
            case SDL_WINDOWEVENT_FOCUS_GAINED: event = {THostEvent::Activate}; return true;
            case SDL_WINDOWEVENT_FOCUS_LOST: event = {THostEvent::Deactivate}; return true;
            case SDL_WINDOWEVENT_EXPOSED: event = {THostEvent::Expose}; return true;
            default: return false;
            }
        case SDL_KEYDOWN: {
            const Uint16 mod = e.key.keysym.mod;
            event = {THostEvent::KeyDown};
            event.Key = ScancodeToKey(e.key.keysym.scancode);
            event.Alt = (mod & KMOD_ALT) != 0;
            event.Shift = (mod & KMOD_SHIFT) != 0;
            event.Ctrl = (mod & KMOD_CTRL) != 0;
            if (event.Key == vk::F4 && event.Alt) {
                // Alt+F4 closes the window, as the system's own shortcut does.
                event = {THostEvent::Close};
            }
            // Key 0 stands for a key without a code here, and such presses are dropped.
            return event.Type == THostEvent::Close || event.Key != 0;
        }
        default:
            return false;
        }
    }

    // Auto only until Open, which replaces it with the path taken.
    TPresentPath Path;
    SDL_Window* Window = nullptr;
    SDL_Renderer* Renderer = nullptr;
    SDL_Texture* Texture = nullptr;
    int32_t TextureWidth = 0, TextureHeight = 0;
    SDL_Texture* MovieTexture = nullptr;
    int32_t MovieWidth = 0, MovieHeight = 0;
    std::vector<uint32_t> MoviePixels;  // the window-surface path draws the movie itself
    // In logical coordinates, like the board's dest; empty while no movie is shown.
    TRect MovieDest;
    bool VideoStarted = false;
    bool FullScreen = false;
    int32_t ClientWidth = kFullWidth, ClientHeight = kFullHeight;
    // Mutable together with RealW and RealH, because const methods fill this cache on demand.
    mutable bool RealKnown = false;
    // The renderer draws with GL, whose rows count from the bottom of the window.
    bool OutputFromBottom = false;
    mutable int RealW = 0, RealH = 0;
    TWidenTable Widen;
};

class TSdlMessageBox : public TMessageBoxService {
public:
    void Show(const std::string& caption, const std::string& text, TMessageIcon icon) override
    {
        // Any icon other than Error is shown as information. The box has no parent window, so it
        // can appear before the window exists.
        const Uint32 flags = icon == TMessageIcon::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
        // The text is on standard error already (TApplication::ShowError).
        SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr);
    }
};

}  // namespace

std::unique_ptr<TDisplayHost> CreateSdlHost(TPresentPath path)
{
    // The constructor just stores the path and calls nothing in SDL, so a missing display shows up
    // in Open, not here.
    return std::make_unique<TSdlHost>(path);
}

std::unique_ptr<TMessageBoxService> CreateSdlMessageBox()
{
    return std::make_unique<TSdlMessageBox>();
}

}  // namespace platform
