#include <gtest/gtest.h>

#include "RecordBytes.h"
#include "data/QD_Animation.h"

namespace {

Bytes FreshFramesChunk()
{
    Bytes frames{20};
    for (uint8_t id = 1; id <= 20; ++id)
        frames.insert(frames.end(), {id, 0x01, 0x01, 0x00, 0x00});  // frame: chunk 1, empty cell list
    Bytes chunk{0x0C, static_cast<uint8_t>(frames.size())};
    chunk.insert(chunk.end(), frames.begin(), frames.end());
    return chunk;
}

TEST(Animation, FreshAnimationHasTwentyEmptyFrames)
{
    TQenAnimationItem animation(1);
    EXPECT_EQ(animation.FrameCount(), 20);
    // Fixed bytes 9 and 10 are always written.
    EXPECT_EQ(Save(animation), Cat({{0x06, 0x01, 0x00, 0x09, 0x01, 0x00, 0x0A, 0x01, 0x02}, FreshFramesChunk(), {0x00}}));
}

TQenAnimationItem& Sample(TQenAnimation& table, int32_t id)
{
    TQenAnimationItem& animation = *table.GetOrAddItem(id);
    animation.Name = "Fire" + std::to_string(id);
    animation.VerticalPosition = 1;
    TQenAnimationTimingItem* timing = animation.Timings->AppendItem();
    timing->Frame = 3;
    timing->Sound->Name = "Flame";
    timing->FlashScope = 2;
    animation.Frames->SetCount(2);
    TQenAnimationCellItem* cell = animation.Frames->GetItem(0)->Cells->AppendItem();
    cell->Pattern = 7;
    cell->X = -12;
    cell->Visible = false;
    animation.Frames->GetItem(1)->Cells->AppendItem()->Zoom = 150;
    return animation;
}

TEST(Animation, TableReadsEveryItemAndDropsTheSurplus)
{
    TQenAnimation source;
    source.Clear();
    Sample(source, 1);
    Sample(source, 2);
    const Bytes bytes = SaveList(source);

    // The table in memory has three items; the file two.
    TQenAnimation table;
    table.SetCount(3);
    TMemoryStream s(bytes);
    table.LoadFromStream(s);
    EXPECT_EQ(s.Remaining(), 0u);
    ASSERT_EQ(table.Count(), 2);
    const TQenAnimationItem& second = *table.GetItemByID(2);
    EXPECT_EQ(second.Name, "Fire2");
    EXPECT_EQ(second.VerticalPosition, 1);
    EXPECT_EQ(second.Timings->GetItem(0)->Sound->Name, "Flame");
    EXPECT_EQ(second.FrameCount(), 2);
    EXPECT_EQ(second.Frames->GetItem(1)->Cells->GetItem(0)->Zoom, 150);
    const TQenAnimationCellItem& cell = *second.Frames->GetItem(0)->Cells->GetItem(0);
    EXPECT_EQ(cell.Pattern, 7);
    EXPECT_EQ(cell.X, -12);
    EXPECT_FALSE(cell.Visible);

    // Read again over the same items: the same fields and the same end position; the
    // kept bytes are written back unchanged.
    TMemoryStream again(bytes);
    table.LoadFromStream(again);
    EXPECT_EQ(again.Position(), bytes.size());
    EXPECT_EQ(table.GetItemByID(1)->Name, "Fire1");
    EXPECT_EQ(SaveList(table), bytes);
}

TEST(Animation, ItemOperationsParseAfresh)
{
    TQenAnimation table;
    Sample(table, 1);
    TMemoryStream s(SaveList(table));
    TQenAnimation loaded;
    loaded.LoadFromStream(s);

    // A field changed after the read: the list writes the kept bytes, the item
    // operation the record as it is now.
    loaded.GetItemAt(0)->Name = "Ice";
    TQenAnimation fromList;
    TMemoryStream listBytes(SaveList(loaded));
    fromList.LoadFromStream(listBytes);
    EXPECT_EQ(fromList.GetItemAt(0)->Name, "Fire1");

    TMemoryStream itemBytes;
    loaded.SaveItem(0, itemBytes);
    itemBytes.SetPosition(0);
    fromList.LoadItem(0, itemBytes);
    EXPECT_EQ(fromList.GetItemAt(0)->Name, "Ice");
    EXPECT_EQ(fromList.GetItemAt(0)->Timings->GetItem(0)->Frame, 3);
}

TEST(Animation, AnIdStoredTwiceIsReadBothTimes)
{
    // Item 1 stored twice, with records of different sizes, then item 2: every record is
    // parsed, so the second copy of 1 wins and item 2 is read from the right place.
    const Bytes bytes = Cat({{0x03, 0x01, 0x01, 0x01, 'a', 0x00, 0x01, 0x01, 0x03}, Text("bcd"),
                             {0x00, 0x02, 0x01, 0x01, 'e', 0x00}});
    TQenAnimation table;
    TMemoryStream s(bytes);
    table.LoadFromStream(s);
    EXPECT_EQ(s.Remaining(), 0u);
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.GetItemAt(0)->Name, "bcd");
    EXPECT_EQ(table.GetItemAt(1)->Name, "e");
}

TEST(Animation, SparseSurplusAndBrokenItems)
{
    // Ids 1 and 5 in memory, one stored item: the surplus is dropped from the end.
    TQenAnimation table;
    table.GetOrAddItem(1);
    table.GetOrAddItem(5);
    TMemoryStream one(Bytes{0x01, 0x01, 0x00});
    table.LoadFromStream(one);
    ASSERT_EQ(table.Count(), 1);
    EXPECT_EQ(table.GetItemAt(0)->ID, 1);

    // A truncated item empties the table.
    TMemoryStream cut(Bytes{0x01, 0x01, 0x01, 0x05, 'a'});
    EXPECT_THROW(table.LoadFromStream(cut), EReadError);
    EXPECT_EQ(table.Count(), 0);
    EXPECT_THROW(table.GetItemAt(0), Exception);
}

}  // namespace
