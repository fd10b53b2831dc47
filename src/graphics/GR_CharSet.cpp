/*
 * Keeps loaded character sheets in three parallel lists, Names, Sheets and Used, where one index
 * means the same sheet in each. Acquire and AcquireLarge go through Load, which reuses or adds an
 * entry and marks it. To change the set of sheets, clear the marks, acquire what is needed, then
 * purge the rest. DrawFrame cuts a frame out of a cached sheet.
 */
#include "graphics/GR_CharSet.h"

#include <strings.h>

#include "data/Folders.h"
#include "graphics/TesselBoard.h"
#include "graphics/TesselSheet.h"

namespace {
// The large sheet's cache key: no name from game data holds a folder separator.
constexpr char LargeKey[] = "CharSet2/Chara1";
}  // namespace

TQenCharSetGraphic::TQenCharSetGraphic() = default;
TQenCharSetGraphic::~TQenCharSetGraphic() = default;

void TQenCharSetGraphic::Clear()
{
    Names.clear();
    Sheets.clear();
    Used.clear();
    Transparent = false;
    Transparency = 0;
    Grey = false;
}

int32_t TQenCharSetGraphic::IndexOf(const std::string& name) const
{
    for (size_t i = 0; i < Names.size(); ++i)
        if (::strcasecmp(Names[i].c_str(), name.c_str()) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t TQenCharSetGraphic::Load(const std::string& key, const std::string& path, bool autoSize)
{
    const int32_t found = IndexOf(key);
    if (found >= 0) {
        Used[static_cast<size_t>(found)] = true;
        return found;
    }
    // The entry is complete before the file is read, so the three lists keep equal lengths even if
    // loading throws. Later calls with this key then find the empty sheet.
    Names.push_back(key);
    Used.push_back(true);
    auto sheet = std::make_unique<TTesselSheet>();
    sheet->AutoSize = autoSize;
    sheet->SetSize(SheetWidth, SheetHeight);
    Sheets.push_back(std::move(sheet));
    Sheets.back()->LoadFromFile(path, true);
    return Count() - 1;
}

int32_t TQenCharSetGraphic::Acquire(const std::string& name)
{
    return Load(name, FindResourceFile(name, "CharSet", PictureExtensions), false);
}

int32_t TQenCharSetGraphic::AcquireLarge()
{
    return Load(LargeKey, FindResourceFile("Chara1", "CharSet2", PictureExtensions), true);
}

void TQenCharSetGraphic::ClearUseMarks()
{
    std::fill(Used.begin(), Used.end(), false);
}

// Erasing moves later sheets down by one, so indices obtained before a purge may no longer fit.
// With 22 cached and 5 unmarked ahead of the last, three go and the loop stops at 19.
void TQenCharSetGraphic::PurgeUnused()
{
    size_t i = 0;
    while (i + 1 < Names.size()) {
        if (Used[i]) {
            ++i;
            continue;
        }
        if (Count() < KeepCount)
            break;
        Names.erase(Names.begin() + static_cast<ptrdiff_t>(i));
        Sheets.erase(Sheets.begin() + static_cast<ptrdiff_t>(i));
        Used.erase(Used.begin() + static_cast<ptrdiff_t>(i));
    }
}

TTesselSheet& TQenCharSetGraphic::GetSheet(int32_t index) const
{
    // at() throws on a bad index; a negative one becomes a huge size_t and throws too.
    return *Sheets.at(static_cast<size_t>(index));
}

void TQenCharSetGraphic::DrawFrame(TTesselBoard& board, int32_t x, int32_t y, int32_t sheetIndex, int32_t c,
                                   int32_t d, int32_t p, int32_t drawType)
{
    // Indices from event pages are checked: anything outside the sheet draws nothing.
    if (sheetIndex < 0 || sheetIndex >= Count() || c < 0 || c > 7 || p < 0 || p > 3)
        return;
    if (d < 0 || d > 3)
        d = 0;
    // Pattern 3 reuses the middle column, giving the step cycle 0, 1, 2, 1.
    if (p == 3)
        p = 1;
    TTesselSheet& sheet = *Sheets[static_cast<size_t>(sheetIndex)];
    // Character 5, direction 2, pattern 1 gives sx = 72 + 24 = 96 and sy = 128 + 64 = 192.
    const int32_t sx = (c % 4) * 72 + 24 * p;
    const int32_t sy = (c / 4) * 128 + 32 * d;
    // Sheets are shared by all draws, so transparency, tone and opacity are set anew each time.
    sheet.Transparent = Transparent;
    sheet.Control1->SetTone(100, 100, 100, Grey ? 0 : 100, true);
    const int32_t full = 255 - 30 * Transparency;
    const int32_t half = full / 2;
    // Shifts source and target by the same top, so the two bush parts join without a gap.
    auto part = [&](int32_t top, int32_t rows, int32_t opacity) {
        sheet.Opacity = opacity;
        board.Draw(x - 12, y - 32 + top, sheet, TRect{sx, sy + top, sx + 24, sy + top + rows});
    };
    switch (drawType) {
    case 0: part(0, 32, full); break;
    case 1: part(0, 21, full); part(21, 11, half); break;
    case 2: part(0, 16, full); part(16, 16, half); break;
    case 3: part(0, 32, half); break;
    default: break;
    }
}
