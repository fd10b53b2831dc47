/*
 * Checks the chip set's tile tables and the common event record. Tile numbers are mapped to table
 * indexes, and the tables are read either by index or by tile number. The records are saved to
 * bytes and loaded into new objects, which shows what is left out when unchanged and what a reader
 * puts in its place.
 */
#include <gtest/gtest.h>

#include "RecordBytes.h"
#include "data/QD_ChipSet.h"

namespace {

TEST(ChipSet, TileToIndex)
{
    // Below 3000 each thousand is one index; from 3000 and from 4000 on, each fifty is one. So
    // 3149 gives 3 + 149 / 50 = 5 and 4599 gives 6 + 599 / 50 = 17. Upper tiles past the last chip
    // stay at 143.
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 0}, {999, 0}, {1000, 1}, {2999, 2}, {3000, 3}, {3050, 4}, {3149, 5}, {4000, 6}, {4599, 17},
        {5000, 18}, {5143, 161}, {10000, 0}, {10143, 143}, {10200, 143},
    };
    for (const auto& [tile, index] : cases)
        EXPECT_EQ(TQenChipSetItem::TileToIndex(tile), index) << tile;
}

TEST(ChipSet, TablesAreWrittenOnlyWhenChanged)
{
    TQenChipSetItem chips(1);
    EXPECT_EQ(Save(chips), Bytes{0x00});
    // The first upper chip alone is not written; it reads back as 31.
    chips.UpperPassage[0] = 0;
    EXPECT_EQ(Save(chips), Bytes{0x00});

    chips.UpperPassage[143] = 0x10;
    chips.Terrain[161] = 700;
    chips.LowerPassage[0] = 0x4F;
    const Bytes bytes = Save(chips);
    // Each table has one id byte and a two-byte length, as sizes above 127 need two. Terrain takes
    // two bytes for each of 162 chips, and the last 1 is the end marker.
    EXPECT_EQ(bytes.size(), (1 + 2 + 324) + (1 + 2 + 162) + (1 + 2 + 144) + 1u);
    TQenChipSetItem back(1);
    Load(back, bytes);
    EXPECT_EQ(back.GetTerrain(161), 700);
    EXPECT_EQ(back.GetTileTerrain(5143), 700);
    EXPECT_EQ(back.GetLowerPassage(0), 0x4F);
    EXPECT_EQ(back.GetTileLowerPassage(10), 0x4F);  // water kind 0
    EXPECT_EQ(back.GetUpperPassage(143), 0x10);
    EXPECT_EQ(back.GetTileUpperPassage(10500), 0x10);
    // Chip 143 caused the whole table to be written, so the 0 in the first entry is now kept.
    EXPECT_EQ(back.GetUpperPassage(0), 0);
    // Indexes outside a table, past its end or negative, give 0.
    EXPECT_EQ(back.GetTerrain(162), 0);
    EXPECT_EQ(back.GetUpperPassage(144), 0);
    EXPECT_EQ(back.GetLowerPassage(-1), 0);
}

TEST(ChipSet, TableOfTheWrongSizeIsIgnored)
{
    Bytes bytes{0x03, 0x82, 0x40};  // chunk 3 with 320 bytes
    bytes.reserve(3 + 320 + 4);  // growing it instead trips a false -Warray-bounds in g++ 12 -O3
    bytes.resize(bytes.size() + 320, 0x07);
    // A valid chunk follows the wrong one, to show that the reader skips exactly 320 bytes and
    // carries on.
    bytes.insert(bytes.end(), {0x0B, 0x01, 0x01, 0x00});
    TQenChipSetItem chips(1);
    Load(chips, bytes);
    for (int32_t i = 0; i < TQenChipSetItem::LowerChips; ++i)
        ASSERT_EQ(chips.GetTerrain(i), 1) << i;
    EXPECT_EQ(chips.AnimationType, 1);
}

TEST(CommonEvent, FreshValuesAndRoundTrip)
{
    TQenCommonEventItem event(1);
    EXPECT_EQ(event.Trigger, TQenCommonEventItem::Called);
    EXPECT_EQ(event.SwitchID, 1);
    // Chunks: 11 trigger (a fixed byte, always written), 21 and 22 the script.
    EXPECT_EQ(Save(event), (Bytes{0x0B, 0x01, 0x05, 0x15, 0x01, 0x04, 0x16, 0x04, 0, 0, 0, 0, 0x00}));

    event.Name = "Clock";
    event.Trigger = TQenCommonEventItem::Parallel;
    event.NeedsSwitch = true;
    event.SwitchID = 12;
    // A fresh event already has one script line, which must go before the new lines are added.
    event.Lines.Clear();
    event.Lines.AddLine(11410, 0, "", {5});
    event.Lines.AddLine(0);
    TQenCommonEvent table;
    TQenCommonEventItem* back = table.GetOrAddItem(1);
    Load(*back, Save(event));
    EXPECT_EQ(back->Name, "Clock");
    EXPECT_EQ(back->Trigger, TQenCommonEventItem::Parallel);
    EXPECT_TRUE(back->NeedsSwitch);
    EXPECT_EQ(back->SwitchID, 12);
    ASSERT_EQ(back->Lines.Count(), 2);
    EXPECT_EQ(back->Lines.GetLine(0)->GetParam(0), 5);
    EXPECT_THROW(table.GetItemAt(1), Exception);
    EXPECT_THROW(table.GetItemByID(2), Exception);
}

}  // namespace
