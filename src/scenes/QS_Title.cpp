/*
 * Shows the logo and title picture, then turns a choice in a three-line command window into a
 * change of scene. Update runs Setup itself on its first call after construction or a Reset. Leave
 * fades out, blanks the board and resets the scene before another one takes over. FirstEntry is
 * false after Leave, which is how a return to the title differs from the first visit.
 */
#include "scenes/QS_Title.h"

#include <algorithm>

#include "data/Folders.h"
#include "data/QD_DataBase.h"
#include "data/QD_System.h"
#include "data/QD_Vocabulary.h"
#include "game/QGD_Links.h"
#include "game/QGD_SaveData.h"
#include "game/QGD_System.h"
#include "graphics/GR_System.h"
#include "graphics/MultiInput.h"
#include "graphics/TesselDraw.h"
#include "scenes/FormQenGameMain.h"

TQenTitleScene* TitleScene = nullptr;

namespace {

// The vocabulary's new game, continue and quit.
constexpr int32_t kCommandTerms[3] = {114, 115, 117};
constexpr int32_t kNewGame = 0, kContinue = 1, kQuit = 2;

const std::string& CommandWord(int32_t index)
{
    // Static, because the function returns a reference that must outlive the call.
    static const std::string none;
    return DbVocabulary ? DbVocabulary->GetTerm(kCommandTerms[index]) : none;
}

}  // namespace

TQenTitleScene::TQenTitleScene()
{
    TitleScene = this;
    Reset();
}

TQenTitleScene::~TQenTitleScene()
{
    if (TitleScene == this)
        TitleScene = nullptr;
}

void TQenTitleScene::Reset()
{
    TQenScene::Reset();
    SetupDone = false;
    FirstEntry = true;
    Picture.FreePixels();
    CommandWindow.Hide();
}

void TQenTitleScene::ShowLogo()
{
    FadeIn(10);
    GameDraw->ResetTiming();
    // These twenty frames cannot be skipped; the sixty that follow end early on the decision
    // button.
    for (int i = 0; i < 20; ++i)
        PresentFrame();
    for (int i = 0; i < 60; ++i) {
        GameInput->Update();
        if (GameInput->IsPressed(ButtonDecision))
            break;
        PresentFrame();
    }
    GameInput->Flush();
    FadeOut(10);
}

void TQenTitleScene::Setup()
{
    // Set before anything is shown, since Draw paints nothing while it is false and the logo and
    // fades run inside Setup.
    SetupDone = true;
    Picture.SetSize(320, 240);
    if (FirstEntry && LogoPending) {
        for (int i = 0; i < 10; ++i)
            PresentFrame();
        Picture.LoadFromXyzResource("LOGO1", false);
        ShowLogo();
        LogoPending = false;
    }

    ContinueEnabled = false;
    for (int32_t slot = 1; slot <= TQengSaveData::SlotCount && !ContinueEnabled; ++slot)
        ContinueEnabled = GameSaveData->SlotInUse(slot);

    Picture.LoadFromFile(FindResourceFile(DbSystem ? DbSystem->TitleName : std::string(), "Title", PictureExtensions),
                         true);
    if (ShowTitleScreen)
        GameSystem->PlayBgm(GameSystem->GetTitleBgm(), true);

    size_t longest = 0;
    for (int32_t i = 0; i < 3; ++i)
        longest = std::max(longest, CommandWord(i).size());
    // Six pixels per byte of the longest word plus 16 for the margins: 8 bytes give a width of 64
    // and x = 128, centred on 320.
    const int32_t w = 6 * static_cast<int32_t>(std::min<size_t>(longest, 1000)) + 16;
    const int32_t x = 160 - w / 2;

    if (ShowTitleScreen && FirstEntry)
        FadeIn(3);
    CommandWindow.Columns = 1;
    CommandWindow.ItemCount = 0;
    if (ShowTitleScreen)
        CommandWindow.Setup(x, 148, w, 64, FirstEntry);
    else
        CommandWindow.Setup(x, 88, w, 64, false);
    CommandWindow.DrawText(8, 8, CommandWord(kNewGame), 0, true);
    // Without a used save slot the word takes colour 3, but it can still be selected; Update
    // answers with the buzzer.
    CommandWindow.DrawText(8, 24, CommandWord(kContinue), ContinueEnabled ? 0 : 3, true);
    CommandWindow.DrawText(8, 40, CommandWord(kQuit), 0, true);
    CommandWindow.ItemCount = 3;
    CommandWindow.SetActive(true);
    // On a return to the title the cursor starts on continue instead of new game.
    if (!FirstEntry)
        CommandWindow.SetCursor(kContinue);
    FadeIn(20);
}

void TQenTitleScene::Leave()
{
    FadeOut(20);
    GameDraw->Board->Clear();
    GameDraw->Present();
    Reset();
    // Must follow Reset, which sets it to true again.
    FirstEntry = false;
}

void TQenTitleScene::Update()
{
    if (!SetupDone)
        Setup();
    CommandWindow.Update();
    // Decisions are ignored until the window has finished opening.
    if (!CommandWindow.IsOpen() || !GameInput->IsTriggered(ButtonDecision))
        return;
    switch (CommandWindow.CursorIndex) {
    case kNewGame:
        GameSystem->PlaySound(GameSystem->GetDecisionSe());
        GameSystem->FadeOutBgm(800);
        Leave();
        // The music fade started above runs on through Leave and these 48 frames before StopBgm
        // ends it.
        for (int i = 0; i < 48; ++i)
            GameDraw->WaitFrame();
        GameSystem->StopBgm();
        for (int i = 0; i < 16; ++i)
            GameDraw->WaitFrame();
        GameSystem->SceneCode = scField;
        GameSaveData->NewGame();
        Scenes[scField]->FadeIn(3);
        break;
    case kContinue:
        if (!ContinueEnabled) {
            GameSystem->PlaySound(GameSystem->GetBuzzerSe());
            break;
        }
        GameSystem->PlaySound(GameSystem->GetDecisionSe());
        Leave();
        GameSystem->SceneCode = scSaveFile;
        SaveSceneLink().SetSaveMode(false);
        break;
    case kQuit:
        GameSystem->PlaySound(GameSystem->GetDecisionSe());
        GameSystem->FadeOutBgm(400);
        FadeOut(4);
        if (FormQenGameMain)
            FormQenGameMain->Close();
        // The board is gone with the form: the frame wait ends the loop.
        GameDraw->WaitFrame();
        break;
    }
}

void TQenTitleScene::Draw()
{
    if (!SetupDone)
        return;
    auto& board = *GameDraw->Board;
    const TRgbColor c = SystemGraphic ? SystemGraphic->GetBackgroundColor() : TRgbColor{};
    board.FillRect({0, 0, board.GetWidth(), board.GetHeight()}, RGB(c.Red, c.Green, c.Blue));
    // LogoPending lets the logo through even when the title screen is switched off. The width is 0
    // when no picture is loaded.
    if ((LogoPending || ShowTitleScreen) && Picture.Width > 0)
        board.Draw(0, 0, Picture, Picture.BoundsRect());
    CommandWindow.Draw();
}
