/*
 * Checks the cache of character sheets and the drawing of single frames from them. Acquire turns a
 * picture name into an index, which GetSheet and DrawFrame then take; purging removes entries and
 * so shifts the indices. The generated sheet gives each frame its own palette index, so one pixel
 * on the board tells which frame was drawn.
 */
#include "graphics/GR_CharSet.h"

#include <gtest/gtest.h>

#include "../data/GameFolderFixture.h"
#include "graphics/TesselBoard.h"
#include "graphics/TesselSheet.h"

namespace {

// Each 24x32 frame of the sheet is filled with its own index: 1 + column + 12 x row.
uint8_t FrameIndex(int32_t x, int32_t y)
{
    // Twelve columns and eight rows give 1 to 96. Index 0 is never used, so it can stand for
    // nothing drawn.
    return static_cast<uint8_t>(1 + x / 24 + 12 * (y / 32));
}

class CharSetGraphic : public testing::Test {
protected:
    CharSetGraphic()
    {
        Game.WritePicture("CharSet", "Hero", 288, 256, FrameIndex);
        // The board is exactly one frame in size; drawing at (12, 32), the middle of its bottom
        // edge, fills it.
        Board.SetSize(24, 32);
    }
    // The frame index found at the board's centre after drawing.
    int32_t DrawnFrame(int32_t character, int32_t direction, int32_t pattern)
    {
        Board.Clear();
        // Sheet 0 must have been acquired before. The palette is read after drawing, because
        // drawing may change it with the tone.
        Chars.DrawFrame(Board, 12, 32, 0, character, direction, pattern, 0);
        const uint16_t colour = Board.ScanLine(16)[12];
        const TTesselSheet& sheet = Chars.GetSheet(0);
        for (int32_t i = 0; i < 256; ++i)
            if (sheet.Palette16[static_cast<size_t>(i)] == colour)
                return i;
        return -1;
    }
    TGameFolder Game;
    TQenCharSetGraphic Chars;
    TTesselBoard Board;
};

TEST_F(CharSetGraphic, AcquireCachesByNameWhateverTheCase)
{
    EXPECT_EQ(Chars.Acquire("Hero"), 0);
    EXPECT_EQ(Chars.Acquire("HERO"), 0);
    EXPECT_EQ(Chars.Count(), 1);
    EXPECT_EQ(Chars.GetSheet(0).ScanLine(40)[30], FrameIndex(30, 40));
    // A missing picture raises, and its name stays cached with an empty sheet.
    EXPECT_THROW(Chars.Acquire("Ghost"), Exception);
    EXPECT_EQ(Chars.IndexOf("ghost"), 1);
    // The second request finds the cached name and returns its index without raising.
    EXPECT_EQ(Chars.Acquire("Ghost"), 1);
    EXPECT_EQ(Chars.GetSheet(1).ScanLine(40)[30], 0);
    EXPECT_EQ(Chars.Acquire(""), 2);
    EXPECT_EQ(Chars.IndexOf("nobody"), -1);
}

TEST_F(CharSetGraphic, PurgeKeepsTwentyAndTheLast)
{
    for (int i = 0; i < 25; ++i)
        EXPECT_THROW(Chars.Acquire("n" + std::to_string(i)), Exception);
    // Acquire marks an entry as used even when it is already cached, so after this only n23 and
    // n24 are marked.
    Chars.ClearUseMarks();
    Chars.Acquire("n23");
    Chars.Acquire("n24");
    Chars.PurgeUnused();
    // Unused entries go from the front until fewer than twenty are left: n0 to n5 are dropped, and
    // n24 moves from index 24 to 18. Indices from before a purge can therefore be out of date.
    EXPECT_EQ(Chars.Count(), 19);
    EXPECT_EQ(Chars.Names.front(), "n6");
    EXPECT_EQ(Chars.IndexOf("n24"), 18);

    // Below twenty nothing goes; the last entry is never examined.
    Chars.ClearUseMarks();
    Chars.PurgeUnused();
    EXPECT_EQ(Chars.Count(), 19);
    TQenCharSetGraphic few;
    for (int i = 0; i < 20; ++i) {
        few.Acquire("");
        // Renaming the new entry keeps the next Acquire from finding it, so the loop makes twenty
        // separate entries.
        few.Names.back() = std::string("e") + std::to_string(i);  // "e" + ..., a false -Wrestrict in g++ 12 -O3
    }
    few.ClearUseMarks();
    few.PurgeUnused();
    EXPECT_EQ(few.Count(), 19);
    few.PurgeUnused();
    EXPECT_EQ(few.Count(), 19);
    EXPECT_EQ(few.Names.back(), "e19");
}

TEST_F(CharSetGraphic, FramesComeFromTheirPlace)
{
    Chars.Acquire("Hero");
    struct Case {
        int32_t character, direction, pattern, frame;
    };
    // Four characters of three columns stand side by side, in two blocks of four rows. Character 5
    // facing 3 is at column 3, row 4 + 3 = 7. Pattern 3 repeats pattern 1, and a direction out of
    // range uses the first row.
    for (const Case c : {Case{0, 0, 0, 1}, {0, 2, 1, 1 + 1 + 24}, {0, 2, 3, 1 + 1 + 24}, {3, 1, 2, 1 + 11 + 12},
                         {5, 3, 0, 1 + 3 + 12 * 7}, {7, 3, 2, 1 + 11 + 12 * 7}, {2, 9, 0, 1 + 6}, {1, -1, 1, 1 + 4}})
        EXPECT_EQ(DrawnFrame(c.character, c.direction, c.pattern), c.frame)
            << c.character << " " << c.direction << " " << c.pattern;
    // Indices outside the sheet draw nothing.
    for (const auto& [character, pattern] : {std::pair{8, 0}, {-1, 0}, {0, 4}, {0, -1}})
        EXPECT_EQ(DrawnFrame(character, 0, pattern), 0);
}

TEST_F(CharSetGraphic, OpacityBushAndGrey)
{
    Chars.Acquire("Hero");
    TTesselSheet& sheet = Chars.GetSheet(0);
    Chars.Transparency = 7;
    for (const auto& [type, opacity] : {std::pair{0, 45}, {1, 22}, {2, 22}, {3, 22}}) {
        // The sheet keeps the opacity of the last part drawn. For types 1 to 3 that is the bush
        // part, at half of 45, cut to 22.
        Chars.DrawFrame(Board, 12, 32, 0, 0, 0, 0, type);
        EXPECT_EQ(sheet.Opacity, opacity) << type;
    }
    // Bush depth: the bottom rows are drawn at half the opacity over what is there.
    Chars.Transparency = 0;
    auto white = [this] { std::fill(Board.Bits(), Board.Bits() + 24 * 32, uint16_t{0xFFFF}); };
    // On white, a half-opaque pixel differs both from the frame's colour and from the background.
    white();
    Chars.DrawFrame(Board, 12, 32, 0, 0, 0, 0, 1);
    // Type 1 fades the bottom 11 rows, from row 21; type 2 fades the bottom 16, from row 16.
    EXPECT_EQ(Board.ScanLine(20)[5], sheet.Palette16[1]);
    EXPECT_NE(Board.ScanLine(21)[5], sheet.Palette16[1]);
    EXPECT_NE(Board.ScanLine(21)[5], 0xFFFF);
    white();
    Chars.DrawFrame(Board, 12, 32, 0, 0, 0, 0, 2);
    EXPECT_EQ(Board.ScanLine(15)[5], sheet.Palette16[1]);
    EXPECT_NE(Board.ScanLine(16)[5], sheet.Palette16[1]);

    Chars.Grey = true;
    Chars.DrawFrame(Board, 12, 32, 0, 0, 0, 0, 0);
    EXPECT_EQ(sheet.Control1->ToneGray, 0);
    // Copied now, since the next draw sets the tone again and changes Palette16.
    const uint16_t grey = sheet.Palette16[40];
    Chars.Grey = false;
    Chars.DrawFrame(Board, 12, 32, 0, 0, 0, 0, 0);
    EXPECT_EQ(sheet.Control1->ToneGray, 100);
    EXPECT_NE(sheet.Palette16[40], grey);
}

TEST_F(CharSetGraphic, LargeSheetFromItsOwnFolder)
{
    Game.WritePicture("CharSet2", "Chara1", 96, 64, [](int32_t, int32_t) { return uint8_t(9); });
    // The large sheet shares the index range of the others but keeps its picture's own size, here
    // 96 by 64.
    const int32_t large = Chars.AcquireLarge();
    EXPECT_EQ(Chars.GetSheet(large).Width, 96);
    EXPECT_EQ(Chars.GetSheet(large).ScanLine(63)[95], 9);
    EXPECT_EQ(Chars.AcquireLarge(), large);
    EXPECT_EQ(Chars.IndexOf("Chara1"), -1);  // not mistaken for a sheet of "CharSet"
}

}  // namespace
