/*
 * Checks the sheet's palette arithmetic, its loading and its pixel operations. A sheet keeps
 * palette indexes in Pixels, full colours in Palette and the derived 5-6-5 colours in Palette16.
 * RebuildPalette derives the last from Palette, the two controls and Brightness, so a change
 * stored without an update shows only after a rebuild. The loading tests separate LoadFromBitmap,
 * which keeps pixels outside the picture, from LoadFromFile, which blanks the sheet first.
 * Expected values are small enough to be followed by hand.
 */
#include <gtest/gtest.h>

#include "GraphicsTestUtil.h"
#include "graphics/TesselResources.h"
#include "graphics/TesselSheet.h"

using testutil::Rgb565;

namespace {

// The defaults are the neutral settings: tones and brightness of 100 and no flash. A case
// therefore names only what it changes. The fourth tone is the gray level and the fourth flash
// value the strength, with 32 as full.
struct TControls {
    int tone1[4] = {100, 100, 100, 100};
    int tone2[4] = {100, 100, 100, 100};
    int flash1[4] = {0, 0, 0, 0};
    int flash2[4] = {0, 0, 0, 0};
    int brightness = 100;
};

// Runs one colour through the whole derivation on a fresh sheet, so no case can affect another.
uint16_t Derived(uint8_t r, uint8_t g, uint8_t b, const TControls& c)
{
    TTesselSheet sheet;
    sheet.SetPaletteEntry(7, r, g, b);
    // The final false stores the values without a rebuild; the single RebuildPalette below then
    // applies both controls and the brightness together.
    sheet.Control1->SetAll(c.tone1[0], c.tone1[1], c.tone1[2], c.tone1[3], c.flash1[0], c.flash1[1], c.flash1[2],
        c.flash1[3], false);
    sheet.Control2->SetAll(c.tone2[0], c.tone2[1], c.tone2[2], c.tone2[3], c.flash2[0], c.flash2[1], c.flash2[2],
        c.flash2[3], false);
    sheet.Brightness = c.brightness;
    sheet.RebuildPalette();
    return sheet.Palette16[7];
}

// The colour (200, 100, 50) is (25, 25, 6) in 5-6-5 units; its luminance L is 15.
TEST(SheetPalette, StepsWorkedOutByHand)
{
    struct Case {
        const char* name;
        TControls controls;
        uint16_t expected;
    };
    // Two controls add their distances from 100, held to 0 to 200: 150 and 150 give 200, 30 and 40
    // give 0. Below 100 a tone scales down, red 25 * 0.5 = 12; above, it goes part of the way to
    // the maximum, green 25 + (63 - 25) / 2 = 44. Gray 150 doubles the distance from the luminance
    // and 200 triples it: green, whose gray is 30, goes from 25 to 20 and then 15, while red and
    // blue stop at 31 and 0.
    const Case cases[] = {
        {"neutral", {}, Rgb565(25, 25, 6)},
        {"gray 0: L, 2L, L", {.tone1 = {100, 100, 100, 0}}, Rgb565(15, 30, 15)},
        {"gray 150", {.tone1 = {100, 100, 100, 150}}, Rgb565(31, 20, 0)},
        {"gray 200 from both controls", {.tone1 = {100, 100, 100, 150}, .tone2 = {100, 100, 100, 150}},
            Rgb565(31, 15, 0)},
        {"red 50, green 150", {.tone1 = {50, 150, 100, 100}}, Rgb565(12, 44, 6)},
        {"150 + 150 is the maximum 200", {.tone1 = {150, 100, 100, 100}, .tone2 = {150, 100, 100, 100}},
            Rgb565(31, 25, 6)},
        {"30 + 40 is 0", {.tone1 = {30, 100, 100, 100}, .tone2 = {40, 100, 100, 100}}, Rgb565(0, 25, 6)},
        {"full white flash", {.flash1 = {31, 31, 31, 32}}, Rgb565(31, 62, 31)},
        {"half red flash", {.flash1 = {31, 0, 0, 16}}, Rgb565(28, 12, 3)},
        {"second flash over the first", {.flash1 = {0, 0, 0, 32}, .flash2 = {31, 31, 31, 16}}, Rgb565(15, 31, 15)},
        {"brightness 0", {.brightness = 0}, 0},
        {"brightness 50", {.brightness = 50}, Rgb565(12, 12, 3)},
        {"brightness 150", {.brightness = 150}, Rgb565(28, 44, 18)},
        {"brightness 200", {.brightness = 200}, Rgb565(31, 63, 31)},
    };
    // A flash blends by strength / 32: at 16, red goes from 25 to 28 and green from 25 to 12.
    // White gives green 62 and not 63, because the flash level 31 is doubled. The second flash
    // works on the result of the first, so half white over full black is (15, 31, 15). Brightness
    // 150 goes halfway to the maximum, blue 6 to 18.
    for (const Case& c : cases)
        EXPECT_EQ(Derived(200, 100, 50, c.controls), c.expected) << c.name;
}

TEST(SheetPalette, RebuildsOnlyWhenAsked)
{
    TTesselSheet sheet;
    sheet.SetPaletteEntry(1, 255, 255, 255);
    sheet.RebuildPalette();
    const uint32_t version = sheet.PaletteVersion();
    const uint16_t white = sheet.Palette16[1];

    sheet.Control1->SetTone(0, 0, 0, 100, false);  // stored, not applied
    EXPECT_EQ(sheet.Palette16[1], white);
    EXPECT_EQ(sheet.PaletteVersion(), version);
    EXPECT_EQ(sheet.Control1->ToneRed, 0);

    // The comparison is with the stored values, not with those last applied, so asking for an
    // update here does not bring in the earlier silent change.
    sheet.Control1->SetTone(0, 0, 0, 100, true);  // equal values: nothing to do
    EXPECT_EQ(sheet.PaletteVersion(), version);

    sheet.Control1->SetFlash(31, 0, 0, 32, true);
    EXPECT_EQ(sheet.PaletteVersion(), version + 1);
    // At strength 32 the flash replaces the colour completely, which hides the zero tones that
    // this rebuild also applies.
    EXPECT_EQ(sheet.Palette16[1], Rgb565(31, 0, 0));
    EXPECT_EQ(sheet.Palette16[0], Rgb565(31, 0, 0)) << "index 0 takes the effects too";

    sheet.Control1->Reset(true);
    // White comes back only if the tones are reset along with the flash; the stored zeros would
    // give black.
    EXPECT_EQ(sheet.Palette16[1], white);
}

TEST(SheetPalette, RotateHue)
{
    struct Case {
        TPaletteEntry colour;
        int degrees;
        TPaletteEntry expected;
    };
    // Worked example for (200, 100, 50) by 30: the largest part is 200, the smallest 50, so the
    // hue is 60 * (100 - 50) / 150 = 20 degrees. At 50 degrees green becomes 50 + 150 * 50 / 60 =
    // 175, and the other two stay.
    const Case cases[] = {
        {{255, 0, 0, 0}, 120, {0, 255, 0, 0}},
        {{255, 0, 0, 0}, 60, {255, 255, 0, 0}},
        {{255, 0, 0, 0}, -60, {255, 0, 255, 0}},  // not grey: -60 is 300
        {{255, 0, 0, 0}, -120, {0, 0, 255, 0}},
        {{255, 0, 0, 0}, 720, {255, 0, 0, 0}},
        {{200, 100, 50, 0}, 30, {200, 175, 50, 0}},
        {{90, 90, 90, 0}, 77, {90, 90, 90, 0}},  // greys have no hue
    };
    for (const Case& c : cases) {
        TTesselSheet sheet;
        sheet.Palette[0] = c.colour;
        sheet.Palette[5] = c.colour;
        sheet.RotateHue(c.degrees);
        EXPECT_EQ(sheet.Palette[5], c.expected) << c.degrees;
        EXPECT_EQ(sheet.Palette[0], c.colour) << "entry 0 never turns";
    }

    // A turn by -n equals a turn by 360 - n for every colour.
    for (int n : {1, 45, 90, 179, 200, 359}) {
        TTesselSheet left, right;
        for (int i = 0; i < 256; ++i) {
            // The factors are odd, so within the 256 entries each channel takes every byte value
            // once, in a different order per channel.
            const TPaletteEntry e{static_cast<uint8_t>(i * 37), static_cast<uint8_t>(i * 91), static_cast<uint8_t>(i * 13), 0};
            left.Palette[i] = right.Palette[i] = e;
        }
        left.RotateHue(-n);
        right.RotateHue(360 - n);
        EXPECT_EQ(left.Palette, right.Palette) << n;
    }
}

TEST(Sheet, LoadCutsOrPadsToTheSheetSize)
{
    TBitmap bitmap;
    bitmap.SetFormat(pf8bit, 4, 3);
    for (int i = 0; i < 12; ++i)
        bitmap.Pixels[i] = static_cast<uint8_t>(i + 1);
    bitmap.Palette[3] = {248, 252, 248, 0};

    TTesselSheet small;
    small.SetSize(2, 2);
    // Pixel (x, y) of the bitmap is 1 + x + 4 * y, so the 2x2 part from (1, 1) reads 6, 7 and 10,
    // 11. The load also rebuilds Palette16, as the next check shows without calling
    // RebuildPalette.
    small.LoadFromBitmap(bitmap, 1, 1);
    EXPECT_EQ(small.Pixels, (std::vector<uint8_t>{6, 7, 10, 11}));
    EXPECT_EQ(small.Palette16[3], Rgb565(31, 63, 31));

    TTesselSheet large;
    large.SetSize(5, 4);
    large.FillRect({0, 0, 5, 4}, 9);
    large.LoadFromBitmap(bitmap, 0, 0);  // rows and columns beyond keep their pixels
    EXPECT_EQ(large.ScanLine(0)[3], 4);
    EXPECT_EQ(large.ScanLine(0)[4], 9);
    EXPECT_EQ(large.ScanLine(3)[0], 9);

    TTesselSheet sized;
    sized.AutoSize = true;
    sized.LoadFromBitmap(bitmap, 0, 0);
    EXPECT_EQ(sized.Width, 4);
    EXPECT_EQ(sized.Height, 3);
    EXPECT_EQ(sized.Pixels, bitmap.Pixels);
}

TEST(Sheet, LoadFailuresRaiseOrLeaveTheSheetBlank)
{
    TTesselSheet sheet;
    sheet.SetSize(13, 7);
    sheet.FillRect({0, 0, 13, 7}, 5);
    EXPECT_THROW(sheet.LoadFromFile(testutil::FixturePath("py_rgb24.png"), true), EInvalidGraphic);
    // The sheet is blanked even when the load throws, so the old fill of 5 must be gone.
    EXPECT_TRUE(sheet.RectIsEmpty(sheet.BoundsRect()));

    sheet.FillRect({0, 0, 13, 7}, 5);
    // With false the same kind of failure raises nothing, but the sheet still ends up blank and
    // its colours black.
    sheet.LoadFromFile(testutil::FixturePath("im_rgb24.bmp"), false);
    EXPECT_TRUE(sheet.RectIsEmpty(sheet.BoundsRect()));
    EXPECT_EQ(sheet.Palette16[0], 0);

    EXPECT_THROW(sheet.LoadFromFile(testutil::FixturePath("missing.png"), true), Exception);
    EXPECT_NO_THROW(sheet.LoadFromFile("", true));

    // A 4-bit bitmap loads like an 8-bit one.
    TTesselSheet four;
    four.AutoSize = true;
    four.LoadFromFile(testutil::FixturePath("py_rle4.bmp"), true);
    EXPECT_EQ(four.Width, 13);
    EXPECT_EQ(four.Palette[four.ScanLine(6)[12]], (TPaletteEntry{0, 255, 255, 0}));  // index (3 x 12 + 5 x 6) % 12

    // A smaller picture leaves the rest of the sheet index 0.
    TTesselSheet big;
    big.SetSize(20, 10);
    big.FillRect(big.BoundsRect(), 5);
    big.LoadFromFile(testutil::FixturePath("py_palette8.png"), true);
    EXPECT_EQ(big.ScanLine(1)[12], (3 * 12 + 5) % 12);
    // The picture covers 13 columns and 7 rows; the strips to its right and below it must have
    // lost their fill of 5.
    EXPECT_TRUE(big.RectIsEmpty({13, 0, 20, 10}));
    EXPECT_TRUE(big.RectIsEmpty({0, 7, 20, 10}));
}

TEST(Sheet, OpeningLogo)
{
    TTesselSheet sheet;
    sheet.AutoSize = true;
    sheet.LoadFromXyzResource("LOGO1", true);
    EXPECT_EQ(sheet.Width, 320);
    EXPECT_EQ(sheet.Height, 240);
    EXPECT_FALSE(sheet.RectIsEmpty(sheet.BoundsRect()));
    // A missing resource raises. LOGO1 exists as an XYZ resource only, so asking for a bitmap of
    // that name raises as well.
    EXPECT_THROW(sheet.LoadFromXyzResource("LOGO2", true), Exception);
    EXPECT_THROW(sheet.LoadFromResource("LOGO1", true), Exception) << "no bitmap resource of that name";
}

TEST(Sheet, PixelOperations)
{
    TTesselSheet sheet;
    // The rows are 1 2 3 4 0, then 11 12 13 14 0, then 21 22 23 24 0. The column of zeros serves
    // as the empty, transparent part.
    testutil::FillSheet(sheet, 5, 3, [](int x, int y) { return x == 4 ? 0 : 1 + x + 10 * y; });

    EXPECT_FALSE(sheet.RectIsEmpty({0, 0, 5, 1}));
    EXPECT_TRUE(sheet.RectIsEmpty({4, 0, 5, 3}));
    EXPECT_TRUE(sheet.RectIsFull({0, 0, 4, 3}));
    EXPECT_FALSE(sheet.RectIsFull({3, 0, 5, 1}));
    // A rectangle without pixels counts as both empty and full, since no pixel speaks against
    // either.
    EXPECT_TRUE(sheet.RectIsEmpty({2, 2, 2, 2}));
    EXPECT_TRUE(sheet.RectIsFull({2, 2, 2, 2}));

    EXPECT_TRUE(sheet.RectsEqual({4, 0, 5, 2}, {4, 1, 5, 3}));
    EXPECT_FALSE(sheet.RectsEqual({0, 0, 2, 1}, {0, 1, 2, 2}));
    // Rectangles of different sizes are unequal whatever they hold, while two without area but of
    // the same width match.
    EXPECT_FALSE(sheet.RectsEqual({0, 0, 2, 1}, {0, 0, 3, 1}));
    EXPECT_TRUE(sheet.RectsEqual({0, 0, 2, 0}, {3, 2, 5, 2}));

    sheet.MirrorHorizontal();
    EXPECT_EQ(std::vector<uint8_t>(sheet.ScanLine(1), sheet.ScanLine(1) + 5), (std::vector<uint8_t>{0, 14, 13, 12, 11}));
    // A second mirror restores the rows that the checks below rely on.
    sheet.MirrorHorizontal();

    sheet.FillRect({-2, 2, 2, 9}, 99);  // clipped
    EXPECT_EQ(std::vector<uint8_t>(sheet.ScanLine(2), sheet.ScanLine(2) + 5), (std::vector<uint8_t>{99, 99, 23, 24, 0}));

    TTesselSheet target;
    target.SetSize(4, 2);
    target.FillRect(target.BoundsRect(), 7);
    sheet.Transparent = true;
    target.CopyFrom(-1, 0, sheet, {2, 0, 5, 2});  // columns 3 and 4 land at 0 and 1
    // Column 2 would land at -1 and is clipped. The 4 is copied, but the 0 beside it is
    // transparent and leaves the 7. The flag is the source sheet's; the target's was not touched.
    EXPECT_EQ(std::vector<uint8_t>(target.ScanLine(0), target.ScanLine(0) + 4), (std::vector<uint8_t>{4, 7, 7, 7}));
    sheet.Transparent = false;
    target.CopyFrom(2, 1, sheet, {3, 0, 5, 1});
    // The 14 is left from the first copy. Now that the source is opaque, its 0 overwrites the last
    // 7.
    EXPECT_EQ(std::vector<uint8_t>(target.ScanLine(1), target.ScanLine(1) + 4), (std::vector<uint8_t>{14, 7, 4, 0}));

    // Within one sheet, overlapping.
    sheet.CopyFrom(1, 0, sheet, {0, 0, 4, 1});
    // The source must be read as it was before the copy. Moving left to right pixel by pixel would
    // spread the first 1 over the whole row.
    EXPECT_EQ(std::vector<uint8_t>(sheet.ScanLine(0), sheet.ScanLine(0) + 5), (std::vector<uint8_t>{1, 1, 2, 3, 4}));
}

}  // namespace
