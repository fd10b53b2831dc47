// Battle animation records: timed sounds, flashes and shakes, and frames of cells. Each
// record also keeps its stored form, so that it can be written back without serialising.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/Catalog.h"
#include "data/QD_System.h"

class TQenAnimationTimingItem : public TCatalogItem {
public:
    explicit TQenAnimationTimingItem(int32_t id);
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;

    int32_t Frame = 0;  // 1-based
    std::unique_ptr<TQenSound> Sound;
    uint8_t FlashScope = 0;  // 1 the target, 2 the screen, other values none
    int32_t FlashRed = 31;
    int32_t FlashGreen = 31;
    int32_t FlashBlue = 31;
    int32_t FlashStrength = 31;
    int32_t Shake = 0;
};

class TQenAnimationCellItem : public TCatalogItem {
public:
    explicit TQenAnimationCellItem(int32_t id) : TCatalogItem(id) { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;

    bool Visible = true;
    int32_t Pattern = 0;  // cell in the picture, five a row
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Zoom = 100;
    int32_t ToneRed = 100;
    int32_t ToneGreen = 100;
    int32_t ToneBlue = 100;
    int32_t ToneGray = 100;
    int32_t Transparency = 0;
};

class TQenAnimationTiming : public TCatalogOf<TQenAnimationTimingItem> {};
class TQenAnimationCell : public TCatalogOf<TQenAnimationCellItem> {};

// One frame: its cells.
class TQenAnimationPatternItem : public TCatalogItem {
public:
    explicit TQenAnimationPatternItem(int32_t id) : TCatalogItem(id), Cells(std::make_unique<TQenAnimationCell>()) {}
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override { Cells->Clear(); }

    std::unique_ptr<TQenAnimationCell> Cells;
};

class TQenAnimationPattern : public TCatalogOf<TQenAnimationPatternItem> {};

class TQenAnimationItem : public TCatalogItem {
public:
    static constexpr int32_t FreshFrames = 20;

    explicit TQenAnimationItem(int32_t id);
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    // Parse flag set: parses and keeps the bytes read. Clear: passes over as many bytes
    // as the kept stored form holds.
    void LoadFromStream(TMemoryStream& stream) override;
    // Parse flag clear: the kept bytes. Set: the record is written and kept.
    void SaveToStream(TMemoryStream& stream) const override;

    int32_t FrameCount() const { return Frames->Count(); }
    // The next read parses afresh.
    void SetParse() { ParseNext = true; }
    const THeapBlock& RawBytes() const { return Raw; }

    std::string Picture;  // file in "Battle", or "Battle2" for large cells
    bool LargeCells = false;
    std::unique_ptr<TQenAnimationTiming> Timings;
    uint8_t PositionKind = 0;      // 0 on the targets, 1 the whole screen
    uint8_t VerticalPosition = 2;  // 0 top, 1 centre, 2 bottom
    std::unique_ptr<TQenAnimationPattern> Frames;

private:
    mutable THeapBlock Raw;
    mutable bool ParseNext = true;
};

// The animation table keeps its items when read again (see LoadFromStream).
class TQenAnimation : public TQenTable<TQenAnimationItem, msg::Animation> {
public:
    void LoadItem(int32_t index, TMemoryStream& stream) override;
    void SaveItem(int32_t index, TMemoryStream& stream) const override;
    // Drops items from the end down to the stored count, then reads every stored item
    // into the item of its id.
    void LoadFromStream(TMemoryStream& stream) override;

protected:
    void ReadItem(TCatalogItem& item, TMemoryStream& stream) override;
};
