// Draws the opening logo, a 320x240 title card with the letters "SLM", and writes it as
// an XYZ1 picture into a C++ header that the library embeds.
//   make_logo <header>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

// The picture header keeps each size in two bytes. The letters, glow, stars and rule use fixed
// coordinates, so they do not follow a change of size.
constexpr int Width = 320, Height = 240;

// Palette layout: 0..127 background gradient, 128..191 letter gradient, then single
// colours.
enum : uint8_t { Outline = 192, Shadow = 193, Star = 194, Rule = 195, Frame = 196 };

struct TPoint {
    double X, Y;
};
// A piece of a stroke's centre line, in pixels with y growing downwards. Thickness is not stored;
// Draw gets it from the distance to the line.
struct TSegment {
    TPoint A, B;
};

// Projects the point onto the line and clamps t to the segment, which rounds the stroke ends. For
// A (0, 0), B (10, 0) and the point (13, 4), t is cut from 1.3 to 1 and the distance is 5. A
// segment of no length counts as the point A.
double SegmentDistance(double px, double py, const TSegment& s)
{
    const double dx = s.B.X - s.A.X, dy = s.B.Y - s.A.Y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - s.A.X) * dx + (py - s.A.Y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = s.A.X + t * dx - px, ey = s.A.Y + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

// Appends 48 chords. As y grows downwards, rising angles run clockwise on screen; a toDeg below
// fromDeg runs the other way, and angles may pass 360.
void AddArc(std::vector<TSegment>& out, double cx, double cy, double r, double fromDeg, double toDeg)
{
    const int steps = 48;
    TPoint last{};
    for (int i = 0; i <= steps; ++i) {
        const double a = (fromDeg + (toDeg - fromDeg) * i / steps) * std::numbers::pi / 180.0;
        const TPoint p{cx + r * std::cos(a), cy + r * std::sin(a)};
        if (i > 0)
            out.push_back({last, p});
        last = p;
    }
}

void AddLine(std::vector<TSegment>& out, double cx, double cy, double x0, double y0, double x1, double y1)
{
    out.push_back({{cx + x0, cy + y0}, {cx + x1, cy + y1}});
}

// The strokes of the three letters, centred on the card.
std::vector<TSegment> Letters()
{
    std::vector<TSegment> s;
    const double cy = 104;
    // S: two bowls, the upper turning left from its upper right, the lower turning right.
    AddArc(s, 90, cy - 24, 25, 330, 90);
    // The upper bowl ends at cy + 1 and this one starts at cy - 1, both at x 90, so the stroke
    // thickness hides the joint.
    AddArc(s, 90, cy + 24, 25, 270, 510);
    // L
    AddLine(s, 160, cy, -24, -50, -24, 50);
    AddLine(s, 160, cy, -24, 50, 28, 50);
    // M
    AddLine(s, 232, cy, -30, 50, -30, -50);
    // Neighbouring strokes share their end points, so the round ends merge into closed corners.
    AddLine(s, 232, cy, -30, -50, 0, 12);
    AddLine(s, 232, cy, 0, 12, 30, -50);
    AddLine(s, 232, cy, 30, -50, 30, 50);
    return s;
}

// Taking the nearest stroke merges all of them into one shape, with no seams where they overlap.
double Distance(const std::vector<TSegment>& strokes, double x, double y)
{
    double best = 1e9;
    for (const TSegment& s : strokes)
        best = std::min(best, SegmentDistance(x, y, s));
    return best;
}

std::vector<uint8_t> Draw()
{
    // The first 768 bytes are 256 palette entries of three bytes, followed by one index per pixel,
    // row by row. Entries above 196 stay black.
    std::vector<uint8_t> data(768 + Width * Height, 0);
    uint8_t* pal = data.data();
    const auto set = [&](int i, int r, int g, int b) {
        pal[3 * i] = static_cast<uint8_t>(r);
        pal[3 * i + 1] = static_cast<uint8_t>(g);
        pal[3 * i + 2] = static_cast<uint8_t>(b);
    };
    for (int i = 0; i < 128; ++i)  // deep blue to violet
        set(i, 8 + i * 56 / 127, 10 + i * 18 / 127, 40 + i * 60 / 127);
    for (int i = 0; i < 64; ++i)  // pale gold to deep amber
        set(128 + i, 255 - i * 40 / 63, 236 - i * 110 / 63, 150 - i * 130 / 63);
    set(Outline, 40, 16, 8);
    set(Shadow, 4, 4, 16);
    set(Star, 230, 230, 255);
    set(Rule, 200, 170, 110);
    set(Frame, 150, 130, 200);

    const std::vector<TSegment> strokes = Letters();
    const double radius = 9.5;
    uint8_t* px = data.data() + 768;
    uint32_t seed = 12345;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const double dx = x - 160.0, dy = y - 250.0;
            // Background: brighter towards the bottom centre, like a glow under the title.
            const double glow = std::clamp(1.0 - std::sqrt(dx * dx + dy * dy) / 330.0, 0.0, 1.0);
            uint8_t c = static_cast<uint8_t>(std::lround(glow * 127));
            // The generator steps once per pixel, whether or not a star is allowed there. With the
            // fixed seed every run gives the same sky; stepping it only under a condition would
            // move the stars.
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) % 500 == 0 && y < 190)
                c = Star;
            const double d = Distance(strokes, x + 0.5, y + 0.5);
            // This samples the letters 4 pixels up and to the left of the pixel centre, so the
            // shadow falls to the lower right.
            const double shadow = Distance(strokes, x - 3.5, y - 3.5);
            // The first match wins: letter face, then outline, then shadow, so a shadow never
            // covers a neighbouring letter. The rule and frame below overwrite whatever was chosen
            // here.
            if (d < radius) {
                const double t = std::clamp((y - 50.0) / 110.0, 0.0, 1.0);
                c = static_cast<uint8_t>(128 + std::lround(t * 63));
            } else if (d < radius + 2.0) {
                c = Outline;
            } else if (shadow < radius + 2.0) {
                c = Shadow;
            }
            if (y >= 176 && y < 178 && x >= 60 && x < 260)
                c = Rule;
            if ((x == 8 || x == Width - 9) && y >= 8 && y < Height - 8)
                c = Frame;
            if ((y == 8 || y == Height - 9) && x >= 8 && x < Width - 8)
                c = Frame;
            px[y * Width + x] = c;
        }
    }
    return data;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_logo <header>\n");
        return 2;
    }
    const std::vector<uint8_t> raw = Draw();
    // size goes in as the room available and comes back as the length used, so only that many
    // bytes of packed are copied below.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(size);
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        return 1;
    // Sizes are stored low byte first: 320 becomes 64, 1 and 240 becomes 240, 0. Palette and
    // pixels follow as one zlib stream.
    std::vector<uint8_t> file = {'X', 'Y', 'Z', '1', Width & 0xFF, Width >> 8, Height & 0xFF, Height >> 8};
    file.insert(file.end(), packed.begin(), packed.begin() + static_cast<long>(size));

    // Opened only after packing has worked, so a failure there leaves an existing header as it
    // was.
    FILE* out = std::fopen(argv[1], "w");
    if (!out)
        return 1;
    std::fprintf(out, "// Written by make_logo: the opening logo as an XYZ1 picture.\n#pragma once\n\n");
    std::fprintf(out, "inline constexpr unsigned char Logo1XyzData[%zu] = {", file.size());
    for (size_t i = 0; i < file.size(); ++i)
        std::fprintf(out, "%s%u,", i % 24 == 0 ? "\n" : "", file[i]);
    std::fprintf(out, "\n};\n");
    // Buffered output may fail only when it is flushed, so the result of closing decides the exit
    // code.
    return std::fclose(out) == 0 ? 0 : 1;
}
