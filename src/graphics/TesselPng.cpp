/*
 * Reads and writes PNG pictures of 8 bits a channel, either with a palette or in 24-bit colour,
 * without interlacing. Loading walks the chunks in order: the header sizes the bitmap, then the
 * picture data is inflated one row at a time, unfiltered against the row above and copied into the
 * bitmap. Saving gathers all rows unfiltered, compresses them in one go and cuts the result into
 * chunks. Bitmap rows hold blue first and PNG rows red first, so both directions swap the two in
 * 24-bit pictures. Chunk checksums are written but not checked on reading.
 */
#include "graphics/TesselPng.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Packs the four letters in file order, so the result compares directly with what ReadBE32
// returns: "IHDR" becomes 0x49484452. The array size of 5 includes the closing zero and admits
// only four-letter names.
uint32_t ChunkType(const char (&name)[5])
{
    return (uint32_t{static_cast<uint8_t>(name[0])} << 24) | (uint32_t{static_cast<uint8_t>(name[1])} << 16) |
           (uint32_t{static_cast<uint8_t>(name[2])} << 8) | uint32_t{static_cast<uint8_t>(name[3])};
}

const uint32_t TypeIHDR = ChunkType("IHDR");
const uint32_t TypePLTE = ChunkType("PLTE");
const uint32_t TypeIDAT = ChunkType("IDAT");
const uint32_t TypeIEND = ChunkType("IEND");

// For data that breaks the format; Unsupported is for pictures of a kind not read here. Both throw
// the same class, so callers tell them apart only by the message.
[[noreturn]] void Invalid()
{
    throw EInvalidGraphic(SPngInvalid);
}

[[noreturn]] void Unsupported()
{
    throw EInvalidGraphic(SPngUnsupported);
}

uint32_t ReadBE32(TMemoryStream& stream)
{
    uint8_t b[4];
    stream.ReadBuffer(b, 4);
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
}

// Returns whichever of left (a), above (b) and upper left (c) is nearest to a + b - c. For 10, 20
// and 15 the estimate is 15, so c is chosen. Ties go to a, then b; the order is part of the
// format, and changing it would garble rows.
uint8_t Paeth(uint8_t a, uint8_t b, uint8_t c)
{
    // Needs int: the estimate ranges from -255 to 510.
    const int p = int{a} + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// The inflate stream of one reading, ended whatever happens.
struct TInflater {
    z_stream Z{};
    bool Open = false;
    TInflater()
    {
        if (inflateInit(&Z) != Z_OK)
            throw Exception(SZlibError);
        Open = true;
    }
    ~TInflater()
    {
        if (Open)
            inflateEnd(&Z);
    }
    // A copy would share the same zlib state and end it a second time.
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;
};

}  // namespace

uint32_t PngSwap32(uint32_t value)
{
    // Reverses the byte order: 0x11223344 becomes 0x44332211.
    return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

// Undoes the filter in place. Bytes must be taken from left to right, because the left neighbour
// is read after it has been restored. The previous row must be unfiltered already, and all zero
// for the first row. Sums wrap at 256, so 200 + 100 gives 44.
void UnfilterPngRow(uint8_t filter, uint8_t* row, const uint8_t* previous, size_t bytesPerPixel, size_t rowLength)
{
    const size_t bpp = bytesPerPixel;
    switch (filter) {
        case 1:
            // The first pixel has no left neighbour and stays as it is.
            for (size_t i = bpp; i < rowLength; ++i)
                row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
            break;
        case 2:
            for (size_t i = 0; i < rowLength; ++i)
                row[i] = static_cast<uint8_t>(row[i] + previous[i]);
            break;
        case 3:
            for (size_t i = 0; i < rowLength; ++i) {
                // Added as unsigned so that the sum keeps its ninth bit before halving: 201 and
                // 100 give 301 >> 1 = 150.
                const unsigned left = i >= bpp ? row[i - bpp] : 0;
                row[i] = static_cast<uint8_t>(row[i] + ((left + previous[i]) >> 1));
            }
            break;
        case 4:
            for (size_t i = 0; i < rowLength; ++i) {
                // In the first pixel both left values count as 0, so the prediction comes down to
                // the byte above.
                const uint8_t left = i >= bpp ? row[i - bpp] : 0;
                const uint8_t upLeft = i >= bpp ? previous[i - bpp] : 0;
                row[i] = static_cast<uint8_t>(row[i] + Paeth(left, previous[i], upLeft));
            }
            break;
        default:
            break;
    }
}

// Reads from the stream's current position and leaves it just past the end chunk. The bitmap is
// filled as data arrives, so after an exception it may hold part of the picture.
void LoadPngFromStream(TBitmap& bitmap, TMemoryStream& stream)
{
    uint8_t signature[8];
    stream.ReadBuffer(signature, 8);
    if (std::memcmp(signature, PngSignature, 8) != 0)
        Invalid();
    TInflater inflater;
    z_stream& z = inflater.Z;

    bool haveHeader = false;
    size_t bytesPerPixel = 1;
    size_t rowLength = 0;
    std::vector<uint8_t> current, previous;  // each the filter byte, then the row
    int32_t nextRow = 0;
    // Bytes of the current row inflated so far, filter byte included; it carries a partly filled
    // row over into the next chunk.
    size_t rowFilled = 0;

    for (;;) {
        const uint32_t length = ReadBE32(stream);
        const uint32_t type = ReadBE32(stream);
        if (type == TypeIHDR) {
            // One header, of its own size, before any picture data.
            if (haveHeader || length != 13)
                Invalid();
            uint8_t h[13];
            stream.ReadBuffer(h, 13);
            const uint32_t width = (uint32_t{h[0]} << 24) | (uint32_t{h[1]} << 16) | (uint32_t{h[2]} << 8) | h[3];
            const uint32_t height = (uint32_t{h[4]} << 24) | (uint32_t{h[5]} << 16) | (uint32_t{h[6]} << 8) | h[7];
            const uint8_t depth = h[8], colourType = h[9], interlace = h[12];
            TPixelFormat format = pf8bit;
            if (colourType == 2) {
                if (depth != 8)
                    Unsupported();
                format = pf24bit;
                bytesPerPixel = 3;
            } else if (colourType != 3 || depth != 8) {
                Unsupported();
            }
            if (interlace != 0)
                Unsupported();
            // Tested before the sizes are narrowed to signed values and the bitmap is set up from
            // them.
            if (!PictureSizeAllowed(width, height))
                Invalid();
            bitmap.SetFormat(format, static_cast<int32_t>(width), static_cast<int32_t>(height));
            // PNG rows have no padding, so this must be exactly the width times the bytes per
            // pixel. A 24-bit row of 100 pixels takes 300 bytes, and the buffers 301 with the
            // filter byte.
            rowLength = bitmap.RowBytes();
            current.assign(rowLength + 1, 0);
            previous.assign(rowLength + 1, 0);
            haveHeader = true;
        } else if (type == TypePLTE) {
            if (length > 768)
                Invalid();
            // Cleared first, so a shorter palette leaves the remaining entries black: with 6
            // bytes, only entries 0 and 1 are filled.
            uint8_t table[768] = {};
            stream.ReadBuffer(table, length);
            for (int i = 0; i < 256; ++i)
                bitmap.Palette[i] = {table[3 * i], table[3 * i + 1], table[3 * i + 2], 0};
        } else if (type == TypeIDAT) {
            if (!haveHeader)
                Invalid();
            // Tested first because zlib reads straight from the stream's memory, past the stream's
            // own checks.
            if (length > stream.Remaining())
                TMemoryStream::ThrowReadError();
            // Once all rows are there, further picture data is passed over.
            if (nextRow >= bitmap.Height) {
                stream.Skip(length);
            } else {
                z.next_in = const_cast<Bytef*>(stream.Data() + stream.Position());
                z.avail_in = length;
                stream.Skip(length);
                // Rows are produced as long as the data lasts; a row cut between chunks
                // continues in the next chunk, which must be picture data too.
                while (nextRow < bitmap.Height) {
                    z.next_out = current.data() + rowFilled;
                    z.avail_out = static_cast<uInt>(current.size() - rowFilled);
                    const int result = inflate(&z, Z_SYNC_FLUSH);
                    rowFilled = current.size() - z.avail_out;
                    // Tested before the result, because the last row may be completed by the very
                    // call that reports the end of the stream.
                    if (rowFilled == current.size()) {
                        UnfilterPngRow(current[0], current.data() + 1, previous.data() + 1, bytesPerPixel, rowLength);
                        uint8_t* out = bitmap.ScanLine(nextRow);
                        std::memcpy(out, current.data() + 1, rowLength);
                        // Swapped in the bitmap only: the buffer keeps PNG order, which the next
                        // row's filter needs.
                        if (bytesPerPixel == 3)
                            for (size_t i = 0; i < rowLength; i += 3)
                                std::swap(out[i], out[i + 2]);
                        // The restored row becomes the one above for the next, without copying;
                        // the other buffer is overwritten.
                        std::swap(current, previous);
                        rowFilled = 0;
                        ++nextRow;
                        continue;
                    }
                    // Corrupt data, or a stream that ends before the picture does.
                    if (result == Z_DATA_ERROR || result == Z_NEED_DICT || result == Z_STREAM_ERROR ||
                        result == Z_MEM_ERROR || result == Z_STREAM_END)
                        Invalid();
                    // A lack of progress for want of input is no error here: with the input used
                    // up, the next chunk is fetched.
                    if (z.avail_in != 0)
                        continue;
                    stream.Skip(4);  // CRC
                    const uint32_t nextLength = ReadBE32(stream);
                    if (ReadBE32(stream) != TypeIDAT)
                        Invalid();
                    if (nextLength > stream.Remaining())
                        TMemoryStream::ThrowReadError();
                    // Only the input is replaced; the inflate state and rowFilled carry on. With
                    // 120 of 301 bytes filled, the next call writes from byte 120.
                    z.next_in = const_cast<Bytef*>(stream.Data() + stream.Position());
                    z.avail_in = nextLength;
                    stream.Skip(nextLength);
                }
            }
        } else if (type == TypeIEND) {
            if (length != 0)
                Invalid();
            stream.Skip(4);
            return;
        } else {
            // Chunks of other types are ignored.
            stream.Skip(length);
        }
        stream.Skip(4);  // CRC, not checked
    }
}

void LoadPngFile(TBitmap& bitmap, const std::string& fileName)
{
    // The whole file is held in memory, as the loader hands zlib pointers into it.
    TMemoryStream stream;
    stream.LoadFromFile(fileName);
    LoadPngFromStream(bitmap, stream);
}

namespace {

void WriteBE32(TMemoryStream& stream, uint32_t value)
{
    const uint8_t b[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
        static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    stream.WriteBuffer(b, 4);
}

// Writes length, name, data and checksum. The checksum covers the name and the data, not the
// length.
void WriteChunk(TMemoryStream& stream, const char (&name)[5], const uint8_t* data, size_t length)
{
    WriteBE32(stream, static_cast<uint32_t>(length));
    stream.WriteBuffer(name, 4);
    stream.WriteBuffer(data, length);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(name), 4);
    // crc32 given a null buffer returns its starting value, which would discard the name's part;
    // the end chunk passes null.
    if (length != 0)
        crc = crc32(crc, data, static_cast<uInt>(length));
    WriteBE32(stream, static_cast<uint32_t>(crc));
}

}  // namespace

void SavePngToStream(const TBitmap& bitmap, TMemoryStream& stream)
{
    // Any format other than 24-bit is written as palette indices, so its rows must hold one byte a
    // pixel.
    const bool palette = bitmap.PixelFormat != pf24bit;
    const size_t rowLength = bitmap.RowBytes();
    stream.WriteBuffer(PngSignature, 8);
    const uint32_t w = static_cast<uint32_t>(bitmap.Width), h = static_cast<uint32_t>(bitmap.Height);
    // Width and height with the high byte first (320 gives 0, 0, 1, 64), then depth 8, the colour
    // type, and zeros for compression, filter method and interlace.
    const uint8_t header[13] = {static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16),
        static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w), static_cast<uint8_t>(h >> 24),
        static_cast<uint8_t>(h >> 16), static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h), 8,
        static_cast<uint8_t>(palette ? 3 : 2), 0, 0, 0};
    WriteChunk(stream, "IHDR", header, 13);
    if (palette) {
        uint8_t table[768];
        for (int i = 0; i < 256; ++i) {
            table[3 * i] = bitmap.Palette[i].Red;
            table[3 * i + 1] = bitmap.Palette[i].Green;
            table[3 * i + 2] = bitmap.Palette[i].Blue;
        }
        WriteChunk(stream, "PLTE", table, 768);
    }

    // The rows with filter byte 0, red before blue.
    std::vector<uint8_t> raw;
    // One filter byte a row: a 320x240 palette picture takes 321 * 240 = 77040 bytes.
    raw.reserve((rowLength + 1) * h);
    for (int32_t y = 0; y < bitmap.Height; ++y) {
        raw.push_back(0);
        const uint8_t* row = bitmap.ScanLine(y);
        if (palette) {
            raw.insert(raw.end(), row, row + rowLength);
        } else {
            for (size_t i = 0; i < rowLength; i += 3) {
                raw.push_back(row[i + 2]);
                raw.push_back(row[i + 1]);
                raw.push_back(row[i]);
            }
        }
    }
    // The bound covers the worst case, so the buffer cannot be too small. compress2 then sets
    // packedSize to the real length, which the loop below must use instead of packed.size().
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw Exception(SZlibError);
    // The pieces form one compressed stream and must follow each other directly, as the loader
    // requires. 150000 bytes become chunks of 65536, 65536 and 18928.
    for (size_t at = 0; at < packedSize; at += 65536)
        WriteChunk(stream, "IDAT", packed.data() + at, std::min<size_t>(65536, packedSize - at));
    WriteChunk(stream, "IEND", nullptr, 0);
}
