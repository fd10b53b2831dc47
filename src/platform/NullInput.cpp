/*
 * Answers key queries from a snapshot taken by Sample, so they stay the same until the next one,
 * and joystick queries from preset fields.
 */
#include "platform/Host.h"
#include "platform/Input.h"

namespace platform {

void TNullInput::Sample()
{
    ++Samples;
    Previous = Down;
    for (size_t key = 0; key < Down.size(); ++key)
        Down[key] = Host.IsKeyDown(static_cast<int>(key));
    // A tap is a change from up to down, so a held key taps once. Pending taps count for this
    // sample only.
    Taps = (Down & ~Previous) | PendingTaps;
    PendingTaps.reset();
}

bool TNullInput::KeyDown(int key) const
{
    return key >= 0 && key < 256 && Down[static_cast<size_t>(key)];
}

bool TNullInput::KeyTapped(int key) const
{
    return key >= 0 && key < 256 && Taps[static_cast<size_t>(key)];
}

bool TNullInput::JoystickCaps(uint32_t id, TJoystickCaps& caps)
{
    if (!JoystickPresent || id != 0)
        return false;
    caps = Caps;
    return true;
}

bool TNullInput::JoystickPosition(uint32_t id, TJoystickState& state)
{
    if (!JoystickPresent || !JoystickReadable || id != 0)
        return false;
    state = Joystick;
    return true;
}

}  // namespace platform
