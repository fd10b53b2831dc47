// A host that passes everything on to another and lets its owner watch each poll and each
// presented board (before it is shown): benchmarks time frames with it, whole-program tests
// drive the real window with it.
#pragma once

#include <functional>
#include <memory>

#include "platform/Host.h"

namespace platform {

class TObservedHost : public TDisplayHost {
public:
    explicit TObservedHost(std::unique_ptr<TDisplayHost> inner) : Inner(std::move(inner)) {}

    std::function<void()> OnPoll;
    std::function<void(const uint16_t* pixels, int32_t width, int32_t height, const TRect& dest)> OnPresent;
    TDisplayHost& InnerHost() { return *Inner; }

    void Open(const std::string& caption) override { Inner->Open(caption); }
    void SetCaption(const std::string& caption) override { Inner->SetCaption(caption); }
    bool SetFullScreen(bool fullScreen) override { return Inner->SetFullScreen(fullScreen); }
    void SetClientSize(int32_t width, int32_t height) override { Inner->SetClientSize(width, height); }
    void Present(const uint16_t* pixels, int32_t width, int32_t height, const TRect& dest) override
    {
        if (OnPresent)
            OnPresent(pixels, width, height, dest);
        Inner->Present(pixels, width, height, dest);
    }
    void SetMovieFrame(const uint32_t* pixels, int32_t width, int32_t height, const TRect& dest) override
    {
        Inner->SetMovieFrame(pixels, width, height, dest);
    }
    void SetCursorVisible(bool visible) override { Inner->SetCursorVisible(visible); }
    int BitsPerPixel() override { return Inner->BitsPerPixel(); }
    bool GetMouse(int32_t& x, int32_t& y) override { return Inner->GetMouse(x, y); }
    void SetMouse(int32_t x, int32_t y) override { Inner->SetMouse(x, y); }
    bool PollEvent(THostEvent& event) override
    {
        if (OnPoll)
            OnPoll();
        return Inner->PollEvent(event);
    }
    void WaitEvent(uint32_t timeoutMs) override { Inner->WaitEvent(timeoutMs); }
    bool IsKeyDown(int key) override { return Inner->IsKeyDown(key); }

private:
    std::unique_ptr<TDisplayHost> Inner;
};

struct TPlatform;
// Puts an observed host around the services' host, before they are installed (the
// application object is made anew over it).
TObservedHost& ObserveHost(TPlatform& services);

}  // namespace platform
