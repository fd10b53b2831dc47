/*
 * Checks monster records: what a fresh one holds and writes, its two rank tables and its list of
 * actions. Chunks and ChunkIds split the saved bytes, so a test can ask which chunks were written.
 * The rank tables are cut on saving, and a missing rank reads as the neutral one, which differs
 * between conditions and attributes.
 */
#include <gtest/gtest.h>

#include "ChunkIds.h"
#include "data/QD_Monster.h"

namespace {

TEST(Monster, FreshMonsterHoldsOneBasicAction)
{
    const TQenMonsterItem monster(1);
    // Chunks 32 and 34 are the rank blocks, written even when empty. Their counts, 31 and 33, are
    // left out at 0.
    EXPECT_EQ(ChunkIds(Save(monster)), (std::vector<int32_t>{32, 34, 42}));
    ASSERT_EQ(monster.Actions.Count(), 1);
    const auto* act = monster.Actions.GetItem(0);
    EXPECT_EQ(act->ID, 1);
    EXPECT_EQ(act->Kind, 0);
    EXPECT_EQ(act->Rating, 50);
    EXPECT_EQ(monster.Actions.GetItem(1), nullptr);
    // Only its three one-byte fields are written.
    EXPECT_EQ(Save(*act), (Bytes{0x01, 0x01, 0x00, 0x02, 0x01, 0x00, 0x05, 0x01, 0x00, 0x00}));
    EXPECT_EQ(monster.MaxHp, 10);
    EXPECT_EQ(monster.DropChance, 100);
    EXPECT_EQ(monster.CriticalChance, 30);

    // Stored without its action list, it keeps the fresh action.
    TQenMonsterItem back(1);
    // The extra action must vanish, since loading starts again from the fresh list.
    back.Actions.AppendItem();
    // The payload 0x81, 0x00 carries seven bits per byte, high part first: 1 * 128 + 0 = 128.
    Load(back, Bytes{0x04, 0x02, 0x81, 0x00, 0x00});
    EXPECT_EQ(back.MaxHp, 128);
    EXPECT_EQ(back.Actions.Count(), 1);
}

TEST(Monster, RankTablesHaveDifferentNeutralRanks)
{
    TQenMonsterItem monster(1);
    EXPECT_EQ(monster.GetConditionRank(9), 1);
    EXPECT_EQ(monster.GetAttributeRank(9), 2);
    monster.SetConditionCount(4);
    monster.ConditionRanks.Data[2] = 3;
    EXPECT_EQ(monster.ConditionRanks.Data, (Bytes{1, 1, 3, 1}));
    monster.SetAttributeCount(3);
    EXPECT_EQ(monster.AttributeRanks.Data, (Bytes{2, 2, 2}));

    const auto chunks = Chunks(Save(monster));
    EXPECT_EQ(chunks.at(31), Bytes{0x03});
    // The last rank is the neutral 1 and is cut, so three of four are stored. The attribute ranks
    // are all neutral, which leaves an empty block and no count.
    EXPECT_EQ(chunks.at(32), (Bytes{0x01, 0x01, 0x03}));
    EXPECT_EQ(chunks.count(33), 0u);
    EXPECT_EQ(chunks.at(34), Bytes{});
    EXPECT_EQ(monster.GetConditionRank(3), 3);
    EXPECT_EQ(monster.GetConditionRank(4), 1);
}

TEST(Monster, RoundTripWithActions)
{
    TQenMonsterItem monster(2);
    monster.Name = "Slime";
    // Differs from Name only in its first letter, so mixing up the two fields would be noticed.
    monster.PictureName = "slime";
    monster.Hue = 120;
    monster.Flies = true;
    monster.DropItemId = 3;
    auto* act = monster.Actions.AppendItem();
    act->Kind = 1;
    act->SkillId = 6;
    act->ConditionType = 2;
    act->ConditionA = 10;
    act->SwitchOnAfter = true;
    act->SwitchOnId = 4;
    act->Rating = 9;
    const Bytes bytes = Save(monster);
    TQenMonsterItem back(2);
    Load(back, bytes);
    EXPECT_EQ(Save(back), bytes);
    EXPECT_EQ(back.PictureName, "slime");
    EXPECT_TRUE(back.Flies);
    ASSERT_EQ(back.Actions.Count(), 2);
    const auto* b = back.Actions.GetItem(1);
    EXPECT_EQ(b->SkillId, 6);
    EXPECT_EQ(b->ConditionType, 2);
    EXPECT_TRUE(b->SwitchOnAfter);
    EXPECT_EQ(b->SwitchOnId, 4);
    EXPECT_EQ(b->Rating, 9);
}

}  // namespace
