// Tile ids, their groups, the autotile shaping and the tile layer of a map, with the
// random dungeon generator that rebuilds a layer at load.
//
// Ids: 0-2999 water (three kinds of 1000), 3000-3149 animated tiles (three kinds of 50),
// 4000-4599 autotiles (twelve kinds of 50), 5000-5143 lower tiles, 10000-10143 upper
// tiles. For water and autotiles the id modulo 50 is the shape, and for water
// (id mod 1000) div 50 holds the deep-corner bits.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TQenMap;
class TQenEvent;
class TQenMapStartPosition;

// Bits of a neighbour-difference mask: set when that neighbour differs.
enum : uint8_t {
    nbNW = 1, nbNE = 2, nbSE = 4, nbSW = 8, nbW = 16, nbN = 32, nbE = 64, nbS = 128
};

int32_t TileToGroup(int32_t id);
int32_t GroupToTile(int32_t group);
// The canonical mask of each shape 0..49 (47..49 are 0).
extern const std::array<uint8_t, 50> ShapeMask;
// The shape of any mask; corner bits next to a differing side count as set.
int32_t MaskShape(uint8_t mask);

// Random(n): a uniform integer in 0 .. n - 1, asked only with n >= 1.
using TDungeonRandom = std::function<int32_t(int32_t)>;

class TQenMapLayer {
public:
    TQenMapLayer(TQenMap* map, uint16_t defaultTile);

    // 20 x 15, every cell DefaultTile.
    void Reset();
    void Fill();
    // Keeps the overlapping top-left part; new cells are DefaultTile. Sizes below 0 count as 0.
    void SetSize(int32_t width, int32_t height);

    // Outside the layer: wrapped on the axes that wrap, else -1.
    int32_t GetTile(int32_t x, int32_t y) const;
    // Nothing outside the layer.
    void SetTile(int32_t x, int32_t y, int32_t id);
    // Only the bits of mask are recomputed from the neighbours; the others keep the
    // tile's present shape.
    void Shape(int32_t x, int32_t y, int32_t id, uint8_t mask);
    void ShapeAt(int32_t x, int32_t y, int32_t id, uint8_t mask);
    // Paints Brush at (x, y) and re-shapes the eight neighbours' sides facing it.
    void ReshapeAround(int32_t x, int32_t y);

    // Replaces the whole layer with a random dungeon. x, y: the party's start for the
    // lower layer, -1, -1 for the upper one; starts: the vehicles' start positions (may
    // be null); tiles: t0..t17.
    void GenerateDungeon(bool upper, int32_t mode, int32_t x, int32_t y, const TQenEvent& events,
                         const TQenMapStartPosition* starts, const std::array<uint16_t, 18>& tiles,
                         const TDungeonRandom& random);

    int32_t Width = 20;
    int32_t Height = 15;
    bool WrapX = false;
    bool WrapY = false;
    std::vector<uint16_t> Tiles;
    uint16_t DefaultTile;
    uint16_t Brush;
    TQenMap* Map;

private:
    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
    int32_t Link(int32_t group) const;
};
