// Chip sets (a map's tile picture with every chip's terrain and passage flags) and
// common events (scripts that belong to no map).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "data/QD_EventScript.h"

class TQenChipSetItem : public TCatalogItem {
public:
    static constexpr int32_t LowerChips = 162;
    static constexpr int32_t UpperChips = 144;
    // Passage flags of a chip.
    enum : uint8_t {
        psDown = 0x01, psLeft = 0x02, psRight = 0x04, psUp = 0x08, psAbove = 0x10, psWall = 0x20, psCounter = 0x40
    };

    explicit TQenChipSetItem(int32_t id) : TCatalogItem(id) { Clear(); }
    // The three tables are written only when they hold something other than their fresh
    // values; the reader is always told them.
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;

    // By chip index; 0 outside.
    int32_t GetTerrain(int32_t index) const;
    int32_t GetLowerPassage(int32_t index) const;
    int32_t GetUpperPassage(int32_t index) const;
    // The chip index of a tile id: lower chips 0..161 for ids below 10000, upper chips
    // 0..143 from 10000.
    static int32_t TileToIndex(int32_t tile);
    int32_t GetTileTerrain(int32_t tile) const { return GetTerrain(TileToIndex(tile)); }
    int32_t GetTileLowerPassage(int32_t tile) const { return GetLowerPassage(TileToIndex(tile)); }
    int32_t GetTileUpperPassage(int32_t tile) const { return GetUpperPassage(TileToIndex(tile)); }

    std::string Picture;  // file in "ChipSet"
    std::array<uint16_t, LowerChips> Terrain{};
    std::array<uint8_t, LowerChips> LowerPassage{};
    std::array<uint8_t, UpperChips> UpperPassage{};
    int32_t AnimationType = 0;   // 0: 0, 2, 4, 2 back and forth; other: 0, 2, 4 looping
    int32_t AnimationSpeed = 0;  // 0 slow, other fast
};

class TQenChipSet : public TQenTable<TQenChipSetItem, msg::ChipSet> {};

class TQenCommonEventItem : public TQenBaseEventPageItem {
public:
    enum : uint8_t { AutoStart = 3, Parallel = 4, Called = 5 };

    explicit TQenCommonEventItem(int32_t id) : TQenBaseEventPageItem(id) { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;

    // 3 auto-start, 4 parallel, other values run only when called.
    uint8_t Trigger = Called;
    bool NeedsSwitch = false;
    int32_t SwitchID = 1;
};

class TQenCommonEvent : public TQenTable<TQenCommonEventItem, msg::CommonEvent> {};
