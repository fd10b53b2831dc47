#include "DemoPictures.h"

#include <cmath>
#include <cstdlib>
#include <functional>

#include "data/Stream.h"
#include "graphics/TesselBitmap.h"
#include "graphics/TesselPng.h"
#include "platform/Files.h"

namespace {

// The demo's one palette: 0 transparent, then the colours of the art below.
constexpr uint8_t cNone = 0, cGrass = 1, cGrassDark = 2, cGrassLight = 3, cWater = 4, cWaterLight = 5, cWaterDeep = 6, cFoam = 7, cSand = 8, cDirt = 9, cDirtDark = 10, cStone = 11, cStoneDark = 12, cLeaf = 13, cLeafDark = 14, cTrunk = 15, cRed = 16, cYellow = 17, cWhite = 18, cSkin = 19, cHair = 20, cOutline = 21, cBlue = 22, cPurple = 23, cGreenCloth = 24, cGrey = 25, ColourCount = 26;
constexpr uint8_t PaletteRGB[ColourCount][3] = {
    {0, 0, 0},       {86, 164, 72},  {62, 128, 56},   {120, 196, 96},  {56, 112, 200}, {104, 160, 232},
    {28, 60, 140},   {224, 240, 255}, {220, 200, 140}, {156, 112, 64},  {112, 78, 44},  {150, 150, 160},
    {100, 100, 112}, {40, 120, 48},  {24, 80, 32},    {104, 64, 32},   {216, 56, 56},  {240, 208, 64},
    {248, 248, 248}, {244, 196, 160}, {96, 56, 24},   {24, 24, 32},    {64, 96, 216},  {136, 72, 184},
    {72, 152, 80},   {128, 128, 128}};

class TCanvas {
public:
    TCanvas(int32_t w, int32_t h)
    {
        Bitmap.SetFormat(pf8bit, w, h);
        for (int i = 0; i < ColourCount; ++i)
            Bitmap.Palette[static_cast<size_t>(i)] = {PaletteRGB[i][0], PaletteRGB[i][1], PaletteRGB[i][2], 0};
    }
    void Set(int32_t x, int32_t y, uint8_t c)
    {
        if (x >= 0 && y >= 0 && x < Bitmap.Width && y < Bitmap.Height)
            Bitmap.ScanLine(y)[x] = c;
    }
    void Fill(int32_t x, int32_t y, int32_t w, int32_t h, const std::function<uint8_t(int32_t, int32_t)>& f)
    {
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i)
                Set(x + i, y + j, f(i, j));
    }
    void Rect(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t c)
    {
        Fill(x, y, w, h, [c](int32_t, int32_t) { return c; });
    }
    void Save(const std::string& folder, const std::string& name) const
    {
        TMemoryStream stream;
        SavePngToStream(Bitmap, stream);
        platform::CreateFolders(folder);
        stream.SaveToFile(folder + "/" + name + ".png");
    }
    TBitmap Bitmap;
};

// Cloth with a fold every few pixels.
uint8_t Cloth(uint8_t colour, int32_t x, int32_t y)
{
    return (x + y / 3) % 7 == 0 ? cOutline : colour;
}

uint8_t GrassAt(int32_t x, int32_t y)
{
    const int32_t h = (x * 37 + y * 91 + x * y * 7) % 23;
    return h == 0 ? cGrassLight : h < 3 ? cGrassDark : cGrass;
}

// Water with a ripple that moves with the frame.
uint8_t WaterAt(int32_t x, int32_t y, int32_t frame, bool deep)
{
    const int32_t r = (x + 2 * frame + (y / 4) * 3) % 8;
    if (deep)
        return r == 0 ? cWater : cWaterDeep;
    return r == 0 ? cWaterLight : (y + frame) % 7 == 0 && x % 5 == 1 ? cFoam : cWater;
}

// One 8x8 water quadrant: shallow water, with a shore band on the sides that differ
// (left/right quadrant, top/bottom quadrant, by the pair of its row).
void WaterQuadrant(TCanvas& c, int32_t cx, int32_t cy, int32_t frame, bool right, bool bottom, int32_t pair,
                   bool deep, bool secondSet)
{
    const uint8_t shore = secondSet ? cStone : cSand;
    c.Fill(cx * 8, cy * 8, 8, 8, [&](int32_t i, int32_t j) {
        const int32_t gx = cx * 8 + i, gy = cy * 8 + j;
        const int32_t sideDist = right ? 7 - i : i;   // distance from the quadrant's outer side
        const int32_t topDist = bottom ? 7 - j : j;
        const bool h = pair == 0 || pair == 1, v = pair == 0 || pair == 2;
        if ((h && sideDist < 2) || (v && topDist < 2))
            return shore;
        if ((h && sideDist == 2) || (v && topDist == 2))
            return cFoam;
        if (pair == 3 && sideDist + topDist < 3)
            return shore;
        return WaterAt(gx, gy, frame, deep);
    });
}

void DrawWater(TCanvas& c)
{
    // Three animation steps, 16 pixels apart in x.
    for (int32_t step = 0; step < 3; ++step)
        for (int32_t q = 0; q < 2; ++q) {
            const bool right = q == 1;
            for (int32_t row = 0; row < 10; ++row) {
                const int32_t pair = row / 2;
                const bool bottom = row % 2 == 1;
                WaterQuadrant(c, 2 * step + q, row, step, right, bottom, pair, false, false);
                if (pair < 4)
                    WaterQuadrant(c, 6 + 2 * step + q, row, step, right, bottom, pair, false, true);
            }
            // Deep-water corners on shallow water, deep water and its centre.
            for (int32_t row = 10; row < 16; ++row)
                c.Fill((2 * step + q) * 8, row * 8, 8, 8, [&](int32_t i, int32_t j) {
                    const int32_t gx = (2 * step + q) * 8 + i, gy = row * 8 + j;
                    const bool corner = row < 12 && (right ? 7 - i : i) + ((row % 2) ? 7 - j : j) < 6;
                    return WaterAt(gx, gy, step, row >= 12 || corner);
                });
        }
}

// Animated tiles: flowers that open and close, at x 48..95, y 64..127.
void DrawAnimated(TCanvas& c)
{
    const uint8_t petals[3] = {cRed, cYellow, cPurple};
    for (int32_t kind = 0; kind < 3; ++kind)
        for (int32_t frame = 0; frame < 4; ++frame) {
            const int32_t x0 = 48 + 16 * kind, y0 = 64 + 16 * frame;
            const int32_t open = frame == 3 ? 1 : frame;
            c.Fill(x0, y0, 16, 16, [&](int32_t i, int32_t j) {
                const int32_t dx = std::abs(i - 8), dy = std::abs(j - 8);
                if (dx + dy <= 1)
                    return cYellow;
                if (dx + dy <= 2 + open && (dx == 0 || dy == 0 || dx == dy))
                    return petals[kind];
                return GrassAt(x0 + i, y0 + j);
            });
        }
}

// An autotile block of 48x64: the plain piece at the top, the inner corners at (32, 0),
// and the 3x3 arrangement with edges of the surrounding ground below.
void DrawAutotileBlock(TCanvas& c, int32_t bx, int32_t by, uint8_t fill, uint8_t detail, uint8_t edge)
{
    auto ground = [&](int32_t x, int32_t y) { return (x * 13 + y * 7) % 11 == 0 ? detail : fill; };
    c.Fill(bx, by, 32, 16, [&](int32_t i, int32_t j) { return ground(bx + i, by + j); });
    // Inner corners: a nub of the surrounding ground in each corner.
    c.Fill(bx + 32, by, 16, 16, [&](int32_t i, int32_t j) {
        const int32_t di = i < 8 ? i : 15 - i, dj = j < 8 ? j : 15 - j;
        return di + dj < 3 ? edge : ground(bx + i, by + j);
    });
    c.Fill(bx, by + 16, 48, 48, [&](int32_t i, int32_t j) {
        const int32_t d = std::min(std::min(i, 47 - i), std::min(j, 47 - j));
        return d < 2 ? edge : d == 2 ? cDirtDark : ground(bx + i, by + 16 + j);
    });
}

void DrawChipSet(const std::string& folder)
{
    TCanvas c(480, 256);
    DrawWater(c);
    DrawAnimated(c);
    // Twelve autotile kinds: a dirt path first, then stone and sand variants.
    const uint8_t kinds[12][3] = {{cDirt, cDirtDark, cGrass},  {cStone, cStoneDark, cGrass}, {cSand, cDirt, cGrass},
                                  {cStone, cGrey, cDirt},      {cDirt, cSand, cStone},       {cGrassLight, cGrass, cDirt},
                                  {cSand, cWhite, cWater},     {cStoneDark, cStone, cGrass}, {cLeaf, cLeafDark, cGrass},
                                  {cDirt, cTrunk, cSand},      {cGrey, cWhite, cStone},      {cPurple, cBlue, cGrass}};
    const int32_t bases[12][2] = {{0, 16}, {6, 16}, {0, 24}, {6, 24}, {12, 0}, {18, 0},
                                  {12, 8}, {18, 8}, {12, 16}, {18, 16}, {12, 24}, {18, 24}};
    for (int32_t k = 0; k < 12; ++k)
        DrawAutotileBlock(c, bases[k][0] * 8, bases[k][1] * 8, kinds[k][0], kinds[k][1], kinds[k][2]);
    // Lower tiles: grass and its flowers, then forest from tile 48 on, then stone floors.
    for (int32_t k = 0; k < 144; ++k) {
        const int32_t x0 = 192 + 96 * (k / 96) + 16 * (k % 6), y0 = 16 * ((k % 96) / 6);
        c.Fill(x0, y0, 16, 16, [&](int32_t i, int32_t j) -> uint8_t {
            if (k >= 48 && k < 96) {
                // From 72 on the trees stand close, crowns touching.
                const bool deep = k >= 72;
                const int32_t cx = (i + 4 * (k % 3)) % 16 - 8, cy = j - 6;
                if (cx * cx + cy * cy < (deep ? 48 : 30))
                    return (cx + cy) % 4 == 0 ? (deep ? cLeafDark : cLeaf) : deep ? cOutline : cLeafDark;
                if (std::abs(cx) < 2 && j > 10)
                    return cTrunk;
                return deep ? cLeafDark : cGrassDark;
            }
            if (k == 119)  // the counter: a wooden board
                return j < 3 ? cSand : j == 3 || j == 15 ? cDirtDark : (i + j) % 7 == 0 ? cDirtDark : cTrunk;
            if (k >= 96 && k < 119)  // walls of staggered bricks
                return (j % 8 == 0 || (i + (j / 8) * 4) % 8 == 0) ? cStoneDark : cStone;
            if (k >= 120)  // floor boards
                return j % 4 == 0 || (i + 8 * (j / 4)) % 16 == 0 ? cDirtDark : cDirt;
            if (k % 6 != 0 && (i * 5 + j * 3 + k) % 29 == 0)
                return k % 2 ? cYellow : cWhite;
            return GrassAt(x0 + i, y0 + j);
        });
    }
    // Upper tiles: 0 and 143 (the counter overlay) stay empty; the others are flowers and
    // stones over nothing.
    for (int32_t k = 1; k < 143; ++k) {
        const int32_t k2 = k + 48;
        const int32_t x0 = 288 + 96 * (k2 / 96) + 16 * (k % 6), y0 = 16 * ((k2 % 96) / 6);
        c.Fill(x0, y0, 16, 16, [&](int32_t i, int32_t j) -> uint8_t {
            const int32_t dx = std::abs(i - 4 - (k % 3) * 3), dy = std::abs(j - 5 - (k % 2) * 4);
            if (dx + dy == 0)
                return cYellow;
            if (dx + dy == 1)
                return k % 2 ? cRed : cWhite;
            return cNone;
        });
    }
    c.Save(folder + "ChipSet", "World");
}

// Eight characters of 3 patterns x 4 directions; body colours by character.
void DrawCharSet(const std::string& folder, const std::string& name, int32_t seed)
{
    TCanvas c(288, 256);
    const uint8_t clothes[8] = {cBlue, cRed, cGreenCloth, cPurple, cYellow, cGrey, cDirt, cWhite};
    for (int32_t ch = 0; ch < 8; ++ch)
        for (int32_t d = 0; d < 4; ++d)
            for (int32_t p = 0; p < 3; ++p) {
                const int32_t x0 = (ch % 4) * 72 + 24 * p, y0 = (ch / 4) * 128 + 32 * d;
                const uint8_t cloth = clothes[(ch + seed) % 8];
                const int32_t stride = p == 1 ? 0 : p == 0 ? -2 : 2;
                c.Fill(x0, y0, 24, 32, [&](int32_t i, int32_t j) -> uint8_t {
                    const int32_t hx = i - 12, hy = j - 9;
                    if (hx * hx + hy * hy <= 30) {
                        if (hx * hx + hy * hy > 22)
                            return cOutline;
                        if (d == 0 || hy < -2)
                            return cHair;  // seen from behind, or the top of the head
                        const bool eye = hy == 0 && ((d == 2 && (hx == -2 || hx == 2)) || (d == 1 && hx == 3) ||
                                                     (d == 3 && hx == -3));
                        return eye ? cOutline : cSkin;
                    }
                    if (j >= 15 && j < 25 && i >= 7 && i < 17)
                        return (i == 7 || i == 16) ? cOutline : cloth;
                    if (j >= 25 && j < 31) {
                        const int32_t left = 9 + (d % 2 ? stride : 0), right = 13 - (d % 2 ? stride : 0);
                        const int32_t lift = d % 2 ? 0 : stride;
                        if ((i >= left && i < left + 2 && j < 31 - std::max(0, lift)) ||
                            (i >= right && i < right + 2 && j < 31 - std::max(0, -lift)))
                            return cDirtDark;
                    }
                    return cNone;
                });
            }
    c.Save(folder + "CharSet", name);
}

// The title picture: a starry dusk sky over rolling hills, a lake and a tower.
void DrawTitle(const std::string& folder)
{
    TCanvas c(320, 240);
    c.Fill(0, 0, 320, 240, [](int32_t x, int32_t y) -> uint8_t {
        const int32_t band = y + ((x * 7) % 5);
        if (y < 100 && ((static_cast<uint32_t>(x) * 2654435761u) ^ (static_cast<uint32_t>(y) * 40503u)) % 173 == 0)
            return cWhite;
        return band < 50 ? cOutline : band < 95 ? cWaterDeep : band < 130 ? cPurple : cRed;
    });
    // The hills, then the lake before them.
    for (int32_t x = 0; x < 320; ++x) {
        const int32_t far = 150 - (std::abs((x % 140) - 70) / 3);
        const int32_t near = 175 - (std::abs(((x + 60) % 200) - 100) / 5);
        for (int32_t y = far; y < 240; ++y)
            c.Set(x, y, y < near ? cLeafDark : GrassAt(x, y));
        for (int32_t y = 200; y < 240; ++y)
            c.Set(x, y, WaterAt(x, y, 0, y > 222));
    }
    // A tower on the far hill with a lit window.
    c.Rect(236, 90, 20, 60, cStoneDark);
    c.Rect(238, 92, 16, 58, cStone);
    for (int32_t i = 0; i < 5; ++i)
        c.Rect(234 + i * 5, 84, 3, 6, cStone);
    c.Rect(243, 104, 6, 9, cYellow);
    // The moon.
    c.Fill(40, 20, 24, 24, [](int32_t i, int32_t j) -> uint8_t {
        const int32_t dx = i - 12, dy = j - 12;
        return dx * dx + dy * dy <= 132 ? cYellow : cNone;
    });
    for (int32_t y = 20; y < 44; ++y)
        for (int32_t x = 40; x < 64; ++x)
            if (c.Bitmap.ScanLine(y)[x] == cNone)
                c.Set(x, y, cOutline);
    c.Save(folder + "Title", "Title");
}

// The game-over picture: a grey stone with a cross under a dark red sky, the ground black.
void DrawGameOver(const std::string& folder)
{
    TCanvas c(320, 240);
    c.Fill(0, 0, 320, 240, [](int32_t x, int32_t y) -> uint8_t {
        if (y >= 170)
            return (x + y) % 9 == 0 ? cDirtDark : cOutline;
        return (y + (x * 3) % 7) < 110 ? cOutline : cRed;
    });
    c.Fill(130, 80, 60, 100, [](int32_t i, int32_t j) -> uint8_t {
        const int32_t dx = i - 30;
        if (j < 30 && dx * dx + (j - 30) * (j - 30) > 900)
            return cOutline;
        return i < 3 || i > 56 ? cStoneDark : cGrey;
    });
    c.Rect(157, 95, 6, 50, cStoneDark);
    c.Rect(143, 108, 34, 6, cStoneDark);
    c.Save(folder + "GameOver", "GameOver");
}


// A disc of radius r around (cx, cy) that returns colour c, else what lies below.
bool InDisc(int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t r)
{
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// The objects' sheet: a door, a magic door, a chest (closed, then open on the row of the
// right-facing direction), a save crystal and a statue, in the cells of characters 0..4.
void DrawObjects(const std::string& folder)
{
    TCanvas c(288, 256);
    for (int32_t ch = 0; ch < 5; ++ch)
        for (int32_t d = 0; d < 4; ++d)
            for (int32_t p = 0; p < 3; ++p) {
                const int32_t x0 = (ch % 4) * 72 + 24 * p, y0 = (ch / 4) * 128 + 32 * d;
                c.Fill(x0, y0, 24, 32, [&](int32_t i, int32_t j) -> uint8_t {
                    switch (ch) {
                    case 0:  // a wooden door in a stone frame
                        if (i < 2 || i > 21 || j < 2)
                            return cStoneDark;
                        if (i == 17 && j == 18)
                            return cYellow;
                        return i % 5 == 0 ? cDirtDark : cTrunk;
                    case 1: {  // an arch of stone with a glow that pulses by pattern
                        if (j < 12 && !InDisc(i, j, 12, 12, 11))
                            return cNone;
                        if (i < 3 || i > 20 || (j < 12 && !InDisc(i, j, 12, 12, 8)))
                            return cGrey;
                        const int32_t glow = (i + j + 3 * p) % 6;
                        return glow == 0 ? cWhite : glow < 3 ? cPurple : cBlue;
                    }
                    case 2: {  // a chest; the row facing right holds it open
                        const bool open = d == 1;
                        if (j < 12 || i < 2 || i > 21 || j > 29)
                            return open && j >= 8 && j < 12 && i >= 2 && i <= 21 ? cDirtDark : cNone;
                        if (open && j < 17)
                            return i > 4 && i < 19 ? (j < 15 ? cYellow : cOutline) : cTrunk;
                        if (j == 18 || i == 2 || i == 21)
                            return cDirtDark;
                        return (i >= 10 && i <= 13 && j >= 17 && j <= 21) ? cYellow : cTrunk;
                    }
                    case 3: {  // a floating crystal that bobs by pattern
                        const int32_t cy = 14 - p, dx = std::abs(i - 12), dy = std::abs(j - cy);
                        if (j >= 27 && j <= 29 && i > 5 && i < 19)
                            return cStoneDark;
                        if (dx * 2 + dy > 14)
                            return cNone;
                        return dx < 2 || (dx + dy) % 5 == 0 ? cWhite : dx * 2 + dy > 11 ? cWaterDeep : cBlue;
                    }
                    default:  // a statue on a plinth
                        if (j >= 24)
                            return i > 2 && i < 21 ? cStoneDark : cNone;
                        if (InDisc(i, j, 12, 7, 5))
                            return cGrey;
                        return j > 11 && i > 6 && i < 18 ? (i == 7 || i == 17 ? cStoneDark : cStone) : cNone;
                    }
                });
            }
    c.Save(folder + "CharSet", "Objects");
}

// The vehicles' sheet: a boat (character 0), a ship (1) and an airship (2), seen from above.
void DrawVehicles(const std::string& folder)
{
    TCanvas c(288, 256);
    for (int32_t ch = 0; ch < 3; ++ch)
        for (int32_t d = 0; d < 4; ++d)
            for (int32_t p = 0; p < 3; ++p) {
                const int32_t x0 = (ch % 4) * 72 + 24 * p, y0 = (ch / 4) * 128 + 32 * d;
                const bool across = d == 1 || d == 3;
                c.Fill(x0, y0, 24, 32, [&](int32_t i, int32_t j) -> uint8_t {
                    // The hull: a long oval along the direction of travel.
                    const int32_t u = across ? i - 12 : j - 18, v = across ? j - 20 : i - 12;
                    const bool hull = u * u * 9 + v * v * 64 <= (ch == 1 ? 12 * 12 * 9 : 10 * 10 * 9);
                    if (ch == 2) {
                        const int32_t bob = p == 1 ? 1 : 0;
                        if (InDisc(i, j, 12, 11 + bob, 9))
                            return (i + j) % 6 == 0 ? cWhite : cRed;
                        if (j >= 21 + bob && j <= 25 + bob && i >= 8 && i <= 16)
                            return j == 21 + bob ? cOutline : cTrunk;
                        if (j > 19 + bob && j < 22 + bob && (i == 8 || i == 16))
                            return cOutline;
                        return cNone;
                    }
                    if (j < 16 && i >= 11 && i <= 12 && j > 2)
                        return cDirtDark;  // the mast
                    if (j >= 4 && j < 14 && i > 12 && i < 10 + j && i < 21)
                        return cWhite;  // the sail
                    if (hull)
                        return std::abs(v) >= (ch == 1 ? 3 : 2) ? cDirtDark : cTrunk;
                    return cNone;
                });
            }
    c.Save(folder + "CharSet", "Vehicle");
}

// Faces of 48x48 in a sheet of four by four: Aria, Bram, Mira, Tomas, the seer and the keeper.
void DrawFaces(const std::string& folder)
{
    TCanvas c(192, 192);
    struct TLook {
        uint8_t Back, Hair, Clothes;
        bool LongHair, Beard;
    };
    const TLook looks[6] = {{cWaterLight, cHair, cBlue, true, false},   {cPurple, cDirtDark, cPurple, false, false},
                            {cLeaf, cRed, cGreenCloth, true, false},    {cSand, cYellow, cRed, false, false},
                            {cWaterDeep, cWhite, cPurple, false, true}, {cDirt, cGrey, cGreenCloth, false, true}};
    for (int32_t f = 0; f < 6; ++f) {
        const TLook& look = looks[f];
        const int32_t x0 = (f % 4) * 48, y0 = (f / 4) * 48;
        c.Fill(x0, y0, 48, 48, [&](int32_t i, int32_t j) -> uint8_t {
            if (j >= 40 && std::abs(i - 24) < 18)
                return Cloth(look.Clothes, i, j);
            if (InDisc(i, j, 24, 22, 14)) {
                if (j < 14 || (look.LongHair && (i < 13 || i > 35)))
                    return look.Hair;
                if (j == 21 && (std::abs(i - 19) < 2 || std::abs(i - 29) < 2))
                    return cOutline;
                if (look.Beard && j > 28)
                    return look.Hair;
                if (j == 30 && std::abs(i - 24) < 3)
                    return cRed;
                return cSkin;
            }
            if (look.LongHair && j < 40 && j > 14 && (std::abs(i - 24) < 17))
                return look.Hair;
            return (i + j) % 9 == 0 ? cWhite : look.Back;
        });
    }
    c.Save(folder + "FaceSet", "Faces");
}

// The monsters: a slime and a bat, with transparent surroundings.
void DrawMonsters(const std::string& folder)
{
    TCanvas slime(48, 40);
    slime.Fill(0, 0, 48, 40, [](int32_t i, int32_t j) -> uint8_t {
        const int32_t dx = i - 24, dy = j - 28;
        if (j > 37 || dx * dx * 4 + dy * dy * 9 > 20 * 20 * 4 || (j < 20 && std::abs(dx) > j))
            return cNone;
        if ((j == 24 && (std::abs(dx - 6) < 2 || std::abs(dx + 6) < 2)))
            return cOutline;
        // Blue, to stand out on the grass of the plain.
        return (i + 2 * j) % 11 == 0 ? cWaterLight : j > 32 ? cWaterDeep : cWater;
    });
    slime.Save(folder + "Monster", "Slime");
    TCanvas bat(64, 40);
    bat.Fill(0, 0, 64, 40, [](int32_t i, int32_t j) -> uint8_t {
        const int32_t dx = std::abs(i - 32);
        if (InDisc(i, j, 32, 20, 7))
            return j == 18 && (dx == 3) ? cRed : cPurple;
        // Wings: scalloped below, rising towards the tips.
        const int32_t top = 10 + (32 - dx) / 4, bottom = 24 + ((dx / 5) % 2) * 3 - dx / 8;
        if (dx >= 6 && dx < 31 && j >= top && j <= bottom)
            return j == top ? cOutline : cPurple;
        return cNone;
    });
    bat.Save(folder + "Monster", "Bat");
}

// The battle backdrops: a plain under a morning sky, and a forest.
void DrawBackdrops(const std::string& folder)
{
    TCanvas plain(320, 240);
    plain.Fill(0, 0, 320, 240, [](int32_t x, int32_t y) -> uint8_t {
        const int32_t horizon = 110 - (std::abs((x % 160) - 80) / 6);
        if (y < horizon)
            return y < 40 ? cBlue : y < 90 ? cWaterLight : ((x / 7 + y) % 13 == 0 ? cWhite : cWaterLight);
        return GrassAt(x, y);
    });
    plain.Save(folder + "Backdrop", "Plain");
    TCanvas forest(320, 240);
    forest.Fill(0, 0, 320, 240, [](int32_t x, int32_t y) -> uint8_t {
        if (y >= 150)
            return (x * 3 + y) % 17 == 0 ? cLeaf : cGrassDark;
        // Rows of trees, darker further back.
        for (int32_t row = 0; row < 3; ++row) {
            const int32_t base = 70 + row * 35, step = 40 - row * 6;
            const int32_t cx = ((x + row * 13) % step) - step / 2, cy = y - base;
            if (cx * cx + cy * cy < (step / 2) * (step / 2))
                return row == 0 ? cOutline : row == 1 ? cLeafDark : cLeaf;
            if (std::abs(cx) < 3 && cy > 0 && cy < 40)
                return cTrunk;
        }
        return y < 60 ? cWaterDeep : cLeafDark;
    });
    forest.Save(folder + "Backdrop", "Forest");
}

// The slash animation: six cells of 96x96, a bright cut across the cell that widens and fades.
void DrawSlash(const std::string& folder)
{
    TCanvas c(480, 192);
    for (int32_t cell = 0; cell < 6; ++cell) {
        const int32_t x0 = (cell % 5) * 96, y0 = (cell / 5) * 96;
        c.Fill(x0, y0, 96, 96, [&](int32_t i, int32_t j) -> uint8_t {
            const int32_t along = i + j, across = std::abs(i - j);
            const int32_t length = 30 * (cell + 1);
            if (along > 10 && along < 10 + length && across < 2 + cell)
                return across < 2 ? cWhite : cYellow;
            return cNone;
        });
    }
    c.Save(folder + "Battle", "Slash");
}

// The seer's picture: a five-pointed star on a transparent ground.
void DrawStar(const std::string& folder)
{
    TCanvas c(64, 64);
    c.Fill(0, 0, 64, 64, [](int32_t i, int32_t j) -> uint8_t {
        const double x = i - 31.5, y = j - 31.5;
        const double r = std::sqrt(x * x + y * y), a = std::atan2(y, x) + 3.14159265 / 2;
        const double spike = std::abs(std::fmod(a * 5 / (2 * 3.14159265) + 10.5, 1.0) - 0.5) * 2;  // 0 at a point
        const double edge = 12 + 18 * (1 - spike);
        if (r > edge)
            return cNone;
        return r > edge - 3 ? cRed : r < 6 ? cWhite : cYellow;
    });
    c.Save(folder + "Picture", "Star");
}

}  // namespace

void WriteDemoPictures(const std::string& folder)
{
    DrawChipSet(folder);
    DrawTitle(folder);
    DrawGameOver(folder);
    DrawCharSet(folder, "Hero", 0);
    DrawCharSet(folder, "People", 3);
    DrawObjects(folder);
    DrawVehicles(folder);
    DrawFaces(folder);
    DrawMonsters(folder);
    DrawBackdrops(folder);
    DrawSlash(folder);
    DrawStar(folder);
}
