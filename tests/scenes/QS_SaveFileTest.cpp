#include "scenes/QS_SaveFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "../support/TestLinks.h"
#include "SceneFixture.h"
#include "audio/AudioWriters.h"
#include "audio/Melisma.h"
#include "data/QD_ChipSet.h"
#include "data/QD_DataBase.h"
#include "data/QD_Map.h"
#include "data/QD_MapLayer.h"
#include "data/QD_Player.h"
#include "data/QD_Vocabulary.h"
#include "data/Stream.h"
#include "game/QGD_Party.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_SaveData.h"
#include "graphics/TesselBitmap.h"
#include "graphics/TesselPng.h"
#include "platform/Audio.h"
#include "platform/Files.h"
#include "platform/Keys.h"

namespace {

// The save/load scene over a game whose party is actor "Aria"; only the buzzer has a
// sound file, so that every play counted is the buzzer's.
class SaveSceneTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        ASSERT_EQ(MelismaCreate(), -1);
        ASSERT_EQ(MelismaOpenWave(), -1);
        Data = std::make_unique<TQenDataBase>();
        *DbVocabulary->TermField(146) = "Save where?";
        *DbVocabulary->TermField(147) = "Load which?";
        *DbVocabulary->TermField(148) = "File";
        DbSystem->GetSound(TQenSystem::sndBuzzer).Name = "Buzzer";
        TQenPlayerItem& aria = *DbPlayer->GetOrAddItem(1);
        aria.Name = "Aria";
        aria.FaceName = "Heroes";
        aria.FaceIndex = 5;
        DbSystem->SetInitialParty({1});
        WriteWave("Buzzer");
        WriteFaces();
        // Map 1, where the saved party stands; loading a game loads it again.
        DbChipSet->GetOrAddItem(1);
        MapFile = std::make_unique<TQenMap>(1);
        MapFile->Width = 20;
        MapFile->Height = 15;
        MapFile->LowerLayer->SetSize(20, 15);
        MapFile->UpperLayer->SetSize(20, 15);
        MapFile->ChipSet = 1;
        MapFile->SaveToFile(GameFolder + TQenBaseMapUnit::FileNameOf(1));
        CurrentMap = MapFile.get();
        State = std::make_unique<TQengSaveData>();
        GameSaveData = State.get();
        State->Reset();
        GameParty->TQengCharacter::SetPosition(1, 2, 2);
        Scene = std::make_unique<TQenSaveFileScene>();
    }
    void TearDown() override
    {
        platform::SetWriteCall(nullptr);
        Scene.reset();
        GameSaveData = nullptr;
        State.reset();
        CurrentMap = nullptr;
        MapFile.reset();
        Data.reset();
        MelismaFree();
        SceneFixture::TearDown();
    }
    // A face set of 4x2 cells, each filled with its own index + 1.
    void WriteFaces()
    {
        TBitmap bitmap;
        bitmap.SetFormat(pf8bit, 192, 96);
        for (int32_t y = 0; y < 96; ++y)
            for (int32_t x = 0; x < 192; ++x)
                bitmap.Pixels[static_cast<size_t>(y * 192 + x)] = static_cast<uint8_t>(1 + x / 48 + 4 * (y / 48));
        TMemoryStream stream;
        SavePngToStream(bitmap, stream);
        std::filesystem::create_directories(GameFolder + "FaceSet");
        platform::WriteWholeFile(GameFolder + "FaceSet/Heroes.png", stream.Vector());
    }
    // The game in play saved into the slot at the given date.
    void SaveAt(int32_t slot, double date)
    {
        Clock().DateTime = date;
        State->SaveGame(slot);
    }
    // One main-loop frame with the key held (0: none); the scene runs while it is the
    // scene in play.
    void Frame(int key = 0)
    {
        for (int k : {vk::Return, vk::Escape, vk::Down, vk::Up})
            Host().SetKey(k, k == key);
        GameInput->Update();
        if (GameSystem->SceneCode == scSaveFile)
            Scene->Update();
    }
    // A press and a release.
    void Press(int key)
    {
        Frame(key);
        Frame();
    }
    void Open(bool save)
    {
        TQenSaveSceneLink link(*Scene);
        link.SetSaveMode(save);
        GameSystem->SceneCode = scSaveFile;
        Frame();
    }

    std::unique_ptr<TQenDataBase> Data;
    std::unique_ptr<TQenMap> MapFile;
    std::unique_ptr<TQengSaveData> State;
    std::unique_ptr<TQenSaveFileScene> Scene;
    TTestLinks Links;
};

// Loading starts on the newest save with two slots above it; each slot shows its summary
// (a face cell by its index, none for a negative index); empty and unreadable slots show
// nothing.
TEST_F(SaveSceneTest, LoadModeStartsOnTheNewestSaveAndShowsEachSummary)
{
    SaveAt(3, 45000.0);
    SaveAt(7, 45001.0);
    GamePlayer->GetActor(1)->FaceName = "Heroes";
    GamePlayer->GetActor(1)->FaceIndex = -3;
    SaveAt(4, 44000.0);
    platform::WriteWholeFile(TQengSaveData::GetSaveFileName(9), {11, 'Q', 'e', 'n'});
    Open(false);
    EXPECT_EQ(Scene->HelpWindow.Text, "Load\1which?");
    EXPECT_EQ(Scene->CursorSlot, 7);
    EXPECT_EQ(Scene->TopSlot, 5);
    for (int32_t slot = 1; slot <= 15; ++slot)
        EXPECT_EQ(Scene->SlotWindows[static_cast<size_t>(slot - 1)].HoldsGame(), slot == 3 || slot == 4 || slot == 7)
            << slot;
    const TQenSaveFileWindow& seven = Scene->SlotWindows[6];
    EXPECT_EQ(seven.Faces[0].ScanLine(0)[0], 6) << "cell 5: column 1 of row 1";
    EXPECT_EQ(seven.Faces[1].ScanLine(0)[0], 0) << "no second member";
    const TQenSaveFileWindow& four = Scene->SlotWindows[3];
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 48; ++x)
            ASSERT_EQ(four.Faces[0].ScanLine(y)[x], 0) << "a negative index copies nothing";
    Scene->Draw();
    EXPECT_EQ(seven.Y, 64 * 2 + 40);
}

// The cursor runs 1 to 15 without wrapping; a step past the third visible slot scrolls the
// list by 64 pixels over 8 frames.
TEST_F(SaveSceneTest, TheCursorStopsAtBothEndsAndScrollsTheList)
{
    Open(false);
    Press(vk::Up);
    EXPECT_EQ(Scene->CursorSlot, 1);
    Press(vk::Down);
    Press(vk::Down);
    EXPECT_EQ(Scene->TopSlot, 1);
    Frame(vk::Down);
    EXPECT_EQ(Scene->CursorSlot, 4);
    EXPECT_EQ(Scene->TopSlot, 2);
    EXPECT_EQ(Scene->ScrollOffset, -64);
    Frame();
    EXPECT_EQ(Scene->ScrollOffset, -56);
    for (int i = 0; i < 7; ++i)
        Frame(vk::Down);  // held: no step while the list scrolls
    EXPECT_EQ(Scene->ScrollOffset, 0);
    EXPECT_EQ(Scene->CursorSlot, 4);
    for (int i = 0; i < 40; ++i) {
        Press(vk::Down);
        for (int f = 0; f < 8; ++f)
            Frame();
    }
    EXPECT_EQ(Scene->CursorSlot, 15);
    EXPECT_EQ(Scene->TopSlot, 13);
    EXPECT_TRUE(Scene->SlotWindows[14].Active);
    EXPECT_FALSE(Scene->SlotWindows[3].Active);
}

// Cancel goes back where the scene was opened from: the title when loading, the menu or the
// map when saving.
TEST_F(SaveSceneTest, CancelGoesBackWhereTheSceneWasOpenedFrom)
{
    struct Case {
        bool save, fromMenu;
        uint8_t scene;
    };
    for (const Case c : {Case{false, false, scTitle}, Case{true, false, scField}, Case{true, true, scMenu}}) {
        Open(c.save);
        Scene->FromMenu = c.fromMenu;
        Press(vk::Escape);
        EXPECT_EQ(GameSystem->SceneCode, c.scene);
        EXPECT_FALSE(Scene->SetupDone);
    }
}

// Saving starts on the last slot saved, kept within 1..15, writes the slot and returns to
// the map; a save that cannot be written sounds the buzzer, shows the error, keeps the
// earlier save and stays in the scene.
TEST_F(SaveSceneTest, SavingWritesTheSlotAndAFailureKeepsPlaying)
{
    for (const auto& [last, cursor] : {std::pair{0, 1}, std::pair{99, 15}, std::pair{6, 6}}) {
        GameSystem->LastSaveSlot = last;
        Open(true);
        EXPECT_EQ(Scene->CursorSlot, cursor) << last;
        Press(vk::Escape);
    }
    GameSystem->LastSaveSlot = 2;
    Open(true);
    EXPECT_EQ(Scene->HelpWindow.Text, "Save\1where?");
    Press(vk::Return);
    EXPECT_EQ(GameSystem->SceneCode, scField);
    EXPECT_EQ(GameSystem->SaveCount, 1);
    EXPECT_TRUE(State->SlotInUse(2));
    const std::vector<uint8_t> saved = platform::ReadWholeFile(TQengSaveData::GetSaveFileName(2));

    platform::SetWriteCall([](int, const uint8_t*, size_t) -> int64_t {
        errno = ENOSPC;
        return -1;
    });
    Open(true);
    const size_t plays = Plays();
    Press(vk::Return);
    EXPECT_EQ(Plays(), plays + 1) << "the buzzer";
    ASSERT_EQ(Boxes().Boxes.size(), 1u);
    EXPECT_EQ(Boxes().Boxes[0].Text.rfind("Impossible d'écrire le fichier ", 0), 0u);
    EXPECT_EQ(GameSystem->SceneCode, scSaveFile);
    EXPECT_TRUE(Scene->SetupDone);
    EXPECT_EQ(GameSystem->SaveCount, 1);
    EXPECT_EQ(platform::ReadWholeFile(TQengSaveData::GetSaveFileName(2)), saved);
}

// Loading a slot goes to the map with the saved game; an empty slot answers with the
// buzzer; a damaged one with the buzzer and its error, the game and the scene staying.
TEST_F(SaveSceneTest, LoadingGoesToTheMapAndADamagedSlotStays)
{
    GameSystem->SetSwitch(4, 1);
    SaveAt(2, 45000.0);
    SaveAt(5, 45002.0);
    std::vector<uint8_t> damaged = platform::ReadWholeFile(TQengSaveData::GetSaveFileName(5));
    damaged.resize(damaged.size() - 3);
    platform::WriteWholeFile(TQengSaveData::GetSaveFileName(5), damaged);
    State->Reset();

    Open(false);
    ASSERT_EQ(Scene->CursorSlot, 5);
    size_t plays = Plays();
    Press(vk::Return);
    EXPECT_EQ(Plays(), plays + 1);
    ASSERT_EQ(Boxes().Boxes.size(), 1u) << Boxes().Boxes.back().Text;
    EXPECT_EQ(GameSystem->SceneCode, scSaveFile);
    EXPECT_EQ(GameSystem->GetSwitch(4), 0) << "the game in play is untouched";

    Press(vk::Down);
    for (int f = 0; f < 8; ++f)
        Frame();
    plays = Plays();
    Press(vk::Return);
    EXPECT_EQ(Plays(), plays + 1) << "slot 6 is empty";
    EXPECT_EQ(GameSystem->SceneCode, scSaveFile);

    for (int i = 0; i < 4; ++i) {
        Press(vk::Up);
        for (int f = 0; f < 8; ++f)
            Frame();
    }
    ASSERT_EQ(Scene->CursorSlot, 2);
    Press(vk::Return);
    EXPECT_EQ(GameSystem->SceneCode, scField);
    EXPECT_EQ(GameSystem->GetSwitch(4), 1);
    EXPECT_FALSE(Scene->SetupDone);
}

}  // namespace
