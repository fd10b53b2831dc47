// The records' use of the loaded database: the bounds of the tables they write and the
// terrain grid of the battle placement.
#include <gtest/gtest.h>

#include <functional>

#include "ChunkIds.h"
#include "data/QD_DataBase.h"

namespace {

// Each record with a condition and an attribute table of 10 entries that are not neutral,
// written while the database has 8 conditions and 3 attributes.
TEST(DatabaseBounds, TablesAreCutToTheDatabase)
{
    TQenDataBase db;
    DbStatus->SetCount(8);
    DbAttrib->SetCount(3);
    struct Case {
        const char* what;
        std::function<Bytes()> save;
        int32_t conditionBlock, attributeBlock;
    };
    auto fill = [](TQenByteTable& table, uint8_t value) {
        table.Count = 10;
        table.Data.assign(10, value);
    };
    const Case cases[] = {
        {"actor", [&] { TQenPlayerItem r(1); fill(r.ConditionRanks, 0); fill(r.AttributeRanks, 4); return Save(r); }, 72, 74},
        {"class", [&] { TQenJobItem r(1); fill(r.ConditionRanks, 0); fill(r.AttributeRanks, 4); return Save(r); }, 72, 74},
        {"monster", [&] { TQenMonsterItem r(1); fill(r.ConditionRanks, 0); fill(r.AttributeRanks, 0); return Save(r); }, 32, 34},
        {"skill", [&] { TQenSkillItem r(1); fill(r.Conditions, 1); fill(r.Attributes, 1); return Save(r); }, 42, 44},
        {"item", [&] { TQenItemItem r(1); fill(r.Conditions, 1); fill(r.Attributes, 1); return Save(r); }, 64, 66},
    };
    for (const auto& c : cases) {
        const auto chunks = Chunks(c.save());
        EXPECT_EQ(chunks.at(c.conditionBlock).size(), 8u) << c.what;
        EXPECT_EQ(chunks.at(c.conditionBlock - 1), Bytes{8}) << c.what;
        EXPECT_EQ(chunks.at(c.attributeBlock).size(), 3u) << c.what;
        EXPECT_EQ(chunks.at(c.attributeBlock - 1), Bytes{3}) << c.what;
    }

    // The item's actor and class tables are written as they are.
    TQenItemItem item(1);
    item.UsableByActor.SetCount(12, 0);
    item.UsableByClass.SetCount(9, 1);
    const auto chunks = Chunks(Save(item));
    EXPECT_EQ(chunks.at(62).size(), 12u);
    EXPECT_EQ(chunks.at(73).size(), 9u);
}

TEST(DatabaseBounds, ActorRanksExample)
{
    TQenDataBase db;
    DbStatus->SetCount(6);
    TQenPlayerItem actor(1);
    actor.SetConditionCount(4);
    actor.ConditionRanks.Data = {2, 0, 2, 2};
    const auto chunks = Chunks(Save(actor));
    EXPECT_EQ(chunks.at(71), Bytes{2});
    EXPECT_EQ(chunks.at(72), (Bytes{0x02, 0x00}));
}

TEST(BattlePlacement, TerrainGrid)
{
    TQenDataBase db;
    DbGround->SetCount(2);
    auto* ground = DbGround->GetItemByID(2);
    ground->GridTop = 100;
    ground->GridInclination = 500;  // sin 0.5 x 120 = 57.53
    ground->GridWidth = 20000;
    const TQenBattle& battle = *DbBattle;
    // Trunc(20 x 0.5) = 10; 320 - (0 + 10 + 24).
    EXPECT_EQ(battle.GetActorBattleX(0, 2, 2, 1, 0, 0), 286);
    EXPECT_EQ(battle.GetActorBattleY(0, 0, 2, 3, 2), 157);
    // On a terrain's grid a pincer takes the split table (0.5), otherwise E (1.0).
    EXPECT_EQ(battle.GetMonsterBattleY(4, 0, 2, 3, 1), 128);
    EXPECT_EQ(battle.GetMonsterBattleY(0, 0, 2, 3, 1), 157);
    // A top near the end of the integers wraps instead of overflowing.
    ground->GridTop = 2147483647;
    EXPECT_EQ(battle.GetMonsterBattleY(0, 0, 2, 3, 1), -2147483592);
    // A fresh terrain has the grid 120, 392, 16000.
    EXPECT_EQ(battle.GetActorBattleY(0, 2, 1, 1, 0), 142);
    try {
        battle.GetActorBattleY(0, 0, 3, 1, 0);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Un script d'évènement fait référence à un terrain qui n'existe pas.");
    }
}

}  // namespace
