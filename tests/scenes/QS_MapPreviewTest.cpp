/*
 * Builds a small game folder with painted pictures, saves a map and loads it back, then lets the
 * preview scene draw it on a board. Single board pixels are compared with palette entries of the
 * sheets, before and after the view has moved.
 */
#include "scenes/QS_MapPreview.h"

#include <gtest/gtest.h>

#include "../data/GameFolderFixture.h"
#include "data/QD_DataBase.h"
#include "data/QD_Map.h"
#include "graphics/GR_CharSet.h"
#include "graphics/GR_ChipSet.h"
#include "graphics/TesselBoard.h"
#include "graphics/TesselSheet.h"

namespace {

// A 40x30 map of lower tile 0 with an upper tile and an event, drawn from a chip set
// whose lower tile 0 is index 4, upper tile 1 index 9, and a character sheet of index 12.
TEST(MapPreviewScene, DrawsLayersAndEventsWhereTheViewIs)
{
    TGameFolder game;
    game.WritePicture("ChipSet", "Chips", 480, 256, [](int32_t x, int32_t y) -> uint8_t {
        // Tile 5000 is drawn from this 16x16 cell at (192, 0), and upper tile 10001 from the one
        // at (304, 128).
        if (x >= 192 && x < 208 && y < 16)
            return 4;
        if (x >= 304 && x < 320 && y >= 128 && y < 144)
            return 9;
        return 0;
    });
    game.WritePicture("CharSet", "Guard", 288, 256, [](int32_t, int32_t) { return uint8_t(12); });
    TQenChipSet table;
    table.GetOrAddItem(1)->Picture = "Chips";
    // The global is put back at the end, because table is a local and the pointer would outlive
    // it.
    TQenChipSet* const saved = DbChipSet;
    DbChipSet = &table;

    TQenMap map(1);
    map.Width = 40;
    map.Height = 30;
    map.LowerLayer->SetSize(40, 30);
    map.UpperLayer->SetSize(40, 30);
    std::fill(map.LowerLayer->Tiles.begin(), map.LowerLayer->Tiles.end(), uint16_t{5000});
    map.UpperLayer->SetTile(3, 2, 10001);
    TQenEventItem& e = *map.Events->GetOrAddItem(1);
    e.X = 6;
    e.Y = 5;
    e.Pages->GetItem(0)->GraphicName = "Guard";
    const std::string path = game.Root + "/" + TQenBaseMapUnit::FileNameOf(1);
    map.SaveToFile(path);
    TQenMap loaded(0);
    loaded.LoadFromFile(path);
    loaded.ChipSetGraphic->SetTransparent(true);
    loaded.CharSetGraphic->Transparent = true;

    TTesselBoard board;
    board.SetSize(320, 240);
    TQenMapPreviewScene scene(board, loaded);
    scene.Draw();
    const TTesselSheet& chips = *loaded.ChipSetGraphic->Sheet;
    const TTesselSheet& guard = loaded.CharSetGraphic->GetSheet(0);
    EXPECT_EQ(board.ScanLine(0)[0], chips.Palette16[4]);
    // Five pixels into tile (3, 2): board pixel (53, 37).
    EXPECT_EQ(board.ScanLine(2 * 16 + 5)[3 * 16 + 5], chips.Palette16[9]);
    EXPECT_EQ(board.ScanLine(5 * 16 + 8)[6 * 16 + 8], guard.Palette16[12]);

    // The view drifts: after 40 frames it is 10 pixels further right and down.
    for (int i = 0; i < 40; ++i)
        scene.Update();
    EXPECT_EQ(scene.ViewX, 10);
    EXPECT_EQ(scene.ViewY, 10);
    scene.Draw();
    EXPECT_EQ(board.ScanLine(2 * 16 + 5 - 10)[3 * 16 + 5 - 10], chips.Palette16[9]);
    // With the view at (10, 10), board pixel (60, 37) shows map pixel (70, 47). That is column 4,
    // just past the upper tile, which covers x 48 to 63.
    EXPECT_NE(board.ScanLine(2 * 16 + 5)[3 * 16 + 12], chips.Palette16[9]);
    DbChipSet = saved;
}

}  // namespace
