// X11 facts about an SDL window that SDL itself does not tell.
#pragma once

struct SDL_Window;

namespace platform {

// The window's size on the X server; false when it is no X11 window.
bool X11WindowSize(SDL_Window* window, int& width, int& height);

}  // namespace platform
