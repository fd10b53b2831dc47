// The size an SDL window really has on an X server. Without a window manager, nothing
// gives a window the size that desktop full screen asks for, while SDL reports that size.
// Apart from the other SDL files: Xlib's macros clash with our names.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include "platform/sdl/SdlX11.h"

namespace platform {

bool X11WindowSize(SDL_Window* window, int& width, int& height)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    // SDL has loaded Xlib itself; it is asked, never loaded, here.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib)
        return false;
    using TGetAttributes = Status (*)(Display*, Window, XWindowAttributes*);
    auto get = reinterpret_cast<TGetAttributes>(dlsym(xlib, "XGetWindowAttributes"));
    XWindowAttributes attributes{};
    const bool known = get && get(info.info.x11.display, info.info.x11.window, &attributes) != 0;
    dlclose(xlib);
    if (!known || attributes.width <= 0 || attributes.height <= 0)
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

}  // namespace platform
