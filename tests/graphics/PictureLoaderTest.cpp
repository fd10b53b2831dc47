// The picture loader on files written by other tools, and its choice of reader.
#include <gtest/gtest.h>

#include <filesystem>

#include "GraphicsTestUtil.h"
#include "data/Stream.h"
#include "graphics/TesselPng.h"
#include "graphics/TesselSheet.h"
#include "graphics/TesselXyz.h"
#include "platform/Files.h"

namespace {

// The picture every fixture shows (see tests/fixtures/pictures/make_fixtures.py).
const TPaletteEntry Colours[12] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {255, 0, 0, 0}, {0, 255, 0, 0},
    {0, 0, 255, 0}, {255, 255, 0, 0}, {0, 255, 255, 0}, {255, 0, 255, 0}, {128, 64, 32, 0}, {32, 128, 64, 0},
    {64, 32, 128, 0}, {200, 150, 100, 0}};
// Must agree with the script that writes the fixtures. A step right adds 3 and a step down adds 5,
// modulo 12, so a picture shifted by one row or column is wrong at each pixel. Example: (12, 6)
// gives 66 % 12 = 6.
int FixtureIndex(int x, int y)
{
    return (3 * x + 5 * y) % 12;
}

TEST(PictureLoader, FixturesFromOtherWritersLoadPixelExact)
{
    struct Case {
        const char* file;
        TPixelFormat format;
    };
    // Files with 4 bits per pixel are expected as pf8bit too, so the loader has to widen their
    // indices to one byte each.
    const Case cases[] = {
        {"im_palette8.png", pf8bit},   // ImageMagick
        {"py_palette8.png", pf8bit},   // every filter type, data split mid-row, a bad CRC
        {"py_rgb24.png", pf24bit},
        {"im_palette4.bmp", pf8bit},
        {"im_rle8.bmp", pf8bit},
        {"im_rgb24.bmp", pf24bit},
        {"py_palette8.bmp", pf8bit},
        {"py_topdown8.bmp", pf8bit},
        {"py_rle8.bmp", pf8bit},
        {"py_rle4.bmp", pf8bit},
    };
    for (const Case& c : cases) {
        TBitmap bitmap;
        ASSERT_NO_THROW(LoadImageFile(bitmap, testutil::FixturePath(c.file))) << c.file;
        ASSERT_EQ(bitmap.PixelFormat, c.format) << c.file;
        // Width 13 is awkward on purpose for row handling: BMP rows are padded to four bytes, so
        // 13 bytes take 16 and 39 bytes take 40, and 4-bit rows end in half a byte. The size
        // checks also keep the loops below inside the bitmap.
        ASSERT_EQ(bitmap.Width, 13) << c.file;
        ASSERT_EQ(bitmap.Height, 7) << c.file;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x) {
                const TPaletteEntry& want = Colours[FixtureIndex(x, y)];
                TPaletteEntry got;
                if (c.format == pf24bit) {
                    const uint8_t* p = bitmap.ScanLine(y) + 3 * x;  // blue, green, red
                    got = {p[2], p[1], p[0], 0};
                } else {
                    // Colours are compared, not indices, so a writer may have stored the palette
                    // in another order.
                    got = bitmap.Palette[bitmap.ScanLine(y)[x]];
                }
                ASSERT_EQ(got, want) << c.file << " at " << x << "," << y;
            }
    }

    // A palette of 12 entries leaves the others black.
    TBitmap bitmap;
    LoadImageFile(bitmap, testutil::FixturePath("py_palette8.png"));
    EXPECT_EQ(bitmap.Palette[11], Colours[11]);
    EXPECT_EQ(bitmap.Palette[12], TPaletteEntry{});
    EXPECT_EQ(bitmap.Palette[255], TPaletteEntry{});
}

TEST(PictureLoader, UnsupportedPngKindsAreRefused)
{
    // The three kinds share one message. EXPECT_STREQ compares bytes, so this source must keep the
    // same encoding of the accented letters as the loader's text. Another exception type would not
    // be caught here and fails the test.
    for (const char* file : {"im_rgba.png", "im_gray.png", "im_interlaced.png"}) {
        TBitmap bitmap;
        try {
            LoadImageFile(bitmap, testutil::FixturePath(file));
            ADD_FAILURE() << file << " loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_STREQ(e.what(), "Image PNG non supportée (PNG 256 couleurs requis)") << file;
        }
    }
}

TEST(PictureLoader, PicksTheReaderByContentNotByName)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "slm_loader_test";
    // Accepts a directory left over from an earlier run.
    std::filesystem::create_directories(dir);
    TBitmap picture;
    picture.SetFormat(pf8bit, 3, 2);
    // Six bytes for 3x2 pixels: rows are packed without padding. Value 6 appears in the last
    // pixel, and its palette entry is the one compared after loading.
    picture.Pixels = {1, 2, 3, 4, 5, 6};
    picture.Palette[6] = {10, 20, 30, 0};
    TMemoryStream png, xyz;
    SavePngToStream(picture, png);
    SaveXyzToStream(picture, xyz);
    platform::WriteWholeFile((dir / "Png.BMP").string(), png.Vector());
    platform::WriteWholeFile((dir / "xyz.bmp").string(), xyz.Vector());
    // Three bytes are the start of a PNG signature but too few to identify a format, so a read
    // error is expected. The next file is 20 bytes long and can be examined, but its content is no
    // supported picture, so it is refused as an invalid graphic despite its name.
    platform::WriteWholeFile((dir / "short.png").string(), {0x89, 'P', 'N'});
    platform::WriteWholeFile((dir / "other.png").string(), {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

    for (const char* name : {"png.bmp", "XYZ.BMP"}) {
        TBitmap bitmap;
        LoadImageFile(bitmap, (dir / name).string());  // any letter case finds the file
        EXPECT_EQ(bitmap.Pixels, picture.Pixels) << name;
        EXPECT_EQ(bitmap.Palette[6], picture.Palette[6]) << name;
    }
    TBitmap bitmap;
    EXPECT_THROW(LoadImageFile(bitmap, (dir / "short.png").string()), EReadError);
    EXPECT_THROW(LoadImageFile(bitmap, (dir / "other.png").string()), EInvalidGraphic);
    // Failed EXPECT checks do not leave the test, so the directory is still removed after them.
    std::filesystem::remove_all(dir);
}

}  // namespace
