/*
 * Checks the stored form and fresh values of terrains, attributes and conditions. Records are
 * compared with bytes written by hand or loaded from them, which pins down the chunks that are
 * written even when nothing was changed and those left out. The last test asks empty tables for an
 * item and compares the error texts.
 */
#include <gtest/gtest.h>

#include "RecordBytes.h"
#include "data/QD_Ground.h"

namespace {

// Chunk 15 holds a nested record of 8 bytes: the name chunk with its id and length, the five
// letters, and the record's own closing 0.
const Bytes OffSound = Cat({{0x0F, 0x08, 0x01, 0x05}, Text("(OFF)"), {0x00}});

TEST(Ground, FreshTerrainWritesItsBushDepthAndSound)
{
    // Fixed bytes are always written, records too.
    TQenGroundItem ground(1);
    EXPECT_EQ(Save(ground), Cat({{0x0B, 0x01, 0x00}, OffSound, {0x00}}));
    ground.Name = "Grass";
    ground.AirshipLand = false;
    ground.Layer2.SpeedY = -2;
    // Changed fields appear in ascending chunk order among the fixed ones. SpeedY is chunk 35, and
    // -2 takes five bytes as a 32-bit number.
    EXPECT_EQ(Save(ground), Cat({{0x01, 0x05}, Text("Grass"), {0x09, 0x01, 0x00, 0x0B, 0x01, 0x00}, OffSound,
                                    {0x23, 0x05, 0x8F, 0xFF, 0xFF, 0xFF, 0x7E, 0x00}}));
    TQenGroundItem back(1);
    Load(back, Save(ground));
    EXPECT_FALSE(back.AirshipLand);
    EXPECT_TRUE(back.AirshipPass);
    EXPECT_EQ(back.Layer2.SpeedY, -2);
    EXPECT_EQ(back.SpecialChance[3], 5);
    EXPECT_EQ(back.GridWidth, 16000);
}

TEST(Attrib, RatesByRank)
{
    TQenAttribItem attrib(1);
    // The table is shifted by one so that rank -1 has a place at index 0; ranks outside 0 to 4
    // give a rate of 0.
    const int32_t expected[] = {0, 300, 200, 100, 50, 0, 0};  // ranks -1..5
    for (int32_t rank = -1; rank <= 5; ++rank)
        EXPECT_EQ(attrib.GetRate(rank), expected[rank + 1]) << rank;
    // Chunk 13 with 0x46 replaces the rate of rank 2, 100 before, with 70 and leaves the other
    // ranks alone.
    Load(attrib, Bytes{0x0D, 0x01, 0x46, 0x00});
    EXPECT_EQ(attrib.GetRate(2), 70);
    EXPECT_EQ(attrib.GetRate(0), 300);
}

TEST(Status, DeathHasItsOwnFreshValues)
{
    // The id alone makes the difference: a condition built with id 1 is death.
    TQenStatusItem plain(2), death(1);
    EXPECT_EQ(plain.Color, 6);
    EXPECT_EQ(plain.Priority, 50);
    EXPECT_EQ(plain.BattlePose, 6);
    EXPECT_EQ(plain.Kind, 0);
    EXPECT_EQ(death.Color, 5);
    EXPECT_EQ(death.Priority, 100);
    EXPECT_EQ(death.Kind, 1);
    EXPECT_EQ(death.Restriction, 1);

    // Death stored without chunks 3 and 4 keeps 5 and 100; its messages 3 and 4 are dropped.
    const Bytes stored = Cat({{0x01, 0x04}, Text("Dead"), {0x35, 0x01, 'x', 0x36, 0x01, 'y', 0x37, 0x01, 'z', 0x00}});
    Load(death, stored);
    EXPECT_EQ(death.Name, "Dead");
    EXPECT_EQ(death.Color, 5);
    EXPECT_EQ(death.Priority, 100);
    EXPECT_EQ(death.Messages[2], "");
    EXPECT_EQ(death.Messages[3], "");
    EXPECT_EQ(death.Messages[4], "z");
    // The same bytes in a condition with id 2 keep their message, so the dropping depends on the
    // id and not on the data.
    Load(plain, stored);
    EXPECT_EQ(plain.Messages[2], "x");
    EXPECT_EQ(plain.Color, 6);

    // The writer's defaults are the plain ones: death writes its differences.
    TQenStatusItem back(1);
    Load(back, Save(TQenStatusItem(1)));
    EXPECT_EQ(back.Priority, 100);
    // An unchanged condition still writes chunks 2 and 5 with value 0 before the closing 0.
    EXPECT_EQ(Save(TQenStatusItem(3)), (Bytes{0x02, 0x01, 0x00, 0x05, 0x01, 0x00, 0x00}));
}

TEST(TermTables, LookupMessages)
{
    TQenGround grounds;
    TQenAttrib attribs;
    TQenStatus statuses;
    // The parameter is auto because the three tables have different types. If nothing is thrown
    // the answer is an empty string, and the comparison fails with the expected text shown.
    const auto message = [](auto& table) {
        try {
            table.GetItemByID(1);
        } catch (const Exception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(message(grounds), "Un script d'évènement fait référence à un terrain qui n'existe pas.");
    EXPECT_EQ(message(attribs), "Un script d'évènement fait référence à un attribut qui n'existe pas.");
    EXPECT_EQ(message(statuses), "Un script d'évènement fait référence à un statut qui n'existe pas.");
}

}  // namespace
