// SDL scancodes as vk codes, shared by the window's events and the input devices.
#pragma once

#include <SDL.h>

namespace platform {

// 0 for a scancode that has no vk code.
int ScancodeToKey(SDL_Scancode code);
// The generic Shift, Control and Menu codes stand for either side.
bool KeyMatches(int actual, int wanted);

}  // namespace platform
