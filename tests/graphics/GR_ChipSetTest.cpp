#include "graphics/GR_ChipSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "data/QD_ChipSet.h"
#include "data/QD_Map.h"
#include "graphics/TesselBoard.h"
#include "graphics/TesselSheet.h"

namespace {

// Every 8x8 cell of the synthetic chip set names itself: its first pixel holds 1 + its
// column, the second 1 + its row, the rest 200 + its column mod 50. Each index has its own
// 16-bit colour, so the board tells which cell landed where.
uint16_t ColourOf(int32_t index)
{
    return static_cast<uint16_t>(((index & 31) << 11) | (((index >> 5) & 7) << 5));
}

void NameCells(TTesselSheet& sheet)
{
    for (int32_t y = 0; y < sheet.Height; ++y)
        for (int32_t x = 0; x < sheet.Width; ++x) {
            const int32_t cx = x / 8, cy = y / 8;
            const int32_t inCell = (x % 8) + 8 * (y % 8);
            sheet.ScanLine(y)[x] = static_cast<uint8_t>(inCell == 0 ? 1 + cx : inCell == 1 ? 1 + cy : 200 + cx % 50);
        }
    for (int32_t i = 0; i < 256; ++i) {
        const uint16_t c = ColourOf(i);
        sheet.SetPaletteEntry(i, (c >> 11) << 3, ((c >> 5) & 63) << 2, (c & 31) << 3);
    }
    sheet.RebuildPalette();
}

int32_t IndexOf(uint16_t colour)
{
    for (int32_t i = 0; i < 256; ++i)
        if (ColourOf(i) == colour)
            return i;
    return -1;
}

struct Chips {
    Chips()
    {
        NameCells(*Graphic.Sheet);
        Graphic.BuildTables();
        Board.SetSize(16, 16);
    }
    // The source cell drawn at the board's 8x8 quadrant q.
    TTileCell CellAt(int q)
    {
        const int32_t x = 8 * (q % 2), y = 8 * (q / 2);
        return {IndexOf(Board.ScanLine(y)[x]) - 1, IndexOf(Board.ScanLine(y)[x + 1]) - 1};
    }
    TTileQuads Drawn(int32_t id, int32_t counter)
    {
        Board.Clear();
        Graphic.DrawTile(Board, 0, 0, 16, 0, id, counter);
        return {CellAt(0), CellAt(1), CellAt(2), CellAt(3)};
    }
    TQenChipSetGraphic Graphic;
    TTesselBoard Board;
};

TEST(ChipSetGraphic, WaterAndAutotileQuadrantsLandInPlace)
{
    Chips c;
    TQenChipSetItem record(1);
    c.Graphic.ChipSet = &record;
    for (int32_t type = 0; type < 2; ++type)
        for (int32_t speed = 0; speed < 2; ++speed) {
            record.AnimationType = type;
            record.AnimationSpeed = speed;
            for (int32_t id = 0; id < 3000; id += 7)
                for (int32_t counter : {0, 12, 24, 48, 72, 95})
                    ASSERT_EQ(c.Drawn(id, counter), WaterTileQuads(id, counter, type, speed)) << id << " @" << counter;
        }
    for (int32_t id = 4000; id < 4600; ++id)
        ASSERT_EQ(c.Drawn(id, 0), AutotileTileQuads(id)) << id;
    // Water shape 0 comes from pixel (0, 64), one step later from (16, 64).
    EXPECT_EQ(c.Drawn(0, 0)[0], (TTileCell{0, 8}));
    record.AnimationType = record.AnimationSpeed = 0;
    EXPECT_EQ(c.Drawn(0, 24)[0], (TTileCell{2, 8}));
    EXPECT_EQ(c.Drawn(0, 72)[0], (TTileCell{2, 8}));
    EXPECT_EQ(c.Drawn(1001, 0)[0], (TTileCell{6, 6}));
    EXPECT_EQ(c.Drawn(50, 0)[0], (TTileCell{0, 10}));
}

TEST(ChipSetGraphic, AnimatedAndPlainTiles)
{
    Chips c;
    for (const auto& [counter, dy] : {std::pair{0, 0}, {5, 0}, {6, 2}, {12, 4}, {18, 6}, {24, 0}}) {
        EXPECT_EQ(c.Drawn(3000, counter)[0], (TTileCell{6, 8 + dy}));
        EXPECT_EQ(c.Drawn(3149, counter)[3], (TTileCell{11, 9 + dy}));
    }
    for (int32_t k = 0; k < 144; ++k) {
        const TTileCell lower = LowerTileCell(k), upper = UpperTileCell(k);
        EXPECT_EQ(c.Drawn(5000 + k, 0)[3], (TTileCell{lower.X + 1, lower.Y + 1})) << k;
        EXPECT_EQ(c.Drawn(10000 + k, 0)[0], upper) << k;
    }
}

TEST(ChipSetGraphic, IdsPastTheirKindsFollowTheFormula)
{
    Chips c;
    // Animated ids past the three kinds take the next groups' base cells (autotiles 6..17),
    // animated like the others; upper ids past 10143 draw the last upper tile.
    const struct {
        int32_t id, counter;
        TTileCell cell;
    } cases[] = {
        {3150, 0, GroupBaseCell(6)},
        {3150, 6, {GroupBaseCell(6).X, GroupBaseCell(6).Y + 2}},
        {3499, 18, {GroupBaseCell(12).X, GroupBaseCell(12).Y + 6}},
        {3749, 0, GroupBaseCell(17)},
        {3749, 18, {GroupBaseCell(17).X, GroupBaseCell(17).Y + 6}},
        {10144, 0, UpperTileCell(143)},
        {19999, 0, UpperTileCell(143)},
    };
    for (const auto& k : cases)
        EXPECT_EQ(c.Drawn(k.id, k.counter)[0], k.cell) << k.id << " @" << k.counter;
    // The animated ids' opacity is their group's.
    TTesselSheet& s = *c.Graphic.Sheet;
    s.FillRect(TRect{48, 128, 56, 136}, 0);  // index 0 in autotile group 7 only
    c.Graphic.BuildTables();
    EXPECT_TRUE(c.Graphic.IsTileOpaque(3150));
    EXPECT_FALSE(c.Graphic.IsTileOpaque(3200));
}

TEST(ChipSetGraphic, IdsOutsideTheTablesAreEmptyCells)
{
    Chips c;
    for (int32_t id : {3750, 3999, 4600, 4999, 5144, 9999, 20000, 65535}) {
        c.Board.Clear();
        c.Graphic.DrawTile(c.Board, 0, 0, 16, 0, id, 0);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                ASSERT_EQ(c.Board.ScanLine(y)[x], 0) << id;
        EXPECT_FALSE(c.Graphic.IsTileOpaque(id)) << id;
    }
    EXPECT_FALSE(c.Graphic.IsTileOpaque(-1));
    EXPECT_TRUE(c.Graphic.IsTileOpaque(5143));
    EXPECT_TRUE(c.Graphic.IsTileOpaque(2999));
}

TEST(ChipSetGraphic, EmptyOpaqueAndLinks)
{
    Chips c;
    TTesselSheet& s = *c.Graphic.Sheet;
    // Upper tile 0 emptied, a hole in lower tile 1, a hole in the water, and autotile 8's
    // plain piece made equal to autotile 6's first piece.
    s.FillRect(TRect{288, 128, 304, 144}, 0);
    s.ScanLine(3)[192 + 16 + 3] = 0;
    s.ScanLine(70)[5] = 0;
    s.CopyFrom(16, 192, s, TRect{0, 128, 16, 144});
    c.Graphic.BuildTables();
    EXPECT_TRUE(c.Graphic.UpperInfo[0].Empty);
    EXPECT_FALSE(c.Graphic.UpperInfo[1].Empty);
    EXPECT_TRUE(c.Graphic.IsTileOpaque(5000));
    EXPECT_FALSE(c.Graphic.IsTileOpaque(5001));
    EXPECT_FALSE(c.Graphic.IsTileOpaque(0));
    EXPECT_FALSE(c.Graphic.IsTileOpaque(1999));
    EXPECT_TRUE(c.Graphic.IsTileOpaque(3000));
    EXPECT_EQ(c.Graphic.GetAutotileLink(8), 6);
    EXPECT_EQ(c.Graphic.GetAutotileLink(7), -1);
    EXPECT_EQ(c.Graphic.GetAutotileLink(18), -1);

    // An empty upper tile is skipped on a transparent sheet and drawn as colour 0 otherwise.
    c.Board.SetSize(16, 16);
    for (bool transparent : {true, false}) {
        std::fill(c.Board.Bits(), c.Board.Bits() + 256, uint16_t{0xFFFF});
        c.Graphic.SetTransparent(transparent);
        c.Graphic.DrawTile(c.Board, 0, 0, 16, 0, 10000, 0);
        EXPECT_EQ(c.Board.ScanLine(4)[4], transparent ? 0xFFFF : ColourOf(0));
    }
}

TEST(ChipSetGraphic, LinkedAutotilesJoinInTheShaping)
{
    TQenMap map(0);
    NameCells(*map.ChipSetGraphic->Sheet);
    TTesselSheet& s = *map.ChipSetGraphic->Sheet;
    s.CopyFrom(16, 192, s, TRect{0, 128, 16, 144});
    map.ChipSetGraphic->BuildTables();
    TQenMapLayer& l = *map.LowerLayer;
    std::fill(l.Tiles.begin(), l.Tiles.end(), uint16_t{4100});  // kind 8 links to 6
    l.Shape(2, 2, 4000, 0xFF);
    EXPECT_EQ(l.GetTile(2, 2), 4000);  // kind 6 sees kind 8 as its own
    l.Shape(3, 3, 4100, 0xFF);
    EXPECT_EQ(l.GetTile(3, 3), 4100 + MaskShape(nbNW));  // not the other way round
}

TEST(ChipSetGraphic, StretchedToOtherSizes)
{
    Chips c;
    c.Board.SetSize(32, 32);
    // A deep corner splits the quadrants: each 8x8 source fills 16x16.
    c.Graphic.DrawTile(c.Board, 0, 0, 32, 0, 50, 0);
    EXPECT_EQ(IndexOf(c.Board.ScanLine(0)[0]), 1);       // (0, 10)
    EXPECT_EQ(IndexOf(c.Board.ScanLine(0)[2]), 1 + 10);
    EXPECT_EQ(IndexOf(c.Board.ScanLine(16)[16]), 1 + 1);  // (1, 9)
    EXPECT_EQ(IndexOf(c.Board.ScanLine(16)[18]), 1 + 9);
    EXPECT_EQ(IndexOf(c.Board.ScanLine(0)[16]), 1 + 1);   // (1, 8)
    EXPECT_EQ(IndexOf(c.Board.ScanLine(0)[18]), 1 + 8);
}

// A row drawn at once must look exactly like its tiles drawn one by one, whatever the
// sheet's transparency and opacity, with empty cells and ids that draw nothing.
TEST(ChipSetGraphic, RowDrawsLikeItsTiles)
{
    Chips c;
    TTesselSheet& s = *c.Graphic.Sheet;
    s.FillRect(TRect{288, 128, 304, 144}, 0);  // upper tile 0 empty
    s.FillRect(TRect{192, 16, 208, 24}, 0);    // half of lower tile 6 index 0
    s.ScanLine(130)[304 + 5] = 0;              // a hole in upper tile 1; upper tile 143 is full
    c.Graphic.BuildTables();
    ASSERT_FALSE(c.Graphic.UpperInfo[1].Opaque);
    ASSERT_TRUE(c.Graphic.UpperInfo[143].Opaque);
    const uint16_t kinds[] = {0, 1049, 2750, 3000, 3149, 3150, 4046, 4599, 4600, 5000, 5006, 5143, 5144,
                              9999, 10000, 10001, 10143, 10144, 20000, 65535, 17, 4321, 3749, 3750, 19999};
    std::vector<uint16_t> row(45);
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = kinds[(i * 7 + i / 3) % std::size(kinds)];
    // Every tile on the board, in two rows of the row draw, the last one cut by the edge.
    constexpr int32_t kWidth = 16 * 44;
    TTesselBoard one, all;
    for (bool transparent : {true, false})
        for (int32_t level : {0, 3}) {
            c.Graphic.SetTransparent(transparent);
            c.Graphic.SetTransparency(level);
            for (int32_t counter : {0, 30}) {
                one.SetSize(kWidth, 40);
                all.SetSize(kWidth, 40);
                std::fill(one.Bits(), one.Bits() + kWidth * 40, uint16_t{0x1234});
                std::fill(all.Bits(), all.Bits() + kWidth * 40, uint16_t{0x1234});
                for (size_t i = 0; i < row.size(); ++i)
                    c.Graphic.DrawTile(one, -8 + 16 * static_cast<int32_t>(i), 4, 16, 0, row[i], counter);
                c.Graphic.DrawTileRow(all, -8, 4, row.data(), static_cast<int32_t>(row.size()), counter);
                ASSERT_TRUE(std::equal(one.Bits(), one.Bits() + kWidth * 40, all.Bits()))
                    << transparent << " " << level << " " << counter;
            }
        }
}

}  // namespace
