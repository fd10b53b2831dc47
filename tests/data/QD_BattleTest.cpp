/*
 * Checks the battle settings record, byte by byte and by round trip, and then the formulas that
 * place actors and monsters on the screen. The placement cases call a fresh TQenBattle, so they
 * depend on its starting values as well as on their arguments. GetMonsterSide is static and is
 * tested without a record.
 */
#include <gtest/gtest.h>

#include "ChunkIds.h"
#include "data/QD_Battle.h"

namespace {

TEST(BattleSettings, FreshRecordHoldsOneUnnamedCommand)
{
    // Read from the left, the bytes below are chunk 10 with length 5, then one command with id 1
    // whose name chunk 1 has length 0, the end of that command, and the end of the record.
    const TQenBattle battle;
    // The command's name is written even when empty.
    EXPECT_EQ(Save(battle), (Bytes{0x0A, 0x05, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(battle.Unused9);
    EXPECT_EQ(battle.DefeatCommonEvent, 1);
    EXPECT_EQ(battle.DefeatMapId, 1);
}

TEST(BattleSettings, TheNoGameOverOptionHasTwoChunks)
{
    TQenBattle battle;
    battle.NoGameOver = 1;
    // One field is written under two ids, and both chunks must carry the same value.
    const auto chunks = Chunks(Save(battle));
    EXPECT_EQ(chunks.at(4), Bytes{0x01});
    EXPECT_EQ(chunks.at(15), Bytes{0x01});

    // The later chunk wins.
    TQenBattle back;
    Load(back, Bytes{0x04, 0x01, 0x01, 0x0F, 0x01, 0x00, 0x00});
    EXPECT_EQ(back.NoGameOver, 0);
    // The field is 0 from the load before, so chunk 4 alone must be able to set it to 1.
    Load(back, Bytes{0x04, 0x01, 0x01, 0x00});
    EXPECT_EQ(back.NoGameOver, 1);
}

TEST(BattleSettings, RoundTripWithCommands)
{
    TQenBattle battle;
    battle.Layout = 2;
    battle.Unused9 = false;
    battle.GaugeOption = true;
    battle.DefeatTeleport = true;
    battle.DefeatX = 12;
    battle.Commands.GetItemAt(0)->Name = "Attack";
    auto* escape = battle.Commands.AppendItem();
    escape->Name = "Run";
    escape->Kind = 5;
    const Bytes bytes = Save(battle);
    TQenBattle back;
    Load(back, bytes);
    // Comparing the bytes also covers the fields that are not checked one by one below.
    EXPECT_EQ(Save(back), bytes);
    EXPECT_EQ(back.Layout, 2);
    EXPECT_FALSE(back.Unused9);
    EXPECT_TRUE(back.GaugeOption);
    EXPECT_EQ(back.DefeatX, 12);
    // The fresh record already has command 1, so the appended one gets id 2 and sits at position
    // 1.
    EXPECT_EQ(back.Commands.GetItemByID(2)->Kind, 5);
    EXPECT_EQ(back.Commands.GetItemAt(0)->Name, "Attack");
    EXPECT_THROW(back.Commands.GetItemAt(2), Exception);
}

// Placement without a terrain: formation 0 (top 112, inclination 392, width 16000) or
// 2 (top 132, inclination 196, width 24000).
TEST(BattlePlacement, FormulasAgainstCases)
{
    enum Who { ActorX, ActorY, EnemyX, EnemyY };
    struct Case {
        Who who;
        // n is the number of battlers and k a position counted from 0. The offset goes only to the
        // X functions.
        int32_t condition, formation, n, k, offset, expected;
    };
    // Products are cut to whole numbers, not rounded. With inclination 392, sin 0.392 x 120 is
    // about 45.85, so a table value of 1.0 gives 112 + 45 = 157 and 0.5 gives 112 + 22 = 134;
    // rounding would give 158 and 135.
    const Case cases[] = {
        {ActorX, 0, 0, 1, 0, 0, 288},  // Trunc(16 x 0.5) = 8; 320 - 32
        {ActorY, 0, 0, 1, 0, 0, 134},  // 112 + Trunc(sin 0.392 x 120 x 0.5)
        {ActorX, 0, 2, 2, 0, 0, 272},
        {ActorY, 0, 2, 2, 0, 0, 132},
        {ActorX, 2, 0, 4, 1, 5, 53},  // Trunc(16 x 0.67) = 10; 10 + 48 - 5
        {ActorX, 3, 0, 2, 1, 4, 28},  // B < 0: 0 + 24 + 4
        {ActorX, 3, 0, 2, 0, 4, 276},  // 320 - (4 + 16 + 24)
        {ActorX, 4, 0, 3, 2, 30, 142},
        {ActorY, 3, 0, 2, 1, 0, 134},  // surround: split table 0.5
        {ActorY, 0, 0, 2, 1, 0, 157},  // depth table 1.0
        {EnemyX, 3, 0, 5, 0, 9, 144},
        {EnemyX, 3, 0, 5, 1, 9, 176},
        {EnemyX, 0, 0, 2, 0, 8, 48},  // 16 + 24 + 8
        {EnemyX, 2, 0, 2, 0, 8, 272},  // 320 - (16 + 24 + 8)
        {EnemyX, 4, 0, 2, 1, 8, 24},
        {EnemyX, 4, 0, 2, 0, 8, 280},
        {EnemyY, 4, 0, 3, 1, 0, 157},  // no terrain: table E (1.0) even in a pincer
        {EnemyY, 0, 0, 8, 4, 0, 118},  // 112 + Trunc(45.85 x 0.14)
        // Troops of more than 8 use the last row and column.
        {EnemyX, 0, 0, 9, 8, 10, 26},
        {EnemyX, 0, 0, 12, 11, 10, 26},
        {EnemyY, 0, 0, 40, 39, 0, 156},  // 112 + Trunc(45.85 x 0.98)
        {ActorX, 0, 0, 9, 8, 0, 296},
        {ActorY, 0, 0, 0, -1, 0, 134},  // no battlers: the first row and column
    };
    const TQenBattle battle;
    for (const auto& c : cases) {
        int32_t got = 0;
        switch (c.who) {
        case ActorX: got = battle.GetActorBattleX(c.condition, c.formation, 0, c.n, c.k, c.offset); break;
        case ActorY: got = battle.GetActorBattleY(c.condition, c.formation, 0, c.n, c.k); break;
        case EnemyX: got = battle.GetMonsterBattleX(c.condition, c.formation, 0, c.n, c.k, c.offset); break;
        case EnemyY: got = battle.GetMonsterBattleY(c.condition, c.formation, 0, c.n, c.k); break;
        }
        EXPECT_EQ(got, c.expected) << "who " << c.who << " condition " << c.condition << " n " << c.n << " k " << c.k;
    }
}

TEST(BattlePlacement, MonsterSide)
{
    // Each row is condition, position and expected side. In condition 4 the sides alternate, with
    // even positions giving 1 and odd ones 0. The largest int32_t is odd and must give 0, which
    // arithmetic that first adds 1 to the position would overflow on.
    const int32_t cases[][3] = {{4, 0, 1}, {4, 1, 0}, {4, 2, 1}, {0, 5, 0}, {1, 3, 1}, {2, 0, 1}, {3, 7, 1}, {4, 2147483647, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TQenBattle::GetMonsterSide(c[0], c[1]), c[2]) << c[0] << "," << c[1];
}

}  // namespace
