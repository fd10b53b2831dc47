// The keyboard, mouse buttons and joystick as the input object samples them.
//
// Sample takes one snapshot of the devices; the queries answer from the last snapshot.
// A key that went down and up again between two snapshots reads as tapped, not down, so
// that a press shorter than a frame is not lost. Joystick positions are unsigned, from
// the device's minimum to its maximum (0 to 65535 on the real service); button n (1 to 32)
// is bit n - 1 of the button word.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>

namespace platform {

class TDisplayHost;

struct TJoystickCaps {
    uint32_t XMin = 0, XMax = 65535, YMin = 0, YMax = 65535;
};

struct TJoystickState {
    uint32_t X = 32767, Y = 32767;
    uint32_t Buttons = 0;
};

class TInputDevices {
public:
    virtual ~TInputDevices() = default;
    virtual void Sample() = 0;
    // Key by vk code (the generic Shift, Control and Menu codes stand for either side).
    virtual bool KeyDown(int key) const = 0;
    // The key went down since the previous snapshot (it may be up again).
    virtual bool KeyTapped(int key) const = 0;
    // 0 left, 1 right.
    virtual bool MouseButton(int button) const = 0;
    virtual uint32_t JoystickCount() = 0;
    virtual bool JoystickCaps(uint32_t id, TJoystickCaps& caps) = 0;
    // False when the joystick cannot be read.
    virtual bool JoystickPosition(uint32_t id, TJoystickState& state) = 0;
};

// SDL's keyboard state, mouse buttons, and its joysticks and game controllers (a game
// controller's south, east, west, north and shoulder buttons are buttons 1 to 6, its
// left stick and pad the position). Without SDL video the keyboard reads as up.
std::unique_ptr<TInputDevices> CreateSdlInput();

// Scripted devices: keys come from the host's key table (TNullHost::SetKey) unless the
// test taps them; the joystick is absent until the test plugs one in.
class TNullInput : public TInputDevices {
public:
    explicit TNullInput(TDisplayHost& host) : Host(host) {}
    void Sample() override;
    bool KeyDown(int key) const override;
    bool KeyTapped(int key) const override;
    bool MouseButton(int button) const override { return button >= 0 && button < 2 && Mouse[button]; }
    uint32_t JoystickCount() override { return JoystickPresent ? 1 : 0; }
    bool JoystickCaps(uint32_t id, TJoystickCaps& caps) override;
    bool JoystickPosition(uint32_t id, TJoystickState& state) override;

    // Test controls. A tap shows at the next sample only.
    void Tap(int key) { PendingTaps.set(static_cast<size_t>(key & 255)); }
    bool Mouse[2] = {false, false};
    bool JoystickPresent = false;
    bool JoystickReadable = true;
    TJoystickCaps Caps;
    TJoystickState Joystick;
    int Samples = 0;

private:
    TDisplayHost& Host;
    std::bitset<256> Down, Previous, Taps, PendingTaps;
};

}  // namespace platform
