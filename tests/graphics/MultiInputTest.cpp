/*
 * Drives TMultiInput with simulated keys and a scripted joystick. One Update stands for one frame:
 * a test changes the device state, calls Update and then reads the button sets, so a change made
 * after the last Update is not yet visible. Pressed holds what is down, Triggered what went down
 * since the previous update, and Repeated what fires again while held. Timing is counted in
 * updates, not in milliseconds.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <vector>

#include "../support/NullPlatform.h"
#include "graphics/MultiInput.h"
#include "platform/Keys.h"

namespace {

class MultiInputTest : public NullPlatformTest {
};

// Frames (0 = the press) in which the button fires as repeated, over `frames` updates.
std::vector<int> RepeatFrames(TMultiInput& input, int button, int frames)
{
    // Key states must be set before the call, since frame 0 is the first Update made here. The
    // input object keeps its state between calls, so successive calls continue one another.
    std::vector<int> fired;
    for (int f = 0; f < frames; ++f) {
        input.Update();
        if (input.IsRepeated(button))
            fired.push_back(f);
    }
    return fired;
}

TEST_F(MultiInputTest, HeldButtonRepeatsAtPressThen23FramesLaterThenEvery4)
{
    TMultiInput input;
    input.Update();
    Host().SetKey(vk::Return, true);
    // After the second firing at 23 the gap is 4: 27, 31, 35, and 39, which is the last of the 40
    // updates.
    EXPECT_EQ(RepeatFrames(input, ButtonDecision, 40), (std::vector<int>{0, 23, 27, 31, 35, 39}));
    // A new press restarts the timing; a released button stops firing.
    Host().SetKey(vk::Return, false);
    // Thirty updates reach past frame 23, where a repeat left over from the old press would show.
    EXPECT_TRUE(RepeatFrames(input, ButtonDecision, 30).empty());
    Host().SetKey(vk::Return, true);
    EXPECT_EQ(RepeatFrames(input, ButtonDecision, 24), (std::vector<int>{0, 23}));
}

TEST_F(MultiInputTest, RepeatMovesToTheLaterPressAndToTheHigherButtonOnATie)
{
    TMultiInput input;
    Host().SetKey(vk::Space, true);
    input.Update();
    // The second update makes Space a held key, so Down is clearly the later press. Both stay in
    // Pressed, but Repeated carries just one button.
    input.Update();
    Host().SetKey(vk::Down, true);
    input.Update();
    EXPECT_EQ(input.Repeated, ButtonBit(ButtonDown));
    EXPECT_EQ(input.Pressed, ButtonBit(ButtonDown) | ButtonBit(ButtonDecision));

    Host().SetKey(vk::Space, false);
    Host().SetKey(vk::Down, false);
    input.Update();
    Host().SetKey(vk::Space, true);
    Host().SetKey(vk::Down, true);
    input.Update();
    // Both keys went down in the same frame: Triggered reports the two of them, while Repeated
    // picks one.
    EXPECT_EQ(input.Repeated, ButtonBit(ButtonDecision));
    EXPECT_EQ(input.Triggered, ButtonBit(ButtonDown) | ButtonBit(ButtonDecision));
    input.Update();
    EXPECT_EQ(input.Triggered, 0u);
}

TEST_F(MultiInputTest, APressWithinOneFrameIsTriggeredButNotHeld)
{
    TMultiInput input;
    input.Update();
    // The key goes down and up between two updates, so sampling its state at the update would miss
    // it. The press has to be caught separately.
    Input().Tap('Z');
    input.Update();
    EXPECT_TRUE(input.IsTriggered(ButtonDecision));
    EXPECT_FALSE(input.IsPressed(ButtonDecision));
    input.Update();
    EXPECT_FALSE(input.IsTriggered(ButtonDecision));
}

TEST_F(MultiInputTest, DirectionTakesTheAxisPressedLast)
{
    // Directions follow the numeric keypad: 8 up, 2 down, 4 left, 6 right, 0 none. Opposite keys
    // cancel out on their axis, which is why Up, Down and Left together give 4.
    struct Step {
        std::vector<int> down;
        int direction;
    };
    // Each row lists the keys held in that frame.
    const std::vector<Step> steps = {
        {{}, 0},
        {{vk::Up}, 8},
        {{vk::Up, vk::Right}, 6},
        {{vk::Right}, 6},
        {{vk::Right, vk::Up}, 8},
        {{vk::Up, vk::Down}, 0},
        {{vk::Up, vk::Down, vk::Left}, 4},
        {{vk::Left, vk::Right}, 0},
        {{'J'}, 2},
        {{vk::Numpad0 + 4}, 4},
    };
    // One object serves the whole list, so the order of the rows matters: Up with Right gives 6
    // because Up was already down in the row before.
    TMultiInput input;
    for (size_t i = 0; i < steps.size(); ++i) {
        for (int key : std::vector<int>{vk::Up, vk::Down, vk::Left, vk::Right, 'J', vk::Numpad0 + 4})
            Host().SetKey(key, false);
        for (int key : steps[i].down)
            Host().SetKey(key, true);
        // Update runs once per row, after its keys are set; the release of the previous row's keys
        // is not a frame of its own.
        input.Update();
        EXPECT_EQ(input.Direction, steps[i].direction) << "step " << i;
    }
}

TEST_F(MultiInputTest, AltSuppressesMappedKeysButNotShiftOrCtrl)
{
    TMultiInput input;
    Host().SetKey(vk::Menu, true);
    Host().SetKey(vk::Return, true);
    Host().SetKey(vk::Shift, true);
    Host().SetKey(vk::Control, true);
    input.Update();
    EXPECT_EQ(input.Pressed, ButtonBit(ButtonShift) | ButtonBit(ButtonCtrl));
    Host().SetKey(vk::Menu, false);
    input.Update();
    // Return never moved, yet it triggers now: a press is judged on the buttons after Alt has been
    // applied, not on the raw key.
    EXPECT_TRUE(input.IsTriggered(ButtonDecision));
}

TEST_F(MultiInputTest, KeypadZeroIsBothCancelAndDigitZero)
{
    TMultiInput input;
    Host().SetKey(vk::Numpad0, true);
    input.Update();
    EXPECT_EQ(input.Pressed, ButtonBit(ButtonCancel) | ButtonBit(ButtonDigit0));
}

TEST_F(MultiInputTest, LosingFocusEmptiesEveryState)
{
    TMultiInput input;
    Host().SetKey(vk::Space, true);
    input.Update();
    ASSERT_TRUE(input.IsPressed(ButtonDecision));
    // Space is not released by the test, so the empty state afterwards comes from the lost focus.
    // The queued event takes effect when the messages are processed.
    Host().Queue({platform::THostEvent::Deactivate});
    platform::Services().Application->ProcessMessages();
    input.Update();
    EXPECT_EQ(input.Pressed | input.Triggered | input.Repeated | input.Current, 0u);
}

TEST_F(MultiInputTest, ScriptedJoystickUsesItsThresholdsAndButtons)
{
    auto& pad = Input();
    pad.JoystickPresent = true;
    pad.Caps = {0, 1000, 200, 400};
    TMultiInput input;
    // No Update has run yet, so the joystick is found and its thresholds are set in the
    // constructor; Caps must be filled in before it.
    EXPECT_FALSE(input.NoJoystick);
    // Centre 500, margin 125; centre 300, margin 25.
    EXPECT_EQ((std::vector<uint32_t>{input.XLow, input.XHigh, input.YLow, input.YHigh}),
              (std::vector<uint32_t>{375, 625, 275, 325}));
    struct Case {
        uint32_t x, y, buttons;
        TButtonSet pressed;
    };
    // The thresholds themselves are still neutral: x = 375 gives nothing, 374 gives Left. Several
    // joystick buttons may share one function, and the seventh is ignored.
    const Case cases[] = {
        {500, 300, 0, 0},
        {375, 275, 0, 0},  // on the thresholds: not beyond them
        {374, 300, 0, ButtonBit(ButtonLeft)},
        {626, 326, 0, ButtonBit(ButtonRight) | ButtonBit(ButtonDown)},
        {500, 274, 0, ButtonBit(ButtonUp)},
        {500, 300, 0b000001, ButtonBit(ButtonDecision)},
        {500, 300, 0b000010, ButtonBit(ButtonCancel)},
        {500, 300, 0b000100, ButtonBit(ButtonDecision)},
        {500, 300, 0b001000, ButtonBit(ButtonShift)},
        {500, 300, 0b110000, ButtonBit(ButtonShift)},
        {500, 300, 0b1000000, 0},
    };
    for (const auto& c : cases) {
        pad.Joystick = {c.x, c.y, c.buttons};
        input.Update();
        EXPECT_EQ(input.Pressed, c.pressed) << c.x << "," << c.y << " buttons " << c.buttons;
    }
    // A joystick that stops answering contributes nothing.
    pad.Joystick = {0, 0, 1};
    pad.JoystickReadable = false;
    input.Update();
    // If it were read, this state would give Left, Up and Decision, as 0 lies below 375 and 275
    // and bit 0 is set.
    EXPECT_EQ(input.Pressed, 0u);
}

TEST_F(MultiInputTest, NoJoystickWhenAbsentOrUnreadable)
{
    EXPECT_TRUE(TMultiInput().NoJoystick);
    Input().JoystickPresent = true;
    Input().JoystickReadable = false;
    // A joystick that is present but cannot be read at construction counts as absent.
    EXPECT_TRUE(TMultiInput().NoJoystick);
}

TEST_F(MultiInputTest, FlushDiscardsEarlierPresses)
{
    TMultiInput input;
    Input().Tap(vk::Escape);
    // Polling first means that Flush has to drop a press already taken in.
    input.Poll();
    input.Flush();
    EXPECT_EQ(input.Triggered, 0u);
}

}  // namespace
