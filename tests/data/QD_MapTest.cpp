/*
 * Checks that map files are read, written and refused as they should be. Maps come from a stored
 * fixture, from files the map itself has saved, or from damaged files that the helpers put
 * together chunk by chunk. The tests share a game folder with the character sheet that loading the
 * fixture asks for. Two of them also point the global DbChipSet at a local table and have to put
 * the old pointer back before they end.
 */
#include "data/QD_Map.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "data/Folders.h"
#include "data/QD_DataBase.h"
#include "data/StreamUtils.h"
#include "platform/Files.h"
#include "GameFolderFixture.h"
#include "RecordBytes.h"
#include "graphics/GR_CharSet.h"
#include "graphics/GR_ChipSet.h"
#include "graphics/TesselSheet.h"

namespace {

const std::string FixtureDir = std::string(SLM_SOURCE_DIR) + "/tests/fixtures/";
constexpr char WrongHeaderText[] = "Un script d'évènement fait référence à un \"Shigunechi\" qui n'existe pas.";

std::string TempFile(const std::string& name)
{
    // The process id in the folder name keeps test runs that go on at the same time from
    // overwriting each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("slm_map_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    platform::WriteWholeFile(path, bytes);
}

// Chunk helpers for hand-made damaged files.
Bytes VarInt(int32_t v)
{
    TMemoryStream s;
    // The cast passes a negative number on as its 32-bit pattern, so -4 is written as 0xFFFFFFFC.
    // That is how the negative height below gets into a file.
    WriteVarInt(s, static_cast<uint32_t>(v), false);
    return s.Vector();
}
Bytes Chunk(int32_t id, const Bytes& payload)
{
    // The length is taken from the payload, so a chunk is always well formed in itself and only
    // its content can be wrong. Chunk(72, {1, 0, 2, 0}) gives 72, 4, 1, 0, 2, 0.
    return Cat({VarInt(id), VarInt(static_cast<int32_t>(payload.size())), payload});
}
Bytes MapHeader()
{
    // The leading 10 is the length of the text that follows.
    return Cat({Bytes{10}, Text("QenMapUnit")});
}

// The fixture map's event shows "Hero".
class MapFile : public testing::Test {
protected:
    // Game is a member and so is fully built before this body runs, which is why the picture can
    // be written here.
    MapFile() { Game.WritePicture("CharSet", "Hero", 288, 256, [](int32_t x, int32_t) { return uint8_t(x % 7); }); }
    TGameFolder Game;
};

TEST_F(MapFile, ReadsTheFixture)
{
    TQenMap map(0);
    map.LoadFromFile(FixtureDir + "map_small.qmu");
    EXPECT_EQ(map.ChipSet, 2);
    EXPECT_EQ(map.Width, 3);
    EXPECT_EQ(map.Height, 2);
    EXPECT_EQ(map.ScrollType, 3);
    EXPECT_TRUE(map.PanoramaUsed);
    EXPECT_EQ(map.PanoramaName, "Sky");
    EXPECT_EQ(map.PanoramaSpeedX, -2);
    EXPECT_TRUE(map.Generated);
    EXPECT_EQ(map.GeneratorMode, TQenMap::genRooms);
    EXPECT_EQ(map.Widen, 1);
    EXPECT_EQ(map.RoomWidth, 6);
    EXPECT_EQ(map.RoomHeight, 2);  // chunk left out
    EXPECT_FALSE(map.DoubleWall);
    EXPECT_TRUE(map.Border);
    EXPECT_EQ(map.GetGeneratorTile(0), 100);
    EXPECT_EQ(map.GetGeneratorTile(17), 117);
    EXPECT_EQ(map.GetGeneratorTile(18), 0);
    EXPECT_EQ(map.EditorTilesB[17], 8);
    // Tiles are stored row by row, so with a width of 3 the tile at column 2, row 1 is entry 1 * 3
    // + 2 = 5, the 3000 at the end.
    EXPECT_EQ(map.LowerLayer->Tiles, (std::vector<uint16_t>{5000, 5001, 4046, 0, 1050, 3000}));
    EXPECT_EQ(map.UpperLayer->Tiles, (std::vector<uint16_t>{10000, 10001, 10143, 10000, 10002, 10000}));
    // Loops both ways: both layers wrap in both directions.
    EXPECT_EQ(map.LowerLayer->GetTile(-1, -1), 3000);
    // Column 3 wraps to 0 and row 2 to 0, which gives the first tile. Column 4 below wraps to 1.
    EXPECT_EQ(map.UpperLayer->GetTile(3, 2), 10000);
    EXPECT_EQ(map.UpperLayer->GetTile(4, 0), 10001);
    ASSERT_EQ(map.Events->Count(), 1);
    const TQenEventItem* e = map.Events->GetItem(0);
    EXPECT_EQ(e->Name, "Door");
    EXPECT_EQ(e->X, 2);
    EXPECT_EQ(e->Y, 1);
    EXPECT_EQ(e->Pages->GetItem(0)->GraphicName, "Hero");
    // Loading preloads the events' character sheets.
    EXPECT_EQ(map.CharSetGraphic->IndexOf("hero"), 0);
    EXPECT_EQ(map.SaveCount, 4);
}

TEST_F(MapFile, WriteReadRoundTripIsIdentical)
{
    TQenMap map(0);
    map.LoadFromFile(FixtureDir + "map_small.qmu");
    const std::string path = TempFile("Map0001.qmu");
    map.Modified = true;
    map.SaveToFile(path);
    // The fixture holds 4, and SaveToFile adds one before writing, as the reloaded map shows. It
    // also clears the Modified mark set above.
    EXPECT_EQ(map.SaveCount, 5);
    EXPECT_FALSE(map.Modified);
    TQenMap again(0);
    again.LoadFromFile(path);
    EXPECT_EQ(Save(again), Save(map));
    EXPECT_EQ(again.SaveCount, 5);
    // A fresh map writes its layers at the map's size even after a layer was resized.
    TQenMap fresh(0);
    fresh.LowerLayer->SetSize(2, 2);
    fresh.SaveToFile(path);
    again.LoadFromFile(path);
    // A fresh map has 300 tiles in each layer. The map loaded into before had only six, so this
    // also shows that a second load replaces the old size.
    EXPECT_EQ(again.LowerLayer->Tiles.size(), 300u);
    EXPECT_EQ(again.RoomHeight, 2);
}

TEST_F(MapFile, FileNamesAndLoadByID)
{
    EXPECT_EQ(TQenBaseMapUnit::FileNameOf(1), "Map0001.qmu");
    EXPECT_EQ(TQenBaseMapUnit::FileNameOf(12), "Map0012.qmu");
    EXPECT_EQ(TQenBaseMapUnit::FileNameOf(12345), "Map12345.qmu");
    TQenMap map(0);
    map.Width = 7;
    // LoadByID is given only the number, so the file has to lie in GameFolder under the name that
    // FileNameOf builds for 12.
    map.SaveToFile(GameFolder + "Map0012.qmu");
    TQenMap loaded(0);
    loaded.LoadByID(12);
    // The map was created with id 0 and takes over the id it was loaded by.
    EXPECT_EQ(loaded.ID, 12);
    EXPECT_EQ(loaded.Width, 7);
}

TEST_F(MapFile, DamagedFilesAreRefused)
{
    const Bytes fixture = platform::ReadWholeFile(FixtureDir + "map_small.qmu");
    const std::string path = TempFile("bad.qmu");
    TQenMap map(0);

    // The header has the right length but is the one of a map tree file, so the text itself must
    // be compared.
    WriteFile(path, Cat({Bytes{10}, Text("QenMapTree"), Bytes{0}}));
    try {
        map.LoadFromFile(path);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), WrongHeaderText);
    }

    // Every truncation is a read error, never a crash or a half-read map that draws.
    for (size_t n = 0; n < fixture.size(); ++n) {
        WriteFile(path, Bytes(fixture.begin(), fixture.begin() + static_cast<ptrdiff_t>(n)));
        EXPECT_THROW(map.LoadFromFile(path), EReadError) << n;
    }

    struct Case {
        const char* what;
        Bytes body;
    };
    // The size has to be checked before tiles are allocated: two sides of 1 << 30 would make 2^60
    // tiles, a number that does not fit in 32 bits. The last case is the smallest width that is
    // too large.
    const Case cases[] = {
        {"zero width", Chunk(2, VarInt(0))},
        {"negative height", Chunk(3, VarInt(-4))},
        {"huge width", Cat({Chunk(2, VarInt(1 << 30)), Chunk(3, VarInt(1 << 30))})},
        {"width past the bound", Chunk(2, VarInt(TQenMap::MaxSize + 1))},
    };
    for (const Case& c : cases) {
        // With a valid header and a closing zero around it, the size is the only thing left that
        // can raise the error.
        WriteFile(path, Cat({MapHeader(), c.body, Bytes{0}}));
        EXPECT_THROW(map.LoadFromFile(path), EReadError) << c.what;
    }
}

TEST_F(MapFile, LayerOfTheWrongLengthIsLeftAtTheDefaultTile)
{
    // A 2 x 1 map: a layer chunk left out or of another length leaves that layer at the
    // map's size, all default tile; the other layer reads as stored.
    const std::string path = TempFile("layers.qmu");
    const Bytes size = Cat({Chunk(2, VarInt(2)), Chunk(3, VarInt(1))});
    using Tiles = std::vector<uint16_t>;
    // A tile takes two bytes, low byte first, so this map needs four bytes per layer and {1, 0, 2,
    // 0} reads as tiles 1 and 2. The default tile is 0 below and 10000 above.
    const struct {
        const char* what;
        Bytes layers;
        Tiles lower, upper;
    } cases[] = {
        {"lower missing", Chunk(72, Bytes{1, 0, 2, 0}), {0, 0}, {1, 2}},
        {"lower too short", Cat({Chunk(71, Bytes{5, 0}), Chunk(72, Bytes{1, 0, 2, 0})}), {0, 0}, {1, 2}},
        {"lower too long", Cat({Chunk(71, Bytes(6, 1)), Chunk(72, Bytes{1, 0, 2, 0})}), {0, 0}, {1, 2}},
        {"upper too short", Cat({Chunk(71, Bytes{3, 0, 4, 0}), Chunk(72, Bytes{1})}), {3, 4}, {10000, 10000}},
        {"upper empty", Cat({Chunk(71, Bytes{3, 0, 4, 0}), Chunk(72, Bytes{})}), {3, 4}, {10000, 10000}},
    };
    // One map serves all cases, so tiles of an earlier load must not show through: the upper layer
    // still holds {1, 2} when the first case with a bad upper chunk is loaded.
    TQenMap map(0);
    for (const auto& c : cases) {
        WriteFile(path, Cat({MapHeader(), size, c.layers, Bytes{0}}));
        map.LoadFromFile(path);
        EXPECT_EQ(map.LowerLayer->Width, 2) << c.what;
        EXPECT_EQ(map.UpperLayer->Height, 1) << c.what;
        EXPECT_EQ(map.LowerLayer->Tiles, c.lower) << c.what;
        EXPECT_EQ(map.UpperLayer->Tiles, c.upper) << c.what;
    }

    // A layer read before the size changes no longer fits the map.
    WriteFile(path, Cat({MapHeader(), Chunk(2, VarInt(1)), Chunk(3, VarInt(1)), Chunk(71, Bytes{7, 0}),
                         Chunk(2, VarInt(2)), Bytes{0}}));
    map.LoadFromFile(path);
    // The layer was read as one tile, 7, while the map was 1 x 1. Once the width is 2 it is one
    // tile short, and the 7 is dropped too.
    EXPECT_EQ(map.LowerLayer->Tiles, (Tiles{0, 0}));
}

TEST_F(MapFile, MissingChipSetFallsBackToTheFirst)
{
    // The fixture asks for chip set 2, which this table lacks until it is added further down.
    TQenChipSet table;
    table.GetOrAddItem(1);
    table.GetOrAddItem(3);
    TQenChipSet* const saved = DbChipSet;
    DbChipSet = &table;
    TQenMap map(0);
    map.LoadFromFile(FixtureDir + "map_small.qmu");
    EXPECT_EQ(map.ChipSet, 1);
    table.GetOrAddItem(2);
    map.LoadFromFile(FixtureDir + "map_small.qmu");
    EXPECT_EQ(map.ChipSet, 2);
    // The table ends with this test, so the global must not go on pointing at it.
    DbChipSet = saved;
}

// A flag chunk stores one byte; any non-zero one reads as set and writes back as 1.
TEST_F(MapFile, FlagChunksTakeAnyNonZeroByte)
{
    const std::string path = TempFile("flags.qmu");
    WriteFile(path, Cat({MapHeader(), Chunk(31, Bytes{0x31}), Chunk(51, Bytes{0}), Chunk(52, Bytes{0xFF}), Bytes{0}}));
    TQenMap map(0);
    map.LoadFromFile(path);
    EXPECT_TRUE(map.PanoramaUsed);
    EXPECT_FALSE(map.Border);
    EXPECT_TRUE(map.DoubleWall);
    const Bytes written = Save(map);
    const Bytes expected = Chunk(31, Bytes{1});
    // The whole chunk is searched for, id and length included: 31, 1, 1. The byte 0x31 that was
    // read must not come back.
    EXPECT_NE(std::search(written.begin(), written.end(), expected.begin(), expected.end()), written.end());
}

// The chip set picture is read again only when its name changes.
TEST_F(MapFile, ChipSetPictureFollowsTheRecord)
{
    TQenChipSet table;
    table.GetOrAddItem(2)->Picture = "World";
    TQenChipSet* const saved = DbChipSet;
    DbChipSet = &table;
    // The whole picture gets one colour index, so a single pixel is enough to tell which version
    // was read.
    auto paint = [this](const char* name, uint8_t index) {
        Game.WritePicture("ChipSet", name, 480, 256, [index](int32_t, int32_t) { return index; });
    };
    paint("World", 5);
    // The map keeps a pointer to a record in the table. Being declared after the table, it is
    // destroyed before it.
    TQenMap map(0);
    map.LoadFromFile(FixtureDir + "map_small.qmu");
    EXPECT_EQ(map.ChipSetGraphic->ChipSet, table.FindItem(2));
    EXPECT_EQ(map.ChipSetGraphic->Sheet->ScanLine(100)[100], 5);
    EXPECT_TRUE(map.ChipSetGraphic->IsTileOpaque(5000));
    paint("World", 6);
    map.LoadFromFile(FixtureDir + "map_small.qmu");
    // The file now holds 6, but the name is still "World", so the sheet read first stays in use.
    EXPECT_EQ(map.ChipSetGraphic->Sheet->ScanLine(100)[100], 5);
    paint("Cave", 7);
    table.FindItem(2)->Picture = "Cave";
    map.LoadFromFile(FixtureDir + "map_small.qmu");
    EXPECT_EQ(map.ChipSetGraphic->Sheet->ScanLine(100)[100], 7);
    // A picture that is missing raises the file error.
    table.FindItem(2)->Picture = "Nowhere";
    EXPECT_THROW(map.LoadFromFile(FixtureDir + "map_small.qmu"), Exception);
    DbChipSet = saved;
}

}  // namespace
