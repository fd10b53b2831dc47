#include "DemoMap.h"

#include "data/QD_Map.h"
#include "data/QD_MapTree.h"

namespace {

constexpr int32_t Width = 30, Height = 20;
constexpr uint16_t Grass = 5000;   // lower chip 18
constexpr uint16_t Forest = 5048;  // lower chips 66 on are forest
constexpr uint16_t Path = 4000;    // the first autotile
constexpr uint16_t Lake = 0;       // shallow water
constexpr uint16_t DeepLake = 2000;
constexpr uint16_t Flowers = 10001;

void Paint(TQenMapLayer& layer, int32_t x, int32_t y, uint16_t id)
{
    layer.Brush = id;
    layer.ReshapeAround(x, y);
}

void BuildMap(TQenMap& map)
{
    map.Width = Width;
    map.Height = Height;
    map.ChipSet = 1;
    TQenMapLayer& lower = *map.LowerLayer;
    TQenMapLayer& upper = *map.UpperLayer;
    lower.SetSize(Width, Height);
    upper.SetSize(Width, Height);
    std::fill(lower.Tiles.begin(), lower.Tiles.end(), Grass);
    // A forest rim, a lake with a deep middle, and a path from the west edge to the lake.
    for (int32_t x = 0; x < Width; ++x)
        for (int32_t y = 0; y < Height; ++y)
            if (x < 2 || y < 2 || x >= Width - 2 || y >= Height - 2)
                lower.SetTile(x, y, Forest + (x + y) % 3);
    for (int32_t y = 5; y < 13; ++y)
        for (int32_t x = 16; x < 25; ++x)
            Paint(lower, x, y, Lake);
    for (int32_t y = 7; y < 11; ++y)
        for (int32_t x = 18; x < 23; ++x)
            Paint(lower, x, y, DeepLake);
    for (int32_t x = 2; x < 16; ++x)
        Paint(lower, x, 9, Path);
    for (int32_t y = 3; y < 9; ++y)
        Paint(lower, 8, y, Path);
    for (const auto& [x, y] : {std::pair{4, 4}, {5, 13}, {11, 15}, {13, 5}})
        upper.SetTile(x, y, Flowers);

    TQenEventItem& guide = *map.Events->GetOrAddItem(1);
    guide.Name = "Guide";
    guide.X = 10;
    guide.Y = 8;
    TQenEventPageItem& page = *guide.Pages->GetItem(0);
    page.GraphicName = "People";
    page.GraphicIndex = 1;
    page.MoveType = 1;  // wanders
}

}  // namespace

void WriteDemoMaps(const std::string& folder)
{
    TQenMap map(1);
    BuildMap(map);
    map.SaveToFile(folder + TQenBaseMapUnit::FileNameOf(1));

    TQenMapTree tree;
    TQenMapTreeItem& world = *tree.GetOrAddItem(1);
    world.Name = "Meadow";
    world.MusicMode = 1;
    world.BattleBackgroundMode = 1;
    world.TeleportPermission = world.EscapePermission = world.SavePermission = 1;
    world.EncounterSteps = 30;
    tree.Order.push_back(&world);
    tree.SelectedNode = 1;
    tree.StartPositions->Starts[0] = {1, 5, 9};
    tree.SaveToFile(folder + "SLM_RT.qmt");
}
