// Keyboard table, mouse buttons, joysticks and game controllers over SDL2.
#include <SDL.h>

#include <bitset>
#include <cstdio>

#include "platform/Input.h"
#include "platform/Keys.h"
#include "platform/sdl/SdlKeys.h"

namespace platform {

namespace {

// Top of the unsigned axis range that AxisValue produces, so a resting stick reads near the
// middle, 32768.
constexpr uint32_t kAxisMax = 65535;

// Widens to 32 bits before shifting, so the sum is never negative when it becomes unsigned: -32768
// gives 0, 0 gives 32768 and 32767 gives 65535.
uint32_t AxisValue(Sint16 value)
{
    return static_cast<uint32_t>(static_cast<int32_t>(value) + 32768);
}

// Keys and mouse buttons are a snapshot: Sample rebuilds it, and the const queries answer from it
// until the next Sample. Joysticks are read on request through one cached device, which Open swaps
// when another id is asked for.
class TSdlInput : public TInputDevices {
public:
    TSdlInput()
    {
        // A failure here is not fatal. JoystickStarted stays false, which makes the joystick calls
        // report nothing while keyboard and mouse go on working.
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0) {
            JoystickStarted = true;
        } else {
            std::fprintf(stderr, "SLM_RT: no joystick support: %s\n", SDL_GetError());
        }
        // SDL keeps the raw pointer to this object, so the object must stay at its address until
        // the destructor removes the same function and pointer pair.
        SDL_AddEventWatch(&TSdlInput::Watch, this);
    }

    ~TSdlInput() override
    {
        // The watch goes first because it writes into PendingTaps. The device is closed before its
        // subsystem is shut down.
        SDL_DelEventWatch(&TSdlInput::Watch, this);
        CloseJoystick();
        if (JoystickStarted)
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    }

    void Sample() override
    {
        // Has to happen before Down is cleared, or the comparison below would count held keys as
        // new taps.
        Previous = Down;
        Down.reset();
        MouseState = 0;
        // Without the video subsystem there is no keyboard or mouse to read, so keys and buttons
        // count as released.
        if (SDL_WasInit(SDL_INIT_VIDEO)) {
            // Pumping refreshes SDL's key table and also runs Watch for new presses, so
            // PendingTaps is complete before it is merged below.
            SDL_PumpEvents();
            int count = 0;
            const Uint8* state = SDL_GetKeyboardState(&count);
            for (int code = 0; code < count; ++code) {
                if (state[code])
                    SetKey(Down, ScancodeToKey(static_cast<SDL_Scancode>(code)));
            }
            MouseState = SDL_GetMouseState(nullptr, nullptr);
        }
        // A key held over two samples is in both Down and Previous and gives no tap. One pressed
        // and released in between is missing from Down but still taps through PendingTaps, which
        // is then emptied so that it counts once.
        Taps = (Down & ~Previous) | PendingTaps;
        PendingTaps.reset();
        if (JoystickStarted) {
            SDL_JoystickUpdate();
        }
    }

    // Code 0 means an unmapped key and never counts as down. The bounds matter because the
    // bitset's operator[] does not check them.
    bool KeyDown(int key) const override { return key > 0 && key < 256 && Down[static_cast<size_t>(key)]; }
    bool KeyTapped(int key) const override { return key > 0 && key < 256 && Taps[static_cast<size_t>(key)]; }

    bool MouseButton(int button) const override
    {
        if (button == 0)
            return (MouseState & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0;
        if (button == 1)
            return (MouseState & SDL_BUTTON(SDL_BUTTON_RIGHT)) != 0;
        return false;
    }

    uint32_t JoystickCount() override
    {
        if (!JoystickStarted)
            return 0;
        const int count = SDL_NumJoysticks();
        return count > 0 ? static_cast<uint32_t>(count) : 0;
    }

    bool JoystickCaps(uint32_t id, TJoystickCaps& caps) override
    {
        if (!Open(id))
            return false;
        // The same range for every device, since AxisValue and the direction overrides keep to it.
        caps = TJoystickCaps{0, kAxisMax, 0, kAxisMax};
        return true;
    }

    bool JoystickPosition(uint32_t id, TJoystickState& state) override
    {
        if (!Open(id))
            return false;
        state = TJoystickState{};
        if (Controller) {
            state.X = AxisValue(SDL_GameControllerGetAxis(Controller, SDL_CONTROLLER_AXIS_LEFTX));
            state.Y = AxisValue(SDL_GameControllerGetAxis(Controller, SDL_CONTROLLER_AXIS_LEFTY));
            // The pad overrides the stick with full deflection. Right is tested after left and
            // down after up, so the later one wins if both are held.
            if (SDL_GameControllerGetButton(Controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT))
                state.X = 0;
            if (SDL_GameControllerGetButton(Controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT))
                state.X = kAxisMax;
            if (SDL_GameControllerGetButton(Controller, SDL_CONTROLLER_BUTTON_DPAD_UP))
                state.Y = 0;
            if (SDL_GameControllerGetButton(Controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN))
                state.Y = kAxisMax;
            // Buttons 1 to 6: south, east, west, north, left and right shoulder.
            static const SDL_GameControllerButton kButtons[] = {
                SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X,
                SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER};
            for (uint32_t i = 0; i < 6; ++i)
                if (SDL_GameControllerGetButton(Controller, kButtons[i]))
                    state.Buttons |= 1u << i;
            return true;
        }
        // A device with fewer than two axes keeps the default X and Y unless its hat sets them.
        if (SDL_JoystickNumAxes(Joystick) >= 2) {
            state.X = AxisValue(SDL_JoystickGetAxis(Joystick, 0));
            state.Y = AxisValue(SDL_JoystickGetAxis(Joystick, 1));
        }
        if (SDL_JoystickNumHats(Joystick) > 0) {
            const Uint8 hat = SDL_JoystickGetHat(Joystick, 0);
            if (hat & SDL_HAT_LEFT)
                state.X = 0;
            if (hat & SDL_HAT_RIGHT)
                state.X = kAxisMax;
            if (hat & SDL_HAT_UP)
                state.Y = 0;
            if (hat & SDL_HAT_DOWN)
                state.Y = kAxisMax;
        }
        const int buttons = SDL_JoystickNumButtons(Joystick);
        // Stops at 32 because shifting a 32-bit value by 32 or more is undefined; further buttons
        // are ignored.
        for (int i = 0; i < buttons && i < 32; ++i)
            if (SDL_JoystickGetButton(Joystick, i))
                state.Buttons |= 1u << i;
        return true;
    }

private:
    // A sided modifier also sets its generic code, since the key queries test a single bit: left
    // Shift sets both LShift and Shift.
    static void SetKey(std::bitset<256>& keys, int key)
    {
        if (key <= 0 || key >= 256)
            return;
        keys.set(static_cast<size_t>(key));
        for (int generic : {vk::Shift, vk::Control, vk::Menu})
            if (KeyMatches(key, generic))
                keys.set(static_cast<size_t>(generic));
    }

    // Sees every key press as it is queued, so that one released before the next sample
    // still counts.
    static int Watch(void* self, SDL_Event* event)
    {
        // Auto-repeat is skipped, otherwise a held key would keep tapping.
        if (event->type == SDL_KEYDOWN && !event->key.repeat) {
            auto* input = static_cast<TSdlInput*>(self);
            SetKey(input->PendingTaps, ScancodeToKey(event->key.keysym.scancode));
        }
        return 0;
    }

    // Returns true only with a usable Joystick. The open device is reused while it is attached and
    // the id is unchanged; otherwise it is closed first, so a failed call leaves none open.
    bool Open(uint32_t id)
    {
        if (!JoystickStarted)
            return false;
        if (Joystick && SDL_JoystickGetAttached(Joystick) && OpenId == id)
            return true;
        CloseJoystick();
        if (id >= JoystickCount())
            return false;
        const int index = static_cast<int>(id);
        if (SDL_IsGameController(index)) {
            Controller = SDL_GameControllerOpen(index);
            // This handle belongs to the controller, so CloseJoystick must not close it
            // separately. If the controller fails to open, Joystick stays null and Open fails.
            if (Controller)
                Joystick = SDL_GameControllerGetJoystick(Controller);
        } else {
            Joystick = SDL_JoystickOpen(index);
        }
        OpenId = id;
        return Joystick != nullptr;
    }

    void CloseJoystick()
    {
        if (Controller)
            SDL_GameControllerClose(Controller);
        else if (Joystick)
            SDL_JoystickClose(Joystick);
        Controller = nullptr;
        Joystick = nullptr;
    }

    bool JoystickStarted = false;
    SDL_GameController* Controller = nullptr;
    SDL_Joystick* Joystick = nullptr;
    // Has meaning only while Joystick is not null.
    uint32_t OpenId = 0;
    Uint32 MouseState = 0;
    // Watch fills PendingTaps between samples; the other three sets change only in Sample.
    std::bitset<256> Down, Previous, Taps, PendingTaps;
};

}  // namespace

std::unique_ptr<TInputDevices> CreateSdlInput()
{
    return std::make_unique<TSdlInput>();
}

}  // namespace platform
