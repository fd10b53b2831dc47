/*
 * Gathers joystick, keyboard and mouse into one bit set of buttons. Poll samples the devices and
 * collects new presses; Update polls, publishes the result as Pressed and Triggered, and derives
 * the repeats and the direction from them. Extra calls to Poll between two updates therefore lose
 * no press.
 */
#include "graphics/MultiInput.h"

#include <bit>

#include "platform/Input.h"
#include "platform/Keys.h"
#include "platform/Platform.h"

TMultiInput* GameInput = nullptr;

TMultiInput::TMultiInput() : TMultiInput(*platform::Services().Input)
{
}

TMultiInput::TMultiInput(platform::TInputDevices& devices) : Devices(devices)
{
    LoadDefaultKeys();
    InitJoystick();
}

void TMultiInput::ClearKeyMap()
{
    // Key 0 marks a free slot, which Poll skips.
    for (auto& slots : KeyMap)
        slots.fill(0);
}

void TMultiInput::LoadDefaultKeys()
{
    ClearKeyMap();
    KeyMap[ButtonDown] = {vk::Down, vk::Numpad0 + 2, 'J'};
    KeyMap[ButtonLeft] = {vk::Left, vk::Numpad0 + 4, 'H'};
    KeyMap[ButtonRight] = {vk::Right, vk::Numpad0 + 6, 'L'};
    KeyMap[ButtonUp] = {vk::Up, vk::Numpad0 + 8, 'K'};
    KeyMap[ButtonDecision] = {vk::Space, vk::Return, 0, 'Z'};
    KeyMap[ButtonCancel] = {vk::Escape, vk::Numpad0, vk::Insert, 'X', 'C', 'V', 'B', 'N'};
    // A key may serve several buttons: numpad 2 is both Down and digit 2.
    for (int d = 0; d < 10; ++d)
        KeyMap[ButtonDigit0 + d] = {static_cast<uint32_t>(vk::Numpad0 + d), static_cast<uint32_t>(vk::Key0 + d)};
    KeyMap[ButtonPlus] = {vk::Add};
    KeyMap[ButtonMinus] = {vk::Subtract};
    KeyMap[ButtonMultiply] = {vk::Multiply};
    KeyMap[ButtonDivide] = {vk::Divide};
    KeyMap[ButtonPeriod] = {vk::Decimal};
}

void TMultiInput::InitJoystick()
{
    NoJoystick = true;
    if (Devices.JoystickCount() == 0)
        return;
    platform::TJoystickCaps caps;
    if (Devices.JoystickCaps(JoystickId, caps)) {
        const uint32_t xCentre = (caps.XMax + caps.XMin) >> 1;
        // The dead zone is a quarter of the half range on either side of the centre: for 0..65535
        // the margin is 8191, giving 24576 and 40958.
        const uint32_t xMargin = ((caps.XMax - caps.XMin) >> 1) * 25 / 100;
        XLow = xCentre - xMargin;
        XHigh = xCentre + xMargin;
        const uint32_t yCentre = (caps.YMax + caps.YMin) >> 1;
        const uint32_t yMargin = ((caps.YMax - caps.YMin) >> 1) * 25 / 100;
        YLow = yCentre - yMargin;
        YHigh = yCentre + yMargin;
    }
    platform::TJoystickState state;
    // A stick counts as present once its position can be read. Poll doesn't look again, so one
    // connected later needs another call of this method.
    NoJoystick = !Devices.JoystickPosition(JoystickId, state);
}

void TMultiInput::Poll()
{
    Devices.Sample();
    if (!platform::Services().Application->Active()) {
        // Losing focus also drops presses not yet taken by Update. A key still down when focus
        // returns counts as newly pressed.
        Current = NewlyPressed = Pressed = Triggered = Repeated = 0;
        return;
    }
    const TButtonSet previous = Current;
    TButtonSet current = 0;
    TButtonSet tapped = 0;
    platform::TJoystickState stick;
    if (!NoJoystick && Devices.JoystickPosition(JoystickId, stick)) {
        if (stick.X < XLow)
            current |= ButtonBit(ButtonLeft);
        if (stick.X > XHigh)
            current |= ButtonBit(ButtonRight);
        if (stick.Y < YLow)
            current |= ButtonBit(ButtonUp);
        if (stick.Y > YHigh)
            current |= ButtonBit(ButtonDown);
        if (stick.Buttons & 0b101)
            current |= ButtonBit(ButtonDecision);
        if (stick.Buttons & 0b10)
            current |= ButtonBit(ButtonCancel);
        if (stick.Buttons & 0b111000)
            current |= ButtonBit(ButtonShift);
    }
    // Alt held (Alt+Enter and the like) makes every mapped key count as up.
    if (!Devices.KeyDown(vk::Menu)) {
        for (int button = 0; button < ButtonCount; ++button) {
            for (const uint32_t key : KeyMap[button]) {
                if (key == 0)
                    continue;
                if (Devices.KeyDown(static_cast<int>(key)))
                    current |= ButtonBit(button);
                if (Devices.KeyTapped(static_cast<int>(key)))
                    tapped |= ButtonBit(button);
            }
        }
    }
    // Mouse buttons, Shift and Ctrl sit outside the Alt test and so still count while Alt is held.
    if (Devices.MouseButton(0))
        current |= ButtonBit(ButtonMouseLeft);
    if (Devices.MouseButton(1))
        current |= ButtonBit(ButtonMouseRight);
    if (Devices.KeyDown(vk::Shift))
        current |= ButtonBit(ButtonShift);
    if (Devices.KeyTapped(vk::Shift))
        tapped |= ButtonBit(ButtonShift);
    if (Devices.KeyDown(vk::Control))
        current |= ButtonBit(ButtonCtrl);
    if (Devices.KeyTapped(vk::Control))
        tapped |= ButtonBit(ButtonCtrl);
    Current = current;
    // Adds to earlier polls instead of replacing them. Taps go here but not into Current, so they
    // trigger without the button counting as held.
    NewlyPressed |= (current & ~previous) | tapped;
}

void TMultiInput::Update()
{
    Poll();
    Pressed = Current;
    Triggered = NewlyPressed;
    // Cleared once copied, so a press triggers in a single update.
    NewlyPressed = 0;
    UpdateRepeat();
    UpdateDirection();
}

void TMultiInput::Flush()
{
    // The first update takes the waiting presses and the second replaces them, leaving just what
    // arrived in between; held buttons remain in Pressed.
    Update();
    Update();
}

void TMultiInput::UpdateRepeat()
{
    if (Triggered != 0) {
        RepeatCounter = 1;
        // The highest bit wins when several buttons trigger together: 0b1010 picks button 3.
        RepeatButton = static_cast<uint8_t>(31 - std::countl_zero(Triggered));
    }
    Repeated = 0;
    if (RepeatCounter > 0 && (Pressed & ButtonBit(RepeatButton))) {
        // With an interval of 5 the repeats fall on counts 1, 30, 35, 40 and so on. Interval 0
        // leaves the first one and avoids dividing by zero.
        if (RepeatCounter == 1 || (RepeatInterval > 0 && RepeatCounter >= 6 * RepeatInterval &&
                                    RepeatCounter % RepeatInterval == 0))
            Repeated = ButtonBit(RepeatButton);
        ++RepeatCounter;
    }
}

void TMultiInput::UpdateDirection()
{
    int dy = 0, dx = 0;
    if (Pressed & ButtonBit(ButtonDown))
        ++dy;
    if (Pressed & ButtonBit(ButtonUp))
        --dy;
    if (Pressed & ButtonBit(ButtonLeft))
        --dx;
    if (Pressed & ButtonBit(ButtonRight))
        ++dx;
    if (dx != 0 && dy != 0) {
        // On a diagonal the axis not used last wins: holding Down and adding Right turns to 6.
        // LastAxis stays unchanged until one axis is released.
        if (LastAxis == 0)
            dy = 0;
        else
            dx = 0;
    } else if (dx != 0) {
        LastAxis = 1;
    } else if (dy != 0) {
        LastAxis = 0;
    }
    // Directions are numbered as on the numeric keypad, with 0 for none; opposite buttons cancel
    // out.
    Direction = dy > 0 ? 2 : dx < 0 ? 4 : dx > 0 ? 6 : dy < 0 ? 8 : 0;
}
