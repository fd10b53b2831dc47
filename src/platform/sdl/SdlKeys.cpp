/*
 * Maps SDL scancodes to vk codes and compares vk codes with allowance for left and right
 * modifiers. Both functions are stateless, so the window's events and the input sampling get the
 * same answers from them.
 */
#include "platform/sdl/SdlKeys.h"

#include "platform/Keys.h"

namespace platform {

int ScancodeToKey(SDL_Scancode code)
{
    // Letters are consecutive in SDL, so the offset carries over: C is 2 past A and becomes KeyA +
    // 2.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return vk::KeyA + (code - SDL_SCANCODE_A);
    // SDL places 0 after 9, not before 1, so 0 needs its own test. Here 3 gives Key0 + 1 + 2.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return vk::Key0 + 1 + (code - SDL_SCANCODE_1);
    if (code == SDL_SCANCODE_0)
        return vk::Key0;
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return vk::F1 + (code - SDL_SCANCODE_F1);
    // The keypad has the same order, with its 0 handled in the switch below.
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
        return vk::Numpad0 + 1 + (code - SDL_SCANCODE_KP_1);
    switch (code) {
    case SDL_SCANCODE_KP_0: return vk::Numpad0;
    case SDL_SCANCODE_RETURN: return vk::Return;
    // Shares a code with the main Return key, so callers cannot tell the two apart.
    case SDL_SCANCODE_KP_ENTER: return vk::Return;
    case SDL_SCANCODE_ESCAPE: return vk::Escape;
    case SDL_SCANCODE_BACKSPACE: return vk::Back;
    case SDL_SCANCODE_TAB: return vk::Tab;
    case SDL_SCANCODE_SPACE: return vk::Space;
    case SDL_SCANCODE_LEFT: return vk::Left;
    case SDL_SCANCODE_RIGHT: return vk::Right;
    case SDL_SCANCODE_UP: return vk::Up;
    case SDL_SCANCODE_DOWN: return vk::Down;
    case SDL_SCANCODE_INSERT: return vk::Insert;
    case SDL_SCANCODE_DELETE: return vk::Delete;
    case SDL_SCANCODE_HOME: return vk::Home;
    case SDL_SCANCODE_END: return vk::End;
    case SDL_SCANCODE_PAGEUP: return vk::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return vk::PageDown;
    // Modifiers keep their side here; KeyMatches relates them to the generic codes.
    case SDL_SCANCODE_LSHIFT: return vk::LShift;
    case SDL_SCANCODE_RSHIFT: return vk::RShift;
    case SDL_SCANCODE_LCTRL: return vk::LControl;
    case SDL_SCANCODE_RCTRL: return vk::RControl;
    case SDL_SCANCODE_LALT: return vk::LMenu;
    case SDL_SCANCODE_RALT: return vk::RMenu;
    case SDL_SCANCODE_KP_MULTIPLY: return vk::Multiply;
    case SDL_SCANCODE_KP_PLUS: return vk::Add;
    case SDL_SCANCODE_KP_MINUS: return vk::Subtract;
    case SDL_SCANCODE_KP_DIVIDE: return vk::Divide;
    case SDL_SCANCODE_KP_PERIOD: return vk::Decimal;
    case SDL_SCANCODE_EQUALS: return vk::OemPlus;
    case SDL_SCANCODE_MINUS: return vk::OemMinus;
    case SDL_SCANCODE_PERIOD: return vk::OemPeriod;
    case SDL_SCANCODE_COMMA: return vk::OemComma;
    default: return 0;
    }
}
bool KeyMatches(int actual, int wanted)
{
    if (actual == wanted)
        return true;
    // The match works one way: wanting Shift accepts LShift, but wanting LShift does not accept
    // Shift.
    switch (wanted) {
    case vk::Shift: return actual == vk::LShift || actual == vk::RShift;
    case vk::Control: return actual == vk::LControl || actual == vk::RControl;
    case vk::Menu: return actual == vk::LMenu || actual == vk::RMenu;
    default: return false;
    }
}

}  // namespace platform
