/*
 * Converts between XYZ1 streams and palette bitmaps, using zlib for everything after the 8-byte
 * header. Reading checks the signature and size, inflates palette and indices into one buffer,
 * then splits it at byte 768; writing builds the same buffer and deflates it.
 */
#include "graphics/TesselXyz.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#include "graphics/TesselPng.h"

void LoadXyzFromStream(TBitmap& bitmap, TMemoryStream& stream)
{
    uint8_t header[8];
    stream.ReadBuffer(header, 4);
    if (std::memcmp(header, "XYZ1", 4) != 0)
        throw EInvalidGraphic(SXyzInvalid);
    stream.ReadBuffer(header + 4, 4);
    // Low byte first: bytes 64 and 1 give 64 + 256 = 320.
    const int32_t width = header[4] | (header[5] << 8);
    const int32_t height = header[6] | (header[7] << 8);
    // Checked before the header's size is used for any allocation.
    if (!PictureSizeAllowed(width, height))
        throw EInvalidGraphic(SXyzInvalid);
    bitmap.SetFormat(pf8bit, width, height);

    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw Exception(SZlibError);
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> data(768 + pixels, 0);
    z.next_in = const_cast<Bytef*>(stream.Data() + stream.Position());
    z.avail_in = static_cast<uInt>(stream.Remaining());
    z.next_out = data.data();
    z.avail_out = static_cast<uInt>(data.size());
    // The buffer has the exact expected size and must take everything in one call. A stream that
    // decodes to more ends with a negative result and is refused, like one cut short.
    const int result = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    stream.Skip(stream.Remaining());
    // Corrupt or cut-short data fails; a complete stream of fewer bytes leaves the rest 0.
    if (result < 0)
        throw Exception(SZlibError);
    for (int i = 0; i < 256; ++i)
        bitmap.Palette[i] = {data[3 * i], data[3 * i + 1], data[3 * i + 2], 0};
    std::memcpy(bitmap.Pixels.data(), data.data() + 768, pixels);
}

void LoadXyzFile(TBitmap& bitmap, const std::string& fileName)
{
    TMemoryStream stream;
    stream.LoadFromFile(fileName);
    LoadXyzFromStream(bitmap, stream);
}

void SaveXyzToStream(const TBitmap& bitmap, TMemoryStream& stream)
{
    if (bitmap.PixelFormat != pf8bit && bitmap.PixelFormat != pf4bit)
        throw EInvalidGraphic(SInvalidPixelFormat);
    // The header has 16 bits for each dimension, so 65535 is the largest that fits.
    if (bitmap.Width > 0xFFFF || bitmap.Height > 0xFFFF)
        throw EInvalidGraphic(SXyzInvalid);
    const uint8_t header[8] = {'X', 'Y', 'Z', '1', static_cast<uint8_t>(bitmap.Width),
        static_cast<uint8_t>(bitmap.Width >> 8), static_cast<uint8_t>(bitmap.Height),
        static_cast<uint8_t>(bitmap.Height >> 8)};
    stream.WriteBuffer(header, 8);
    std::vector<uint8_t> raw(768);
    for (int i = 0; i < 256; ++i) {
        raw[3 * i] = bitmap.Palette[i].Red;
        raw[3 * i + 1] = bitmap.Palette[i].Green;
        raw[3 * i + 2] = bitmap.Palette[i].Blue;
    }
    raw.insert(raw.end(), bitmap.Pixels.begin(), bitmap.Pixels.end());
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    // packedSize goes in as the buffer's capacity and comes back as the bytes used, which may be
    // fewer than packed.size().
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw Exception(SZlibError);
    stream.WriteBuffer(packed.data(), packedSize);
}
