/*
 * Pins the arithmetic that turns a kind and shape, or a whole tile id, into the 8x8 source cells
 * to draw. Expected quads are literal cells in the order top left, top right, bottom left, bottom
 * right. The shape functions are checked on their own, then the id functions, which also split the
 * id and shift the cells by a base or an animation step. No sheet or board takes part.
 */
#include "graphics/GR_ChipTiles.h"

#include <gtest/gtest.h>

namespace {

using Q = TTileQuads;

TEST(ChipTiles, WaterQuadrantsByKindAndShape)
{
    struct Case {
        int32_t kind, shape;
        Q quads;
    };
    // Quadrants are chosen one by one: shape 1 changes the top left cell and leaves the other
    // three at the plain centre. Kind 2 borrows the first set for shape 46 but has its own block,
    // at row 12, for shape 49.
    const Case cases[] = {
        {0, 0, {{{0, 8}, {1, 8}, {0, 9}, {1, 9}}}},
        {0, 47, {{{0, 8}, {1, 8}, {0, 9}, {1, 9}}}},
        {0, 1, {{{0, 6}, {1, 8}, {0, 9}, {1, 9}}}},        // NW differs: the corner pair
        {1, 1, {{{6, 6}, {1, 8}, {0, 9}, {1, 9}}}},        // second set for non-plain quadrants
        {2, 0, {{{0, 14}, {1, 14}, {0, 15}, {1, 15}}}},    // deep water's own centre
        {0, 16, {{{0, 2}, {1, 8}, {0, 3}, {1, 9}}}},       // W: the side pair on the left
        {0, 20, {{{0, 4}, {1, 4}, {0, 9}, {1, 9}}}},       // N: the top pair on top
        {0, 46, {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}},       // everything differs
        {2, 46, {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}},
        {1, 46, {{{6, 0}, {7, 0}, {6, 1}, {7, 1}}}},
        {0, 49, {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}},
        {1, 49, {{{6, 0}, {7, 0}, {6, 1}, {7, 1}}}},
        {2, 49, {{{0, 12}, {1, 12}, {0, 13}, {1, 13}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WaterQuads(c.kind, c.shape), c.quads) << c.kind << "/" << c.shape;
}

TEST(ChipTiles, WaterAnimationAndDeepCorners)
{
    struct Step {
        int32_t counter, type, speed, step;
    };
    // A stage lasts 24 counts at speed 0 and 12 at speed 1. Type 0 goes there and back (0, 2, 4,
    // 2), while type 1 starts over after three stages, so count 72 at speed 0 gives 2 for type 0
    // and 0 for type 1.
    for (const Step s : {Step{0, 0, 0, 0}, {23, 0, 0, 0}, {24, 0, 0, 2}, {48, 0, 0, 4}, {72, 0, 0, 2}, {96, 0, 0, 0},
                         {12, 0, 1, 2}, {36, 0, 1, 2}, {72, 1, 0, 0}, {48, 1, 0, 4}, {24, 1, 1, 4}})
        EXPECT_EQ(WaterStep(s.counter, s.type, s.speed), s.step) << s.counter << " " << s.type << s.speed;
    // Shape 0 at counter 24: one block from pixel (16, 64).
    const Q block = WaterTileQuads(0, 24, 0, 0);
    // Contiguous cells form one 2 by 2 block, so this check and the first cell together fix all
    // four.
    EXPECT_TRUE(QuadsContiguous(block));
    EXPECT_EQ(block[0], (TTileCell{2, 8}));
    // Deep-corner bits replace their quadrants, moved by the step like the others.
    EXPECT_EQ(WaterTileQuads(50, 0, 0, 0), (Q{{{0, 10}, {1, 8}, {0, 9}, {1, 9}}}));
    // Id 1400 splits into kind 1, corner bits 8 and shape 0. Bit 8 is the bottom right quadrant,
    // so (1, 9) becomes (1, 11), and count 48 then adds 4 to the columns.
    EXPECT_EQ(WaterTileQuads(1000 + 50 * 8, 48, 0, 0), (Q{{{4, 8}, {5, 8}, {4, 9}, {5, 11}}}));
    EXPECT_EQ(WaterTileQuads(2000 + 50 * 15, 0, 0, 0), (Q{{{0, 12}, {1, 12}, {0, 13}, {1, 13}}}));
    EXPECT_FALSE(QuadsContiguous(WaterTileQuads(50, 0, 0, 0)));

    for (const auto& [counter, step] : {std::pair{0, 0}, {5, 0}, {6, 2}, {18, 6}, {24, 0}})
        EXPECT_EQ(AnimatedStep(counter), step);
}

TEST(ChipTiles, AutotileQuadrants)
{
    struct Case {
        int32_t shape;
        Q quads;
    };
    const Case cases[] = {
        {0, {{{2, 4}, {3, 4}, {2, 5}, {3, 5}}}},
        {47, {{{2, 4}, {3, 4}, {2, 5}, {3, 5}}}},
        {48, {{{2, 4}, {3, 4}, {2, 5}, {3, 5}}}},
        {49, {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}},
        {1, {{{4, 0}, {3, 4}, {2, 5}, {3, 5}}}},   // inner corners
        {15, {{{4, 0}, {5, 0}, {4, 1}, {5, 1}}}},
        {16, {{{0, 4}, {1, 4}, {0, 5}, {1, 5}}}},  // W edge
        {17, {{{0, 4}, {5, 0}, {0, 5}, {1, 5}}}},  // W edge and the NE corner
        {20, {{{2, 2}, {3, 2}, {2, 3}, {3, 3}}}},  // N edge
        {24, {{{4, 4}, {5, 4}, {4, 5}, {5, 5}}}},  // E edge
        {28, {{{2, 6}, {3, 6}, {2, 7}, {3, 7}}}},  // S edge
        {33, {{{2, 2}, {3, 2}, {2, 7}, {3, 7}}}},  // N and S
        {32, {{{0, 4}, {5, 4}, {0, 5}, {5, 5}}}},  // W and E
        {46, {{{0, 2}, {5, 2}, {0, 7}, {5, 7}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutotileQuads(c.shape), c.quads) << c.shape;
    // Id 4200 is 200 past 4000, hence autotile 4 with shape 0: its base (12, 0) plus the centre's
    // (2, 4) gives (14, 4).
    EXPECT_EQ(AutotileTileQuads(4200), (Q{{{14, 4}, {15, 4}, {14, 5}, {15, 5}}}));
    // 599 = 11 * 50 + 49, and shape 49 starts at (0, 0), so this shows the bare base cell (18,
    // 24).
    EXPECT_EQ(AutotileTileQuads(4599), (Q{{{18, 24}, {19, 24}, {18, 25}, {19, 25}}}));
}

TEST(ChipTiles, PlainTileCells)
{
    struct Case {
        int32_t k;
        TTileCell lower, upper;
    };
    // Tiles fill blocks of 48, six across and eight down, at two cells per tile. Tile 47 is column
    // 5, row 7 of the first lower block: (24 + 10, 14).
    for (const Case c : {Case{0, {24, 0}, {36, 16}}, {5, {34, 0}, {46, 16}}, {6, {24, 2}, {36, 18}},
                         {47, {34, 14}, {46, 30}}, {48, {24, 16}, {48, 0}}, {95, {34, 30}, {58, 14}},
                         {96, {36, 0}, {48, 16}}, {143, {46, 14}, {58, 30}}}) {
        EXPECT_EQ(LowerTileCell(c.k), c.lower) << c.k;
        EXPECT_EQ(UpperTileCell(c.k), c.upper) << c.k;
    }
}

}  // namespace
