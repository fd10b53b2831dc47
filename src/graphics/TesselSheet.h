// Sheets: 8-bit indexed pictures with a 256-colour palette and the derived table of
// RGB565 colours that the board's blitters draw. Tone, saturation, flash and brightness
// change only that table, never the pixels; it is rebuilt when one of its inputs changes,
// never per draw.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "graphics/TesselBitmap.h"
#include "platform/Host.h"

using TRect = platform::TRect;

class TTesselSheet;

// One of the two colour effects of a sheet: a tone per channel and for the saturation in
// per cent (100 neutral), and a flash colour in 5-bit units with its strength in 32nds.
class TTesselColorControl {
public:
    explicit TTesselColorControl(TTesselSheet& sheet) : Sheet(sheet) {}

    // Each setter stores the values only when they differ from the stored ones, and then,
    // when update holds, rebuilds the owner's derived palette.
    void Reset(bool update);
    void SetTone(int32_t red, int32_t green, int32_t blue, int32_t gray, bool update);
    void SetFlash(int32_t red, int32_t green, int32_t blue, int32_t level, bool update);
    void SetAll(int32_t toneRed, int32_t toneGreen, int32_t toneBlue, int32_t toneGray, int32_t flashRed,
        int32_t flashGreen, int32_t flashBlue, int32_t flashLevel, bool update);

    TTesselSheet& Sheet;
    int32_t ToneRed = 100, ToneGreen = 100, ToneBlue = 100, ToneGray = 100;
    int32_t FlashRed = 0, FlashGreen = 0, FlashBlue = 0, FlashLevel = 0;
};

class TTesselSheet {
public:
    TTesselSheet();
    TTesselSheet(const TTesselSheet&) = delete;
    TTesselSheet& operator=(const TTesselSheet&) = delete;

    // A different size reallocates zeroed pixels; the same size keeps them.
    void SetSize(int32_t width, int32_t height);
    // Zeroes the pixels, the palette and the derived palette; the size stays.
    void Clear();
    void FreePixels();
    void SetPaletteEntry(int32_t index, uint8_t red, uint8_t green, uint8_t blue);
    void RebuildPalette();
    // Turns the hue of entries 1..255 by degrees (any sign), then rebuilds.
    void RotateHue(int32_t degrees);

    TRect BoundsRect() const { return {0, 0, Width, Height}; }
    uint8_t* ScanLine(int32_t y) { return Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Width); }
    const uint8_t* ScanLine(int32_t y) const
    {
        return Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Width);
    }

    // Copies an 8-bit palette picture from (originX, originY) of the bitmap; anything else
    // raises EInvalidGraphic.
    void LoadFromBitmap(const TBitmap& bitmap, int32_t originX, int32_t originY);
    // Clears, then loads the picture file; errors propagate only when raiseErrors holds,
    // otherwise the sheet stays cleared.
    void LoadFromFileAt(const std::string& fileName, int32_t originX, int32_t originY, bool raiseErrors);
    void LoadFromFile(const std::string& fileName, bool raiseErrors) { LoadFromFileAt(fileName, 0, 0, raiseErrors); }
    // The same from a picture built into the executable: a Windows bitmap, or an XYZ1 one.
    void LoadFromResource(const std::string& resourceName, bool raiseErrors);
    void LoadFromXyzResource(const std::string& resourceName, bool raiseErrors);

    void MirrorHorizontal();
    // The rectangles must lie inside the sheet.
    bool RectsEqual(const TRect& rect1, const TRect& rect2) const;
    bool RectIsEmpty(const TRect& rect) const;
    bool RectIsFull(const TRect& rect) const;
    // Clipped to the sheet.
    void FillRect(const TRect& rect, uint8_t index);
    // Copies with the board's clipping; a transparent source keeps the destination under
    // its index-0 pixels.
    void CopyFrom(int32_t x, int32_t y, const TTesselSheet& source, const TRect& sourceRect);

    // Counts the rebuilds of Palette16, so that a holder of derived colours sees a change.
    uint32_t PaletteVersion() const { return Version; }

    std::vector<uint8_t> Pixels;
    std::array<TPaletteEntry, 256> Palette{};
    std::array<uint16_t, 256> Palette16{};
    int32_t Width = 0;
    int32_t Height = 0;
    bool Transparent = false;
    int32_t Opacity = 255;
    bool AutoSize = false;
    std::unique_ptr<TTesselColorControl> Control1;
    std::unique_ptr<TTesselColorControl> Control2;
    int32_t Brightness = 100;

private:
    void LoadWith(bool raiseErrors, const std::function<void(TBitmap&)>& load);

    uint32_t Version = 0;
};

// Loads any supported picture file, picked by its first four bytes: PNG, XYZ1, or else a
// Windows bitmap. An empty result raises EInvalidGraphic.
void LoadImageFile(TBitmap& bitmap, const std::string& fileName);
// The same from bytes in memory.
void LoadImageBytes(TBitmap& bitmap, std::span<const uint8_t> bytes);

// Clips a 1:1 blit of w x h from (sx, sy) of a source of sourceW x sourceH to (dx, dy) of
// a destination of destW x destH: the source span first, then the destination span, per
// axis. False when nothing is left to draw.
bool ClipBlit(int32_t& sx, int32_t& sy, int32_t& dx, int32_t& dy, int32_t& w, int32_t& h, int32_t sourceW,
    int32_t sourceH, int32_t destW, int32_t destH);
// Clips a rectangle to (0, 0, width, height); false when it ends up empty.
bool ClipRect(TRect& rect, int32_t width, int32_t height);
