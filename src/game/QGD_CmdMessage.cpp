// The commands that talk to the player: messages with their options and face, choices and
// number input in the message window, the timed and key waits and the key input.
#include <algorithm>

#include "game/QGD_ScriptHelpers.h"
#include "graphics/MultiInput.h"

using script::Refresh;

namespace {

// The message window for an event's message: opened anew unless it already shows one that
// is not closing.
TQengMessageLink& EventWindow()
{
    TQengMessageLink& message = MessageLink();
    if (!message.IsShown() || message.IsClosing()) {
        GameSystem->MessageFromEvent = true;
        message.Open(false);
    }
    return message;
}

// The case lines of a choice list that starts at line first, counted at its indent up to
// the first line there that is not a case; deeper lines are the cases' blocks.
int32_t CountChoiceCases(TQenEventScriptList& lines, int32_t first, int32_t indent)
{
    int32_t count = 0;
    for (int32_t i = first; i < lines.Count(); ++i) {
        const TQenEventScriptLine& line = *lines.GetLine(i);
        if (line.Indent != indent)
            continue;
        if (line.Code != cmChoiceCase)
            break;
        ++count;
    }
    return count;
}

}  // namespace

void TQengBaseScripter::CmdMessage(TQengScriptData& frame, const TQenEventScriptLine& line)
{
    TQengMessageLink& message = MessageLink();
    GameSystem->MessageFromEvent = true;
    message.Open(false);
    message.AddLine(line.Text);
    const TQenEventScriptLine* next = frame.Commands.GetLine(frame.NextLine);
    for (; next && next->Code == cmMessageMore; next = frame.Commands.GetLine(frame.NextLine)) {
        message.AddLine(next->Text);
        ++frame.NextLine;
    }
    MessageWait = true;
    if (!next)
        return;
    // Choices that fit under the text, or a number input with a line free, share its window.
    if (next->Code == cmChoices) {
        const int32_t shown = CountChoiceCases(frame.Commands, frame.NextLine + 1, next->Indent) -
            (next->GetParam(0) == 5 ? 1 : 0);
        if (shown + message.LineCount() <= TQengMessageLink::MaxLines) {
            ++frame.NextLine;
            CmdChoices(frame, *next);
        }
    } else if (next->Code == cmNumberInput && message.LineCount() < TQengMessageLink::MaxLines) {
        ++frame.NextLine;
        CmdNumberInput(frame, *next);
    }
}

void TQengBaseScripter::CmdMessageOptions(TQengScriptData&, const TQenEventScriptLine& line)
{
    GameSystem->MessageStyle = line.GetParam(0);
    GameSystem->MessagePosition = line.GetParam(1);
    GameSystem->MessageAutoPlace = line.GetParam(2) != 0;
    GameSystem->EventsMoveDuringMessages = line.GetParam(3) != 0;
}

void TQengBaseScripter::CmdFace(TQengScriptData&, const TQenEventScriptLine& line)
{
    GameSystem->FaceName = line.Text;
    GameSystem->FaceIndex = line.GetParam(0);
    GameSystem->FaceRight = line.GetParam(1);
    GameSystem->FaceMirrored = line.GetParam(2) != 0;
    GameSystem->LoadFaceGraphic();
}

void TQengBaseScripter::CmdChoices(TQengScriptData& frame, const TQenEventScriptLine& line)
{
    TQengMessageLink& message = EventWindow();
    message.SetCancelValue(line.GetParam(0));
    message.SetChoiceResult(frame.BranchByte(line.Indent));
    // The cases 0..3 are the choices; the cancel case (4) and the block's end stop the list.
    for (int32_t i = frame.NextLine; i < frame.Commands.Count(); ++i) {
        const TQenEventScriptLine& c = *frame.Commands.GetLine(i);
        if (c.Indent != line.Indent)
            continue;
        if (c.Code != cmChoiceCase || c.GetParam(0) > 3)
            break;
        message.AddChoice(c.Text);
    }
    MessageWait = true;
}

void TQengBaseScripter::CmdNumberInput(TQengScriptData&, const TQenEventScriptLine& line)
{
    EventWindow().SetNumberInput(line.GetParam(0), line.GetParam(1));
    MessageWait = true;
}

void TQengBaseScripter::CmdWait(TQengScriptData&, const TQenEventScriptLine& line)
{
    if (line.ParamCount() >= 2 && line.GetParam(1) != 0) {
        AnyKeyWait = true;
        if (GameInput)
            GameInput->Update();
        return;
    }
    WaitCounter = static_cast<int32_t>(std::clamp<int64_t>(int64_t{line.GetParam(0)} * 6, 1, INT32_MAX));
}

void TQengBaseScripter::CmdKeyInput(TQengScriptData&, const TQenEventScriptLine& line)
{
    auto p = [&line](int32_t i) { return line.GetParam(i) != 0; };
    KeyVariable = line.GetParam(0);
    DirectionMask = p(2);
    DecisionMask = p(3);
    CancelMask = p(4);
    DigitMask = OperatorMask = ShiftMask = DownMask = LeftMask = RightMask = UpMask = false;
    TimeVariable = 0;
    MeasureTime = false;
    const int32_t n = line.ParamCount();
    if (n >= 11) {
        DigitMask = p(5);
        OperatorMask = p(6);
        TimeVariable = line.GetParam(7);
        MeasureTime = p(8);
        DirectionMask = false;
        ShiftMask = p(9);
        DownMask = p(10);
        LeftMask = p(11);
        RightMask = p(12);
        UpMask = p(13);
    } else if (n == 10) {
        DirectionMask = false;
        ShiftMask = p(5);
        DownMask = p(6);
        LeftMask = p(7);
        RightMask = p(8);
        UpMask = p(9);
    } else if (n >= 6) {
        DigitMask = p(5);
        OperatorMask = p(6);
        TimeVariable = line.GetParam(7);
        MeasureTime = p(8);
    }
    if (n > 5 && DownMask && LeftMask && RightMask && UpMask) {
        DownMask = LeftMask = RightMask = UpMask = false;
        DirectionMask = true;
    }
    if (MeasureTime)
        ElapsedCounter = 0;
    if (p(1)) {
        KeyInputWait = true;
        if (GameInput)
            GameInput->Update();
    } else {
        GameSystem->SetVariable(KeyVariable, PollKey(false));
        Refresh();
    }
}

