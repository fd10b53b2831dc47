/*
 * Checks the system record and the smaller records it is built from: music, sound and the members
 * of the test party. Most tests write a record with Save and compare the bytes or load them into a
 * second object. Saving the system record is not free of effects, since it raises the save counter
 * of the object being saved, so the number of Save calls in a test matters.
 */
#include <gtest/gtest.h>

#include "RecordBytes.h"
#include "data/QD_System.h"

namespace {

// Chunk 1 with its length 5 and the name. It is written even when nothing was changed, while
// values still at their defaults are left out.
const Bytes OffChunk = Cat({{0x01, 0x05}, Text("(OFF)")});

TEST(MusicAndSound, FreshRecordsWriteOnlyTheirName)
{
    EXPECT_EQ(Save(TQenMusic()), Cat({OffChunk, {0x00}}));
    EXPECT_EQ(Save(TQenSound()), Cat({OffChunk, {0x00}}));

    TQenMusic music;
    music.Volume = 80;
    EXPECT_EQ(Save(music), Cat({OffChunk, {0x03, 0x01, 80, 0x00}}));

    // A sound has no chunk 2: a stored fade is passed over.
    TQenSound sound;
    // Name "a", then chunk 2 with one byte, then chunk 5 with balance 10. The balance is only
    // found if the unknown chunk is skipped by its length; the volume has no chunk and keeps 100.
    Load(sound, Cat({{0x01, 0x01, 'a', 0x02, 0x01, 0x09, 0x05, 0x01, 10}, {0x00}}));
    EXPECT_EQ(sound.Name, "a");
    EXPECT_EQ(sound.Balance, 10);
    EXPECT_EQ(sound.Volume, 100);
}

TEST(MusicAndSound, AssignCopiesOnlyFromItsOwnClassAndEqualsComparesAll)
{
    TQenMusic a, b;
    a.Name = "Theme";
    a.Fade = 1500;
    a.Tempo = 90;
    b.Assign(a);
    EXPECT_TRUE(b.Equals(a));
    // One differing field is enough to break equality.
    b.Balance = 51;
    EXPECT_FALSE(b.Equals(a));

    TQenSound sound;
    sound.Name = "Beep";
    b.Assign(sound);  // another class: nothing copied
    EXPECT_EQ(b.Name, "Theme");
    TQenSound copy;
    copy.Assign(sound);
    EXPECT_TRUE(copy.Equals(sound));
    copy.Name = "beep";  // names compare exactly
    EXPECT_FALSE(copy.Equals(sound));
}

TEST(TestPlayer, EquipmentChunksOverlapTheNextSlot)
{
    TQenTestPlayerItem item(1);
    item.Equipment[0] = 5;  // weapon
    item.Equipment[1] = 2;  // shield
    // 131077 = 5 + 2 x 65536 -> varint 88 80 05.
    EXPECT_EQ(Save(item), (Bytes{0x0B, 0x03, 0x88, 0x80, 0x05, 0x0C, 0x01, 0x02, 0x00}));

    TQenTestPlayerItem back(1);
    Load(back, Save(item));
    const int32_t expected[] = {5, 2, 0, 0, 0};
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ(back.GetEquipment(slot), expected[slot]) << slot;
    EXPECT_EQ(back.GetEquipment(5), 0);
    EXPECT_EQ(back.GetEquipment(-1), 0);

    // A chunk alone also fills the next slot from its high half.
    TQenTestPlayerItem alone(1);
    // 8C 80 07 is 12 x 16384 + 7 = 196615 = 7 + 3 x 65536, so the low half goes to slot 2 and the
    // high half to slot 3.
    Load(alone, Bytes{0x0D, 0x03, 0x8C, 0x80, 0x07, 0x00});  // armour 7, helmet 3
    EXPECT_EQ(alone.GetEquipment(2), 7);
    EXPECT_EQ(alone.GetEquipment(3), 3);
    EXPECT_EQ(alone.GetEquipment(4), 0);

    // The accessory chunk carries 16 bits of no slot; a full set survives a round trip.
    TQenTestPlayerItem full(2), fullBack(2);
    // 0xFFFF is the largest value a 16-bit half can carry. Paired with slot 3 it gives 4 + 65535 x
    // 65536, which is beyond a signed 32-bit number, yet both slots must come back unchanged.
    full.Equipment = {1, 2, 3, 4, 0xFFFF};
    full.ActorID = 3;
    full.Level = 40;
    Load(fullBack, Save(full));
    EXPECT_EQ(fullBack.Equipment, full.Equipment);
    EXPECT_EQ(fullBack.ActorID, 3);
    EXPECT_EQ(fullBack.Level, 40);
}

TEST(SystemRecord, FreshValues)
{
    TQenSystem sys;
    EXPECT_EQ(sys.InitialPartyLength(), 1);
    EXPECT_EQ(sys.GetInitialPartyActor(0), 1);
    EXPECT_EQ(sys.GetInitialPartyActor(1), 0);
    EXPECT_EQ(sys.GetMenuCommand(-1), 0);
    EXPECT_EQ(sys.MenuCommandLength(), 1);
    EXPECT_EQ(sys.GetMusic(TQenSystem::musGameOver).Name, "(OFF)");
    EXPECT_EQ(sys.GetSound(TQenSystem::sndItemUse).Volume, 100);
    EXPECT_EQ(sys.Unknown10, 2000);
    EXPECT_EQ(sys.Unknown82, 1);
    EXPECT_EQ(sys.TestParty->Count(), 0);

    // Loading clears what was there before.
    sys.TitleName = std::string("T");  // from a char*, a false -Wrestrict in g++ 12 -O3
    sys.SetInitialParty({4, 5, 6});
    sys.TestParty->AppendItem();
    // A record of just the end marker carries no values, so whatever is seen afterwards comes from
    // the reset at the start of loading: the party is back to the single actor 1.
    Load(sys, Bytes{0x00});
    EXPECT_EQ(sys.TitleName, "");
    EXPECT_EQ(sys.InitialPartyLength(), 1);
    EXPECT_EQ(sys.TestParty->Count(), 0);
}

TEST(SystemRecord, RoundTripAndSaveCounter)
{
    TQenSystem sys;
    sys.TitleName = "Title1";
    sys.SystemName = "Skin";
    // 300 does not fit in one byte, so it shows that party entries keep both of theirs.
    sys.SetInitialParty({3, 1, 300});
    sys.SetMenuCommands({1, 2, 3, 4, 8});
    sys.GetMusic(TQenSystem::musBattle).Name = "Fight";
    sys.GetMusic(TQenSystem::musBattle).Fade = 2000;
    sys.GetSound(TQenSystem::sndBuzzer).Name = "Buzz";
    sys.Transitions[3] = 17;
    sys.MirrorAnimations = true;
    sys.TestParty->GetOrAddItem(2)->Level = 9;
    sys.SaveCount = 7;

    TQenSystem back;
    Load(back, Save(sys));
    // The counter goes from 7 to 8 before it is written, so the saved object and the loaded one
    // agree. The next Save raises only sys, to 9.
    EXPECT_EQ(sys.SaveCount, 8);
    EXPECT_EQ(back.SaveCount, 8);
    Save(sys);
    EXPECT_EQ(sys.SaveCount, 9);

    EXPECT_EQ(back.TitleName, "Title1");
    EXPECT_EQ(back.SystemName, "Skin");
    EXPECT_EQ(back.InitialPartyLength(), 3);
    EXPECT_EQ(back.GetInitialPartyActor(2), 300);
    EXPECT_EQ(back.MenuCommandLength(), 5);
    EXPECT_EQ(back.GetMenuCommand(4), 8);
    EXPECT_TRUE(back.GetMusic(TQenSystem::musBattle).Equals(sys.GetMusic(TQenSystem::musBattle)));
    EXPECT_EQ(back.GetSound(TQenSystem::sndBuzzer).Name, "Buzz");
    EXPECT_EQ(back.Transitions[3], 17);
    EXPECT_TRUE(back.MirrorAnimations);
    ASSERT_EQ(back.TestParty->Count(), 1);
    EXPECT_EQ(back.TestParty->FindItem(2)->Level, 9);
}

TEST(SystemRecord, CountsAreLimitedToTheirBlocks)
{
    // Party count 9 with a block of one actor; menu count 3 with an odd 3-byte block.
    TQenSystem sys;
    // Chunk 21 claims 9 actors, but chunk 22 has 2 bytes, room for one. Chunk 26 claims 3
    // commands, but the 3 bytes of chunk 27 hold one whole entry, 02 00; the odd 05 is consumed
    // without becoming a command.
    Load(sys, Bytes{0x15, 0x01, 0x09, 0x16, 0x02, 0x07, 0x00, 0x1A, 0x01, 0x03, 0x1B, 0x03, 0x02, 0x00, 0x05, 0x00});
    EXPECT_EQ(sys.InitialPartyLength(), 1);
    EXPECT_EQ(sys.GetInitialPartyActor(0), 7);
    EXPECT_EQ(sys.GetInitialPartyActor(1), 0);
    EXPECT_EQ(sys.MenuCommandLength(), 1);
    EXPECT_EQ(sys.GetMenuCommand(0), 2);
    EXPECT_EQ(sys.GetMenuCommand(1), 0);
}

}  // namespace
