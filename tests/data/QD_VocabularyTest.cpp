/*
 * Checks the vocabulary record, whose terms can be reached by chunk number or through their shop
 * and inn sets, both leading to the same text. It also checks the name lists of switches and
 * variables, where looking up a missing ID raises an exception.
 */
#include <gtest/gtest.h>

#include "RecordBytes.h"
#include "data/QD_Vocabulary.h"

#include <algorithm>

namespace {

TEST(Vocabulary, FreshRecordWritesEveryTermEmpty)
{
    const Bytes bytes = Save(TQenVocabulary());
    // 125 chunks "id 00", ascending, then the end marker.
    TMemoryStream s(bytes);
    std::vector<int32_t> ids;
    for (;;) {
        const int32_t id = ReadVarInt(s);
        if (id == 0)
            break;
        // The length is 0 and no data follows, so the next number read is already the next chunk's
        // ID.
        EXPECT_EQ(ReadVarInt(s), 0) << id;
        ids.push_back(id);
    }
    EXPECT_EQ(s.Remaining(), 0u);
    // Stops the test here if the count is wrong, as front and back below need a list that is not
    // empty.
    ASSERT_EQ(ids.size(), 125u);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(ids.front(), 2);
    EXPECT_EQ(ids.back(), 153);
    // Chunks that are no term.
    for (int32_t none : {1, 3, 40, 52, 53, 65, 66, 78, 79, 90, 91, 94, 109, 111, 113, 116, 141, 145, 149, 150})
        EXPECT_EQ(std::count(ids.begin(), ids.end(), none), 0) << none;
}

TEST(Vocabulary, TermsReachTheirSetsAndRoundTrip)
{
    TQenVocabulary voc;
    *voc.TermField(95) = "Gold";
    voc.GetShopTerms(1)->Terms[TQenVocabularyShop::Sold] = "Thanks";  // chunk 54 + 10
    voc.GetInnTerms(1)->Terms[TQenVocabularyInn::LeaveChoice] = "Leave";  // chunk 89
    EXPECT_EQ(voc.GetTerm(64), "Thanks");
    EXPECT_EQ(voc.GetTerm(89), "Leave");
    // A number that is no term reads as empty text but has no field to write to.
    EXPECT_EQ(voc.GetTerm(40), "");
    EXPECT_EQ(voc.TermField(40), nullptr);
    EXPECT_EQ(voc.GetShopTerms(3), nullptr);
    EXPECT_EQ(voc.GetInnTerms(-1), nullptr);

    TQenVocabulary back;
    Load(back, Save(voc));
    EXPECT_EQ(back.GetTerm(95), "Gold");
    EXPECT_EQ(back.GetShopTerms(1)->Terms[TQenVocabularyShop::Sold], "Thanks");
    EXPECT_EQ(back.GetInnTerms(1)->Terms[TQenVocabularyInn::LeaveChoice], "Leave");
    back.Clear();
    EXPECT_EQ(back.GetTerm(64), "");
}

TEST(SwitchNames, LookupOfAMissingSwitchRaises)
{
    TQenSwitch switches;
    switches.SetCount(50);
    switches.GetItemByID(50)->Name = "Door";
    // 1 + 98 + 8 = 107 bytes. Every ID is below 128 and takes one byte; an unnamed switch is only
    // its ID and end marker.
    EXPECT_EQ(SaveList(switches).size(), 1u + 49 * 2 + 1 + 7);  // count, 49 x "id 00", "32 01 04 Door 00"
    EXPECT_EQ(switches.GetItemByID(50)->Name, "Door");
    try {
        switches.GetItemByID(51);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Un script d'évènement fait référence à un interrupteur qui n'existe pas.");
    }
    TQenVariable variables;
    // A new list has no entries, so even ID 1 is missing.
    EXPECT_THROW(variables.GetItemByID(1), Exception);
}

}  // namespace
