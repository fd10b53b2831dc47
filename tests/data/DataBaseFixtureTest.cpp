// Reads a database written by a script that does not use our code, so that our reader
// and writer cannot agree on a mistake.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "data/QD_DataBase.h"

namespace {

// The tests share one file, which a Python script writes in SetUpTestSuite, and each loads it into
// its own db. They then read through the Db names and never touch db directly, so the load in
// SetUp is what gives those names the contents being checked. The expected values repeat what the
// script writes, so the two must change together.
class DataBaseFixture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // CTest runs every test in a process of its own, side by side.
        Path = testing::TempDir() + "fixture_" + std::to_string(::getpid()) + "_SLM_RT.qdb";
        // SLM_SOURCE_DIR must be a string literal, because it is joined to its neighbours by
        // literal concatenation. The single quotes keep a temporary folder with spaces in its name
        // as one argument for the shell.
        const std::string command = "python3 " SLM_SOURCE_DIR "/tests/fixtures/database.py '" + Path + "'";
        // Zero means that the shell found Python and the script ended without an error. On any
        // other result the whole command is printed, so that it can be run by hand.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // The test framework builds a new fixture object for each test, so every load starts from a
    // new db and no test sees what another left in memory.
    void SetUp() override { db.LoadFromFile(Path); }

    // The result of the removal is ignored, so a file that was never written does not add a second
    // failure.
    static void TearDownTestSuite() { std::remove(Path.c_str()); }

    // Static because the suite-wide functions run without a fixture object; inline lets it be
    // defined inside the class.
    static inline std::string Path;
    TQenDataBase db;
};

TEST_F(DataBaseFixture, SystemRecord)
{
    EXPECT_EQ(DbSystem->BoatName, "Boat");
    EXPECT_EQ(DbSystem->BoatIndex, 2);
    EXPECT_EQ(DbSystem->TitleName, "Title");
    EXPECT_EQ(DbSystem->SystemName, "Skin");
    EXPECT_EQ(DbSystem->InitialPartyLength(), 3);
    EXPECT_EQ(DbSystem->GetInitialPartyActor(1), 5);
    const TQenMusic& battle = DbSystem->GetMusic(TQenSystem::musBattle);
    EXPECT_EQ(battle.Name, "Fight");
    EXPECT_EQ(battle.Fade, 1500);
    EXPECT_EQ(battle.Tempo, 90);
    EXPECT_EQ(battle.Volume, 100);
    EXPECT_EQ(DbSystem->GetMusic(TQenSystem::musTitle).Name, "(OFF)");
    EXPECT_EQ(DbSystem->CursorSound().Name, "Cursor");
    EXPECT_EQ(DbSystem->CursorSound().Volume, 70);
    EXPECT_EQ(DbSystem->BuzzerSound().Name, "Buzz");
    EXPECT_EQ(DbSystem->Transitions[2], 12);
    EXPECT_EQ(DbSystem->FontIndex, 1);
    EXPECT_EQ(DbSystem->SaveCount, 41);
    EXPECT_EQ(DbSystem->MenuCommandLength(), 4);
    EXPECT_EQ(DbSystem->GetMenuCommand(3), 8);
    EXPECT_TRUE(DbSystem->MirrorAnimations);
    // The reference is taken through the returned pointer at once, so the script must store at
    // least one test party member. GetItem counts positions from 0.
    const TQenTestPlayerItem& tester = *DbSystem->TestParty->GetItem(0);
    EXPECT_EQ(tester.ActorID, 3);
    EXPECT_EQ(tester.Level, 20);
    EXPECT_EQ(tester.GetEquipment(0), 5);
    EXPECT_EQ(tester.GetEquipment(1), 2);
    EXPECT_EQ(tester.GetEquipment(2), 0);
}

TEST_F(DataBaseFixture, WordsAndNames)
{
    EXPECT_EQ(DbVocabulary->GetTerm(2), "Strike first!");
    EXPECT_EQ(DbVocabulary->GetTerm(36), "Level up");
    EXPECT_EQ(DbVocabulary->GetShopTerms(0)->Terms[TQenVocabularyShop::Greeting], "Welcome");
    EXPECT_EQ(DbVocabulary->GetShopTerms(2)->Terms[TQenVocabularyShop::Sold], "Sold, thanks");
    EXPECT_EQ(DbVocabulary->GetInnTerms(0)->Terms[TQenVocabularyInn::LeaveChoice], "Leave");
    EXPECT_EQ(DbVocabulary->GetTerm(95), "Gold");
    EXPECT_EQ(DbVocabulary->GetTerm(153), "No");
    // The switch chunk is longer than its list; the tables after it are read all the same.
    ASSERT_EQ(DbSwitch->Count(), 2);
    // Ids may have gaps: the list holds two switches, yet 3 is a valid id and 2 is not. A lookup
    // that took the id for a position plus one would fail here.
    EXPECT_EQ(DbSwitch->GetItemByID(3)->Name, "Boss beaten");
    // An absent id raises an exception; the caller gets no neighbouring item in its place.
    EXPECT_THROW(DbSwitch->GetItemByID(2), Exception);
    EXPECT_EQ(DbVariable->GetItemByID(1)->Name, "Steps");
}

TEST_F(DataBaseFixture, TroopAndItsPage)
{
    // The only troop has id 2, so its id and its position differ here too.
    ASSERT_EQ(DbMonGroup->Count(), 1);
    const TQenMonGroupItem& troop = *DbMonGroup->GetItemByID(2);
    EXPECT_EQ(troop.Name, "Slimes");
    // A fatal check, because the lines below dereference the member at position 1.
    ASSERT_EQ(troop.Members->Count(), 2);
    EXPECT_EQ(troop.Members->GetItem(1)->X, 160);
    EXPECT_EQ(troop.Members->GetItem(1)->Y, 0);
    EXPECT_TRUE(troop.Members->GetItem(1)->Hidden);
    EXPECT_EQ(troop.GetFlag(2), 0);
    EXPECT_EQ(troop.GetFlag(3), 1);
    EXPECT_EQ(troop.GetFlag(9), 1);
    EXPECT_TRUE(troop.RandomMembers);
    const TQenBattleEventPageItem& page = *troop.Pages->FindItem(1);
    // The two set bits lie in different bytes, so the order of the bytes is tested as well: 0x0201
    // is 513, while the swapped bytes would give 0x0102, or 258.
    EXPECT_EQ(page.Trigger->Flags, 0x0201);
    EXPECT_EQ(page.Trigger->Values[TQenBattleEventTrigger::HeroCommandID], 3);
    EXPECT_EQ(page.Trigger->Values[TQenBattleEventTrigger::HeroCommandActor], 1);
    // The count must hold before the lines at positions 0 and 1 are dereferenced.
    ASSERT_EQ(page.Lines.Count(), 3);
    EXPECT_EQ(page.Lines.GetLine(0)->Text, "Careful!");
    const TQenEventScriptLine& line = *page.Lines.GetLine(1);
    EXPECT_EQ(line.Code, 11410);
    EXPECT_EQ(line.Indent, 1);
    // The parameters include values that one unsigned byte cannot hold: -1 tests the sign and 300
    // a number longer than a byte.
    EXPECT_EQ(line.GetParam(1), -1);
    EXPECT_EQ(line.GetParam(2), 300);
}

TEST_F(DataBaseFixture, TerrainAttributeConditions)
{
    const TQenGroundItem& grass = *DbGround->GetItemByID(1);
    EXPECT_EQ(grass.Name, "Grass");
    // Negative damage must keep its sign through the read, as must the layer speed below.
    EXPECT_EQ(grass.Damage, -3);
    EXPECT_EQ(grass.EncounterRate, 50);
    EXPECT_TRUE(grass.BoatPass);
    EXPECT_FALSE(grass.AirshipPass);
    EXPECT_TRUE(grass.AirshipLand);
    EXPECT_EQ(grass.BushDepth, 8);
    EXPECT_EQ(grass.StepSound->Name, "Step");
    EXPECT_EQ(grass.StepSound->Volume, 60);
    EXPECT_EQ(grass.GridTop, 110);
    EXPECT_EQ(grass.GridInclination, 392);
    EXPECT_EQ(grass.SpecialFlags, 5);
    EXPECT_EQ(grass.Layer1.Name, "Sky");
    EXPECT_EQ(grass.Layer1.SpeedY, -2);
    EXPECT_TRUE(grass.HasLayer2);

    const TQenAttribItem& fire = *DbAttrib->GetItemByID(1);
    EXPECT_EQ(fire.Kind, 1);
    // The rates at positions 0, 2 and 4 all differ, and one is negative, so a shifted, reversed or
    // unsigned read of the list would show.
    EXPECT_EQ(fire.GetRate(0), 250);
    EXPECT_EQ(fire.GetRate(2), 100);
    EXPECT_EQ(fire.GetRate(4), -50);

    const TQenStatusItem& dead = *DbStatus->GetItemByID(1);
    EXPECT_EQ(dead.Priority, 100);
    EXPECT_EQ(dead.Color, 5);
    // The same message slot is empty for this condition and filled for the next one, so text
    // carried over from one record to the other would be noticed.
    EXPECT_EQ(dead.Messages[2], "");
    const TQenStatusItem& poison = *DbStatus->GetItemByID(2);
    EXPECT_EQ(poison.Color, 7);
    EXPECT_EQ(poison.Priority, 50);
    EXPECT_EQ(poison.HPAmount, -10);
    EXPECT_TRUE(poison.AffectsAttack);
    EXPECT_EQ(poison.Messages[2], "already poisoned");
    EXPECT_EQ(poison.BattlePose, 9);
}

TEST_F(DataBaseFixture, AnimationChipSetCommonEvents)
{
    const TQenAnimationItem& slash = *DbAnimation->GetItemByID(1);
    EXPECT_EQ(slash.Picture, "slash");
    EXPECT_TRUE(slash.LargeCells);
    EXPECT_EQ(slash.VerticalPosition, 1);
    EXPECT_EQ(slash.FrameCount(), 2);
    const TQenAnimationTimingItem& timing = *slash.Timings->GetItem(0);
    EXPECT_EQ(timing.Frame, 2);
    EXPECT_EQ(timing.Sound->Name, "Cut");
    EXPECT_EQ(timing.FlashScope, 2);
    EXPECT_EQ(timing.FlashRed, 31);
    EXPECT_EQ(timing.Shake, 3);
    const TQenAnimationCellItem& cell = *slash.Frames->GetItem(0)->Cells->GetItem(0);
    EXPECT_FALSE(cell.Visible);
    EXPECT_EQ(cell.Pattern, 4);
    EXPECT_EQ(cell.X, -16);
    EXPECT_EQ(cell.Zoom, 150);
    EXPECT_EQ(cell.ToneGray, 100);
    EXPECT_EQ(cell.Transparency, 30);
    // A frame without cells still counts as a frame: FrameCount above is 2 although only the first
    // frame has a cell to check.
    EXPECT_EQ(slash.Frames->GetItem(1)->Cells->Count(), 0);

    const TQenChipSetItem& world = *DbChipSet->GetItemByID(1);
    EXPECT_EQ(world.Picture, "world");
    // Tile numbers are turned into table indexes first. Lower tiles from 5000 on start at index
    // 18, so 5000 and 5001 read entries 18 and 19, and their different values expose an offset
    // that is wrong by one.
    EXPECT_EQ(world.GetTileTerrain(5000), 2);
    EXPECT_EQ(world.GetTileTerrain(5001), 1);
    EXPECT_EQ(world.GetTileLowerPassage(5002), 0x4F);
    // Upper tiles count from 10000 in a table of their own, so 10005 is entry 5 there and 10000 is
    // entry 0.
    EXPECT_EQ(world.GetTileUpperPassage(10005), 0x10);
    EXPECT_EQ(world.GetTileUpperPassage(10000), 31);
    EXPECT_EQ(world.AnimationType, 1);

    const TQenCommonEventItem& clock = *DbCommonEvent->GetItemByID(1);
    EXPECT_EQ(clock.Trigger, TQenCommonEventItem::Parallel);
    EXPECT_TRUE(clock.NeedsSwitch);
    EXPECT_EQ(clock.SwitchID, 3);
    // The count guards the access to the first line, whose fourth parameter is checked below;
    // parameters count from 0.
    ASSERT_EQ(clock.Lines.Count(), 2);
    EXPECT_EQ(clock.Lines.GetLine(0)->Code, 11210);
    EXPECT_EQ(clock.Lines.GetLine(0)->GetParam(3), 1);
    const TQenCommonEventItem& called = *DbCommonEvent->GetItemByID(2);
    EXPECT_EQ(called.Trigger, TQenCommonEventItem::Called);
    EXPECT_EQ(called.Lines.Count(), 1);
}

TEST_F(DataBaseFixture, TablesTheFileLacksAreFresh)
{
    // A table that the file does not hold ends up with one item, neither empty nor missing. As db
    // is new for each test, that item cannot come from an earlier load.
    EXPECT_EQ(DbItem->Count(), 1);
    EXPECT_EQ(DbPlayer->Count(), 1);
    EXPECT_EQ(DbJob->Count(), 1);
    EXPECT_EQ(DbAnimation2->Count(), 1);
}

}  // namespace
