// A host with no window: keys are set by the test, events are queued by it, every present
// is counted and the last board kept.
#pragma once

#include <bitset>
#include <deque>
#include <functional>
#include <vector>

#include "platform/Host.h"

namespace platform {

class TNullHost : public TDisplayHost {
public:
    void Open(const std::string& caption) override
    {
        Opened = true;
        Caption = caption;
    }
    void SetCaption(const std::string& caption) override { Caption = caption; }
    bool SetFullScreen(bool fullScreen) override
    {
        FullScreen = fullScreen;
        ++ModeSwitches;
        return true;
    }
    void SetClientSize(int32_t width, int32_t height) override
    {
        ClientWidth = width;
        ClientHeight = height;
    }
    void Present(const uint16_t* pixels, int32_t width, int32_t height, const TRect& dest) override;
    void SetMovieFrame(const uint32_t* pixels, int32_t width, int32_t height, const TRect& dest) override
    {
        if (pixels) {
            ++MovieFrames;
            MovieDest = dest;
            LastMovieFrame.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
        } else {
            MovieDest = {};
        }
    }
    void SetCursorVisible(bool visible) override { CursorVisible = visible; }
    int BitsPerPixel() override { return Bits; }
    bool GetMouse(int32_t& x, int32_t& y) override
    {
        x = MouseX;
        y = MouseY;
        return true;
    }
    void SetMouse(int32_t x, int32_t y) override
    {
        MouseX = x;
        MouseY = y;
    }
    bool PollEvent(THostEvent& event) override;
    void WaitEvent(uint32_t timeoutMs) override;
    bool IsKeyDown(int key) override { return key >= 0 && key < 256 && Keys[static_cast<size_t>(key)]; }

    // Test controls.
    void SetKey(int key, bool down) { Keys[static_cast<size_t>(key & 255)] = down; }
    void Queue(const THostEvent& event) { Events.push_back(event); }
    // Called on every poll that finds the queue empty, before answering; tests drive
    // time and input from here.
    std::function<void()> OnPoll;
    // Called by WaitEvent; by default it does nothing.
    std::function<void(uint32_t)> OnWait;

    std::string Caption;
    bool Opened = false;
    bool FullScreen = false;
    int ModeSwitches = 0;
    int32_t ClientWidth = 0, ClientHeight = 0;
    bool CursorVisible = true;
    int Bits = 32;
    int32_t MouseX = 0, MouseY = 0;
    int Presents = 0;
    TRect LastDest;
    int MovieFrames = 0;
    TRect MovieDest;
    std::vector<uint32_t> LastMovieFrame;
    std::vector<uint16_t> LastBoard;

private:
    std::bitset<256> Keys;
    std::deque<THostEvent> Events;
};

}  // namespace platform
