/*
 * Checks how a move route turns its command block into command items and back, and how the route
 * is stored as a chunked record. Decode and Encode work on the bare block, while Save and Load
 * from RecordBytes.h go through whole records, Load throwing if bytes are left over. Encoding is a
 * separate step that fills the route's own byte buffer, so it has to run before those bytes are
 * read.
 */
#include <gtest/gtest.h>

#include "RecordBytes.h"
#include "data/QD_MoveRoute.h"

namespace {

TQenMoveRoute Decode(const Bytes& bytes)
{
    TQenMoveRoute route;
    route.SetFromBytes(bytes.data(), bytes.size());
    return route;
}

Bytes Encode(TQenMoveRoute& route)
{
    route.EncodeCommands();
    return route.CommandBytes;
}

TEST(MoveRoute, DecodesCodesAndOperands)
{
    TQenMoveRoute plain = Decode({0x00, 0x01, 0x02, 0x03});
    ASSERT_EQ(plain.Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(plain.GetCommand(i)->Code, i);
    EXPECT_EQ(plain.GetCommand(4), nullptr);

    TQenMoveRoute on = Decode({0x20, 0x05});
    ASSERT_EQ(on.Count(), 1);
    EXPECT_EQ(on.GetCommand(0)->Code, 32);
    EXPECT_EQ(on.GetCommand(0)->SwitchID, 5);
    // 128 needs two base-128 groups, 1 x 128 + 0, hence 81 00 after the code.
    EXPECT_EQ(Decode({0x21, 0x81, 0x00}).GetCommand(0)->SwitchID, 128);

    // Code 34 carries a name and an index, code 35 a name, volume, tempo and balance. Nothing
    // separates commands, so the final 09 comes out as a command of its own only if the operands
    // before it were consumed exactly.
    TQenMoveRoute mixed = Decode(Cat({{0x22, 0x04}, Text("Hero"), {0x03, 0x23, 0x01, 'S', 0x50, 0x64, 0x32, 0x09}}));
    ASSERT_EQ(mixed.Count(), 3);
    EXPECT_EQ(mixed.GetCommand(0)->GraphicName, "Hero");
    EXPECT_EQ(mixed.GetCommand(0)->GraphicIndex, 3);
    const TQenMoveRouteItem& sound = *mixed.GetCommand(1);
    EXPECT_EQ(sound.SoundName, "S");
    EXPECT_EQ(sound.SoundVolume, 80);
    EXPECT_EQ(sound.SoundTempo, 100);
    EXPECT_EQ(sound.SoundBalance, 50);
    EXPECT_EQ(mixed.GetCommand(2)->Code, 9);
}

TEST(MoveRoute, EncodesOperands)
{
    TQenMoveRoute route;
    route.AddCommand(34).GraphicIndex = 2;
    // An empty name still takes its length byte 00, which keeps the index in third place.
    EXPECT_EQ(Encode(route), (Bytes{0x22, 0x00, 0x02}));

    TQenMoveRoute sound;
    auto& command = sound.AddCommand(35);
    command.SoundVolume = 100;
    command.SoundTempo = 100;
    command.SoundBalance = 50;
    EXPECT_EQ(Encode(sound), (Bytes{0x23, 0x00, 0x64, 0x64, 0x32}));
    EXPECT_EQ(sound.ByteCount, 5);
}

TEST(MoveRoute, RecordChunksAndRoundTrip)
{
    TQenMoveRoute empty;
    EXPECT_EQ(Save(empty), (Bytes{0x0C, 0x00, 0x00}));  // only the always-written block

    TQenMoveRoute route;
    route.AddCommand(1);
    route.AddCommand(32).SwitchID = 300;
    route.Repeat = false;
    route.SkipImpossible = true;
    // Chunk 11 holds 4, the block's length in bytes, not the 2 commands: 01, then 20 with 300 as
    // 82 2C (2 x 128 + 44). Chunks 21 and 22 appear because Repeat and SkipImpossible differ from
    // the fresh route, which wrote neither.
    EXPECT_EQ(Save(route), (Bytes{0x0B, 0x01, 0x04, 0x0C, 0x04, 0x01, 0x20, 0x82, 0x2C, 0x15, 0x01, 0x00, 0x16, 0x01, 0x01, 0x00}));
    TQenMoveRoute back;
    back.AddCommand(7);  // reading starts afresh
    Load(back, Save(route));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.GetCommand(1)->SwitchID, 300);
    EXPECT_FALSE(back.Repeat);
    EXPECT_TRUE(back.SkipImpossible);
}

TEST(MoveRoute, TheWholeBlockIsDecodedWhateverTheCount)
{
    // Chunk 11 (the count) may be missing, or larger or smaller than chunk 12 (the block).
    const struct {
        Bytes record;
        int commands;
    } cases[] = {
        {{0x0C, 0x04, 0x00, 0x01, 0x02, 0x03, 0x00}, 4},              // no count chunk
        {{0x0B, 0x01, 0x09, 0x0C, 0x02, 0x01, 0x02, 0x00}, 2},        // count beyond the block
        {{0x0B, 0x01, 0x01, 0x0C, 0x03, 0x01, 0x02, 0x03, 0x00}, 3},  // count below the block
        {{0x0B, 0x01, 0x00, 0x0C, 0x02, 0x20, 0x05, 0x00}, 1},        // count 0
    };
    for (const auto& c : cases) {
        TQenMoveRoute route;
        Load(route, c.record);
        EXPECT_EQ(route.Count(), c.commands) << testing::PrintToString(c.record);
    }
    TQenMoveRoute plain;
    Load(plain, cases[0].record);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(plain.GetCommand(i)->Code, i);
}

TEST(MoveRoute, TruncatedCommands)
{
    // A graphic command without its operands: the commands before it are kept.
    TQenMoveRoute cut;
    const Bytes bytes{0x01, 0x02, 0x22, 0x05, 'a'};
    EXPECT_THROW(cut.SetFromBytes(bytes.data(), bytes.size()), EReadError);
    EXPECT_EQ(cut.Count(), 2);
    TQenMoveRoute page;
    // The block ends after 80, whose high bit announces another group. The 00 behind it is the
    // record's end marker and must not be taken as the rest of the switch number.
    EXPECT_THROW(Load(page, Bytes{0x0B, 0x01, 0x02, 0x0C, 0x02, 0x20, 0x80, 0x00}), EReadError);
}

TEST(MoveRoute, SameCommandsComparesCodesOnly)
{
    TQenMoveRoute a = Decode({0x00, 0x01, 0x20, 0x05});
    TQenMoveRoute b = Decode({0x00, 0x01, 0x20, 0x07});
    EXPECT_TRUE(a.SameCommands(b));
    EXPECT_FALSE(Decode({0x00, 0x01}).SameCommands(Decode({0x00, 0x01, 0x01})));
    EXPECT_FALSE(Decode({0x00, 0x02}).SameCommands(Decode({0x00, 0x01})));
}

}  // namespace
