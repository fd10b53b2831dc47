// The picture of the current map's chip set (480x256, folder "ChipSet") and the drawing of
// every tile id: water and autotiles from 8x8 quadrants by shape, animated water and
// animated tiles by the frame counter, and the plain lower and upper tiles. Loading also
// works out which tiles are empty or opaque and the autotile links of the shaping.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/GR_ChipTiles.h"

class TQenChipSetItem;
class TTesselBoard;
class TTesselSheet;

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
    void DrawAutotile(const TTileQuads& quads, TTesselBoard& board, int32_t x, int32_t y, int32_t half) const;
    void DrawCell(TTileCell cell, TTesselBoard& board, int32_t x, int32_t y, int32_t size) const;
};
