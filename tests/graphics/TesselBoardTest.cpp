/*
 * Checks the drawing of 8-bit palette sheets onto a 16-bit board: plain, stretched, zoomed,
 * rotated and waved, along with filling and copying between boards. The fixture gives each sheet
 * pixel its own index and floods the board with a colour that no index uses, so a test can tell
 * which source pixel reached a place and count what was drawn. Blending and rotation are also
 * compared with the same arithmetic written out in the tests. Several tests call SetUp again to
 * get a blank board between cases. The last test counts memory allocations during drawing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "GraphicsTestUtil.h"
#include "graphics/TesselBoard.h"
#include "graphics/TesselSheet.h"

using testutil::IndexOf;
using testutil::Rgb565;

namespace {

constexpr uint16_t Unset = 0xFFFF;  // not an index colour: marks pixels nobody drew

struct BoardTest : ::testing::Test {
    TTesselBoard board;
    TTesselSheet sheet;  // 16x8, pixel (x, y) is index 1 + x + 16 y
    // Tests also call this by hand between cases. It restores the size, the Unset pixels and the
    // sheet's indexes, which run from 1 to 128, but leaves board.Brightness as it was.
    void SetUp() override
    {
        board.SetSize(40, 30);
        std::fill_n(board.Bits(), 40 * 30, Unset);
        testutil::FillSheet(sheet, 16, 8, [](int x, int y) { return 1 + x + 16 * y; });
    }
    // The index drawn at (x, y), or -1 where nothing was drawn.
    int At(int x, int y) const
    {
        const uint16_t p = board.ScanLine(y)[x];
        return p == Unset ? -1 : IndexOf(p);
    }
    // Assumes the fixture's 40x30 size, so it does not suit a test that resizes the board.
    int DrawnCount() const
    {
        int n = 0;
        for (int i = 0; i < 40 * 30; ++i)
            n += board.Bits()[i] != Unset;
        return n;
    }
};

TEST_F(BoardTest, DrawClipsSourceThenDestination)
{
    struct Case {
        const char* name;
        int x, y;
        TRect source;
        int firstX, firstY;        // board position of the first pixel drawn
        int sourceX, sourceY;      // the sheet pixel it shows
        int count;                 // pixels drawn
    };
    // Cutting the source on the left or top moves the destination by the same amount: a source
    // from -3 drawn at x = 10 begins at 13 with sheet column 0, and 5 columns by 2 rows remain.
    // Cutting at the board edge skips source pixels instead: x = -5 starts at sheet column 5 and
    // leaves 11 x 8 = 88.
    const Case cases[] = {
        {"inside", 3, 4, {0, 0, 16, 8}, 3, 4, 0, 0, 128},
        {"x = -5 keeps the 11 rightmost columns", -5, 0, {0, 0, 16, 8}, 0, 0, 5, 0, 88},
        {"source left of the sheet moves the destination right", 10, 2, {-3, 0, 5, 2}, 13, 2, 0, 0, 10},
        {"source above the sheet moves it down", 0, 0, {2, -2, 4, 3}, 0, 2, 2, 0, 6},
        {"past the board's right and bottom", 36, 27, {0, 0, 16, 8}, 36, 27, 0, 0, 12},
        {"past the sheet's right", 0, 0, {14, 6, 20, 12}, 0, 0, 14, 6, 4},
        {"entirely off the board", 40, 0, {0, 0, 16, 8}, -1, -1, 0, 0, 0},
        {"empty source", 0, 0, {5, 5, 5, 6}, -1, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        board.Draw(c.x, c.y, sheet, c.source);
        EXPECT_EQ(DrawnCount(), c.count) << c.name;
        if (c.count > 0) {
            EXPECT_EQ(At(c.firstX, c.firstY), 1 + c.sourceX + 16 * c.sourceY) << c.name;
            // The left neighbour must be untouched, which shows that drawing does not begin too
            // early. Column 0 has no such neighbour.
            if (c.firstX > 0) {
                EXPECT_EQ(At(c.firstX - 1, c.firstY), -1) << c.name;
            }
        }
    }
}

TEST_F(BoardTest, TransparentAndTranslucentPixelRule)
{
    // Red over cyan: S = (31, 0, 0), D = (0, 63, 31).
    TTesselSheet red;
    // Pixel 0 gets index 1, red. Pixel 1 keeps index 0, which is blue when drawn and is skipped
    // when the sheet is transparent.
    red.SetSize(2, 1);
    red.ScanLine(0)[0] = 1;
    red.SetPaletteEntry(0, 0, 0, 255);
    red.SetPaletteEntry(1, 255, 0, 0);
    red.RebuildPalette();
    const uint16_t cyan = Rgb565(0, 63, 31);
    struct Case {
        int opacity;
        bool transparent;
        uint16_t pixel0, pixel1;
    };
    // Each channel is (S x a + D x (257 - a)) >> 8 with a = opacity + 1. At 254 red becomes (31 x
    // 255) >> 8 = 30 and the green behind it (63 x 2) >> 8 = 0. The weights add up to 257, so a
    // channel equal on both sides keeps its value: (31 x 257) >> 8 = 31. Above 255 the opacity
    // counts as 255.
    const Case cases[] = {
        {255, false, Rgb565(31, 0, 0), Rgb565(0, 0, 31)},
        {400, false, Rgb565(31, 0, 0), Rgb565(0, 0, 31)},
        {255, true, Rgb565(31, 0, 0), cyan},
        {128, true, Rgb565(15, 31, 15), cyan},  // a = 129: (31 x 129) >> 8, (63 x 128) >> 8, (31 x 128) >> 8
        {254, false, Rgb565(30, 0, 0), Rgb565(0, 0, 31)},
        {0, false, cyan, cyan},
        {-5, false, cyan, cyan},  // below 0 counts as 0 and leaks nothing between channels
        {-300, true, cyan, cyan},
    };
    for (const Case& c : cases) {
        std::fill_n(board.Bits(), 40 * 30, cyan);
        red.Opacity = c.opacity;
        red.Transparent = c.transparent;
        board.Draw(0, 0, red, red.BoundsRect());
        EXPECT_EQ(board.ScanLine(0)[0], c.pixel0) << c.opacity;
        EXPECT_EQ(board.ScanLine(0)[1], c.pixel1) << c.opacity;
    }
}

// Long rows go through the wide paths; every pixel must still follow the rule.
TEST_F(BoardTest, PixelRuleHoldsOnLongRows)
{
    TTesselSheet wide;
    wide.SetSize(37, 3);
    uint32_t seed = 7;
    // A small generator with a fixed seed that yields 15 bits per call. The expected pixels are
    // computed from the same arrays, so the test does not depend on particular values.
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (auto& p : wide.Pixels)
        p = static_cast<uint8_t>(next() % 3 == 0 ? 0 : next() & 255);
    std::fill_n(wide.Pixels.begin() + 40, 9, uint8_t{0});  // a run of index 0
    for (int i = 0; i < 256; ++i)
        wide.SetPaletteEntry(i, static_cast<uint8_t>(next()), static_cast<uint8_t>(next()), static_cast<uint8_t>(next()));
    wide.RebuildPalette();
    std::vector<uint16_t> background(40 * 30);
    // One call gives 15 bits, so a second one supplies the lowest bit of the 16-bit pixel.
    for (auto& p : background)
        p = static_cast<uint16_t>(next() * 2 + (next() & 1));
    for (int opacity : {255, 254, 128, 1}) {
        for (bool transparent : {false, true}) {
            std::copy(background.begin(), background.end(), board.Bits());
            wide.Opacity = opacity;
            wide.Transparent = transparent;
            // A width of 37 is no multiple of 2, 4, 8 or 16, so blocks of such sizes leave pixels
            // over at the end of a row, and those are compared as well.
            board.Draw(1, 2, wide, wide.BoundsRect());
            const uint32_t a = static_cast<uint32_t>(opacity) + 1;
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 37; ++x) {
                    const uint8_t index = wide.ScanLine(y)[x];
                    const uint16_t d = background[(y + 2) * 40 + x + 1], s = wide.Palette16[index];
                    uint16_t want = s;
                    if (transparent && index == 0) {
                        want = d;
                    } else if (opacity < 255) {
                        // Takes one channel out of both pixels, blends it and shifts it back. The
                        // sum is cut to 8 fraction bits before the shift, so no remainder spills
                        // into the channel below.
                        const auto mix = [&](int shift, int mask) {
                            return ((((s >> shift) & mask) * a + ((d >> shift) & mask) * (257 - a)) >> 8) << shift;
                        };
                        want = static_cast<uint16_t>(mix(11, 31) | mix(5, 63) | mix(0, 31));
                    }
                    // An assertion ends the test at the first wrong pixel instead of reporting
                    // each one of them.
                    ASSERT_EQ(board.ScanLine(y + 2)[x + 1], want) << opacity << " " << transparent << " " << x << "," << y;
                }
        }
    }
}

TEST_F(BoardTest, BrightnessFollowsTheBoardAndRebuildsOncePerChange)
{
    sheet.SetPaletteEntry(1, 200, 100, 50);
    sheet.RebuildPalette();
    board.Brightness = 0;
    // Read after the explicit rebuild, so the later differences count just the rebuilds caused by
    // drawing.
    const uint32_t version = sheet.PaletteVersion();
    board.Draw(0, 0, sheet, {0, 0, 1, 1});
    board.Draw(5, 5, sheet, {0, 0, 1, 1});
    EXPECT_EQ(board.ScanLine(0)[0], 0);
    EXPECT_EQ(board.ScanLine(5)[5], 0);
    EXPECT_EQ(sheet.PaletteVersion(), version + 1);

    board.Draw(100, 100, sheet, {0, 0, 1, 1});  // clipped away: nothing to do
    board.Brightness = 100;
    // The brightness differs now, but the draw lies outside the 40x30 board. Clipping has to come
    // first, so the sheet keeps its old brightness until something is really drawn.
    board.Draw(100, 100, sheet, {0, 0, 1, 1});
    EXPECT_EQ(sheet.Brightness, 0);

    board.Draw(0, 0, sheet, {0, 0, 1, 1});
    EXPECT_EQ(board.ScanLine(0)[0], Rgb565(25, 25, 6));
    EXPECT_EQ(sheet.PaletteVersion(), version + 2);
}

TEST_F(BoardTest, FillRectWithBrightness)
{
    // Up to 100 a channel is scaled towards black, and above 100 it moves towards white by the
    // share of what is missing to 255. At 150, red is 200 + 55 x 50 / 100 = 227, which is 28 in
    // five bits. 0 gives black and 200 white.
    struct Case {
        int brightness;
        uint16_t pixel;
    };
    // (200, 100, 50): at 50 per cent (100, 50, 25); at 150 per cent (227, 177, 152).
    const Case cases[] = {{100, Rgb565(25, 25, 6)}, {50, Rgb565(12, 12, 3)}, {150, Rgb565(28, 44, 19)},
        {0, 0}, {200, Rgb565(31, 63, 31)}};
    for (const Case& c : cases) {
        SetUp();
        board.Brightness = c.brightness;
        // Clipping leaves columns 38 and 39 of rows 0 and 1, so the checks read two filled corners
        // and the nearest pixels outside.
        board.FillRect({38, -3, 45, 2}, RGB(200, 100, 50));
        EXPECT_EQ(board.ScanLine(0)[38], c.pixel) << c.brightness;
        EXPECT_EQ(board.ScanLine(1)[39], c.pixel) << c.brightness;
        EXPECT_EQ(board.ScanLine(0)[37], Unset) << c.brightness;
        EXPECT_EQ(board.ScanLine(2)[38], Unset) << c.brightness;
    }
}

TEST_F(BoardTest, StretchDraw)
{
    board.StretchDraw({0, 0, 32, 16}, sheet, {0, 0, 16, 8});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(At(x, y), 1 + x / 2 + 16 * (y / 2)) << x << "," << y;
    EXPECT_EQ(DrawnCount(), 32 * 16);

    SetUp();
    board.StretchDraw({4, 4, 20, 12}, sheet, {0, 0, 16, 8});  // same size: a plain draw
    EXPECT_EQ(At(4, 4), 1);
    EXPECT_EQ(At(19, 11), 128);
    EXPECT_EQ(DrawnCount(), 128);

    // Doubled and cut at the left: 4 board columns lost are 2 source columns.
    SetUp();
    // Board column x shows source (x + 4) / 2, so columns 0 and 1 both show source 2 (index 3) and
    // column 2 shows source 3. The scale comes from the unclipped rectangle; taking it from the 28
    // visible columns would shift the picture.
    board.StretchDraw({-4, 0, 28, 16}, sheet, {0, 0, 16, 8});
    EXPECT_EQ(At(0, 0), 3);
    EXPECT_EQ(At(1, 0), 3);
    EXPECT_EQ(At(2, 0), 4);
    EXPECT_EQ(DrawnCount(), 28 * 16);

    // Halved: every other column and row.
    SetUp();
    board.StretchDraw({0, 0, 8, 4}, sheet, {0, 0, 16, 8});
    // Board (3, 2) shows source (6, 4), index 71.
    EXPECT_EQ(At(3, 2), 1 + 6 + 16 * 4);
    EXPECT_EQ(DrawnCount(), 32);
}

TEST_F(BoardTest, ZoomDrawAboutTheCentre)
{
    // Resizing leaves the fixture's fill behind, so the larger board is flooded with Unset again
    // before drawing.
    board.SetSize(200, 200);
    std::fill_n(board.Bits(), 200 * 200, Unset);
    board.ZoomDraw(100, 100, sheet, {0, 0, 16, 8}, 8, 4, 1.0);
    EXPECT_EQ(IndexOf(board.ScanLine(96)[92]), 1);
    EXPECT_EQ(board.ScanLine(96)[91], Unset);

    // 1.5: the rectangle (88, 94, 112, 106); column X shows source (X - 88) x 16 div 24.
    std::fill_n(board.Bits(), 200 * 200, Unset);
    board.ZoomDraw(100, 100, sheet, {0, 0, 16, 8}, 8, 4, 1.5);
    EXPECT_EQ(IndexOf(board.ScanLine(94)[88]), 1);
    // (90 - 88) x 16 div 24 = 1, so source column 1 is shown, which has index 2.
    EXPECT_EQ(IndexOf(board.ScanLine(94)[90]), 2);
    EXPECT_EQ(IndexOf(board.ScanLine(105)[111]), 1 + 15 + 16 * 7);
    EXPECT_EQ(board.ScanLine(93)[88], Unset);
    EXPECT_EQ(board.ScanLine(94)[112], Unset);
}

TEST_F(BoardTest, RotateDraw)
{
    TTesselBoard plain;
    plain.SetSize(40, 30);
    std::fill_n(plain.Bits(), 40 * 30, Unset);
    plain.Draw(12, 11, sheet, {0, 0, 16, 8});
    board.RotateDraw(20, 15, sheet, {0, 0, 16, 8}, 8, 4, 0, 1.0);
    EXPECT_TRUE(std::equal(plain.Bits(), plain.Bits() + 40 * 30, board.Bits())) << "angle 0 is a plain draw";

    SetUp();
    // A zoom of zero or below leaves no picture, so neither call may touch a pixel.
    board.RotateDraw(20, 15, sheet, {0, 0, 16, 8}, 8, 4, 10, 0.0);
    board.RotateDraw(20, 15, sheet, {0, 0, 16, 8}, 8, 4, 10, -2.0);
    EXPECT_EQ(DrawnCount(), 0);

    // Extreme values stay defined: nothing is converted out of range.
    board.RotateDraw(20, 15, sheet, {0, 0, 16, 8}, 8, 4, 33, 1e300);
    // The source step is 65536 / zoom, here far beyond an int, and converting such a double to an
    // integer is undefined in C++. The value has to be limited before the conversion. These calls
    // carry no expectation of their own; they have to return.
    board.RotateDraw(20, 15, sheet, {0, 0, 16, 8}, 8, 4, 33, 1e-300);
    board.RotateDraw(2000000000, -2000000000, sheet, {-50, -50, 100, 100}, 1 << 30, 1 << 30, 200, 3.0);
    board.ZoomDraw(0, 0, sheet, {0, 0, 16, 8}, 8, 4, 1e300);
    board.ZoomDraw(0, 0, sheet, {0, 0, 16, 8}, 8, 4, -1e300);
    board.WaveDraw(0, 0, sheet, {0, 0, 16, 8}, 8, 4, 2000000000, 1, 7, 1e300);
}

// The rotation as its formula states it, with sin and cos of angle x pi / 128 as the
// library computes them: the board index drawn at each pixel, -1 where nothing is.
std::vector<int> RotatedByTheFormula(const TTesselSheet& sheet, int w, int h, int cx, int cy, const TRect& src,
                                     int halfW, int halfH, int angle, double zoom)
{
    // A full turn is 256 units, so angle 64 is a quarter turn with s = 1 and c = 0 apart from
    // rounding.
    const double s = std::sin(angle * M_PI / 128), c = std::cos(angle * M_PI / 128);
    const double sw = src.Width(), sh = src.Height();
    const auto tr = [](double v) { return static_cast<int>(std::trunc(v)); };
    // Corner 0 is the turned top left of the picture. The others are reached by adding the turned
    // width and height to corners already cut to whole pixels, so the order of truncation affects
    // the bounds and must be kept.
    const int x0 = tr(cx - zoom * (halfW * c - halfH * s)), y0 = tr(cy - zoom * (halfW * s + halfH * c));
    const int x1 = tr(zoom * sw * c + x0), y1 = tr(zoom * sw * s + y0);
    const int x2 = tr(x0 - zoom * sh * s), y2 = tr(zoom * sh * c + y0);
    const int x3 = tr(zoom * sw * c + x2), y3 = tr(zoom * sw * s + y2);
    // The box around the four corners, cut to the board. Right and bottom are exclusive.
    const int left = std::max(0, std::min({x0, x1, x2, x3})), top = std::max(0, std::min({y0, y1, y2, y3}));
    const int right = std::min(w, std::max({x0, x1, x2, x3})), bottom = std::min(h, std::max({y0, y1, y2, y3}));
    // Source steps for one board column, in 16.16 fixed point. At angle 0 and zoom 0.5, du is
    // 131072, two source pixels per column. Negative steps are held as unsigned values that wrap,
    // so adding them still moves backwards.
    const uint32_t du = static_cast<uint32_t>(tr(c * 65536 / zoom)), dv = static_cast<uint32_t>(tr(-s * 65536 / zoom));
    std::vector<int> out(static_cast<size_t>(w * h), -1);
    for (int y = top; y < bottom; ++y) {
        // The start is worked out afresh for each row from the clipped left edge, so the rounding
        // of du and dv builds up along one row and does not pass to the next.
        uint32_t u = static_cast<uint32_t>(tr((((left - cx) * c + (y - cy) * s) / zoom + halfW + src.Left) * 65536));
        uint32_t v = static_cast<uint32_t>(tr(((-(left - cx) * s + (y - cy) * c) / zoom + halfH + src.Top) * 65536));
        for (int x = left; x < right; ++x, u += du, v += dv) {
            // A source position of -1 becomes 65535 here and fails the comparison with the right
            // or bottom edge, so points left of or above the picture are rejected too.
            const int px = static_cast<uint16_t>(u >> 16), py = static_cast<uint16_t>(v >> 16);
            if (px >= src.Left && px < src.Right && py >= src.Top && py < src.Bottom)
                out[static_cast<size_t>(x + w * y)] = sheet.ScanLine(py)[px];
        }
    }
    return out;
}

TEST_F(BoardTest, RotateDrawSamplesThePixelsOfTheFormula)
{
    // A 16x16 picture turned about (20, 15) at every eighth of a turn, at three zooms.
    TTesselSheet square;
    // Indexes run from 1 to 255, so 0 does not occur, and of the 256 pixels just the last repeats
    // the index of the first.
    testutil::FillSheet(square, 16, 16, [](int x, int y) { return 1 + (x + 16 * y) % 255; });
    for (const double zoom : {1.0, 0.5, 1.5}) {
        for (int angle = 0; angle < 256; angle += 32) {
            SetUp();
            board.RotateDraw(20, 15, square, {0, 0, 16, 16}, 8, 8, static_cast<uint8_t>(angle), zoom);
            const std::vector<int> expected =
                RotatedByTheFormula(square, 40, 30, 20, 15, {0, 0, 16, 16}, 8, 8, angle, zoom);
            int differ = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x)
                    differ += At(x, y) != expected[static_cast<size_t>(x + 40 * y)];
            EXPECT_EQ(differ, 0) << "angle " << angle << " zoom " << zoom;
        }
    }
}

TEST_F(BoardTest, WaveDraw)
{
    // Amplitude 0: the picture row by row at (cx - halfW, cy - halfH).
    TTesselBoard plain;
    plain.SetSize(40, 30);
    std::fill_n(plain.Bits(), 40 * 30, Unset);
    plain.Draw(12, 11, sheet, {0, 0, 16, 8});
    board.WaveDraw(20, 15, sheet, {0, 0, 16, 8}, 8, 4, 0, 32, 0, 1.0);
    EXPECT_TRUE(std::equal(plain.Bits(), plain.Bits() + 40 * 30, board.Bits()));

    // Amplitude 4, period 32, phase 64: row j is shifted by trunc(4 sin((64 + 8 j) pi / 128)).
    const int shifts[8] = {4, 3, 3, 3, 2, 2, 1, 0};
    SetUp();
    // A period of 32 rows covers the 256 units of a turn, hence 8 units per row. Row 4 gives 4
    // sin(96 pi / 128) = 2.83, cut to 2.
    board.WaveDraw(20, 15, sheet, {0, 0, 16, 8}, 8, 4, 4, 32, 64, 1.0);
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(At(12 + shifts[j], 11 + j), 1 + 16 * j) << j;
        EXPECT_EQ(At(11 + shifts[j], 11 + j), -1) << j;
        EXPECT_EQ(At(27 + shifts[j], 11 + j), 16 + 16 * j) << j;
    }
    EXPECT_EQ(DrawnCount(), 128);

    // Shifted past the board's left edge: the row loses its first columns.
    SetUp();
    // The picture would start at x = -2. Row 0 shifts by -4, so it loses 6 columns. Row 7 shifts
    // by -0.78, which is cut towards zero to 0, so it loses 2.
    board.WaveDraw(6, 15, sheet, {0, 0, 16, 8}, 8, 4, -4, 32, 64, 1.0);
    EXPECT_EQ(At(0, 11), 1 + 6);
    EXPECT_EQ(At(0, 18), 1 + 16 * 7 + 2);

    SetUp();
    board.WaveDraw(20, 15, sheet, {0, 0, 16, 8}, 8, 4, 4, 0, 0, 1.0);
    EXPECT_EQ(DrawnCount(), 0) << "period 0 draws nothing";

    // A source rectangle reaching off the sheet reads nothing outside it.
    SetUp();
    // The picture starts at 20 - 12 = 8. Its first four columns have no sheet pixel, so board
    // columns 8 to 11 stay empty and column 12 shows sheet column 0.
    board.WaveDraw(20, 15, sheet, {-4, 0, 20, 8}, 12, 4, 0, 32, 0, 1.0);
    EXPECT_EQ(At(8, 11), -1);
    EXPECT_EQ(At(12, 11), 1);
    EXPECT_EQ(At(27, 11), 16);
    EXPECT_EQ(At(28, 11), -1);
}

TEST_F(BoardTest, CopyFromBoardClips)
{
    TTesselBoard source;
    source.SetSize(4, 4);
    for (int i = 0; i < 16; ++i)
        source.Bits()[i] = static_cast<uint16_t>(i);
    // Two columns and three rows remain. The top source row is lost, so (38, 0) shows source row
    // 1, value 4, and (39, 2) shows row 3, column 1, value 13.
    board.CopyFromBoard(38, -1, source, {0, 0, 4, 4});
    EXPECT_EQ(board.ScanLine(0)[38], 4);
    EXPECT_EQ(board.ScanLine(2)[39], 13);
    EXPECT_EQ(DrawnCount(), 6);

    board.CopyFromBoard(1, 0, board, {38, 0, 40, 3});  // within one board
    EXPECT_EQ(board.ScanLine(2)[2], 13);
}

TEST_F(BoardTest, BlittersAllocateNothing)
{
    TTesselBoard screen;
    screen.SetSize(320, 240);
    TTesselSheet big;
    testutil::FillSheet(big, 320, 240, [](int x, int y) { return (x ^ y) & 255; });
    big.Transparent = true;
    board.Brightness = 50;
    screen.Draw(0, 0, big, big.BoundsRect());  // the brightness change rebuilds, in place
    const long before = testutil::AllocationCount();
    // The two opacities take drawing through both plain copying and blending.
    for (int opacity : {255, 128}) {
        big.Opacity = opacity;
        screen.Draw(-7, 3, big, big.BoundsRect());
        screen.StretchDraw({0, 0, 640, 480}, big, big.BoundsRect());
        screen.ZoomDraw(160, 120, big, big.BoundsRect(), 160, 120, 1.5);
        screen.RotateDraw(160, 120, big, big.BoundsRect(), 160, 120, 32, 1.0);
        screen.WaveDraw(160, 120, big, big.BoundsRect(), 160, 120, 8, 32, 5, 1.0);
        screen.FillRect({0, 0, 320, 240}, RGB(1, 2, 3));
        // Source and destination overlap within one board, yet the copy may not use a temporary
        // buffer from the heap.
        screen.CopyFromBoard(0, 0, screen, {10, 10, 100, 100});
    }
    EXPECT_EQ(testutil::AllocationCount(), before);
    // Called directly: an unused new-expression may be elided (clang does at -O3).
    ::operator delete(::operator new(16));
    // Without this a counter that stood still would pass the comparison above.
    EXPECT_GT(testutil::AllocationCount(), before) << "the counter sees allocations";
}

}  // namespace
