/*
 * Loads, holds and saves one map, stored as a header string followed by numbered chunks.
 * LoadFromFile goes through LoadFileBytes to LoadFromStream, where DescribeField binds each chunk
 * to its field; the raw layer bytes become tiles only after width and height are known.
 * LoadFromFile then picks the chip set graphic and gathers the character sheets, which
 * LoadFileBytes by itself does not do. Saving uses the same field descriptions, and both layers
 * must have the map's size when their tiles are written.
 */
#include "data/QD_Map.h"

#include <bit>
#include <cstdio>

#include "data/Folders.h"
#include "data/QD_DataBase.h"
#include "data/StreamUtils.h"
#include "graphics/GR_CharSet.h"
#include "graphics/GR_ChipSet.h"
#include "platform/Files.h"

// DescribeField hands the tile arrays over as raw memory with no byte swapping, so a big-endian
// build would write every tile with its bytes reversed.
static_assert(std::endian::native == std::endian::little, "layer chunks are stored little-endian");

namespace {

constexpr char WrongHeader[] = "Un script d'évènement fait référence à un \"Shigunechi\" qui n'existe pas.";

// A layer chunk as read: taken when it holds exactly the map's cells; missing or of
// another length, it leaves the layer at the map's size, all default tile.
void TakeLayer(TQenMapLayer& layer, const THeapBlock& bytes, int32_t width, int32_t height)
{
    layer.SetSize(width, height);
    // SetSize keeps the overlapping old tiles, so they are wiped here, before the length test can
    // return early.
    layer.Fill();
    // Two bytes per tile: a 20 x 15 map needs exactly 600 bytes. A missing chunk leaves an empty
    // block, which fails the same test.
    if (bytes.size() != layer.Tiles.size() * 2)
        return;
    // The low byte comes first: 0x10, 0x27 gives 0x2710, which is tile 10000.
    for (size_t i = 0; i < layer.Tiles.size(); ++i)
        layer.Tiles[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

}  // namespace

// ---- the file-backed record

std::string TQenBaseMapUnit::FileNameOf(int32_t id)
{
    // The longest result, for the lowest int32_t, takes 19 bytes with its terminator. Id 7 gives
    // "Map0007.qmu"; ids of five or more digits are not cut.
    char name[32];
    std::snprintf(name, sizeof name, "Map%.4d.qmu", id);
    return name;
}

std::string TQenBaseMapUnit::TempCopyName(int32_t id)
{
    return IncludeBackslash(GetTempFolder()) + "SLM_TEMP/" + FileNameOf(id);
}

const char* TQenBaseMapUnit::Header() const
{
    return "QenMapUnit";
}

// GameFolder is joined as it stands, so it must already end with a separator. LoadFromFile is
// virtual, so a TQenMap also gets its graphics here. The id is set last: an exception from the
// load leaves the former one.
void TQenBaseMapUnit::LoadByID(int32_t id)
{
    LoadFromFile(GameFolder + FileNameOf(id));
    SetID(id);
}

void TQenBaseMapUnit::LoadFromFile(const std::string& fileName)
{
    // Clearing comes before the file is opened, so a wrong header leaves an empty record and not
    // the previous map.
    Clear();
    LoadingFile(fileName, [&] {
        TMemoryStream stream;
        stream.LoadFromFile(fileName, platform::filecap::Map);
        LoadFileBytes(stream);
    });
}

void TQenBaseMapUnit::LoadFileBytes(TMemoryStream& stream)
{
    std::string header;
    ReadString(stream, header);
    if (header != Header())
        throw EReadError(WrongHeader);
    // The budget is a named local so that it lives until LoadFromStream has returned.
    const TRecordBudget budget(stream.Size());
    LoadFromStream(stream);
}

// The whole file is built in memory before anything is written to disk. Modified is reset last, so
// an exception on the way leaves the record marked as changed.
void TQenBaseMapUnit::SaveToFile(const std::string& fileName)
{
    TMemoryStream stream;
    WriteString(stream, Header());
    SaveToStream(stream);
    stream.SaveToFile(fileName);
    Modified = false;
}

void TQenBaseMapUnit::DeleteTempCopy(int32_t id)
{
    platform::DeleteFile(TempCopyName(id));
    SetID(id);
}

// ---- the map

TQenMap::TQenMap(int32_t id)
    : TQenBaseMapUnit(id), LowerLayer(std::make_unique<TQenMapLayer>(this, 0)),
      UpperLayer(std::make_unique<TQenMapLayer>(this, 10000)), Events(std::make_unique<TQenEvent>()),
      ChipSetGraphic(std::make_unique<TQenChipSetGraphic>()), CharSetGraphic(std::make_unique<TQenCharSetGraphic>())
{
    // Clear dereferences both layers and Events, so it can run only after the initializer list has
    // built them.
    Clear();
}

// Defined here because the header only forward-declares the two graphic classes, and unique_ptr
// needs the complete types to delete them.
TQenMap::~TQenMap() = default;

// One table serves both directions: reading tells a load from a save, and only the layer chunks
// need the difference. An unknown id leaves the field undescribed.
void TQenMap::DescribeField(int32_t id, TCatalogVarData& field, bool reading)
{
    switch (id) {
    case 1: field.SetInteger(&ChipSet, 1); break;
    case 2: field.SetInteger(&Width, 20); break;
    case 3: field.SetInteger(&Height, 15); break;
    case 11: field.SetFixed(&ScrollType, 1); break;
    case 31: field.SetBoolean(&PanoramaUsed, false); break;
    case 32: field.SetString(&PanoramaName, true); break;
    case 33: field.SetBoolean(&PanoramaLoopX, false); break;
    case 34: field.SetBoolean(&PanoramaLoopY, false); break;
    case 35: field.SetBoolean(&PanoramaAutoScrollX, false); break;
    case 36: field.SetInteger(&PanoramaSpeedX, 0); break;
    case 37: field.SetBoolean(&PanoramaAutoScrollY, false); break;
    case 38: field.SetInteger(&PanoramaSpeedY, 0); break;
    case 40: field.SetBoolean(&Generated, false); break;
    case 41: field.SetInteger(&GeneratorMode, 0); break;
    case 42: field.SetBoolean(&EditorFlag42, false); break;
    // Five consecutive chunks share one array: chunk 45 goes to EditorValues[2].
    case 43: case 44: case 45: case 46: case 47:
        field.SetInteger(&EditorValues[static_cast<size_t>(id - 43)], 0);
        break;
    case 48: field.SetInteger(&Widen, 0); break;
    case 49: field.SetInteger(&RoomWidth, 4); break;
    case 50: field.SetInteger(&RoomHeight, 1); break;
    case 51: field.SetBoolean(&Border, true); break;
    case 52: field.SetBoolean(&DoubleWall, true); break;
    case 53: field.SetBoolean(&FloorVariantA, true); break;
    case 54: field.SetBoolean(&FloorVariantB, true); break;
    case 55: field.SetBoolean(&UpperSetB, true); break;
    case 56: field.SetBoolean(&UpperSetC, true); break;
    // The size is given in bytes: 18 tiles of two bytes make 36.
    case 60: field.SetFixed(EditorTilesA.data(), sizeof EditorTilesA); break;
    case 61: field.SetFixed(EditorTilesB.data(), sizeof EditorTilesB); break;
    case 62: field.SetFixed(GeneratorTiles.data(), sizeof GeneratorTiles); break;
    case 71:
    case 72: {
        // Read as a block and checked once the size is known; written from the layer.
        TQenMapLayer& layer = id == 71 ? *LowerLayer : *UpperLayer;
        if (reading)
            field.SetHeap(id == 71 ? &LowerBytes : &UpperBytes);
        else
            field.SetFixed(layer.Tiles.data(), static_cast<int32_t>(layer.Tiles.size() * 2));
        break;
    }
    case 81: field.SetList(Events.get()); break;
    case 91: field.SetInteger(&SaveCount, 0); break;
    default: break;
    }
}

// Width and Height must stay equal to the 20 x 15 that the layers' Reset uses, or the cleared map
// would disagree with its own layers.
void TQenMap::Clear()
{
    Modified = false;
    ChipSet = 1;
    Width = 20;
    Height = 15;
    ScrollType = 0;
    PanoramaUsed = false;
    PanoramaName.clear();
    PanoramaLoopX = PanoramaLoopY = false;
    PanoramaAutoScrollX = PanoramaAutoScrollY = false;
    PanoramaSpeedX = PanoramaSpeedY = 0;
    Generated = false;
    GeneratorMode = genCorridors;
    EditorFlag42 = false;
    EditorValues.fill(0);
    Widen = 0;
    RoomWidth = 4;
    RoomHeight = 2;
    Border = DoubleWall = true;
    FloorVariantA = FloorVariantB = true;
    UpperSetB = UpperSetC = true;
    LowerLayer->Reset();
    UpperLayer->Reset();
    LowerBytes.clear();
    UpperBytes.clear();
    Events->Clear();
    SaveCount = 0;
}

// The layers are filled only after the base class has read every chunk and the size has passed its
// check. On failure the map is back at 20 x 15 and the exception goes on to the caller.
void TQenMap::LoadFromStream(TMemoryStream& stream)
{
    try {
        TCatalogBaseItem::LoadFromStream(stream);
        // The size decides two allocations and every later index: a damaged one is refused.
        if (Width < 1 || Width > MaxSize || Height < 1 || Height > MaxSize)
            throw EReadError();
        TakeLayer(*LowerLayer, LowerBytes, Width, Height);
        TakeLayer(*UpperLayer, UpperBytes, Width, Height);
    } catch (...) {
        // No half-read map whose size disagrees with its layers stays behind.
        Clear();
        throw;
    }
    // The tiles now hold the data, so the raw blocks are emptied and do not linger until the next
    // load.
    LowerBytes.clear();
    UpperBytes.clear();
    // Each layer keeps its own copy of the wrap flags for GetTile and ShapeAt. ScrollType 2 sets
    // WrapX alone, 3 sets both.
    LowerLayer->WrapX = UpperLayer->WrapX = WrapsHorizontally();
    LowerLayer->WrapY = UpperLayer->WrapY = WrapsVertically();
}

// The method is const, yet it may resize the layers, which it reaches through pointers. A layer
// larger than the map loses its right and bottom excess for good; a smaller one is filled up with
// its default tile.
void TQenMap::SaveToStream(TMemoryStream& stream) const
{
    // The layers are written at the map's size, whatever was done to them since.
    if (LowerLayer->Width != Width || LowerLayer->Height != Height)
        LowerLayer->SetSize(Width, Height);
    if (UpperLayer->Width != Width || UpperLayer->Height != Height)
        UpperLayer->SetSize(Width, Height);
    TQenBaseMapUnit::SaveToStream(stream);
}

void TQenMap::LoadFromFile(const std::string& fileName)
{
    TQenBaseMapUnit::LoadFromFile(fileName);
    // A chip set id the database does not know falls back to 1. Item 1 may be missing too, or no
    // database loaded, and then the graphic is given null.
    if (DbChipSet && !DbChipSet->FindItem(ChipSet))
        ChipSet = 1;
    ChipSetGraphic->SetChipSet(DbChipSet ? DbChipSet->FindItem(ChipSet) : nullptr);
    PreloadCharSets();
}

// The count is raised before writing so that the file holds the new value: a map loaded with 4 is
// stored with 5.
void TQenMap::SaveToFile(const std::string& fileName)
{
    ++SaveCount;
    TQenBaseMapUnit::SaveToFile(fileName);
}

uint16_t TQenMap::GetGeneratorTile(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(GeneratorTiles.size()))
        return 0;
    return GeneratorTiles[static_cast<size_t>(index)];
}

int32_t TQenMap::GetAutotileLink(int32_t group) const
{
    return ChipSetGraphic->GetAutotileLink(group);
}

// Marking comes first and purging last, so a sheet that the former and the present events both use
// is not dropped in between. Pages without a graphic name acquire nothing. The catch block purges
// too, then passes the exception on.
void TQenMap::PreloadCharSets()
{
    CharSetGraphic->ClearUseMarks();
    try {
        for (int32_t i = 0; i < Events->Count(); ++i) {
            const TQenEventPage& pages = *Events->GetItem(i)->Pages;
            for (int32_t p = 0; p < pages.Count(); ++p)
                if (!pages.GetItem(p)->GraphicName.empty())
                    CharSetGraphic->Acquire(pages.GetItem(p)->GraphicName);
        }
    } catch (...) {
        CharSetGraphic->PurgeUnused();
        throw;
    }
    CharSetGraphic->PurgeUnused();
}

// The upper layer gets all 18 generator tiles and no start position. The lower one gets the
// party's start and a shortened tile list.
void TQenMap::GenerateDungeon(int32_t x, int32_t y, const TQenMapStartPosition* starts, const TDungeonRandom& random)
{
    UpperLayer->GenerateDungeon(true, GeneratorMode, -1, -1, *Events, starts, GeneratorTiles, random);
    // Only the first six tiles are copied; entries 6 to 17 stay 0.
    std::array<uint16_t, 18> lower{};
    std::copy_n(GeneratorTiles.begin(), 6, lower.begin());
    LowerLayer->GenerateDungeon(false, GeneratorMode, x, y, *Events, starts, lower, random);
}
