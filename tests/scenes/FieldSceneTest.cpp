// The field scene on the null platform: the draw order of characters and the tile pass
// above them, transfers with what they keep and drop, chained transfers, the inn's frames
// and the game over, with a command of the map interpreter running it.
#include "scenes/QS_Field.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "../game/GameFixture.h"
#include "../support/TestDisplay.h"
#include "data/QD_ChipSet.h"
#include "data/QD_DataBase.h"
#include "data/QD_Event.h"
#include "data/QD_Map.h"
#include "data/QD_MapLayer.h"
#include "data/QD_MapTree.h"
#include "data/QD_Player.h"
#include "game/QGD_Event.h"
#include "game/QGD_Map.h"
#include "game/QGD_Party.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Picture.h"
#include "game/QGD_Player.h"
#include "game/QGD_SaveData.h"
#include "game/QGD_ScriptCodes.h"
#include "game/QGD_Scripter.h"
#include "game/QGD_Screen.h"
#include "graphics/MultiInput.h"
#include "graphics/TesselDraw.h"
#include "scenes/FormQenGameMain.h"
#include "scenes/QS_MessageWindow.h"

namespace {

// Runs the field scene on two generated maps of 40 by 30 tiles and checks pixels, party position,
// brightness, presented frames and event variables. SetUp writes the pictures and map files,
// points the globals at objects the fixture owns, and then brings the party to (3, 2) on map 1 by
// a transfer, so a test begins on a loaded map. A transfer has two steps: RequestTransfer notes
// the target, and PerformTransfer, called by the test or from Update, carries it out. TearDown
// clears the globals before it frees what they point to.
class FieldSceneTest : public GameFixture, protected TTestDisplay {
protected:
    // The game's input object, not the null platform's devices.
    using TTestDisplay::Input;

    static constexpr int32_t Roof = 10001;  // upper chip 1 at (304, 128) of the chip-set picture

    void SetUp() override
    {
        GameFixture::SetUp();
        StartDisplay();
        // Lower tile 5000 draws red 40, the roof red 90, every character red 200.
        WritePicture("ChipSet/Chips.png", 480, 256, [](int32_t x, int32_t y) -> uint8_t {
            if (x >= 192 && x < 208 && y < 16)
                return 40;
            if (x >= 304 && x < 320 && y >= 128 && y < 144)
                return 90;
            return 0;
        });
        WritePicture("CharSet/Guard.png", 288, 256, [](int32_t, int32_t) { return uint8_t(200); });
        TQenChipSetItem& chips = *DbChipSet->GetOrAddItem(1);
        chips.Picture = "Chips";
        chips.LowerPassage[18] = 0x0F;
        chips.UpperPassage[0] = 0x0F;
        // Element 1 belongs to tile 10001, the roof. 0x1F is 0x0F with bit 0x10 added, and that
        // bit puts the tile above the characters.
        chips.UpperPassage[1] = 0x1F;
        DbPlayer->GetOrAddItem(1)->CharSetName = "Guard";
        DbSystem->SetInitialParty({1});
        for (int32_t id : {1, 2}) {
            TQenMap map(id);
            map.Width = 40;
            map.Height = 30;
            map.ChipSet = 1;
            map.LowerLayer->SetSize(40, 30);
            map.UpperLayer->SetSize(40, 30);
            std::fill(map.LowerLayer->Tiles.begin(), map.LowerLayer->Tiles.end(), uint16_t{5000});
            std::fill(map.UpperLayer->Tiles.begin(), map.UpperLayer->Tiles.end(), uint16_t{10000});
            map.UpperLayer->SetTile(3, 2, Roof);
            map.UpperLayer->SetTile(8, 2, Roof);
            // Saved as files because a transfer loads its map by id.
            map.SaveToFile(GameFolder + TQenBaseMapUnit::FileNameOf(id));
        }
        Tree.GetOrAddItem(1);
        Tree.GetOrAddItem(2);
        MapTree = &Tree;
        // One map object serves the whole test: each transfer to another map refills it, so
        // File->ID tells which map is loaded.
        File = std::make_unique<TQenMap>(0);
        CurrentMap = File.get();
        State = std::make_unique<TQengSaveData>();
        State->Reset();
        Window = std::make_unique<TQenMessageWindow>();
        MessageWindow = Window.get();
        Pool = std::make_unique<TQenMessagePool>();
        MessagePool = Pool.get();
        // The link takes references to the window and the pool, so both are made first.
        Message = std::make_unique<TQenMessageLink>(*Window, *Pool);
        GameLinks().Message = Message.get();
        Scene = std::make_unique<TQenFieldScene>();
        FieldScene = Scene.get();
        GameLinks().Field = Scene.get();
        Scene->RequestTransfer(1, 3, 2, 0);
        Scene->PerformTransfer();
    }
    void TearDown() override
    {
        // A test's poll hook may refer to that test's local variables, which are gone by now.
        Host().OnPoll = nullptr;
        FieldScene = nullptr;
        // The links still name the scene, so they are reset before it is freed.
        ResetGameLinks();
        Scene.reset();
        MessageWindow = nullptr;
        MessagePool = nullptr;
        State.reset();
        CurrentMap = nullptr;
        MapTree = nullptr;
        StopDisplay();
        GameFixture::TearDown();
    }
    uint16_t Pixel(int32_t x, int32_t y) const { return Draw->Board->ScanLine(y)[x]; }

    TQenMapTree Tree;
    std::unique_ptr<TQenMap> File;
    std::unique_ptr<TQengSaveData> State;
    std::unique_ptr<TQenMessageWindow> Window;
    std::unique_ptr<TQenMessagePool> Pool;
    // Declared after the window and the pool it refers to, so it is destroyed before them.
    std::unique_ptr<TQenMessageLink> Message;
    std::unique_ptr<TQenFieldScene> Scene;
};

class TStill : public TQengCharacter {
public:
    using TQengCharacter::TQengCharacter;
    void DecideMove() override {}
};

TEST_F(FieldSceneTest, CharactersAreDrawnByLayerThenYThenThePartyLastThenX)
{
    TStill a(1), b(2), c(3);
    // The qualified call uses the base class's SetPosition even if the party has its own.
    GameParty->TQengCharacter::SetPosition(1, 5, 5);
    struct Case {
        int32_t layer, x, y;
        bool before;  // the event before the party
    };
    // The party is at (5, 5) on layer 1. On that layer y = 4 comes before it and y = 6 after it;
    // at y = 5 it is last, whether the event's x is 9 or 1. A different layer outweighs all this:
    // layer 0 at (9, 9) is before, layer 2 at (0, 0) after.
    const Case cases[] = {{1, 6, 4, true}, {1, 2, 6, false}, {1, 9, 5, true}, {1, 1, 5, true}, {0, 9, 9, true},
        {2, 0, 0, false}};
    for (const Case& k : cases) {
        a.Layer = static_cast<uint8_t>(k.layer);
        a.TQengCharacter::SetPosition(1, k.x, k.y);
        EXPECT_EQ(TQenFieldScene::CompareDrawOrder(&a, GameParty), k.before) << k.layer << " " << k.x << "," << k.y;
        // Swapping the two must swap the answer, or sorting by this comparison would not be well
        // defined.
        EXPECT_EQ(TQenFieldScene::CompareDrawOrder(GameParty, &a), !k.before);
    }
    b.TQengCharacter::SetPosition(1, 2, 5);
    c.TQengCharacter::SetPosition(1, 7, 5);
    EXPECT_TRUE(TQenFieldScene::CompareDrawOrder(&b, &c)) << "the one further left first";
    EXPECT_FALSE(TQenFieldScene::CompareDrawOrder(&c, &b));
}

// The party stands under a roof at (3, 2); another roof at (8, 2) stands alone.
TEST_F(FieldSceneTest, TilesMarkedAboveCoverTheCharacters)
{
    ASSERT_EQ(GameParty->GraphicName, "Guard");
    Scene->Draw();
    // Each sample is the middle of a tile: column 8 gives x = 136, row 2 gives y = 40. Column 6 is
    // bare floor, and the party's column 3 gives x = 56.
    const uint16_t roof = Pixel(8 * 16 + 8, 40);
    const uint16_t floor = Pixel(6 * 16 + 8, 40);
    ASSERT_NE(roof, floor);
    EXPECT_EQ(Pixel(56, 40), roof) << "the roof over the party is drawn after it";
    // y = 24 lies in row 1, one cell above the party's, where no roof tile covers the taller
    // character picture.
    EXPECT_NE(Pixel(56, 24), roof) << "the party's head above the roof cell shows";
    EXPECT_NE(Pixel(56, 24), floor);
    // Without bit 0x10 the roof belongs to the pass below the characters. The next Draw has to see
    // the changed record without a new transfer.
    DbChipSet->FindItem(1)->UpperPassage[1] = 0x0F;
    Scene->Draw();
    EXPECT_NE(Pixel(56, 40), roof) << "a roof not marked above is under the party";
}

TEST_F(FieldSceneTest, ATransferToAnotherMapDropsPicturesAndFlashTheSameMapKeepsThem)
{
    WritePicture("Picture/Box.png", 16, 16, [](int32_t, int32_t) { return uint8_t(3); });
    GamePicture->GetPicture(1).Show("Box", 10, 10, false, 100, 0, 0, false, 100, 100, 100, 100, 0, 0);
    GameScreen->FlashScreen(31, 31, 31, 20, 30, 1);
    // From map 1 to map 1; the last argument, 4, turns the party to the left.
    Scene->RequestTransfer(1, 6, 6, 4);
    Scene->PerformTransfer();
    // The facing is widened to int32_t because the elements of a deduced std::array must share one
    // type.
    EXPECT_EQ((std::array{GameParty->X, GameParty->Y, int32_t{GameParty->Facing}}), (std::array{6, 6, int32_t{dirLeft}}));
    EXPECT_EQ(GamePicture->GetPicture(1).PictureName, "Box") << "the same map keeps the pictures";
    EXPECT_GT(GameScreen->FlashIntensity, 0);

    Scene->RequestTransfer(2, 1, 1, 0);
    Scene->PerformTransfer();
    EXPECT_EQ(File->ID, 2);
    EXPECT_EQ(GameParty->Facing, dirLeft) << "direction 0 keeps the facing";
    EXPECT_EQ(GamePicture->GetPicture(1).PictureName, "");
    EXPECT_EQ(GameScreen->FlashIntensity, 0);
}

TEST_F(FieldSceneTest, ATransferRequestedDuringATransferRunsInTheSameLoopAFrameLater)
{
    Draw->Board->Brightness = 100;
    int requests = 0;
    // Acts at the first poll at which the party is already on map 2 with no request pending, that
    // is, while PerformTransfer has yet to return. The counter keeps it to one request.
    Host().OnPoll = [&] {
        if (FieldScene->TransferPending || GameParty->MapId != 2 || requests > 0)
            return;
        ++requests;
        FieldScene->RequestTransfer(1, 9, 9, 0);
    };
    GameSystem->SetTeleportEraseTransition(20);
    GameSystem->SetTeleportShowTransition(20);
    StartCounting();
    Scene->RequestTransfer(2, 1, 1, 0);
    Scene->PerformTransfer();
    EXPECT_EQ(requests, 1);
    // The single call above served both requests, so the party is back on map 1 and nothing is
    // left for a later Update.
    EXPECT_FALSE(Scene->TransferPending);
    EXPECT_EQ((std::array{GameParty->MapId, GameParty->X, GameParty->Y}), (std::array{1, 9, 9}));
    EXPECT_EQ(File->ID, 1);
    EXPECT_GE(Frames(), 1) << "a frame between the rounds";
}

TEST_F(FieldSceneTest, UpdateFadesInOnceRunsThePartyAndPerformsTheTransfer)
{
    Draw->Board->Brightness = 0;
    // The first Update fades in from 0 to 100 and sets the scene's own SetUp flag, which keeps
    // later updates from fading in again.
    Scene->Update();
    EXPECT_TRUE(Scene->SetUp);
    EXPECT_EQ(Draw->Board->Brightness, 100);
    Input->Direction = 2;
    Scene->Update();
    EXPECT_TRUE(GameParty->IsMoving());
    // The position changes from 2 to 3 as soon as the step begins, while the movement is still
    // being shown.
    EXPECT_EQ(GameParty->Y, 3);
    // Released, so that no further step mixes with the transfer.
    Input->Direction = 0;
    Scene->RequestTransfer(1, 0, 0, 0);
    Scene->Update();
    EXPECT_EQ((std::array{GameParty->X, GameParty->Y}), (std::array{0, 0}));
    // With another scene code set, the next Update fades out instead of running the map.
    GameSystem->SceneCode = scTitle;
    Scene->Update();
    EXPECT_FALSE(Scene->SetUp) << "leaving fades out";
    EXPECT_EQ(Draw->Board->Brightness, 0);
}

TEST_F(FieldSceneTest, TheInnWithoutItsMusicWaitsOneFrameBetweenTheFades)
{
    Draw->Board->Brightness = 100;
    // Counted by the frames presented: the music fade moves the clock on.
    int presents = Host().Presents;
    // The fades are measured by running them once. Out and then in leaves the brightness at 100,
    // where the inn starts too.
    Scene->FadeOut(3);
    const int fadeOut = Host().Presents - presents;
    presents = Host().Presents;
    Scene->FadeIn(3);
    const int fadeIn = Host().Presents - presents;
    TQengPlayerItem& hero = *GamePartyInfo->GetMember(0);
    hero.Hp = 1;
    presents = Host().Presents;
    Scene->RestAtInn();
    // The one frame between the fades is what remains of the wait for music that is not there.
    EXPECT_EQ(Host().Presents - presents, fadeOut + 1 + fadeIn);
    EXPECT_EQ(hero.Hp, hero.GetMaxHp());
    EXPECT_EQ(Draw->Board->Brightness, 100);
}

// A command of the map interpreter kills the party while a message shows: the check runs
// map frames while the window closes, the interpreter sits them out, and its next line
// never runs.
TEST_F(FieldSceneTest, AKilledPartyEndsTheGameFromInsideACommand)
{
    TTestBattleLink battle;
    GameLinks().Battle = &battle;
    Window->Open();
    Window->AddLine("Ouch");
    TQenEventScriptList script;
    TQenEventScriptLine& hp = script.AddLine(cmHp, 0, "");
    // A loss of 99999 is more than the party's HP, so this line kills it.
    hp.SetParamCount(6);
    for (int32_t i = 0; i < 6; ++i)
        hp.SetParam(i, std::array{0, 0, 1, 0, 99999, 1}[static_cast<size_t>(i)]);
    // Would set variable 1 to 5; the variable shows whether the interpreter went on.
    TQenEventScriptLine& set = script.AddLine(cmVariables, 0, "");
    set.SetParamCount(6);
    for (int32_t i = 0; i < 6; ++i)
        set.SetParam(i, std::array{0, 1, 0, 0, 0, 5}[static_cast<size_t>(i)]);
    script.AddLine(0);
    MapScripter->Start(0, script);
    // Executes the first line only. The check for a dead party runs inside this call, together
    // with the frames that close the window.
    EXPECT_TRUE(MapScripter->ExecuteNext());
    EXPECT_EQ(GameSystem->SceneCode, scGameOver);
    EXPECT_FALSE(Window->IsVisible());
    EXPECT_EQ(GameSystem->GetVariable(1), 0);
    ASSERT_TRUE(MapScripter->IsRunning());
    EXPECT_EQ(MapScripter->TopFrame()->NextLine, 1);
    // The battle link is a local of this test and ends before TearDown runs, so the links must let
    // go of it here.
    ResetGameLinks();
}

}  // namespace

namespace {

// One field frame runs the parallel common events, then the map's characters, then the
// map interpreter: a common event copies variable 3 into 1, a parallel map event adds one
// to variable 3, and an auto-start event copies it into 2 within the same frame.
TEST_F(FieldSceneTest, AFrameRunsCommonEventsThenCharactersThenTheMapInterpreter)
{
    // Adds one variable command and the closing line with code 0, which makes the list a complete
    // script.
    auto line = [](TQenEventScriptList& list, std::vector<int32_t> params) {
        TQenEventScriptLine& l = list.AddLine(cmVariables, 0, "");
        l.SetParamCount(static_cast<int32_t>(params.size()));
        for (size_t i = 0; i < params.size(); ++i)
            l.SetParam(static_cast<int32_t>(i), params[i]);
        list.AddLine(0);
    };
    TQenCommonEventItem& common = *DbCommonEvent->GetOrAddItem(1);
    common.Trigger = TQenCommonEventItem::Parallel;
    common.Lines.Clear();
    line(common.Lines, {0, 1, 0, 0, 1, 3});  // var 1 := var 3
    // Overwrites the file of map 2 from SetUp with one that has the two events; the transfer below
    // reads it.
    TQenMap map(2);
    map.Width = 40;
    map.Height = 30;
    map.ChipSet = 1;
    map.LowerLayer->SetSize(40, 30);
    map.UpperLayer->SetSize(40, 30);
    std::fill(map.LowerLayer->Tiles.begin(), map.LowerLayer->Tiles.end(), uint16_t{5000});
    std::fill(map.UpperLayer->Tiles.begin(), map.UpperLayer->Tiles.end(), uint16_t{10000});
    for (int32_t id : {1, 2}) {
        TQenEventItem& e = *map.Events->GetOrAddItem(id);
        e.X = id;
        e.Y = 9;
        TQenEventPageItem& page = *e.Pages->GetOrAddItem(1);
        page.Trigger = id == 1 ? TQengEventItem::trgParallel : TQengEventItem::trgAutoStart;
        page.Lines.Clear();
        if (id == 1)
            line(page.Lines, {0, 3, 0, 1, 0, 1});  // var 3 += 1
        else
            line(page.Lines, {0, 2, 0, 0, 1, 3});  // var 2 := var 3
    }
    map.SaveToFile(GameFolder + TQenBaseMapUnit::FileNameOf(2));
    // All variables go back to 0, so the values below count only what the transfer and one frame
    // did.
    State->Reset();
    Scene->RequestTransfer(2, 5, 5, 0);
    Scene->PerformTransfer();
    GameSystem->SceneCode = scField;
    // The transfer itself updates the events once: the parallel ones have run a pass and
    // the auto-start one asked to start.
    ASSERT_EQ((std::array{GameSystem->GetVariable(1), GameSystem->GetVariable(3), GameSystem->GetVariable(2)}),
        (std::array{0, 1, 0}));

    // Variable 1 takes the old 1, variable 3 rises to 2, and variable 2 copies that 2. With the
    // common event after the map event, variable 1 would be 2; with the interpreter before the
    // characters, variable 2 would be 1.
    Scene->Update();
    EXPECT_EQ(GameSystem->GetVariable(1), 1) << "the common event ran before the map event";
    EXPECT_EQ(GameSystem->GetVariable(3), 2);
    EXPECT_EQ(GameSystem->GetVariable(2), 2) << "the map interpreter ran after the events' update";
}

}  // namespace
