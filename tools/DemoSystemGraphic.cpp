/*
 * Builds two indexed pictures in memory by plotting palette numbers into a blank canvas. Each
 * public function starts from Blank, names its colours with Colour and draws through Fill, Digit,
 * FrameBlock or Set, all of which end in Set, so anything past the canvas is dropped. Pixels hold
 * only indices, so colours may be defined before or after they are used, but where shapes overlap
 * the later one wins. Index 0 is never given a colour and marks the cells left undrawn. The two
 * pictures share the helpers but no palette or other state.
 */
#include "DemoSystemGraphic.h"

#include <algorithm>
#include <cstdlib>

#include "platform/SysUtils.h"

namespace {

TDemoPicture Blank(int32_t width, int32_t height)
{
    TDemoPicture p;
    p.Width = width;
    p.Height = height;
    p.Pixels.assign(static_cast<size_t>(width * height), 0);
    return p;
}

void Colour(TDemoPicture& p, int index, int r, int g, int b)
{
    // Only the index is checked; the channels are cut to a byte, so callers must keep them within
    // 0 to 255.
    if (index < 0 || index > 255)
        throw Exception("palette index out of range");
    p.Palette[static_cast<size_t>(index)] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

void Fill(TDemoPicture& p, int x0, int y0, int w, int h, uint8_t index)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            p.Set(x, y, index);
}

// Seven-segment digit d (10: the colon) in an 8x16 cell at (x, y).
void Digit(TDemoPicture& p, int x, int y, int d, uint8_t ink, uint8_t edge)
{
    static const uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    auto bar = [&](int bx, int by, int w, int h) {
        // The edge reaches one pixel beyond the bar on every side. The bars are placed so that
        // this still fits the cell: one at x 6, 1 wide, gets an edge over columns 5 to 7.
        Fill(p, x + bx - 1, y + by - 1, w + 2, h + 2, edge);
    };
    auto inkBar = [&](int bx, int by, int w, int h) { Fill(p, x + bx, y + by, w, h, ink); };
    if (d == 10) {
        bar(3, 4, 2, 2);
        bar(3, 10, 2, 2);
        inkBar(3, 4, 2, 2);
        inkBar(3, 10, 2, 2);
        return;
    }
    // Bit k of the mask switches on rects[k], so the two tables must keep the same order. d must
    // be 0 to 9 here, as 10 has already returned.
    const uint8_t s = kSegments[d];
    const int rects[7][4] = {{2, 1, 4, 1}, {6, 2, 1, 5}, {6, 8, 1, 5}, {2, 13, 4, 1},
                             {1, 8, 1, 5}, {1, 2, 1, 5}, {2, 7, 4, 1}};
    // All edges go down before any ink, because neighbouring bars overlap. The edge of rects[1]
    // covers (5, 1), which is ink of rects[0], so a single pass would bite into it.
    for (int pass = 0; pass < 2; ++pass)
        for (int k = 0; k < 7; ++k)
            if (s & (1 << k)) {
                if (pass == 0)
                    bar(rects[k][0], rects[k][1], rects[k][2], rects[k][3]);
                else
                    inkBar(rects[k][0], rects[k][1], rects[k][2], rects[k][3]);
            }
}

// A 32x32 9-slice block: a rounded outline of `outer`, an inner line of `inner`.
void FrameBlock(TDemoPicture& p, int bx, int by, uint8_t outer, uint8_t inner, bool corners)
{
    for (int i = 0; i < 32; ++i) {
        for (int t = 0; t < 2; ++t) {
            const uint8_t c = t == 0 ? outer : inner;
            p.Set(bx + i, by + t, c);
            p.Set(bx + i, by + 31 - t, c);
            p.Set(bx + t, by + i, c);
            p.Set(bx + 31 - t, by + i, c);
        }
    }
    // Index 0 on the four outermost pixels gives the rounding. The 28x28 middle is never touched.
    if (corners) {
        p.Set(bx, by, 0);
        p.Set(bx + 31, by, 0);
        p.Set(bx, by + 31, 0);
        p.Set(bx + 31, by + 31, 0);
    }
}

}  // namespace

TDemoPicture MakeDemoSystem()
{
    // Palette ranges in use are 1-16, 20-27, 30-34 and 40-199; a new colour has to stay clear of
    // them.
    TDemoPicture p = Blank(160, 80);
    // 1-16: the window background, a deep blue gradient.
    for (int i = 0; i < 16; ++i)
        Colour(p, 1 + i, 40 - i * 2, 56 - i * 2, 150 - i * 5);
    // Two rows share a shade, so 32 rows use exactly the 16 entries: rows 0 and 1 get index 1,
    // rows 30 and 31 get 16.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            p.Set(x, y, static_cast<uint8_t>(1 + y / 2));
    // 20-23: frame and cursor colours.
    Colour(p, 20, 236, 232, 210);
    Colour(p, 21, 120, 136, 180);
    Colour(p, 22, 255, 224, 120);
    Colour(p, 23, 168, 140, 72);
    FrameBlock(p, 32, 0, 20, 21, true);
    // The arrows live inside the frame block.
    for (int k = 0; k < 4; ++k) {
        // Each row is two pixels wider than the last, from columns 47-48 at k = 0 to 44-51 at k =
        // 3. The first arrow grows downwards and so points up; the second is its mirror image.
        Fill(p, 48 - k - 1, 10 + k, 2 * k + 2, 1, 20);
        Fill(p, 48 - k - 1, 21 - k, 2 * k + 2, 1, 20);
    }
    FrameBlock(p, 64, 0, 22, 23, true);
    FrameBlock(p, 96, 0, 23, 21, true);
    // Icons: 8x8 symbols at (128 + 8 c, 8 r).
    Colour(p, 24, 230, 60, 60);
    Colour(p, 25, 80, 200, 90);
    Colour(p, 26, 250, 210, 60);
    Colour(p, 27, 90, 150, 250);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const uint8_t ink = static_cast<uint8_t>(24 + (r + c) % 4);
            const int x0 = 128 + 8 * c, y0 = 8 * r;
            for (int y = 1; y < 7; ++y)
                for (int x = 1; x < 7; ++x) {
                    // Doubled coordinates put the centre between pixels 3 and 4 without fractions,
                    // so distances are 1, 3 or 5. By column the tests give a disc, a diamond, a
                    // square and a plus. The disc loses its corners: 25 + 1 passes the limit of
                    // 30, 25 + 9 does not.
                    const int dx = std::abs(2 * x - 7), dy = std::abs(2 * y - 7);
                    const bool lit = c == 0 ? dx * dx + dy * dy <= 30 : c == 1 ? dx + dy <= 6 : c == 2 ? true : dx <= 1 || dy <= 1;
                    if (lit)
                        p.Set(x0 + x, y0 + y, ink);
                }
        }
    // Row 32: the screen background colour at (0, 32) and the text shadow at (16, 32).
    Colour(p, 30, 12, 16, 40);
    Colour(p, 31, 8, 8, 16);
    Fill(p, 0, 32, 16, 16, 30);
    Fill(p, 16, 32, 16, 16, 31);
    // Timer digits and colon.
    Colour(p, 32, 250, 250, 250);
    Colour(p, 33, 40, 40, 60);
    for (int d = 0; d <= 10; ++d)
        Digit(p, 32 + 8 * d, 32, d, 32, 33);
    // Vehicle shadow: two halves of a dark ellipse.
    Colour(p, 34, 0, 0, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const int dx = 2 * x - 31, dy = 4 * (y - 11) + 1;
            // The y test matters: at y = 7, dy is -15 and 4 * 225 = 900 is still under 961, so a
            // short extra row would appear on top. Rows 8 to 14 are drawn.
            if (dx * dx + dy * dy * 4 <= 31 * 31 && y >= 8)
                p.Set(128 + x, 32 + y, 34);
        }
    // Text colours 0-19: vertical gradients between a top and a bottom colour.
    static const int kColours[20][6] = {
        {255, 255, 255, 200, 200, 210}, {160, 200, 255, 100, 150, 230}, {255, 150, 130, 220, 80, 70},
        {150, 150, 150, 110, 110, 110}, {255, 240, 140, 230, 190, 60},  {150, 255, 160, 70, 200, 90},
        {255, 180, 250, 210, 110, 200}, {140, 250, 250, 60, 190, 200},  {255, 200, 140, 230, 140, 60},
        {220, 200, 255, 160, 130, 230}, {255, 120, 120, 190, 40, 40},   {120, 255, 120, 40, 170, 40},
        {120, 160, 255, 40, 80, 200},   {255, 255, 120, 200, 200, 40},  {240, 240, 240, 120, 120, 140},
        {255, 220, 180, 180, 130, 90},  {200, 255, 230, 110, 190, 160}, {255, 170, 90, 200, 100, 40},
        {190, 170, 255, 120, 90, 200},  {250, 250, 200, 170, 170, 120},
    };
    for (int c = 0; c < 20; ++c) {
        // Eight shades each: entries 40 to 199.
        const int base = 40 + c * 8;
        for (int k = 0; k < 8; ++k) {
            const int* col = kColours[c];
            // Multiplying before dividing by 7 keeps the steps even and makes k = 0 and k = 7 hit
            // the two given colours exactly. Red of colour 0 at k = 3 is 255 - 165 / 7 = 232.
            Colour(p, base + k, col[0] + (col[3] - col[0]) * k / 7, col[1] + (col[4] - col[1]) * k / 7,
                   col[2] + (col[5] - col[2]) * k / 7);
        }
        // Rows 0 to 5 keep the top shade, then the index climbs to 7 at row 15; row 10 gives 6 * 8
        // / 12 = 4. The lower clamp catches the negative values of the first rows.
        for (int y = 0; y < 16; ++y)
            Fill(p, 16 * (c % 10), 48 + 16 * (c / 10) + y, 16, 1,
                 static_cast<uint8_t>(base + std::min(7, std::max(0, (y - 4) * 8 / 12))));
    }
    return p;
}

TDemoPicture MakeDemoSystem2()
{
    TDemoPicture p = Blank(80, 96);
    Colour(p, 1, 250, 250, 250);
    Colour(p, 2, 250, 200, 60);
    Colour(p, 3, 60, 60, 80);
    Colour(p, 4, 90, 220, 110);
    Colour(p, 5, 90, 160, 250);
    Colour(p, 6, 230, 90, 90);
    Colour(p, 7, 30, 30, 40);
    // Battle cursors: three frames of a bouncing arrow (targets) and of a ring (actors).
    for (int e = 0; e < 3; ++e) {
        // k = 0 has no width, so the tip is the two pixels at k = 1 and the arrow widens downwards
        // to its base row at k = 5. Each frame sits two pixels lower.
        for (int k = 0; k < 6; ++k)
            Fill(p, 16 * e + 8 - k, 2 + 2 * e + k, 2 * k, 1, k == 5 ? 3 : 2);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Units are half pixels from the cell centre, so the ring is two pixels thick and
                // its outer radius shrinks from 7 to 5 pixels over the frames.
                const int dx = 2 * x - 15, dy = 2 * y - 15, d = dx * dx + dy * dy;
                if (d <= (14 - 2 * e) * (14 - 2 * e) && d > (10 - 2 * e) * (10 - 2 * e))
                    p.Set(16 * e + x, 16 + y, 1);
            }
    }
    // Gauges: caps, an empty body, partial and full fills, by kind. The caps are 4 pixels
    // beside the body, the rest of their cells clear, so that a gauge near a window's edge
    // stays inside it.
    for (int k = 0; k < 3; ++k) {
        const int row = 32 + 16 * k;
        const uint8_t fill = static_cast<uint8_t>(4 + k);
        Fill(p, 12, row + 5, 4, 6, 3);
        Fill(p, 32, row + 5, 4, 6, 3);
        for (int x = 0; x < 16; ++x) {
            Fill(p, 16 + x, row + 5, 1, 6, 7);
            // The fill is four rows high inside a six-row body, which leaves a dark row above and
            // below it.
            Fill(p, 48 + x, row + 6, 1, 4, fill);
            Fill(p, 64 + x, row + 6, 1, 4, x % 4 == 0 ? 1 : fill);
        }
        // The outline must follow the caps, since its upright lines at x 15 and 32 replace columns
        // the caps have just painted.
        Fill(p, 12, row + 4, 4, 1, 1);
        Fill(p, 12, row + 11, 4, 1, 1);
        Fill(p, 15, row + 4, 1, 8, 1);
        Fill(p, 32, row + 4, 4, 1, 1);
        Fill(p, 32, row + 11, 4, 1, 1);
        Fill(p, 32, row + 4, 1, 8, 1);
        Fill(p, 16, row + 4, 16, 1, 1);
        Fill(p, 16, row + 11, 16, 1, 1);
    }
    // Digits 0-9 at (8 d, 80).
    for (int d = 0; d < 10; ++d)
        Digit(p, 8 * d, 80, d, 1, 7);
    return p;
}
