/*
 * Tracks one fade as state that the owner advances by calling Step with the clock; starting either
 * direction cancels the other.
 */
#include "audio/Fade.h"

#include "audio/MidiPlay.h"

void TFade::BeginIn(int32_t ms, uint32_t now)
{
    In = ms != 0;
    Out = false;
    Time = ms;
    Level = ms != 0 ? 0 : 100;
    Start = now;
}

void TFade::BeginOut(int32_t ms, uint32_t now)
{
    Out = ms != 0;
    In = false;
    Time = ms;
    Level = ms != 0 ? 100 : 0;
    Start = now;
}

void TFade::Step(uint32_t now)
{
    // The unsigned difference survives a wrap of the clock. 500 ms into a 2000 ms fade gives 25:
    // level 25 fading in, 75 fading out.
    const int32_t part = MulDiv(static_cast<int32_t>(now - Start), 100, Time);
    if (In) {
        Level = part;
        if (Level >= 100 || Time <= 0) {
            Level = 100;
            In = false;
        }
    } else if (Out) {
        Level = 100 - part;
        if (Level <= 0 || Time <= 0) {
            Level = 0;
            Out = false;
        }
    }
}
