// The random dungeon generator of TQenMapLayer. Floor is first carved into a mark grid
// (0 not floor, else the tile the cell receives), then painted into the layer with the
// autotile shaping. Every write is checked against the map, so points from the file and
// tiny maps cannot carve outside it.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "data/QD_Map.h"
#include "data/QD_MapLayer.h"
#include "data/QD_MapTree.h"

namespace {

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
};

// Clockwise, so (d + 2) % 4 is the opposite direction and (d + 1) % 4 a quarter turn; RandomWalk
// relies on this.
enum { dirUp = 0, dirRight = 1, dirDown = 2, dirLeft = 3 };

constexpr int32_t EmptyPath = -1;

// One run of the generator: MakePoints fills Points, then either Upper or Lower reads them. Marks
// is zeroed only on construction, so an object serves a single pass. The layer and the random
// source are held by reference and have to outlive it.
class TDungeon {
public:
    TDungeon(TQenMapLayer& layer, const TDungeonRandom& random)
        : Layer(layer), RandomFn(random), W(layer.Width), H(layer.Height),
          Marks(static_cast<size_t>(W) * static_cast<size_t>(H), 0)
    {
        const TQenMap* map = layer.Map;
        if (map) {
            Widen = map->Widen;
            RoomWidth = map->RoomWidth;
            RoomHeight = map->RoomHeight;
            Border = map->Border;
            DoubleWall = map->DoubleWall;
            VariantA = map->FloorVariantA;
            VariantB = map->FloorVariantB;
            SetB = map->UpperSetB;
            SetC = map->UpperSetC;
            MapID = map->ID;
        }
        Top = DoubleWall ? 2 : 1;
    }

    void MakePoints(int32_t x, int32_t y, const TQenEvent& events, const TQenMapStartPosition* starts);
    void Upper(int32_t mode, const std::array<uint16_t, 18>& t);
    void Lower(int32_t mode, const std::array<uint16_t, 18>& t);

private:
    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < W && y < H; }
    size_t At(int32_t x, int32_t y) const { return static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(W); }
    // 0 for an empty range, so that tiny maps never ask the source for nothing.
    int32_t Random(int32_t n) const { return n < 1 ? 0 : std::clamp(RandomFn(n), 0, n - 1); }
    TPoint Clamp(int32_t x, int32_t y) const;

    int32_t Mark(int32_t x, int32_t y) const { return Inside(x, y) ? Marks[At(x, y)] : 0; }
    void MarkCell(std::vector<int32_t>& grid, int32_t x, int32_t y, int32_t value)
    {
        if (Inside(x, y))
            grid[At(x, y)] = value;
    }
    void MarkCell(int32_t x, int32_t y, int32_t value) { MarkCell(Marks, x, y, value); }
    void MarkRing(int32_t value);
    void Paint(int32_t x, int32_t y, int32_t id)
    {
        Layer.Brush = static_cast<uint16_t>(id);
        Layer.ReshapeAround(x, y);
    }

    void CarvePath(TPoint from, TPoint to, int32_t tile, TPoint& branch);
    void CarvePathAlt(TPoint from, TPoint to, int32_t tile, TPoint& branch);
    void CarveColumnSpan(std::vector<int32_t>& grid, int32_t x, int32_t y0, int32_t y1, int32_t tile);
    void Corridors(int32_t tile);
    void CarveRoomPath(TPoint from, TPoint to, int32_t id);
    void CarveRoom(int32_t x, int32_t y, int32_t value);
    bool CarveRow(int32_t y, int32_t from, int32_t to, int32_t tile);
    bool CarveColumn(int32_t x, int32_t from, int32_t to, int32_t tile);
    void RandomWalk(int32_t x, int32_t y, int32_t colStep, int32_t rowStep, int32_t dir, int32_t tile);

    TQenMapLayer& Layer;
    const TDungeonRandom& RandomFn;
    const int32_t W;
    const int32_t H;
    std::vector<int32_t> Marks;
    std::vector<int32_t> Paths;
    std::vector<TPoint> Points;

    int32_t Widen = 0;
    int32_t RoomWidth = 4;
    int32_t RoomHeight = 2;
    bool Border = true;
    bool DoubleWall = true;
    bool VariantA = true;
    bool VariantB = true;
    bool SetB = true;
    bool SetC = true;
    int32_t MapID = 0;
    int32_t Top = 2;
};

// Inside the map, and off the outer ring wherever the map is wide enough to have an inside.
TPoint TDungeon::Clamp(int32_t x, int32_t y) const
{
    x = std::clamp(x, 0, std::max(W - 1, 0));
    y = std::clamp(y, 0, std::max(H - 1, 0));
    if (W >= 3)
        x = std::clamp(x, 1, W - 2);
    if (H >= 3)
        y = std::clamp(y, 1, H - 2);
    return {x, y};
}

// Event cells come first, then at least five more points: slot eventCount is for (x, y), the next
// three are for the start positions and the rest are random. A 100 by 100 map with 3 events gets 3
// + 2 + 5 = 10 points.
void TDungeon::MakePoints(int32_t x, int32_t y, const TQenEvent& events, const TQenMapStartPosition* starts)
{
    const int32_t eventCount = events.Count();
    const int32_t n = eventCount + (W + H) / 100 + 5;
    Points.assign(static_cast<size_t>(n), TPoint{});
    for (int32_t i = 0; i < eventCount; ++i) {
        const TQenEventItem* event = events.GetItem(i);
        Points[static_cast<size_t>(i)] = Clamp(event->X, event->Y);
    }
    // Every extra slot gets a random point first, so one whose start position lies on another map,
    // or a negative x, still leaves a usable point.
    for (int32_t i = eventCount; i < n; ++i) {
        const int32_t px = Random(W - 2) + 1;
        const int32_t py = Random(H - 3) + 2;
        Points[static_cast<size_t>(i)] = Clamp(px, py);
    }
    if (starts)
        for (int32_t kind = 1; kind <= 3; ++kind)
            if (starts->GetStartMap(kind) == MapID)
                Points[static_cast<size_t>(eventCount + kind)] = Clamp(starts->GetStartX(kind), starts->GetStartY(kind));
    if (x >= 0)
        Points[static_cast<size_t>(eventCount)] = Clamp(x, y);
    // Shuffled because the order is the route: Corridors and the rooms mode join each point to the
    // next one in the list.
    for (int32_t i = 0; i < n; ++i)
        std::swap(Points[static_cast<size_t>(i)], Points[static_cast<size_t>(Random(n))]);
}

void TDungeon::MarkRing(int32_t value)
{
    for (int32_t x = 0; x < W; ++x) {
        MarkCell(x, 0, value);
        MarkCell(x, H - 1, value);
    }
    for (int32_t y = 0; y < H; ++y) {
        MarkCell(0, y, value);
        MarkCell(W - 1, y, value);
    }
}

// Scatters pieces in the open area mode only. t holds three pieces of 2 by 2 tiles, at 6..9,
// 10..13 and 14..17, each as top left, top right, bottom left, bottom right.
void TDungeon::Upper(int32_t mode, const std::array<uint16_t, 18>& t)
{
    Layer.Fill();
    if (mode != TQenMap::genOpenArea)
        return;
    for (const TPoint& p : Points)
        MarkCell(p.X, p.Y, 1);
    const uint16_t empty = Layer.DefaultTile;
    bool f = false;
    // Both loops stop at size - 3, as a piece reaches one cell further: on a 20 by 15 map the last
    // one starts at (17, 12) and ends at (18, 13), clear of the outer ring.
    for (int32_t j = Top; j <= H - 3; ++j) {
        for (int32_t k = 1; k <= W - 3; ++k) {
            for (int32_t set = 0; set < 3; ++set) {
                // The odds per cell are 1 in 32, 1 in 64 and 1 in 128 for the three sets. f
                // carries over from one try to the next, and only a blocked spot clears it.
                if (set == 0 && Random(32) == 0)
                    f = true;
                else if (set == 1) {
                    if (!SetB)
                        continue;
                    if (Random(64) == 0)
                        f = true;
                } else if (set == 2) {
                    if (!SetC)
                        continue;
                    if (Random(128) == 0)
                        f = true;
                }
                const uint16_t* piece = &t[static_cast<size_t>(6 + 4 * set)];
                // The top left cell has to be free in any case; the others count only where the
                // piece has a tile other than the layer's default.
                if (Mark(k, j) || (piece[1] != empty && Mark(k + 1, j)) || (piece[2] != empty && Mark(k, j + 1)) ||
                    (piece[3] != empty && Mark(k + 1, j + 1)))
                    f = false;
                if (!f)
                    continue;
                const TPoint cells[4] = {{k, j}, {k + 1, j}, {k, j + 1}, {k + 1, j + 1}};
                for (int i = 0; i < 4; ++i) {
                    Layer.SetTile(cells[i].X, cells[i].Y, piece[i]);
                    MarkCell(cells[i].X, cells[i].Y, piece[i]);
                }
            }
        }
    }
}

void TDungeon::CarveColumnSpan(std::vector<int32_t>& grid, int32_t x, int32_t y0, int32_t y1, int32_t tile)
{
    for (int32_t y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
        MarkCell(grid, x, y, tile);
}

// An L whose row runs at the left end's height and whose column stands on the right end's x: (2,
// 3) to (8, 6) takes row 3 and column 8. Each row cell has a chance of 1 in 16 to become the
// branch, a later hit replacing an earlier one; without a hit the branch is the end point.
void TDungeon::CarvePath(TPoint from, TPoint to, int32_t tile, TPoint& branch)
{
    branch = to;
    const bool right = from.X < to.X;
    const int32_t row = right ? from.Y : to.Y;
    for (int32_t x = std::min(from.X, to.X); x <= std::max(from.X, to.X); ++x) {
        MarkCell(x, row, tile);
        if (Random(16) == 15)
            branch = {x, row};
    }
    CarveColumnSpan(Marks, right ? to.X : from.X, from.Y, to.Y, tile);
}

// The other L, with the row at the right end's height: (2, 3) to (8, 6) takes row 6 and column 2.
// The branch stays the end point.
void TDungeon::CarvePathAlt(TPoint from, TPoint to, int32_t tile, TPoint& branch)
{
    branch = to;
    const bool right = from.X < to.X;
    const int32_t row = right ? to.Y : from.Y;
    for (int32_t x = std::max(from.X, to.X); x >= std::min(from.X, to.X); --x)
        MarkCell(x, row, tile);
    CarveColumnSpan(Marks, right ? from.X : to.X, from.Y, to.Y, tile);
}

// Each path starts at the branch the previous one left, which is its end or a cell of its row.
// Both are carved, so the paths join up. When the ends share a row or column the two shapes are
// the same, and CarvePath is taken without drawing between them.
void TDungeon::Corridors(int32_t tile)
{
    TPoint branch = Points[0];
    for (size_t i = 0; i + 1 < Points.size(); ++i) {
        const TPoint start = i == 0 ? Points[0] : branch;
        const TPoint end = Points[i + 1];
        if (start.X == end.X || start.Y == end.Y || Random(2) == 0)
            CarvePath(start, end, tile, branch);
        else
            CarvePathAlt(start, end, tile, branch);
    }
}

// Each side draws its own extra cell, so with RoomWidth 4 a room around x 10 starts at 7 or 8 and
// ends at 12 or 13. The value is a path id for Paths, not a tile.
void TDungeon::CarveRoom(int32_t x, int32_t y, int32_t value)
{
    // Wide arithmetic: the half extents come from the file.
    const int64_t left = std::max<int64_t>(0, int64_t{x} - (Random(2) + RoomWidth / 2));
    const int64_t top = std::max<int64_t>(0, int64_t{y} - (Random(2) + RoomHeight / 2));
    const int64_t right = std::min<int64_t>(W - 1, int64_t{x} + Random(2) + RoomWidth / 2);
    const int64_t bottom = std::min<int64_t>(H - 1, int64_t{y} + Random(2) + RoomHeight / 2);
    for (int64_t j = top; j <= bottom; ++j)
        for (int64_t i = left; i <= right; ++i)
            MarkCell(Paths, static_cast<int32_t>(i), static_cast<int32_t>(j), value);
}

// Walks the row first, then the column on to.X, leaving out the last cell, which gets its room in
// Lower. Where it meets a cell of another path it carves a room; the room takes this path's id, so
// the next cells inside it do not start another.
void TDungeon::CarveRoomPath(TPoint from, TPoint to, int32_t id)
{
    auto visit = [&](int32_t x, int32_t y) {
        if (!Inside(x, y))
            return;
        const int32_t held = Paths[At(x, y)];
        if (held != EmptyPath && held != id)
            CarveRoom(x, y, id);
        Paths[At(x, y)] = id;
    };
    const int32_t dx = to.X > from.X ? 1 : -1;
    for (int32_t x = from.X; x != to.X; x += dx)
        visit(x, from.Y);
    const int32_t dy = to.Y > from.Y ? 1 : -1;
    for (int32_t y = from.Y; y != to.Y; y += dy)
        visit(to.X, y);
}

// A cell outside the map stops the run like a carved one.
bool TDungeon::CarveRow(int32_t y, int32_t from, int32_t to, int32_t tile)
{
    // The end is left out, so a run from 1 to 5 marks 1..4 and the next one can begin on the
    // unmarked 5. Cells marked before a stop stay marked.
    const int32_t step = to > from ? 1 : -1;
    for (int32_t x = from; x != to; x += step) {
        if (!Inside(x, y) || Marks[At(x, y)] != 0)
            return false;
        Marks[At(x, y)] = tile;
    }
    return true;
}

bool TDungeon::CarveColumn(int32_t x, int32_t from, int32_t to, int32_t tile)
{
    const int32_t step = to > from ? 1 : -1;
    for (int32_t y = from; y != to; y += step) {
        if (!Inside(x, y) || Marks[At(x, y)] != 0)
            return false;
        Marks[At(x, y)] = tile;
    }
    return true;
}

// Lays runs end to end until one meets a carved cell or the map's edge. Draws of 4..7 keep to dir,
// and a step straight back becomes the next direction instead. A first step that would not go
// along dir ends the walk with nothing carved. It cannot go on forever, since each full run uses
// up unmarked cells.
void TDungeon::RandomWalk(int32_t x, int32_t y, int32_t colStep, int32_t rowStep, int32_t dir, int32_t tile)
{
    int32_t back = (dir + 2) % 4;
    bool first = true;
    bool ok = true;
    while (ok) {
        int32_t d = Random(8);
        if (d >= 4)
            d = dir;
        if (d == back)
            d = (d + 1) % 4;
        if (first && d != dir)
            return;
        first = false;
        back = (d + 2) % 4;
        switch (d) {
        case dirUp: ok = CarveColumn(x, y, y - rowStep, tile); y -= rowStep; break;
        case dirRight: ok = CarveRow(y, x, x + colStep, tile); x += colStep; break;
        case dirDown: ok = CarveColumn(x, y, y + rowStep, tile); y += rowStep; break;
        default: ok = CarveRow(y, x, x - colStep, tile); x -= colStep; break;
        }
    }
}

// Carves floor into Marks by mode, then widens it, opens the points and mixes in variants, and
// only then paints. t[0] fills the layer, t[3] is floor, t[4] and t[5] are its variants, and t[1]
// and t[2] are the wall rows one and two above floor. An unknown mode leaves just the points and
// the cells around them.
void TDungeon::Lower(int32_t mode, const std::array<uint16_t, 18>& t)
{
    const int32_t t0 = t[0], t1 = t[1], t2 = t[2], t3 = t[3];
    const int32_t t4 = VariantA ? t[4] : t3;
    const int32_t t5 = VariantB ? t[5] : t3;
    std::fill(Layer.Tiles.begin(), Layer.Tiles.end(), static_cast<uint16_t>(t0));

    switch (mode) {
    case TQenMap::genCorridors:
        Corridors(t3);
        break;
    case TQenMap::genRooms:
        Paths.assign(Marks.size(), EmptyPath);
        for (size_t i = 0; i + 1 < Points.size(); ++i)
            CarveRoomPath(Points[i], Points[i + 1], 30000 + static_cast<int32_t>(i));
        for (size_t i = 0; i < Points.size(); ++i)
            CarveRoom(Points[i].X, Points[i].Y, 30000 + static_cast<int32_t>(i));
        for (size_t i = 0; i < Paths.size(); ++i)
            if (Paths[i] != EmptyPath)
                Marks[i] = t3;
        break;
    case TQenMap::genMaze: {
        // The marked ring stops the walks before the map's edge; it is taken back below, after the
        // corridors.
        MarkRing(t3);
        const int32_t colStep = 4;
        const int32_t rowStep = Widen > 0 ? (DoubleWall ? 6 : 5) : (DoubleWall ? 8 : 6);
        for (int32_t y = 1; y < H - 1; y += rowStep) {
            RandomWalk(1, y, colStep, rowStep, dirRight, t3);
            // Starts on the last column of the walks' grid of 4: W 20 gives 18 / 4 * 4 + 1 = 17,
            // in line with 1, 5, 9 and 13.
            RandomWalk((W - 2) / 4 * 4 + 1, y, colStep, rowStep, dirLeft, t3);
        }
        for (int32_t x = 1; x < W - 1; x += 4) {
            RandomWalk(x, 1, colStep, rowStep, dirDown, t3);
            RandomWalk(x, (H - 2) / 4 * 4 + 1, colStep, rowStep, dirUp, t3);
        }
        Corridors(t3);
        MarkRing(0);
        break;
    }
    case TQenMap::genOpenArea:
        for (int32_t j = Top; j < H; ++j)
            for (int32_t k = 1; k < W; ++k)
                MarkCell(k, j, t3);
        break;
    default:
        break;
    }

    Layer.Brush = static_cast<uint16_t>(t0);
    for (int32_t j = 0; j < H; ++j)
        for (int32_t k = 0; k < W; ++k)
            Layer.ReshapeAround(k, j);

    // Any value above 0 adds one column to the left and one row above, so floor at (5, 7) grows to
    // columns 4..5 and rows 6..7. Rising k and j read each neighbour before it is changed itself;
    // the other way round, floor would smear across the map.
    if (Widen > 0) {
        for (int32_t j = 1; j < H; ++j)
            for (int32_t k = 1; k < W - 1; ++k)
                if (Mark(k + 1, j))
                    Marks[At(k, j)] = Mark(k + 1, j);
        for (int32_t j = 1; j < H - 1; ++j)
            for (int32_t k = 1; k < W; ++k)
                if (Mark(k, j + 1))
                    Marks[At(k, j)] = Mark(k, j + 1);
    }
    for (const TPoint& p : Points)
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                if (dx || dy)
                    MarkCell(p.X + dx, p.Y + dy, t3);
    // The ring is cleared after the widening and the surroundings, which may reach it, and before
    // the points, which lie on it when the map is under 3 cells wide or high.
    if (Border)
        MarkRing(0);
    for (const TPoint& p : Points)
        MarkCell(p.X, p.Y, t3);
    // With t3 at 0 the unmarked cells would match too. Of 16 draws, 3 give t4, 1 gives t5 and 12
    // keep t3.
    if (t3 != 0)
        for (int32_t& m : Marks)
            if (m == t3) {
                const int32_t r = Random(16);
                if (r >= 1 && r <= 3)
                    m = t4;
                else if (r == 4)
                    m = t5;
            }
    for (int32_t j = 0; j < H; ++j)
        for (int32_t k = 0; k < W; ++k)
            if (Marks[At(k, j)])
                Paint(k, j, Marks[At(k, j)]);
    for (int32_t j = 1; j < H; ++j)
        for (int32_t k = 0; k < W; ++k) {
            if (!Marks[At(k, j)])
                continue;
            // a goes one row up, b two rows up. A gap too low for the wall becomes floor: with
            // DoubleWall, floor in rows 10 and 7 fills rows 9 and 8 with t3, while floor in rows
            // 10 and 6 puts t1 in 9 and t2 in 8. Marks is left alone, so a painted wall does not
            // count as floor for later cells.
            int32_t a = 0, b = 0;
            if (!Mark(k, j - 1))
                a = j >= 2 && Mark(k, j - 2) ? t3 : t1;
            if (DoubleWall && j >= 2 && !Mark(k, j - 1) && !Mark(k, j - 2)) {
                if (j >= 3 && Mark(k, j - 3))
                    a = b = t3;
                else
                    b = t2;
            }
            if (a)
                Paint(k, j - 1, a);
            if (b)
                Paint(k, j - 2, b);
        }
}

}  // namespace

void TQenMapLayer::GenerateDungeon(bool upper, int32_t mode, int32_t x, int32_t y, const TQenEvent& events,
                                   const TQenMapStartPosition* starts, const std::array<uint16_t, 18>& tiles,
                                   const TDungeonRandom& random)
{
    // Checked before TDungeon is built, since Marks is sized from Width times Height.
    if (Width < 1 || Height < 1)
        return;
    TDungeon dungeon(*this, random);
    dungeon.MakePoints(x, y, events, starts);
    if (upper)
        dungeon.Upper(mode, tiles);
    else
        dungeon.Lower(mode, tiles);
}
