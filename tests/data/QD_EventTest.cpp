/*
 * Checks how event scripts, conditions, pages and whole events are stored as bytes and read back.
 * A script is a run of lines that ReadLines takes from a block of known size and WriteLines puts
 * out again; pages hold such a block in a chunk, and events hold pages as a nested list. Expected
 * bytes are spelled out by hand, so a change of the stored form shows even where writer and reader
 * still agree with each other. Other tests cover absent chunks, which leave fresh values, and cut
 * data, which must throw.
 */
#include <gtest/gtest.h>

#include "RecordBytes.h"
#include "data/QD_ChipSet.h"
#include "data/QD_Event.h"
#include "data/QD_MonGroup.h"

namespace {

// The result is the bare lines with no count or size in front, the same bytes ReadLines takes.
Bytes Encode(const TQenEventScriptList& lines)
{
    TMemoryStream s;
    lines.WriteLines(s);
    return s.Vector();
}

TEST(EventScript, LineEncoding)
{
    TQenEventScriptList lines;
    // A line is code, indent, text length and text, then parameter count and parameters, so four
    // zeros are one complete line. ReadLines gets no line count and stops when the bytes are used
    // up.
    lines.ReadLines(Bytes{0, 0, 0, 0}.data(), 4);
    ASSERT_EQ(lines.Count(), 1);
    EXPECT_EQ(lines.GetLine(0)->Code, 0);
    EXPECT_EQ(lines.GetLine(0)->ParamCount(), 0);
    EXPECT_EQ(Encode(lines), (Bytes{0, 0, 0, 0}));

    TQenEventScriptList message;
    message.AddLine(10110, 0, "abc", {0, -1});
    // Numbers are stored seven bits to a byte, highest first, with the top bit set on all but the
    // last. 10110 is 78 * 128 + 126, giving CE 7E, and -1 is taken as 32 unsigned bits and needs
    // five bytes.
    const Bytes bytes{0xCE, 0x7E, 0x00, 0x03, 'a', 'b', 'c', 0x02, 0x00, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F};
    EXPECT_EQ(Encode(message), bytes);
    TQenEventScriptList back;
    back.ReadLines(bytes.data(), bytes.size());
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.GetLine(0)->Text, "abc");
    EXPECT_EQ(back.GetLine(0)->GetParam(1), -1);

    TQenEventScriptLine& line = *back.GetLine(0);
    // Reading a parameter past the end gives 0 and setting one is ignored: the line keeps its two
    // parameters and does not grow. A line past the end is null, so callers must test for it.
    EXPECT_EQ(line.GetParam(5), 0);
    line.SetParam(5, 9);
    EXPECT_EQ(line.ParamCount(), 2);
    EXPECT_EQ(back.GetLine(1), nullptr);
}

TEST(EventScript, ManyParametersAndResizing)
{
    // More parameters than a line keeps inside itself.
    TQenEventScriptList lines;
    lines.AddLine(10610, 2, "", {1, 2, 3, 4, 5, 6, 7, 8, 9, -10});
    lines.AddLine(0);
    TQenEventScriptList copy;
    copy.CopyFrom(lines);
    // The source is changed after the copy, so the -10 read below shows that the copy has its own
    // parameters.
    lines.GetLine(0)->SetParam(9, 0);
    TQenEventScriptLine& line = *copy.GetLine(0);
    ASSERT_EQ(line.ParamCount(), 10);
    EXPECT_EQ(line.GetParam(8), 9);
    EXPECT_EQ(line.GetParam(9), -10);

    // Resizing keeps the values that stay and fills new ones with 0.
    line.SetParamCount(3);
    EXPECT_EQ(line.GetParam(2), 3);
    EXPECT_EQ(line.GetParam(3), 0);
    // Index 7 held 8 before the cut to three; growing again must not bring that old value back.
    line.SetParamCount(8);
    EXPECT_EQ(line.GetParam(0), 1);
    EXPECT_EQ(line.GetParam(7), 0);
    line.SetParam(7, 70);
    // line refers to the element inside copy, so this empties the list's own line, and it is not
    // read afterwards.
    TQenEventScriptLine moved = std::move(line);
    EXPECT_EQ(moved.GetParam(7), 70);
}

TEST(EventScript, TruncatedLinesFail)
{
    const Bytes cases[] = {
        {0x0A},                          // inside the line
        {0x0A, 0x00, 0x05, 'a'},         // text longer than the rest
        {0x0A, 0x00, 0x00, 0x03, 0x01},  // three parameters announced, one stored
        {0x0A, 0x00, 0x00, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F},  // a negative count
    };
    for (const auto& bytes : cases) {
        TQenEventScriptList lines;
        // The four cases have 1, 4, 5 and 8 bytes, so the size in the message tells which one
        // failed.
        EXPECT_THROW(lines.ReadLines(bytes.data(), bytes.size()), EReadError) << bytes.size();
    }
}

TEST(EventScript, CopyFromSharesNothing)
{
    TQenEventScriptList a, b;
    a.AddLine(11410, 1, "x", {3});
    a.AddLine(0);
    b.CopyFrom(a);
    a.GetLine(0)->SetParam(0, 8);
    EXPECT_EQ(b.Count(), 2);
    EXPECT_EQ(b.GetLine(0)->GetParam(0), 3);
    EXPECT_EQ(b.GetLine(0)->Indent, 1);
}

TEST(EventCondition, AbsentChunksReadAsFreshValues)
{
    TQenEventCondition condition;
    // The record is chunk 1 with one byte, the flags value 4, and the closing 0. The other fields
    // have no chunk and must keep what the constructor gave them.
    Load(condition, Bytes{0x01, 0x01, 0x04, 0x00});
    EXPECT_EQ(condition.Flags, TQenEventCondition::cndVariable);
    EXPECT_EQ(condition.SwitchA, 1);
    EXPECT_EQ(condition.SwitchB, 1);
    EXPECT_EQ(condition.VariableID, 1);
    EXPECT_EQ(condition.VariableValue, 0);
    EXPECT_EQ(condition.Operator, 1);
    EXPECT_EQ(condition.ActorID, 1);
    // The writer leaves actor 0 out; stored files read it back as the fresh actor 1.
    condition.ActorID = 0;
    EXPECT_EQ(Save(condition), (Bytes{0x01, 0x01, 0x04, 0x00}));
}

TEST(EventPage, FreshPageAndScriptChunks)
{
    TQenEventPageItem page(1);
    // A page with no chunks 51 and 52 keeps one empty line.
    Load(page, Bytes{0x17, 0x01, 0x01, 0x00});
    EXPECT_EQ(page.Direction, 1);
    ASSERT_EQ(page.Lines.Count(), 1);
    EXPECT_EQ(page.Lines.GetLine(0)->Code, 0);
    EXPECT_EQ(page.Frequency, 3);
    EXPECT_EQ(page.Speed, 3);
    EXPECT_EQ(page.Pattern, 1);

    // Writing encodes the lines into the block with its count.
    page.Lines.Clear();
    page.Lines.AddLine(10110, 0, "Hi", {});
    page.Lines.AddLine(0);
    const Bytes bytes = Save(page);
    // Chunk 51 holds the size of the block in bytes, not the number of lines: 7 bytes for the
    // \"Hi\" line and 4 for the empty one make 11. Chunk 52 then has the same length.
    const Bytes script{0x33, 0x01, 0x0B, 0x34, 0x0B, 0xCE, 0x7E, 0x00, 0x02, 'H', 'i', 0x00, 0, 0, 0, 0};
    // Compares the 16 bytes before the record's closing 0, so the two script chunks must be the
    // last ones written.
    EXPECT_EQ(Bytes(bytes.end() - static_cast<long>(script.size()) - 1, bytes.end() - 1), script);
    TQenEventPageItem back(1);
    Load(back, bytes);
    ASSERT_EQ(back.Lines.Count(), 2);
    EXPECT_EQ(back.Lines.GetLine(0)->Text, "Hi");
    EXPECT_EQ(back.Direction, 1);

}

// The lines of a record with a script, read from the given chunks.
template <class PageT>
int32_t LinesRead(const Bytes& record)
{
    PageT page(1);
    Load(page, record);
    return page.Lines.Count();
}

TEST(EventPage, TheWholeBlockIsDecodedWhateverTheCount)
{
    // Two lines: 0A 00 00 00 (code 10, no text, no parameters) and 00 00 00 00.
    const Bytes script{0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // An empty count leaves the count chunk out altogether. The script chunk's id is one above the
    // count's: 51 with count 8 gives 33 01 08, then 34 08 and the eight script bytes.
    const auto record = [&](uint8_t countId, std::initializer_list<uint8_t> count) {
        Bytes bytes;
        if (count.size())
            bytes = Cat({{countId, static_cast<uint8_t>(count.size())}, Bytes(count)});
        return Cat({bytes, {static_cast<uint8_t>(countId + 1), static_cast<uint8_t>(script.size())}, script, {0x00}});
    };
    // Map event page 51/52, battle event page 11/12, common event 21/22.
    using Reader = int32_t (*)(const Bytes&);
    const struct {
        uint8_t countId;
        Reader read;
    } owners[] = {
        {51, LinesRead<TQenEventPageItem>},
        {11, LinesRead<TQenBattleEventPageItem>},
        {21, LinesRead<TQenCommonEventItem>},
    };
    // The counts are absent, half the block, zero, far too large and right. The block's own chunk
    // length decides, so each must give both lines.
    const std::initializer_list<uint8_t> counts[] = {{}, {0x04}, {0x00}, {0x40}, {0x08}};
    for (const auto& owner : owners)
        for (const auto& count : counts)
            EXPECT_EQ(owner.read(record(owner.countId, count)), 2)
                << "count chunk " << int(owner.countId) << " " << testing::PrintToString(Bytes(count));
}

TEST(Event, PagesAndLookups)
{
    TQenEvent events;
    TQenEventItem* event = events.GetOrAddItem(4);
    event->Name = "Chest";
    event->X = 7;
    // A fresh event already has page 1, so adding page 3 leaves two pages and a gap at id 2.
    event->Pages->GetOrAddItem(3)->Trigger = 4;
    event->Pages->GetItem(0)->MoveRoute->AddCommand(2);

    TQenEvent back;
    TMemoryStream s(SaveList(events));
    back.LoadFromStream(s);
    TQenEventItem* chest = back.GetItemByID(4);
    EXPECT_EQ(chest->X, 7);
    ASSERT_EQ(chest->Pages->Count(), 2);
    EXPECT_EQ(chest->Pages->GetItemByID(3)->Trigger, 4);
    EXPECT_EQ(chest->Pages->GetItemAt(0)->MoveRoute->Count(), 1);
    // Id 2 falls in the gap, and position 2 is one past the last of two pages. Both lookups throw,
    // where GetLine would answer null.
    EXPECT_THROW(chest->Pages->GetItemByID(2), Exception);
    EXPECT_THROW(chest->Pages->GetItemAt(2), Exception);
    try {
        back.GetItemAt(1);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Un script d'évènement fait référence à un évènement qui n'existe pas.");
    }

    // Without chunk 5 an event keeps its fresh page 1.
    TQenEventItem bare(1);
    Load(bare, Bytes{0x02, 0x01, 0x03, 0x00});
    ASSERT_EQ(bare.Pages->Count(), 1);
    EXPECT_EQ(bare.Pages->GetItem(0)->ID, 1);
}

TEST(Event, BrokenScriptEmptiesTheListsOnTheWay)
{
    // Event 1 with page 1 whose script block ends inside a line.
    const Bytes bytes{0x01, 0x01, 0x05, 0x07, 0x01, 0x01, 0x34, 0x02, 0x0A, 0x00, 0x00, 0x00};
    // The script chunk says two bytes, 0A 00, which are a code and an indent. The zeros after it
    // belong to the page and the event, and must not be taken as the rest of the line.
    TQenEvent events;
    // The list starts with three events, so a count of 0 afterwards shows that the failed load
    // emptied it.
    events.SetCount(3);
    TMemoryStream s(bytes);
    EXPECT_THROW(events.LoadFromStream(s), EReadError);
    EXPECT_EQ(events.Count(), 0);
}

}  // namespace
