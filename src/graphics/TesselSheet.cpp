#include "graphics/TesselSheet.h"

#include <algorithm>
#include <cstring>

#include "data/SysUtils.h"

void TTesselSheet::SetSize(int32_t width, int32_t height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == Width && height == Height)
        return;
    Width = width;
    Height = height;
    Pixels.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height), 0);
}

void TTesselSheet::Clear()
{
    std::fill(Pixels.begin(), Pixels.end(), uint8_t{0});
    Palette.fill({});
    Palette16.fill(0);
}

void TTesselSheet::FreePixels()
{
    Pixels.clear();
    Pixels.shrink_to_fit();
    Width = Height = 0;
}

void TTesselSheet::SetPaletteEntry(int index, uint8_t red, uint8_t green, uint8_t blue)
{
    Palette[static_cast<size_t>(index & 255)] = {red, green, blue, 0};
}

void TTesselSheet::RebuildPalette()
{
    for (size_t i = 0; i < 256; ++i) {
        int r = Palette[i].Red >> 3, g = Palette[i].Green >> 2, b = Palette[i].Blue >> 3;
        if (Brightness < 100) {
            r = Brightness * r / 100;
            g = Brightness * g / 100;
            b = Brightness * b / 100;
        } else if (Brightness > 100) {
            r += (Brightness - 100) * (31 - r) / 100;
            g += (Brightness - 100) * (63 - g) / 100;
            b += (Brightness - 100) * (31 - b) / 100;
        }
        Palette16[i] = static_cast<uint16_t>((r << 11) | (g << 5) | b);
    }
}

void TTesselSheet::FillRect(const TRect& rect, uint8_t index)
{
    const int32_t left = std::max(rect.Left, 0), top = std::max(rect.Top, 0);
    const int32_t right = std::min(rect.Right, Width), bottom = std::min(rect.Bottom, Height);
    for (int32_t y = top; y < bottom; ++y)
        if (right > left)
            std::memset(ScanLine(y) + left, index, static_cast<size_t>(right - left));
}

static bool ClipSpan(int32_t& d, int32_t& s, int32_t& n, int32_t sLimit, int32_t dLimit)
{
    if (s < 0) {
        n += s;
        d -= s;
        s = 0;
    }
    if (s + n > sLimit)
        n = sLimit - s;
    if (d < 0) {
        n += d;
        s -= d;
        d = 0;
    }
    if (d + n > dLimit)
        n = dLimit - d;
    return n > 0;
}

bool ClipBlit(int32_t& dx, int32_t& dy, int32_t& sx, int32_t& sy, int32_t& w, int32_t& h, int32_t sw, int32_t sh,
              int32_t dw, int32_t dh)
{
    return ClipSpan(dx, sx, w, sw, dw) && ClipSpan(dy, sy, h, sh, dh);
}

void TTesselSheet::CopyFrom(int32_t x, int32_t y, const TTesselSheet& source, const TRect& rect)
{
    int32_t sx = rect.Left, sy = rect.Top, w = rect.Width(), h = rect.Height();
    if (!ClipBlit(x, y, sx, sy, w, h, source.Width, source.Height, Width, Height))
        return;
    for (int32_t i = 0; i < h; ++i) {
        const uint8_t* from = source.ScanLine(sy + i) + sx;
        uint8_t* to = ScanLine(y + i) + x;
        if (!source.Transparent) {
            std::memcpy(to, from, static_cast<size_t>(w));
            continue;
        }
        for (int32_t j = 0; j < w; ++j)
            if (from[j])
                to[j] = from[j];
    }
}

void TTesselSheet::LoadFromFile(const std::string& fileName, bool raiseErrors)
{
    LoadFromFileAt(fileName, 0, 0, raiseErrors);
}

void TTesselSheet::LoadFromFileAt(const std::string& fileName, int32_t, int32_t, bool raiseErrors)
{
    std::fill(Pixels.begin(), Pixels.end(), uint8_t{0});
    Palette.fill({});
    if (raiseErrors && !fileName.empty())
        throw Exception("Cannot load picture " + fileName);
    RebuildPalette();
}
