// The interpreter's system, placement, screen, picture, map and audio commands: each line
// against what it calls and the wait it sets; transfers from the map and from a parallel
// event; the movie with the wave output closed around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "MapWorldFixture.h"
#include "game/QGD_Party.h"
#include "ScriptLines.h"
#include "audio/AudioMelisma.h"
#include "audio/WavePlayer.h"
#include "data/QD_System.h"
#include "game/QGD_Picture.h"
#include "game/QGD_Scripter.h"
#include "game/QGD_Screen.h"
#include "game/QGD_Ship.h"
#include "game/QGD_Teleport.h"
#include "graphics/TesselDraw.h"

namespace {

// Map 1 holds events 7 and 8 and the party at (2, 5). Commands that reach the field, shop or
// message scenes end in test links that record the calls, so a line can be checked without those
// scenes.
class WorldCommandsTest : public MapWorldFixture {
protected:
    void SetUp() override
    {
        MapWorldFixture::SetUp();
        // The fixture owns the object and the global only points to it; TearDown clears the global
        // before the object goes.
        Draw = std::make_unique<TTesselDraw>();
        GameDraw = Draw.get();
        AddFileEvent(7, 3, 3);
        AddFileEvent(8, 6, 6);
        BuildEvents();
        // Terrain 5 on the floor chip is the number the terrain command has to bring back.
        DbChipSet->GetOrAddItem(1)->Terrain[18] = 5;
        // Chip set 2 and animation 1 need only exist, so that the commands naming them find an
        // entry.
        DbChipSet->GetOrAddItem(2);
        DbAnimation->GetOrAddItem(1);
        // The pictures and waves named by the lines have to be on disk, since the commands load
        // them.
        for (const char* name : {"Picture/Pic.png", "Panorama/Sky.png", "CharSet/Ship2.png"})
            WritePicture(name, 288, 256, [](int32_t, int32_t) { return uint8_t{1}; });
        WritePicture("System/Skin.png", 160, 80, [](int32_t, int32_t) { return uint8_t{1}; });
        WriteWave("Sound/Ping.wav");
        WriteWave("Music/Song.wav");
        Party->SetPosition(1, 2, 5);
    }
    void TearDown() override
    {
        GameDraw = nullptr;
        Draw.reset();
        MapWorldFixture::TearDown();
    }
    // Runs the line as the first of a frame that event owns; answers the wait it set.
    int32_t Exec(const L& line, int32_t eventId = 7)
    {
        Scripter.Start(eventId, Script({line}));
        EXPECT_TRUE(Scripter.ExecuteNext());
        return Scripter.WaitCounter;
    }
    static int32_t Var(int32_t id) { return GameSystem->GetVariable(id); }
    // The result of the search is used unchecked, so the id must be an event of the current map.
    static TQengEventItem& Event(int32_t id) { return *GameMap->Events->FindById(id); }
    static bool At(const TQengCharacter& c, int32_t map, int32_t x, int32_t y)
    {
        return c.MapId == map && c.X == x && c.Y == y;
    }
    static int32_t ReservedSlots()
    {
        int32_t n = 0;
        for (int slot = 0; slot < 16; ++slot)
            n += MelismaInstance->Reserved(slot);
        return n;
    }
    static bool SoundPlaying()
    {
        // There is no wave output while it is closed, for instance during a movie. The loop then
        // does not run and the answer is false.
        TWavePlayer* wave = MelismaInstance->Wave();
        for (int slot = 0; wave && slot < 16; ++slot)
            if (wave->Buffers(slot)->IsPlaying())
                return true;
        return false;
    }

    std::unique_ptr<TTesselDraw> Draw;
    // One interpreter serves all the calls of a test, so its top frame can still be examined after
    // Exec has returned.
    TQengScripter Scripter;
};

// The rows run in order on one shared world, and later rows build on earlier ones. The stored
// place, for example, puts 1, 2 and 5 into variables 11 to 13, and the stored transfer, the
// airship and the event rows read them. Moving or removing a row can therefore break others
// further down.
TEST_F(WorldCommandsTest, EachLineMakesItsCallAndSetsItsWait)
{
    struct Row {
        L Line;
        // In frames, six for each unit of duration in the line: a tint of 10 waits 60, a shake of
        // 3 waits 18. Without the wait flag it is 0, and a tint of no duration that is told to
        // wait still takes 1. A pan has no duration but a distance: 512 at 32 a frame is 16
        // frames, 512 at 128 is 4.
        int32_t Wait;
        // Called after the line has run, so it reads the state the command left behind.
        std::function<bool()> Check;
        // Prepares what the line depends on, such as the party being aboard. What it sets stays
        // set for the rows after it until another row takes it back.
        std::function<void()> Before = {};
    };
    TQengScreen& screen = *GameScreen;
    TQengSystem& sys = *GameSystem;
    // Returns a reference looked up anew at each call, so a check sees the picture as it is after
    // its line and not as it was when the table was built.
    const auto picture = [](int32_t id) -> TQengPictureItem& { return GamePicture->GetPicture(id); };
    // Characters are named by number: 10001 is the party, 10002 the boat, 10003 the ship and 10005
    // the event running the line, here 7. While the party is aboard the boat, a route for 10002
    // goes to the party, because the boat only follows it. A vehicle line likewise moves both
    // together.
    const Row rows[] = {
        // System settings.
        {{cmVehicleGraphic, 0, {1, 3}, "Ship2"}, 0,
         [] { return GameShip->GraphicName == "Ship2" && GameShip->GraphicIndex == 3; }},
        {{cmVehicleGraphic, 0, {3, 1}, "Ship2"}, 0,
         [] { return GameBoat->GraphicNameOverride.empty() && GameAirship->GraphicNameOverride.empty(); }},
        {{cmSystemMusic, 0, {2, 500, 80, 90, 40}, "Inn"}, 0,
         [&] { return sys.GetInnMe().Name == "Inn" && sys.GetInnMe().Fade == 500 && sys.GetInnMe().Balance == 40; }},
        {{cmSystemMusic, 0, {6, 0, 100, 100, 50}, "Over"}, 0, [&] { return sys.GetGameOverMe().Name == "Over"; }},
        {{cmSystemMusic, 0, {7, 0, 100, 100, 50}, "Bad"}, 0,
         [&] {
             // The numbers end at 6, the game over music. All the overrides are searched, so the
             // name must not have landed in another slot either.
             return std::none_of(sys.MusicOverrides.begin(), sys.MusicOverrides.end(),
                                 [](const TQenMusic& m) { return m.Name == "Bad"; });
         }},
        {{cmSystemSounds, 0, {11, 70, 110, 30}, "Use"}, 0,
         [&] { return sys.GetItemUseSe().Name == "Use" && sys.GetItemUseSe().Volume == 70; }},
        {{cmSystemGraphic, 0, {1, 1}, "Skin"}, 0,
         [&] { return sys.GetSystemGraphicName() == "Skin" && sys.GetWallpaperStyle() == 1 && sys.GetFontIndex() == 1; }},
        {{cmTransitions, 0, {4, 7}}, 0, [&] { return sys.GetBattleEndEraseTransition() == 7; }},
        {{cmTeleportTargets, 0, {0, 3, 4, 5, 1, 9}}, 0,
         [] {
             // The search may find nothing, and the null test comes first so that a lost target
             // fails the row instead of crashing. The row after next expects exactly that null
             // once the target is removed.
             const TQengTeleportItem* t = GameTeleport->FindItem(3);
             return t && t->X == 4 && t->Y == 5 && t->SwitchFlag && t->SwitchId == 9;
         }},
        {{cmTeleportTargets, 0, {1, 3}}, 0, [] { return GameTeleport->FindItem(3) == nullptr; }},
        {{cmEscapeTarget, 0, {2, 3, 4, 1, 5}}, 0,
         [] {
             // There is just one escape target, so this line has no leading add or remove number
             // as the teleport line has; it begins with the map.
             const TQengTeleportItem& t = *GameTeleport->GetEscapeTarget();
             return t.MapId == 2 && t.X == 3 && t.Y == 4 && t.SwitchFlag && t.SwitchId == 5;
         }},
        {{cmTeleportPermission, 0, {0}}, 0, [&] { return !sys.TeleportAllowed; }},
        {{cmEscapePermission, 0, {0}}, 0, [&] { return !sys.EscapeAllowed; }},
        {{cmSavePermission, 0, {0}}, 0, [&] { return !sys.SaveAllowed; }},
        {{cmMenuPermission, 0, {0}}, 0, [&] { return !sys.MainMenuAllowed && sys.SaveAllowed == false; }},
        {{cmMenuPermission, 0, {1}}, 0, [&] { return sys.MainMenuAllowed; }},

        // Placement; the test field link records the transfers it is asked to perform.
        {{cmTransfer, 0, {2, 3, 4}}, 0,
         [&] { return Links.Field.Performed.back() == std::array<int32_t, 4>{2, 3, 4, 0}; }},
        {{cmTransfer, 0, {2, 3, 4, 8}}, 0,
         [&] { return Links.Field.Performed.back() == std::array<int32_t, 4>{2, 3, 4, 8}; }},
        {{cmStorePlace, 0, {11, 12, 13}}, 0, [] { return Var(11) == 1 && Var(12) == 2 && Var(13) == 5; }},
        {{cmTransferStored, 0, {11, 12, 13, 6}}, 0,
         [&] { return Links.Field.Performed.back() == std::array<int32_t, 4>{1, 2, 5, 6}; }},
        {{cmVehiclePosition, 0, {0, 0, 1, 4, 5}}, 0,
         [] { return At(*GameBoat, 1, 4, 5) && GameBoat->Direction == dirLeft; }},
        {{cmVehiclePosition, 0, {1, 0, 1, 6, 2, 2}}, 0,
         [] { return At(*GameShip, 1, 6, 2) && GameShip->Direction == dirRight && GameShip->Facing == dirRight; }},
        {{cmVehiclePosition, 0, {2, 1, 11, 12, 13, 3}}, 0,
         [] { return At(*GameAirship, 1, 2, 5) && GameAirship->Direction == dirLeft; }},
        {{cmVehiclePosition, 0, {5, 0, 1, 1, 1}}, 0, [] { return true; }},
        {{cmVehiclePosition, 0, {0, 0, 1, 7, 7, 3}}, 0,
         [&] { return At(*Party, 1, 7, 7) && Party->Facing == dirDown && At(*GameBoat, 1, 7, 7); },
         [&] { GameParty->Aboard = true; GameParty->VehicleKind = 1; }},
        {{cmEventPosition, 0, {7, 0, 4, 2, 4}}, 0,
         [] { return At(Event(7), 1, 4, 2) && Event(7).Facing == dirLeft; }, [&] { GameParty->Aboard = false; GameParty->VehicleKind = 0; }},
        {{cmEventPosition, 0, {10005, 1, 12, 13, 1}}, 0,
         [] { return At(Event(7), 1, 2, 5) && Event(7).Facing == dirLeft; }},
        {{cmSwapEvents, 0, {10005, 8}}, 0, [] { return At(Event(7), 1, 6, 6) && At(Event(8), 1, 2, 5); }},
        {{cmTerrainId, 0, {0, 1, 1, 20}}, 0, [] { return Var(20) == 5; }},
        {{cmEventId, 0, {1, 12, 13, 21}}, 0, [] { return Var(21) == 8; }},
        {{cmEventId, 0, {0, 9, 7, 21}}, 0, [] { return Var(21) == 0; }},

        // Screen.
        {{cmEraseScreen, 0, {-1}}, 0,
         [&] { return Links.Field.Erased == std::vector<int32_t>{sys.GetTeleportEraseTransition()} && Links.Message.Closes == 1; }},
        {{cmEraseScreen, 0, {5}}, 0, [&] { return Links.Field.Erased.size() == 1 && Links.Message.Closes == 2; },
         [&] { Draw->Board->Brightness = 0; }},
        {{cmShowScreen, 0, {-1}}, 0,
         [&] { return Links.Field.Shown == std::vector<int32_t>{sys.GetTeleportShowTransition()}; }},
        {{cmShowScreen, 0, {9}}, 0, [&] { return Links.Field.Shown.back() == 9; }},
        {{cmTint, 0, {50, 60, 70, 80, 10, 1}}, 60, [&] { return screen.TintTargetRed == 50 && screen.TintFrames == 60; }},
        {{cmTint, 0, {50, 60, 70, 80, 0, 1}}, 1, [&] { return screen.TintFrames == 0; }},
        {{cmTint, 0, {100, 100, 100, 100, 10, 0}}, 0, [&] { return screen.TintTargetSaturation == 100; }},
        {{cmFlash, 0, {31, 0, 0, 20, 5, 1}}, 30, [&] { return screen.FlashMode == 0 && screen.FlashFrames == 30; }},
        {{cmFlash, 0, {31, 0, 0, 20, 5, 1, 1}}, 0, [&] { return screen.FlashMode == 1 && screen.FlashFrames == 30; }},
        {{cmFlash, 0, {0, 0, 0, 0, 0, 1, 2}}, 0, [&] { return screen.FlashMode == 2 && screen.FlashFrames == 0; }},
        {{cmShake, 0, {5, 6, 3, 1}}, 18, [&] { return screen.ShakePower == 5 && screen.ShakeFrames == 18; }},
        {{cmShake, 0, {5, 6, 3, 1, 1}}, 0, [&] { return screen.ShakeFrames == 65535 && screen.ShakeMode == 1; }},
        {{cmShake, 0, {0, 0, 0, 1, 2}}, 0, [&] { return screen.ShakeFrames == 0; }},
        // The pan waits for the frames the camera still has to go, however few.
        {{cmPan, 0, {2, 1, 2, 4, 1}}, 16,
         [&] { return Party->CameraTargetX == TQengParty::CameraX - 512 && Party->PanSpeed == 32; }},
        {{cmPan, 0, {3, 0, 0, 6, 1}}, 4,
         [&] { return Party->CameraTargetX == TQengParty::CameraX && Party->PanSpeed == 128; },
         [&] { Party->CameraOffsetX = TQengParty::CameraX - 512; }},
        {{cmPan, 0, {2, 0, 1, 1, 0}}, 0,
         [&] { return Party->CameraTargetY == TQengParty::CameraY + 256 && Party->PanSpeed == 4; }},
        {{cmPan, 0, {0}}, 0, [&] { return !Party->CameraFollows; }},
        {{cmPan, 0, {1}}, 0, [&] { return Party->CameraFollows; }},
        {{cmWeather, 0, {2, 1}}, 0, [&] { return screen.WeatherType == 2 && screen.WeatherStrength == 1; }},
        {{cmMapAnimation, 0, {1, 10005, 1, 0}}, 2 * TQenAnimationItem::FreshFrames,
         [&] { return screen.AnimationRunning && screen.AnimationTargetId == 7; }},
        {{cmMapAnimation, 0, {1, 10001, 0, 1}}, 0,
         [&] { return screen.AnimationTargetId == 10001 && screen.AnimationWholeScreen; }},
        {{cmHeroTransparency, 0, {0}}, 0, [&] { return Party->Hidden; }},
        {{cmHeroTransparency, 0, {1}}, 0, [&] { return !Party->Hidden; }},
        {{cmFlashCharacter, 0, {10001, 31, 10, 0, 20, 2, 1}}, 12,
         [&] { return Party->FlashRed == 31 && Party->FlashFrames == 12; }},
        {{cmFlashCharacter, 0, {10005, 0, 0, 31, 20, 2, 0}}, 0, [] { return Event(7).FlashBlue == 31; }},
        {{cmMoveRoute, 0, {10005, 8, 0, 1, 1, 1}}, 0,
         [] { return Event(7).CustomRouteRunning && Event(7).CustomRoute->Count() == 2 && Event(7).Frequency == 8; }},
        {{cmMoveRoute, 0, {10002, 7, 0, 0, 1}}, 0,
         [&] { return Party->CustomRouteRunning && !GameBoat->CustomRouteRunning; }, [&] { GameParty->Aboard = true; GameParty->VehicleKind = 1; }},
        {{cmMoveRoute, 0, {10003, 7, 0, 0, 1}}, 0, [] { return GameShip->CustomRouteRunning; }},
        {{cmWaitMovement, 0, {}}, 0, [&] { return Scripter.MovementWait; }},
        {{cmStopMovement, 0, {}}, 0,
         [&] { return !Party->CustomRouteRunning && !GameShip->CustomRouteRunning && !Event(7).CustomRouteRunning; },
         [&] { GameParty->Aboard = false; GameParty->VehicleKind = 0; }},

        // Pictures: the bottom transparency only from lines long enough to hold it.
        {{cmShowPicture, 0, {1, 0, 160, 120, 0, 100, 30, 0, 100, 100, 100, 100, 0, 0, 60, 0}, "Pic"}, 0,
         [&] { return picture(1).X == 160 && picture(1).TopTransparency == 30 && picture(1).BottomTransparency == 60; }},
        {{cmShowPicture, 0, {2, 1, 11, 12, 0, 100, 30, 0, 100, 100, 100, 100, 0, 0, 60}, "Pic"}, 0,
         [&] { return picture(2).X == 1 && picture(2).Y == 2 && picture(2).BottomTransparency == 30; }},
        {{cmMovePicture, 0, {1, 0, 10, 20, 0, 150, 40, 0, 100, 100, 100, 100, 0, 0, 5, 1}}, 30,
         [&] { return picture(1).TargetX == 10 && picture(1).TargetBottomTransparency == 40 && picture(1).FramesLeft == 30; }},
        {{cmMovePicture, 0, {1, 0, 10, 20, 0, 150, 40, 0, 100, 100, 100, 100, 0, 0, 5, 0, 70}}, 0,
         [&] { return picture(1).TargetBottomTransparency == 70; }},
        {{cmErasePicture, 0, {2}}, 0, [&] { return picture(2).PictureName.empty() && !picture(1).PictureName.empty(); }},
        // An id from the line outside 1..50 is passed over.
        {{cmShowPicture, 0, {51, 0, 0, 0, 0, 100}, "Pic"}, 0, [] { return true; }},
        {{cmMovePicture, 0, {0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 5, 1}}, 0, [] { return true; }},
        {{cmErasePicture, 0, {-7}}, 0, [&] { return !picture(1).PictureName.empty(); }},

        // Map.
        {{cmChipSet, 0, {2}}, 0, [] { return GameMap->GetChipSetId() == 2; }},
        {{cmPanorama, 0, {1, 0, 1, 3, 0, 2}, "Sky"}, 0,
         [] {
             return GameMap->GetPanoramaName() == "Sky" && GameMap->GetPanoramaHorzLoop() &&
                    !GameMap->GetPanoramaVertLoop() && GameMap->GetPanoramaHorzAutoScroll() &&
                    GameMap->GetPanoramaHorzSpeed() == 3 && GameMap->GetPanoramaVertSpeed() == 2;
         }},
        {{cmEncounterRate, 0, {25}}, 0, [] { return GameMap->GetEncounterSteps() == 25; }},
        {{cmReplaceTile, 0, {1, 5, 7}}, 0, [] { return GameMap->UpperSubstitution[5] == 7; }},

        // Audio.
        {{cmPlayMusic, 0, {300, 80, 100, 50}, "Song"}, 0,
         [&] { return sys.CurrentMusic.Name == "Song" && sys.CurrentMusic.Volume == 80 && MelismaIsPlaying(); }},
        {{cmMemoriseMusic, 0, {}}, 0, [&] { return sys.MemorisedMusic.Name == "Song" && sys.MemorisedMusic.Fade == 300; }},
        {{cmFadeOutMusic, 0, {1000}}, 0, [&] { return sys.MusicStopped; }},
        {{cmPlayMemorisedMusic, 0, {}}, 0,
         [&] { return sys.CurrentMusic.Name == "Song" && sys.CurrentMusic.Fade == 0 && !sys.MusicStopped; }},
        {{cmPlaySound, 0, {90, 100, 50}, "Ping"}, 0, [] { return SoundPlaying(); }},
        {{cmPlaySound, 0, {90, 100, 50}, "(OFF)"}, 0, [] { return !SoundPlaying(); }},
    };
    for (const Row& row : rows) {
        // Most rows have nothing to prepare; their function is empty, and calling it would throw.
        if (row.Before)
            row.Before();
        // The rows have no names, so the code and its numbers are written out to tell in a failure
        // message which one it was.
        std::string line = std::to_string(row.Line.Code);
        for (int32_t p : row.Line.Params)
            line.append(" ").append(std::to_string(p));
        // The wait is taken from the same run that the check then examines. Both are expectations
        // and not assertions, so the table goes on after a failure, but rows that build on the
        // failed one may then fail too.
        EXPECT_EQ(Exec(row.Line), row.Wait) << line;
        EXPECT_TRUE(row.Check()) << line;
    }
}

TEST_F(WorldCommandsTest, TransferFromAParallelEventWaitsForTheFieldAndAnotherMapReleasesNoEvent)
{
    // A parallel event only asks; the field performs the transfer after its update.
    TQengRegularScripter parallel;
    // The fourth number is the direction to face; it travels with the request so that the field
    // can apply it later.
    parallel.Start(7, Script({{cmTransfer, 0, {2, 3, 4, 1}}}));
    EXPECT_TRUE(parallel.ExecuteNext());
    EXPECT_EQ(Links.Field.Requested, (std::array<int32_t, 4>{2, 3, 4, 1}));
    // Still empty: the request has been noted, but nobody has moved yet.
    EXPECT_TRUE(Links.Field.Performed.empty());

    // From the map interpreter it happens at once; on another map the frames belong to no
    // event any more, so ending the page leaves the event of the old map halted.
    struct TMovingField : TTestFieldLink {
        void PerformTransfer() override
        {
            // The base still records the transfer, so the number of transfers can be counted
            // below.
            TTestFieldLink::PerformTransfer();
            // Only the party's place: there is no map file to load.
            GameParty->TQengCharacter::SetPosition(Requested[0], Requested[1], Requested[2]);
        }
    } field;
    // The link is replaced for this test only. The object is local, so the fixture's own link is
    // put back at the end.
    GameLinks().Field = &field;
    // Halted is set by hand as a marker: if the end of the page released event 7, the flag would
    // be cleared.
    Event(7).Halted = true;
    // Two transfers in one page: the first stays on map 1 and must leave the frame with event 7,
    // the second goes to map 2 and must set it to 0.
    Scripter.Start(7, Script({{cmTransfer, 0, {1, 4, 4}}, {cmTransfer, 0, {2, 3, 4}}}));
    ASSERT_TRUE(Scripter.ExecuteNext());
    EXPECT_EQ(Scripter.TopFrame()->EventId, 7) << "the same map";
    ASSERT_TRUE(Scripter.ExecuteNext());
    EXPECT_EQ(field.Performed.size(), 2u);
    EXPECT_EQ(Scripter.TopFrame()->EventId, 0);
    // The third step finds no more lines and ends the page. This is the moment at which a frame
    // that still owned event 7 would release it.
    Scripter.ExecuteNext();
    EXPECT_FALSE(Scripter.IsRunning());
    EXPECT_TRUE(Event(7).Halted);
    GameLinks().Field = &Links.Field;
}

TEST_F(WorldCommandsTest, BoardingWaitsTheMapInterpreterAndTheCarriedVehicleTakesThePartyToAnotherMap)
{
    // The boat in front: the command boards it, and the map interpreter waits for the step.
    GameBoat->SetPosition(1, 3, 5);
    Party->Direction = Party->Facing = dirRight;
    Exec({cmToggleVehicle, 0, {}});
    EXPECT_TRUE(Party->Boarding);
    EXPECT_EQ(Party->VehicleKind, TQengShip::vkBoat);
    // The variable shows whether the interpreter got to run: it stays 0 as long as the frame is
    // held back.
    Scripter.Start(7, Script({SetVar(1, 1)}));
    // This goes through the map's frame routine and not through ExecuteNext as Exec does, because
    // the waiting is decided per frame.
    Scripter.RunMapFrame();
    EXPECT_EQ(Var(1), 0) << "boarding";
    // No field loop moves the party here, so the end of the boarding step is set by hand.
    Party->Boarding = false;
    // So does the airship while it rises.
    Party->Flying = true;
    // The climb counter is above 0 for as long as the airship is rising, and that alone holds the
    // interpreter. Once it is 0, the same script goes on without being started again, although the
    // party is still flying.
    GameAirship->ClimbCounter = 8;
    Scripter.RunMapFrame();
    EXPECT_EQ(Var(1), 0) << "rising";
    GameAirship->ClimbCounter = 0;
    Scripter.RunMapFrame();
    EXPECT_EQ(Var(1), 1);
    Party->Flying = false;

    // Aboard, the boat's new place on another map moves the party there: as after a
    // transfer, the frames belong to no event and the screen lets go of the old map.
    File->SaveToFile(GameFolder + TQenBaseMapUnit::FileNameOf(2));
    Party->Aboard = true;
    // An animation on event 7 and a picture are left showing on the old map, so that their removal
    // by the change of map can be seen.
    GameScreen->ShowAnimation(1, false, 7, false);
    GamePicture->GetPicture(1).Show("Pic", 0, 0, false, 100, 0, 0, 0, 100, 100, 100, 100, 0, 0);
    // The boat, with the numbers taken directly: map 2, cell (3, 4), facing 2, which is right.
    Exec({cmVehiclePosition, 0, {0, 0, 2, 3, 4, 2}});
    EXPECT_TRUE(At(*Party, 2, 3, 4));
    EXPECT_TRUE(At(*GameBoat, 2, 3, 4));
    EXPECT_EQ(Party->Direction, dirRight);
    EXPECT_EQ(Scripter.TopFrame()->EventId, 0) << "event 7 of the new map is another event";
    EXPECT_FALSE(GameScreen->AnimationRunning);
    EXPECT_TRUE(GamePicture->GetPicture(1).PictureName.empty());
    // One more frame after the change has to run without the animation reaching for its target on
    // the old map.
    GameScreen->Update();

    // From a parallel event, one of the map's own, the field performs it as a transfer.
    GameSystem->SetVariable(11, 1);
    GameSystem->SetVariable(12, 6);
    GameSystem->SetVariable(13, 6);
    TQengRegularScripter parallel;
    parallel.Start(7, Script({{cmVehiclePosition, 0, {0, 1, 11, 12, 13}}}));
    EXPECT_TRUE(parallel.ExecuteNext());
    // The line gives no direction, so the request carries 0.
    EXPECT_EQ(Links.Field.Requested, (std::array<int32_t, 4>{1, 6, 6, 0}));
    // The party is still on map 2, since the field has not yet carried out the request.
    EXPECT_TRUE(At(*Party, 2, 3, 4));
    // Not aboard, only the vehicle moves.
    Party->Aboard = false;
    Party->VehicleKind = 0;
    parallel.Start(7, Script({{cmVehiclePosition, 0, {0, 1, 11, 12, 13}}}));
    EXPECT_TRUE(parallel.ExecuteNext());
    EXPECT_TRUE(At(*GameBoat, 1, 6, 6));
    EXPECT_TRUE(At(*Party, 2, 3, 4));
}

TEST_F(WorldCommandsTest, MovieClosesTheWaveOutputAroundItAndReopensItWhateverHappens)
{
    Draw->Initialize("Game");
    // The cursor sound is the one interface sound with a file. One reserved slot after the movie
    // therefore shows that the sounds were loaded again into the reopened output.
    DbSystem->CursorSound().Name = "Ping";
    GameSystem->PreloadInterfaceSounds();
    std::vector<std::string> trace;
    // The host calls this over and over while the movie plays. Only the first call is written
    // down, since an entry beginning with "playing" as the last one blocks the next.
    Host().OnPoll = [&] {
        if (Draw->IsMoviePlaying() && (trace.empty() || trace.back().rfind("playing", 0) != 0))
            trace.push_back(std::string("playing, wave ") + (MelismaInstance->Wave() ? "open" : "closed") + ", music " +
                            (MelismaIsPlaying() ? "on" : "off"));
    };
    // Notes the state once the command has returned or thrown, in the same trace, so one
    // comparison covers both the values and their order.
    const auto after = [&] {
        trace.push_back(std::string("wave ") + (MelismaInstance->Wave() ? "open" : "closed") + ", " +
                        std::to_string(ReservedSlots()) + " interface sound");
        trace.push_back(std::string("music ") + (MelismaIsPlaying() ? "on" : "off") + ", fade " +
                        std::to_string(GameSystem->CurrentMusic.Fade));
    };
    WriteBytes(GameFolder + "Movie/Colors.mpg",
               platform::ReadWholeFile(std::string(SLM_SOURCE_DIR) + "/tests/fixtures/movies/Colors.mpg"));

    // Wave music stops for the movie and starts again from its beginning afterwards.
    TQenMusic song;
    song.Name = "Song";
    // A fade of 500 is given so that the 0 found afterwards shows a new start without fading in.
    song.Fade = 500;
    GameSystem->PlayBgm(song, false);
    Exec({cmMovie, 0, {0, 0, 0, 320, 240}, "Colors"});
    after();
    EXPECT_EQ(trace, (std::vector<std::string>{"playing, wave closed, music off", "wave open, 1 interface sound",
                                               "music on, fade 0"}));
    // The whole movie was shown: the command returns only after its last frame.
    EXPECT_EQ(Host().MovieFrames, 10);

    // A movie that cannot play: the sound comes back all the same, the music stays stopped
    // and the error goes on to the error handler.
    trace.clear();
    try {
        // No such file was written to the game folder, so the failure comes at a point where the
        // sound has already been closed for the movie.
        Exec({cmMovie, 0, {0, 0, 0, 320, 240}, "Missing"});
        ADD_FAILURE() << "the missing movie played";
    } catch (const EDirectShowError& e) {
        // The message joins the trace before the state is noted, which places the error ahead of
        // the check on the sound.
        trace.push_back(e.what());
    }
    after();
    EXPECT_EQ(trace, (std::vector<std::string>{"DirectShow Error(VFW_E_NOT_FOUND)", "wave open, 1 interface sound",
                                               "music off, fade 0"}));
    // The interpreter had moved past the line before the error left it, so going on after the
    // error does not run the movie line again.
    EXPECT_EQ(Scripter.TopFrame()->NextLine, 1) << "the line was taken";
}

}  // namespace
