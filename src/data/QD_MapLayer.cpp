/*
 * Stores a layer's tiles and picks the border variant of each tile from its surroundings.
 * ReshapeAround paints a cell and has ShapeAt wrap the position of that cell and of its
 * neighbours; Shape then compares tile groups, turns the differences into an eight-bit mask, and
 * MaskShape turns the mask into a shape number added to the group's first id. Links between groups
 * come from the map's chip set graphic. Tiles is stored row by row and must hold Width * Height
 * cells, since the index x + y * Width relies on it.
 */
#include "data/QD_MapLayer.h"

#include <algorithm>

#include "data/QD_Map.h"

// Groups 0-2 are water, 3-5 animated tiles, 6-17 autotiles, and from 18 on each id is a group of
// its own. So 4075 gives 75 / 50 + 6 = 7, and 5000 gives 18.
int32_t TileToGroup(int32_t id)
{
    if (id < 0)
        return -1;
    if (id < 3000)
        return id / 1000;
    if (id < 4000)
        return (id - 3000) / 50 + 3;
    if (id < 5000)
        return (id - 4000) / 50 + 6;
    return id - 4982;
}

// Gives the first id of a group, the one with shape 0: group 7 gives 350 + 3700 = 4050. From 18 on
// it exactly reverses TileToGroup.
int32_t GroupToTile(int32_t group)
{
    if (group < 3)
        return group * 1000;
    if (group < 6)
        return group * 50 + 2850;
    if (group < 18)
        return group * 50 + 3700;
    return group + 4982;
}

const std::array<uint8_t, 50> ShapeMask = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  25,
    27,  29,  31,  35,  39,  43,  47,  70,  78,  71,  79,  140, 141, 142, 143, 95,  175,
    59,  63,  103, 111, 206, 207, 157, 159, 127, 191, 223, 239, 255, 0,   0,   0};

namespace {

// The mask with the corners next to a differing side set.
constexpr uint8_t Canonical(uint8_t m)
{
    // A differing side hides the corners at its ends, so they are set to make equal-looking masks
    // equal: west alone, 16, becomes 16 + 1 + 8 = 25.
    if (m & nbW)
        m |= nbNW | nbSW;
    if (m & nbN)
        m |= nbNW | nbNE;
    if (m & nbE)
        m |= nbNE | nbSE;
    if (m & nbS)
        m |= nbSW | nbSE;
    return m;
}

// Only the first 47 shapes are searched. The loop keeps the last match, so including the zeros at
// 47 to 49 would give mask 0 the shape 49.
std::array<uint8_t, 256> BuildMaskShapes()
{
    std::array<uint8_t, 256> table{};
    for (int m = 0; m < 256; ++m) {
        const uint8_t c = Canonical(static_cast<uint8_t>(m));
        for (uint8_t s = 0; s < 47; ++s)
            if (ShapeMask[s] == c)
                table[m] = s;
    }
    return table;
}

// Neighbour offsets by bit: NW, NE, SE, SW, W, N, E, S.
constexpr int8_t NeighbourDX[8] = {-1, 1, 1, -1, -1, 0, 1, 0};
// Both offset tables follow the bit order of the nb values, so neighbour i belongs to bit 1 << i.
constexpr int8_t NeighbourDY[8] = {-1, -1, 1, 1, 0, -1, 0, 1};
// The bits of each neighbour's mask that look back at the centre cell.
constexpr uint8_t FacingBits[8] = {nbSE, nbSW, nbNW, nbNE, nbNE | nbSE | nbE, nbSE | nbSW | nbS,
                                   nbNW | nbSW | nbW, nbNW | nbNE | nbN};

}  // namespace

// The table is built once, on the first call. Any uint8_t is a valid index. West alone, 16, is
// canonically 25 and gives shape 16.
int32_t MaskShape(uint8_t mask)
{
    static const std::array<uint8_t, 256> table = BuildMaskShapes();
    return table[mask];
}

TQenMapLayer::TQenMapLayer(TQenMap* map, uint16_t defaultTile) : DefaultTile(defaultTile), Brush(defaultTile), Map(map)
{
    Reset();
}

void TQenMapLayer::Reset()
{
    Width = 20;
    Height = 15;
    Tiles.assign(static_cast<size_t>(Width * Height), DefaultTile);
}

void TQenMapLayer::Fill()
{
    std::fill(Tiles.begin(), Tiles.end(), DefaultTile);
}

// The new cells are built aside and the members change last, so a failed allocation leaves the
// layer as it was.
void TQenMapLayer::SetSize(int32_t width, int32_t height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    std::vector<uint16_t> tiles(static_cast<size_t>(width) * static_cast<size_t>(height), DefaultTile);
    const int32_t w = std::min(width, Width);
    const int32_t h = std::min(height, Height);
    // Rows are copied one by one because the row length differs between old and new: going from 20
    // x 15 to 10 x 20 copies 10 cells in each of 15 rows.
    for (int32_t y = 0; y < h; ++y)
        std::copy_n(Tiles.begin() + y * Width, w, tiles.begin() + static_cast<ptrdiff_t>(y) * width);
    Tiles = std::move(tiles);
    Width = width;
    Height = height;
}

// Wrapping shifts by one layer length at most: with width 20, x = -1 reads column 19, but x = -21
// stays outside and gives -1.
int32_t TQenMapLayer::GetTile(int32_t x, int32_t y) const
{
    if (WrapX && Width > 0) {
        if (x < 0)
            x += Width;
        else if (x >= Width)
            x -= Width;
    }
    if (WrapY && Height > 0) {
        if (y < 0)
            y += Height;
        else if (y >= Height)
            y -= Height;
    }
    if (!Inside(x, y))
        return -1;
    return Tiles[static_cast<size_t>(x + y * Width)];
}

// Unlike GetTile, this does not wrap, even on a wrapping axis.
void TQenMapLayer::SetTile(int32_t x, int32_t y, int32_t id)
{
    if (Inside(x, y))
        Tiles[static_cast<size_t>(x + y * Width)] = static_cast<uint16_t>(id);
}

int32_t TQenMapLayer::Link(int32_t group) const
{
    return Map ? Map->GetAutotileLink(group) : -1;
}

void TQenMapLayer::Shape(int32_t x, int32_t y, int32_t id, uint8_t mask)
{
    if (!Inside(x, y))
        return;
    // Shape 49 is treated as shape 0 of the same kind: 4049 becomes 4000.
    if (id < 5000 && id % 50 == 49)
        id -= 49;
    const int32_t g = TileToGroup(id);
    const uint8_t kept = id < 5000 ? ShapeMask[static_cast<size_t>(id % 50)] : 0;

    int32_t groups[8];
    uint8_t computed = 0;
    for (int i = 0; i < 8; ++i) {
        const int32_t h = TileToGroup(GetTile(x + NeighbourDX[i], y + NeighbourDY[i]));
        groups[i] = h;
        // Cells beyond the edge count as the same, so no border is drawn there. A neighbour also
        // matches when its own group links to this one, or when both are water or animated tiles.
        const bool same = h == -1 || h == g || Link(h) == g || (g < 6 && h < 6);
        if (!same)
            computed |= static_cast<uint8_t>(1u << i);
    }
    // Bits inside mask come from the neighbours, the rest from the present shape. With kept 25 and
    // mask 70, an east side that differs gives 95, which is shape 32.
    const uint8_t m = static_cast<uint8_t>((computed & mask) | (kept & ~mask));
    int32_t next = GroupToTile(g);
    if (g < 18)
        next += MaskShape(m);

    if (g < 3) {
        // Deep-corner bits, by neighbour in bit order NW, NE, SE, SW, W, N, E, S.
        bool counts[8];
        for (int i = 0; i < 8; ++i) {
            // Group 2 looks for groups 0 and 1, or the edge, all around. Groups 0 and 1 look for
            // group 2 at the sides and need only a matching corner.
            if (g == 2)
                counts[i] = groups[i] < 2;
            else if (i < 4)
                counts[i] = (m & (1u << i)) == 0;
            else
                counts[i] = groups[i] == 2;
        }
        const bool nw = counts[0], ne = counts[1], se = counts[2], sw = counts[3];
        const bool w = counts[4], n = counts[5], e = counts[6], s = counts[7];
        int32_t c = 0;
        // A corner counts only together with both sides next to it. The weights run NW, NE, SW,
        // SE, unlike the nb bits. All four give 15, adding 750, so the id stays within its
        // thousand.
        if (nw && n && w)
            c += 1;
        if (ne && n && e)
            c += 2;
        if (sw && s && w)
            c += 4;
        if (se && s && e)
            c += 8;
        next += 50 * c;
    }
    uint16_t& cell = Tiles[static_cast<size_t>(x + y * Width)];
    if (cell != next)
        cell = static_cast<uint16_t>(next);
}

// Adding the size before the second modulo handles negative positions at any distance: -21 on
// width 20 gives 19.
void TQenMapLayer::ShapeAt(int32_t x, int32_t y, int32_t id, uint8_t mask)
{
    if (WrapX && Width > 0)
        x = ((x % Width) + Width) % Width;
    if (WrapY && Height > 0)
        y = ((y % Height) + Height) % Height;
    Shape(x, y, id, mask);
}

void TQenMapLayer::ReshapeAround(int32_t x, int32_t y)
{
    // The centre must be painted first, because the neighbours compare themselves with it. Each
    // neighbour then renews only the bits facing the centre and keeps its other borders.
    ShapeAt(x, y, Brush, 0xFF);
    for (int i = 0; i < 8; ++i) {
        const int32_t nx = x + NeighbourDX[i];
        const int32_t ny = y + NeighbourDY[i];
        const int32_t id = GetTile(nx, ny);
        if (id >= 0)
            ShapeAt(nx, ny, id, FacingBits[i]);
    }
}
