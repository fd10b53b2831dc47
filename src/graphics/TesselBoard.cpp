#include "graphics/TesselBoard.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphics/TesselSheet.h"

namespace {

std::array<double, 256> MakeTable(double (*fn)(double))
{
    std::array<double, 256> table{};
    // Entry i is fn(i x pi / 128) as computed: the quarter turns' near-zeros (about 1e-16)
    // stay, since rotated pictures sample the pixels that this exact formula gives.
    for (int i = 0; i < 256; ++i)
        table[i] = fn(i * std::numbers::pi / 128.0);
    return table;
}

}  // namespace

const std::array<double, 256> SineTable = MakeTable([](double a) { return std::sin(a); });
const std::array<double, 256> CosineTable = MakeTable([](double a) { return std::cos(a); });

namespace {

// Truncation towards zero of a double that may be out of range (or not a number):
// saturated instead of undefined.
int64_t Trunc64(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9.2e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// Screen coordinates computed from doubles are kept well inside 32 bits, so that
// differences and products of them cannot overflow.
constexpr int64_t CoordLimit = int64_t{1} << 28;

int32_t TruncCoord(double value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(Trunc64(value), -CoordLimit, CoordLimit));
}

int32_t RoundCoord(double value)
{
    return TruncCoord(std::nearbyint(value));
}

// The low 32 bits, as the 16.16 fixed-point steps of the rotation wrap.
uint32_t Wrap32(double value)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(Trunc64(value)));
}

// Blends source colour s over destination d with a = opacity + 1, exactly
// (S x a + D x (257 - a)) shr 8 per channel: red, green and blue sit in 21-bit lanes of
// one word, so one multiply serves all three without carries between them.
inline uint16_t Blend(uint16_t s, uint16_t d, uint32_t a)
{
    const auto spread = [](uint64_t c) { return (c >> 11) | (((c >> 5) & 63) << 21) | ((c & 31) << 42); };
    const uint64_t mix = (spread(s) * a + spread(d) * (257 - a)) >> 8;
    return static_cast<uint16_t>(((mix & 31) << 11) | (((mix >> 21) & 63) << 5) | ((mix >> 42) & 31));
}

#if defined(__SSE2__)
inline __m128i Lookup8(uint64_t s8, const uint16_t* __restrict p)
{
    const auto at = [&](int k) { return static_cast<int16_t>(p[(s8 >> (8 * k)) & 255]); };
    return _mm_set_epi16(at(7), at(6), at(5), at(4), at(3), at(2), at(1), at(0));
}

// Blend for eight pixels in 16-bit lanes: no channel product exceeds 63 x 257.
inline __m128i Blend8(__m128i s, __m128i d, __m128i alpha, __m128i beta)
{
    const __m128i six = _mm_set1_epi16(63), five = _mm_set1_epi16(31);
    const auto mix = [&](__m128i cs, __m128i cd) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(cs, alpha), _mm_mullo_epi16(cd, beta)), 8);
    };
    const __m128i r = mix(_mm_srli_epi16(s, 11), _mm_srli_epi16(d, 11));
    const __m128i g = mix(_mm_and_si128(_mm_srli_epi16(s, 5), six), _mm_and_si128(_mm_srli_epi16(d, 5), six));
    const __m128i b = mix(_mm_and_si128(s, five), _mm_and_si128(d, five));
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b);
}
#endif

// The pixel rule, chosen once per draw: index 0 skipped on transparent sheets, opaque
// copy or blend. Put serves the scaled blitters, Blit the 1:1 ones.
template <bool Transparent, bool Opaque>
struct TPixel {
    static void Put(uint16_t& dst, uint8_t index, const uint16_t* palette, uint32_t a)
    {
        if constexpr (Opaque) {
            (void)a;
            dst = Transparent && index == 0 ? dst : palette[index];
        } else {
            if (Transparent && index == 0)
                return;
            dst = Blend(palette[index], dst, a);
        }
    }

    // A 1:1 blit of w x h pixels; pitches in pixels. Kept out of line: inlined into its
    // caller, the compiler loses the no-alias promise of the pointers and the loops run a
    // third slower.
    [[gnu::noinline]] static void Blit(uint16_t* __restrict dstRows, int32_t dstPitch,
        const uint8_t* __restrict srcRows, int32_t srcPitch, int32_t w, int32_t h,
        const uint16_t* __restrict palette, uint32_t a)
    {
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i alpha = _mm_set1_epi16(static_cast<int16_t>(a));
        const __m128i beta = _mm_set1_epi16(static_cast<int16_t>(257 - a));
#endif
        if constexpr (Opaque && !Transparent) {
            // A lookup and a store a pixel: the loads of the unrolled steps overlap. Narrow
            // cells get a loop of their own, without the set-up of the wide one.
            const auto rows = [&](auto line) {
                for (ptrdiff_t row = 0; row < h; ++row)
                    line(dstRows + row * dstPitch, srcRows + row * srcPitch);
            };
            if (w <= 16) {
                rows([&](uint16_t* __restrict dst, const uint8_t* __restrict src) {
                    for (int32_t j = 0; j < w; ++j)
                        dst[j] = palette[src[j]];
                });
            } else {
                rows([&](uint16_t* __restrict dst, const uint8_t* __restrict src) {
#pragma GCC unroll 8
                    for (int32_t j = 0; j < w; ++j)
                        dst[j] = palette[src[j]];
                });
            }
            return;
        }
        for (int32_t row = 0; row < h; ++row) {
            uint16_t* __restrict dst = dstRows + static_cast<ptrdiff_t>(row) * dstPitch;
            const uint8_t* __restrict src = srcRows + static_cast<ptrdiff_t>(row) * srcPitch;
            int32_t j = 0;
            if constexpr (Opaque && Transparent) {
                // Eight pixels at a time are all index 0 (skipped), all other (copied without
                // a test) or mixed (tested one by one).
                for (; j + 8 <= w; j += 8) {
                    uint64_t s8;
                    std::memcpy(&s8, src + j, 8);
                    if (s8 == 0)
                        continue;
                    if (((s8 - 0x0101010101010101u) & ~s8 & 0x8080808080808080u) == 0) {
                        for (int32_t k = 0; k < 8; k += 4) {
                            const uint32_t lo = palette[src[j + k]] | (uint32_t{palette[src[j + k + 1]]} << 16);
                            const uint32_t hi = palette[src[j + k + 2]] | (uint32_t{palette[src[j + k + 3]]} << 16);
                            std::memcpy(dst + j + k, &lo, 4);
                            std::memcpy(dst + j + k + 2, &hi, 4);
                        }
                        continue;
                    }
#pragma GCC unroll 8
                    for (int32_t k = 0; k < 8; ++k)
                        if (src[j + k] != 0)
                            dst[j + k] = palette[src[j + k]];
                }
                for (; j < w; ++j)
                    if (src[j] != 0)
                        dst[j] = palette[src[j]];
            }
#if defined(__SSE2__)
            // Translucent: eight pixels a step, looked up one by one, blended and masked all
            // at once; eight index-0 pixels are skipped whole.
            for (; !Opaque && j + 8 <= w; j += 8) {
                uint64_t s8;
                std::memcpy(&s8, src + j, 8);
                if (Transparent && s8 == 0)
                    continue;
                const __m128i board = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + j));
                __m128i colours = Blend8(Lookup8(s8, palette), board, alpha, beta);
                if constexpr (Transparent) {
                    __m128i keep = _mm_cmpeq_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + j)), zero);
                    keep = _mm_unpacklo_epi8(keep, keep);
                    colours = _mm_or_si128(_mm_andnot_si128(keep, colours), _mm_and_si128(keep, board));
                }
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + j), colours);
            }
#endif
            for (; j < w; ++j)
                Put(dst[j], src[j], palette, a);
        }
    }
};

// Calls fn with the pixel rule of the sheet; nothing for a fully transparent sheet.
// Opacity is taken to 0..255 (a battle-animation cell can ask for less than 0).
template <typename Fn>
void WithPixelRule(const TTesselSheet& sheet, Fn&& fn)
{
    const int32_t opacity = std::clamp(sheet.Opacity, 0, 255);
    if (opacity == 0)
        return;
    const uint32_t a = static_cast<uint32_t>(opacity) + 1;
    if (opacity == 255) {
        if (sheet.Transparent)
            fn(TPixel<true, true>{}, a);
        else
            fn(TPixel<false, true>{}, a);
    } else {
        if (sheet.Transparent)
            fn(TPixel<true, false>{}, a);
        else
            fn(TPixel<false, false>{}, a);
    }
}

// Walks k x num div den for k = start, start + 1, ... without a division a step.
struct TStepper {
    int64_t Q = 0, R = 0, QStep = 0, RStep = 0, Den = 1;
    TStepper(int64_t num, int64_t den, int64_t start)
        : Q(num * start / den), R(num * start % den), QStep(num / den), RStep(num % den), Den(den)
    {
    }
    void Next()
    {
        Q += QStep;
        R += RStep;
        if (R >= Den) {
            R -= Den;
            ++Q;
        }
    }
};

// One axis of a scaled blit: span (s, n) against 0..limit, partner span (ps, m).
bool ClipScaledSpan(int64_t& s, int64_t& n, int64_t& ps, int64_t& m, int64_t limit)
{
    if (n <= 0 || m <= 0)
        return false;
    if (s < 0) {
        const int64_t n2 = n + s;
        if (n2 <= 0)
            return false;
        const int64_t m2 = m * n2 / n;
        ps += m2 * (-s) / n2;
        s = 0;
        n = n2;
        m = m2;
    }
    if (s + n > limit) {
        if (s >= limit)
            return false;
        m = m * (limit - s) / n;
        n = limit - s;
        if (m == 0)
            m = 1;
    }
    return n > 0 && m > 0;
}

}  // namespace

bool ClipScaledBlit(TRect& source, int32_t sheetW, int32_t sheetH, TRect& dest, int32_t boardW, int32_t boardH)
{
    int64_t sx = source.Left, sw = int64_t{source.Right} - source.Left;
    int64_t sy = source.Top, sh = int64_t{source.Bottom} - source.Top;
    int64_t dx = dest.Left, dw = int64_t{dest.Right} - dest.Left;
    int64_t dy = dest.Top, dh = int64_t{dest.Bottom} - dest.Top;
    if (!ClipScaledSpan(sx, sw, dx, dw, sheetW) || !ClipScaledSpan(sy, sh, dy, dh, sheetH) ||
        !ClipScaledSpan(dx, dw, sx, sw, boardW) || !ClipScaledSpan(dy, dh, sy, sh, boardH))
        return false;
    source = {static_cast<int32_t>(sx), static_cast<int32_t>(sy), static_cast<int32_t>(sx + sw),
        static_cast<int32_t>(sy + sh)};
    dest = {static_cast<int32_t>(dx), static_cast<int32_t>(dy), static_cast<int32_t>(dx + dw),
        static_cast<int32_t>(dy + dh)};
    return true;
}

void TTesselBoard::Resize(int32_t width, int32_t height)
{
    Width = std::max(width, 0);
    Height = std::max(height, 0);
    Pixels.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height), 0);
}

void TTesselBoard::SetSize(int32_t width, int32_t height)
{
    if (width == Width && height == Height)
        Clear();
    else
        Resize(width, height);
}

void TTesselBoard::Clear()
{
    std::fill(Pixels.begin(), Pixels.end(), uint16_t{0});
}

void TTesselBoard::SyncBrightness(TTesselSheet& sheet) const
{
    if (sheet.Brightness != Brightness) {
        sheet.Brightness = Brightness;
        sheet.RebuildPalette();
    }
}

void TTesselBoard::FillRect(const TRect& rect, TColor colour)
{
    const auto bright = [this](uint32_t c) {
        int32_t v = static_cast<int32_t>(c & 0xFF);
        if (Brightness < 100)
            v = v * Brightness / 100;
        else if (Brightness > 100)
            v = v + (Brightness - 100) * (255 - v) / 100;
        return static_cast<uint32_t>(std::clamp(v, 0, 255));
    };
    const uint32_t r = bright(colour), g = bright(colour >> 8), b = bright(colour >> 16);
    const uint16_t pixel = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    TRect clip = rect;
    if (!ClipRect(clip, Width, Height))
        return;
    for (int32_t y = clip.Top; y < clip.Bottom; ++y)
        std::fill_n(ScanLine(y) + clip.Left, clip.Width(), pixel);
}

void TTesselBoard::CopyFromBoard(int32_t x, int32_t y, const TTesselBoard& source, const TRect& sourceRect)
{
    int32_t sx = sourceRect.Left, sy = sourceRect.Top, w = sourceRect.Width(), h = sourceRect.Height();
    if (!ClipBlit(sx, sy, x, y, w, h, source.Width, source.Height, Width, Height))
        return;
    const bool upwards = &source == this && y > sy;
    for (int32_t k = 0; k < h; ++k) {
        const int32_t i = upwards ? h - 1 - k : k;
        std::memmove(ScanLine(y + i) + x, source.ScanLine(sy + i) + sx, static_cast<size_t>(w) * 2);
    }
}

void TTesselBoard::Draw(int32_t x, int32_t y, TTesselSheet& sheet, const TRect& sourceRect)
{
    int32_t sx = sourceRect.Left, sy = sourceRect.Top, w = sourceRect.Width(), h = sourceRect.Height();
    if (!ClipBlit(sx, sy, x, y, w, h, sheet.Width, sheet.Height, Width, Height))
        return;
    SyncBrightness(sheet);
    WithPixelRule(sheet, [&](auto pixel, uint32_t a) {
        const uint16_t* palette = sheet.Palette16.data();
        pixel.Blit(ScanLine(y) + x, Width, sheet.ScanLine(sy) + sx, sheet.Width, w, h, palette, a);
    });
}

void TTesselBoard::StretchDraw(const TRect& destRect, TTesselSheet& sheet, const TRect& sourceRect)
{
    if (destRect.Width() == sourceRect.Width() && destRect.Height() == sourceRect.Height()) {
        Draw(destRect.Left, destRect.Top, sheet, sourceRect);
        return;
    }
    TRect src = sourceRect, dst = destRect;
    if (!ClipScaledBlit(src, sheet.Width, sheet.Height, dst, Width, Height))
        return;
    SyncBrightness(sheet);
    const int64_t sw = src.Width(), sh = src.Height(), dw = dst.Width(), dh = dst.Height();
    WithPixelRule(sheet, [&](auto pixel, uint32_t a) {
        const uint16_t* palette = sheet.Palette16.data();
        TStepper row(sh, dh, 0);
        for (int32_t i = 0; i < dh; ++i, row.Next()) {
            const uint8_t* srcRow = sheet.ScanLine(src.Top + static_cast<int32_t>(row.Q)) + src.Left;
            uint16_t* out = ScanLine(dst.Top + i) + dst.Left;
            TStepper col(sw, dw, 0);
            for (int32_t j = 0; j < dw; ++j, col.Next())
                pixel.Put(out[j], srcRow[col.Q], palette, a);
        }
    });
}

void TTesselBoard::ZoomDraw(int32_t cx, int32_t cy, TTesselSheet& sheet, const TRect& sourceRect, int32_t halfW,
    int32_t halfH, double zoom)
{
    if (zoom == 1.0) {
        Draw(cx - halfW, cy - halfH, sheet, sourceRect);
        return;
    }
    const TRect dest{RoundCoord(cx - zoom * halfW), RoundCoord(cy - zoom * halfH), RoundCoord(cx + zoom * halfW),
        RoundCoord(cy + zoom * halfH)};
    StretchDraw(dest, sheet, sourceRect);
}

void TTesselBoard::RotateDraw(int32_t cx, int32_t cy, TTesselSheet& sheet, const TRect& sourceRect, int32_t halfW,
    int32_t halfH, uint8_t angle, double zoom)
{
    if (!(zoom > 0))
        return;
    SyncBrightness(sheet);
    const double s = Sin256(angle), c = Cos256(angle);
    const double w = sourceRect.Width(), h = sourceRect.Height();
    const int32_t x0 = TruncCoord(cx - zoom * (halfW * c - halfH * s));
    const int32_t y0 = TruncCoord(cy - zoom * (halfW * s + halfH * c));
    const int32_t x1 = TruncCoord(zoom * w * c + x0), y1 = TruncCoord(zoom * w * s + y0);
    const int32_t x2 = TruncCoord(x0 - zoom * h * s), y2 = TruncCoord(zoom * h * c + y0);
    const int32_t x3 = TruncCoord(zoom * w * c + x2), y3 = TruncCoord(zoom * w * s + y2);
    const int32_t left = std::max(0, std::min({x0, x1, x2, x3}));
    const int32_t top = std::max(0, std::min({y0, y1, y2, y3}));
    const int32_t right = std::min(Width, std::max({x0, x1, x2, x3}));
    const int32_t bottom = std::min(Height, std::max({y0, y1, y2, y3}));
    if (bottom - 1 < top || right <= left)
        return;

    // The source points taken are those of the source rectangle that lie on the sheet.
    TRect inside = sourceRect;
    if (!ClipRect(inside, sheet.Width, sheet.Height))
        return;
    const uint32_t du = Wrap32(c * 65536.0 / zoom), dv = Wrap32(-s * 65536.0 / zoom);
    WithPixelRule(sheet, [&](auto pixel, uint32_t a) {
        const uint16_t* palette = sheet.Palette16.data();
        const double lx = static_cast<double>(left) - cx;
        const uint32_t rl = static_cast<uint32_t>(inside.Left), rw = static_cast<uint32_t>(inside.Width());
        const uint32_t rt = static_cast<uint32_t>(inside.Top), rh = static_cast<uint32_t>(inside.Height());
        for (int32_t y = top; y < bottom; ++y) {
            const double ly = static_cast<double>(y) - cy;
            uint32_t u = Wrap32(((lx * c + ly * s) / zoom + halfW + sourceRect.Left) * 65536.0);
            uint32_t v = Wrap32(((-lx * s + ly * c) / zoom + halfH + sourceRect.Top) * 65536.0);
            uint16_t* out = ScanLine(y);
            for (int32_t x = left; x < right; ++x, u += du, v += dv) {
                // Unsigned: a position left of or above the rectangle falls outside.
                const uint32_t px = ((u >> 16) & 0xFFFF) - rl, py = ((v >> 16) & 0xFFFF) - rt;
                if (px < rw && py < rh)
                    pixel.Put(out[x], sheet.ScanLine(static_cast<int32_t>(py + rt))[px + rl], palette, a);
            }
        }
    });
}

void TTesselBoard::WaveDraw(int32_t cx, int32_t cy, TTesselSheet& sheet, const TRect& sourceRect, int32_t halfW,
    int32_t halfH, int32_t amplitude, int32_t period, uint8_t phase, double zoom)
{
    const int64_t sw = sourceRect.Width(), sh = sourceRect.Height();
    const int64_t left = cx - TruncCoord(halfW * zoom), top = cy - TruncCoord(zoom * halfH);
    const int64_t right = TruncCoord(halfW * zoom) + int64_t{cx}, bottom = TruncCoord(zoom * halfH) + int64_t{cy};
    const int64_t dw = TruncCoord(zoom * static_cast<double>(sw));
    int64_t dh = TruncCoord(zoom * static_cast<double>(sh));

    // Only the rows are clipped: the source rows against the sheet, the drawn rows
    // against the board.
    int64_t srcTop = sourceRect.Top, srcH = sh, dstTop = top;
    if (!ClipScaledSpan(srcTop, srcH, dstTop, dh, sheet.Height) || !ClipScaledSpan(dstTop, dh, srcTop, srcH, Height))
        return;
    if (right <= left || bottom <= top || sw <= 0 || dw <= 0)
        return;
    SyncBrightness(sheet);
    if (period <= 0)
        return;

    // Columns are not clipped to the sheet by the mapping itself; those that fall off
    // it are skipped.
    const bool checkColumns = sourceRect.Left < 0 || sourceRect.Left + sw > sheet.Width;
    const int64_t boxW = right - left, boxH = bottom - top;
    WithPixelRule(sheet, [&](auto pixel, uint32_t a) {
        const uint16_t* palette = sheet.Palette16.data();
        for (int64_t j = 0; j < dh; ++j) {
            const int64_t mapped = sh * (j + dstTop - top) / boxH + sourceRect.Top - srcTop;
            const int64_t srcRow = srcTop + std::clamp<int64_t>(std::min(srcH - 1, mapped), 0, srcH - 1);
            const int32_t index = static_cast<int32_t>((phase + srcH * j * 256 / dh / period) % 256);
            const int64_t shift = TruncCoord(zoom * amplitude * Sin256(static_cast<uint8_t>(index)));
            const int64_t x0 = left + shift;
            const int64_t first = std::max<int64_t>(0, -x0);
            const int64_t last = std::min<int64_t>(dw, Width - x0);
            if (first >= last)
                continue;
            const uint8_t* src = sheet.ScanLine(static_cast<int32_t>(srcRow));
            uint16_t* out = ScanLine(static_cast<int32_t>(dstTop + j)) + x0;
            TStepper col(sw, boxW, first);
            for (int64_t i = first; i < last; ++i, col.Next()) {
                const int64_t sx = sourceRect.Left + std::min(sw - 1, col.Q);
                if (checkColumns && (sx < 0 || sx >= sheet.Width))
                    continue;
                pixel.Put(out[i], src[sx], palette, a);
            }
        }
    });
}
