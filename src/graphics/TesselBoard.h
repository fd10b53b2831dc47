// The 16-bit RGB565 frame that sheets are drawn onto, with the blitters: plain,
// transparent and translucent copies, stretched, zoomed about a centre, rotated and
// waved. The blitters allocate nothing and never touch a sheet's pixels' colours: colour
// effects live in the sheet's derived palette.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Host.h"

class TTesselSheet;
using TRect = platform::TRect;

// sin and cos of i x pi / 128: an angle is a byte, 256 steps a full turn.
extern const std::array<double, 256> SineTable;
extern const std::array<double, 256> CosineTable;
inline double Sin256(uint8_t angle) { return SineTable[angle]; }
inline double Cos256(uint8_t angle) { return CosineTable[angle]; }

// A colour of 8 bits a channel: red in the low byte, then green, then blue.
using TColor = uint32_t;
constexpr TColor RGB(uint8_t red, uint8_t green, uint8_t blue)
{
    return static_cast<TColor>(red) | (static_cast<TColor>(green) << 8) | (static_cast<TColor>(blue) << 16);
}

class TTesselBoard {
public:
    int32_t GetWidth() const { return Width; }
    int32_t GetHeight() const { return Height; }
    // Each reallocates the pixels, black.
    void SetWidth(int32_t width) { Resize(width, Height); }
    void SetHeight(int32_t height) { Resize(Width, height); }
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
    // Byte distance from one row to the next; 0 below two rows.
    int32_t Stride() const { return Height < 2 ? 0 : Width * 2; }

    // Fills with colour after the board's brightness, clipped to the board.
    void FillRect(const TRect& rect, TColor colour);
    // 1:1 copy of 16-bit pixels with the blit clipping.
    void CopyFromBoard(int32_t x, int32_t y, const TTesselBoard& source, const TRect& sourceRect);

    // The sheet blitters. Each first brings the sheet's brightness to the board's (its
    // derived palette is rebuilt only when they differ).
    void Draw(int32_t x, int32_t y, TTesselSheet& sheet, const TRect& sourceRect);
    void StretchDraw(const TRect& destRect, TTesselSheet& sheet, const TRect& sourceRect);
    void ZoomDraw(int32_t cx, int32_t cy, TTesselSheet& sheet, const TRect& sourceRect, int32_t halfW, int32_t halfH,
        double zoom);
    // Positive angles turn clockwise on screen; 64 is a quarter turn.
    void RotateDraw(int32_t cx, int32_t cy, TTesselSheet& sheet, const TRect& sourceRect, int32_t halfW,
        int32_t halfH, uint8_t angle, double zoom);
    // Each row shifted sideways along a sine of the given period in source rows.
    void WaveDraw(int32_t cx, int32_t cy, TTesselSheet& sheet, const TRect& sourceRect, int32_t halfW, int32_t halfH,
        int32_t amplitude, int32_t period, uint8_t phase, double zoom);

    // Per cent applied to everything drawn afterwards: 0 black, 100 unchanged, 200 white.
    int32_t Brightness = 100;

private:
    void Resize(int32_t width, int32_t height);
    void SyncBrightness(TTesselSheet& sheet) const;

    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint16_t> Pixels;
};

// Clips a scaled blit: the source against its sheet, then the destination against the
// board, both axes; the partner rectangle keeps the proportion. False when nothing is left.
bool ClipScaledBlit(TRect& source, int32_t sheetW, int32_t sheetH, TRect& dest, int32_t boardW, int32_t boardH);
