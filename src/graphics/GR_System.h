// The system graphic: the window skin, cursor, arrows, text colours, timer digits and icons
// of the "System" picture, the gauges, battle cursors and digits of "System2", the frame
// overlay of "Frame", and the text renderer with its 52 extra glyphs ("EXFONT").
#pragma once

#include <cstdint>
#include <string>

#include "graphics/TesselSheet.h"

class TTesselBoard;

struct TRgbColor {
    uint8_t Red = 0, Green = 0, Blue = 0;
    bool operator==(const TRgbColor&) const = default;
};

class TQenSystemGraphic {
public:
    TQenSystemGraphic();

    // Loads the pictures found under "System", "System2" and "Frame"; the frame only when
    // its name is given. A picture that cannot be read raises.
    void LoadGraphics(const std::string& systemName, const std::string& system2Name, const std::string& frameName);
    TRgbColor GetBackgroundColor() const;
    void SetFont(int32_t role);

    // Into 8-bit sheets.
    void DrawWindow(TTesselSheet& dest, int32_t x, int32_t y, int32_t width, int32_t height);
    void DrawWindowBackground(TTesselSheet& dest, int32_t x, int32_t y, int32_t width, int32_t height);
    void DrawWindowFrame(TTesselSheet& dest, int32_t x, int32_t y, int32_t width, int32_t height);
    void DrawCursor(TTesselSheet& dest, const TRect& rect, int32_t frame);
    void DrawText(TTesselSheet& dest, int32_t x, int32_t y, const std::string& text, int32_t colour);

    // Onto the screen board.
    void DrawUpArrow(int32_t x, int32_t y);
    void DrawDownArrow(int32_t x, int32_t y);
    void DrawTimer(int32_t x, int32_t y, int32_t frames);
    void DrawIcon(int32_t x, int32_t y, int32_t column, int32_t row);
    void DrawShadow(int32_t x, int32_t y, int32_t strength);
    void DrawGauge(int32_t x, int32_t y, int32_t length, int32_t kind);
    void DrawTranslucentGauge(int32_t x, int32_t y, int32_t length, int32_t kind);
    void DrawTargetCursor(int32_t x, int32_t y, int32_t counter);
    void DrawActorCursor(int32_t x, int32_t y, int32_t counter);
    void DrawNumber(int32_t x, int32_t y, int32_t number);
    void DrawFrameOverlay();

    TTesselSheet SystemSheet;
    TTesselSheet ExtraGlyphs;
    // 0: the window background is stretched; otherwise tiled.
    int32_t WallpaperStyle = 0;
    int32_t FontRole = 0;
    TTesselSheet System2Sheet;
    TTesselSheet GaugeStrip;
    TTesselSheet FrameSheet;
    // The code page of texts, read at creation.
    int CodePage = 1252;
    // The board that screen drawing goes to; the display component's when not set.
    TTesselBoard* Screen = nullptr;

private:
    TTesselBoard& Board();
    uint8_t SystemPixel(int32_t x, int32_t y) const;
    static void DrawFrameTiles(TTesselSheet& dest, const TTesselSheet& source, int32_t bx, int32_t by, int32_t x,
                               int32_t y, int32_t width, int32_t height);
    void DrawBattleCursor(int32_t x, int32_t y, int32_t counter, int32_t row);
    bool FrameLoaded = false;
};

// The system state's instance, which every window and scene draws with.
extern TQenSystemGraphic* SystemGraphic;
