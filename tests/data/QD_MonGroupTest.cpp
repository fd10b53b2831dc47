/*
 * Checks monster groups, their battle event pages and the triggers of those pages. Records are
 * filled from short byte strings or by hand, then saved and loaded into a second record of the
 * same id. What matters most is what a record holds when nothing was stored for it: terrain flags,
 * a first page and trigger values all have defaults.
 */
#include <gtest/gtest.h>

#include "RecordBytes.h"
#include "data/QD_MonGroup.h"

namespace {

TEST(MonGroup, TerrainFlagsDefaultToMet)
{
    TQenMonGroupItem troop(1);
    EXPECT_EQ(troop.GetFlag(1), 1);
    // Count 3 over a block of 2 bytes: terrain 3 is outside the table.
    Load(troop, Bytes{0x04, 0x01, 0x03, 0x05, 0x02, 0x00, 0x01, 0x00});
    // The block holds 0 for terrain 1 and 1 for terrain 2. Terrains 0, 3 and 4 have no stored flag
    // and read as 1.
    const int32_t expected[] = {1, 0, 1, 1, 1};  // terrains 0..4
    for (int32_t t = 0; t < 5; ++t)
        EXPECT_EQ(troop.GetFlag(t), expected[t]) << t;
    // Written as stored, not trimmed.
    troop.TerrainFlags.SetCount(3, 1);
    TQenMonGroupItem back(1);
    Load(back, Save(troop));
    EXPECT_EQ(back.TerrainFlags.Size(), 3);
}

TEST(MonGroup, FreshTroopHasOneSilentPageAndRoundTrips)
{
    TQenMonGroupItem troop(2);
    // Only a name is stored, so the page checked below comes from the fresh record.
    Load(troop, Bytes{0x01, 0x01, 'T', 0x00});
    ASSERT_EQ(troop.Pages->Count(), 1);
    EXPECT_EQ(troop.Pages->GetItem(0)->Trigger->Flags, 0);
    EXPECT_EQ(troop.Pages->GetItem(0)->Lines.Count(), 1);

    troop.Members->GetOrAddItem(1)->MonsterID = 4;
    TQenMonGroupMonsterItem* second = troop.Members->GetOrAddItem(2);
    second->X = 200;
    second->Hidden = true;
    troop.RandomMembers = true;
    TQenBattleEventPageItem* page = troop.Pages->GetOrAddItem(2);
    // One bit is set in each byte of the flag word, so losing a byte or swapping the two fails the
    // checks below.
    page->Trigger->Flags = 0x0201;
    page->Trigger->Values[TQenBattleEventTrigger::HeroCommandID] = 3;
    page->Lines.Clear();
    page->Lines.AddLine(10110, 0, "Go", {});
    page->Lines.AddLine(0);

    TQenMonGroupItem back(2);
    Load(back, Save(troop));
    EXPECT_EQ(back.Name, "T");
    ASSERT_EQ(back.Members->Count(), 2);
    EXPECT_EQ(back.Members->GetItem(0)->MonsterID, 4);
    EXPECT_EQ(back.Members->GetItem(1)->X, 200);
    EXPECT_TRUE(back.Members->GetItem(1)->Hidden);
    EXPECT_TRUE(back.RandomMembers);
    const TQenBattleEventTrigger& trigger = *back.Pages->FindItem(2)->Trigger;
    EXPECT_TRUE(trigger.Flags & TQenBattleEventTrigger::trgSwitchA);
    EXPECT_TRUE(trigger.Flags & TQenBattleEventTrigger::trgHeroCommand);
    EXPECT_FALSE(trigger.Flags & TQenBattleEventTrigger::trgVariable);
    EXPECT_EQ(trigger.Values[TQenBattleEventTrigger::HeroCommandID], 3);
    // This value was not set above, so 100 is its default.
    EXPECT_EQ(trigger.Values[TQenBattleEventTrigger::FatigueMax], 100);
    EXPECT_EQ(back.Pages->FindItem(2)->Lines.GetLine(0)->Text, "Go");
    EXPECT_EQ(back.Pages->FindItem(3), nullptr);
}

TEST(BattleEventTrigger, FreshTriggerWritesOnlyTheFlagWord)
{
    TQenBattleEventTrigger trigger;
    EXPECT_EQ(Save(trigger), (Bytes{0x01, 0x02, 0x00, 0x00, 0x00}));
    trigger.Values[TQenBattleEventTrigger::EnemyHPMax] = 50;  // chunk 12
    EXPECT_EQ(Save(trigger), (Bytes{0x01, 0x02, 0x00, 0x00, 0x0C, 0x01, 0x32, 0x00}));
}

}  // namespace
