// The input object: keyboard, joystick and mouse as 25 logical buttons, offered once per
// frame as held, newly pressed and repeated, with a four-way direction code.
#pragma once

#include <array>
#include <cstdint>

namespace platform {
class TInputDevices;
}

enum TInputButton : uint8_t {
    ButtonDown = 0, ButtonLeft, ButtonRight, ButtonUp, ButtonDecision, ButtonCancel,
    ButtonMouseLeft, ButtonMouseRight, ButtonShift, ButtonCtrl,
    ButtonDigit0, ButtonDigit1, ButtonDigit2, ButtonDigit3, ButtonDigit4,
    ButtonDigit5, ButtonDigit6, ButtonDigit7, ButtonDigit8, ButtonDigit9,
    ButtonPlus, ButtonMinus, ButtonMultiply, ButtonDivide, ButtonPeriod,
    ButtonCount
};

// A set of buttons, bit n for button n.
using TButtonSet = uint32_t;

constexpr TButtonSet ButtonBit(int button)
{
    return TButtonSet{1} << button;
}

class TMultiInput {
public:
    // Over the installed platform's input devices.
    TMultiInput();
    explicit TMultiInput(platform::TInputDevices& devices);

    void ClearKeyMap();
    void LoadDefaultKeys();
    void InitJoystick();
    // One sample of the devices.
    void Poll();
    // Once per frame: a sample, then this frame's snapshot.
    void Update();
    // Two updates, so that earlier presses no longer show as newly pressed.
    void Flush();

    bool IsPressed(int button) const { return (Pressed & ButtonBit(button)) != 0; }
    bool IsTriggered(int button) const { return (Triggered & ButtonBit(button)) != 0; }
    bool IsRepeated(int button) const { return (Repeated & ButtonBit(button)) != 0; }

    uint32_t JoystickId = 0;
    int32_t RepeatInterval = 4;
    std::array<std::array<uint32_t, 8>, ButtonCount> KeyMap{};
    TButtonSet Current = 0;
    TButtonSet NewlyPressed = 0;
    TButtonSet Pressed = 0;
    TButtonSet Triggered = 0;
    TButtonSet Repeated = 0;
    uint32_t XLow = 0, XHigh = 0, YLow = 0, YHigh = 0;
    uint8_t RepeatButton = 0;
    int32_t RepeatCounter = 0;
    uint8_t LastAxis = 0;
    int32_t Direction = 0;
    bool NoJoystick = true;

private:
    void UpdateRepeat();
    void UpdateDirection();

    platform::TInputDevices& Devices;
};

// The one input object, created by the main form.
extern TMultiInput* GameInput;
