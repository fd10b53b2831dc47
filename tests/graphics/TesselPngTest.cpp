/*
 * Checks the PNG reader and writer against files built in memory. Small helpers assemble a file
 * from a signature and chunks, so that a test can break one detail at a time and compare the
 * message of the error raised. Pixel data takes the path Rows, Deflate, Chunk, Png before it
 * reaches LoadPngFromStream. Further tests cut a good file short, split its compressed data over
 * several chunks, and send bitmaps through SavePngToStream and back.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>

#include "GraphicsTestUtil.h"
#include "data/Stream.h"
#include "graphics/TesselPng.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the highest byte first, the byte order of PNG integers: 256 becomes 0, 0, 1, 0.
void Put32(Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// Lays out length, type, data and checksum. The length counts the data alone, so the whole chunk
// is 12 bytes longer; type must point to at least four characters.
Bytes Chunk(const char* type, const Bytes& data)
{
    Bytes out;
    out.reserve(12 + data.size());  // growing it instead trips a false -Wstringop-overflow in g++ 12 -O3
    Put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, 0);  // CRCs are not checked
    return out;
}

// Builds the 13 data bytes of an IHDR: two 4-byte sizes and five single bytes. The defaults
// describe the kind the reader accepts, 8-bit palette without interlace, so a test names only what
// it wants to change.
Bytes Header(uint32_t w, uint32_t h, uint8_t depth = 8, uint8_t colourType = 3, uint8_t interlace = 0)
{
    Bytes d;
    Put32(d, w);
    Put32(d, h);
    d.insert(d.end(), {depth, colourType, 0, 0, interlace});
    return Chunk("IHDR", d);
}

Bytes Deflate(const Bytes& raw)
{
    // compress needs room for the worst case and writes the true length back into size. The buffer
    // is cut to it afterwards, or stray zeros would follow the stream.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    out.resize(size);
    return out;
}

// A 2x2 palette picture: rows {1, 2} and {3, 4}, filter 0.
const Bytes Rows = {0, 1, 2, 0, 3, 4};

Bytes Png(std::initializer_list<Bytes> chunks)
{
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    for (const Bytes& c : chunks)
        out.insert(out.end(), c.begin(), c.end());
    return out;
}

// Lets an exception escape, so a file that should load but does not fails the test.
void Load(const Bytes& file, TBitmap& bitmap)
{
    TMemoryStream stream(file);
    LoadPngFromStream(bitmap, stream);
}

// Loads into a throwaway bitmap, since the callers compare only the message.
std::string LoadError(const Bytes& file)
{
    TBitmap bitmap;
    return testutil::LoadError(LoadPngFromStream, file, bitmap);
}

TEST(Png, BadFilesGiveTheirMessages)
{
    const Bytes packed = Deflate(Rows);
    const Bytes idat = Chunk("IDAT", packed);
    const Bytes iend = Chunk("IEND", {});
    Bytes bad = Deflate(Rows);
    bad[2] ^= 0xFF;  // corrupt the first deflate block
    const std::string invalid = "Image PNG invalide";
    const std::string unsupported = "Image PNG non supportée (PNG 256 couleurs requis)";
    struct Case {
        const char* name;
        Bytes file;
        std::string message;
    };
    // Each row departs from the good file in one respect. Both overflow rows have a width times
    // height of exactly 2^32, which is 0 in 32-bit arithmetic. A palette of 771 bytes is 257
    // entries, one too many. Three rows of two pixels need 3 * (1 + 2) = 9 bytes where Rows holds
    // 6. The last chunk claims 256 bytes and has one.
    const Case cases[] = {
        {"good", Png({Header(2, 2), idat, iend}), ""},
        {"signature", Bytes{0x89, 'P', 'N', 'G', 0, 0, 0, 0}, invalid},
        {"picture data before the header", Png({idat, Header(2, 2), iend}), invalid},
        {"second header", Png({Header(2, 2), Header(4000, 4000), idat, iend}), invalid},
        {"header of 12 bytes", Png({Chunk("IHDR", Bytes(12, 1)), idat, iend}), invalid},
        {"header of 14 bytes", Png({Chunk("IHDR", Bytes(14, 1)), idat, iend}), invalid},
        {"row arithmetic overflow", Png({Header(0x80000000u, 2), idat, iend}), invalid},
        {"width times height overflow", Png({Header(0x10000, 0x10000), idat, iend}), invalid},
        {"wider than a game picture", Png({Header(100000, 1), idat, iend}), invalid},
        {"zero width", Png({Header(0, 2), idat, iend}), invalid},
        {"palette over 768 bytes", Png({Header(2, 2), Chunk("PLTE", Bytes(771, 0)), idat, iend}), invalid},
        {"end with data", Png({Header(2, 2), idat, Chunk("IEND", {1})}), invalid},
        {"corrupt deflate data", Png({Header(2, 2), Chunk("IDAT", bad), iend}), invalid},
        {"data ends before the rows", Png({Header(2, 3), idat, iend}), invalid},
        {"rows continued by another chunk", Png({Header(2, 2), Chunk("IDAT", Bytes(packed.begin(), packed.begin() + 4)), Chunk("tEXt", {}), iend}), invalid},
        {"4-bit palette", Png({Header(2, 2, 4, 3), idat, iend}), unsupported},
        {"16-bit RGB", Png({Header(2, 2, 16, 2), idat, iend}), unsupported},
        {"grey", Png({Header(2, 2, 8, 0), idat, iend}), unsupported},
        {"RGBA", Png({Header(2, 2, 8, 6), idat, iend}), unsupported},
        {"interlaced", Png({Header(2, 2, 8, 3, 1), idat, iend}), unsupported},
        {"no end", Png({Header(2, 2), idat}), "Stream read error"},
        {"chunk longer than the file", Png({Header(2, 2), Bytes{0, 0, 1, 0, 'I', 'D', 'A', 'T', 1}}), "Stream read error"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadError(c.file), c.message) << c.name;

    // Every cut of a good file fails cleanly.
    const Bytes good = Png({Header(2, 2), Chunk("PLTE", Bytes(6, 9)), idat, iend});
    // The cuts run from an empty file up to one that lacks its last five bytes, so even the
    // longest loses part of the IEND type. Cuts that take only bytes of the final CRC are left
    // out.
    for (size_t n = 0; n < good.size() - 4; ++n)
        EXPECT_NE(LoadError(Bytes(good.begin(), good.begin() + static_cast<long>(n))), "") << n;
}

TEST(Png, SplitDataAndTrailingChunks)
{
    // Data split inside a row, and a last chunk with only the stream's end.
    const Bytes packed = Deflate(Rows);
    // The first cut falls one byte after the two-byte zlib header. The second leaves exactly the
    // four-byte checksum that ends a zlib stream for a chunk of its own. The chunk of 1, 2, 3
    // after it is surplus data, which the reader must pass over.
    const size_t cut1 = 3, cut2 = packed.size() - 4;
    const Bytes file = Png({Header(2, 2), Chunk("PLTE", {10, 20, 30}),
        Chunk("IDAT", Bytes(packed.begin(), packed.begin() + cut1)),
        Chunk("IDAT", Bytes(packed.begin() + cut1, packed.begin() + static_cast<long>(cut2))),
        Chunk("IDAT", Bytes(packed.begin() + static_cast<long>(cut2), packed.end())), Chunk("IDAT", {1, 2, 3}),
        Chunk("IEND", {})});
    TBitmap bitmap;
    Load(file, bitmap);
    // The filter byte at the head of each row is gone; only the pixels remain.
    EXPECT_EQ(bitmap.Pixels, (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(bitmap.Palette[0], (TPaletteEntry{10, 20, 30, 0}));
}

TEST(Png, WriterRoundTrips)
{
    TBitmap palette;
    // Each raw row has a filter byte before its pixels, so the data comes to 301 * 250 = 75250
    // bytes, past 65536.
    palette.SetFormat(pf8bit, 300, 250);  // more than one 64 KiB chunk of raw rows
    for (size_t i = 0; i < palette.Pixels.size(); ++i)
        palette.Pixels[i] = static_cast<uint8_t>((i * 7919) >> 3);
    for (int i = 0; i < 256; ++i)
        palette.Palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7, 0};
    TBitmap rgb;
    rgb.SetFormat(pf24bit, 3, 2);
    for (size_t i = 0; i < rgb.Pixels.size(); ++i)
        rgb.Pixels[i] = static_cast<uint8_t>(i * 40);
    for (const TBitmap* original : {&palette, &rgb}) {
        TMemoryStream stream;
        SavePngToStream(*original, stream);
        TBitmap back;
        // Writing leaves the position at the end of the stream, where the reader would find
        // nothing.
        stream.SetPosition(0);
        LoadPngFromStream(back, stream);
        EXPECT_EQ(back.PixelFormat, original->PixelFormat);
        EXPECT_EQ(back.Width, original->Width);
        EXPECT_EQ(back.Pixels, original->Pixels);
        // Other readers check every CRC, the empty end chunk's too.
        const auto& bytes = stream.Vector();
        // An empty chunk takes 12 bytes; with fewer, stepping back 8 from the end might leave the
        // buffer.
        ASSERT_GE(bytes.size(), 12u);
        EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 8, bytes.end()),
                  (std::vector<uint8_t>{'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
        // Only the 8-bit picture was given a palette to compare.
        if (original->PixelFormat == pf8bit) {
            EXPECT_EQ(back.Palette, original->Palette);
        }
    }
}

}  // namespace
