/*
 * Checks how window frames, backgrounds, cursors, the timer, gauges and text are drawn by working
 * backwards from pixels. The base fixture paints the regions of the system sheet with index values
 * that encode a position, so a test can draw something and read from the target which source tile
 * arrived where. Drawing into a sheet is checked by index, while the timer, the gauge and the
 * frame overlay go to Screen, a 16-bit board, and are recognised by colour. The text fixture adds
 * decoders for glyphs. The last tests write PNG files below Root and point the global GameFolder
 * there, clearing it again at the end.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/NullPlatform.h"
#include "graphics/ExFont.h"
#include "graphics/GR_System.h"
#include "graphics/TesselBoard.h"

namespace {

constexpr uint8_t kShadow = 9;

class SystemGraphicTest : public NullPlatformTest {
protected:
    void SetUp() override
    {
        NullPlatformTest::SetUp();
        Graphic = std::make_unique<TQenSystemGraphic>();
        // The sheet is painted without being resized, so a new TQenSystemGraphic must already hold
        // one of at least 160x80 pixels.
        auto& s = Graphic->SystemSheet;
        // Background: pixel (x, y) holds 100 + x / 4 + 8 (y / 4), never 0.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                s.ScanLine(y)[x] = static_cast<uint8_t>(100 + x / 4 + 8 * (y / 4));
        // Frame and both cursor blocks: every 8x8 tile filled with 1 + its tile number.
        for (int y = 0; y < 32; ++y)
            for (int x = 32; x < 128; ++x)
                s.ScanLine(y)[x] = static_cast<uint8_t>(1 + (x - 32) / 8 + 12 * (y / 8));
        // Timer digits 0-9 and the colon: solid 200 + d, colon 210.
        for (int y = 32; y < 48; ++y)
            for (int x = 32; x < 120; ++x)
                s.ScanLine(y)[x] = static_cast<uint8_t>(200 + (x - 32) / 8);
        // This one pixel supplies the shadow colour. It lies below the background and outside the
        // digit and text areas, so the shadow test can change it alone.
        s.ScanLine(32)[16] = kShadow;
        // Text colours: colour c's pattern area is c + 60.
        for (int y = 48; y < 80; ++y)
            for (int x = 0; x < 160; ++x)
                s.ScanLine(y)[x] = static_cast<uint8_t>(60 + x / 16 + 10 * ((y - 48) / 16));
        // Red carries i % 32 and green i / 32, so the 256 entries stay distinct even after
        // reduction to 16-bit colour. The timer test needs that to turn a board pixel back into
        // one digit.
        for (int i = 0; i < 256; ++i)
            s.SetPaletteEntry(i, static_cast<uint8_t>(i % 32 * 8), static_cast<uint8_t>(i / 32 * 32), 0);
        s.RebuildPalette();
        Board.SetSize(320, 240);
        // The timer, gauge and overlay calls take no target argument, so this pointer has to be
        // set before they run.
        Graphic->Screen = &Board;
    }

    // The frame tile (1 + column + 12 row of the 8x8 grid from x = 32) at (x, y) of a sheet.
    static int TileAt(const TTesselSheet& sheet, int x, int y) { return sheet.ScanLine(y)[x]; }
    // Column 3, row 3 gives 1 + 3 + 36 = 40, the value painted at x = 56..63, y = 24..31.
    static int FrameTile(int col, int row) { return 1 + col + 12 * row; }

    std::unique_ptr<TQenSystemGraphic> Graphic;
    TTesselBoard Board;
};

TEST_F(SystemGraphicTest, WindowFrameTilesFor8And24And32PixelWindows)
{
    // Frame block columns 0..3 of the grid; corners 0/3, edges 1 (even i) and 2 (odd i).
    struct Case {
        int size;
        std::vector<int> topRow;  // frame tile column at x = 0, 8, 16, ...
    };
    const Case cases[] = {{24, {0, 2, 3}}, {32, {0, 2, 1, 3}}, {20, {0, 2, 3}}};
    for (const auto& c : cases) {
        TTesselSheet dest;
        dest.SetSize(c.size, c.size);
        Graphic->DrawWindowFrame(dest, 0, 0, c.size, c.size);
        for (size_t k = 0; k < c.topRow.size(); ++k) {
            // The last tile is aligned to the far edge, not to the 8-pixel grid. At size 20 it
            // starts at 12 and covers half of the tile placed at 8, so x = 8 still shows the edge
            // tile and x = 12 the corner.
            const int x = k + 1 == c.topRow.size() ? c.size - 8 : static_cast<int>(8 * k);
            EXPECT_EQ(TileAt(dest, x, 0), FrameTile(c.topRow[k], 0)) << c.size << " top " << k;
            EXPECT_EQ(TileAt(dest, x, c.size - 1), FrameTile(c.topRow[k], 3)) << c.size << " bottom " << k;
            // Down the sides the same sequence picks grid rows instead of columns, so one list
            // describes the four edges of a square window.
            EXPECT_EQ(TileAt(dest, 0, x), FrameTile(0, c.topRow[k])) << c.size << " left " << k;
            EXPECT_EQ(TileAt(dest, c.size - 1, x), FrameTile(3, c.topRow[k])) << c.size << " right " << k;
        }
        // The frame leaves the inside alone.
        if (c.size >= 24) {
            EXPECT_EQ(TileAt(dest, 8, 8), 0) << c.size;
        }
    }
    // An 8-pixel window is its four corners on one spot: the last one drawn shows.
    TTesselSheet eight;
    eight.SetSize(8, 8);
    Graphic->DrawWindowFrame(eight, 0, 0, 8, 8);
    EXPECT_TRUE(std::all_of(eight.Pixels.begin(), eight.Pixels.end(), [](uint8_t p) { return p == FrameTile(3, 3); }));
    // Below 8 pixels nothing is drawn.
    TTesselSheet dest;
    dest.SetSize(16, 16);
    // One short side is enough: width 7 draws nothing although the height is 16.
    Graphic->DrawWindowFrame(dest, 0, 0, 7, 16);
    EXPECT_EQ(TileAt(dest, 0, 0), 0);
}

TEST_F(SystemGraphicTest, WindowBackgroundStretchesOrTiles)
{
    TTesselSheet dest;
    dest.SetSize(64, 16);
    Graphic->DrawWindowBackground(dest, 0, 0, 64, 16);
    // Stretched: (j * 32 / 64, i * 32 / 16).
    EXPECT_EQ(TileAt(dest, 63, 15), 100 + 31 / 4 + 8 * (30 / 4));
    // Source (4, 6) lies in block (1, 1), so the value is 109. Each 4x4 block shares one value,
    // which means these checks pin the source block and not the exact pixel.
    EXPECT_EQ(TileAt(dest, 9, 3), 100 + 4 / 4 + 8 * (6 / 4));
    Graphic->WallpaperStyle = 1;
    Graphic->DrawWindowBackground(dest, 0, 0, 64, 16);
    // Tiling wraps column 63 to 31 and leaves row 15 as it is, giving 100 + 7 + 24 = 131 where
    // stretching gave 163.
    EXPECT_EQ(TileAt(dest, 63, 15), 100 + 31 / 4 + 8 * (15 / 4));
    EXPECT_EQ(TileAt(dest, 33, 3), 100 + 1 / 4 + 8 * (3 / 4));
    // Off-sheet parts are clipped.
    Graphic->DrawWindow(dest, -20, -20, 200, 100);
}

TEST_F(SystemGraphicTest, CursorIsNineSlicedWithAlternatingInnerTiles)
{
    TTesselSheet dest;
    dest.SetSize(48, 32);
    Graphic->DrawCursor(dest, {0, 0, 40, 32}, 1);
    // Cursor frame 1 starts at grid column 8 (x = 96).
    const int base = 8;
    const int expectRow1[] = {0, 2, 1, 2, 3};  // x = 0, 8, 16, 24, 32
    for (int k = 0; k < 5; ++k) {
        // Rows alternate like columns: y = 8 is inner row 1, odd, and takes grid row 2, while y =
        // 16 is even and takes grid row 1.
        EXPECT_EQ(TileAt(dest, 8 * k, 8), FrameTile(base + expectRow1[k], 2)) << k;
        EXPECT_EQ(TileAt(dest, 8 * k, 16), FrameTile(base + expectRow1[k], 1)) << k;
        EXPECT_EQ(TileAt(dest, 8 * k, 0), FrameTile(base + expectRow1[k], 0)) << k;
    }
    TTesselSheet small;
    small.SetSize(16, 16);
    Graphic->DrawCursor(small, {0, 0, 16, 7}, 0);
    EXPECT_EQ(TileAt(small, 0, 0), 0);
}

TEST_F(SystemGraphicTest, TimerDigitsAndTheBlinkingColon)
{
    // Compares the top-left pixel of a cell with the eleven digit colours; an empty cell matches
    // none and gives -1.
    auto digitAt = [&](int x) {
        const uint16_t pixel = Board.ScanLine(0)[x];
        for (int d = 0; d <= 10; ++d)
            if (pixel == Graphic->SystemSheet.Palette16[static_cast<size_t>(200 + d)] && pixel != 0)
                return d;
        return -1;
    };
    struct Case {
        int frames;
        std::vector<int> cells;  // per 8-pixel cell: digit, 10 colon, -1 nothing
    };
    const int minute = 3600;
    // The colon shows while frames % 60 is 30 or more: 30 and 45 show it, 29 and 0 do not. Seconds
    // follow the minutes after a one-cell gap, so a third minute digit moves them from x = 24 to
    // 32. The colon does not move, and at 100 minutes it covers that third digit. A negative time
    // reads as 00 00.
    const Case cases[] = {
        {59 * minute + 59 * 60 + 30, {5, 9, 10, 5, 9, -1}},
        {59 * minute + 59 * 60 + 29, {5, 9, -1, 5, 9, -1}},
        {60 * minute, {6, 0, -1, 0, 0, -1}},
        {100 * minute + 45, {1, 0, 10, -1, 0, 0}},  // three minute digits; the colon stays at 16
        {-5, {0, 0, -1, 0, 0, -1}},
    };
    for (const auto& c : cases) {
        Board.Clear();
        Graphic->DrawTimer(0, 0, c.frames);
        for (size_t k = 0; k < c.cells.size(); ++k)
            EXPECT_EQ(digitAt(static_cast<int>(8 * k)), c.cells[k]) << c.frames << " cell " << k;
    }
}

TEST_F(SystemGraphicTest, GaugeCapsBodyAndFill)
{
    auto& s2 = Graphic->System2Sheet;
    // Gauge kind 1 row (48): left cap 1, body 2, right cap 3, partial 4, full 5.
    for (int y = 48; y < 64; ++y)
        for (int x = 0; x < 80; ++x)
            s2.ScanLine(y)[x] = static_cast<uint8_t>(1 + x / 16);
    // The red values 40 to 200 stay distinct in 16-bit colour, and none is black, so kindAt can
    // return 0 for a pixel nobody drew.
    for (int i = 1; i < 6; ++i)
        s2.SetPaletteEntry(i, static_cast<uint8_t>(40 * i), 0, 0);
    s2.RebuildPalette();
    auto kindAt = [&](int x) {
        for (int i = 1; i < 6; ++i)
            if (Board.ScanLine(108)[x] == s2.Palette16[static_cast<size_t>(i)])
                return i;
        return 0;
    };
    struct Case {
        int length;
        std::vector<int> at;  // kinds at x = 84, 100, 110, 124, 125, 140
    };
    // The left cap covers x = 84..99, the body 100..124 and the right cap starts at 125. Length 10
    // therefore fills 100..109 and leaves 110 as body. Length 24 stops just before 124, and 25
    // fills the whole body and switches from the partial picture to the full one.
    const Case cases[] = {
        {0, {1, 2, 2, 2, 3, 3}},
        {10, {1, 4, 2, 2, 3, 3}},
        {24, {1, 4, 4, 2, 3, 3}},
        {25, {1, 5, 5, 5, 3, 3}},
    };
    const int xs[] = {84, 100, 110, 124, 125, 140};
    for (const auto& c : cases) {
        Board.Clear();
        Graphic->DrawGauge(100, 100, c.length, 1);
        for (size_t k = 0; k < 6; ++k)
            EXPECT_EQ(kindAt(xs[k]), c.at[k]) << "length " << c.length << " x " << xs[k];
    }
}

class TextTest : public SystemGraphicTest {
protected:
    void SetUp() override
    {
        SystemGraphicTest::SetUp();
        Dest.SetSize(96, 24);
    }
    // The null font's code drawn at x (text drawn at y = 0), or -1 when none.
    int CharAt(int x) const
    {
        // Text starts two rows below its y, and a glyph of the null font has its row 8 lit, so row
        // 10 in text colour 0 (index 60) marks a character at x.
        if (x < 0 || x >= Dest.Width || Dest.ScanLine(10)[x] != 60)
            return -1;
        int code = 0;
        // Bit k of the code is row k of the glyph. '$' is 0x24, so rows 4 and 7 of the sheet are
        // lit. Shadow pixels are left out because they would add false bits.
        for (int k = 0; k < 8; ++k)
            if (Dest.ScanLine(2 + k)[x] != 0 && Dest.ScanLine(2 + k)[x] != kShadow)
                code |= 1 << k;
        return code;
    }
    bool ExtraGlyphAt(int x, int g) const
    {
        const auto& rows = exfont::Rows();
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j) {
                // Each glyph takes 12 row values, with bit 0 as the leftmost column. Unlit pixels
                // are compared too, so a stray pixel inside the 12x12 cell fails the match.
                const bool lit = (rows[static_cast<size_t>(g * 12 + i)] >> j) & 1;
                if (lit != (Dest.ScanLine(2 + i)[x + j] == 60))
                    return false;
            }
        return true;
    }
    TTesselSheet Dest;
};

TEST_F(TextTest, DollarEscapesAndTheHalfSpace)
{
    struct Case {
        std::string text;
        std::vector<std::pair<int, int>> chars;  // x, code of the null font
    };
    // A '$' before a letter selects a 12-pixel extra glyph; before another character, or at the
    // end, it is drawn as itself. The half space advances 3 pixels, which puts 'b' at 6 + 3 = 9.
    // Its literal is split because "\x01b" would be read as the single character 0x1B.
    const Case cases[] = {
        {"$$x", {{0, '$'}, {6, 'x'}}},
        {"$1", {{0, '$'}, {6, '1'}}},
        {"a$", {{0, 'a'}, {6, '$'}}},
        {std::string("a\x01" "b"), {{0, 'a'}, {9, 'b'}}},
        {"$Ab", {{12, 'b'}}},
    };
    for (const auto& c : cases) {
        Dest.FillRect(Dest.BoundsRect(), 0);
        Graphic->DrawText(Dest, 0, 0, c.text, 0);
        for (const auto& [x, code] : c.chars)
            EXPECT_EQ(CharAt(x), code) << c.text << " at " << x;
    }
    Dest.FillRect(Dest.BoundsRect(), 0);
    Graphic->DrawText(Dest, 0, 0, "$A$z", 0);
    EXPECT_TRUE(ExtraGlyphAt(0, 0));
    // Capitals take glyphs 0 to 25 and small letters follow, so 'z' is 26 + 25 = 51.
    EXPECT_TRUE(ExtraGlyphAt(12, 51));
    // The half space draws nothing.
    Dest.FillRect(Dest.BoundsRect(), 0);
    Graphic->DrawText(Dest, 0, 0, std::string(3, '\x01'), 0);
    EXPECT_TRUE(std::all_of(Dest.Pixels.begin(), Dest.Pixels.end(), [](uint8_t p) { return p == 0; }));
}

TEST_F(TextTest, ColourPatternShadowAndShadowIndexZero)
{
    Graphic->DrawText(Dest, 10, 0, "A", 13);
    // 'A' = 0x41: rows 0 and 6 lit at columns 0..4; colour 13 is pattern index 63 + 10.
    EXPECT_EQ(Dest.ScanLine(2)[10], 73);
    EXPECT_EQ(Dest.ScanLine(3)[15], kShadow);  // shadow one right, one below
    EXPECT_EQ(Dest.ScanLine(3)[11], kShadow);
    EXPECT_EQ(Dest.ScanLine(10)[14], 73);  // glyph pixels are never covered by the shadow
    // The sheet is changed after a text was already drawn, so the shadow index has to be read anew
    // for the next one.
    Graphic->SystemSheet.ScanLine(32)[16] = 0;
    Dest.FillRect(Dest.BoundsRect(), 0);
    Graphic->DrawText(Dest, 10, 0, "A", 13);
    EXPECT_EQ(Dest.ScanLine(3)[11], 0);
    EXPECT_EQ(Dest.ScanLine(2)[10], 73);
}

TEST_F(TextTest, RightEdgeRuleWithThePunctuationOf932)
{
    Graphic->CodePage = 932;
    // Width 96: a single byte fits while x < 84, a two-byte character while x < 78.
    struct Case {
        int x;
        std::string text;
        bool drawn;
    };
    // In code page 932 the codes 0x8141 to 0x8144 are the comma and full stop forms. They may
    // start one pixel later than other two-byte characters, at 78 but not at 79. The next code,
    // 0x8145, follows the ordinary limit.
    const Case cases[] = {
        {83, "a", true},
        {84, "a", false},
        {77, "\x88\xA4", true},
        {78, "\x88\xA4", false},
        {78, "\x81\x41", true},
        {78, "\x81\x42", true},
        {78, "\x81\x43", true},
        {78, "\x81\x44", true},
        {78, "\x81\x45", false},
        {79, "\x81\x42", false},
    };
    for (const auto& c : cases) {
        Dest.FillRect(Dest.BoundsRect(), 0);
        Graphic->DrawText(Dest, c.x, 0, c.text, 0);
        EXPECT_EQ(Dest.ScanLine(10)[c.x] == 60, c.drawn) << c.x << " " << c.text.size();
    }
    // Two-byte characters advance 12 pixels; a stray lead byte at the end is a space.
    Dest.FillRect(Dest.BoundsRect(), 0);
    // The literal is split before 'b' because a hexadecimal escape would otherwise take it as a
    // further digit.
    Graphic->DrawText(Dest, 0, 0, "\x82\xA0" "b\x82", 0);
    EXPECT_EQ(CharAt(12), 'b');
    EXPECT_EQ(CharAt(18), -1);
}

TEST_F(TextTest, GlyphsNearAnyEdgeAreClippedToTheSheet)
{
    TTesselSheet tiny;
    tiny.SetSize(20, 10);
    // These offsets cut the text at each of the four edges or put it wholly outside. Nothing is
    // compared here; the calls just have to complete.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-4, 0}, {0, -8}, {2, 5}, {-100, -100}, {2, 100}})
        Graphic->DrawText(tiny, x, y, "MM$A\x88\xA4", 0);
    // Drawn near the bottom: rows 7..9 hold the top of the glyph, nothing beyond.
    tiny.FillRect(tiny.BoundsRect(), 0);
    // Glyph row 0 lands on sheet row 5 + 2 = 7. 'M' is 0x4D with bit 0 set, so that row is lit.
    Graphic->DrawText(tiny, 0, 5, "M", 0);
    EXPECT_EQ(tiny.ScanLine(7)[0], 60);
}

}  // namespace

#include "data/Folders.h"
#include "data/Stream.h"
#include "graphics/TesselPng.h"
#include "platform/Files.h"

namespace {

// Writes a picture filled with one palette index. The path must contain a '/', since the part
// before the last one is created as the folder.
void WritePng(const std::string& path, int32_t width, int32_t height, uint8_t index, TPaletteEntry colour)
{
    TBitmap bitmap;
    bitmap.SetFormat(pf8bit, width, height);
    std::fill(bitmap.Pixels.begin(), bitmap.Pixels.end(), index);
    bitmap.Palette[index] = colour;
    TMemoryStream stream;
    SavePngToStream(bitmap, stream);
    platform::CreateFolders(path.substr(0, path.find_last_of('/')));
    platform::WriteWholeFile(path, stream.Vector());
}

TEST_F(SystemGraphicTest, LoadGraphicsFindsThePicturesAndRaisesForAMissingOne)
{
    // File paths are formed by plain appending, so the folder has to end in a slash.
    GameFolder = Root + "/";
    WritePng(GameFolder + "System/Skin.png", 160, 80, 5, {10, 20, 30, 0});
    WritePng(GameFolder + "System2/Bars.png", 80, 96, 7, {1, 2, 3, 0});
    // The names differ from the files in case and lack the extension, yet must be found. An empty
    // frame name asks for no file and raises nothing.
    Graphic->LoadGraphics("skin", "BARS", "");
    EXPECT_EQ(Graphic->GetBackgroundColor(), (TRgbColor{10, 20, 30}));
    EXPECT_EQ(Graphic->System2Sheet.ScanLine(95)[79], 7);
    // The translucent strip is the band from row 64 of the same picture.
    EXPECT_EQ(Graphic->GaugeStrip.ScanLine(15)[79], 7);
    EXPECT_EQ(Graphic->GaugeStrip.Opacity, 96);
    EXPECT_THROW(Graphic->LoadGraphics("skin", "BARS", "NoFrame"), Exception);
    EXPECT_THROW(Graphic->LoadGraphics("Missing", "BARS", ""), Exception);
    GameFolder.clear();
}

TEST_F(SystemGraphicTest, LoadingWithoutAFrameNameKeepsTheEarlierFrame)
{
    GameFolder = Root + "/";
    WritePng(GameFolder + "System/Skin.png", 160, 80, 5, {10, 20, 30, 0});
    WritePng(GameFolder + "System2/Bars.png", 80, 96, 7, {1, 2, 3, 0});
    WritePng(GameFolder + "Frame/Border.png", 320, 240, 3, {40, 0, 0, 0});
    // The frame picture is as large as the board, so the last pixel shows whether it was drawn.
    // Its red value of 40 is still above zero in 16-bit colour.
    const auto overlayShows = [&] {
        Board.Clear();
        Graphic->DrawFrameOverlay();
        return Board.ScanLine(239)[319] != 0;
    };
    EXPECT_FALSE(overlayShows()) << "no frame loaded yet";
    Graphic->LoadGraphics("skin", "BARS", "Border");
    EXPECT_TRUE(overlayShows());
    Graphic->LoadGraphics("skin", "BARS", "");
    EXPECT_TRUE(overlayShows()) << "the earlier frame sheet stays";
    GameFolder.clear();
}

}  // namespace
