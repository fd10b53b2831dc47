// The 16-bit RGB565 frame that sheets are drawn onto.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/TesselSheet.h"

class TTesselBoard {
public:
    int32_t GetWidth() const { return Width; }
    int32_t GetHeight() const { return Height; }
    // Equal size only clears; otherwise the pixels are reallocated, black.
    void SetSize(int32_t width, int32_t height);
    void Clear();

    uint16_t* Bits() { return Pixels.data(); }
    const uint16_t* Bits() const { return Pixels.data(); }
    uint16_t* ScanLine(int32_t y) { return Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Width); }
    const uint16_t* ScanLine(int32_t y) const
    {
        return Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Width);
    }
    // Distance from one row to the next, in pixels.
    int32_t Stride() const { return Width; }

    // Copies 16-bit pixels 1:1, clipped to both boards.
    void CopyFromBoard(int32_t x, int32_t y, const TTesselBoard& source, const TRect& rect);
    // The sheet's rectangle at (x, y) with the sheet's transparency and opacity.
    void Draw(int32_t x, int32_t y, TTesselSheet& sheet, const TRect& rect);
    // The sheet's rectangle stretched into dest (nearest neighbour).
    void StretchDraw(const TRect& dest, TTesselSheet& sheet, const TRect& source);

    // Per cent applied to everything drawn afterwards: 0 black, 100 unchanged, 200 white.
    int32_t Brightness = 100;

private:
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint16_t> Pixels;
};
