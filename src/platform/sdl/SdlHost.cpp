// The window, its events and the keyboard over SDL2.
#include <SDL.h>

#include <cstdio>

#include "platform/SysUtils.h"
#include "platform/Host.h"
#include "platform/Keys.h"
#include "platform/MessageBox.h"
#include "platform/sdl/SdlKeys.h"

namespace platform {

namespace {

constexpr int kFullWidth = 640;
constexpr int kFullHeight = 480;

class TSdlHost : public TDisplayHost {
public:
    ~TSdlHost() override
    {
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
        if (Window)
            return;
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw Exception(std::string("SDL Error(") + SDL_GetError() + ")");
        VideoStarted = true;
        Window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kFullWidth,
                                  kFullHeight, SDL_WINDOW_HIDDEN);
        if (!Window)
            throw Exception(std::string("SDL Error(") + SDL_GetError() + ")");
        Renderer = SDL_CreateRenderer(Window, -1, 0);
        if (!Renderer)
            throw Exception(std::string("SDL Error(") + SDL_GetError() + ")");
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
        if (SDL_SetWindowFullscreen(Window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            return false;
        FullScreen = fullScreen;
        SDL_RenderSetLogicalSize(Renderer, fullScreen ? kFullWidth : 0, fullScreen ? kFullHeight : 0);
        return true;
    }

    void SetClientSize(int32_t width, int32_t height) override
    {
        if (!Window || FullScreen)
            return;
        SDL_SetWindowSize(Window, width, height);
        SDL_SetWindowPosition(Window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }

    void Present(const uint16_t* pixels, int32_t width, int32_t height, const TRect& dest) override
    {
        if (!Renderer)
            return;
        if (!Texture || TextureWidth != width || TextureHeight != height) {
            if (Texture)
                SDL_DestroyTexture(Texture);
            Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
            if (!Texture)
                return;
            TextureWidth = width;
            TextureHeight = height;
        }
        // The board is widened to 32 bits here, so that the renderer scales within one
        // pixel format (its fast path) instead of converting every output pixel.
        void* target = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(Texture, nullptr, &target, &pitch) != 0)
            return;
        for (int32_t y = 0; y < height; ++y) {
            const uint16_t* src = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
            uint32_t* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target) + static_cast<size_t>(y) * static_cast<size_t>(pitch));
            for (int32_t x = 0; x < width; ++x)
                dst[x] = Widen[src[x]];
        }
        SDL_UnlockTexture(Texture);
        SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
        SDL_RenderClear(Renderer);
        const SDL_Rect rect{dest.Left, dest.Top, dest.Width(), dest.Height()};
        SDL_RenderCopy(Renderer, Texture, nullptr, &rect);
        if (MovieTexture && MovieDest.Width() > 0 && MovieDest.Height() > 0) {
            const SDL_Rect movie{MovieDest.Left, MovieDest.Top, MovieDest.Width(), MovieDest.Height()};
            SDL_RenderCopy(Renderer, MovieTexture, nullptr, &movie);
        }
        SDL_RenderPresent(Renderer);
    }

    void SetMovieFrame(const uint32_t* pixels, int32_t width, int32_t height, const TRect& dest) override
    {
        MovieDest = pixels ? dest : TRect{};
        if (!Renderer || !pixels)
            return;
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
        return bits > 0 ? bits : 32;
    }

    bool GetMouse(int32_t& x, int32_t& y) override
    {
        if (!Window)
            return false;
        int wx = 0, wy = 0;
        SDL_GetMouseState(&wx, &wy);
        if (FullScreen) {
            float lx = 0, ly = 0;
            SDL_RenderWindowToLogical(Renderer, wx, wy, &lx, &ly);
            x = static_cast<int32_t>(lx);
            y = static_cast<int32_t>(ly);
        } else {
            x = wx;
            y = wy;
        }
        return true;
    }

    void SetMouse(int32_t x, int32_t y) override
    {
        if (!Window || !(SDL_GetWindowFlags(Window) & SDL_WINDOW_INPUT_FOCUS))
            return;
        int wx = x, wy = y;
        if (FullScreen)
            SDL_RenderLogicalToWindow(Renderer, static_cast<float>(x), static_cast<float>(y), &wx, &wy);
        SDL_WarpMouseInWindow(Window, wx, wy);
    }

    bool PollEvent(THostEvent& event) override
    {
        if (!VideoStarted)
            return false;
        SDL_Event e;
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
        SDL_PumpEvents();
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        for (int code = 0; code < count; ++code)
            if (state[code] && KeyMatches(ScancodeToKey(static_cast<SDL_Scancode>(code)), key))
                return true;
        return false;
    }

private:
    bool Translate(const SDL_Event& e, THostEvent& event)
    {
        switch (e.type) {
        case SDL_QUIT:
            event = {THostEvent::Close};
            return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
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
            return event.Type == THostEvent::Close || event.Key != 0;
        }
        default:
            return false;
        }
    }

    SDL_Window* Window = nullptr;
    SDL_Renderer* Renderer = nullptr;
    SDL_Texture* Texture = nullptr;
    int32_t TextureWidth = 0, TextureHeight = 0;
    SDL_Texture* MovieTexture = nullptr;
    int32_t MovieWidth = 0, MovieHeight = 0;
    TRect MovieDest;
    bool VideoStarted = false;
    bool FullScreen = false;
    // RGB565 to XRGB8888, the low bits filled from the high ones so that white stays white.
    static inline const struct TWidenTable {
        uint32_t Values[65536];
        TWidenTable()
        {
            for (uint32_t c = 0; c < 65536; ++c) {
                const uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
                Values[c] = ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
            }
        }
        uint32_t operator[](uint16_t c) const { return Values[c]; }
    } Widen{};
};

class TSdlMessageBox : public TMessageBoxService {
public:
    void Show(const std::string& caption, const std::string& text, TMessageIcon icon) override
    {
        const Uint32 flags = icon == TMessageIcon::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
        // The text is on standard error already (TApplication::ShowError).
        SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr);
    }
};

}  // namespace

std::unique_ptr<TDisplayHost> CreateSdlHost()
{
    return std::make_unique<TSdlHost>();
}

std::unique_ptr<TMessageBoxService> CreateSdlMessageBox()
{
    return std::make_unique<TSdlMessageBox>();
}

}  // namespace platform
