// The vehicles: where the terrain lets each go, the pace of the pattern while the party
// carries one, the airship raised above its shadow, the graphic override and the save.
#include <gtest/gtest.h>

#include "MapWorldFixture.h"
#include "data/QD_Ground.h"
#include "data/QD_MapTree.h"
#include "data/QD_System.h"
#include "game/QGD_Ship.h"
#include "graphics/GR_System.h"

namespace {

// Chip set 1 gets four different terrains, so one cell can be made land, mountains, shallow or
// deep water just by choosing its lower tile. The tests then ask single vehicles for a move, a
// frame or a drawing without running a whole field scene.
class ShipTest : public MapWorldFixture {
protected:
    static constexpr int32_t Shallow = 0;  // water chip 0: terrain 2, boats and ships
    static constexpr int32_t Deep = 1000;  // water chip 1: terrain 3, ships only

    void SetUp() override
    {
        MapWorldFixture::SetUp();
        TQenChipSetItem* chips = DbChipSet->GetOrAddItem(1);
        chips->Terrain[18] = 1;  // floor: land
        chips->Terrain[19] = 4;  // rock: mountains
        chips->Terrain[0] = 2;
        chips->Terrain[1] = 3;
        // Terrain 1 keeps the defaults of a new item. The cases below rely on them: land lets the
        // airship over and refuses the ship, with no flag written here.
        DbGround->GetOrAddItem(1);
        DbGround->GetOrAddItem(2)->BoatPass = true;
        DbGround->GetItemByID(2)->ShipPass = true;
        DbGround->GetOrAddItem(3)->ShipPass = true;
        DbGround->GetOrAddItem(4)->AirshipPass = false;
        // All three start on map 1 at (1, 1), the cell from which the tests ask for the step to
        // (2, 1).
        for (TQengShip* vehicle : {GameBoat, GameShip, GameAirship})
            vehicle->SetPosition(1, 1, 1);
    }
    void Cell(int32_t x, int32_t y, int32_t lower, int32_t upper)
    {
        File->LowerLayer->SetTile(x, y, lower);
        File->UpperLayer->SetTile(x, y, upper);
    }
    // The shade of red (0..31) of a board pixel.
    static int32_t Red(const TTesselBoard& board, int32_t x, int32_t y) { return board.ScanLine(y)[x] >> 11; }
    // The first row of a column that is not black.
    static int32_t TopRow(const TTesselBoard& board, int32_t x)
    {
        // The scan relies on a board that was black before the draw, since whatever is lit first
        // from the top counts as the sprite.
        for (int32_t y = 0; y < board.GetHeight(); ++y)
            if (board.ScanLine(y)[x] != 0)
                return y;
        return -1;
    }
};

// One cell, (2, 1), is rewritten for each case, and the vehicle itself stays at (1, 1). CanMove
// only answers, so no case changes the start of the next.
TEST_F(ShipTest, EachVehicleGoesWhereItsTerrainFlagAndTheUpperTileAllow)
{
    struct Case {
        TQengShip* Vehicle;
        int32_t Lower, Upper;
        bool Expected;
        const char* What;
    };
    const Case cases[] = {
        {GameBoat, Shallow, Roof, true, "boat on shallow water under an upper tile drawn above"},
        {GameBoat, Shallow, Empty, false, "boat under an upper tile without the above flag"},
        {GameBoat, Deep, Roof, false, "boat on deep water"},
        {GameShip, Deep, Roof, true, "ship on deep water"},
        {GameShip, Shallow, Wall, false, "ship under a wall"},
        {GameShip, Floor, Roof, false, "ship on land"},
        {GameAirship, Floor, Wall, true, "airship over a wall: only the terrain counts"},
        {GameAirship, Rock, Roof, false, "airship over mountains"},
    };
    for (const Case& c : cases) {
        // Both layers are set every time; otherwise the upper tile of the case before would still
        // decide.
        Cell(2, 1, c.Lower, c.Upper);
        EXPECT_EQ(c.Vehicle->CanMove(1, 1, 2, 1), c.Expected) << c.What;
    }
    EXPECT_FALSE(GameShip->CanMove(1, 1, 1, -1)) << "outside the map";
    // The last case left rock under the roof tile at (2, 1), which the boat's terrain flag
    // refuses. Only Through can make the next answer true.
    GameBoat->Through = true;
    EXPECT_TRUE(GameBoat->CanMove(1, 1, 2, 1)) << "through passes anything on the map";
}

TEST_F(ShipTest, BoatsMeetEventsAndTileEventsTheAirshipFliesOver)
{
    // Shallow water under the roof tile is open to the boat by itself, so the refusal below can
    // come only from the event.
    Cell(2, 1, Shallow, Roof);
    AddFileEvent(3, 2, 1);
    BuildEvents();
    EXPECT_FALSE(GameBoat->CanMove(1, 1, 2, 1)) << "an event on the party's layer";
    EXPECT_TRUE(GameAirship->CanMove(1, 1, 2, 1));
    // A tile-graphic event below the characters stands in for the upper tile.
    TQengEventItem& e = *Map->Events->FindById(3);
    // On layer 0 the event no longer blocks as a character would. With the name empty, the index
    // is read as an upper tile, and that tile's flags are tested instead.
    e.Layer = 0;
    e.GraphicName.clear();
    e.GraphicIndex = 1;  // the wall chip, without the above flag
    EXPECT_FALSE(GameBoat->CanMove(1, 1, 2, 1));
    e.GraphicIndex = 2;  // the roof chip, with it: the cell's own upper tile decides
    EXPECT_TRUE(GameBoat->CanMove(1, 1, 2, 1));
    // Neither the party is in a vehicle's way nor a vehicle on another map.
    Party->SetPosition(1, 2, 1);
    // With the events gone, the party standing on the target cell is the only thing left that
    // could stop the ship.
    Map->Events->Clear();
    EXPECT_TRUE(GameShip->CanMove(1, 1, 2, 1));
    // Once all three are on map 2 and the event list is empty, the count of characters on this map
    // comes down to the party alone.
    GameBoat->SetPosition(2, 0, 0);
    GameShip->SetPosition(2, 0, 0);
    GameAirship->SetPosition(2, 0, 0);
    EXPECT_EQ(Map->GetCharacterCount(), 1);
    EXPECT_FALSE(GameBoat->IsNearScreen());
}

TEST_F(ShipTest, CarriedVehicleStepsItsPatternAtThePartysPace)
{
    // The party walks right without a pause (speed 4: a cell in 8 frames), then stands.
    Party->Speed = 4;
    GiveRoute(*Party, {1, 1, 1, 1, 1, 1, 1, 1});
    // Starting from pattern 0 with a wait of 30 left over, the first change still has to come at
    // frame 12. The wait of the parked ship must not delay the carried one.
    GameShip->Pattern = 0;
    GameShip->WaitCounter = 30;  // it stood parked before the party boarded
    // The frames in which the carried ship changed its pattern.
    const auto carry = [&](int32_t frames) {
        std::vector<int32_t> changes;
        for (int32_t frame = 1; frame <= frames; ++frame) {
            // No field loop runs here to clear the flag between frames, so it is reset by hand
            // before each update.
            Party->UpdatedThisFrame = false;
            Party->Update();
            const int32_t before = GameShip->Pattern;
            // The ship follows after the party has moved, so it takes the place of this frame and
            // not of the one before.
            GameShip->FollowParty(*Party);
            if (GameShip->Pattern != before)
                changes.push_back(frame);
        }
        return changes;
    };
    // Eight cells of 8 frames are 64 frames, so the party is walking through all 60, and the ship
    // steps every 12.
    EXPECT_EQ(carry(60), (std::vector<int32_t>{12, 24, 36, 48, 60}));
    EXPECT_EQ(GameShip->X, Party->X);
    EXPECT_TRUE(GameShip->UpdatedThisFrame);

    // The frames count from 1 again. The party walks the last 4 and then stands, so the first
    // change may mix both paces; the interval is taken between the second and the third.
    const std::vector<int32_t> changes = carry(80);
    ASSERT_GE(changes.size(), 3u);
    EXPECT_EQ(changes[2] - changes[1], 16) << "standing: every 16 frames";

    // A parked airship shows its standing pose; a flying one steps.
    for (int32_t i = 0; i < 20; ++i)
        GameAirship->Animate();
    // Twenty frames are more than either pace needs for a step, so the pose is held on purpose.
    // The counter stays at 0, and the 12 flying frames below therefore make exactly one step, from
    // 1 to 2.
    EXPECT_EQ(GameAirship->Pattern, 1);
    EXPECT_EQ(GameAirship->AnimationCounter, 0);
    GameAirship->Flying = true;
    for (int32_t i = 0; i < 12; ++i)
        GameAirship->Animate();
    EXPECT_EQ(GameAirship->Pattern, 2);
}

TEST_F(ShipTest, FlyingAirshipIsRaisedAboveItsShadow)
{
    WritePicture("CharSet/Air.png", 288, 256, [](int32_t, int32_t) { return uint8_t{200}; });
    DbSystem->AirshipName = "Air";
    GameAirship->RefreshGraphic();
    TQenSystemGraphic& graphic = *SystemGraphic;
    // This block of the system sheet is the source of the shadow. It is filled with one colour,
    // white after the palette change, so brightness on the board shows how strongly the shadow is
    // blended.
    for (int32_t y = 32; y < 48; ++y)
        for (int32_t x = 128; x < 160; ++x)
            graphic.SystemSheet.ScanLine(y)[x] = 9;
    graphic.SystemSheet.SetPaletteEntry(9, 255, 255, 255);
    graphic.SystemSheet.RebuildPalette();
    // The anchor is the bottom middle of the cell: 5 * 16 + 8 = 88 and 5 * 16 + 16 = 96. The cell
    // itself covers rows 80 to 95.
    GameAirship->SetPosition(1, 5, 5);  // anchored at (88, 96)

    TTesselBoard board;
    const auto draw = [&](bool flying, int32_t climb, int32_t descent) {
        // Setting the size also blanks the board. Without that, row 48 of the full flight would be
        // found again in every later and lower draw.
        board.SetSize(320, 240);
        GameAirship->Flying = flying;
        GameAirship->ClimbCounter = climb;
        GameAirship->DescentCounter = descent;
        GameAirship->Draw(board);
    };
    draw(false, 0, 0);
    EXPECT_EQ(TopRow(board, 88), 64) << "parked: a 32-pixel sprite standing on its cell";
    draw(true, 0, 0);
    EXPECT_EQ(TopRow(board, 88), 48) << "in full flight: 16 pixels up";
    // Row 90 lies below the sprite both in full flight (rows 48 to 79) and half way up (rows 56 to
    // 87), so this pixel shows the shadow alone.
    const int32_t fullShadow = Red(board, 84, 90);
    // The climb counter runs down from 256 to 0, and a sixteenth of it is missing from the height:
    // 16 - 128 / 16 = 8 pixels up, row 56. The descent counter gives the height directly: 64 / 16
    // = 4, row 60.
    draw(true, 128, 0);
    EXPECT_EQ(TopRow(board, 88), 56) << "half way up";
    const int32_t halfShadow = Red(board, 84, 90);
    draw(true, 0, 64);
    EXPECT_EQ(TopRow(board, 88), 60) << "landing: the descent counter is the altitude";
    draw(true, 256, 0);
    EXPECT_EQ(TopRow(board, 88), 64) << "leaving the ground";
    EXPECT_EQ(Red(board, 84, 97), 0) << "the shadow stays in the cell";
    EXPECT_GT(fullShadow, halfShadow);
    EXPECT_GT(halfShadow, 0);
    // The board is local to this test, so a pointer kept in the shared system graphic would
    // outlive it.
    EXPECT_EQ(graphic.Screen, nullptr) << "the system graphic's board is given back";
}

TEST_F(ShipTest, ParkedAtTheStartAndGraphicOverrideOnlyWhileItDiffers)
{
    TQenMapTree tree;
    tree.StartPositions->Starts[2] = {4, 5, 6};
    tree.StartPositions->Starts[3] = {7, 8, 9};
    // The tree is a local, lent to the global only while Clear() reads the start positions: entry
    // 2 for the ship, entry 3 for the airship.
    MapTree = &tree;
    DbSystem->ShipName = "Ship";
    DbSystem->ShipIndex = 2;
    WritePicture("CharSet/Ship.png", 288, 256, [](int32_t, int32_t) { return uint8_t{1}; });
    WritePicture("CharSet/Other.png", 288, 256, [](int32_t, int32_t) { return uint8_t{1}; });
    GameShip->Clear();
    GameAirship->Clear();
    MapTree = nullptr;
    EXPECT_EQ((std::array<int32_t, 3>{GameShip->MapId, GameShip->X, GameShip->Y}), (std::array<int32_t, 3>{4, 5, 6}));
    EXPECT_EQ(GameAirship->MapId, 7);
    EXPECT_EQ(GameShip->Speed, 4);
    EXPECT_EQ(GameAirship->Speed, 5);
    EXPECT_EQ(GameShip->Direction, dirLeft);
    EXPECT_EQ(GameShip->Facing, dirLeft);
    EXPECT_EQ(GameShip->GraphicName, "Ship");
    EXPECT_EQ(GameShip->GraphicIndex, 2);

    // The call stores the override; the refresh then carries it into GraphicName and GraphicIndex.
    GameShip->SetVehicleGraphic("Other", 1);
    GameShip->RefreshGraphic();
    EXPECT_EQ(GameShip->GraphicName, "Other");
    EXPECT_EQ(GameShip->GraphicIndexOverride, 1);
    // This is the database's own file and index, so the override is dropped, name and index
    // together, and the ship follows the database again.
    GameShip->SetVehicleGraphic("Ship", 2);
    EXPECT_TRUE(GameShip->GraphicNameOverride.empty());
    EXPECT_EQ(GameShip->GraphicIndexOverride, 0);
    GameShip->SetVehicleGraphic("Ship", 3);
    EXPECT_EQ(GameShip->GetGraphicName(), "Ship");
    EXPECT_EQ(GameShip->GetGraphicIndex(), 3) << "another index of the same file is an override";
}

TEST_F(ShipTest, SaveKeepsTheVehicleAndBringsDamagedValuesBack)
{
    WritePicture("CharSet/Other.png", 288, 256, [](int32_t, int32_t) { return uint8_t{1}; });
    GameAirship->SetPosition(3, 4, 5);
    GameAirship->Flying = true;
    GameAirship->ClimbCounter = 40;
    GameAirship->DescentCounter = 16;
    GameAirship->SetVehicleGraphic("Other", 5);
    GameAirship->RefreshGraphic();
    TMemoryStream stream;
    GameAirship->SaveToStream(stream);
    TQengShip copy(TQengShip::vkAirship);
    stream.SetPosition(0);
    copy.LoadFromStream(stream);
    TMemoryStream again;
    copy.SaveToStream(again);
    // Comparing a second save byte for byte also covers the saved fields that have no check of
    // their own below.
    EXPECT_EQ(stream.Vector(), again.Vector());
    EXPECT_EQ(copy.X, 4);
    EXPECT_TRUE(copy.Flying);
    EXPECT_EQ(copy.ClimbCounter, 40);
    EXPECT_EQ(copy.DescentCounter, 16);
    EXPECT_EQ(copy.GraphicName, "Other") << "the load refreshes the graphic";
    EXPECT_EQ(copy.GraphicIndex, 5);

    // Without an override no chunk 111 is written.
    GameBoat->SetVehicleGraphic(DbSystem->BoatName, DbSystem->BoatIndex);
    TMemoryStream plain;
    GameBoat->SaveToStream(plain);
    TQengShip boat(TQengShip::vkBoat);
    plain.SetPosition(0);
    boat.LoadFromStream(plain);
    EXPECT_TRUE(boat.GraphicNameOverride.empty());

    // A damaged save can neither turn the airship into a boat nor overrun its counters.
    GameAirship->Kind = 9;
    GameAirship->ClimbCounter = 100000;
    GameAirship->DescentCounter = -5;
    TMemoryStream bad;
    GameAirship->SaveToStream(bad);
    bad.SetPosition(0);
    // The copy still holds 40 and 16 from the first load, so 256 and 0 are the result of limiting
    // the damaged values. The kind stays the one given to the constructor.
    copy.LoadFromStream(bad);
    EXPECT_EQ(copy.Kind, TQengShip::vkAirship);
    EXPECT_EQ(copy.ClimbCounter, 256);
    EXPECT_EQ(copy.DescentCounter, 0);
}

}  // namespace
