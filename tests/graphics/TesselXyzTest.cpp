/*
 * Checks the XYZ reader and writer on files built in memory, and the built-in logo. A file is an
 * eight-byte header followed by one zlib stream that holds 768 palette bytes and then one byte per
 * pixel. A finished stream with too few pixels still loads, while a broken or cut one is an error.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include "GraphicsTestUtil.h"
#include "data/Stream.h"
#include "graphics/TesselResources.h"
#include "graphics/TesselXyz.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes width and height low byte first, 320 as 64, 1. A positive cut drops that many bytes from
// the end of the compressed data; it must not exceed the compressed size, or the unsigned
// subtraction wraps.
Bytes Xyz(uint16_t w, uint16_t h, const Bytes& raw, int cut = 0)
{
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(size);
    compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(size - static_cast<size_t>(cut));
    const uint8_t header[8] = {'X', 'Y', 'Z', '1', static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
        static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8)};
    packed.insert(packed.begin(), header, header + 8);
    return packed;
}

std::string LoadError(const Bytes& file, TBitmap& bitmap)
{
    return testutil::LoadError(LoadXyzFromStream, file, bitmap);
}

TEST(Xyz, ReadsPaletteAndRows)
{
    Bytes raw(768 + 6, 0);
    // Three bytes make an entry, so entry 1 starts at byte 3 and the pixels follow the 256 entries
    // at 768.
    raw[3] = 10, raw[4] = 20, raw[5] = 30;  // entry 1
    for (int i = 0; i < 6; ++i)
        raw[768 + i] = static_cast<uint8_t>(i);
    TBitmap bitmap;
    EXPECT_EQ(LoadError(Xyz(3, 2, raw), bitmap), "");
    EXPECT_EQ(bitmap.PixelFormat, pf8bit);
    EXPECT_EQ(bitmap.Width, 3);
    EXPECT_EQ(bitmap.Height, 2);
    EXPECT_EQ(bitmap.Palette[1], (TPaletteEntry{10, 20, 30, 0}));
    EXPECT_EQ(bitmap.Pixels, (Bytes{0, 1, 2, 3, 4, 5}));

    TMemoryStream written;
    SaveXyzToStream(bitmap, written);
    TBitmap back;
    EXPECT_EQ(LoadError(written.Vector(), back), "");
    EXPECT_EQ(back.Pixels, bitmap.Pixels);
    EXPECT_EQ(back.Palette, bitmap.Palette);

    // Complete data of fewer bytes than the picture needs leaves the rest 0.
    Bytes shortRaw(raw.begin(), raw.end() - 2);
    TBitmap partial;
    EXPECT_EQ(LoadError(Xyz(3, 2, shortRaw), partial), "");
    EXPECT_EQ(partial.Pixels, (Bytes{0, 1, 2, 3, 0, 0}));
}

TEST(Xyz, BadFilesGiveTheirMessages)
{
    const Bytes raw(768 + 6, 1);
    Bytes corrupt = Xyz(3, 2, raw);
    // Index 9 is the second byte of the stream, after the eight header bytes.
    corrupt[9] ^= 0x55;  // the zlib header's check
    struct Case {
        const char* name;
        Bytes file;
        std::string message;
    };
    const Case cases[] = {
        {"signature", Bytes{'X', 'Y', 'Z', '2', 3, 0, 2, 0, 0x78, 0x9C}, "Invalid XYZ Image"},
        {"zero size", Xyz(0, 2, raw), "Invalid XYZ Image"},
        {"too large", Xyz(65535, 65535, raw), "Invalid XYZ Image"},
        {"corrupt data", corrupt, "Zlib Error"},
        {"data cut short", Xyz(3, 2, raw, 6), "Zlib Error"},
        {"no data", Bytes{'X', 'Y', 'Z', '1', 3, 0, 2, 0}, "Zlib Error"},
        {"header cut", Bytes{'X', 'Y', 'Z', '1', 3}, "Stream read error"},
    };
    for (const Case& c : cases) {
        TBitmap bitmap;
        EXPECT_EQ(LoadError(c.file, bitmap), c.message) << c.name;
    }
}

TEST(Xyz, OpeningLogoInflatesToExactlyItsPicture)
{
    const std::span<const uint8_t> logo = Logo1Xyz();
    // Also keeps the reads of eight bytes and the subtraction of 8 below within range.
    ASSERT_GT(logo.size(), 8u);
    EXPECT_EQ(Bytes(logo.begin(), logo.begin() + 8), (Bytes{'X', 'Y', 'Z', '1', 64, 1, 240, 0}));
    // The 100 spare bytes let a stream that is slightly too long inflate and show up in size,
    // where an exact buffer would only make uncompress fail.
    Bytes out(768 + 320 * 240 + 100);
    uLongf size = static_cast<uLongf>(out.size());
    ASSERT_EQ(uncompress(out.data(), &size, logo.data() + 8, static_cast<uLong>(logo.size() - 8)), Z_OK);
    EXPECT_EQ(size, 768u + 320 * 240);
    // Equal pointers show that the lookup returns the same bytes in place and not a copy.
    EXPECT_EQ(FindResourceBytes("logo1", "xyz").data(), logo.data());
}

}  // namespace
