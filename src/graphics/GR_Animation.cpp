/*
 * Turns an animation record into pixels, sounds and per-frame effect values. SetAnimation stores
 * the record, loads its picture into a plain and a mirrored sheet, and spreads the timings over
 * the flash and shake tables. The four public draw methods end in DrawCellWith, which picks a
 * sheet by Mirror, sets colours and opacity on it and zooms one cell onto the board. Frame
 * arguments count from 0, while a timing's Frame counts from 1. The record is held by plain
 * pointer, so it must outlive its use here.
 */
#include "graphics/GR_Animation.h"

#include <algorithm>
#include <cmath>

#include "audio/Melisma.h"
#include "data/Folders.h"
#include "data/QD_Animation.h"
#include "graphics/TesselBoard.h"
#include "graphics/TesselSheet.h"

// Timing sounds go straight to the audio functions (tests may listen in instead).
TQenAnimationGraphic::TSoundPlayer TQenAnimationGraphic::SoundPlayer = [](const std::string& path, int32_t volume,
                                                                          int32_t tempo, int32_t balance) {
    MelismaPlaySound(path.c_str(), volume, tempo, balance);
};

TQenAnimationGraphic::TQenAnimationGraphic()
    : Sheet(std::make_unique<TTesselSheet>()), MirroredSheet(std::make_unique<TTesselSheet>())
{
    for (TTesselSheet* s : {Sheet.get(), MirroredSheet.get()}) {
        s->AutoSize = true;
        s->Transparent = true;
    }
}

// Defined here because the header only forward-declares TTesselSheet, and unique_ptr needs the
// complete type to delete it.
TQenAnimationGraphic::~TQenAnimationGraphic() = default;

void TQenAnimationGraphic::Clear()
{
    FileName.clear();
    FileFolder.clear();
    Mirror = 0;
    Sheet->Clear();
    MirroredSheet->Clear();
}

// Animation has to be set first: LoadSheet takes the cell size and folder from it, and BuildTables
// its timings.
void TQenAnimationGraphic::SetAnimation(const TQenAnimationItem* record, int32_t mirror, bool skipTables)
{
    Animation = record;
    Mirror = mirror;
    LoadSheet(record ? record->Picture : std::string());
    BuildTables(skipTables);
}

void TQenAnimationGraphic::LoadSheet(const std::string& name)
{
    const bool large = Animation && Animation->LargeCells;
    const std::string folder = large ? "Battle2" : "Battle";
    // The folder is part of the key: "Battle" and "Battle2" may hold pictures of one name.
    if (name == FileName && folder == FileFolder)
        return;
    FileName = name;
    FileFolder = folder;
    Sheet->Clear();
    MirroredSheet->Clear();
    if (!Animation)
        return;
    const std::string path = FindResourceFile(name, folder, PictureExtensions);
    try {
        Sheet->LoadFromFile(path, true);
        MirroredSheet->LoadFromFile(path, true);
    } catch (...) {
        // An empty folder never equals "Battle" or "Battle2", so after a failed load the same name
        // is tried again.
        FileName.clear();
        FileFolder.clear();
        throw;
    }
    const int32_t s = large ? 128 : 96;
    // Columns of cells change places, then the whole sheet is mirrored: every cell stays
    // where it was, mirrored in itself. Index 0 is copied too.
    const bool transparent = Sheet->Transparent;
    Sheet->Transparent = false;
    // With 96-pixel cells, i = 4 copies column 0 to x = 384, and the mirroring of the whole sheet
    // brings it back to x = 0, flipped.
    for (int32_t i = 0; i < 5; ++i)
        MirroredSheet->CopyFrom(s * i, 0, *Sheet, TRect{s * (4 - i), 0, s * (5 - i), 5 * s});
    Sheet->Transparent = transparent;
    MirroredSheet->MirrorHorizontal();
}

void TQenAnimationGraphic::BuildTables(bool skip)
{
    if (!Animation)
        return;
    // Ten entries past the last frame let an effect timed near the end fade out after the cells
    // are gone.
    const size_t size = static_cast<size_t>(Animation->FrameCount()) + 10;
    TargetFlash.assign(size, TFlash{});
    ScreenFlash.assign(size, TFlash{});
    Shake.assign(size, 0);
    if (skip)
        return;
    const auto& timings = *Animation->Timings;
    for (int32_t t = 0; t < timings.Count(); ++t) {
        const TQenAnimationTimingItem& timing = *timings.GetItem(t);
        const int64_t f = timing.Frame;
        // Each timing covers six entries, from its own frame (f - 1 counted from 0) onwards. The
        // 64-bit indices keep extreme frame numbers from overflowing before the range test.
        for (int64_t j = f - 1; j <= f + 4; ++j) {
            if (j < 0 || j >= static_cast<int64_t>(size))
                continue;
            // The flash fades linearly and is capped at 31: strength 12 gives 14, 12, 10, 8, 6, 4,
            // while strength 31 starts at 36, cut to 31.
            const int64_t level = std::min<int64_t>(31, int64_t{timing.FlashStrength} * (f - j + 6) / 6);
            const TFlash flash{timing.FlashRed, timing.FlashGreen, timing.FlashBlue, static_cast<int32_t>(level)};
            // Where timings overlap, the later one in the list replaces the earlier values;
            // nothing is added up. Shake holds one value for all six entries instead of fading.
            if (timing.FlashScope == 1)
                TargetFlash[static_cast<size_t>(j)] = flash;
            else if (timing.FlashScope == 2)
                ScreenFlash[static_cast<size_t>(j)] = flash;
            Shake[static_cast<size_t>(j)] = static_cast<int16_t>(timing.Shake);
        }
    }
}

void TQenAnimationGraphic::DrawCellWith(TTesselBoard& board, int32_t x, int32_t y, int32_t frame, int32_t cell,
                                        bool useFlash, bool large, const TFlash* tone)
{
    if (!Animation || frame < 0 || frame >= Animation->FrameCount())
        return;
    const TQenAnimationCell& cells = *Animation->Frames->GetItem(frame)->Cells;
    if (cell < 0 || cell >= cells.Count())
        return;
    const TQenAnimationCellItem& c = *cells.GetItem(cell);
    if (c.Pattern < 0)
        return;
    // Mirroring flips the cell's offset around the centre x as well as its picture, so the whole
    // arrangement is reversed.
    x = Mirror == 1 ? x - c.X : x + c.X;
    y += c.Y;
    const int32_t s = large ? 128 : 96;
    // Pattern counts cells row by row, five to a row: pattern 7 at 96 pixels is column 2, row 1,
    // so x 192 to 288 and y 96 to 192.
    const TRect source{c.Pattern % 5 * s, c.Pattern / 5 * s, c.Pattern % 5 * s + s, c.Pattern / 5 * s + s};
    TTesselSheet& sheet = Mirror == 1 ? *MirroredSheet : *Sheet;
    // The sheet keeps its colour controls between draws, so Control2 is either set to this frame's
    // screen flash or reset; otherwise the flash of an earlier cell would remain.
    if (useFlash) {
        const TFlash f = GetScreenFlash(frame);
        sheet.Control2->SetFlash(f.Red, f.Green, f.Blue, f.Level, true);
    } else {
        sheet.Control2->Reset(true);
    }
    if (tone)
        sheet.Control1->SetFlash(tone->Red, tone->Green, tone->Blue, tone->Level, true);
    sheet.Control1->SetTone(c.ToneRed, c.ToneGreen, c.ToneBlue, c.ToneGray, true);
    // Percent transparent becomes 0 to 255 opacity: 40 gives 60 * 255 / 100 = 153.
    sheet.Opacity = (100 - c.Transparency) * 255 / 100;
    board.ZoomDraw(x, y, sheet, source, s / 2, s / 2, c.Zoom / 100.0);
}

// Draws the cell even when its Visible flag is off; that flag is tested by the whole-frame
// methods.
void TQenAnimationGraphic::DrawCell(TTesselBoard& board, int32_t x, int32_t y, int32_t frame, int32_t cell,
                                    bool useFlash, bool large)
{
    DrawCellWith(board, x, y, frame, cell, useFlash, large, nullptr);
}

void TQenAnimationGraphic::DrawFrame(TTesselBoard& board, int32_t x, int32_t y, int32_t frame, bool large)
{
    if (!Animation || frame < 0 || frame >= Animation->FrameCount())
        return;
    const TQenAnimationCell& cells = *Animation->Frames->GetItem(frame)->Cells;
    // Cells are drawn in list order, so later ones lie over earlier ones.
    for (int32_t i = 0; i < cells.Count(); ++i)
        if (cells.GetItem(i)->Visible)
            DrawCellWith(board, x, y, frame, i, true, large, nullptr);
}

void TQenAnimationGraphic::DrawCellToned(TTesselBoard& board, int32_t x, int32_t y, int32_t frame, int32_t cell,
                                         int32_t red, int32_t green, int32_t blue, double level, bool useFlash,
                                         bool large)
{
    // The level is rounded to the nearest integer, halves away from zero: 15.5 becomes 16.
    const TFlash tone{red, green, blue, static_cast<int32_t>(std::lround(level))};
    DrawCellWith(board, x, y, frame, cell, useFlash, large, &tone);
}

void TQenAnimationGraphic::DrawFrameToned(TTesselBoard& board, int32_t x, int32_t y, int32_t frame, int32_t red,
                                          int32_t green, int32_t blue, double level, bool large)
{
    if (!Animation || frame < 0 || frame >= Animation->FrameCount())
        return;
    const TFlash tone{red, green, blue, static_cast<int32_t>(std::lround(level))};
    const TQenAnimationCell& cells = *Animation->Frames->GetItem(frame)->Cells;
    for (int32_t i = 0; i < cells.Count(); ++i)
        if (cells.GetItem(i)->Visible)
            DrawCellWith(board, x, y, frame, i, true, large, &tone);
}

void TQenAnimationGraphic::PlayFrameSounds(int32_t frame) const
{
    if (!Animation || !SoundPlayer)
        return;
    const auto& timings = *Animation->Timings;
    for (int32_t t = 0; t < timings.Count(); ++t) {
        const TQenAnimationTimingItem& timing = *timings.GetItem(t);
        // Frame 0 plays the timings marked 1, and several timings on one frame all play. The sum
        // is done in 64 bits so that the largest frame number cannot overflow.
        if (int64_t{timing.Frame} != int64_t{frame} + 1 || timing.Sound->Name == "(OFF)")
            continue;
        SoundPlayer(FindResourceFile(timing.Sound->Name, "Sound", SoundExtensions), timing.Sound->Volume,
                    timing.Sound->Tempo, timing.Sound->Balance);
    }
}

TQenAnimationGraphic::TFlash TQenAnimationGraphic::GetTargetFlash(int32_t frame) const
{
    // The test is against the table's size, so an empty table also yields a zero flash.
    return frame >= 0 && static_cast<size_t>(frame) < TargetFlash.size() ? TargetFlash[static_cast<size_t>(frame)]
                                                                         : TFlash{};
}

TQenAnimationGraphic::TFlash TQenAnimationGraphic::GetScreenFlash(int32_t frame) const
{
    return frame >= 0 && static_cast<size_t>(frame) < ScreenFlash.size() ? ScreenFlash[static_cast<size_t>(frame)]
                                                                         : TFlash{};
}

int32_t TQenAnimationGraphic::GetShake(int32_t frame) const
{
    return frame >= 0 && static_cast<size_t>(frame) < Shake.size() ? Shake[static_cast<size_t>(frame)] : 0;
}

int32_t TQenAnimationGraphic::LastTimingFrame() const
{
    if (!Animation || Animation->Timings->Count() == 0)
        return 0;
    const auto& timings = *Animation->Timings;
    // Takes the last timing in list order, without searching for the highest frame, and caps it:
    // 35 gives 20.
    return std::min(20, timings.GetItem(timings.Count() - 1)->Frame);
}
