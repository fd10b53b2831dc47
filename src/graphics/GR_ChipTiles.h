// Where each tile id of a chip set picture (480x256) comes from: the 8x8 quadrants of
// water and autotiles by shape and animation frame, the cells of animated tiles, and the
// 16x16 cells of the plain lower and upper tiles. Positions are in 8-pixel cells.
#pragma once

#include <array>
#include <cstdint>

struct TTileCell {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TTileCell&) const = default;
};

// Top-left, top-right, bottom-left, bottom-right.
using TTileQuads = std::array<TTileCell, 4>;

// The base cell of a group 0..17.
TTileCell GroupBaseCell(int32_t group);
// The 16x16 cell of lower tile k and upper tile k, 0..143.
TTileCell LowerTileCell(int32_t k);
TTileCell UpperTileCell(int32_t k);

// The quadrants of a water shape of kind 0..2 before the animation step.
TTileQuads WaterQuads(int32_t kind, int32_t shape);
// The quadrants of an autotile shape, relative to its block.
TTileQuads AutotileQuads(int32_t shape);
// The x step of the water animation: 0, 2, 4, 2 back and forth (type 0) or 0, 2, 4 looping,
// each frame 24 game frames long (speed 0) or 12.
int32_t WaterStep(int32_t counter, int32_t animationType, int32_t animationSpeed);
// The frame offset (in cells, downwards) of an animated tile: four frames of 6 game frames.
int32_t AnimatedStep(int32_t counter);
// The absolute quadrants of a water id (below 3000) at a frame counter, deep corners included.
TTileQuads WaterTileQuads(int32_t id, int32_t counter, int32_t animationType, int32_t animationSpeed);
// The absolute quadrants of an autotile id (4000..4599).
TTileQuads AutotileTileQuads(int32_t id);
// True when the quadrants form one 16x16 block (drawn as one).
bool QuadsContiguous(const TTileQuads& q);
