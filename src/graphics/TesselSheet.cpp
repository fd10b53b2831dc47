/*
 * Keeps 8-bit indexed pixels beside two palettes: Palette holds the source colours, and
 * RebuildPalette derives the RGB565 table Palette16 from it, both colour controls and Brightness.
 * Loading decodes into a temporary TBitmap, and LoadFromBitmap then copies indices and palette and
 * rebuilds. Sheet-to-sheet copies, fills and comparisons work on indices alone and go through
 * ClipRect or ClipBlit before touching pixels. Writing Palette or Brightness directly leaves
 * Palette16 stale until RebuildPalette runs; Version lets holders of derived colours notice the
 * change.
 */
#include "graphics/TesselSheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/Stream.h"
#include "graphics/TesselBmp.h"
#include "graphics/TesselPng.h"
#include "graphics/TesselResources.h"
#include "graphics/TesselXyz.h"

// --- colour controls ---

void TTesselColorControl::Reset(bool update)
{
    SetAll(100, 100, 100, 100, 0, 0, 0, 0, update);
}

void TTesselColorControl::SetTone(int32_t red, int32_t green, int32_t blue, int32_t gray, bool update)
{
    SetAll(red, green, blue, gray, FlashRed, FlashGreen, FlashBlue, FlashLevel, update);
}

void TTesselColorControl::SetFlash(int32_t red, int32_t green, int32_t blue, int32_t level, bool update)
{
    SetAll(ToneRed, ToneGreen, ToneBlue, ToneGray, red, green, blue, level, update);
}

void TTesselColorControl::SetAll(int32_t toneRed, int32_t toneGreen, int32_t toneBlue, int32_t toneGray,
    int32_t flashRed, int32_t flashGreen, int32_t flashBlue, int32_t flashLevel, bool update)
{
    // Values stored earlier with update false are not applied by repeating the call with update
    // true, because it returns here; the sheet's RebuildPalette has to be called instead.
    if (toneRed == ToneRed && toneGreen == ToneGreen && toneBlue == ToneBlue && toneGray == ToneGray &&
        flashRed == FlashRed && flashGreen == FlashGreen && flashBlue == FlashBlue && flashLevel == FlashLevel)
        return;
    ToneRed = toneRed;
    ToneGreen = toneGreen;
    ToneBlue = toneBlue;
    ToneGray = toneGray;
    FlashRed = flashRed;
    FlashGreen = flashGreen;
    FlashBlue = flashBlue;
    FlashLevel = flashLevel;
    if (update)
        Sheet.RebuildPalette();
}

// --- sheet ---

TTesselSheet::TTesselSheet()
    : Control1(std::make_unique<TTesselColorControl>(*this)), Control2(std::make_unique<TTesselColorControl>(*this))
{
}

void TTesselSheet::SetSize(int32_t width, int32_t height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == Width && height == Height)
        return;
    Width = width;
    Height = height;
    // Rows are packed without padding, as ScanLine relies on: row y begins at y * Width.
    Pixels.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height), 0);
}

void TTesselSheet::Clear()
{
    std::fill(Pixels.begin(), Pixels.end(), uint8_t{0});
    Palette.fill({});
    Palette16.fill(0);
    ++Version;
}

void TTesselSheet::FreePixels()
{
    // clear() alone keeps the capacity, so shrink_to_fit asks for the memory back; both palettes
    // stay.
    Pixels.clear();
    Pixels.shrink_to_fit();
    Width = 0;
    Height = 0;
}

void TTesselSheet::SetPaletteEntry(int32_t index, uint8_t red, uint8_t green, uint8_t blue)
{
    // An index outside 0..255 is ignored. Palette16 keeps the old colour until RebuildPalette
    // runs, so a batch of entries needs just one rebuild.
    if (index < 0 || index > 255)
        return;
    Palette[index].Red = red;
    Palette[index].Green = green;
    Palette[index].Blue = blue;
}

namespace {

int32_t ClampInt(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}

// Moves channel c (maximum m) towards m for t above 100, towards 0 below.
int32_t ApplyTone(int32_t c, int32_t m, int32_t t)
{
    // With m = 31, c = 10 becomes 10 + 21 * 50 / 100 = 20 at t = 150, and 10 * 50 / 100 = 5 at t =
    // 50.
    if (t > 100)
        return c + (m - c) * (t - 100) / 100;
    if (t < 100)
        return c * t / 100;
    return c;
}

// Follows the same two straight lines as ApplyTone, but b arrives unclamped, so the result can
// pass m or turn negative; RebuildPalette clamps it when packing.
int32_t ApplyBrightness(int32_t c, int32_t m, int32_t b)
{
    if (b < 100)
        return b * c / 100;
    if (b > 100)
        return c + (b - 100) * (m - c) / 100;
    return c;
}

}  // namespace

// Applies saturation, then tone, then the two flashes, then brightness, so brightness dims a flash
// too; another order would give other colours.
void TTesselSheet::RebuildPalette()
{
    const TTesselColorControl& c1 = *Control1;
    const TTesselColorControl& c2 = *Control2;
    // Two neutral controls give 100 + 100 - 100 = 100, and 150 with 80 gives 130. The clamp to
    // 0..200 keeps ApplyTone within a channel's range.
    const int32_t tR = ClampInt(c1.ToneRed + c2.ToneRed - 100, 0, 200);
    const int32_t tG = ClampInt(c1.ToneGreen + c2.ToneGreen - 100, 0, 200);
    const int32_t tB = ClampInt(c1.ToneBlue + c2.ToneBlue - 100, 0, 200);
    const int32_t tGray = ClampInt(c1.ToneGray + c2.ToneGray - 100, 0, 200);
    const TTesselColorControl* flashes[2] = {&c1, &c2};

    for (int i = 0; i < 256; ++i) {
        int32_t r = Palette[i].Red >> 3;
        int32_t g = Palette[i].Green >> 2;
        int32_t b = Palette[i].Blue >> 3;

        // Grey level on the 5-bit scale. Green runs to 63, so its factor 3 weighs like 6 in 10:
        // white gives (93 + 189 + 31) / 10 = 31. At tGray 0 it becomes 31, 2 * 31 = 62 and 31.
        const int32_t l = (3 * r + 3 * g + b) / 10;
        if (tGray < 100) {
            r = ((100 - tGray) * l + tGray * r) / 100;
            g = ((100 - tGray) * 2 * l + tGray * g) / 100;
            b = ((100 - tGray) * l + tGray * b) / 100;
        } else if (tGray > 100) {
            // These lie three times as far from the grey as the original: r = 20 with l = 15 gives
            // 60 - 30 = 30, and tGray 150 mixes the two evenly to 25. They can leave the channel's
            // range, hence the clamps.
            const int32_t r2 = 3 * r - 2 * l, g2 = 3 * g - 4 * l, b2 = 3 * b - 2 * l;
            r = ClampInt(((200 - tGray) * r + (tGray - 100) * r2) / 100, 0, 31);
            g = ClampInt(((200 - tGray) * g + (tGray - 100) * g2) / 100, 0, 63);
            b = ClampInt(((200 - tGray) * b + (tGray - 100) * b2) / 100, 0, 31);
        }

        r = ApplyTone(r, 31, tR);
        g = ApplyTone(g, 63, tG);
        b = ApplyTone(b, 31, tB);

        for (const TTesselColorControl* c : flashes) {
            const int32_t f = c->FlashLevel;
            if (f > 0) {
                // Level 32 replaces the colour and level 8 mixes in a quarter: FlashRed 31 over r
                // = 0 gives 8 * 31 / 32 = 7. Green is doubled to reach the 6-bit scale, and the
                // second control's flash lies over the first's result.
                r = (f * c->FlashRed + (32 - f) * r) / 32;
                g = (f * 2 * c->FlashGreen + (32 - f) * g) / 32;
                b = (f * c->FlashBlue + (32 - f) * b) / 32;
            }
        }

        r = ApplyBrightness(r, 31, Brightness);
        g = ApplyBrightness(g, 63, Brightness);
        b = ApplyBrightness(b, 31, Brightness);

        // Only values outside their documented ranges (a flash level above 32, a
        // brightness above 200) leave a channel's range; keep them from spilling.
        Palette16[i] = static_cast<uint16_t>((ClampInt(r, 0, 31) << 11) | (ClampInt(g, 0, 63) << 5) | ClampInt(b, 0, 31));
    }
    ++Version;
}

namespace {

struct THsv {
    double H;
    int32_t S;
    int32_t V;
};

// Gives the hue in degrees from 0 to below 360, and saturation and value in 0..255. For (255, 128,
// 0), s and v are 255 and h is 60 * 128 / 255, about 30.1.
THsv RgbToHsv(int32_t r, int32_t g, int32_t b)
{
    const int32_t v = std::max({r, g, b});
    const int32_t delta = v - std::min({r, g, b});
    const int32_t s = v == 0 ? 0 : delta * 255 / v;
    double h = 0;
    // For 8-bit input a nonzero delta makes s at least 255 / 255 = 1, so the divisions below never
    // see a delta of 0; greys keep hue 0.
    if (s != 0) {
        if (r == v)
            h = 60.0 * (g - b) / delta;
        else if (g == v)
            h = 60.0 * (2.0 + static_cast<double>(b - r) / delta);
        else
            h = 60.0 * (4.0 + static_cast<double>(r - g) / delta);
        // Reds with more blue than green come out negative: (255, 0, 128) gives about -30.1, which
        // becomes 329.9.
        if (h < 0)
            h += 360.0;
    }
    return {h, s, v};
}

uint8_t ToByte(double value)
{
    return static_cast<uint8_t>(std::clamp(std::nearbyint(value), 0.0, 255.0));
}

// Needs h from 0 to below 360. Here x is the distance between the largest and smallest channel, m
// the smallest, and d places the middle one. For h = 30 and s = v = 255, sector is 0.5, d rounds
// to 128 and the result is (255, 128, 0).
void HsvToRgb(double h, int32_t s, int32_t v, TPaletteEntry& out)
{
    double r = v, g = v, b = v;
    if (s > 0) {
        const double x = static_cast<double>(v) * s / 255.0;
        const double m = v - x;
        const double sector = h / 60.0;
        const int i = static_cast<int>(std::trunc(sector));
        const double d = std::nearbyint((sector - std::trunc(sector)) * x);
        switch (i) {
            case 0: r = v, g = m + d, b = m; break;
            case 1: r = v - d, g = v, b = m; break;
            case 2: r = m, g = v, b = m + d; break;
            case 3: r = m, g = v - d, b = v; break;
            case 4: r = m + d, g = m, b = v; break;
            case 5: r = v, g = m, b = v - d; break;
            default: break;
        }
    }
    out.Red = ToByte(r);
    out.Green = ToByte(g);
    out.Blue = ToByte(b);
}

}  // namespace

// Rewrites Palette itself with hues rounded to whole degrees, so turning back by the same angle
// need not restore the old colours. Entry 0 is left out, the index CopyFrom skips for a
// transparent source. Greys do not change, as their saturation is 0.
void TTesselSheet::RotateHue(int32_t degrees)
{
    if (degrees != 0) {
        for (int i = 1; i < 256; ++i) {
            TPaletteEntry& e = Palette[i];
            const THsv hsv = RgbToHsv(e.Red, e.Green, e.Blue);
            // A turn by -n degrees is the turn by 360 - n: the hue stays in 0..359.
            int64_t h = static_cast<int64_t>(std::nearbyint(hsv.H + degrees)) % 360;
            if (h < 0)
                h += 360;
            HsvToRgb(static_cast<double>(h), hsv.S, hsv.V, e);
        }
    }
    RebuildPalette();
}

void TTesselSheet::LoadFromBitmap(const TBitmap& bitmap, int32_t originX, int32_t originY)
{
    if (bitmap.PixelFormat != pf8bit)
        throw EInvalidGraphic(SInvalidPixelFormat);
    if (AutoSize)
        SetSize(bitmap.Width, bitmap.Height);
    // A negative origin copies no pixels, yet the palette is still taken. An origin beyond the
    // bitmap makes cols or rows negative and copies nothing. With a 320 wide bitmap, originX 200
    // and a 160 wide sheet, 120 columns are copied and the other 40 keep their contents.
    if (originX >= 0 && originY >= 0) {
        const int32_t cols = std::min(bitmap.Width - originX, Width);
        const int32_t rows = std::min(bitmap.Height - originY, Height);
        for (int32_t i = 0; i < rows && cols > 0; ++i)
            std::memcpy(ScanLine(i), bitmap.ScanLine(originY + i) + originX, static_cast<size_t>(cols));
    }
    for (int i = 0; i < 256; ++i)
        Palette[i] = bitmap.Palette[i];
    RebuildPalette();
}

// The loader fills a temporary bitmap, so the sheet changes only once decoding has succeeded. The
// catch wipes anything LoadFromBitmap had begun, and the bare throw passes on the original
// exception with its type.
void TTesselSheet::LoadWith(bool raiseErrors, const std::function<void(TBitmap&)>& load)
{
    try {
        TBitmap bitmap;
        load(bitmap);
        if (bitmap.Empty())
            throw EInvalidGraphic(SInvalidBitmap);
        LoadFromBitmap(bitmap, 0, 0);
    } catch (const std::exception&) {
        Clear();
        if (raiseErrors)
            throw;
    }
}

void TTesselSheet::LoadFromFileAt(const std::string& fileName, int32_t originX, int32_t originY, bool raiseErrors)
{
    // Clearing comes before the name test, so an empty name gives a blank sheet and no error, even
    // when raiseErrors holds.
    Clear();
    if (fileName.empty())
        return;
    try {
        TBitmap bitmap;
        LoadImageFile(bitmap, fileName);
        LoadFromBitmap(bitmap, originX, originY);
    } catch (const std::exception&) {
        Clear();
        if (raiseErrors)
            throw;
    }
}

void TTesselSheet::LoadFromResource(const std::string& resourceName, bool raiseErrors)
{
    Clear();
    // The resource is looked up inside the callback, so a missing one obeys raiseErrors just as a
    // decoding error does.
    LoadWith(raiseErrors, [&](TBitmap& bitmap) {
        TMemoryStream stream = ResourceStream(resourceName, ResourceTypeBitmap);
        LoadBmpFromStream(bitmap, stream);
    });
}

void TTesselSheet::LoadFromXyzResource(const std::string& resourceName, bool raiseErrors)
{
    Clear();
    LoadWith(raiseErrors, [&](TBitmap& bitmap) {
        TMemoryStream stream = ResourceStream(resourceName, ResourceTypeXyz);
        LoadXyzFromStream(bitmap, stream);
    });
}

void TTesselSheet::MirrorHorizontal()
{
    for (int32_t y = 0; y < Height; ++y)
        std::reverse(ScanLine(y), ScanLine(y) + Width);
}

bool TTesselSheet::RectsEqual(const TRect& rect1, const TRect& rect2) const
{
    if (rect1.Width() != rect2.Width() || rect1.Height() != rect2.Height())
        return false;
    // Equal sizes without area match without reading a pixel, wherever they lie.
    if (rect1.Height() <= 0 || rect1.Width() <= 0)
        return true;
    // Callers pass rectangles inside the sheet; anything else compares unequal rather
    // than reading outside the pixels.
    TRect a = rect1, b = rect2;
    // Clipping must leave both rectangles unchanged, which proves that they lie wholly inside.
    if (!ClipRect(a, Width, Height) || !ClipRect(b, Width, Height) || !(a == rect1) || !(b == rect2))
        return false;
    for (int32_t i = 0; i < rect1.Height(); ++i)
        if (std::memcmp(ScanLine(rect1.Top + i) + rect1.Left, ScanLine(rect2.Top + i) + rect2.Left,
                static_cast<size_t>(rect1.Width())) != 0)
            return false;
    return true;
}

namespace {

// True when every pixel of the rectangle (clipped to the sheet) is index 0, or none is.
bool AllPixels(const TTesselSheet& sheet, const TRect& rect, bool zero)
{
    TRect r = rect;
    // With no pixel inside the sheet nothing can contradict either question, so RectIsEmpty and
    // RectIsFull both answer true.
    if (!ClipRect(r, sheet.Width, sheet.Height))
        return true;
    for (int32_t y = r.Top; y < r.Bottom; ++y) {
        const uint8_t* row = sheet.ScanLine(y);
        for (int32_t x = r.Left; x < r.Right; ++x)
            if ((row[x] == 0) != zero)
                return false;
    }
    return true;
}

}  // namespace

bool TTesselSheet::RectIsEmpty(const TRect& rect) const
{
    return AllPixels(*this, rect, true);
}

bool TTesselSheet::RectIsFull(const TRect& rect) const
{
    return AllPixels(*this, rect, false);
}

void TTesselSheet::FillRect(const TRect& rect, uint8_t index)
{
    TRect r = rect;
    if (!ClipRect(r, Width, Height))
        return;
    for (int32_t y = r.Top; y < r.Bottom; ++y)
        std::memset(ScanLine(y) + r.Left, index, static_cast<size_t>(r.Width()));
}

void TTesselSheet::CopyFrom(int32_t x, int32_t y, const TTesselSheet& source, const TRect& sourceRect)
{
    int32_t sx = sourceRect.Left, sy = sourceRect.Top, w = sourceRect.Width(), h = sourceRect.Height();
    // Clipping moves both starting points and the size together, so the row pointers below stay
    // inside both sheets.
    if (!ClipBlit(sx, sy, x, y, w, h, source.Width, source.Height, Width, Height))
        return;
    // A copy within one sheet runs against the direction of the overlap.
    const bool upwards = &source == this && y > sy;
    const bool leftwards = &source == this && x > sx;
    for (int32_t k = 0; k < h; ++k) {
        // Moving rows 0..3 down by one within a sheet writes row 4 first, then 3, 2 and 1, so each
        // source row is read before it is overwritten.
        const int32_t i = upwards ? h - 1 - k : k;
        const uint8_t* src = source.ScanLine(sy + i) + sx;
        uint8_t* dst = ScanLine(y + i) + x;
        if (!source.Transparent) {
            // memmove copes with source and destination overlapping within one row.
            std::memmove(dst, src, static_cast<size_t>(w));
        } else if (leftwards) {
            // The pixel loop has no such protection, so a shift to the right must start at the
            // right end, or it would read pixels it has just written.
            for (int32_t j = w - 1; j >= 0; --j)
                if (src[j] != 0)
                    dst[j] = src[j];
        } else {
            for (int32_t j = 0; j < w; ++j)
                if (src[j] != 0)
                    dst[j] = src[j];
        }
    }
}

// --- clipping ---

namespace {

// One axis of a 1:1 blit: the span (s, n) against 0..limit, moving the partner start o.
void ClipBlitSpan(int64_t& s, int64_t& n, int64_t& o, int64_t limit)
{
    // Starting at s = -5 with n = 20 and o = 10 leaves s = 0, n = 15 and o = 15. Here n may end up
    // zero or negative, which the caller tests.
    if (s < 0) {
        n += s;
        o -= s;
        s = 0;
    }
    if (s + n > limit)
        n = limit - s;
}

}  // namespace

bool ClipBlit(int32_t& sx, int32_t& sy, int32_t& dx, int32_t& dy, int32_t& w, int32_t& h, int32_t sourceW,
    int32_t sourceH, int32_t destW, int32_t destH)
{
    // 64-bit copies keep the sums and differences of extreme 32-bit coordinates from overflowing.
    int64_t s = sx, d = dx, n = w;
    ClipBlitSpan(s, n, d, sourceW);
    // The roles swap for the destination. Raising s here shrinks n by the same amount, so the
    // source span stays within its limit: s = 0, d = -8, n = 32 becomes s = 8, d = 0, n = 24.
    ClipBlitSpan(d, n, s, destW);
    if (n <= 0)
        return false;
    int64_t t = sy, e = dy, m = h;
    ClipBlitSpan(t, m, e, sourceH);
    ClipBlitSpan(e, m, t, destH);
    if (m <= 0)
        return false;
    // Written only after both axes have passed, so a false result leaves the caller's values as
    // they were.
    sx = static_cast<int32_t>(s);
    dx = static_cast<int32_t>(d);
    w = static_cast<int32_t>(n);
    sy = static_cast<int32_t>(t);
    dy = static_cast<int32_t>(e);
    h = static_cast<int32_t>(m);
    return true;
}

bool ClipRect(TRect& rect, int32_t width, int32_t height)
{
    // Unlike ClipBlit, this changes the rectangle even when it returns false, so callers that
    // still need the original pass a copy.
    rect.Left = std::max(rect.Left, 0);
    rect.Top = std::max(rect.Top, 0);
    rect.Right = std::min(rect.Right, width);
    rect.Bottom = std::min(rect.Bottom, height);
    return rect.Right > rect.Left && rect.Bottom > rect.Top;
}

// --- picture loader ---

namespace {

void LoadImageStream(TBitmap& bitmap, TMemoryStream& stream)
{
    if (stream.Size() < 4)
        TMemoryStream::ThrowReadError();
    // The signature is peeked at through Data(), which does not consume it; the chosen loader
    // still has to read it from the stream's position.
    const uint8_t* b = stream.Data();
    if (b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G')
        LoadPngFromStream(bitmap, stream);
    else if (b[0] == 'X' && b[1] == 'Y' && b[2] == 'Z' && b[3] == '1')
        LoadXyzFromStream(bitmap, stream);
    else
        LoadBmpFromStream(bitmap, stream);
    if (bitmap.Empty())
        throw EInvalidGraphic(SInvalidBitmap);
}

}  // namespace

void LoadImageBytes(TBitmap& bitmap, std::span<const uint8_t> bytes)
{
    TMemoryStream stream(bytes.data(), bytes.size());
    LoadImageStream(bitmap, stream);
}

void LoadImageFile(TBitmap& bitmap, const std::string& fileName)
{
    // Reading and decoding both run inside the callback, so an error from either passes through
    // LoadingFile.
    LoadingFile(platform::ShownPath(fileName), [&] {
        TMemoryStream stream;
        stream.LoadFromFile(fileName, platform::filecap::Picture);
        LoadImageStream(bitmap, stream);
    });
}
