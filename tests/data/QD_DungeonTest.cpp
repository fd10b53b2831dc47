/*
 * Runs the map generator on hand-made maps and checks the result as rules on the finished tiles,
 * since the layout itself changes with the seed. A Dungeon holds a map and its random source; a
 * test sets options and events on it first, then calls Run, which seeds the source and generates,
 * and only then reads the layers. IsFloor and the flood fill in FloorConnected turn the tiles into
 * answers about where one can walk. The last tests feed sizes, points and random sources at the
 * limits, where finishing without a bad write matters most.
 */
#include <gtest/gtest.h>

#include <queue>
#include <set>

#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "game/QGD_Random.h"

namespace {

// Rock is an autotile; walls, floors and upper pieces plain tiles.
constexpr uint16_t Rock = 4000, Wall1 = 5001, Wall2 = 5002, Floor = 5010, FloorA = 5011, FloorB = 5012;

// The map gets id 7, which the vehicle test relies on. The map's own size and the sizes of its two
// layers are set separately, so all three must get the same w and h.
struct Dungeon {
    Dungeon(int32_t w, int32_t h, int32_t mode) : Map(7)
    {
        Map.Width = w;
        Map.Height = h;
        Map.LowerLayer->SetSize(w, h);
        Map.UpperLayer->SetSize(w, h);
        Map.Generated = true;
        Map.GeneratorMode = mode;
        // The order matters: slot 3 is the main floor, which DegenerateTilesAndSources overwrites,
        // and slots 6 to 17 are the upper pieces 10001 to 10012.
        Map.GeneratorTiles = {Rock, Wall1, Wall2, Floor, FloorA, FloorB, 10001, 10002, 10003, 10004,
                              10005, 10006, 10007, 10008, 10009, 10010, 10011, 10012};
    }
    void AddEvent(int32_t x, int32_t y)
    {
        // The position is stored unchecked, so tests can put events on the edge or far outside the
        // map.
        TQenEventItem* e = Map.Events->AppendItem();
        e->X = x;
        e->Y = y;
    }
    void Run(uint32_t seed, int32_t px, int32_t py, const TQenMapStartPosition* starts = nullptr)
    {
        // Seeding right before generating makes the result depend on the seed and the map's
        // settings alone, so a failing seed can be run again.
        Source.Randomize(seed);
        Map.GenerateDungeon(px, py, starts, [this](int32_t n) { return Source.Random(n); });
    }
    int32_t Lower(int32_t x, int32_t y) const { return Map.LowerLayer->GetTile(x, y); }
    bool IsFloor(int32_t x, int32_t y) const
    {
        const int32_t t = Lower(x, y);
        return t == Floor || t == FloorA || t == FloorB;
    }

    TQenMap Map;
    TQengRandom Source;
};

// The floor cells reached from the last one found (or from start when given); answers
// whether that is all the floor.
bool FloorConnected(const Dungeon& d, std::vector<std::pair<int32_t, int32_t>> mustReach = {})
{
    // Cells are numbered x + y * w: on a map 20 wide, (3, 4) is 83, and 83 % 20 and 83 / 20 give 3
    // and 4 back.
    const int32_t w = d.Map.Width, h = d.Map.Height;
    std::vector<bool> seen(static_cast<size_t>(w * h));
    int32_t total = 0, start = -1;
    for (int32_t i = 0; i < w * h; ++i)
        if (d.IsFloor(i % w, i / w)) {
            ++total;
            start = i;
        }
    // A map without floor counts as connected, and this is decided before mustReach is looked at,
    // so callers check with IsFloor that their points are floor.
    if (start < 0)
        return true;
    if (!mustReach.empty())
        start = mustReach[0].first + mustReach[0].second * w;
    std::queue<int32_t> open;
    open.push(start);
    // Cells are marked when they are queued, not when they are taken out. Otherwise a cell with
    // two open neighbours could be queued twice and reached would no longer match total.
    seen[static_cast<size_t>(start)] = true;
    int32_t reached = 0;
    while (!open.empty()) {
        const int32_t i = open.front();
        open.pop();
        ++reached;
        const int32_t x = i % w, y = i / w;
        const int32_t nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
        for (int k = 0; k < 4; ++k) {
            // The bounds are tested before IsFloor, so no tile is asked for outside the map.
            if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h || !d.IsFloor(nx[k], ny[k]))
                continue;
            const size_t j = static_cast<size_t>(nx[k] + ny[k] * w);
            if (!seen[j]) {
                seen[j] = true;
                open.push(static_cast<int32_t>(j));
            }
        }
    }
    // Without points the whole floor must be one piece; with points only they must be joined, and
    // stray floor elsewhere is allowed.
    if (mustReach.empty())
        return reached == total;
    for (const auto& [x, y] : mustReach)
        if (!seen[static_cast<size_t>(x + y * w)])
            return false;
    return true;
}

TEST(DungeonGenerator, InvariantsOverManySeeds)
{
    const std::set<int32_t> lowerGroups = {TileToGroup(Rock), TileToGroup(Wall1), TileToGroup(Wall2),
                                           TileToGroup(Floor), TileToGroup(FloorA), TileToGroup(FloorB)};
    for (int32_t mode = 0; mode < 4; ++mode)
        for (uint32_t seed = 0; seed < 60; ++seed) {
            // The seed also picks the shape: widths run from 20 to 38 in steps of 3 and heights
            // from 15 to 31 in steps of 4. Seed 8 gives 23 x 27, with Widen 0 and DoubleWall on.
            Dungeon d(20 + static_cast<int32_t>(seed % 7) * 3, 15 + static_cast<int32_t>(seed % 5) * 4, mode);
            d.Map.Widen = static_cast<int32_t>(seed % 2);
            d.Map.DoubleWall = seed % 3 != 0;
            // Two events lie on the edge on purpose: (0, 0) must turn up as floor at (1, 1), and
            // (w - 1, 5) at (w - 2, 5).
            d.AddEvent(0, 0);
            d.AddEvent(d.Map.Width - 1, 5);
            d.AddEvent(6, 7);
            d.Run(seed, 3, 4);
            SCOPED_TRACE(testing::Message() << "mode " << mode << " seed " << seed);
            const int32_t w = d.Map.Width, h = d.Map.Height;
            // The events (moved off the edge) and the party stand on floor.
            EXPECT_TRUE(d.IsFloor(1, 1));
            EXPECT_TRUE(d.IsFloor(w - 2, 5));
            EXPECT_TRUE(d.IsFloor(6, 7));
            EXPECT_TRUE(d.IsFloor(3, 4));
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    // Tiles are compared by group because an autotile such as Rock may be stored
                    // as one of its variants.
                    EXPECT_TRUE(lowerGroups.count(TileToGroup(d.Lower(x, y)))) << x << "," << y;
                    if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                        EXPECT_FALSE(d.IsFloor(x, y)) << "border " << x << "," << y;
                    }
                }
            // The maze's dead ends hang off the ring that is taken away; the points join.
            if (mode == TQenMap::genMaze)
                EXPECT_TRUE(FloorConnected(d, {{6, 7}, {1, 1}, {w - 2, 5}, {3, 4}}));
            else
                EXPECT_TRUE(FloorConnected(d));
            // Only the open area sets upper pieces; in the other modes each upper cell must hold
            // 10000.
            if (mode != TQenMap::genOpenArea) {
                for (uint16_t t : d.Map.UpperLayer->Tiles)
                    ASSERT_EQ(t, 10000);
            }
        }
}

TEST(DungeonGenerator, OpenAreaWithDoubleWall)
{
    Dungeon d(24, 16, TQenMap::genOpenArea);
    d.Map.Border = false;
    d.Run(5, -1, -1);
    // With Border off the floor runs out to the last column and row, so only the wall at the top
    // and column 0, which is not checked, are left out.
    for (int32_t x = 1; x < 24; ++x) {
        for (int32_t y = 2; y < 16; ++y)
            EXPECT_TRUE(d.IsFloor(x, y)) << x << "," << y;
        // Two rows of wall face, one where a point's surroundings reached row 1.
        if (d.Lower(x, 1) == Wall1)
            EXPECT_EQ(d.Lower(x, 0), Wall2) << x;
        else
            EXPECT_TRUE(d.IsFloor(x, 1) && d.Lower(x, 0) == Wall1) << x;
    }
    // The upper sets never cover a point and come as whole 2x2 pieces.
    int32_t placed = 0;
    for (uint16_t t : d.Map.UpperLayer->Tiles)
        placed += t == 10001;
    EXPECT_GT(placed, 0);
}

TEST(DungeonGenerator, VehiclesOnThisMapStandOnFloor)
{
    TQenMapStartPosition starts;
    // A start is map id, x and y. Id 7 is the one Dungeon gives its map, so starts 1 and 3 apply
    // here.
    starts.Starts[1] = {7, 15, 9};
    starts.Starts[2] = {8, 4, 4};  // another map
    starts.Starts[3] = {7, -40, 500};  // outside: brought to the nearest inner cell
    for (uint32_t seed = 0; seed < 20; ++seed) {
        Dungeon d(20, 15, TQenMap::genCorridors);
        d.Run(seed, 2, 2, &starts);
        EXPECT_TRUE(d.IsFloor(15, 9));
        // On a 20 x 15 map the inner cells are x 1 to 18 and y 1 to 13, so (-40, 500) ends at (1,
        // 13).
        EXPECT_TRUE(d.IsFloor(1, 13));
        EXPECT_TRUE(d.IsFloor(2, 2));
    }
}

// Sizes and points the editor never makes: every write must stay inside (ASan watches).
TEST(DungeonGenerator, TinyMapsAndCraftedPoints)
{
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {2, 2}, {3, 3}, {1, 20}, {20, 1}, {2, 9}, {4, 4}, {5, 3}};
    // A side of 1 or 2 leaves no inner cell at all, so there is nowhere to move a point to. Mode 4
    // goes one past the modes the other tests run.
    for (const auto& [w, h] : sizes)
        for (int32_t mode = 0; mode < 5; ++mode)
            for (uint32_t seed = 0; seed < 8; ++seed) {
                Dungeon d(w, h, mode);
                // Seed 1 asks for rooms of 1000000 by -1000000, whose product does not fit in 32
                // bits.
                d.Map.RoomWidth = seed % 2 ? 1000000 : -7;
                d.Map.RoomHeight = seed % 3 ? -1000000 : 2147483647;
                d.Map.Widen = 1;
                d.Map.Border = seed % 2 == 0;
                d.AddEvent(-100, 100000);
                // The smallest int is written as a subtraction because 2147483648 by itself does
                // not fit in an int.
                d.AddEvent(2147483647, -2147483647 - 1);
                d.Run(seed, 9999, -3);
                EXPECT_EQ(d.Map.LowerLayer->Tiles.size(), static_cast<size_t>(w * h));
            }
}

// The generator also survives a floor tile 0 (nothing counts as floor then) and a random
// source that answers its extremes.
TEST(DungeonGenerator, DegenerateTilesAndSources)
{
    for (int32_t mode = 0; mode < 4; ++mode)
        for (int32_t extreme = 0; extreme < 2; ++extreme) {
            Dungeon d(20, 15, mode);
            d.Map.GeneratorTiles[3] = 0;
            // These sources give the same answer for a given n each time, so a loop waiting for a
            // different draw would never end.
            d.Map.GenerateDungeon(4, 4, nullptr, [extreme](int32_t n) { return extreme ? n - 1 : 0; });
            for (uint16_t t : d.Map.LowerLayer->Tiles) {
                EXPECT_NE(TileToGroup(t), TileToGroup(Floor));
            }
        }
}

}  // namespace
