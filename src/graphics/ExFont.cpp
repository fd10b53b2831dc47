// The extra glyphs are drawn by code at compile time: symbols made of a few shapes on a
// 12x12 grid (hearts, stars, notes, arrows, faces, elements and the like).
#include "graphics/ExFont.h"

#include <cstddef>

namespace exfont {

namespace {

// A 12x12 one-bit canvas: bit x of Rows[y] is the pixel in column x, with y growing downwards. The
// shape methods only ever set bits, so shapes drawn in turn merge and none can erase another. The
// functions below each start from an empty grid, and Build packs the finished grids into one
// table.
struct TGrid {
    uint16_t Rows[12] = {};

    constexpr void Set(int x, int y)
    {
        // Points off the grid are dropped, so a shape may overhang the edge. Without the test a
        // bad y would index outside Rows, which the compiler rejects in a constant expression.
        if (x >= 0 && x < 12 && y >= 0 && y < 12)
            Rows[y] |= static_cast<uint16_t>(1u << x);
    }
    // Integer Bresenham for every slope, both end points included. For example, (4, 2) to (8, 5)
    // sets (4,2), (5,3), (6,4), (7,4) and (8,5).
    constexpr void Line(int x0, int y0, int x1, int y1)
    {
        int dx = x1 > x0 ? x1 - x0 : x0 - x1, sx = x0 < x1 ? 1 : -1;
        // dy is kept zero or negative, so err = dx + dy balances the two axes in one variable.
        int dy = y1 > y0 ? y0 - y1 : y1 - y0, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            Set(x0, y0);
            if (x0 == x1 && y0 == y1)
                break;
            // Both tests must use this one value taken before err changes; when both pass, the
            // step is diagonal.
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    // Both corners are inclusive and must be given in ascending order; otherwise the loops draw
    // nothing.
    constexpr void Box(int x0, int y0, int x1, int y1, bool fill)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (fill || y == y0 || y == y1 || x == x0 || x == x1)
                    Set(x, y);
    }
    // Circle of radius r (in half pixels) about (cx, cy) in half pixels.
    constexpr void Disc(int cx2, int cy2, int r2, bool fill)
    {
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                // A pixel's centre lies at 2x + 1 half pixels, so centre (12, 12) is the exact
                // middle of the grid, between pixels 5 and 6.
                const int dx = 2 * x + 1 - cx2, dy = 2 * y + 1 - cy2;
                const int d = dx * dx + dy * dy;
                // An outline keeps a ring two half pixels wide, that is, one pixel. With radius 10
                // about (12, 12), row 5 has d = 82 at x = 1, which is set, and d = 50 at x = 2,
                // which is not above 64 and stays clear.
                if (d <= r2 * r2 && (fill || d > (r2 - 2) * (r2 - 2)))
                    Set(x, y);
            }
    }
    // Unlike Disc this takes whole pixels and measures |dx| + |dy|. Centre 5 with radius 5 covers
    // 0 to 10, leaving row and column 11 empty.
    constexpr void Diamond(int cx, int cy, int r, bool fill)
    {
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                const int d = (x > cx ? x - cx : cx - x) + (y > cy ? y - cy : cy - y);
                if (d <= r && (fill || d == r))
                    Set(x, y);
            }
    }
    constexpr void Triangle(int dir, bool fill)
    {
        // dir 0 up, 1 down, 2 left, 3 right.
        for (int k = 0; k < 6; ++k)
            for (int w = -k; w <= k; ++w) {
                // The outline keeps the two slanted ends of each layer and the whole base layer, k
                // = 5.
                if (!fill && w != -k && w != k && k != 5)
                    continue;
                // a runs across the triangle and b from the tip to the base. Layer k is 2k + 1
                // pixels wide, from the tip at (5, 3) to a base over 0 to 10 at 8; the other
                // directions swap or mirror the two.
                const int a = 5 + w, b = 3 + k;
                if (dir == 0)
                    Set(a, b);
                else if (dir == 1)
                    Set(a, 11 - b);
                else if (dir == 2)
                    Set(b, a);
                else
                    Set(11 - b, a);
            }
    }
};

// Two discs form the lobes, and rows from 5 down narrow by one pixel on each side to form the
// point. When filled, row 9 spans x 5 to 6, and at k = 5 the span 6 to 5 is empty.
constexpr TGrid Heart(bool fill)
{
    TGrid g;
    g.Disc(7, 8, 6, fill);
    g.Disc(15, 8, 6, fill);
    for (int y = 5; y < 11; ++y) {
        const int k = y - 5;
        if (fill) {
            for (int x = 1 + k; x <= 10 - k; ++x)
                g.Set(x, y);
        } else {
            g.Set(1 + k, y);
            g.Set(10 - k, y);
        }
    }
    return g;
}

constexpr TGrid Star(bool fill)
{
    TGrid g;
    const int pts[5][2] = {{5, 0}, {11, 4}, {9, 11}, {2, 11}, {0, 4}};
    for (int i = 0; i < 5; ++i) {
        // Joining each point to the second one after it, wrapping past the last, gives the crossed
        // five-pointed star rather than a pentagon.
        const int j = (i + 2) % 5;
        g.Line(pts[i][0], pts[i][1], pts[j][0], pts[j][1]);
    }
    // The lines alone leave gaps in the middle, so the filled star gets a block over its core.
    if (fill)
        g.Box(3, 4, 8, 8, true);
    return g;
}

constexpr TGrid Note(int heads)
{
    TGrid g;
    g.Disc(5, 19, 5, true);
    g.Line(4, 2, 4, 9);
    // Two heads get a second stem and a beam two rows thick; any other count draws a single note
    // with a slanted flag.
    if (heads == 2) {
        g.Disc(19, 17, 5, true);
        g.Line(10, 1, 10, 8);
        g.Line(4, 2, 10, 1);
        g.Line(4, 3, 10, 2);
    } else {
        g.Line(4, 2, 8, 5);
    }
    return g;
}

constexpr TGrid Face(int mood)
{
    TGrid g;
    g.Disc(12, 12, 12, false);
    g.Set(4, 4);
    g.Set(7, 4);
    // Mood 0 puts the mouth's corners above its middle, a smile; 1 puts them below, a frown; any
    // other value gives a flat mouth.
    if (mood == 0) {
        g.Line(3, 7, 4, 8);
        g.Line(5, 8, 6, 8);
        g.Line(7, 8, 8, 7);
    } else if (mood == 1) {
        g.Line(3, 8, 4, 7);
        g.Line(5, 7, 6, 7);
        g.Line(7, 7, 8, 8);
    } else {
        g.Line(4, 8, 7, 8);
    }
    return g;
}

// dir is coded as in Triangle. The head has five layers, 1 to 9 pixels wide, centred on 5, and
// mirrors with 10 - b, so its base lies at 5 in all four directions.
constexpr TGrid Arrow(int dir, bool thick)
{
    TGrid g;
    for (int k = 0; k < 5; ++k)
        for (int w = -k; w <= k; ++w) {
            const int a = 5 + w, b = 1 + k;
            if (dir == 0)
                g.Set(a, b);
            else if (dir == 1)
                g.Set(a, 10 - b);
            else if (dir == 2)
                g.Set(b, a);
            else
                g.Set(10 - b, a);
        }
    // The shaft is three pixels wide or one, centred on 5 like the head, and starts on the head's
    // base so that the two join.
    const int lo = thick ? 4 : 5, hi = thick ? 6 : 5;
    for (int s = lo; s <= hi; ++s) {
        if (dir == 0)
            g.Line(s, 5, s, 10);
        else if (dir == 1)
            g.Line(s, 0, s, 5);
        else if (dir == 2)
            g.Line(5, s, 10, s);
        else
            g.Line(0, s, 5, s);
    }
    return g;
}

// The index fixes the letter: 0 to 25 are "A" to "Z" and 26 to 51 are "a" to "z", so index 31, the
// bolt, is "f". Reordering cases changes which symbol a letter shows. An index without a case gets
// the frame.
constexpr TGrid Glyph(int index)
{
    TGrid g;
    switch (index) {
    // "A" to "Z"
    case 0: return Heart(true);
    case 1: return Heart(false);
    case 2: return Star(true);
    case 3: return Star(false);
    case 4: return Note(1);
    case 5: return Note(2);
    case 6: return Face(0);
    case 7: return Face(1);
    case 8: return Face(2);
    case 9: g.Disc(12, 12, 10, true); return g;
    case 10: g.Disc(12, 12, 10, false); return g;
    case 11: g.Box(1, 1, 10, 10, true); return g;
    case 12: g.Box(1, 1, 10, 10, false); return g;
    case 13: g.Diamond(5, 5, 5, true); return g;
    case 14: g.Diamond(5, 5, 5, false); return g;
    case 15: g.Triangle(0, true); return g;
    case 16: g.Triangle(1, true); return g;
    case 17: g.Triangle(2, true); return g;
    case 18: g.Triangle(3, true); return g;
    case 19: g.Triangle(0, false); return g;
    case 20: g.Triangle(1, false); return g;
    case 21: return Arrow(0, true);
    case 22: return Arrow(1, true);
    case 23: return Arrow(2, true);
    case 24: return Arrow(3, true);
    // Each diagonal is drawn again one column over to thicken the cross.
    case 25: g.Line(1, 1, 10, 10); g.Line(10, 1, 1, 10); g.Line(2, 1, 10, 9); g.Line(9, 1, 1, 9); return g;
    // "a" to "z"
    case 26: g.Box(5, 1, 6, 10, true); g.Box(1, 5, 10, 6, true); return g;                       // plus
    case 27: g.Box(1, 5, 10, 6, true); return g;                                                 // minus
    case 28: g.Disc(12, 12, 10, false); g.Disc(12, 12, 4, true); return g;                       // target
    case 29: g.Disc(12, 12, 10, false); g.Line(3, 3, 8, 8); return g;                            // barred circle
    case 30: g.Line(5, 0, 5, 11); g.Line(0, 5, 11, 5); g.Line(1, 1, 10, 10); g.Line(10, 1, 1, 10); return g;  // spark
    case 31: g.Line(6, 0, 2, 6); g.Line(2, 6, 9, 5); g.Line(9, 5, 5, 11); return g;              // bolt
    case 32: g.Disc(12, 16, 8, true); g.Line(6, 0, 6, 4); g.Line(5, 1, 7, 1); return g;          // drop
    case 33: g.Disc(12, 14, 9, true); g.Line(6, 0, 4, 4); g.Line(6, 0, 8, 4); return g;          // flame
    case 34: g.Line(2, 10, 9, 1); g.Line(3, 10, 10, 1); g.Line(1, 7, 5, 11); g.Line(1, 11, 3, 9); return g;  // sword
    case 35: g.Box(2, 1, 9, 6, false); g.Line(2, 6, 5, 10); g.Line(9, 6, 6, 10); return g;       // shield
    case 36: g.Disc(8, 8, 6, false); g.Line(5, 5, 10, 10); g.Line(8, 10, 10, 8); return g;       // key
    case 37: g.Box(1, 4, 10, 10, false); g.Line(1, 4, 5, 1); g.Line(10, 4, 6, 1); return g;      // house
    case 38: g.Disc(12, 12, 8, true); g.Disc(16, 9, 7, false); return g;                         // moon
    // k takes 0, 3, 6 and 9, placing dots along all four edges as rays.
    case 39: g.Disc(12, 12, 6, true); for (int k = 0; k < 12; k += 3) { g.Set(k, 0); g.Set(0, k); g.Set(11, k); g.Set(k, 11); } return g;  // sun
    case 40: g.Line(0, 11, 5, 2); g.Line(5, 2, 11, 11); g.Line(2, 11, 9, 11); return g;          // mountain
    case 41: g.Box(2, 4, 9, 10, false); g.Box(4, 1, 7, 4, false); return g;                      // jar
    case 42: g.Disc(12, 12, 10, false); g.Line(5, 2, 5, 6); g.Line(5, 6, 8, 6); return g;        // clock
    case 43: g.Box(0, 2, 11, 9, false); g.Line(0, 2, 5, 6); g.Line(11, 2, 6, 6); return g;       // letter
    case 44: return Arrow(0, false);
    case 45: return Arrow(1, false);
    case 46: return Arrow(2, false);
    case 47: return Arrow(3, false);
    case 48: g.Box(3, 3, 8, 8, true); return g;                                                  // small square
    case 49: g.Disc(12, 12, 5, true); return g;                                                  // dot
    // Both strokes are repeated one row lower to make the tick thicker.
    case 50: g.Line(1, 6, 4, 9); g.Line(4, 9, 10, 2); g.Line(1, 7, 4, 10); g.Line(4, 10, 10, 3); return g;  // tick
    default: g.Box(0, 0, 11, 11, false); g.Box(2, 2, 9, 9, false); g.Box(4, 4, 7, 7, true); return g;  // frame
    }
}

// Lays the glyphs end to end, twelve words each: row i of glyph g is at g * 12 + i, so glyph 31
// starts at word 372.
constexpr std::array<uint16_t, kGlyphs * 12> Build()
{
    std::array<uint16_t, kGlyphs * 12> rows{};
    for (int g = 0; g < kGlyphs; ++g) {
        const TGrid grid = Glyph(g);
        for (int i = 0; i < 12; ++i)
            rows[static_cast<std::size_t>(g * 12 + i)] = grid.Rows[i];
    }
    return rows;
}

// Being constexpr, the table is computed by the compiler and needs no start-up code, so it is
// ready even during static initialisation elsewhere.
constexpr std::array<uint16_t, kGlyphs * 12> kRows = Build();

}  // namespace

// The reference is to static storage and stays valid for the whole run.
const std::array<uint16_t, kGlyphs * 12>& Rows()
{
    return kRows;
}

}  // namespace exfont
