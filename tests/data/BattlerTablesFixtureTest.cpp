// Reads tables written by a script that does not use our code, so that our reader and
// writer cannot agree on a mistake.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "data/QD_Animation2.h"
#include "data/QD_Battle.h"
#include "data/QD_Item.h"
#include "data/QD_Job.h"
#include "data/QD_Monster.h"
#include "data/QD_Player.h"
#include "data/QD_Skill.h"

namespace {

// Returns the bytes the script wrote to the path it was given. A failed script is recorded as a
// test failure and the function goes on; with no file to open, the result is an empty vector and
// the loads that follow have nothing to read.
std::vector<uint8_t> RunFixtureScript()
{
    // CTest runs test processes side by side: one file per process.
    const std::string out = testing::TempDir() + "battler_tables_" + std::to_string(getpid()) + ".bin";
    // SLM_SOURCE_DIR is a string literal joined to its neighbours at compile time. The single
    // quotes keep a temporary path with spaces together as one shell argument.
    const std::string command = "python3 " SLM_SOURCE_DIR "/tests/fixtures/battler_tables.py '" + out + "'";
    // ADD_FAILURE and not FAIL, because FAIL returns without a value and so does not compile in a
    // function that returns bytes.
    if (std::system(command.c_str()) != 0)
        ADD_FAILURE() << "the fixture script failed: " << command;
    std::ifstream file(out, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::remove(out.c_str());
    return bytes;
}

TEST(BattlerTablesFixture, ReadsWhatTheScriptWrote)
{
    // One stream holds the seven tables back to back, and nothing here seeks to the start of one.
    // The loads therefore have to follow the order of the script, and a reader that takes a byte
    // too many or too few puts the tables after it out of step.
    TMemoryStream s(RunFixtureScript());
    TQenItem items;
    TQenSkill skills;
    TQenMonster monsters;
    TQenPlayer actors;
    TQenJob classes;
    TQenAnimation2 sets;
    TQenBattle battle;
    items.LoadFromStream(s);
    skills.LoadFromStream(s);
    monsters.LoadFromStream(s);
    actors.LoadFromStream(s);
    classes.LoadFromStream(s);
    sets.LoadFromStream(s);
    battle.LoadFromStream(s);
    // No bytes left shows that the last table, too, ended where the script ended it.
    EXPECT_EQ(s.Remaining(), 0u);

    ASSERT_EQ(items.Count(), 2);
    // GetItemByID goes by the stored id and GetItem by the position from 0, so id 1 is found at
    // position 0.
    const auto* potion = items.GetItemByID(1);
    EXPECT_EQ(items.GetItem(0), potion);  // stored after the sword, sorted by id
    EXPECT_EQ(potion->Name, "Potion");
    EXPECT_EQ(potion->Kind, TQenItemItem::ikMedicine);
    EXPECT_EQ(potion->Price, 50);
    EXPECT_EQ(potion->HpRatePercent, 25);
    EXPECT_EQ(potion->HpAmount, 100);
    EXPECT_TRUE(potion->FieldOnly);
    // Flags 1 and 3 are set around a clear 2, so an index off by one would show.
    EXPECT_EQ(potion->GetConditionFlag(1), 1);
    EXPECT_EQ(potion->GetConditionFlag(2), 0);
    EXPECT_EQ(potion->GetConditionFlag(3), 1);
    EXPECT_EQ(potion->Unused69, -5);
    ASSERT_EQ(potion->BattleData.Count(), 1);
    // The single entry has id 2, so a lookup that took the id for a position would miss it.
    EXPECT_EQ(potion->BattleData.GetItemByID(2)->Movement, 3);
    EXPECT_TRUE(potion->BattleData.GetItemByID(2)->Ranged);
    EXPECT_EQ(potion->HitRate, 90);
    const auto* sword = items.GetItemByID(3);
    EXPECT_TRUE(sword->IsTwoHandedWeapon());
    EXPECT_EQ(sword->AttackBonus, 12);
    EXPECT_EQ(sword->HitRate, -1);
    EXPECT_EQ(sword->IsUsableByActor(1), 0);
    EXPECT_EQ(sword->IsUsableByActor(2), 1);
    EXPECT_EQ(sword->IsUsableByClass(1), 0);
    EXPECT_EQ(sword->BattleData.Count(), 1);  // fresh entry kept

    const auto* fire = skills.GetItemByID(2);
    EXPECT_EQ(fire->Name, "Fire");
    EXPECT_EQ(fire->SpCost, 5);
    EXPECT_EQ(fire->Scope, 1);
    EXPECT_EQ(fire->Sound.Name, "Flame");
    EXPECT_EQ(fire->Sound.Volume, 80);
    EXPECT_EQ(fire->Sound.Tempo, 100);
    EXPECT_FALSE(fire->UsableInField);
    EXPECT_EQ(fire->SpiritInfluence, 0);
    EXPECT_EQ(fire->Variance, 4);
    EXPECT_EQ(fire->SuccessRate, 90);
    EXPECT_TRUE(fire->AffectsHp);
    EXPECT_EQ(fire->GetConditionFlag(2), 1);
    EXPECT_EQ(fire->BattleData.GetItemByID(1)->CastPose, 5);
    EXPECT_EQ(fire->Unused49, -1);

    const auto* bat = monsters.GetItemByID(1);
    EXPECT_EQ(bat->PictureName, "bat");
    EXPECT_EQ(bat->MaxHp, 300);
    EXPECT_EQ(bat->MaxSp, 10);
    EXPECT_TRUE(bat->Flies);
    EXPECT_EQ(bat->GetConditionRank(3), 3);
    EXPECT_EQ(bat->GetConditionRank(4), 1);
    ASSERT_EQ(bat->Actions.Count(), 2);
    EXPECT_EQ(bat->Actions.GetItem(0)->Kind, 1);
    EXPECT_EQ(bat->Actions.GetItem(0)->SkillId, 7);
    EXPECT_EQ(bat->Actions.GetItem(0)->Rating, 20);
    EXPECT_EQ(bat->Actions.GetItem(1)->ConditionType, 3);
    EXPECT_EQ(bat->Actions.GetItem(1)->ConditionA, 50);
    EXPECT_EQ(bat->Actions.GetItem(1)->Rating, 50);

    const auto* aldo = actors.GetItemByID(1);
    EXPECT_EQ(aldo->Name, "Aldo");
    EXPECT_EQ(aldo->InitialLevel, 3);
    EXPECT_FALSE(aldo->CriticalHits);
    // The curves hold 1000 * parameter + level, as in 3042 for parameter 3 at level 42. Swapped
    // arguments or a level off by one would give another number.
    EXPECT_EQ(aldo->GetParam(0, 1), 1);
    EXPECT_EQ(aldo->GetParam(3, 42), 3042);
    EXPECT_EQ(aldo->GetParam(5, 99), 5099);
    EXPECT_EQ(aldo->GetInitialEquipment(0), 4);
    EXPECT_EQ(aldo->GetInitialEquipment(2), 9);
    EXPECT_EQ(aldo->GetInitialEquipment(4), 2);
    EXPECT_EQ(aldo->Learning.GetItem(0)->Level, 5);
    EXPECT_EQ(aldo->Learning.GetItem(0)->SkillId, 12);
    EXPECT_EQ(aldo->GetConditionRank(2), 0);
    EXPECT_EQ(aldo->JobId, 1);
    EXPECT_EQ(aldo->GetBattleCommand(1), 2);
    // Slot 2 gives -1, yet the raw slot 6 still holds 7: a gap does not end the list.
    EXPECT_EQ(aldo->GetBattleCommand(2), -1);
    EXPECT_EQ(aldo->BattleCommands.Ids[6], 7);
    // One coordinate is negative, which checks that the sign survives.
    EXPECT_EQ(aldo->BattleX, -20);
    EXPECT_EQ(aldo->BattleY, 120);

    const auto* mage = classes.GetItemByID(1);
    EXPECT_EQ(mage->Name, "Mage");
    EXPECT_TRUE(mage->AutoBattle);
    // The pattern of the actor's curves would give 1010 here, so 1017 also shows that the two sets
    // of curves are not mixed up.
    EXPECT_EQ(mage->GetParam(1, 10), 1017);
    EXPECT_EQ(mage->GetAttributeRank(1), 4);
    EXPECT_EQ(mage->BattleGraphic, 2);
    EXPECT_EQ(mage->GetBattleCommand(0), 3);

    const auto* set = sets.GetItemByID(1);
    EXPECT_EQ(set->FramePeriod, 8);
    // Stops the test here if the list is shorter, before positions 0 and 1 are used.
    ASSERT_EQ(set->Poses.Count(), 2);
    EXPECT_EQ(set->Poses.GetItemAt(0)->FileName, "hero");
    EXPECT_EQ(set->Poses.GetItemAt(0)->RowIndex, 2);
    EXPECT_EQ(set->Poses.GetItemAt(1)->Name, "");
    EXPECT_EQ(set->Poses.GetItemAt(1)->AnimationId, 6);
    ASSERT_EQ(set->Weapons.Count(), 1);
    EXPECT_EQ(set->Weapons.GetItemAt(0)->FileName, "sword");

    EXPECT_EQ(battle.AutoPlacement, 1);
    EXPECT_EQ(battle.Layout, 2);
    EXPECT_FALSE(battle.Unused9);
    EXPECT_EQ(battle.NoGameOver, 1);  // chunk 15 after chunk 4
    EXPECT_EQ(battle.DefeatCommonEvent, 3);
    EXPECT_TRUE(battle.DefeatTeleport);
    EXPECT_EQ(battle.DefeatMapId, 4);
    EXPECT_EQ(battle.DefeatX, 10);
    EXPECT_EQ(battle.DefeatY, 11);
    EXPECT_EQ(battle.DefeatDirection, 6);
    ASSERT_EQ(battle.Commands.Count(), 2);
    EXPECT_EQ(battle.Commands.GetItemByID(2)->Name, "Flee");
    EXPECT_EQ(battle.Commands.GetItemByID(2)->Kind, 5);
}

}  // namespace
