/*
 * Checks actor and class records from both sides: the chunks they write and the values their
 * getters give back. Both keep parameter curves, rank tables, battle command slots and a learning
 * list, and getters asked for something outside a table answer with a default instead of failing.
 * Saving trims the rank tables, so a loaded record may hold shorter tables than the saved one and
 * relies on those defaults.
 */
#include <gtest/gtest.h>

#include "ChunkIds.h"
#include "data/QD_Job.h"
#include "data/QD_Player.h"

namespace {

TEST(Actor, FreshActorValues)
{
    const TQenPlayerItem actor(1);
    // Only the fixed blocks, the learning list and the two rank blocks are written.
    const auto chunks = Chunks(Save(actor));
    EXPECT_EQ(ChunkIds(Save(actor)), (std::vector<int32_t>{31, 51, 63, 72, 74, 80}));
    // 6 curves x 99 levels x 2 bytes = 1188. In the same way the 10 bytes of chunk 51 are five
    // equipment slots of 2 bytes, and the 28 of chunk 80 are seven command slots of 4 bytes, all
    // FF for -1.
    EXPECT_EQ(chunks.at(31).size(), 1188u);
    EXPECT_EQ(chunks.at(51), Bytes(10, 0));
    EXPECT_EQ(chunks.at(63), Bytes{0x00});
    EXPECT_EQ(chunks.at(80), Bytes(28, 0xFF));
    EXPECT_EQ(actor.GetParam(0, 1), 1);
    EXPECT_EQ(actor.GetParam(1, 50), 0);
    EXPECT_EQ(actor.GetParam(5, 99), 1);
    EXPECT_TRUE(actor.CriticalHits);
    EXPECT_EQ(actor.FinalLevel, 99);
    EXPECT_EQ(actor.BattleX, 220);
    EXPECT_EQ(actor.BattleY, 120);
    EXPECT_EQ(actor.BattleGraphic, 1);
    EXPECT_EQ(Save(TQenPlayerLearningItem(1)), Bytes{0x00});
    EXPECT_EQ(Save(TQenJobLearningItem(1)), Bytes{0x00});
}

TEST(Actor, GettersOutsideTheirRanges)
{
    TQenPlayerItem actor(1);
    actor.SetParam(2, 1, 77);
    actor.SetParam(6, 1, 5);  // ignored
    actor.SetParam(0, 100, 5);  // ignored
    // Curves run from 0 to 5 and levels from 1 to 99; a read outside either range gives 0.
    EXPECT_EQ(actor.GetParam(2, 1), 77);
    EXPECT_EQ(actor.GetParam(2, 0), 0);
    EXPECT_EQ(actor.GetParam(6, 5), 0);
    EXPECT_EQ(actor.GetParam(0, 100), 0);
    EXPECT_EQ(actor.GetParam(-1, 1), 0);

    actor.SetInitialEquipment(4, 12);
    actor.SetInitialEquipment(5, 13);
    EXPECT_EQ(actor.GetInitialEquipment(4), 12);
    EXPECT_EQ(actor.GetInitialEquipment(5), 0);
    EXPECT_EQ(actor.GetInitialEquipment(-1), 0);

    for (int i = 0; i < 7; ++i)
        actor.BattleCommands.Ids[i] = i + 1;
    EXPECT_EQ(actor.GetBattleCommand(0), 1);
    EXPECT_EQ(actor.GetBattleCommand(5), 6);
    EXPECT_EQ(actor.GetBattleCommand(6), -1);  // the seventh slot is no command
    EXPECT_EQ(actor.GetBattleCommand(-1), -1);

    actor.SetAttributeCount(3);
    actor.AttributeRanks.Data[2] = 4;
    // Ranks are asked for by ID, counted from 1, so Data[2] belongs to attribute 3. ID 0 and IDs
    // past the table give 2, the C rank.
    EXPECT_EQ(actor.GetAttributeRank(3), 4);
    EXPECT_EQ(actor.GetAttributeRank(5), 2);
    EXPECT_EQ(actor.GetConditionRank(0), 2);
}

TEST(Actor, RankTablesLoseTrailingCRanks)
{
    TQenPlayerItem actor(1);
    actor.SetConditionCount(4);
    // Saving cuts after the last rank that is not C, here to {2, 0} with a count of 2. The leading
    // C has to stay because an entry's position is its ID. A table of nothing but C leaves an
    // empty block and no count chunk.
    actor.ConditionRanks.Data = {2, 0, 2, 2};
    actor.SetAttributeCount(2);
    const auto chunks = Chunks(Save(actor));
    EXPECT_EQ(chunks.at(71), Bytes{0x02});
    EXPECT_EQ(chunks.at(72), (Bytes{0x02, 0x00}));
    EXPECT_EQ(chunks.count(73), 0u);
    EXPECT_EQ(chunks.at(74), Bytes{});

    // Resizing keeps the entries it can and fills with C.
    actor.SetConditionCount(1);
    actor.SetConditionCount(3);
    // Shrinking to 1 dropped the rank 0 of condition 2, so growing again puts C there, not the old
    // value.
    EXPECT_EQ(actor.ConditionRanks.Data, (Bytes{2, 2, 2}));
}

TEST(Actor, CurveBlockOfAnotherLengthIsIgnored)
{
    TQenPlayerItem actor(1);
    // Chunk 31 with 4 bytes, then the initial level 5.
    Load(actor, Bytes{0x1F, 0x04, 0x09, 0x00, 0x09, 0x00, 0x07, 0x01, 0x05, 0x00});
    // The short block holds 9 twice and neither value reaches a curve. Its bytes are still passed
    // over by their length, or the initial level behind them would be misread.
    EXPECT_EQ(actor.GetParam(0, 1), 1);
    EXPECT_EQ(actor.GetParam(1, 1), 0);
    EXPECT_EQ(actor.InitialLevel, 5);
}

TEST(Actor, RoundTripKeepsCurvesLearningAndUnusedChunks)
{
    TQenPlayerItem actor(7);
    actor.Name = "Aldo";
    actor.Title = "Knight";
    actor.FaceName = "faces";
    actor.FaceIndex = 3;
    actor.CriticalHits = false;
    actor.SetParam(0, 99, 9999);
    actor.SetParam(5, 50, 300);
    actor.SetInitialEquipment(0, 4);
    actor.JobId = 2;
    actor.Unused58 = 5;
    actor.Unused66 = true;
    actor.Unused67 = "note";
    actor.BattleCommands.Ids[0] = 1;
    auto* learn = actor.Learning.AppendItem();
    learn->Level = 8;
    learn->SkillId = 12;
    const Bytes bytes = Save(actor);
    TQenPlayerItem back(7);
    Load(back, bytes);
    // Comparing the bytes of a second save also covers the fields without a check of their own,
    // such as FaceIndex and JobId.
    EXPECT_EQ(Save(back), bytes);
    EXPECT_EQ(back.Title, "Knight");
    EXPECT_FALSE(back.CriticalHits);
    EXPECT_EQ(back.GetParam(0, 99), 9999);
    EXPECT_EQ(back.GetParam(5, 50), 300);
    EXPECT_EQ(back.GetInitialEquipment(0), 4);
    EXPECT_EQ(back.Unused67, "note");
    EXPECT_EQ(back.GetBattleCommand(0), 1);
    ASSERT_EQ(back.Learning.Count(), 1);
    EXPECT_EQ(back.Learning.GetItem(0)->SkillId, 12);
    EXPECT_EQ(back.Learning.GetItem(1), nullptr);
    // The curve of parameter p at level L is entry 99 p + L - 1, little-endian.
    const auto curve = Chunks(bytes).at(31);
    // Parameter 5 at level 50 is entry 495 + 49 = 544, so byte 1088, where 300 is stored as 2C 01.
    const size_t at = (99 * 5 + 49) * 2;
    EXPECT_EQ(curve[at] | curve[at + 1] << 8, 300);
}

TEST(Class, FreshClassAndItsCommandSlots)
{
    const TQenJobItem job(1);
    const auto chunks = Chunks(Save(job));
    EXPECT_EQ(ChunkIds(Save(job)), (std::vector<int32_t>{31, 63, 72, 74, 80}));
    // Six slots of -1 and a seventh of 0, where a fresh actor has -1 in all seven. The getter
    // answers -1 for index 6 in both classes, whatever the slot holds.
    const Bytes commands = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(chunks.at(80), commands);
    EXPECT_EQ(job.GetBattleCommand(5), -1);
    EXPECT_EQ(job.GetBattleCommand(6), -1);
    EXPECT_EQ(job.ExpBase, 300);
    EXPECT_EQ(job.GetParam(1, 1), 0);
    EXPECT_EQ(job.GetConditionRank(0), 2);
}

TEST(Class, RanksTrimAndRoundTrip)
{
    TQenJobItem job(2);
    job.Name = "Mage";
    job.Unused2 = "m";
    job.AutoBattle = true;
    job.SetAttributeCount(5);  // all C
    job.SetConditionCount(2);
    job.ConditionRanks.Data[0] = 4;
    job.Learning.AppendItem()->Level = 3;
    const Bytes bytes = Save(job);
    EXPECT_EQ(Chunks(bytes).count(73), 0u);
    EXPECT_EQ(Chunks(bytes).at(74), Bytes{});
    TQenJobItem back(2);
    Load(back, bytes);
    EXPECT_EQ(back.Unused2, "m");
    EXPECT_TRUE(back.AutoBattle);
    EXPECT_EQ(back.GetConditionRank(1), 4);
    // Condition 2 was a trailing C and was cut on saving; the getter's default restores it.
    EXPECT_EQ(back.GetConditionRank(2), 2);
    EXPECT_EQ(back.Learning.GetItem(0)->Level, 3);

    TQenJob table;
    table.SetCount(1);
    try {
        // IDs start at 1, so 0 is missing even from a table with one entry. FAIL is reached only
        // when nothing was thrown.
        table.GetItemByID(0);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Un script d'évènement fait référence à une classe qui n'existe pas.");
    }
}

}  // namespace
