/*
 * Turns a bitmap file in a memory stream into a palette-index or 24-bit picture. LoadBmpFromStream
 * reads the headers, checks size and format and fills the palette before it moves to the pixels,
 * which DecodeRle unpacks or a row loop copies. Everything goes into a local bitmap handed over at
 * the end, so a throw on the way leaves the caller's picture as it was, though the stream may have
 * moved.
 */
#include "graphics/TesselBmp.h"

#include <algorithm>
#include <cstring>

namespace {

[[noreturn]] void Invalid()
{
    throw EInvalidGraphic(SInvalidBitmap);
}

uint32_t LE16(const uint8_t* p)
{
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8);
}

uint32_t LE32(const uint8_t* p)
{
    return LE16(p) | (LE16(p + 2) << 16);
}

enum : uint32_t { BiRgb = 0, BiRle8 = 1, BiRle4 = 2 };

// Run-length data, rows from the bottom up; runs that leave the picture are cut, and
// data that ends early ends the picture.
void DecodeRle(TBitmap& bitmap, const uint8_t* data, size_t size, bool fourBit)
{
    const int32_t w = bitmap.Width, h = bitmap.Height;
    int64_t x = 0, y = 0;
    size_t at = 0;
    // x advances even when the pixel is cut, so the rest of a run keeps its columns; y counts from
    // the bottom row.
    const auto put = [&](uint8_t index) {
        if (x >= 0 && x < w && y >= 0 && y < h)
            bitmap.ScanLine(static_cast<int32_t>(h - 1 - y))[x] = index;
        ++x;
    };
    while (at + 2 <= size && y < h) {
        const uint8_t count = data[at], value = data[at + 1];
        at += 2;
        // In 4-bit data the halves of value alternate, high half first: count 3 with value 0x1A
        // gives 1, 10, 1.
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(fourBit ? static_cast<uint8_t>((i & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        // After a zero count, value is a command: 0 ends the row, 1 ends the picture, 2 moves
        // right and up by the next two bytes, leaving index 0 behind, and 3 or more counts literal
        // pixels.
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            if (at + 2 > size)
                return;
            x += data[at];
            y += data[at + 1];
            at += 2;
        } else {
            const size_t bytes = fourBit ? (value + 1u) / 2 : value;
            if (at + bytes > size)
                return;
            for (int i = 0; i < value; ++i)
                put(fourBit ? static_cast<uint8_t>((i & 1) ? data[at + i / 2] & 0x0F : data[at + i / 2] >> 4)
                            : data[at + i]);
            // Literals are padded to an even length: five 4-bit pixels take 3 bytes, and the
            // position moves on by 4.
            at += (bytes + 1) & ~size_t{1};
        }
    }
}

}  // namespace

void LoadBmpFromStream(TBitmap& bitmap, TMemoryStream& stream)
{
    const size_t start = stream.Position();
    uint8_t file[14];
    stream.ReadBuffer(file, 14);
    if (file[0] != 'B' || file[1] != 'M')
        Invalid();
    const uint32_t offBits = LE32(file + 10);
    uint8_t info[40] = {};
    stream.ReadBuffer(info, 4);
    const uint32_t headerSize = LE32(info);
    if (headerSize != 12 && (headerSize < 40 || headerSize > 1024))
        Invalid();
    stream.ReadBuffer(info + 4, headerSize == 12 ? 8 : 36);
    if (headerSize > 40)
        stream.Skip(headerSize - 40);

    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = BiRgb, colours = 0;
    if (headerSize == 12) {
        width = LE16(info + 4);
        height = LE16(info + 6);
        bits = LE16(info + 10);
    } else {
        // The cast to int32_t keeps the sign, and the 64-bit variable lets even the lowest height
        // be negated without overflow.
        width = static_cast<int32_t>(LE32(info + 4));
        height = static_cast<int32_t>(LE32(info + 8));
        bits = LE16(info + 14);
        compression = LE32(info + 16);
        colours = LE32(info + 32);
    }
    const bool topDown = height < 0;
    height = height < 0 ? -height : height;
    if (!PictureSizeAllowed(width, height))
        Invalid();
    TPixelFormat format = pfDevice;
    if (bits == 4 && (compression == BiRgb || compression == BiRle4))
        format = pf8bit;  // one index a byte, 16 palette entries: a sheet takes it
    else if (bits == 8 && (compression == BiRgb || compression == BiRle8))
        format = pf8bit;
    else if (bits == 24 && compression == BiRgb)
        format = pf24bit;
    else
        Invalid();
    if (topDown && compression != BiRgb)
        Invalid();

    TBitmap result;
    result.SetFormat(format, static_cast<int32_t>(width), static_cast<int32_t>(height));
    if (format != pf24bit) {
        const uint32_t entrySize = headerSize == 12 ? 3 : 4;
        // A zero or excessive count means the full palette, so at most 256 entries are read and
        // table cannot overflow.
        uint32_t count = colours == 0 || colours > (1u << bits) ? 1u << bits : colours;
        uint8_t table[256 * 4];
        stream.ReadBuffer(table, count * entrySize);
        for (uint32_t i = 0; i < count; ++i)
            result.Palette[i] = {table[i * entrySize + 2], table[i * entrySize + 1], table[i * entrySize], 0};
    }

    // The offset counts from where the bitmap starts, not the stream; at zero the pixels are taken
    // from the current position.
    if (offBits != 0)
        stream.SetPosition(start + offBits);
    const uint8_t* data = stream.Data() + stream.Position();
    const size_t available = stream.Remaining();
    if (compression != BiRgb) {
        DecodeRle(result, data, available, compression == BiRle4);
    } else {
        // Rows are padded to 4-byte units: 5 pixels of 4 bits are 20 bits, and (20 + 31) / 32 * 4
        // gives 4 bytes.
        const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
        if (stride * static_cast<size_t>(height) > available)
            TMemoryStream::ThrowReadError();
        for (int64_t row = 0; row < height; ++row) {
            const uint8_t* src = data + static_cast<size_t>(row) * stride;
            uint8_t* dst = result.ScanLine(static_cast<int32_t>(topDown ? row : height - 1 - row));
            if (bits == 4) {
                for (int64_t x = 0; x < width; ++x)
                    dst[x] = static_cast<uint8_t>((x & 1) ? src[x / 2] & 0x0F : src[x / 2] >> 4);
            } else {
                std::memcpy(dst, src, result.RowBytes());
            }
        }
        stream.Skip(stride * static_cast<size_t>(height));
    }
    bitmap = std::move(result);
}
