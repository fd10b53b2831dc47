// The in-memory picture every reader fills and every writer takes: a palette picture
// (4 or 8 bits, one index a byte) or a 24-bit picture (blue, green, red a pixel), rows
// top to bottom, no padding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/SysUtils.h"

// A picture that cannot be read or used.
class EInvalidGraphic : public Exception {
public:
    explicit EInvalidGraphic(const std::string& message) : Exception(message) {}
};

// The texts of the generic picture errors.
inline constexpr const char* SInvalidBitmap = "Bitmap image is not valid";
inline constexpr const char* SInvalidPixelFormat = "Invalid pixel format";

// Pictures wider or taller than this, or with more pixels in all, are refused before
// anything is allocated; the largest pictures of a game are a few thousand pixels a side.
inline constexpr int32_t MaxPictureSide = 8192;
inline constexpr int64_t MaxPicturePixels = 16 * 1024 * 1024;
bool PictureSizeAllowed(int64_t width, int64_t height);

enum TPixelFormat : uint8_t { pfDevice, pf4bit, pf8bit, pf24bit };

struct TPaletteEntry {
    uint8_t Red = 0, Green = 0, Blue = 0, Flags = 0;
    bool operator==(const TPaletteEntry&) const = default;
};

class TBitmap {
public:
    // Allocates zeroed pixels; the size must be allowed (PictureSizeAllowed).
    void SetFormat(TPixelFormat format, int32_t width, int32_t height);
    bool Empty() const { return Width <= 0 || Height <= 0; }
    size_t RowBytes() const { return static_cast<size_t>(Width) * (PixelFormat == pf24bit ? 3 : 1); }
    uint8_t* ScanLine(int32_t y) { return Pixels.data() + static_cast<size_t>(y) * RowBytes(); }
    const uint8_t* ScanLine(int32_t y) const { return Pixels.data() + static_cast<size_t>(y) * RowBytes(); }

    TPixelFormat PixelFormat = pfDevice;
    int32_t Width = 0;
    int32_t Height = 0;
    std::array<TPaletteEntry, 256> Palette{};
    std::vector<uint8_t> Pixels;
};
