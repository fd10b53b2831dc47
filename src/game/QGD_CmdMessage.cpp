// The timed and key waits and the key input. The message, choice and number-input
// commands of the message window join them here.
#include <algorithm>

#include "game/QGD_ScriptHelpers.h"
#include "graphics/MultiInput.h"

using script::Refresh;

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

