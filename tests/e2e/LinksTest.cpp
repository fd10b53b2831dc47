// The links between parts as the main form sets them up: which parts are still missing,
// and each connection working on the objects the program itself creates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/GameFiles.h"
#include "../support/NullPlatform.h"
#include "audio/AudioMelisma.h"
#include "audio/Melisma.h"
#include "data/QD_ChipSet.h"
#include "data/QD_DataBase.h"
#include "data/QD_Event.h"
#include "data/QD_Map.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Monster.h"
#include "data/QD_Player.h"
#include "data/QD_System.h"
#include "data/QD_Vocabulary.h"
#include "game/QGD_Character.h"
#include "game/QGD_Event.h"
#include "game/QGD_Links.h"
#include "game/QGD_Map.h"
#include "game/QGD_Monster.h"
#include "game/QGD_Panorama.h"
#include "game/QGD_Party.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Picture.h"
#include "game/QGD_Player.h"
#include "game/QGD_Screen.h"
#include "game/QGD_ScriptCodes.h"
#include "game/QGD_ScriptTable.h"
#include "game/QGD_Scripter.h"
#include "game/QGD_System.h"
#include "graphics/GR_System.h"
#include "graphics/MultiInput.h"
#include "graphics/TesselBitmap.h"
#include "graphics/TesselPng.h"
#include "graphics/TesselSheet.h"
#include "platform/Keys.h"
#include "scenes/FormQenGameMain.h"
#include "scenes/QS_Battle.h"
#include "scenes/QS_Debug.h"
#include "scenes/QS_Field.h"
#include "scenes/QS_GameOver.h"
#include "scenes/QS_Menu.h"
#include "scenes/QS_MessageWindow.h"
#include "scenes/QS_Name.h"
#include "scenes/QS_SaveFile.h"
#include "scenes/QS_Shop.h"
#include "scenes/QS_Title.h"
#include "scenes/QS_Window.h"

namespace {

// The null links with the one answer a test needs from a part that is not built.
class TGaugesOn : public TQengNullBattleLink {
public:
    bool EnemyGaugesEnabled() const override { return true; }
    int32_t Condition() const override { return 0; }
    int32_t Formation() const override { return 0; }
    int32_t TerrainId() const override { return 0; }
    bool FirstStrike() const override { return false; }
};

void AddLine(TQenEventScriptList& list, int32_t code, std::vector<int32_t> params)
{
    TQenEventScriptLine& line = list.AddLine(code, 0, "");
    line.SetParamCount(static_cast<int32_t>(params.size()));
    for (size_t i = 0; i < params.size(); ++i)
        line.SetParam(static_cast<int32_t>(i), params[i]);
}

// Variable v := value, as the editor writes it.
void SetVariable(TQenEventScriptList& list, int32_t v, int32_t value)
{
    AddLine(list, cmVariables, {0, v, 0, 0, 0, value});
}

class LinksTest : public NullPlatformTest {
protected:
    void SetUp() override
    {
        NullPlatformTest::SetUp();
        const std::string game = Root + "/game/";
        WriteFile(game + "SLM_RT.ini", "[SLM_RT]\nFullPackageFlag=1\n");
        WriteFreshMapTree(game + "SLM_RT.qmt");
        WriteDataBase(game + "SLM_RT.qdb");
        WriteMap(game);
        WritePng(game + "Panorama/Sky.png", 640, 240);
        WritePng(game + "Picture/Box.png", 16, 16);
        Form = std::make_unique<TFormQenGameMain>(std::vector<std::string>{"TestPlay", "", "Window"});
        Form->FormCreate();
        Form->FormShow();
    }
    void TearDown() override
    {
        Form.reset();
        NullPlatformTest::TearDown();
    }

    // Actor 1 in the party; common event 1 starts by itself once switch 2 is on and sets
    // variable 3; monster 1 attacks only while switch 5 is on; the currency is "G".
    static void WriteDataBase(const std::string& path)
    {
        TQenDataBase db;
        db.Player->GetOrAddItem(1)->Name = "Aria";
        DbSystem->SetInitialParty({1});
        TQenCommonEventItem& common = *DbCommonEvent->GetOrAddItem(1);
        common.Trigger = TQenCommonEventItem::AutoStart;
        common.NeedsSwitch = true;
        common.SwitchID = 2;
        common.Lines.Clear();
        SetVariable(common.Lines, 3, 7);
        common.Lines.AddLine(0);
        TQenMonsterItem& monster = *DbMonster->GetOrAddItem(1);
        monster.Actions.Clear();
        TQenMonsterActItem& attack = *monster.Actions.AppendItem();
        attack.Kind = 0;
        attack.BasicAction = TQengUnitActItem::baAttack;
        attack.ConditionType = 1;
        attack.ConditionSwitch = 5;
        attack.Rating = 5;
        DbMonGroup->GetOrAddItem(1)->Members->AppendItem()->MonsterID = 1;
        *DbVocabulary->TermField(95) = "G";
        for (int32_t id = 1; id <= 20; ++id) {
            DbSwitch->GetOrAddItem(id);
            DbVariable->GetOrAddItem(id);
        }
        TMemoryStream bytes;
        db.SaveToStream(bytes);
        bytes.SaveToFile(path);
    }
    // Map 1, 40x30, a looping panorama, and event 1 with a parallel page that adds one to
    // variable 1 each pass.
    static void WriteMap(const std::string& game)
    {
        TQenMap map(1);
        map.Width = 40;
        map.Height = 30;
        map.LowerLayer->SetSize(40, 30);
        map.UpperLayer->SetSize(40, 30);
        map.ChipSet = 1;
        map.PanoramaUsed = true;
        map.PanoramaName = "Sky";
        map.PanoramaLoopX = true;
        TQenEventItem& e = *map.Events->GetOrAddItem(1);
        e.X = 3;
        e.Y = 3;
        TQenEventPageItem& page = *e.Pages->GetOrAddItem(1);
        page.Trigger = TQengEventItem::trgParallel;
        page.Lines.Clear();
        AddLine(page.Lines, cmVariables, {0, 1, 0, 1, 0, 1});
        page.Lines.AddLine(0);
        // Event 2 shows only while switch 9 is on.
        TQenEventItem& shown = *map.Events->GetOrAddItem(2);
        shown.X = 5;
        shown.Y = 5;
        TQenEventPageItem& whenOn = *shown.Pages->GetOrAddItem(1);
        whenOn.Condition->Flags = TQenEventCondition::cndSwitchA;
        whenOn.Condition->SwitchA = 9;
        map.SaveToFile(game + TQenBaseMapUnit::FileNameOf(1));
    }
    static void WritePng(const std::string& path, int32_t width, int32_t height)
    {
        TBitmap bitmap;
        bitmap.SetFormat(pf8bit, width, height);
        for (size_t i = 0; i < bitmap.Pixels.size(); ++i)
            bitmap.Pixels[i] = static_cast<uint8_t>(1 + i % 7);
        TMemoryStream stream;
        SavePngToStream(bitmap, stream);
        WriteFile(path, std::string(stream.Vector().begin(), stream.Vector().end()));
    }
    // The party transferred to map 1 at (10, 8).
    void EnterMap() { GameParty->SetPosition(1, 10, 8); }

    std::unique_ptr<TFormQenGameMain> Form;
    TGaugesOn Gauges;
};

// The main form installs every link whose part exists; the rest are the null links, which
// say "not built" instead of answering. Each later part takes its entry off these lists.
TEST_F(LinksTest, AfterFormShowOnlyThePartsNotBuiltAreMissing)
{
    EXPECT_EQ(NullGameLinks(), std::vector<std::string>{});
    EXPECT_EQ(GameLinks().Field, FieldScene);
    EXPECT_EQ(GameLinks().Battle, BattleScene);
    EXPECT_NE(dynamic_cast<TQenMessageLink*>(GameLinks().Message), nullptr);

    // Every scene slot holds its own scene.
    EXPECT_NE(dynamic_cast<TQenFieldScene*>(Scenes[scField]), nullptr);
    EXPECT_NE(dynamic_cast<TQenMenuScene*>(Scenes[scMenu]), nullptr);
    EXPECT_NE(dynamic_cast<TQenBattleScene*>(Scenes[scBattle]), nullptr);
    EXPECT_NE(dynamic_cast<TQenShopScene*>(Scenes[scShop]), nullptr);
    EXPECT_NE(dynamic_cast<TQenNameScene*>(Scenes[scName]), nullptr);
    EXPECT_NE(dynamic_cast<TQenSaveFileScene*>(Scenes[scSaveFile]), nullptr);
    EXPECT_NE(dynamic_cast<TQenTitleScene*>(Scenes[scTitle]), nullptr);
    EXPECT_NE(dynamic_cast<TQenGameOverScene*>(Scenes[scGameOver]), nullptr);
    EXPECT_NE(dynamic_cast<TQenDebugScene*>(Scenes[scDebug]), nullptr);

    // Every event command has its handler.
    EXPECT_EQ(UnbuiltCommandCodes(), std::vector<int32_t>{});

    // A null link says "not built" instead of answering.
    EXPECT_THROW(TQengNullFieldLink().CheckGameOver(), ENotBuilt);
}

TEST_F(LinksTest, AParallelMapEventRunsItsScript)
{
    EnterMap();
    TQengEventItem& event = *GameMap->Events->FindById(1);
    for (int frame = 0; frame < 3; ++frame) {
        event.UpdatedThisFrame = false;
        event.Update();
    }
    EXPECT_EQ(GameSystem->GetVariable(1), 3) << "one pass a frame";
}

TEST_F(LinksTest, AnAutoStartCommonEventStartsWhenItsSwitchIsOn)
{
    EnterMap();
    GameLinks().Battle = &Gauges;
    MapScripter->RunMapFrame();
    EXPECT_EQ(GameSystem->GetVariable(3), 0);
    GameSystem->SetSwitch(2, 1);
    MapScripter->RunMapFrame();
    EXPECT_EQ(GameSystem->GetVariable(3), 7);
}

TEST_F(LinksTest, APooledLevelUpMessageShows)
{
    EnterMap();
    GameLinks().Battle = &Gauges;
    GamePlayer->GetActor(1)->GainExp(5000, true);
    ASSERT_GT(GamePlayer->GetActor(1)->GetLevel(), 1);
    EXPECT_GT(MessagePool->Count(), 0);
    MapScripter->RunMapFrame();
    EXPECT_TRUE(MessageWindow->IsVisible());
    ASSERT_FALSE(MessageWindow->Lines.empty());
    EXPECT_EQ(MessageWindow->Lines[0].rfind("Aria ", 0), 0u) << MessageWindow->Lines[0];
    EXPECT_TRUE(MapScripter->MessageWait);
}

// In test play the debug scene turns switch 9 on and sets variable 9 to 11, and the field
// it returns to sees both: the event that needs the switch has its page.
TEST_F(LinksTest, TheDebugSceneChangesASwitchAndAVariableThatTheFieldSees)
{
    EnterMap();
    TQengEventItem& shown = *GameMap->Events->FindById(2);
    ASSERT_EQ(shown.CurrentPage, nullptr);
    GameSystem->SceneCode = scDebug;
    auto frame = [this](std::initializer_list<uint32_t> keys) {
        for (uint32_t key : keys)
            Host().SetKey(key, true);
        GameInput->Update();
        Scenes[scDebug]->Update();
        for (uint32_t key : keys)
            Host().SetKey(key, false);
        GameInput->Update();
    };
    frame({});
    frame({vk::Return});
    for (int i = 0; i < 8; ++i)
        frame({vk::Down});
    frame({vk::Return});
    EXPECT_EQ(GameSystem->GetSwitch(9), 1);
    frame({vk::Escape});
    frame({vk::Right});  // the only page of switches: on to the variables
    frame({vk::Return});
    frame({vk::Return});  // variable 9, the right window's cursor kept
    frame({vk::Up});
    frame({vk::Left});
    frame({vk::Up});
    frame({vk::Return});
    EXPECT_EQ(GameSystem->GetVariable(9), 11);
    frame({vk::Escape});
    frame({vk::Escape});
    EXPECT_EQ(GameSystem->SceneCode, scField);
    EXPECT_NE(shown.CurrentPage, nullptr);
}

// Scrolling right by d (1/16 pixel): a looping panorama by d in its 1/32-pixel offset, a
// picture that moves with the map by d/16 pixels to the left, the weather by d.
TEST_F(LinksTest, ScrollingMovesThePanoramaAPictureAndTheWeather)
{
    EnterMap();
    ASSERT_EQ(GamePanorama->Name, "Sky");
    ASSERT_GT(GamePanorama->Width, 0) << "the map load loads the panorama";
    TQengPictureItem& picture = GamePicture->GetPicture(1);
    picture.Show("Box", 100, 50, true, 100, 0, 0, false, 100, 100, 100, 100, 0, 0);
    TQengPictureItem& still = GamePicture->GetPicture(2);
    still.Show("Box", 100, 50, false, 100, 0, 0, false, 100, 100, 100, 100, 0, 0);
    const int32_t offset = GamePanorama->OffsetX;
    const int32_t weather = GameScreen->WeatherX;
    ASSERT_TRUE(GameMap->ScrollRight(64));
    EXPECT_EQ(GamePanorama->OffsetX, offset + 64);
    EXPECT_DOUBLE_EQ(picture.X, 96);
    EXPECT_DOUBLE_EQ(still.X, 100);
    EXPECT_EQ(GameScreen->WeatherX, (weather - 64 + 5120) % 5120);
}

TEST_F(LinksTest, AnEnemySwitchConditionHolds)
{
    GameLinks().Battle = &Gauges;
    BattleMonsters->SetupTroop(1);
    TQengMonsterItem& enemy = *BattleMonsters->GetMonster(0);
    enemy.DecideAction();
    EXPECT_EQ(enemy.Action->Kind, TQengUnitActItem::akNone);
    GameSystem->SetSwitch(5, 1);
    enemy.DecideAction();
    EXPECT_EQ(enemy.Action->Kind, TQengUnitActItem::akBasic);
    EXPECT_EQ(enemy.Action->Basic, TQengUnitActItem::baAttack);
}

// The gold window draws the party's gold and the database's currency word: the amount's
// digits and the word both change what the window shows.
TEST_F(LinksTest, TheGoldWindowShowsThePartysGoldWithTheCurrencyWord)
{
    // The game has no system picture: give the text colours a pattern to draw with.
    TTesselSheet& skin = SystemGraphic->SystemSheet;
    skin.SetSize(160, 80);
    for (int32_t y = 48; y < 80; ++y)
        for (int32_t x = 0; x < 160; ++x)
            skin.ScanLine(y)[x] = 77;
    auto draw = [](int32_t gold, const std::string& word) {
        GamePartyInfo->Gold = gold;
        *DbVocabulary->TermField(95) = word;
        TQenGoldWindow w;
        w.Setup(0, 0, 96, 32, true);
        for (int f = 0; f < 8; ++f)
            w.Update();
        std::vector<uint8_t> pixels;
        for (int32_t y = 0; y < w.Surface.Height; ++y)
            pixels.insert(pixels.end(), w.Surface.ScanLine(y), w.Surface.ScanLine(y) + w.Surface.Width);
        return pixels;
    };
    const auto withGold = draw(4321, "G");
    EXPECT_NE(withGold, draw(0, "G")) << "the amount is drawn";
    EXPECT_NE(withGold, draw(4321, "")) << "the currency word is drawn";
}

// The event command opens the main menu in the form's own menu scene; cancel there hands
// back to the field.
TEST_F(LinksTest, TheMainMenuCommandOpensTheMenuAndCancelReturnsToTheField)
{
    TQenEventScriptList list;
    AddLine(list, cmMainMenu, {});
    list.AddLine(0);
    TQengScripter script;
    script.Start(0, list);
    GameSystem->SceneCode = scField;
    script.ExecuteNext();
    ASSERT_EQ(GameSystem->SceneCode, scMenu);
    Scenes[scMenu]->Update();
    EXPECT_EQ(GameDraw->Board->Brightness, 100);
    Host().SetKey(vk::Escape, true);
    GameInput->Update();
    Scenes[scMenu]->Update();
    EXPECT_EQ(GameSystem->SceneCode, scField);
}

// A movie that cannot play ends the program through the error box like any other error,
// with the wave output given back first.
TEST_F(LinksTest, AMovieThatCannotPlayEndsTheProgramThroughTheErrorBox)
{
    TQenEventScriptList list;
    TQenEventScriptLine& movie = list.AddLine(cmMovie, 0, "Missing");
    movie.SetParamCount(5);
    movie.SetParam(3, 320);
    movie.SetParam(4, 240);
    list.AddLine(0);
    TQengScripter script;
    script.Start(0, list);
    GameDraw->OnMain = [&] { script.ExecuteNext(); };
    platform::Services().Application->Run();
    ASSERT_EQ(Boxes().Boxes.size(), 1u);
    EXPECT_EQ(Boxes().Boxes[0].Text, "DirectShow Error(VFW_E_NOT_FOUND)");
    EXPECT_EQ(Boxes().Boxes[0].Icon, platform::TMessageIcon::Error);
    EXPECT_TRUE(platform::Services().Application->Terminated());
    EXPECT_NE(MelismaInstance->Wave(), nullptr);
}

}  // namespace
