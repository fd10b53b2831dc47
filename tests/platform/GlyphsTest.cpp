#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "platform/Glyphs.h"

namespace {

int LitCount(const platform::TGlyph& g, int* maxColumn = nullptr)
{
    int count = 0, right = -1;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            if (g.Lit(j, i)) {
                ++count;
                right = std::max(right, j);
            }
    if (maxColumn)
        *maxColumn = right;
    return count;
}

TEST(FreeTypeGlyphs, SingleByteGlyphsFitSixColumnsAndTheRolesDiffer)
{
    auto glyphs = platform::CreateFreeTypeGlyphs();
    int right = 0;
    const platform::TGlyph a0 = glyphs->Glyph(1252, 0, 'A', 0, 1);
    EXPECT_GT(LitCount(a0, &right), 8);
    EXPECT_LT(right, 6);
    const platform::TGlyph a1 = glyphs->Glyph(1252, 1, 'A', 0, 1);
    EXPECT_NE(a0.Rows, a1.Rows);
    // An accented letter of the code page and a blank space.
    EXPECT_GT(LitCount(glyphs->Glyph(1252, 0, 0xE9, 0, 1)), 4);
    EXPECT_EQ(LitCount(glyphs->Glyph(1252, 0, ' ', 0, 1)), 0);
    // Cached: the same glyph object answers again.
    EXPECT_EQ(&glyphs->Glyph(1252, 0, 'A', 0, 1), &glyphs->Glyph(1252, 0, 'A', 0, 1));
}

TEST(FreeTypeGlyphs, DoubleByteGlyphsUnder932UseTheTwelveDotFaces)
{
    auto glyphs = platform::CreateFreeTypeGlyphs();
    int right = 0;
    // Hiragana "a" (0x82 0xA0) and a kanji (0x88 0xA4).
    const platform::TGlyph gothic = glyphs->Glyph(932, 0, 0x88, 0xA4, 2);
    EXPECT_GT(LitCount(gothic, &right), 20);
    EXPECT_GT(right, 6);
    EXPECT_NE(gothic.Rows, glyphs->Glyph(932, 1, 0x88, 0xA4, 2).Rows);
    EXPECT_GT(LitCount(glyphs->Glyph(932, 0, 0x82, 0xA0, 2)), 10);
    // Half-width katakana and ASCII from the single-byte face.
    EXPECT_GT(LitCount(glyphs->Glyph(932, 0, 0xB1, 0, 1)), 4);
    EXPECT_GT(LitCount(glyphs->Glyph(932, 0, 'A', 0, 1)), 8);
    // A pair that is no character comes out blank.
    EXPECT_EQ(LitCount(glyphs->Glyph(932, 0, 0x81, 0x7F, 2)), 0);
}

TEST(CodePage, LeadBytesOf932Only)
{
    const struct {
        int page;
        uint8_t byte;
        bool lead;
    } cases[] = {
        {932, 0x80, false}, {932, 0x81, true}, {932, 0x9F, true}, {932, 0xA0, false}, {932, 0xDF, false},
        {932, 0xE0, true},  {932, 0xFC, true}, {932, 0xFD, false}, {932, 'A', false},  {1252, 0x81, false},
        {1252, 0xE0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::IsLeadByte(c.page, c.byte), c.lead) << c.page << " " << int(c.byte);
}

}  // namespace
