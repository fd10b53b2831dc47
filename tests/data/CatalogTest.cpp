/*
 * Pins down the byte format of catalog records and lists, and how they behave when edited, copied
 * or fed damaged data. Three small record classes map chunk ids to members in DescribeField, and
 * loading and saving both go through that mapping. A record is a run of chunks, each an id, a
 * length and a body, closed by a 0 byte; a list is a count, then an id and a record for each item.
 * Numbers take 7 bits a byte, highest group first, with the top bit set on all but the last.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "data/Catalog.h"
#include "data/StreamUtils.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A record with one field of each kind.
class TSample : public TCatalogItem {
public:
    explicit TSample(int32_t id) : TCatalogItem(id) { Clear(); }
    // Number, Flag and Ratio get the defaults that DescribeField names. If the two drifted apart,
    // a field could be left out on saving and come back with another value.
    void Clear() override
    {
        Name.clear();
        Number = 0;
        Flag = false;
        Ratio = 1.5;
        Title = "";
        std::fill(std::begin(Block), std::end(Block), uint8_t{0});
        Heap.clear();
    }
    // A number, flag or ratio equal to its default is not written. For strings the second argument
    // says whether an empty one is left out: the title is, the name is not. The fixed block and
    // the heap block are written even when zero or empty.
    void DescribeField(int32_t id, TCatalogVarData& f, bool) override
    {
        switch (id) {
        case 1: f.SetString(&Name, false); break;
        case 2: f.SetString(&Title, true); break;
        case 5: f.SetInteger(&Number, 0); break;
        case 6: f.SetBoolean(&Flag, false); break;
        case 7: f.SetDouble(&Ratio, 1.5); break;
        case 8: f.SetFixed(Block, sizeof(Block)); break;
        case 9: f.SetHeap(&Heap); break;
        default: break;
        }
    }
    int32_t Number;
    bool Flag;
    double Ratio;
    std::string Title;
    uint8_t Block[4];
    THeapBlock Heap;
};

// A record with only optional fields, so that an empty one is one byte.
class TBare : public TCatalogItem {
public:
    explicit TBare(int32_t id) : TCatalogItem(id) {}
    void DescribeField(int32_t id, TCatalogVarData& f, bool) override
    {
        if (id == 5)
            f.SetInteger(&Number, 0);
        if (id == 1)
            f.SetString(&Name, true);
    }
    int32_t Number = 0;
};

// A record holding a list and a nested record.
class TOuter : public TCatalogBaseItem {
public:
    void DescribeField(int32_t id, TCatalogVarData& f, bool) override
    {
        if (id == 3)
            f.SetList(&List);
        if (id == 4)
            f.SetRecord(&Inner);
    }
    TCatalogOf<TBare> List;
    TBare Inner{0};
};

Bytes Save(const TCatalogBaseItem& item)
{
    TMemoryStream s;
    item.SaveToStream(s);
    return s.Vector();
}

Bytes Save(const TCatalog& list)
{
    TMemoryStream s;
    list.SaveToStream(s);
    return s.Vector();
}

TEST(ChunkRecord, WriterByteExamples)
{
    TBare bare(1);
    EXPECT_EQ(Save(bare), Bytes{0x00});
    bare.Number = 300;
    // Chunk 5, length 2, then 300 as 2 * 128 + 44, which is 82 2C. Below, -1 goes out as an
    // unsigned 32-bit value and needs five bytes.
    EXPECT_EQ(Save(bare), (Bytes{0x05, 0x02, 0x82, 0x2C, 0x00}));
    bare.Number = -1;
    EXPECT_EQ(Save(bare), (Bytes{0x05, 0x05, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x00}));

    TSample sample(1);
    // Name is always written, even empty; the omit-when-empty title is not; the block is.
    EXPECT_EQ(Save(sample), (Bytes{0x01, 0x00, 0x08, 0x04, 0, 0, 0, 0, 0x09, 0x00, 0x00}));
    sample.Name = "abc";
    sample.Title = "x";
    sample.Flag = true;
    EXPECT_EQ(Save(sample),
              (Bytes{0x01, 0x03, 'a', 'b', 'c', 0x02, 0x01, 'x', 0x06, 0x01, 0x01, 0x08, 0x04, 0, 0, 0, 0, 0x09, 0x00, 0x00}));
}

TEST(ChunkRecord, RoundTripOfEveryKind)
{
    TSample a(1);
    a.Name = "hero";
    a.Title = "t";
    a.Number = -123456;
    a.Flag = true;
    a.Ratio = -0.25;
    a.Block[2] = 9;
    a.Heap = {1, 2, 3, 4, 5};
    TSample b(2);
    // The values set above differ from the defaults, so a member left out of the copy would show.
    // The ID is not copied and stays 2.
    b.Assign(a);
    EXPECT_EQ(b.Name, "hero");
    EXPECT_EQ(b.Title, "t");
    EXPECT_EQ(b.Number, -123456);
    EXPECT_TRUE(b.Flag);
    EXPECT_EQ(b.Ratio, -0.25);
    EXPECT_EQ(b.Block[2], 9);
    EXPECT_EQ(b.Heap, (THeapBlock{1, 2, 3, 4, 5}));
    EXPECT_EQ(b.ID, 2);
}

TEST(ChunkRecord, ReaderToleratesOddChunks)
{
    TSample s(1);
    // Boolean of length 2, a fixed block of the wrong size, an unknown chunk id 77, and an
    // integer whose length says 3 while its varint is one byte: all passed over exactly.
    TMemoryStream in(Bytes{0x06, 0x02, 0x01, 0x01, 0x08, 0x02, 9, 9, 77, 0x01, 0xAA, 0x05, 0x03, 0x07, 0xEE, 0xEE,
                           0x01, 0x02, 'o', 'k', 0x00});
    s.LoadFromStream(in);
    EXPECT_FALSE(s.Flag);
    EXPECT_EQ(s.Block[0], 0);
    EXPECT_EQ(s.Number, 7);
    // This chunk comes last, so reading it right proves that the reader moved to the stated end of
    // the odd ones, past the two EE bytes behind the integer as well.
    EXPECT_EQ(s.Name, "ok");
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(ChunkRecord, BooleanByteOtherThanOneReadsAsTrue)
{
    TSample s(1);
    TMemoryStream in(Bytes{0x06, 0x01, 0xF5, 0x00});
    s.LoadFromStream(in);
    EXPECT_TRUE(s.Flag);
    TMemoryStream out;
    s.SaveToStream(out);
    // F5 goes out again as 01. The chunk is searched for because other fields are written around
    // it.
    const Bytes chunk{0x06, 0x01, 0x01};
    EXPECT_NE(std::search(out.Vector().begin(), out.Vector().end(), chunk.begin(), chunk.end()), out.Vector().end());
}

TEST(ChunkRecord, DamagedStreamsRaiseTheReadError)
{
    // 8F FF FF FF 7F is -1 and 87 FF FF FF 7F is 2147483647. The second must end in the read error
    // as well, not in a failed allocation.
    const Bytes cases[] = {
        {0x05, 0x01, 0x07},                          // no end marker
        {0x05, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x00},  // negative length
        {0x01, 0x7F, 'a', 0x00},                     // length past the end
        {0x09, 0x87, 0xFF, 0xFF, 0xFF, 0x7F, 0x00},  // a huge heap block
        {0x05},                                      // ends inside the length
    };
    for (const auto& bytes : cases) {
        TSample s(1);
        TMemoryStream in(bytes);
        EXPECT_THROW(s.LoadFromStream(in), EReadError) << testing::PrintToString(bytes);
    }
}

TEST(Catalog, ListEncodingAndOrder)
{
    TCatalogOf<TBare> list;
    list.GetOrAddItem(3);
    list.GetOrAddItem(1);
    // Added as 3 and 1 but saved by ascending id: count 2, then ids 1 and 3, each with an empty
    // record.
    EXPECT_EQ(Save(list), (Bytes{0x02, 0x01, 0x00, 0x03, 0x00}));

    TMemoryStream in(Bytes{0x02, 0x03, 0x00, 0x01, 0x00});
    list.LoadFromStream(in);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0)->ID, 1);
    EXPECT_EQ(list.GetItem(1)->ID, 3);
    EXPECT_EQ(list.FindItem(2), nullptr);
    EXPECT_EQ(list.FindItem(3), list.GetItem(1));
    // A position past the end gives null, while a negative one throws.
    EXPECT_EQ(list.GetItem(2), nullptr);
    EXPECT_THROW(list.GetItem(-1), EListError);
}

TEST(Catalog, IdStoredTwiceKeepsTheLaterRecord)
{
    TCatalogOf<TBare> list;
    // Two items, both with id 1: the first has number 7, the second 9.
    TMemoryStream in(Bytes{0x02, 0x01, 0x05, 0x01, 0x07, 0x00, 0x01, 0x05, 0x01, 0x09, 0x00});
    list.LoadFromStream(in);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0)->Number, 9);
}

TEST(Catalog, DamagedListIsEmptied)
{
    TCatalogOf<TBare> list;
    // Starts with three items, so the count of 0 afterwards shows that the old items are gone
    // along with the one read before the damage.
    list.SetCount(3);
    TMemoryStream in(Bytes{0x03, 0x01, 0x00, 0x02});
    EXPECT_THROW(list.LoadFromStream(in), EReadError);
    EXPECT_EQ(list.Count(), 0);
    // A count far beyond the bytes left fails before any item is made.
    TMemoryStream huge(Bytes{0x87, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x00});
    EXPECT_THROW(list.LoadFromStream(huge), EReadError);
}

TEST(Catalog, EditingOperations)
{
    TCatalogOf<TBare> list;
    EXPECT_EQ(list.AppendItem()->ID, 1);
    list.SetCount(4);
    // The ids close up to 1, 2, 3 after the deletion. Deleting 9, which does not exist, changes
    // nothing.
    list.DeleteItem(2);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(1)->ID, 2);
    EXPECT_EQ(list.GetItem(2)->ID, 3);
    list.DeleteItem(9);
    EXPECT_EQ(list.Count(), 3);

    list.Clear();
    list.GetOrAddItem(1);
    list.GetOrAddItem(2);
    list.GetOrAddItem(7);
    // One above the highest id, not the count plus one, which would be 4. Id 5 then goes in
    // between 2 and 7, at position 2.
    EXPECT_EQ(list.AppendItem()->ID, 8);
    TBare* five = list.GetOrAddItem(5);
    EXPECT_EQ(list.GetItem(2), five);
    EXPECT_EQ(list.GetOrAddItem(5), five);
}

TEST(Catalog, NestedListsAndRecords)
{
    TOuter outer;
    outer.List.GetOrAddItem(2)->Number = 4;
    outer.Inner.Number = 1;
    const Bytes bytes = Save(outer);
    // Chunk 3 has 6 bytes: count 1, id 2 and the record 05 01 04 00. Chunk 4 holds the nested
    // record with its own closing 0 and no id, and the last 0 closes the outer record.
    EXPECT_EQ(bytes, (Bytes{0x03, 0x06, 0x01, 0x02, 0x05, 0x01, 0x04, 0x00, 0x04, 0x04, 0x05, 0x01, 0x01, 0x00, 0x00}));
    TOuter copy;
    copy.Assign(outer);
    ASSERT_EQ(copy.List.Count(), 1);
    EXPECT_EQ(copy.List.GetItem(0)->Number, 4);
    EXPECT_EQ(copy.Inner.Number, 1);
}

TEST(Catalog, TypedLookupsRaiseTheTableMessage)
{
    TQenTable<TBare, msg::Player> players;
    players.SetCount(2);
    EXPECT_EQ(players.GetItemByID(2)->ID, 2);
    EXPECT_EQ(players.FindItem(3), nullptr);
    try {
        players.GetItemByID(3);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Un script d'évènement fait référence à un héros qui n'existe pas.");
    }
    EXPECT_THROW(players.GetItemAt(2), Exception);
}

TEST(Catalog, ClipboardPasteStopsAtId5000)
{
    TCatalogOf<TBare> source;
    source.SetCount(5);
    for (int i = 0; i < 5; ++i)
        source.GetItem(i)->Number = 10 + i;
    source.CopyToClipboard(1, 0, 5);
    TCatalogOf<TBare> target;
    // The first argument has to match the one used for copying: 2 finds nothing, as the items were
    // copied under 1.
    EXPECT_EQ(target.PasteFromClipboard(2, 0), 0);
    target.SetCount(4998);
    // Ids 4999 and 5000 are filled and the other three records dropped, so id 5000 gets the second
    // source record, number 11.
    EXPECT_EQ(target.PasteFromClipboard(1, 4998), 2);
    EXPECT_EQ(target.FindItem(5000)->Number, 11);

    TBare one(1);
    one.Number = 42;
    // The copy outlives the call and is not tied to its source, so another record can take it.
    one.CopyToClipboard(3);
    TBare back(1);
    EXPECT_TRUE(back.PasteFromClipboard(3));
    EXPECT_EQ(back.Number, 42);
}

}  // namespace
