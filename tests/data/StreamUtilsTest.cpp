/*
 * Checks the variable-length numbers and the length-prefixed strings that the records are built
 * from, including input that is too long or cut short.
 */
#include <gtest/gtest.h>

#include "data/StreamUtils.h"
#include "platform/SysUtils.h"

namespace {

std::vector<uint8_t> Encode(uint32_t value, bool withCount)
{
    TMemoryStream s;
    WriteVarInt(s, value, withCount);
    return s.Vector();
}

TEST(VarInt, WriterExamples)
{
    struct Case {
        uint32_t value;
        bool withCount;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {0, false, {0x00}},
        {127, false, {0x7F}},
        {128, false, {0x81, 0x00}},
        {300, false, {0x82, 0x2C}},
        {0xFFFFFFFFu, false, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}},
        {300, true, {0x02, 0x82, 0x2C}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encode(c.value, c.withCount), c.bytes) << c.value;
        // Only the plain form can be read straight back; with the count in front, the reader would
        // return the count.
        if (!c.withCount) {
            TMemoryStream s(c.bytes);
            EXPECT_EQ(static_cast<uint32_t>(ReadVarInt(s)), c.value);
            EXPECT_EQ(s.Remaining(), 0u);
        }
    }
}

TEST(VarInt, LongFormsKeepTheLowBitsAndTruncationFails)
{
    // Six groups: the highest bits fall off.
    TMemoryStream s(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
    // Six groups of seven ones make 42 bits; the low 32 that are kept are all ones, which is -1
    // when signed.
    EXPECT_EQ(ReadVarInt(s), -1);
    TMemoryStream cut(std::vector<uint8_t>{0x82});
    // The high bit of 82 promises another byte that never comes.
    EXPECT_THROW(ReadVarInt(cut), EReadError);
}

TEST(String, LengthIsCheckedBeforeAllocation)
{
    TMemoryStream ok(std::vector<uint8_t>{0x03, 'a', 'b', 'c'});
    std::string text;
    ReadString(ok, text);
    EXPECT_EQ(text, "abc");
    // A length of 2^31-1 with three bytes behind it.
    TMemoryStream huge(std::vector<uint8_t>{0x87, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c'});
    // The error must come from comparing the length with the bytes left, not from an attempt to
    // reserve 2 GB.
    EXPECT_THROW(ReadString(huge, text), EReadError);
}

}  // namespace
