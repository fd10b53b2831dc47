// The commands that talk to the player: what a message, its choices and its number input
// put into the message window and when they share it, the branch byte the window answers
// into, the message options and face, the waits and the key input by parameter count.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BattlerFixture.h"
#include "ScriptLines.h"
#include "game/QGD_Map.h"
#include "game/QGD_Scripter.h"
#include "game/QGD_System.h"
#include "graphics/MultiInput.h"

namespace {

// The line that closes a choice list; no command has it.
constexpr int32_t ChoicesEnd = 20141;

L Msg(const std::string& text) { return {cmMessage, 0, {}, text}; }
L More(const std::string& text) { return {cmMessageMore, 0, {}, text}; }
L Choices(int32_t cancel, int32_t indent = 0) { return {cmChoices, indent, {cancel}}; }
L Case(int32_t index, const std::string& text, int32_t indent = 0) { return {cmChoiceCase, indent, {index}, text}; }

class MessageCommandsTest : public BattlerFixture {
protected:
    void SetUp() override
    {
        BattlerFixture::SetUp();
        StartGame();
        InputObject = std::make_unique<TMultiInput>();
        GameInput = InputObject.get();
    }
    void TearDown() override
    {
        GameInput = nullptr;
        InputObject.reset();
        BattlerFixture::TearDown();
    }
    static int32_t Var(int32_t id) { return GameSystem->GetVariable(id); }

    TTestMessageLink& Window = Links.Message;
    // Made once the platform is up.
    std::unique_ptr<TMultiInput> InputObject;
    TMultiInput& Input() { return *InputObject; }
    TQengScripter S;
};

// One step of a message with what follows it: the lines the window holds, the choices
// among them, the number input, and the line the next step takes.
TEST_F(MessageCommandsTest, MessageSharesItsWindowWithChoicesOrANumberInputThatFit)
{
    struct Row {
        const char* Name;
        TQenEventScriptList Lines;
        std::vector<std::string> Shown, Choices;
        int32_t Cancel, Digits, Variable, NextLine;
    };
    const Row rows[] = {
        {"continuation lines join the message", Script({Msg("A"), More("B"), More("C"), SetVar(1, 1)}),
            {"A", "B", "C"}, {}, 0, 0, 0, 3},
        {"one line and three choices", Script({Msg("Q"), Choices(0), Case(0, "Yes"), SetVar(1, 1, 1), Case(1, "No"),
            Case(2, "Maybe"), {ChoicesEnd, 0, {}}}),
            {"Q", "  Yes", "  No", "  Maybe"}, {"Yes", "No", "Maybe"}, 0, 0, 0, 2},
        {"the cancel case of cancel value 5 is not counted", Script({Msg("A"), More("B"), Choices(5), Case(0, "Yes"),
            Case(1, "No"), Case(4, ""), SetVar(1, 1, 1), {ChoicesEnd, 0, {}}}),
            {"A", "B", "  Yes", "  No"}, {"Yes", "No"}, 5, 0, 0, 3},
        {"a cancel case with another cancel value counts", Script({Msg("A"), More("B"), Choices(3), Case(0, "Yes"),
            Case(1, "No"), Case(4, ""), {ChoicesEnd, 0, {}}}),
            {"A", "B"}, {}, 0, 0, 0, 2},
        {"three lines and two choices: the choices come next", Script({Msg("A"), More("B"), More("C"), Choices(0),
            Case(0, "Yes"), Case(1, "No"), {ChoicesEnd, 0, {}}}),
            {"A", "B", "C"}, {}, 0, 0, 0, 3},
        {"two lines and three choices would need five", Script({Msg("A"), More("B"), Choices(0), Case(0, "x"),
            Case(1, "y"), Case(2, "z"), {ChoicesEnd, 0, {}}}),
            {"A", "B"}, {}, 0, 0, 0, 2},
        {"a number input below three lines", Script({Msg("A"), More("B"), More("C"), {cmNumberInput, 0, {3, 7}}}),
            {"A", "B", "C"}, {}, 0, 3, 7, 4},
        {"a number input after four lines comes next", Script({Msg("A"), More("B"), More("C"), More("D"),
            {cmNumberInput, 0, {3, 7}}}),
            {"A", "B", "C", "D"}, {}, 0, 0, 0, 4},
        {"a variable step between them keeps them apart", Script({Msg("A"), SetVar(1, 1), {cmNumberInput, 0, {3, 7}}}),
            {"A"}, {}, 0, 0, 0, 1},
    };
    for (const Row& row : rows) {
        Window.Shown = false;
        Window.Opens = 0;
        GameSystem->MessageFromEvent = false;
        S.Start(0, row.Lines);
        ASSERT_TRUE(S.ExecuteNext()) << row.Name;
        EXPECT_EQ(Window.Lines, row.Shown) << row.Name;
        EXPECT_EQ(Window.Choices, row.Choices) << row.Name;
        EXPECT_EQ(Window.CancelValue, row.Cancel) << row.Name;
        EXPECT_EQ(Window.NumberDigits, row.Digits) << row.Name;
        EXPECT_EQ(Window.NumberVariable, row.Variable) << row.Name;
        EXPECT_EQ(S.TopFrame()->NextLine, row.NextLine) << row.Name;
        EXPECT_EQ(Window.Opens, 1) << row.Name << ": one window";
        EXPECT_TRUE(S.MessageWait) << row.Name;
        EXPECT_TRUE(GameSystem->MessageFromEvent) << row.Name;
    }
}

// Choices inside a block answer into the branch byte of their indent: the chosen case runs,
// the others and the cancel case are skipped.
TEST_F(MessageCommandsTest, TheChosenCaseRunsFromTheByteTheWindowWrote)
{
    S.Start(0, Script({{cmLoop, 0, {}}, Choices(5, 1), Case(0, "Red", 1), SetVar(1, 10, 2), Case(1, "Blue", 1),
        SetVar(1, 20, 2), Case(4, "", 1), SetVar(1, 40, 2), {ChoicesEnd, 1, {}}, {cmBreak, 1, {}}, {cmLoopEnd, 0, {}}}));
    ASSERT_TRUE(S.ExecuteNext());
    ASSERT_TRUE(S.ExecuteNext());
    EXPECT_EQ(Window.Choices, (std::vector<std::string>{"Red", "Blue"}));
    EXPECT_EQ(Window.CancelValue, 5);
    ASSERT_EQ(Window.Result.Get(), &S.TopFrame()->Branch(1));
    Window.Result.Write(1);
    Window.Shown = false;
    while (S.IsRunning() && S.ExecuteNext()) {
    }
    EXPECT_EQ(Var(1), 20);
}

// The window may outlive the frame that asked: once that frame has ended, or its branch
// memory has moved, the answer goes to the frame's byte or nowhere, never into freed memory.
TEST_F(MessageCommandsTest, TheAnswerByteFollowsItsFrameAndDiesWithIt)
{
    S.Start(0, Script({Choices(0, 2), Case(0, "Yes", 2), {ChoicesEnd, 2, {}}}));
    ASSERT_TRUE(S.ExecuteNext());
    TQengScriptData& frame = *S.TopFrame();
    frame.EnsureBranchSlots(4096);  // the memory moves
    Window.Result.Write(0);
    EXPECT_EQ(frame.Branch(2), 0);
    S.Clear();
    EXPECT_EQ(Window.Result.Get(), nullptr);
    Window.Result.Write(1);  // under the sanitizers, a write into the freed frame fails here
}

TEST_F(MessageCommandsTest, ChoicesAndNumberInputOpenTheirOwnWindowUnlessOneIsOpen)
{
    // Hidden: opened for an event's message.
    S.Start(0, Script({{cmNumberInput, 0, {4, 9}}}));
    ASSERT_TRUE(S.ExecuteNext());
    EXPECT_EQ(Window.Opens, 1);
    EXPECT_EQ(Window.NumberDigits, 4);
    EXPECT_EQ(Window.NumberVariable, 9);
    EXPECT_TRUE(S.MessageWait);
    // Closing with its continuation (the same frame as the close): opened again.
    Window.Closing = Window.Continuation = true;
    S.Start(0, Script({Choices(2), Case(0, "a"), Case(1, "b"), {ChoicesEnd, 0, {}}}));
    ASSERT_TRUE(S.ExecuteNext());
    EXPECT_EQ(Window.Opens, 2);
    EXPECT_EQ(Window.Lines, (std::vector<std::string>{"  a", "  b"}));
    EXPECT_EQ(Window.CancelValue, 2);
    // Still showing and not closing: the gate holds the next message back.
    S.Start(0, Script({Msg("next")}));
    EXPECT_FALSE(S.ExecuteNext());
}

TEST_F(MessageCommandsTest, MessageOptionsAndFaceGoIntoTheSystemState)
{
    S.Start(0, Script({{cmMessageOptions, 0, {1, 0, 0, 1}}, {cmFace, 0, {5, 1, 1}, ""}}));
    S.ExecuteNext();
    EXPECT_EQ(GameSystem->MessageStyle, 1);
    EXPECT_EQ(GameSystem->MessagePosition, 0);
    EXPECT_FALSE(GameSystem->MessageAutoPlace);
    EXPECT_TRUE(GameSystem->EventsMoveDuringMessages);
    GameSystem->FaceSheet.SetSize(48, 48);
    GameSystem->FaceSheet.ScanLine(7)[9] = 5;
    S.ExecuteNext();
    EXPECT_EQ(GameSystem->FaceName, "");
    EXPECT_EQ(GameSystem->FaceIndex, 5);
    EXPECT_EQ(GameSystem->FaceRight, 1);
    EXPECT_TRUE(GameSystem->FaceMirrored);
    EXPECT_EQ(GameSystem->FaceSheet.ScanLine(7)[9], 0) << "an empty name clears the face";
    // A face file that cannot be read is the picture loader's error.
    S.Start(0, Script({{cmFace, 0, {0, 0, 0}, "Nobody"}}));
    EXPECT_THROW(S.ExecuteNext(), Exception);
}

TEST_F(MessageCommandsTest, TimedWaitsAndTheAnyKeyWait)
{
    struct Row {
        std::vector<int32_t> Params;
        int32_t Frames;
        bool AnyKey;
    };
    // Tenths of a second, six frames each, one at least; the key flag needs two parameters.
    const Row rows[] = {{{0}, 1, false}, {{}, 1, false}, {{5}, 30, false}, {{3, 0}, 18, false}, {{3, 1}, 0, true},
        {{-2}, 1, false}};
    for (size_t i = 0; i < std::size(rows); ++i) {
        S.Start(0, Script({{cmWait, 0, rows[i].Params}}));
        ASSERT_TRUE(S.ExecuteNext());
        EXPECT_EQ(S.WaitCounter, rows[i].Frames) << "row " << i;
        EXPECT_EQ(S.AnyKeyWait, rows[i].AnyKey) << "row " << i;
    }

    // The any-key wait: the snapshot drops a key already down; it waits while a message
    // shows; the decision key ends it.
    auto waitForKey = [this](int32_t next) {
        S.TopFrame()->NextLine = next;
        Input().Triggered = ButtonBit(ButtonDecision);
        S.ExecuteNext();
        EXPECT_EQ(Input().Triggered, 0u) << "the snapshot takes the keys of now";
        EXPECT_TRUE(S.AnyKeyWait);
    };
    S.Start(0, Script({{cmWait, 0, {0, 1}}, {cmKeyInput, 0, {2, 0, 0, 0, 1}}, {cmWait, 0, {0, 1}}}));
    waitForKey(0);
    Input().Triggered = ButtonBit(ButtonCancel);
    EXPECT_FALSE(S.ExecuteNext()) << "only the decision key without a key input's masks";
    Input().Triggered = ButtonBit(ButtonDecision);
    Window.Shown = true;
    EXPECT_FALSE(S.ExecuteNext());
    Window.Shown = false;
    EXPECT_TRUE(S.ExecuteNext());
    EXPECT_FALSE(S.AnyKeyWait);
    // The masks of the last key input still count, until the interpreter is cleared.
    ASSERT_EQ(S.TopFrame()->NextLine, 2);
    waitForKey(2);
    Input().Triggered = ButtonBit(ButtonCancel);
    EXPECT_TRUE(S.ExecuteNext());
    EXPECT_FALSE(S.AnyKeyWait);
}

// The key input's masks by the line's parameter count.
TEST_F(MessageCommandsTest, KeyInputLayoutsByParameterCount)
{
    struct Masks {
        bool Direction, Decision, Cancel, Digit, Operator, Shift, Down, Left, Right, Up, Measure;
        int32_t TimeVariable;
        bool operator==(const Masks&) const = default;
    };
    struct Row {
        const char* Name;
        std::vector<int32_t> Params;
        Masks Expected;
    };
    const Row rows[] = {
        {"5: the three first", {4, 0, 1, 1, 1}, {true, true, true, false, false, false, false, false, false, false, false, 0}},
        {"4: the missing cancel flag is off", {4, 0, 1, 1}, {true, true, false, false, false, false, false, false, false, false, false, 0}},
        {"6: digits", {4, 0, 0, 1, 0, 1}, {false, true, false, true, false, false, false, false, false, false, false, 0}},
        {"9: digits, operators, time", {4, 0, 1, 0, 0, 1, 1, 8, 1},
            {true, false, false, true, true, false, false, false, false, false, true, 8}},
        {"10: shift and single directions, no direction mask", {4, 0, 1, 1, 0, 1, 1, 0, 1, 0},
            {false, true, false, false, false, true, true, false, true, false, false, 0}},
        {"10: all four single directions are the direction mask", {4, 0, 0, 0, 0, 0, 1, 1, 1, 1},
            {true, false, false, false, false, false, false, false, false, false, false, 0}},
        {"11: the 9 layout, then shift and down", {4, 0, 1, 1, 1, 1, 1, 6, 0, 1, 1},
            {false, true, true, true, true, true, true, false, false, false, false, 6}},
        {"14: everything", {4, 0, 0, 0, 0, 0, 1, 3, 1, 0, 0, 1, 0, 1},
            {false, false, false, false, true, false, false, true, false, true, true, 3}},
        {"14: all four singles become the direction mask", {4, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1},
            {true, true, false, false, false, true, false, false, false, false, false, 0}},
    };
    for (const Row& row : rows) {
        S.Start(0, Script({{cmKeyInput, 0, row.Params}}));
        S.ElapsedCounter = 99;
        S.ExecuteNext();
        const Masks got{S.DirectionMask, S.DecisionMask, S.CancelMask, S.DigitMask, S.OperatorMask, S.ShiftMask,
            S.DownMask, S.LeftMask, S.RightMask, S.UpMask, S.MeasureTime, S.TimeVariable};
        EXPECT_TRUE(got == row.Expected) << row.Name;
        EXPECT_EQ(S.KeyVariable, 4) << row.Name;
        EXPECT_EQ(S.ElapsedCounter, S.MeasureTime ? 0 : 99) << row.Name;
        EXPECT_FALSE(S.KeyInputWait) << row.Name;
    }
}

TEST_F(MessageCommandsTest, KeyInputWithoutWaitStoresTheHeldKeyAtOnce)
{
    // Held keys count, not the newly pressed ones; nothing accepted held stores 0.
    Input().Pressed = ButtonBit(ButtonCancel);
    Input().Triggered = ButtonBit(ButtonDecision);
    GameSystem->SetVariable(3, 77);
    S.Start(0, Script({{cmKeyInput, 0, {3, 0, 0, 1, 0}}, {cmKeyInput, 0, {3, 0, 0, 1, 1}}}));
    S.ExecuteNext();
    EXPECT_EQ(Var(3), 0);
    S.ExecuteNext();
    EXPECT_EQ(Var(3), 6);
    // Held directions read as the four-way code div 2.
    Input().Pressed = ButtonBit(ButtonRight);
    Input().Direction = 6;
    S.Start(0, Script({{cmKeyInput, 0, {3, 0, 1, 0, 0}}}));
    S.ExecuteNext();
    EXPECT_EQ(Var(3), 3);
    // Waiting, with time measured: the time variable gets the tenths of a second waited.
    S.Start(0, Script({{cmKeyInput, 0, {3, 1, 0, 1, 0, 0, 0, 5, 1}}, SetVar(1, 1)}));
    S.ExecuteNext();
    EXPECT_TRUE(S.KeyInputWait);
    Input().Triggered = 0;
    S.ElapsedCounter = 25;
    EXPECT_FALSE(S.ExecuteNext());
    Input().Triggered = ButtonBit(ButtonDecision);
    EXPECT_TRUE(S.ExecuteNext());
    EXPECT_EQ(Var(3), 5);
    EXPECT_EQ(Var(5), 4);
}

}  // namespace
