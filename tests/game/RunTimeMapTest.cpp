/*
 * Checks the run-time map in a small world where File holds the map's data, Map its state in play,
 * and Party and the vehicles move on it. A test changes tiles, events or settings in File, calls
 * BuildEvents where events are needed, and reads passage, scroll position, tiles or panorama back
 * from Map. Changes made in play lie over the file's values and go into the save, while Load reads
 * the party's map from disk into File and sets up events, scroll and camera.
 */
#include <gtest/gtest.h>

#include "MapWorldFixture.h"
#include "game/QGD_Panorama.h"
#include "game/QGD_Screen.h"
#include "game/QGD_Ship.h"

namespace {

class RunTimeMapTest : public MapWorldFixture {};

TEST_F(RunTimeMapTest, PassageOfLowerAndUpperTiles)
{
    TQenChipSetItem* chips = DbChipSet->FindItem(1);
    chips->LowerPassage[6] = 0x00;  // autotile group 0: no side, no wall edge
    struct Case {
        int32_t lower, upper, bit;
        bool passable;
    };
    // An upper tile that is not above answers alone: Empty opens Rock, and Wall closes Floor. An
    // above tile such as Roof passes the question on to the lower tile, so Roof over Floor is open
    // and Roof over Rock is closed.
    const Case cases[] = {
        {Floor, Empty, 0, true},  {Floor, Empty, 4, true},   {Floor, Wall, 2, false},  {Floor, Wall, 4, false},
        {Rock, Empty, 1, true},   // upper not above: it decides
        {Rock, Roof, 1, false},   {Rock, Roof, 4, false},    {Floor, Roof, 3, true},
        {Floor, LeftOnly, 1, true}, {Floor, LeftOnly, 2, false}, {Floor, LeftOnly, 4, true},
        {Floor, Empty, 8, false},
        // A marked shape without the wall-edge flag does not pass.
        {4020, Roof, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lower << " " << c.upper << " bit " << c.bit);
        File->LowerLayer->SetTile(1, 1, c.lower);
        File->UpperLayer->SetTile(1, 1, c.upper);
        // Each case rewrites the same cell, so no tile carries over. The last argument is an event
        // id to leave out, and 0 leaves out none.
        EXPECT_EQ(Map->IsPassable(1, 1, c.bit, 0), c.passable);
    }
    // The value 0x20 is the wall-edge flag with no open side. Shape 20 is a marked shape and
    // passes through that flag; shape 19 is not, so the closed sides decide.
    chips->LowerPassage[7] = 0x20;  // autotile group 1: 4050..4099
    File->UpperLayer->SetTile(1, 1, Roof);
    File->LowerLayer->SetTile(1, 1, 4050 + 20);
    EXPECT_TRUE(Map->IsPassable(1, 1, 0, 0));
    File->LowerLayer->SetTile(1, 1, 4050 + 19);
    EXPECT_FALSE(Map->IsPassable(1, 1, 0, 0));
}

TEST_F(RunTimeMapTest, TileEventStandsInForTheUpperTile)
{
    TQenEventItem& e = AddFileEvent(1, 3, 3);
    Page(e, 1).Layer = 0;
    Page(e, 1).GraphicIndex = 1;  // the wall chip
    // BuildEvents makes the run-time events from those in File, so the page has to be filled in
    // first.
    BuildEvents();
    EXPECT_EQ(Map->GetEventTileAt(3, 3, 0), Wall);
    EXPECT_FALSE(Map->IsPassable(3, 3, 4, 0));
    EXPECT_TRUE(Map->IsPassable(3, 3, 4, 1)) << "its own id is excluded";
    // The qualified call runs the character class's SetPosition without virtual dispatch. It puts
    // the party at (3, 2), right above the event, so the step down meets the wall chip.
    Party->TQengCharacter::SetPosition(1, 3, 2);
    Party->Step(dirDown);
    EXPECT_EQ(Party->Y, 2);
    // An above tile as the event's graphic leaves the map's upper tile in charge.
    Map->Events->FindById(1)->GraphicIndex = 2;
    EXPECT_TRUE(Map->IsPassable(3, 3, 4, 0));
    // The result is the event's id, and 0 stands for a cell without one.
    EXPECT_EQ(Map->FindEventAt(3, 3), 1);
    EXPECT_EQ(Map->FindEventAt(4, 3), 0);
}

TEST_F(RunTimeMapTest, ScrollingClampsOrWraps)
{
    // The screen shows 20 by 15 cells, so a map of just that size has no room to scroll.
    Resize(20, 15, 0);
    EXPECT_FALSE(Map->ScrollRight(16));
    EXPECT_FALSE(Map->ScrollDown(16));
    EXPECT_EQ(GameScreen->WeatherX, 0) << "a scroll that did not move passes nothing on";

    Resize(40, 30, 0);
    // Scroll positions count 256 to a cell, so the largest ScrollX is (40 - 20) * 256 = 5120.
    // Scrolling left by 16 then gives 5104 and moves the weather by the same 16.
    Map->SetScrollX(99999);
    EXPECT_EQ(Map->ScrollX, 5120);
    Map->SetScrollY(-5);
    EXPECT_EQ(Map->ScrollY, 0);
    EXPECT_TRUE(Map->ScrollUp(0) == false);
    EXPECT_TRUE(Map->ScrollLeft(16));
    EXPECT_EQ(Map->ScrollX, 5104);
    EXPECT_FALSE(Map->ScrollUp(16));
    EXPECT_EQ(GameScreen->WeatherX, 16);
    EXPECT_EQ(GameScreen->WeatherY, 0);

    // With 3 both axes wrap: -256 becomes 30 * 256 - 256 = 256 * 29, and 256 * 20 + 3 becomes 3.
    // Cells outside the map are valid too, and row 41 of 20 is row 1.
    Resize(30, 20, 3);
    Map->SetScrollX(-256);
    EXPECT_EQ(Map->ScrollX, 256 * 29);
    Map->SetScrollY(256 * 20 + 3);
    EXPECT_EQ(Map->ScrollY, 3);
    EXPECT_TRUE(Map->IsValidCell(-5, 99));
    EXPECT_EQ(Map->WrapX(-1), 29);
    EXPECT_EQ(Map->WrapY(41), 1);
    // With 0 nothing wraps: a cell outside is invalid, and WrapX hands its argument back
    // unchanged.
    Resize(10, 8, 0);
    EXPECT_FALSE(Map->IsValidCell(10, 0));
    EXPECT_EQ(Map->WrapX(-1), -1);
}

TEST_F(RunTimeMapTest, SubstitutionsAndOverrides)
{
    Map->ReplaceTile(0, 3, 7);
    // This replaces by current value: entry 3 already holds 7, so it moves on to 9 together with
    // entry 7 itself.
    Map->ReplaceTile(0, 7, 9);
    EXPECT_EQ(Map->LowerSubstitution[3], 9);
    EXPECT_EQ(Map->LowerSubstitution[7], 9);
    // Lower tile 5003 is entry 3 of the table, counted from 5000, so the 9 held there reads back
    // as 5009.
    File->LowerLayer->SetTile(2, 2, 5003);
    EXPECT_EQ(Map->GetLowerTile(2, 2), 5009);
    // Empty turns into the wall chip, and the passage check follows the substituted tile, not the
    // stored one.
    Map->ReplaceTile(1, 0, 1);
    EXPECT_EQ(Map->GetUpperTile(2, 2), Wall);
    EXPECT_FALSE(Map->IsPassable(2, 2, 4, 0));
    Map->ReplaceTile(1, 1, 200);  // out of the table: ignored
    // Entry 0 holds 1, so it would have changed if the call above had been taken.
    EXPECT_EQ(Map->UpperSubstitution[0], 1);

    MapTree = nullptr;
    // Without a map tree the steps fall back to 0 until an override is set.
    EXPECT_EQ(Map->GetEncounterSteps(), 0);
    Map->SetEncounterSteps(12);
    EXPECT_EQ(Map->GetEncounterSteps(), 12);

    File->PanoramaUsed = true;
    File->PanoramaName = "Sky";
    File->PanoramaSpeedX = 3;
    EXPECT_TRUE(Map->HasPanorama());
    EXPECT_EQ(Map->GetPanoramaName(), "Sky");
    EXPECT_EQ(Map->GetPanoramaHorzSpeed(), 3);
    // The picture has to be on disk before the name is set, because a new name loads it and takes
    // the width of 64 from it.
    WritePicture("Panorama/Sea.png", 64, 32, [](int32_t, int32_t) { return 1; });
    // The speed is stored at once but stays hidden behind the file's 3 until the panorama is
    // named.
    Map->SetPanoramaHorzSpeed(-2);
    EXPECT_EQ(Map->GetPanoramaHorzSpeed(), 3) << "overrides count only once named";
    Map->SetPanoramaName("Sea");
    EXPECT_EQ(Map->GetPanoramaName(), "Sea");
    EXPECT_EQ(Map->GetPanoramaHorzSpeed(), -2);
    EXPECT_EQ(GamePanorama->Name, "Sea");
    EXPECT_EQ(GamePanorama->HorizontalSpeed, -2);
    EXPECT_EQ(GamePanorama->Width, 64) << "a new name loads its picture";
    // The same name again takes the parameters without loading the picture.
    GamePanorama->Width = 0;
    Map->SetPanoramaHorzSpeed(5);
    Map->SetPanoramaName("Sea");
    EXPECT_EQ(GamePanorama->HorizontalSpeed, 5);
    EXPECT_EQ(GamePanorama->Width, 0);
}

TEST_F(RunTimeMapTest, MissingChipSetRaisesItsLookupError)
{
    const std::string message = "Un script d'évènement fait référence à un chipset qui n'existe pas.";
    try {
        Map->SetChipSet(9);
        ADD_FAILURE() << "chip set 9 taken";
    } catch (const Exception& e) {
        EXPECT_EQ(e.what(), message);
    }
    // A 0 drops the override, so the number in File decides what TakeChipSet looks up: 9 raises
    // the error, and 1 still works after that failure.
    Map->SetChipSet(0);
    File->ChipSet = 9;
    EXPECT_THROW(Map->TakeChipSet(), Exception);
    File->ChipSet = 1;
    Map->TakeChipSet();
    EXPECT_TRUE(Map->IsPassable(1, 1, 0, 0));
}

TEST_F(RunTimeMapTest, ChunksRoundTrip)
{
    AddFileEvent(2, 1, 1);
    BuildEvents();
    // The event leaves its place in File, (1, 1), so the 5 found in the copy comes from the save.
    Map->Events->FindById(2)->SetPosition(1, 5, 6);
    Map->ScrollX = 300;
    Map->SetEncounterSteps(40);
    // Loading looks the override up in the database, so chip set 3 has to exist there.
    DbChipSet->GetOrAddItem(3);
    Map->ChipSetOverride = 3;
    Map->ReplaceTile(1, 4, 8);
    Map->PanoramaNameOverride = "Sea";
    Map->PanoramaVertSpeed = -4;
    TMemoryStream stream;
    Map->SaveToStream(stream);

    TQengMap copy;
    stream.SetPosition(0);
    copy.LoadFromStream(stream);
    // Comparing a second save byte for byte covers everything the first one holds, beyond the few
    // fields checked below.
    TMemoryStream again;
    copy.SaveToStream(again);
    EXPECT_EQ(stream.Vector(), again.Vector());
    EXPECT_EQ(copy.Events->FindById(2)->X, 5);
    EXPECT_EQ(copy.UpperSubstitution[4], 8);
    EXPECT_EQ(copy.GetEncounterSteps(), 40);
    EXPECT_EQ(copy.ChipSet, DbChipSet->FindItem(3));

    // A cut save is a read error, not a crash.
    std::vector<uint8_t> cut(stream.Vector().begin(), stream.Vector().begin() + stream.Size() / 2);
    TMemoryStream damaged;
    damaged.WriteBuffer(cut.data(), cut.size());
    damaged.SetPosition(0);
    EXPECT_THROW(copy.LoadFromStream(damaged), EReadError);
}

TEST_F(RunTimeMapTest, LoadBringsThePartysMapIntoPlay)
{
    // The ids are added in falling order, yet after the load position 0 holds event 1, so the
    // events are sorted by id.
    AddFileEvent(3, 2, 4);
    AddFileEvent(1, 6, 1);
    File->ChipSet = 1;
    File->Width = 40;
    File->Height = 30;
    File->LowerLayer->SetSize(40, 30);
    File->UpperLayer->SetSize(40, 30);
    // The map is stored as map 2 and File is then emptied, so what the checks find after Load was
    // read from disk.
    File->SaveToFile(GameFolder + TQenBaseMapUnit::FileNameOf(2));
    File->Clear();

    Party->TQengCharacter::SetPosition(0, 0, 0);
    EXPECT_THROW(Map->Load(true), Exception);
    Party->TQengCharacter::SetPosition(2, 25, 1);
    // The scroll, graphic and camera values set here are leftovers that Load has to replace.
    Map->ScrollY = 77;
    Party->GraphicName = "Old";
    Party->SetCameraX(100);
    Party->CameraTargetY = 50;
    Map->Load(true);
    EXPECT_EQ(File->Width, 40);
    EXPECT_EQ(Party->GraphicName, "") << "the graphic follows the leader: there is none";
    // The camera keeps the party 9 * 256 = 2304 from the left edge and 7 * 256 = 1792 from the
    // top. ScrollX is therefore 6400 - 2304 = 4096, within the limit of 5120, while 256 - 1792 is
    // negative and ScrollY is clamped to 0.
    EXPECT_EQ((std::array{Party->CameraOffsetX, Party->CameraTargetX, Party->CameraOffsetY, Party->CameraTargetY}),
        (std::array{2304, 2304, 1792, 1792}));
    EXPECT_EQ(Map->ScrollX, 256 * 25 - 2304);
    EXPECT_EQ(Map->ScrollY, 0);
    ASSERT_EQ(Map->Events->Count(), 2);
    EXPECT_EQ(Map->Events->GetByIndex(0)->ID, 1);
    EXPECT_EQ(Map->Events->FindById(3)->X, 2);
    EXPECT_EQ(Map->Events->FindById(3)->MapId, 2);
    EXPECT_EQ(Map->ChipSet, DbChipSet->FindItem(1));
    EXPECT_TRUE(Map->GetCharSetCache()->Transparent);
}

}  // namespace

namespace {

TEST_F(RunTimeMapTest, CharactersAreEventsThenThePartyThenVehiclesOnItsMap)
{
    AddFileEvent(5, 1, 1);
    BuildEvents();
    GameBoat->TQengCharacter::SetPosition(1, 2, 2);
    GameShip->TQengCharacter::SetPosition(0, 0, 0);
    // The airship shares the boat's cell but is on map 7, and the ship is on map 0, so the count
    // is one event, the party and the boat.
    GameAirship->TQengCharacter::SetPosition(7, 2, 2);
    ASSERT_EQ(Map->GetCharacterCount(), 3);
    EXPECT_EQ(Map->GetCharacter(0), Map->Events->FindById(5));
    EXPECT_EQ(Map->GetCharacter(1), Party);
    EXPECT_EQ(Map->GetCharacter(2), GameBoat);
    // An index past the last character gives null and raises nothing.
    EXPECT_EQ(Map->GetCharacter(3), nullptr);
    // The boat on the party's map blocks it; the airship elsewhere does not count.
    Party->TQengCharacter::SetPosition(1, 2, 1);
    Party->Step(dirDown);
    EXPECT_EQ(Party->Y, 1);
}

}  // namespace

namespace {

TEST_F(RunTimeMapTest, GeneratedMapIsBuiltAtLoad)
{
    File->Generated = true;
    // The first six tiles are lower ones ten apart, 5000 to 5050; from index 6 on they run upward
    // from 10007.
    for (size_t i = 0; i < File->GeneratorTiles.size(); ++i)
        File->GeneratorTiles[i] = static_cast<uint16_t>(i < 6 ? 5000 + 10 * i : 10001 + i);
    File->SaveToFile(GameFolder + TQenBaseMapUnit::FileNameOf(4));
    // Load takes the map number from the party, so standing on map 4 selects the file just saved.
    Party->TQengCharacter::SetPosition(4, 5, 4);
    Map->Load(true);
    ASSERT_TRUE(File->Generated);
    int32_t changedLower = 0;
    for (int32_t y = 0; y < File->Height; ++y)
        for (int32_t x = 0; x < File->Width; ++x) {
            changedLower += File->LowerLayer->GetTile(x, y) != Floor;
        }
    // One changed cell is enough, so the check does not depend on the layout the generator makes.
    EXPECT_GT(changedLower, 0) << "the saved plain floor was replaced by the generator's";
}

}  // namespace
