// The run-time system state of a game in play.
#pragma once

#include <cstdint>

class TQengSystem {
public:
    // A new game.
    void Clear();

    // The scene that the main loop updates: 0 field, 1 menu, 2 battle, 3 shop, 4 name
    // entry, 5 save/load, 6 title, 7 game over, 8 debug.
    uint8_t SceneCode = 0;
    // Frames since the game began.
    int32_t FrameCount = 0;
};

extern TQengSystem* GameSystem;
