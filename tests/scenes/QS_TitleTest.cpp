#include "scenes/QS_Title.h"

#include <functional>

#include <gtest/gtest.h>

#include <vector>

#include "../support/TestLinks.h"
#include "SceneFixture.h"
#include "audio/AudioWriters.h"
#include "audio/Melisma.h"
#include "data/QD_DataBase.h"
#include "data/QD_MapTree.h"
#include "data/QD_Vocabulary.h"
#include "data/Stream.h"
#include "data/StreamUtils.h"
#include "game/QGD_SaveData.h"
#include "graphics/TesselBitmap.h"
#include "graphics/TesselPng.h"
#include "platform/Audio.h"
#include "platform/Files.h"
#include "platform/Keys.h"
#include "scenes/QS_GameOver.h"

namespace {

class TitleTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        ASSERT_EQ(MelismaCreate(), -1);
        ASSERT_EQ(MelismaOpenWave(), -1);
        Data = std::make_unique<TQenDataBase>();
        *DbVocabulary->TermField(114) = "Start";
        *DbVocabulary->TermField(115) = "Resume the story";
        *DbVocabulary->TermField(117) = "End";
        DbSystem->GetSound(TQenSystem::sndBuzzer).Name = "Buzzer";
        DbSystem->GetSound(TQenSystem::sndDecision).Name = "Decision";
        SavedLogo = LogoPending;
        SavedShow = ShowTitleScreen;
        LogoPending = false;
        ShowTitleScreen = false;
        State = std::make_unique<TQengSaveData>();
        GameSaveData = State.get();
    }
    // A save file of the slot holding only its summary, saved at the time given.
    static void WriteSaveSummary(int32_t slot, double time)
    {
        TQengSaveHeader header;
        header.SaveTime = time;
        TMemoryStream body;
        header.SaveToStream(body);
        TMemoryStream file;
        WriteString(file, "QenSaveData");
        WriteVarInt(file, 100, false);
        WriteVarInt(file, static_cast<uint32_t>(body.Size()), false);
        file.WriteBuffer(body.Vector().data(), body.Size());
        platform::WriteWholeFile(TQengSaveData::GetSaveFileName(slot), file.Vector());
    }
    class TSaveModeLink : public TQengNullSaveSceneLink {
    public:
        void SetSaveMode(bool save) override { Mode = save; }
        int Mode = -1;
    };
    std::unique_ptr<TQengSaveData> State;
    TTestLinks Links;
    void TearDown() override
    {
        LogoPending = SavedLogo;
        ShowTitleScreen = SavedShow;
        GameSaveData = nullptr;
        State.reset();
        Data.reset();
        MelismaFree();
        SceneFixture::TearDown();
    }
    // A 320x240 picture of one colour index, red of that index in the palette.
    void WritePicture(const std::string& relative, uint8_t index)
    {
        TBitmap bitmap;
        bitmap.SetFormat(pf8bit, 320, 240);
        std::fill(bitmap.Pixels.begin(), bitmap.Pixels.end(), index);
        for (int i = 0; i < 256; ++i)
            bitmap.Palette[i] = {0, 0, static_cast<uint8_t>(i), 0};
        TMemoryStream stream;
        SavePngToStream(bitmap, stream);
        std::filesystem::create_directories(std::filesystem::path(GameFolder + relative).parent_path());
        platform::WriteWholeFile(GameFolder + relative, stream.Vector());
    }
    // One main-loop frame with the decision key held or not.
    void Frame(TQenScene& scene, bool decision)
    {
        Host().SetKey(vk::Return, decision);
        GameInput->Update();
        scene.Update();
    }

    std::unique_ptr<TQenDataBase> Data;
    bool SavedLogo = false;
    bool SavedShow = true;
};

// The window is as wide as the longest command word; with the title screen it stands
// low and opens animated on the first entry, without it higher and at once; a later entry
// puts the cursor on continue.
TEST_F(TitleTest, WindowPlaceAnimationAndCursorFollowTheTitleScreenAndTheEntry)
{
    struct Case {
        bool show, first;
        int32_t y;
        bool openAtOnce;
        int32_t cursor;
    };
    const Case cases[] = {
        {true, true, 148, false, 0},
        {true, false, 148, true, 1},
        {false, true, 88, true, 0},
        {false, false, 88, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "show " << c.show << " first " << c.first);
        ShowTitleScreen = c.show;
        TQenTitleScene title;
        title.FirstEntry = c.first;
        title.Setup();
        EXPECT_EQ(title.CommandWindow.X, 160 - (6 * 16 + 16) / 2);
        EXPECT_EQ(title.CommandWindow.Width, 6 * 16 + 16);
        EXPECT_EQ(title.CommandWindow.Y, c.y);
        EXPECT_EQ(title.CommandWindow.Height, 64);
        EXPECT_EQ(title.CommandWindow.IsOpen(), c.openAtOnce);
        EXPECT_EQ(title.CommandWindow.CursorIndex, c.cursor);
        EXPECT_EQ(GameDraw->Board->Brightness, 100);
    }
}

// The logo shows once per run: 10 frames, a fade in, 20 frames, up to 60 more unless
// decision is held, and a fade out; the second entry shows none.
TEST_F(TitleTest, LogoShowsOnceAndHeldDecisionCutsItsSecondPartShort)
{
    int frames[2] = {};
    for (bool held : {false, true}) {
        LogoPending = true;
        TQenTitleScene title;
        Host().SetKey(vk::Return, held);
        StartCounting();
        title.Setup();
        frames[held] = Frames();
        EXPECT_FALSE(LogoPending);
        Host().SetKey(vk::Return, false);
        title.Leave();
        StartCounting();
        title.Setup();
        EXPECT_EQ(Frames(), 5) << "a later entry fades in at once, without the logo";
    }
    // From the logo's own timing reset: 20 + 60 + 10 (fade out) + 5 (the window's fade in).
    EXPECT_EQ(frames[0], 95);
    EXPECT_EQ(frames[1], 35);
}

// Without a saved game, continue answers with the buzzer and stays; with one, it leaves
// for the load screen, and the title is entered again with the cursor on continue.
TEST_F(TitleTest, ContinueNeedsASavedGame)
{
    WriteWave("Buzzer");  // the decision sound has no file: every play is the buzzer's
    TQenTitleScene title;
    GameSystem->SceneCode = scTitle;
    Frame(title, false);
    title.CommandWindow.SetCursor(1);
    const size_t before = Plays();
    Frame(title, true);
    EXPECT_EQ(Plays(), before + 1);
    EXPECT_EQ(GameSystem->SceneCode, scTitle);
    EXPECT_TRUE(title.SetupDone);

    // A summary without a save time counts as no game.
    WriteSaveSummary(2, 0);
    TQenTitleScene stillNone;
    Frame(stillNone, false);
    EXPECT_FALSE(stillNone.ContinueEnabled);
    WriteSaveSummary(9, 46000.5);
    TSaveModeLink saveScene;
    GameLinks().SaveScene = &saveScene;
    TQenTitleScene second;
    Frame(second, false);
    EXPECT_TRUE(second.ContinueEnabled);
    second.CommandWindow.SetCursor(1);
    const size_t plays = Plays();
    Frame(second, true);
    EXPECT_EQ(Plays(), plays);
    EXPECT_EQ(GameSystem->SceneCode, scSaveFile);
    EXPECT_EQ(saveScene.Mode, 0);
    EXPECT_FALSE(second.SetupDone);
    EXPECT_FALSE(second.FirstEntry);

    GameSystem->SceneCode = scTitle;
    Frame(second, false);
    EXPECT_EQ(second.CommandWindow.CursorIndex, 1);
}

// A new game leaves for the field with the party at the start position; a map tree
// without a start position raises the system's message.
TEST_F(TitleTest, NewGameTransfersThePartyToTheStartPosition)
{
    TQenMapTree tree;
    MapTree = &tree;
    TQenScene field;
    Scenes[scField] = &field;
    TQengSaveData& save = *State;

    EXPECT_THROW(
        try { save.NewGame(); } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Vous devez définir une position de départ pour votre équipe.");
            throw;
        },
        Exception);
    EXPECT_TRUE(Links.Field.Performed.empty());

    tree.StartPositions->Starts[0] = {4, 7, 9};
    {
        TQenTitleScene title;
        GameSystem->SceneCode = scTitle;
        Frame(title, false);
        Frame(title, true);
        EXPECT_EQ(GameSystem->SceneCode, scField);
        ASSERT_EQ(Links.Field.Performed.size(), 1u);
        EXPECT_EQ(Links.Field.Performed[0], (std::array<int32_t, 4>{4, 7, 9, 0}));
        EXPECT_EQ(GameDraw->Board->Brightness, 100);
    }
    Scenes[scField] = nullptr;
    MapTree = nullptr;
}

// The title picture is drawn only with the title screen on.
TEST_F(TitleTest, TitlePictureOnlyWithTheTitleScreen)
{
    DbSystem->TitleName = "Dawn";
    WritePicture("Title/Dawn.png", 248);
    for (bool show : {true, false}) {
        ShowTitleScreen = show;
        TQenTitleScene title;
        title.Setup();
        EXPECT_EQ(title.Picture.Width, 320);
        title.Draw();
        // Over the black of no system graphic.
        EXPECT_EQ(GameDraw->Board->Bits()[0] != 0, show);
    }
}

// A damaged title or game-over picture raises the loader's error; a scene without a
// picture name shows none.
TEST_F(TitleTest, DamagedTitleAndGameOverPicturesRaise)
{
    const struct {
        const char* file;
        std::function<void()> setup;
    } cases[] = {
        {"Title/Dawn.png", [] { TQenTitleScene().Setup(); }},
        {"GameOver/Dawn.png", [] { TQenGameOverScene().Setup(); }},
    };
    for (const auto& c : cases) {
        DbSystem->TitleName = DbSystem->GameOverName = "";
        EXPECT_NO_THROW(c.setup()) << c.file;
        DbSystem->TitleName = DbSystem->GameOverName = "Dawn";
        WritePicture(c.file, 7);
        std::vector<uint8_t> bytes = platform::ReadWholeFile(GameFolder + c.file);
        bytes[11] = 0x20;  // an IHDR longer than 13 bytes
        platform::WriteWholeFile(GameFolder + c.file, bytes);
        try {
            c.setup();
            ADD_FAILURE() << c.file << " loaded";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Image PNG invalide") << c.file;
        }
        std::filesystem::remove(GameFolder + c.file);
    }
}

// The game-over picture fades in over 100 frames, a decision held through the fade does
// nothing, and a new press fades out and resets the game.
TEST_F(TitleTest, GameOverWaitsForAFreshPressThenResetsTheGame)
{
    DbSystem->GameOverName = "Fallen";
    WritePicture("GameOver/Fallen.png", 200);
    TQenGameOverScene over;
    GameDraw->Board->Brightness = 0;  // whoever switches here has erased the screen
    StartCounting();
    Frame(over, true);
    EXPECT_EQ(Frames(), 100);
    EXPECT_TRUE(over.SetupDone);
    over.Draw();
    EXPECT_NE(GameDraw->Board->Bits()[0], 0);
    Frame(over, true);
    Frame(over, false);
    EXPECT_TRUE(over.SetupDone);
    EXPECT_THROW(Frame(over, true), ETesselDrawReset);
    EXPECT_FALSE(over.SetupDone);
    EXPECT_EQ(GameDraw->Board->Brightness, 0);
}

}  // namespace
