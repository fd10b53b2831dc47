#include "data/QD_MapLayer.h"

#include <gtest/gtest.h>

#include "data/QD_Map.h"

namespace {

TEST(TileGroups, IdsAndGroupsMapBothWays)
{
    struct Case {
        int32_t id, group;
    };
    for (const Case c : {Case{0, 0}, {999, 0}, {1049, 1}, {2999, 2}, {3000, 3}, {3049, 3}, {3050, 4}, {3149, 5},
                         {4000, 6}, {4049, 6}, {4599, 17}, {5000, 18}, {5143, 161}, {10000, 5018}, {-1, -1}})
        EXPECT_EQ(TileToGroup(c.id), c.group) << c.id;
    struct First {
        int32_t group, id;
    };
    for (const First c : {First{0, 0}, {2, 2000}, {3, 3000}, {5, 3100}, {6, 4000}, {17, 4550}, {18, 5000}, {161, 5143}})
        EXPECT_EQ(GroupToTile(c.group), c.id) << c.group;
}

TEST(TileShapes, MaskShapeInvertsTheCanonicalMasks)
{
    for (int32_t s = 0; s < 47; ++s)
        EXPECT_EQ(MaskShape(ShapeMask[static_cast<size_t>(s)]), s);
    struct Case {
        uint8_t mask;
        int32_t shape;
    };
    // A side brings its two corners along, whatever they said.
    for (const Case c : {Case{16, 16}, {16 | 1, 16}, {16 | 8 | 1, 16}, {16 | 2, 17}, {32 | 128, 33},
                         {255, 46}, {16 | 32 | 64 | 128, 46}, {4, 4}, {64 | 8, 25}})
        EXPECT_EQ(MaskShape(c.mask), c.shape) << int(c.mask);
}

// A layer of one tile id with another at its centre.
struct Field {
    explicit Field(int32_t fill, int32_t w = 5, int32_t h = 5) : Map(0), Layer(*Map.LowerLayer)
    {
        Layer.SetSize(w, h);
        for (auto& t : Layer.Tiles)
            t = static_cast<uint16_t>(fill);
    }
    TQenMap Map;
    TQenMapLayer& Layer;
};

TEST(TileShapes, AutotileJoinsItsOwnKindAndEdgesOthers)
{
    Field f(4050);  // autotile kind 7 everywhere
    f.Layer.Brush = 4000;
    f.Layer.ReshapeAround(2, 2);
    EXPECT_EQ(f.Layer.GetTile(2, 2), 4046);  // alone among another kind
    // The neighbours got an edge towards the centre only.
    EXPECT_EQ(f.Layer.GetTile(1, 2), 4050 + MaskShape(nbE));
    EXPECT_EQ(f.Layer.GetTile(2, 1), 4050 + MaskShape(nbS));
    EXPECT_EQ(f.Layer.GetTile(1, 1), 4050 + MaskShape(nbSE));
    EXPECT_EQ(f.Layer.GetTile(3, 3), 4050 + MaskShape(nbNW));

    Field same(4000);
    same.Layer.Shape(2, 2, 4046, 0xFF);
    EXPECT_EQ(same.Layer.GetTile(2, 2), 4000);
}

TEST(TileShapes, MaskKeepsTheBitsNotAskedFor)
{
    Field f(4000);
    f.Layer.SetTile(1, 2, 4050);  // W differs
    f.Layer.Shape(2, 2, 4000 + 26, nbW);  // shape 26 holds E, NE, SE; only W is recomputed
    EXPECT_EQ(f.Layer.GetTile(2, 2), 4000 + MaskShape(ShapeMask[26] | nbW));
    // The special variant 49 is shaped as shape 0 of its group.
    f.Layer.Shape(2, 2, 4049, 0xFF);
    EXPECT_EQ(f.Layer.GetTile(2, 2), 4000 + MaskShape(nbW));
}

TEST(TileShapes, WaterAndAnimatedTilesJoinEachOther)
{
    Field f(3000);
    f.Layer.Shape(2, 2, 0, 0xFF);
    EXPECT_EQ(f.Layer.GetTile(2, 2), 0);
    Field g(5000);
    g.Layer.Shape(2, 2, 0, 0xFF);
    EXPECT_EQ(g.Layer.GetTile(2, 2), 46);
}

TEST(TileShapes, OutsideCountsAsSameUnlessTheLayerWraps)
{
    Field f(4000, 4, 3);
    f.Layer.SetTile(3, 1, 4050);
    f.Layer.Shape(0, 1, 4000, 0xFF);
    EXPECT_EQ(f.Layer.GetTile(0, 1), 4000);
    f.Layer.WrapX = true;
    EXPECT_EQ(f.Layer.GetTile(-1, 1), 4050);
    EXPECT_EQ(f.Layer.GetTile(4, 1), 4000);
    EXPECT_EQ(f.Layer.GetTile(0, -1), -1);
    f.Layer.Shape(0, 1, 4000, 0xFF);
    EXPECT_EQ(f.Layer.GetTile(0, 1), 4000 + MaskShape(nbW));
}

TEST(TileShapes, DeepCorners)
{
    // Shallow water with deep water north and west, the corner itself shallow.
    Field f(0);
    f.Layer.SetTile(2, 1, 2000);
    f.Layer.SetTile(1, 2, 2000);
    f.Layer.Shape(2, 2, 0, 0xFF);
    EXPECT_EQ(f.Layer.GetTile(2, 2), 50);

    // Deep water surrounded by shallow water: every corner counts.
    Field d(0);
    d.Layer.Shape(2, 2, 2000, 0xFF);
    EXPECT_EQ(d.Layer.GetTile(2, 2), 2000 + 50 * 15);
    // At the layer's corner the outside counts as shallow too.
    Field e(2000);
    e.Layer.Shape(0, 0, 2000, 0xFF);
    EXPECT_EQ(e.Layer.GetTile(0, 0), 2000 + 50 * 1);
}

TEST(MapLayer, SizeLookupsAndWrites)
{
    TQenMap map(0);
    TQenMapLayer& l = *map.UpperLayer;
    EXPECT_EQ(l.Width * l.Height, 300);
    l.SetTile(3, 2, 10005);
    l.SetTile(-1, 0, 10001);
    l.SetTile(20, 0, 10001);
    l.SetSize(4, 3);
    EXPECT_EQ(l.GetTile(3, 2), 10005);
    EXPECT_EQ(l.GetTile(0, 0), 10000);
    l.SetSize(6, 4);
    EXPECT_EQ(l.GetTile(3, 2), 10005);
    EXPECT_EQ(l.GetTile(5, 3), 10000);
    l.WrapY = true;
    EXPECT_EQ(l.GetTile(3, -2), 10005);
    EXPECT_EQ(l.GetTile(3, 6), 10005);
    EXPECT_EQ(l.GetTile(6, 0), -1);
    l.Reset();
    EXPECT_EQ(l.Tiles.size(), 300u);
}

}  // namespace
