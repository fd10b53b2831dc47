#include "graphics/TesselBoard.h"

#include <algorithm>
#include <cstring>

void TTesselBoard::SetSize(int32_t width, int32_t height)
{
    if (width == Width && height == Height) {
        Clear();
        return;
    }
    Width = std::max(width, 0);
    Height = std::max(height, 0);
    Pixels.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height), 0);
}

void TTesselBoard::Clear()
{
    std::fill(Pixels.begin(), Pixels.end(), uint16_t{0});
}

void TTesselBoard::CopyFromBoard(int32_t x, int32_t y, const TTesselBoard& source, const TRect& rect)
{
    int32_t sx = rect.Left, sy = rect.Top, w = rect.Width(), h = rect.Height();
    if (!ClipBlit(x, y, sx, sy, w, h, source.Width, source.Height, Width, Height))
        return;
    for (int32_t i = 0; i < h; ++i)
        std::memmove(ScanLine(y + i) + x, source.Bits() + static_cast<size_t>(sy + i) * source.Width + sx,
                     static_cast<size_t>(w) * 2);
}

static void PutPixel(uint16_t& d, uint8_t p, const TTesselSheet& sheet)
{
    if (p == 0 && sheet.Transparent)
        return;
    const uint16_t s = sheet.Palette16[p];
    if (sheet.Opacity >= 255) {
        d = s;
        return;
    }
    const int a = std::max(sheet.Opacity, 0) + 1;
    const int r = (((s >> 11) & 31) * a + ((d >> 11) & 31) * (257 - a)) >> 8;
    const int g = (((s >> 5) & 63) * a + ((d >> 5) & 63) * (257 - a)) >> 8;
    const int b = ((s & 31) * a + (d & 31) * (257 - a)) >> 8;
    d = static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

void TTesselBoard::Draw(int32_t x, int32_t y, TTesselSheet& sheet, const TRect& rect)
{
    int32_t sx = rect.Left, sy = rect.Top, w = rect.Width(), h = rect.Height();
    if (!ClipBlit(x, y, sx, sy, w, h, sheet.Width, sheet.Height, Width, Height))
        return;
    if (sheet.Brightness != Brightness) {
        sheet.Brightness = Brightness;
        sheet.RebuildPalette();
    }
    for (int32_t i = 0; i < h; ++i) {
        const uint8_t* from = sheet.ScanLine(sy + i) + sx;
        uint16_t* to = ScanLine(y + i) + x;
        for (int32_t j = 0; j < w; ++j)
            PutPixel(to[j], from[j], sheet);
    }
}

void TTesselBoard::StretchDraw(const TRect& dest, TTesselSheet& sheet, const TRect& source)
{
    if (dest.Width() == source.Width() && dest.Height() == source.Height()) {
        Draw(dest.Left, dest.Top, sheet, source);
        return;
    }
    if (dest.Width() <= 0 || dest.Height() <= 0 || source.Width() <= 0 || source.Height() <= 0)
        return;
    if (sheet.Brightness != Brightness) {
        sheet.Brightness = Brightness;
        sheet.RebuildPalette();
    }
    for (int32_t Y = std::max(dest.Top, 0); Y < std::min(dest.Bottom, Height); ++Y) {
        const int32_t sy = source.Top + (Y - dest.Top) * source.Height() / dest.Height();
        if (sy < 0 || sy >= sheet.Height)
            continue;
        for (int32_t X = std::max(dest.Left, 0); X < std::min(dest.Right, Width); ++X) {
            const int32_t sx = source.Left + (X - dest.Left) * source.Width() / dest.Width();
            if (sx >= 0 && sx < sheet.Width)
                PutPixel(ScanLine(Y)[X], sheet.ScanLine(sy)[sx], sheet);
        }
    }
}
