// The picture of the current map's chip set (480x256, folder "ChipSet") and the drawing of
// every tile id: water and autotiles from 8x8 quadrants by shape, animated water and
// animated tiles by the frame counter, and the plain lower and upper tiles. Loading also
// works out which tiles are empty or opaque and the autotile links of the shaping.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/GR_ChipTiles.h"
#include "platform/Host.h"

class TQenChipSetItem;
class TTesselBoard;
class TTesselSheet;
using TRect = platform::TRect;

class TQenChipSetGraphic {
public:
    static constexpr int32_t SheetWidth = 480;
    static constexpr int32_t SheetHeight = 256;

    struct TGroupInfo {
        TTileCell Cell;
        int32_t Link = -1;
        bool Empty = false;
        bool Opaque = false;
    };
    struct TUpperInfo {
        TTileCell Cell;
        bool Empty = false;
        bool Opaque = false;
    };

    TQenChipSetGraphic();
    ~TQenChipSetGraphic();

    // Stores the record and loads its picture (an empty name for none).
    void SetChipSet(const TQenChipSetItem* record);
    // Nothing when the name is the loaded one; else the picture and the tables.
    void LoadChipSet(const std::string& name);
    // The tables of the present picture; LoadChipSet runs it.
    void BuildTables();
    // Draws the tile with its top-left at (x, y), scaled to size x size; the flag has no effect.
    void DrawTile(TTesselBoard& board, int32_t x, int32_t y, int32_t size, int32_t flag, int32_t id,
                  int32_t counter) const;
    // The same as DrawTile at size 16 for count tiles side by side from (x, y), put
    // together first and drawn in one blit of long rows.
    void DrawTileRow(TTesselBoard& board, int32_t x, int32_t y, const uint16_t* ids, int32_t count,
                     int32_t counter) const;
    // Lower-layer ids; ids outside the tile model are not opaque.
    bool IsTileOpaque(int32_t id) const;
    // -1 outside the autotile groups 0..17.
    int32_t GetAutotileLink(int32_t group) const;
    void SetTransparent(bool value);
    // Opacity 255 - 30 x level.
    void SetTransparency(int32_t level);

    const TQenChipSetItem* ChipSet = nullptr;
    std::string FileName;
    std::unique_ptr<TTesselSheet> Sheet;
    std::array<TGroupInfo, 162> GroupInfo{};
    std::array<TUpperInfo, 144> UpperInfo{};

private:
    // Tiles whose quadrants are apart are put together once into a 16x16 tile of the
    // composed sheet and drawn from there in one blit: 600 autotile ids, then the 3000
    // water ids in each of the three animation steps. The composed sheet grows as tiles
    // are first drawn.
    static constexpr int32_t ComposedSlots = 600 + 3000 * 3;
    static constexpr int32_t RowTiles = 32;
    enum : uint8_t { slotUnknown, slotComposed, slotBlock };
    struct TSlot {
        uint8_t State = slotUnknown;
        TTileCell Block;  // the picture's 16x16 block when the quadrants lie together
        int32_t Place = 0;  // the composed tile, slotComposed
    };
    struct TSynced {
        bool Valid = false;
        uint32_t Version = 0;
    };
    // The 16x16 source of a tile, false when nothing is drawn; composes slots as needed.
    bool TileSource(int32_t id, int32_t counter, const TTesselSheet*& sheet, TRect& rect) const;
    // The upper tile an id 10000..19999 draws.
    const TUpperInfo& UpperTile(int32_t id) const;
    template <class QuadsFn>
    TRect ComposedSource(int32_t slot, QuadsFn quads, const TTesselSheet*& sheet) const;
    void SyncSheet(TTesselSheet& sheet) const;

    // A composed tile's place, the sheet grown (contents kept) when it is full.
    int32_t NewComposedPlace() const;

    std::unique_ptr<TTesselSheet> Composed;
    mutable int32_t ComposedUsed = 0;
    mutable std::vector<TSlot> Slots;
    std::unique_ptr<TTesselSheet> Strip;
    mutable TSynced ComposedSync;
    mutable TSynced StripSync;
};
