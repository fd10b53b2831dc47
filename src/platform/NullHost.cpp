/*
 * Keeps a copy of the last board and hands out queued events in order, with callbacks that let a
 * test act on polls and waits.
 */
#include "platform/NullHost.h"

namespace platform {

void TNullHost::Present(const uint16_t* pixels, int32_t width, int32_t height, const TRect& dest)
{
    ++Presents;
    LastDest = dest;
    LastBoard.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
}

bool TNullHost::PollEvent(THostEvent& event)
{
    if (Events.empty() && OnPoll)
        OnPoll();
    // Checked again because OnPoll may have queued an event.
    if (Events.empty())
        return false;
    event = Events.front();
    Events.pop_front();
    return true;
}

void TNullHost::WaitEvent(uint32_t timeoutMs)
{
    if (OnWait)
        OnWait(timeoutMs);
}

}  // namespace platform
