#include <gtest/gtest.h>

#include "GraphicsTestUtil.h"
#include "data/Stream.h"
#include "graphics/TesselBmp.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put(Bytes& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A bitmap file with an information header, a palette of `colours` grey entries and the
// given pixel data.
Bytes Bmp(int32_t w, int32_t h, uint16_t bits, uint32_t compression, const Bytes& pixels, uint32_t colours = 16)
{
    Bytes info;
    Put(info, 40, 4);
    Put(info, static_cast<uint32_t>(w), 4);
    Put(info, static_cast<uint32_t>(h), 4);
    Put(info, 1, 2);
    Put(info, bits, 2);
    Put(info, compression, 4);
    Put(info, static_cast<uint32_t>(pixels.size()), 4);
    Put(info, 0, 4);
    Put(info, 0, 4);
    Put(info, colours, 4);
    Put(info, 0, 4);
    for (uint32_t i = 0; i < colours; ++i)
        Put(info, i * 0x010101u, 4);
    Bytes out = {'B', 'M'};
    Put(out, static_cast<uint32_t>(14 + info.size() + pixels.size()), 4);
    Put(out, 0, 4);
    Put(out, static_cast<uint32_t>(14 + info.size()), 4);
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

std::string LoadError(const Bytes& file, TBitmap& bitmap)
{
    return testutil::LoadError(LoadBmpFromStream, file, bitmap);
}

TEST(Bmp, RunLengthEdgeCases)
{
    // 4x3, rows from the bottom: a run, a delta, an absolute run cut at the width, a run
    // past the width and a delta past the top, which all stay inside the picture.
    const Bytes rle8 = {2, 7, 0, 2, 1, 0, 5, 8,  // bottom row: 7 7 . 8, then a run past the width
        0, 0,                                     // end of line
        0, 5, 1, 2, 3, 4, 5, 0,                   // middle row: absolute run of 5 (cut at 4), padded
        0, 2, 0, 9,                               // delta far above the picture
        3, 6};                                    // nothing left to draw
    TBitmap bitmap;
    EXPECT_EQ(LoadError(Bmp(4, 3, 8, 1, rle8), bitmap), "");
    EXPECT_EQ(bitmap.Pixels, (Bytes{0, 0, 0, 0, 1, 2, 3, 4, 7, 7, 0, 8}));

    // RLE4: a run alternates the two nibbles; data that ends early ends the picture.
    const Bytes rle4 = {3, 0x12, 0, 0, 0, 3, 0xAB, 0xC0};
    EXPECT_EQ(LoadError(Bmp(4, 3, 4, 2, rle4), bitmap), "");
    EXPECT_EQ(bitmap.PixelFormat, pf8bit);
    EXPECT_EQ(bitmap.Pixels, (Bytes{0, 0, 0, 0, 10, 11, 12, 0, 1, 2, 1, 0}));
}

TEST(Bmp, BadFilesAreRefused)
{
    const std::string invalid = "Bitmap image is not valid";
    const Bytes good = Bmp(4, 2, 8, 0, Bytes(8, 1));
    struct Case {
        const char* name;
        Bytes file;
        std::string message;
    };
    const Case cases[] = {
        {"good", good, ""},
        {"not a bitmap", Bytes(60, 'x'), invalid},
        {"1 bit", Bmp(4, 2, 1, 0, Bytes(8, 1), 2), invalid},
        {"32 bits", Bmp(4, 2, 32, 0, Bytes(32, 1), 0), invalid},
        {"bit fields", Bmp(4, 2, 16, 3, Bytes(16, 1), 0), invalid},
        {"RLE8 on a 4-bit picture", Bmp(4, 2, 4, 1, Bytes(8, 1)), invalid},
        {"top-down RLE", Bmp(4, -2, 8, 1, Bytes(8, 1)), invalid},
        {"huge", Bmp(0x7FFFFFFF, 0x7FFFFFFF, 8, 0, Bytes(8, 1)), invalid},
        {"zero height", Bmp(4, 0, 8, 0, {}), invalid},
        {"rows cut short", Bmp(4, 3, 8, 0, Bytes(8, 1)), "Stream read error"},
        {"palette cut short", Bytes(good.begin(), good.begin() + 60), "Stream read error"},
    };
    for (const Case& c : cases) {
        TBitmap bitmap;
        EXPECT_EQ(LoadError(c.file, bitmap), c.message) << c.name;
    }
}

}  // namespace
