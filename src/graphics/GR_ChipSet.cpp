#include "graphics/GR_ChipSet.h"

#include <algorithm>
#include <cstring>

#include "data/Folders.h"
#include "data/QD_ChipSet.h"
#include "data/QD_MapLayer.h"
#include "graphics/TesselBoard.h"
#include "graphics/TesselSheet.h"

namespace {

TRect CellRect(TTileCell cell, int32_t cells)
{
    return TRect{cell.X * 8, cell.Y * 8, cell.X * 8 + cells * 8, cell.Y * 8 + cells * 8};
}

TRect PixelRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    return TRect{x, y, x + w, y + h};
}

}  // namespace

TQenChipSetGraphic::TQenChipSetGraphic()
    : Sheet(std::make_unique<TTesselSheet>()), Composed(std::make_unique<TTesselSheet>()), Slots(ComposedSlots),
      Strip(std::make_unique<TTesselSheet>())
{
    Sheet->SetSize(SheetWidth, SheetHeight);
    Strip->SetSize(16 * RowTiles, 16);
    // Until a picture is loaded: the tiles' places, nothing opaque, no links.
    for (int32_t g = 0; g < 18; ++g)
        GroupInfo[static_cast<size_t>(g)].Cell = GroupBaseCell(g);
    for (int32_t k = 0; k < 144; ++k) {
        GroupInfo[static_cast<size_t>(18 + k)] = {LowerTileCell(k), -1, true, false};
        UpperInfo[static_cast<size_t>(k)] = {UpperTileCell(k), true};
    }
}

TQenChipSetGraphic::~TQenChipSetGraphic() = default;

void TQenChipSetGraphic::SetChipSet(const TQenChipSetItem* record)
{
    ChipSet = record;
    LoadChipSet(record ? record->Picture : std::string());
}

void TQenChipSetGraphic::LoadChipSet(const std::string& name)
{
    if (name == FileName)
        return;
    FileName = name;
    Sheet->Clear();
    try {
        Sheet->LoadFromFile(FindResourceFile(name, "ChipSet", PictureExtensions), true);
    } catch (...) {
        // The tables follow the cleared sheet, and the same name is tried again next time.
        FileName.clear();
        BuildTables();
        throw;
    }
    BuildTables();
}

void TQenChipSetGraphic::BuildTables()
{
    std::fill(Slots.begin(), Slots.end(), TSlot{});
    ComposedUsed = 0;
    const TTesselSheet& s = *Sheet;
    // Water: one flag for the three kinds.
    const bool waterOpaque = s.RectIsFull(PixelRect(0, 0, 96, 64)) && s.RectIsFull(PixelRect(0, 64, 48, 64));
    for (int32_t g = 0; g < 3; ++g)
        GroupInfo[static_cast<size_t>(g)] = {GroupBaseCell(g), -1, false, waterOpaque};
    for (int32_t g = 3; g < 6; ++g)
        GroupInfo[static_cast<size_t>(g)] = {GroupBaseCell(g), -1, false,
                                             s.RectIsFull(PixelRect(48 + 16 * (g - 3), 64, 16, 64))};
    for (int32_t i = 6; i < 18; ++i) {
        const TTileCell base = GroupBaseCell(i);
        TGroupInfo& info = GroupInfo[static_cast<size_t>(i)];
        info = {base, -1, false, s.RectIsFull(PixelRect(base.X * 8, base.Y * 8, 48, 64))};
        // An autotile whose plain piece is another kind's first piece joins that kind.
        const TRect piece = PixelRect(base.X * 8 + 16, base.Y * 8, 16, 16);
        for (int32_t j = 6; j < 18; ++j)
            if (s.RectsEqual(CellRect(GroupBaseCell(j), 2), piece)) {
                info.Link = j;
                break;
            }
    }
    for (int32_t k = 0; k < 144; ++k) {
        const TTileCell cell = LowerTileCell(k);
        const TRect r = CellRect(cell, 2);
        GroupInfo[static_cast<size_t>(18 + k)] = {cell, -1, s.RectIsEmpty(r), s.RectIsFull(r)};
        const TTileCell upper = UpperTileCell(k);
        UpperInfo[static_cast<size_t>(k)] = {upper, s.RectIsEmpty(CellRect(upper, 2)), s.RectIsFull(CellRect(upper, 2))};
    }
}

bool TQenChipSetGraphic::IsTileOpaque(int32_t id) const
{
    // Only ids that draw a cell of the table have a flag: animated ids run on into the
    // autotile groups up to 3749.
    if (id < 0 || id > 5143 || (id >= 3750 && id < 4000) || (id >= 4600 && id < 5000))
        return false;
    return GroupInfo[static_cast<size_t>(TileToGroup(id))].Opaque;
}

int32_t TQenChipSetGraphic::GetAutotileLink(int32_t group) const
{
    if (group < 0 || group >= 18)
        return -1;
    return GroupInfo[static_cast<size_t>(group)].Link;
}

void TQenChipSetGraphic::SetTransparent(bool value)
{
    Sheet->Transparent = value;
}

void TQenChipSetGraphic::SetTransparency(int32_t level)
{
    Sheet->Opacity = 255 - 30 * level;
}

int32_t TQenChipSetGraphic::NewComposedPlace() const
{
    TTesselSheet& c = *Composed;
    if (ComposedUsed >= c.Height / 16) {
        // One tile a column of 16 pixels: the tiles lie one after the other in memory.
        const int32_t rows = std::min(std::max(64, 2 * (c.Height / 16)), ComposedSlots);
        std::vector<uint8_t> kept(c.ScanLine(0), c.ScanLine(0) + static_cast<size_t>(c.Width) * c.Height);
        c.SetSize(16, 16 * rows);
        std::copy(kept.begin(), kept.end(), c.ScanLine(0));
    }
    return ComposedUsed++;
}

// The composed sheet and the row strip draw like the picture: same colours, transparency
// and opacity.
void TQenChipSetGraphic::SyncSheet(TTesselSheet& c) const
{
    const TTesselSheet& s = *Sheet;
    TSynced& synced = &c == Composed.get() ? ComposedSync : StripSync;
    if (!synced.Valid || synced.Version != s.PaletteVersion()) {
        c.Palette = s.Palette;
        const TTesselColorControl &a = *s.Control1, &b = *s.Control2;
        c.Control1->SetAll(a.ToneRed, a.ToneGreen, a.ToneBlue, a.ToneGray, a.FlashRed, a.FlashGreen, a.FlashBlue,
                           a.FlashLevel, false);
        c.Control2->SetAll(b.ToneRed, b.ToneGreen, b.ToneBlue, b.ToneGray, b.FlashRed, b.FlashGreen, b.FlashBlue,
                           b.FlashLevel, false);
        c.Brightness = s.Brightness;
        c.Palette16 = s.Palette16;
        synced.Version = s.PaletteVersion();
        synced.Valid = true;
    }
    c.Transparent = s.Transparent;
    c.Opacity = s.Opacity;
}

template <class QuadsFn>
TRect TQenChipSetGraphic::ComposedSource(int32_t slot, QuadsFn quads, const TTesselSheet*& sheet) const
{
    TSlot& entry = Slots[static_cast<size_t>(slot)];
    if (entry.State == slotUnknown) {
        const TTileQuads q = quads();
        if (QuadsContiguous(q)) {
            entry = {slotBlock, q[0], 0};
        } else {
            entry = {slotComposed, {}, NewComposedPlace()};
            // Index 0 is copied too: the tile is as the picture holds it.
            const int32_t cy = 16 * entry.Place;
            const bool transparent = Sheet->Transparent;
            Sheet->Transparent = false;
            for (size_t i = 0; i < 4; ++i)
                Composed->CopyFrom(8 * static_cast<int32_t>(i % 2), cy + 8 * static_cast<int32_t>(i / 2), *Sheet,
                                   CellRect(q[i], 1));
            Sheet->Transparent = transparent;
        }
    }
    if (entry.State == slotBlock) {
        sheet = Sheet.get();
        return CellRect(entry.Block, 2);
    }
    sheet = Composed.get();
    return TRect{0, 16 * entry.Place, 16, 16 * entry.Place + 16};
}

const TQenChipSetGraphic::TUpperInfo& TQenChipSetGraphic::UpperTile(int32_t id) const
{
    // Upper ids past the last tile draw the last tile.
    return UpperInfo[static_cast<size_t>(std::clamp(id - 10000, 0, 143))];
}

bool TQenChipSetGraphic::TileSource(int32_t id, int32_t counter, const TTesselSheet*& sheet, TRect& rect) const
{
    sheet = Sheet.get();
    if (id < 0)
        return false;
    if (id < 3000) {
        const int32_t type = ChipSet ? ChipSet->AnimationType : 0;
        const int32_t speed = ChipSet ? ChipSet->AnimationSpeed : 0;
        const int32_t step = WaterStep(counter, type, speed);
        rect = ComposedSource(600 + 3 * id + step / 2, [&] { return WaterTileQuads(id, counter, type, speed); }, sheet);
        return true;
    }
    if (id < 4000) {
        // Past the three kinds the groups run on into the autotiles' base cells; from
        // 3750 on there is no base cell.
        if (id >= 3750)
            return false;
        TTileCell cell = GroupBaseCell(3 + (id - 3000) / 50);
        cell.Y += AnimatedStep(counter);
        rect = CellRect(cell, 2);
        return true;
    }
    if (id < 5000) {
        if (id >= 4600)
            return false;
        rect = ComposedSource(id - 4000, [id] { return AutotileTileQuads(id); }, sheet);
        return true;
    }
    if (id < 10000) {
        // Only 5000..5143 are tiles; the rest of the range is an empty cell.
        if (id > 5143)
            return false;
        const TGroupInfo& info = GroupInfo[static_cast<size_t>(id - 4982)];
        rect = CellRect(info.Cell, 2);
        return !(info.Empty && Sheet->Transparent);
    }
    if (id < 20000) {
        const TUpperInfo& info = UpperTile(id);
        rect = CellRect(info.Cell, 2);
        return !(info.Empty && Sheet->Transparent);
    }
    return false;
}

void TQenChipSetGraphic::DrawTile(TTesselBoard& board, int32_t x, int32_t y, int32_t size, int32_t, int32_t id,
                                  int32_t counter) const
{
    const TTesselSheet* source = nullptr;
    TRect rect;
    if (!TileSource(id, counter, source, rect))
        return;
    TTesselSheet& sheet = *Sheet;
    if (source == Composed.get())
        SyncSheet(*Composed);
    TTesselSheet& from = source == Composed.get() ? *Composed : sheet;
    if (size == 16)
        board.Draw(x, y, from, rect);
    else
        board.StretchDraw(PixelRect(x, y, size, size), from, rect);
}

void TQenChipSetGraphic::DrawTileRow(TTesselBoard& board, int32_t x, int32_t y, const uint16_t* ids, int32_t count,
                                     int32_t counter) const
{
    TTesselSheet& strip = *Strip;
    SyncSheet(strip);
    const bool transparent = strip.Transparent;
    uint8_t* const stripPixels = strip.ScanLine(0);
    const ptrdiff_t stripPitch = strip.Width;
    // Runs of tiles without index 0 take the plain blit: the same pixels, without the test.
    int32_t runStart = 0;
    bool runOpaque = false;
    auto flush = [&](int32_t end) {
        if (end <= runStart)
            return;
        strip.Transparent = transparent && !runOpaque;
        board.Draw(x + 16 * runStart, y, strip, TRect{16 * runStart, 0, 16 * end, 16});
    };
    for (int32_t done = 0; done < count; done += RowTiles) {
        const int32_t n = std::min(RowTiles, count - done);
        runStart = 0;
        for (int32_t i = 0; i < n; ++i) {
            const uint16_t id = ids[done + i];
            const TTesselSheet* source = nullptr;
            TRect rect;
            if (!TileSource(id, counter, source, rect)) {
                // A cell that draws nothing ends the run: the blit skips it altogether.
                flush(i);
                runStart = i + 1;
                continue;
            }
            // Upper tiles without index 0 (a roof) take the plain blit as well.
            const bool opaque = transparent && (id >= 10000 && id < 20000 ? UpperTile(id).Opaque : IsTileOpaque(id));
            if (i > runStart && opaque != runOpaque) {
                flush(i);
                runStart = i;
            }
            runOpaque = opaque;
            // Pointers and pitches in locals: the byte copies could otherwise alias them,
            // and they would be read again for every row.
            uint8_t* to = stripPixels + 16 * i;
            const uint8_t* from = source->ScanLine(rect.Top) + rect.Left;
            const ptrdiff_t fromPitch = source->Width;
            for (int32_t r = 0; r < 16; ++r)
                std::memcpy(to + r * stripPitch, from + r * fromPitch, 16);
        }
        flush(n);
        x += 16 * RowTiles;
    }
    strip.Transparent = transparent;
}
