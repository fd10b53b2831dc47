/*
 * Turns tile ids into positions in the chip set picture by arithmetic alone, keeping no state
 * between calls. Water ids get their quadrants from the shape, then their deep corners, then the
 * animation shift; autotile ids get theirs from the shape and then the base cell of their group.
 * QuadsContiguous tells whether a result can be copied as one 16x16 block.
 */
#include "graphics/GR_ChipTiles.h"

#include "data/QD_MapLayer.h"

namespace {

// Groups 0..2 share cell (0, 0); entries 6..17 are the autotile blocks that AutotileTileQuads
// indexes with 6 + (id - 4000) / 50.
constexpr TTileCell BaseCells[18] = {{0, 0},  {0, 0},  {0, 0},  {6, 8},   {8, 8},   {10, 8},
                                     {0, 16}, {6, 16}, {0, 24}, {6, 24},  {12, 0},  {18, 0},
                                     {12, 8}, {18, 8}, {12, 16}, {18, 16}, {12, 24}, {18, 24}};

// Per quadrant (TL, TR, BL, BR): its horizontal side, vertical side and corner bits.
constexpr uint8_t SideH[4] = {nbW, nbE, nbW, nbE};
constexpr uint8_t SideV[4] = {nbN, nbN, nbS, nbS};
constexpr uint8_t Corner[4] = {nbNW, nbNE, nbSW, nbSE};

}  // namespace

TTileCell GroupBaseCell(int32_t group)
{
    return group >= 0 && group < 18 ? BaseCells[group] : TTileCell{};
}

TTileCell LowerTileCell(int32_t k)
{
    // Six tiles a row and 16 rows fill a 96-pixel column, then the next begins: k = 100 gives cell
    // (44, 0).
    return {(192 + 96 * (k / 96) + 16 * (k % 6)) / 8, 2 * ((k % 96) / 6)};
}

TTileCell UpperTileCell(int32_t k)
{
    // Upper tiles start 48 places into their first column, below the last lower tiles: k = 0 gives
    // cell (36, 16), k = 48 gives (48, 0).
    const int32_t k2 = k + 48;
    return {(288 + 96 * (k2 / 96) + 16 * (k % 6)) / 8, 2 * ((k2 % 96) / 6)};
}

TTileQuads WaterQuads(int32_t kind, int32_t shape)
{
    if (shape == 49) {
        if (kind == 0)
            return {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
        if (kind == 1)
            return {{{6, 0}, {7, 0}, {6, 1}, {7, 1}}};
        return {{{0, 12}, {1, 12}, {0, 13}, {1, 13}}};
    }
    const uint8_t mask = shape >= 47 ? 0 : ShapeMask[static_cast<size_t>(shape)];
    TTileQuads q;
    for (int i = 0; i < 4; ++i) {
        const bool h = mask & SideH[i], v = mask & SideV[i], d = mask & Corner[i];
        // Both sides win over one side, and a corner counts when neither side is set; 4 is plain
        // water.
        const int32_t pair = h && v ? 0 : h ? 1 : v ? 2 : d ? 3 : 4;
        const bool top = i < 2;
        int32_t col = i % 2;
        int32_t row = 2 * pair + (top ? 0 : 1);
        if (pair == 4 && kind == 2)
            row += 6;
        if (pair != 4 && kind == 1)
            col += 6;
        q[static_cast<size_t>(i)] = {col, row};
    }
    return q;
}

TTileQuads AutotileQuads(int32_t shape)
{
    if (shape == 49)
        return {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
    const uint8_t mask = shape >= 47 ? 0 : ShapeMask[static_cast<size_t>(shape)];
    const bool w = mask & nbW, e = mask & nbE, n = mask & nbN, s = mask & nbS;
    TTileQuads q;
    for (int i = 0; i < 4; ++i) {
        const bool left = i % 2 == 0, top = i < 2;
        // A lone corner bit has its own cells at the block's top right.
        if (!(mask & SideH[i]) && !(mask & SideV[i]) && (mask & Corner[i])) {
            q[static_cast<size_t>(i)] = {left ? 4 : 5, top ? 0 : 1};
            continue;
        }
        // The quadrant's own side decides first, then the opposite one: with just nbW set the
        // result is (0, 4), (1, 4), (0, 5), (1, 5), one whole block.
        const int32_t col = left ? (w ? 0 : e ? 4 : 2) : (e ? 5 : w ? 1 : 3);
        const int32_t row = top ? (n ? 2 : s ? 6 : 4) : (s ? 7 : n ? 3 : 5);
        q[static_cast<size_t>(i)] = {col, row};
    }
    return q;
}

int32_t WaterStep(int32_t counter, int32_t animationType, int32_t animationSpeed)
{
    const int32_t n = animationSpeed != 0 ? counter / 12 : counter / 24;
    const int32_t step = animationType != 0 ? (n % 3) * 2 : (n % 4) * 2;
    // Step 6 turns back to 2: type 0 and speed 0 at counter 80 give n = 3, so 2.
    return step == 6 ? 2 : step;
}

int32_t AnimatedStep(int32_t counter)
{
    return 2 * ((counter / 6) % 4);
}

TTileQuads WaterTileQuads(int32_t id, int32_t counter, int32_t animationType, int32_t animationSpeed)
{
    const int32_t kind = id / 1000;
    const int32_t deep = (id % 1000) / 50;
    TTileQuads q = WaterQuads(kind, id % 50);
    static constexpr TTileQuads ShallowDeep = {{{0, 10}, {1, 10}, {0, 11}, {1, 11}}};
    static constexpr TTileQuads DeepDeep = {{{0, 12}, {1, 12}, {0, 13}, {1, 13}}};
    // Bit i of deep replaces quadrant i: id 1234 is kind 1, deep 4, shape 34, so its bottom-left
    // changes. This precedes the step, so deep corners animate too.
    for (size_t i = 0; i < 4; ++i)
        if (deep & (1 << i))
            q[i] = kind == 2 ? DeepDeep[i] : ShallowDeep[i];
    const int32_t step = WaterStep(counter, animationType, animationSpeed);
    for (auto& c : q)
        c.X += step;
    return q;
}

TTileQuads AutotileTileQuads(int32_t id)
{
    const TTileCell base = GroupBaseCell(6 + (id - 4000) / 50);
    TTileQuads q = AutotileQuads(id % 50);
    for (auto& c : q) {
        c.X += base.X;
        c.Y += base.Y;
    }
    return q;
}

bool QuadsContiguous(const TTileQuads& q)
{
    return q[1] == TTileCell{q[0].X + 1, q[0].Y} && q[2] == TTileCell{q[0].X, q[0].Y + 1} &&
           q[3] == TTileCell{q[0].X + 1, q[0].Y + 1};
}
