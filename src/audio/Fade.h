// A fade of wave and MP3 music: the level 0..100 moves linearly over the fade time from
// the moment the fade began, and the fade ends when the level reaches its target.
#pragma once

#include <cstdint>

struct TFade {
    bool In = false;
    bool Out = false;
    int32_t Time = 0;   // ms
    int32_t Level = 0;  // 0..100
    uint32_t Start = 0;  // ms of the clock

    // From level 0 (a fade of 0 ms ends at once at 100).
    void BeginIn(int32_t ms, uint32_t now);
    // Always from full level (a fade of 0 ms ends at once at 0).
    void BeginOut(int32_t ms, uint32_t now);
    void Step(uint32_t now);
};
