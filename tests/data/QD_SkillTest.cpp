/*
 * Checks the skill record: what a new skill writes, how its condition and attribute flags are
 * trimmed and looked up, which kinds count as normal, and that a changed skill survives saving and
 * loading.
 */
#include <gtest/gtest.h>

#include "ChunkIds.h"
#include "data/QD_Skill.h"

namespace {

TEST(Skill, FreshSkillWritesItsSoundAndBattleData)
{
    const TQenSkillItem skill(1);
    const auto chunks = Chunks(Save(skill));
    EXPECT_EQ(ChunkIds(Save(skill)), (std::vector<int32_t>{8, 12, 16, 42, 44, 50}));
    EXPECT_EQ(chunks.at(16), Cat({{0x01, 0x05}, Text("(OFF)"), {0x00}}));
    // The list of battle data starts with one entry: count 1, ID 1, then the end marker of a
    // record that has nothing else to write.
    EXPECT_EQ(chunks.at(50), (Bytes{0x01, 0x01, 0x00}));
    EXPECT_EQ(chunks.at(42), Bytes{});
    EXPECT_EQ(skill.SpiritInfluence, 3);
    EXPECT_EQ(skill.Variance, 4);
    EXPECT_EQ(skill.SuccessRate, 100);
    EXPECT_TRUE(skill.UsableInField);
    EXPECT_EQ(skill.Unused49, -1);
}

TEST(Skill, FlagTablesAreCutAfterTheirLastFlag)
{
    TQenSkillItem skill(1);
    skill.SetConditionCount(4);
    // Cut after the last 1, the table becomes {0, 1} with a count of 2. Flags are looked up by ID
    // from 1, and a missing one reads as 0, so the cut loses nothing.
    skill.Conditions.Data = {0, 1, 0, 0};
    skill.SetAttributeCount(3);  // all 0: nothing left
    const auto chunks = Chunks(Save(skill));
    EXPECT_EQ(chunks.at(41), Bytes{0x02});
    EXPECT_EQ(chunks.at(42), (Bytes{0x00, 0x01}));
    EXPECT_EQ(chunks.count(43), 0u);
    EXPECT_EQ(chunks.at(44), Bytes{});

    EXPECT_EQ(skill.GetConditionFlag(2), 1);
    EXPECT_EQ(skill.GetConditionFlag(0), 0);
    EXPECT_EQ(skill.GetConditionFlag(3), 0);
    EXPECT_EQ(skill.GetAttributeFlag(1), 0);
}

TEST(Skill, NormalKinds)
{
    TQenSkillItem skill(1);
    for (int kind = 0; kind <= 6; ++kind) {
        skill.Kind = static_cast<uint8_t>(kind);
        // Kinds 1 to 3 are the special ones; 0 and everything tested from 4 up are normal.
        EXPECT_EQ(skill.IsNormalKind(), kind == 0 || kind > 3) << kind;
    }
}

TEST(Skill, RoundTrip)
{
    TQenSkillItem skill(3);
    skill.Name = "Fire";
    skill.Unused3 = std::string("x");  // from a char*, a false -Wrestrict in g++ 12 -O3
    skill.Kind = TQenSkillItem::skSwitch;
    skill.Scope = 4;
    skill.Sound.Name = "Blaze";
    skill.Sound.Tempo = 120;
    skill.UsableInField = false;
    // A new skill has 3 here, so the 0 must really be written: were it left out as empty, loading
    // would bring back 3. The same goes for UsableInField, which starts as true.
    skill.SpiritInfluence = 0;
    skill.Absorbs = true;
    skill.BattleData.GetOrAddItem(2)->CastPose = 7;
    const Bytes bytes = Save(skill);
    TQenSkillItem back(3);
    Load(back, bytes);
    EXPECT_EQ(Save(back), bytes);
    EXPECT_EQ(back.Unused3, "x");
    EXPECT_EQ(back.Scope, 4);
    EXPECT_TRUE(back.Sound.Equals(skill.Sound));
    EXPECT_FALSE(back.UsableInField);
    EXPECT_EQ(back.SpiritInfluence, 0);
    EXPECT_TRUE(back.Absorbs);
    EXPECT_EQ(back.BattleData.GetItemByID(2)->CastPose, 7);
}

}  // namespace
