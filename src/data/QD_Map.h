// A map of the game: the record of one "Map%.4d.qmu" file with its two tile layers and
// its events, and the graphics the loaded map draws with.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "data/Catalog.h"
#include "data/HeapBlocks.h"
#include "data/QD_Event.h"
#include "data/QD_MapLayer.h"

class TQenChipSet;
class TQenMapStartPosition;
class TQenChipSetGraphic;
class TQenCharSetGraphic;

// A record stored in a file of its own.
class TQenBaseMapUnit : public TCatalogItem {
public:
    using TCatalogItem::TCatalogItem;

    // Reads the file of that id from the game folder and takes the id.
    void LoadByID(int32_t id);
    // Clear, then the header and the chunks; a wrong header raises EReadError.
    virtual void LoadFromFile(const std::string& fileName);
    virtual void SaveToFile(const std::string& fileName);
    // The header and the chunks of a file read into memory.
    void LoadFileBytes(TMemoryStream& stream);
    // Deletes the file of that id in the temporary copies' folder and takes the id.
    void DeleteTempCopy(int32_t id);

    // "Map%.4d.qmu" of id.
    static std::string FileNameOf(int32_t id);
    // That file in the sub-folder "SLM_TEMP" of the temporary folder.
    static std::string TempCopyName(int32_t id);

    bool Modified = false;

protected:
    virtual const char* Header() const;
};

class TQenMap : public TQenBaseMapUnit {
public:
    // Map sizes beyond this are refused as damage (the editor makes at most 500).
    static constexpr int32_t MaxSize = 1000;
    enum { genCorridors = 0, genRooms = 1, genMaze = 2, genOpenArea = 3 };

    explicit TQenMap(int32_t id);
    ~TQenMap() override;
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    void LoadFromStream(TMemoryStream& stream) override;
    void SaveToStream(TMemoryStream& stream) const override;
    // The inherited load, then the wrap flags, the chip set and the character sheets.
    void LoadFromFile(const std::string& fileName) override;
    void SaveToFile(const std::string& fileName) override;

    bool WrapsHorizontally() const { return ScrollType == 2 || ScrollType == 3; }
    bool WrapsVertically() const { return ScrollType == 1 || ScrollType == 3; }
    uint16_t GetGeneratorTile(int32_t index) const;
    // The chip set graphic's link of an autotile group, -1 without one.
    int32_t GetAutotileLink(int32_t group) const;
    // Clears the sheets' use marks, acquires every event page's character graphic and
    // then, also when an acquisition fails, purges the unused sheets.
    void PreloadCharSets();
    // Rebuilds both layers of a generated map: the upper layer, then the lower one around
    // the party's start (x, y).
    void GenerateDungeon(int32_t x, int32_t y, const TQenMapStartPosition* starts, const TDungeonRandom& random);

    int32_t ChipSet = 1;
    int32_t Width = 20;
    int32_t Height = 15;
    uint8_t ScrollType = 0;  // 0 none, 1 loops vertically, 2 horizontally, 3 both
    bool PanoramaUsed = false;
    std::string PanoramaName;
    bool PanoramaLoopX = false;
    bool PanoramaLoopY = false;
    bool PanoramaAutoScrollX = false;
    int32_t PanoramaSpeedX = 0;
    bool PanoramaAutoScrollY = false;
    int32_t PanoramaSpeedY = 0;
    bool Generated = false;
    int32_t GeneratorMode = genCorridors;
    bool EditorFlag42 = false;
    std::array<int32_t, 5> EditorValues{};  // chunks 43..47
    int32_t Widen = 0;
    int32_t RoomWidth = 4;
    int32_t RoomHeight = 2;
    bool Border = true;
    bool DoubleWall = true;
    bool FloorVariantA = true;
    bool FloorVariantB = true;
    bool UpperSetB = true;
    bool UpperSetC = true;
    std::array<uint16_t, 18> EditorTilesA{};  // chunk 60
    std::array<uint16_t, 18> EditorTilesB{};  // chunk 61
    std::array<uint16_t, 18> GeneratorTiles{};
    std::unique_ptr<TQenMapLayer> LowerLayer;
    std::unique_ptr<TQenMapLayer> UpperLayer;
    std::unique_ptr<TQenEvent> Events;
    int32_t SaveCount = 0;

    std::unique_ptr<TQenChipSetGraphic> ChipSetGraphic;
    std::unique_ptr<TQenCharSetGraphic> CharSetGraphic;

private:
    // The layer chunks as read, checked against the size once the record is complete.
    THeapBlock LowerBytes;
    THeapBlock UpperBytes;
};

// The map the party is on, owned by the main form.
extern TQenMap* CurrentMap;
