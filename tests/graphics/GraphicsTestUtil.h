// Helpers shared by the graphics tests.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "data/Stream.h"

#include "graphics/TesselSheet.h"

namespace testutil {

// Allocations through operator new so far in this program.
long AllocationCount();

inline uint16_t Rgb565(int r, int g, int b)
{
    return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

// Gives entry i a colour whose RGB565 form encodes i, so that a board pixel tells which
// index was drawn: red holds bits 0..4, green bits 5..7.
inline void SetIndexPalette(TTesselSheet& sheet)
{
    for (int i = 0; i < 256; ++i)
        sheet.SetPaletteEntry(i, static_cast<uint8_t>((i & 31) << 3), static_cast<uint8_t>((i >> 5) << 2), 0);
    sheet.RebuildPalette();
}

inline int IndexOf(uint16_t pixel)
{
    return (pixel >> 11) | (((pixel >> 5) & 63) << 5);
}

// A w x h sheet whose pixel (x, y) holds index(x, y), with the index palette.
template <typename Fn>
void FillSheet(TTesselSheet& sheet, int w, int h, Fn index)
{
    sheet.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            sheet.ScanLine(y)[x] = static_cast<uint8_t>(index(x, y));
    SetIndexPalette(sheet);
}

inline std::string FixturePath(const std::string& name)
{
    return std::string(SLM_SOURCE_DIR) + "/tests/fixtures/pictures/" + name;
}

// The message of the exception that reading bytes with reader raises, or "" when the
// picture loads.
template <typename Reader>
std::string LoadError(Reader reader, const std::vector<uint8_t>& file, TBitmap& bitmap)
{
    TMemoryStream stream(file);
    try {
        reader(bitmap, stream);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

}  // namespace testutil
