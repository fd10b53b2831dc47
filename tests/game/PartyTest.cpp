// The party character: encounters, the per-frame decision (steps, touches, the action key
// across counters, the menu request), transfers with the map tree, the save chunk, and the
// vehicles it boards, leaves and flies.
#include "game/QGD_Party.h"

#include <gtest/gtest.h>

#include "MapWorldFixture.h"
#include "data/QD_Ground.h"
#include "data/QD_MapTree.h"
#include "data/QD_MonGroup.h"
#include "game/QGD_CmnEvent.h"
#include "game/QGD_ScriptCodes.h"
#include "game/QGD_Scripter.h"
#include "game/QGD_Ship.h"
#include "graphics/MultiInput.h"

namespace {

// Drives a party on a small map world, mostly one frame at a time, and checks what is left behind
// in the party, the map's events, the game system and the recording links. The base fixture
// supplies map and databases; this one adds its own input object, and two derived fixtures add a
// map tree, or terrain and vehicles. Input reaches the party through the GameInput global, which
// Press fills for one frame and then empties. Events are added to the map file first and reach the
// running map only through BuildEvents, so that call must come before the frame that should meet
// them.
class PartyTest : public MapWorldFixture {
protected:
    static constexpr int32_t Counter = 10004;  // upper chip 4: a counter, passable nowhere

    void SetUp() override
    {
        MapWorldFixture::SetUp();
        // The flag alone replaces the chip's whole passage value, so no bit that would let a step
        // through remains beside it.
        DbChipSet->FindItem(1)->UpperPassage[4] = TQengParty::CounterFlag;
        Input = std::make_unique<TMultiInput>();
        GameInput = Input.get();
    }
    void TearDown() override
    {
        // The global is a plain pointer to the object Input owns, so it is cleared before that
        // object is destroyed.
        GameInput = nullptr;
        Input.reset();
        // Tests point this global at a tree that lives in the test body or a derived fixture, and
        // one test leaves TestPlayMode on. Resetting both keeps a test from leaking into the next.
        MapTree = nullptr;
        TestPlayMode = false;
        MapWorldFixture::TearDown();
    }
    // One frame with the given direction code held and buttons newly pressed.
    void Press(int32_t direction, TButtonSet buttons = 0)
    {
        Input->Direction = direction;
        Input->Triggered = buttons;
        Frame();
        // Both go back to zero so that a bare Frame() afterwards runs without input; otherwise the
        // button would count as newly pressed again in later frames. The held buttons in Pressed
        // are not touched here.
        Input->Direction = 0;
        Input->Triggered = 0;
    }
    // A map-file event with a script to run, on a layer, started by a trigger.
    void AddScriptEvent(int32_t id, int32_t x, int32_t y, uint8_t trigger, uint8_t layer = 1)
    {
        // Writes to the map file only. The running map has no such event to look up until
        // BuildEvents is called.
        TQenEventPageItem& page = Page(AddFileEvent(id, x, y), 1);
        page.Trigger = trigger;
        page.Layer = layer;
        page.Lines.Clear();
        page.Lines.AddLine(10110, 0, "Hello");
        page.Lines.AddLine(0);
    }
    // Looks at the request to start, not at a script that has run. The result of FindById is used
    // unchecked, so the id must belong to an event already built.
    bool Requested(int32_t id) const { return Map->Events->FindById(id)->StartRequested; }

    std::unique_ptr<TMultiInput> Input;
};

// S = 25, rate 100: the counter grows by 100 a step.
TEST(PartyEncounter, ChancePerStepFollowsTheCounterBands)
{
    struct Case {
        int32_t step;
        double chance;
    };
    // The base chance is 1 / S = 1/25, and the counter's band multiplies it: by 1/16 at steps 1
    // and 4, 1/8 at 5, 1/2 at 15 and 24, 2 at 25 and 34, 4 at 35, 8 at 44 and 16 from 45. Steps 24
    // and 25 give counters of 2400 and 2500, on either side of 100 S.
    const Case cases[] = {{1, 1.0 / 400}, {4, 1.0 / 400}, {5, 1.0 / 200}, {15, 1.0 / 50}, {24, 1.0 / 50},
        {25, 2.0 / 25}, {34, 2.0 / 25}, {35, 4.0 / 25}, {44, 8.0 / 25}, {45, 16.0 / 25}, {90, 16.0 / 25}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TQengParty::EncounterChance(100 * c.step, 25, 100), c.chance) << "step " << c.step;
    // Whole steps of 100 cannot come closer to the limit than 2400, so this pair pins the
    // comparison itself: 2500 already belongs to the upper band.
    EXPECT_DOUBLE_EQ(TQengParty::EncounterChance(2499, 25, 100), 1.0 / 50) << "below 100 S: a half";
    EXPECT_DOUBLE_EQ(TQengParty::EncounterChance(2500, 25, 100), 2.0 / 25) << "no factor 1";
    // An S of 0 must give no chance at all instead of a division by zero.
    EXPECT_DOUBLE_EQ(TQengParty::EncounterChance(100, 0, 100), 0.0);
}

TEST_F(PartyTest, AnEncounterIsRolledPerStepAndResetsTheCounter)
{
    DbGround->GetOrAddItem(1)->EncounterRate = 100;
    Map->SetEncounterSteps(1);  // 100 per step reaches 100 S at once: a chance of 2
    // A chance above 1 succeeds whatever number is drawn, so the test needs no scripted random
    // numbers.
    Party->CheckEncounter();
    EXPECT_TRUE(Party->EncounterPending);
    EXPECT_EQ(Party->EncounterCounter, 0);

    Party->EncounterPending = false;
    // Rate and steps are still those of the certain encounter above, so only the held key in test
    // play can keep the flag down.
    TestPlayMode = true;
    Input->Pressed = ButtonBit(ButtonCtrl);
    Party->CheckEncounter();
    EXPECT_FALSE(Party->EncounterPending) << "the test-play through key";
    Input->Pressed = 0;
    // With the key released, the setting of 0 steps alone has to prevent the encounter.
    Map->SetEncounterSteps(0);
    Party->CheckEncounter();
    EXPECT_FALSE(Party->EncounterPending);
    EXPECT_EQ(Party->EncounterCounter, 0);
}

// Map 1 meets troop 1, its area (0, 0)-(2, 2) troop 2; troop 1 cannot be met on terrain 1.
TEST_F(PartyTest, EncounterTroopsComeFromTheMapAndItsAreasOnTheirTerrain)
{
    TQenMapTree tree;
    MapTree = &tree;
    tree.GetOrAddItem(1)->Encounters->GetOrAddItem(1)->MonsterGroup = 1;
    TQenMapTreeItem& area = *tree.GetOrAddItem(2);
    area.NodeType = TQenMapTreeItem::ntArea;
    area.Parent = 1;
    area.Rectangle = {0, 0, 2, 2};
    area.Encounters->GetOrAddItem(1)->MonsterGroup = 2;
    // A single flag of 0, the one for terrain 1, rules troop 1 out there. Troop 2 keeps its
    // default flags and can be met.
    DbMonGroup->GetOrAddItem(1)->TerrainFlags.SetCount(1, 0);
    DbMonGroup->GetOrAddItem(2);
    DbGround->GetOrAddItem(1)->Backdrop = "Field";

    // The qualified call places the party without the transfer handling of Party->SetPosition,
    // which also moves the camera and may change the map.
    Party->TQengCharacter::SetPosition(1, 2, 1);  // right of the area: its edge is excluded
    Party->EncounterPending = true;
    Party->StartEncounter();
    // The request is used up even when no troop fits, so it does not linger into later frames.
    EXPECT_FALSE(Party->EncounterPending);
    EXPECT_EQ(Links.Battle.Setups, 0) << "every troop here excludes the terrain";
    EXPECT_EQ(Links.Field.BattleStarts, 0);

    Party->TQengCharacter::SetPosition(1, 1, 1);
    // The flag is not raised again, as StartEncounter does not depend on it. At (1, 1) terrain
    // still excludes troop 1, which leaves troop 2 as the one candidate and the draw with a single
    // outcome.
    Party->StartEncounter();
    EXPECT_EQ(Links.Battle.Troop, 2);
    EXPECT_EQ(Links.Battle.Backdrop, "Field");
    EXPECT_EQ(Links.Battle.Terrain, 1);
    EXPECT_EQ(Links.Field.BattleStarts, 1);
}

TEST_F(PartyTest, ABlockedStepTurnsThePartyAndTouchesTheEventInTheWay)
{
    // On layer 1 the event blocks its cell; the next test puts one on layer 0, which the party can
    // walk onto.
    AddScriptEvent(1, 1, 0, TQengEventItem::trgHeroTouch);
    BuildEvents();
    Press(6);
    EXPECT_EQ((std::array{Party->X, Party->Y, Party->Remaining}), (std::array{0, 0, 0}));
    EXPECT_EQ(Party->Facing, dirRight);
    EXPECT_TRUE(Requested(1));
    // ActionKey tells a start by the key from a start by touch.
    EXPECT_FALSE(Map->Events->FindById(1)->ActionKey);
}

TEST_F(PartyTest, AStepIsCountedAndEndsOnTheEventsUnderIt)
{
    AddScriptEvent(1, 1, 0, TQengEventItem::trgHeroTouch, 0);
    BuildEvents();
    Press(6);
    // X holds the target cell from the first frame of the step, and the step is counted then too.
    // Only the touch waits until the movement has run out.
    EXPECT_EQ(Party->X, 1);
    EXPECT_EQ(GamePartyInfo->Steps, 1);
    EXPECT_FALSE(Requested(1)) << "not before the step ends";
    // The bound lets the test fail instead of hanging if the step never ends.
    for (int i = 0; i < 40 && Party->IsMoving(); ++i)
        Frame();
    EXPECT_TRUE(Requested(1));
}

// The party at (0, 4) facing right, counters on the cells between it and the event.
TEST_F(PartyTest, TheActionKeyReachesAcrossUpToThreeCountersATouchOnlyTheFirstCell)
{
    struct Case {
        int32_t counters;
        uint8_t trigger;
        TButtonSet key;
        bool started;
    };
    // The event stands at x = counters + 1: three counters put it at x = 4, still in reach, four
    // at x = 5, out of reach. A touch event answers the key from the adjacent cell but not across
    // even one counter, and facing an action event without the key starts nothing.
    const Case cases[] = {{0, TQengEventItem::trgAction, ButtonBit(ButtonDecision), true},
        {3, TQengEventItem::trgAction, ButtonBit(ButtonDecision), true},
        {4, TQengEventItem::trgAction, ButtonBit(ButtonDecision), false},
        {1, TQengEventItem::trgHeroTouch, ButtonBit(ButtonDecision), false},
        {0, TQengEventItem::trgHeroTouch, ButtonBit(ButtonDecision), true},
        {0, TQengEventItem::trgAction, 0, false}};
    for (const Case& c : cases) {
        // Events and counters of the previous case live in the map file, so both are rebuilt
        // before the next one.
        File->Events->Clear();
        Resize(10, 8, 0);
        for (int32_t x = 1; x <= c.counters; ++x)
            File->UpperLayer->SetTile(x, 4, Counter);
        AddScriptEvent(1, c.counters + 1, 4, c.trigger);
        BuildEvents();
        Party->TQengCharacter::SetPosition(1, 0, 4);
        Party->Direction = Party->Facing = dirRight;
        Press(0, c.key);
        EXPECT_EQ(Requested(1), c.started) << c.counters << " counters, trigger " << int(c.trigger);
        if (c.started) {
            EXPECT_EQ(Map->Events->FindById(1)->ActionKey, c.key != 0);
        }
    }
}

TEST_F(PartyTest, TheMenuRequestWaitsForTheStepAndARunningScriptCancelsIt)
{
    Press(6);
    ASSERT_TRUE(Party->IsMoving());
    Press(0, ButtonBit(ButtonCancel));
    EXPECT_TRUE(Party->MenuRequested) << "asked for while walking";
    TQenEventScriptList script;
    script.AddLine(10110, 0, "Hi");
    script.AddLine(0);
    // The script starts in mid-step and is still running when the request comes due, which is what
    // drops it.
    MapScripter->Start(0, script);
    for (int i = 0; i < 40 && Party->IsMoving(); ++i)
        Frame();
    // The loop stops with the frame that ends the step; the waiting request is settled by the
    // following one at the latest.
    Frame();
    EXPECT_FALSE(Party->MenuRequested);
    MapScripter->Clear();

    Press(0, ButtonBit(ButtonCancel));
    ASSERT_TRUE(Party->MenuRequested);
    Frame();
    EXPECT_FALSE(Party->MenuRequested) << "taken at the next idle frame";
    EXPECT_EQ(GameSystem->SceneCode, scMenu) << "the menu opens";
    GameSystem->SceneCode = scField;
    GameSystem->MainMenuAllowed = false;
    Press(0, ButtonBit(ButtonCancel));
    // When the menu is allowed, the flag is still up after the frame of the key, as asserted
    // above. Finding it down here therefore means the press was refused, not that the menu was
    // opened.
    EXPECT_FALSE(Party->MenuRequested);
}

TEST_F(PartyTest, TheCameraPansByCellsAndComesBack)
{
    // A map this large keeps the pan away from the edges, where the scroll position could not
    // follow in full.
    Resize(60, 40, 0);
    Party->TQengCharacter::SetPosition(1, 30, 20);
    Map->SetScrollX(256 * 30 - TQengParty::CameraX);
    Map->SetScrollY(256 * 20 - TQengParty::CameraY);
    const int32_t x0 = Map->ScrollX;
    Party->ScrollScreen(1, 2, 4);  // right, two cells, 32 units a frame
    // Two cells are 512 units, which at 32 a frame take 16 frames.
    EXPECT_EQ(Party->GetScrollFramesLeft(), 16);
    for (int i = 0; i < 16; ++i)
        Frame();
    EXPECT_EQ(Map->ScrollX, x0 + 512);
    // The offset is the party's place in the view. The party stands still while the view moves 512
    // units right, so it appears 512 units further left.
    EXPECT_EQ(Party->CameraOffsetX, TQengParty::CameraX - 512);
    Party->ReturnScroll(6);
    // The way back covers the same 512 units in four frames, 128 a frame, so speed 6 is four times
    // as fast as speed 4.
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_EQ(Map->ScrollX, x0);
    EXPECT_EQ(Party->GetScrollFramesLeft(), 0);
}

// Adds two map files and a tree in which map 2 is the child of map 1. The child decides only about
// saving and leaves teleport, music and backdrop to its parent, so a transfer to map 2 shows both
// an own value and inherited ones.
class PartyTransferTest : public PartyTest {
protected:
    void SetUp() override
    {
        PartyTest::SetUp();
        MapTree = &Tree;
        // A transfer reads the target map from disk, so both maps must exist as files before a
        // test moves the party.
        File->SaveToFile(GameFolder + TQenBaseMapUnit::FileNameOf(1));
        File->SaveToFile(GameFolder + TQenBaseMapUnit::FileNameOf(2));
        TQenMapTreeItem& root = *Tree.GetOrAddItem(1);
        // In these permissions 2 forbids, while 0 leaves the decision to the parent node.
        root.TeleportPermission = 2;
        root.SavePermission = 1;
        root.MusicMode = 2;
        root.Music->Name = "Field";
        root.BattleBackgroundMode = 2;
        root.BattleBackground = "Plains";
        TQenMapTreeItem& town = *Tree.GetOrAddItem(2);
        town.Parent = 1;
        town.SavePermission = 2;
    }
    TQenMapTree Tree;
};

TEST_F(PartyTransferTest, AnotherMapTakesMusicPermissionsAndBackdropFromTheTreeUpward)
{
    // Values other than the defaults, so that the reset by the transfer can be seen.
    Party->EncounterCounter = 300;
    Party->MenuRequested = true;
    Party->SetPosition(2, 3, 4);
    EXPECT_EQ(File->ID, 2);
    EXPECT_EQ(GameSystem->CurrentMusic.Name, "Field") << "inherited from the parent";
    EXPECT_FALSE(GameSystem->TeleportAllowed);
    EXPECT_FALSE(GameSystem->SaveAllowed) << "the map's own node decides first";
    EXPECT_EQ(GameSystem->BattleBackground, "Plains");
    EXPECT_EQ(Party->EncounterCounter, 0);
    EXPECT_FALSE(Party->MenuRequested);

    // The same map: only the party and the camera move.
    GameSystem->TeleportAllowed = true;
    // A second walk up the tree would bring back "Field" and forbid teleporting again; both
    // changes surviving shows that it was skipped.
    GameSystem->CurrentMusic.Name = "Other";
    Party->SetPosition(2, 9, 7);
    EXPECT_TRUE(GameSystem->TeleportAllowed);
    EXPECT_EQ(GameSystem->CurrentMusic.Name, "Other");
    // Nine cells are exactly 2304 units, so the expected scroll is 0, the left edge of the map.
    EXPECT_EQ(Map->ScrollX, std::max(0, 256 * 9 - 2304));
}

TEST_F(PartyTransferTest, AParentCycleEndsTheWalkUpTheTree)
{
    // Maps 1 and 2 are now each other's parent and neither decides about teleporting. The walk has
    // to stop by itself and fall back to allowed, while saving is still settled by map 2's own
    // value before the parent is asked.
    Tree.GetOrAddItem(1)->Parent = 2;
    Tree.GetOrAddItem(1)->TeleportPermission = 0;
    Party->SetPosition(2, 1, 1);
    EXPECT_TRUE(GameSystem->TeleportAllowed) << "no node in the cycle decides";
    EXPECT_FALSE(GameSystem->SaveAllowed);
}

TEST_F(PartyTransferTest, TheSaveChunkKeepsThePartyAndTheCountersOfItsMap)
{
    Party->SetPosition(2, 3, 4);
    File->SaveCount = 12;
    Party->VehicleKind = 0;
    Party->PanSpeed = 64;
    Party->EncounterCounter = 700;
    Party->WalkingSpeed = 5;
    TMemoryStream stream;
    Party->SaveToStream(stream);
    // Saving the party also copies the map file's save count into it, so that the chunk records
    // which state of the map it belongs to.
    EXPECT_EQ(Party->MapSaveCounter, 12);
    Party->Clear();
    stream.SetPosition(0);
    Party->LoadFromStream(stream);
    EXPECT_EQ((std::array{Party->MapId, Party->X, Party->Y}), (std::array{2, 3, 4}));
    // The encounter counter comes back as 700 even though a transfer to another map sets it to 0:
    // loading must not lose the saved value to that reset.
    EXPECT_EQ((std::array{Party->PanSpeed, Party->EncounterCounter, Party->WalkingSpeed, Party->MapSaveCounter}),
        (std::array{64, 700, 5, 12}));
    EXPECT_EQ(File->ID, 2) << "the load brings the party's map into play";
}

// A database whose common event ids skip numbers: one item per id, none without a record.
TEST_F(PartyTest, CommonEventsWithGapsInTheirIdsRunEveryFrame)
{
    DbCommonEvent->Clear();
    for (int32_t id : {2, 5}) {
        TQenCommonEventItem& e = *DbCommonEvent->GetOrAddItem(id);
        e.Trigger = TQenCommonEventItem::Parallel;
        e.Lines.Clear();
        e.Lines.AddLine(cmComment, 0, "x");
        e.Lines.AddLine(0);
    }
    GameCommonEvent->Reset();
    ASSERT_EQ(GameCommonEvent->Count(), 2);
    // GetItem counts positions and not ids: the second item, at index 1, is the one with id 5.
    EXPECT_EQ(GameCommonEvent->GetItem(1)->ID, 5);
    // Both calls below must cope with an item that has no database record behind it.
    GameCommonEvent->GetOrAddItem(3);  // a saved item whose common event is gone
    for (int32_t i = 0; i < GameCommonEvent->Count(); ++i) {
        EXPECT_NO_THROW(GameCommonEvent->GetItem(i)->UpdateParallel());
        EXPECT_NO_THROW((void)GameCommonEvent->GetItem(i)->IsAutoStartReady());
    }
}

// Row 1 is land up to x = 2 and water under a roof from x = 3 on; the land lets the
// airship fly and land, the water carries boats.
class PartyVehicleTest : public PartyTest {
protected:
    static constexpr int32_t Water = 0;  // water chip 0: terrain 2

    void SetUp() override
    {
        PartyTest::SetUp();
        TQenChipSetItem* chips = DbChipSet->FindItem(1);
        chips->Terrain[18] = 1;
        chips->Terrain[0] = 2;
        TQenGroundItem* land = DbGround->GetOrAddItem(1);
        land->AirshipPass = land->AirshipLand = true;
        DbGround->GetOrAddItem(2)->BoatPass = true;
        for (int32_t x = 3; x < 10; ++x) {
            File->LowerLayer->SetTile(x, 1, Water);
            File->UpperLayer->SetTile(x, 1, Roof);
        }
        // Map 2 keeps the vehicles out of the way until a test puts one on map 1.
        for (TQengShip* vehicle : {GameBoat, GameShip, GameAirship})
            vehicle->SetPosition(2, 0, 0);
        Party->Speed = 4;  // a cell in 8 frames
        TQenMusic field;
        field.Name = "Field";
        // A fade other than 0, so that a test can see the music return without it after the party
        // leaves a vehicle.
        field.Fade = 800;
        GameSystem->PlayBgm(field, false);
        for (auto [slot, name] : {std::pair{0, "Boat"}, {2, "Air"}}) {
            TQenMusic music;
            music.Name = name;
            slot == 0 ? GameSystem->SetVehicle1Bgm(music) : GameSystem->SetVehicle3Bgm(music);
        }
    }
    // Frames in a row, the direction held, in which the party is busy and stays on its cell.
    int32_t BusyFrames(int32_t direction, int32_t limit = 100)
    {
        // Counts the frames until the party is free again. If the held direction got through and
        // changed the cell, the loop breaks before counting that frame, so a full count also
        // proves that the input was ignored. The limit cuts the count where one busy phase follows
        // directly on another.
        int32_t n = 0;
        for (const int32_t x = Party->X, y = Party->Y; n < limit && Party->IsBusy(); ++n) {
            Press(direction);
            if (Party->X != x || Party->Y != y)
                break;
        }
        return n;
    }
};

TEST_F(PartyVehicleTest, BoardingAndLeavingTheBoatTakeAStepEachWithTheInputIgnored)
{
    GameBoat->SetPosition(1, 3, 1);
    Party->TQengCharacter::SetPosition(1, 2, 1);
    Party->Direction = Party->Facing = dirRight;
    Party->Hidden = true;
    Press(0, ButtonBit(ButtonDecision));
    // The vehicle kind and the music change with the key, but Aboard is set only when the step
    // onto the boat has ended.
    EXPECT_TRUE(Party->Boarding);
    EXPECT_EQ(Party->VehicleKind, TQengShip::vkBoat);
    EXPECT_EQ(GameSystem->CurrentMusic.Name, "Boat");
    EXPECT_EQ(GameSystem->MusicBeforeVehicle.Name, "Field");
    // The step onto the boat: the frame of the key, then seven more with down held.
    EXPECT_EQ(BusyFrames(2), 7);
    EXPECT_TRUE(Party->Aboard);
    EXPECT_EQ((std::array<int32_t, 3>{Party->X, Party->Y, Party->Facing}), (std::array<int32_t, 3>{3, 1, dirLeft}));
    EXPECT_EQ(Party->Speed, GameBoat->Speed);
    EXPECT_TRUE(Party->Through) << "boarded while hidden";
    Party->Hidden = false;

    // Aboard, the water carries the party and the boat goes along; the land stops it.
    for (int i = 0; i < 8; ++i)
        Press(6);
    EXPECT_EQ((std::array<int32_t, 3>{GameBoat->X, GameBoat->Y, GameBoat->Direction}), (std::array<int32_t, 3>{4, 1, dirRight}));
    // The row below is land, so holding down must not move the boat off its row.
    for (int i = 0; i < 8; ++i)
        Press(2);
    EXPECT_EQ(Party->Y, 1) << "no boat on land";
    for (int i = 0; i < 8; ++i)
        Press(4);
    Party->Direction = dirLeft;

    // Off the boat onto the land in front: a step at the walking speed; the boat is parked.
    Party->WalkingSpeed = 4;
    Press(0, ButtonBit(ButtonDecision));
    // Leaving works the other way round from boarding: Aboard and the vehicle kind are cleared at
    // once, before the step ashore is done.
    EXPECT_TRUE(Party->Leaving);
    EXPECT_FALSE(Party->Aboard);
    EXPECT_EQ(Party->VehicleKind, 0);
    EXPECT_EQ(GameSystem->CurrentMusic.Name, "Field");
    EXPECT_EQ(GameSystem->CurrentMusic.Fade, 0);
    EXPECT_EQ(BusyFrames(8), 7);
    EXPECT_FALSE(Party->Leaving);
    EXPECT_EQ((std::array<int32_t, 3>{Party->X, GameBoat->X, GameBoat->Direction}), (std::array<int32_t, 3>{2, 3, dirLeft}));
    Press(4);
    EXPECT_EQ(GameBoat->X, 3) << "the parked boat stays";
}

TEST_F(PartyVehicleTest, TheAirshipRisesAndComesDownIn32FramesAndRisesAgainWhereItCannotLand)
{
    GameAirship->SetPosition(1, 5, 5);
    Party->TQengCharacter::SetPosition(1, 5, 5);
    Party->Direction = Party->Facing = dirDown;
    Press(0, ButtonBit(ButtonDecision));
    // The airship is boarded from its own cell, so there is no step to wait for and the party is
    // aboard within the frame of the key.
    ASSERT_TRUE(Party->IsAboard(2));
    EXPECT_TRUE(Party->Flying);
    EXPECT_TRUE(GameAirship->Flying);
    EXPECT_EQ(Party->Facing, dirLeft);
    EXPECT_EQ(GameSystem->CurrentMusic.Name, "Air");
    // The 32 frames start after the frame of the key, unlike the boat's step, where that frame is
    // already one of the eight.
    EXPECT_EQ(BusyFrames(6), 32) << "rising";
    EXPECT_EQ(GameAirship->GetAltitude(), TQengShip::FullAltitude);
    Press(0, ButtonBit(ButtonDecision));
    EXPECT_EQ(BusyFrames(6), 32) << "coming down";
    EXPECT_FALSE(Party->Flying) << "landed on the land it took off from";
    EXPECT_EQ(Party->X, 5);

    // Once more into the air, then over to the cell of the boat.
    GameBoat->SetPosition(1, 6, 5);
    Press(0, ButtonBit(ButtonDecision));
    EXPECT_EQ(BusyFrames(6), 32);
    Press(6);
    for (int i = 0; i < 8 && Party->IsMoving(); ++i)
        Press(0);
    ASSERT_EQ(Party->X, 6);
    EXPECT_EQ(GameAirship->X, 6);
    Press(0, ButtonBit(ButtonDecision));
    EXPECT_FALSE(Party->ToggleVehicle()) << "not while it comes down";
    // The limit is needed here: as landing fails, the party stays busy and the climb would be
    // counted along with the descent.
    EXPECT_EQ(BusyFrames(4, 32), 32) << "coming down";
    EXPECT_TRUE(Party->Flying) << "the boat's cell is no place to land";
    // The counter is full again, so the second climb takes the whole 32 frames.
    EXPECT_EQ(GameAirship->ClimbCounter, TQengShip::FullAltitude);
    EXPECT_EQ(BusyFrames(4), 32) << "rising again";
    EXPECT_EQ(Party->X, 6);

    // Beside the boat it lands: facing down, on foot at the walking speed, the music back.
    Press(4);
    for (int i = 0; i < 8 && Party->IsMoving(); ++i)
        Press(0);
    Party->WalkingSpeed = 3;
    Press(0, ButtonBit(ButtonDecision));
    EXPECT_EQ(BusyFrames(4), 32);
    EXPECT_FALSE(Party->Aboard);
    EXPECT_FALSE(GameAirship->Flying);
    EXPECT_EQ(Party->Facing, dirDown);
    EXPECT_EQ(Party->Speed, 3);
    EXPECT_EQ(GameAirship->Direction, dirLeft);
    EXPECT_EQ(GameSystem->CurrentMusic.Name, "Field");
}

TEST_F(PartyVehicleTest, ACarriedBoatStepsItsPatternAtThePartysPace)
{
    GameBoat->SetPosition(1, 3, 1);
    Party->TQengCharacter::SetPosition(1, 3, 1);
    // Set directly to skip the boarding step, so the party keeps speed 4 and the frame count
    // starts clean.
    Party->VehicleKind = TQengShip::vkBoat;
    Party->Aboard = true;
    GameBoat->Pattern = 0;
    // The wait left over from parking and the route set below must not hold up or steer the boat
    // once it is carried.
    GameBoat->WaitCounter = 30;  // parked for a while before
    const std::vector<uint8_t> route = Route({1});
    GameBoat->SetMoveRoute(route.data(), route.size(), 8, true, false);
    // The frames in which the boat changed its pattern, the direction held.
    const auto carry = [&](int32_t direction, int32_t frames) {
        std::vector<int32_t> changes;
        for (int32_t frame = 1; frame <= frames; ++frame) {
            const int32_t before = GameBoat->Pattern;
            Press(direction);
            if (GameBoat->Pattern != before)
                changes.push_back(frame);
        }
        return changes;
    };
    EXPECT_EQ(carry(6, 48), (std::vector<int32_t>{12, 24, 36, 48})) << "moving: every 12 frames";
    // At 8 frames a cell, 48 frames make six steps, from x = 3 to x = 9.
    EXPECT_EQ(GameBoat->X, 9);
    EXPECT_FALSE(GameBoat->CustomRouteRunning) << "a carried boat runs no route of its own";
    const std::vector<int32_t> standing = carry(0, 40);
    ASSERT_GE(standing.size(), 2u);
    // Only the distance between two changes is checked, because the first one depends on how far
    // the counter had run when the party stopped.
    EXPECT_EQ(standing[1] - standing[0], 16) << "standing: every 16 frames";
}

}  // namespace
