// 8-bit indexed pictures with a 256-colour palette and its derived RGB565 colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Host.h"

using TRect = platform::TRect;

struct TPaletteEntry {
    uint8_t Red = 0, Green = 0, Blue = 0, Flags = 0;
};

class TTesselSheet {
public:
    void SetSize(int32_t width, int32_t height);
    void Clear();
    void FreePixels();
    void SetPaletteEntry(int index, uint8_t red, uint8_t green, uint8_t blue);
    void RebuildPalette();
    TRect BoundsRect() const { return {0, 0, Width, Height}; }
    uint8_t* ScanLine(int32_t y) { return Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Width); }
    const uint8_t* ScanLine(int32_t y) const
    {
        return Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Width);
    }
    void FillRect(const TRect& rect, uint8_t index);
    // Copies rect of source to (x, y), clipped to both sheets; a transparent source skips
    // its index-0 pixels.
    void CopyFrom(int32_t x, int32_t y, const TTesselSheet& source, const TRect& rect);
    // Loads an 8-bit palette picture; errors propagate when raiseErrors is set.
    void LoadFromFile(const std::string& fileName, bool raiseErrors);
    void LoadFromFileAt(const std::string& fileName, int32_t originX, int32_t originY, bool raiseErrors);

    std::vector<uint8_t> Pixels;
    std::array<TPaletteEntry, 256> Palette{};
    std::array<uint16_t, 256> Palette16{};
    int32_t Width = 0, Height = 0;
    bool Transparent = false;
    int32_t Opacity = 255;
    bool AutoSize = false;
    int32_t Brightness = 100;
};

// Clips a 1:1 blit of w x h from (sx, sy) of a source sized sw x sh to (dx, dy) of a
// destination sized dw x dh; false when nothing is left.
bool ClipBlit(int32_t& dx, int32_t& dy, int32_t& sx, int32_t& sy, int32_t& w, int32_t& h, int32_t sw, int32_t sh,
              int32_t dw, int32_t dh);
