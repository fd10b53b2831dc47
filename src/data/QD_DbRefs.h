// What the records ask of the loaded database: the sizes that bound the tables they write,
// and the terrain grid of the battle placement.
#pragma once

#include <cstdint>

// The number of conditions and of attributes; without a database nothing is bound.
int32_t DatabaseConditionCount();
int32_t DatabaseAttributeCount();

// The battler grid of a terrain (chunks 46 to 48), raising the terrain message for an id
// the database does not have.
struct TQenBattlerGrid {
    int32_t Top;  // pixels
    int32_t Inclination;  // thousandths of a radian
    int32_t Width;  // thousandths
};
TQenBattlerGrid DatabaseGroundGrid(int32_t terrainId);
