/*
 * Lists the save slots and writes or reads the chosen one. SaveMode and FromMenu must be set after
 * Reset and before the first Update, which runs Setup and has each slot's window read its own
 * header. Update then moves the cursor, slides the list and passes a decision to SaveToSlot or
 * LoadFromSlot. Both close the scene through Leave and only then name the next one; a failure is
 * shown in a message box and the scene stays open.
 */
#include "scenes/QS_SaveFile.h"

#include <algorithm>
#include <cstdio>

#include "data/QD_DataBase.h"
#include "data/QD_Vocabulary.h"
#include "game/QGD_Event.h"
#include "game/QGD_Map.h"
#include "game/QGD_SaveData.h"
#include "game/QGD_System.h"
#include "graphics/GR_System.h"
#include "graphics/MultiInput.h"
#include "graphics/TesselDraw.h"
#include "platform/MessageBox.h"
#include "platform/Platform.h"
#include "scenes/FormQenGameMain.h"

TQenSaveFileScene* SaveFileScene = nullptr;

namespace {

// Vocabulary: the level and HP abbreviations, the save and load prompts, the file word.
constexpr int32_t kLevelTerm = 128, kHpTerm = 129, kSavePrompt = 146, kLoadPrompt = 147, kFileTerm = 148;

const std::string& Term(int32_t id)
{
    static const std::string none;
    return DbVocabulary ? DbVocabulary->GetTerm(id) : none;
}

std::string Format(const char* format, int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, format, static_cast<int>(value));
    return text;
}

}  // namespace

TQenSaveFileWindow::TQenSaveFileWindow()
{
    for (TTesselSheet& face : Faces) {
        face.SetSize(TQengSystem::FaceSize, TQengSystem::FaceSize);
        face.Transparent = true;
    }
}

void TQenSaveFileWindow::Setup(int32_t slot, bool saveMode)
{
    TQenWindow::Setup(0, 0, 320, 64, false);
    ItemCount = 1;
    const std::string& file = Term(kFileTerm);
    CursorWidth = 6 * static_cast<int32_t>(std::min<size_t>(file.size(), 50)) + 15;
    Slot = slot;
    // The header is one shared object that the next slot's read uses again, so this slot's texts
    // and faces are taken from it before Setup returns. A slot that cannot be read gets time 0.
    TimeStamp = GameSaveData->ReadSaveHeader(slot) ? GameSaveData->Header.SaveTime : 0;
    const TQengSaveHeader& header = GameSaveData->Header;

    DrawText(8, 8, file + '\1' + Format("%2d", slot), HoldsGame() || saveMode ? 0 : 3, true);
    // Cleared before the early return, so a slot without a game does not keep the faces of an
    // earlier Setup.
    for (TTesselSheet& face : Faces)
        face.Clear();
    if (!HoldsGame())
        return;
    DrawText(8, 24, header.LeaderName, 0, true);
    DrawText(8, 40, Term(kLevelTerm), 1, true);
    DrawText(20, 40, Format("%2d", header.LeaderLevel), 0, true);
    DrawText(50, 40, Term(kHpTerm), 1, true);
    DrawText(62, 40, Format("%3d", header.LeaderHp), 0, true);
    for (int32_t i = 0; i < 4; ++i)
        TQengSystem::LoadFaceCell(Faces[static_cast<size_t>(i)], header.GetFaceName(i), header.GetFaceIndex(i));
}

void TQenSaveFileWindow::Draw()
{
    TQenWindow::Draw();
    if (!IsVisible() || !GameDraw)
        return;
    for (size_t i = 0; i < Faces.size(); ++i)
        GameDraw->Board->Draw(X + 96 + 56 * static_cast<int32_t>(i), Y + 8, Faces[i], Faces[i].BoundsRect());
}

TQenSaveFileScene::TQenSaveFileScene()
{
    SaveFileScene = this;
    Reset();
}

TQenSaveFileScene::~TQenSaveFileScene()
{
    if (SaveFileScene == this)
        SaveFileScene = nullptr;
}

void TQenSaveFileScene::Reset()
{
    TQenScene::Reset();
    SetupDone = false;
    HelpWindow.Hide();
    for (TQenSaveFileWindow& window : SlotWindows)
        window.Hide();
    SaveMode = false;
    FromMenu = false;
    TopSlot = 1;
    CursorSlot = 1;
    BlinkCounter = 0;
    ScrollOffset = 0;
}

void TQenSaveFileScene::Setup()
{
    GameDraw->Board->Clear();
    GameDraw->Present();
    SetupDone = true;
    HelpWindow.Setup(0, 0, 320, 32, false);
    HelpWindow.SetText(Term(SaveMode ? kSavePrompt : kLoadPrompt));
    for (int32_t slot = 1; slot <= SlotCount; ++slot)
        Window(slot).Setup(slot, SaveMode);
    if (SaveMode) {
        // A damaged or foreign save may hold any number here.
        CursorSlot = std::clamp(GameSystem->LastSaveSlot, 1, SlotCount);
    } else {
        // Loading starts on the newest save. The strict comparison leaves equal times on the lower
        // slot, and on slot 1 when no header could be read.
        CursorSlot = 1;
        for (int32_t slot = 2; slot <= SlotCount; ++slot)
            if (Window(slot).TimeStamp > Window(CursorSlot).TimeStamp)
                CursorSlot = slot;
    }
    // Three slots fit on the screen, and the cursor starts on the lowest of them where it can:
    // slot 5 gives top 3, slot 1 gives top 1.
    TopSlot = std::max(1, CursorSlot - 2);
    Window(CursorSlot).SetActive(true);
    BlinkCounter = 0;
    FadeIn(20);
}

// Unlike Reset this keeps SaveMode and FromMenu, because the callers read them afterwards to
// choose the next scene.
void TQenSaveFileScene::Leave()
{
    FadeOut(20);
    GameDraw->Board->Clear();
    GameDraw->Present();
    SetupDone = false;
    HelpWindow.Hide();
    BlinkCounter = 0;
    ScrollOffset = 0;
}

// The caller checks the range, and delta is 1 or -1. The list moves at once and the offset hides
// the jump: from slot 3 to 4 TopSlot becomes 2, and 64 * 2 + 40 + 64 = 232 is where slot 4 already
// stood.
void TQenSaveFileScene::MoveCursor(int32_t delta)
{
    GameSystem->PlaySound(GameSystem->GetCursorSe());
    Window(CursorSlot).SetCursorVisible(false);
    CursorSlot += delta;
    Window(CursorSlot).SetActive(true);
    if (delta > 0 && CursorSlot - 3 >= TopSlot) {
        ++TopSlot;
        ScrollOffset = -64;
    } else if (delta < 0 && CursorSlot < TopSlot) {
        --TopSlot;
        ScrollOffset = 64;
    }
}

void TQenSaveFileScene::Update()
{
    if (!SetupDone)
        Setup();
    HelpWindow.Update();
    for (TQenSaveFileWindow& window : SlotWindows)
        window.Update();
    ++BlinkCounter;
    // Runs to zero by 8 a frame, so one step takes eight frames, and the cursor keys wait for its
    // end. A decision need not wait, as CursorSlot has already changed.
    ScrollOffset = ScrollOffset > 0 ? std::max(0, ScrollOffset - 8) : std::min(0, ScrollOffset + 8);
    if (ScrollOffset == 0) {
        if (GameInput->IsRepeated(ButtonDown) && CursorSlot < SlotCount)
            MoveCursor(1);
        else if (GameInput->IsRepeated(ButtonUp) && CursorSlot > 1)
            MoveCursor(-1);
    }
    if (GameInput->IsTriggered(ButtonDecision)) {
        Decide();
    } else if (GameInput->IsTriggered(ButtonCancel)) {
        GameSystem->PlaySound(GameSystem->GetCancelSe());
        Leave();
        GameSystem->SceneCode = !SaveMode ? scTitle : FromMenu ? scMenu : scField;
    }
}

void TQenSaveFileScene::Decide()
{
    if (SaveMode)
        SaveToSlot();
    else if (Window(CursorSlot).HoldsGame())
        LoadFromSlot();
    else
        GameSystem->PlaySound(GameSystem->GetBuzzerSe());
}

void TQenSaveFileScene::Refuse(const std::string& message)
{
    GameSystem->PlaySound(GameSystem->GetBuzzerSe());
    platform::Services().MessageBox->Show(FormQenGameMain ? FormQenGameMain->Caption() : std::string(), message,
                                          platform::TMessageIcon::Error);
}

void TQenSaveFileScene::SaveToSlot()
{
    GameSystem->PlaySound(GameSystem->GetDecisionSe());
    // Slot and count are changed before the write so that they are current while the game is
    // saved. The old slot is kept to undo this if the write fails.
    const int32_t lastSlot = GameSystem->LastSaveSlot;
    GameSystem->LastSaveSlot = CursorSlot;
    ++GameSystem->SaveCount;
    try {
        GameSaveData->SaveGame(CursorSlot);
    } catch (const EWriteError& e) {
        // The slot's earlier save is whole: the game goes on as if nothing was saved.
        GameSystem->LastSaveSlot = lastSlot;
        --GameSystem->SaveCount;
        Refuse(e.what());
        return;
    }
    Leave();
    GameSystem->SceneCode = FromMenu ? scMenu : scField;
}

void TQenSaveFileScene::LoadFromSlot()
{
    GameSystem->PlaySound(GameSystem->GetDecisionSe());
    // The file is read into play before the music and the screen go: a damaged one
    // leaves the game and this scene as they were.
    const bool musicPlaying = !GameSystem->MusicStopped;
    try {
        if (!GameSaveData->LoadGame(CursorSlot))
            throw Exception("Impossible d'ouvrir le fichier " + TQengSaveData::GetSaveFileName(CursorSlot));
    } catch (const ENotBuilt&) {
        // Handlers are tried in order, so this one stands first to pass the error on instead of
        // showing it as a bad file.
        throw;
    } catch (const Exception& e) {
        Refuse(e.what());
        return;
    }
    // The load may have replaced this flag. It is set back to describe the music still playing,
    // which the fade below is meant for.
    GameSystem->MusicStopped = !musicPlaying;
    GameSystem->FadeOutBgm(800);
    Leave();
    // At sixty frames a second 48 frames last 800 ms, the length of the fade asked for above; the
    // music is stopped only after that.
    for (int i = 0; i < 48; ++i)
        GameDraw->WaitFrame();
    GameSystem->StopBgm();
    for (int i = 0; i < 16; ++i)
        GameDraw->WaitFrame();
    GameSystem->SceneCode = scField;
    TQenMusic music;
    music.Assign(GameSystem->CurrentMusic);
    music.Fade = 0;
    GameSystem->PlayBgm(music, true);
    if (GameMap && GameMap->Events)
        GameMap->Events->RefreshPages();
    if (Scenes[scField])
        Scenes[scField]->FadeIn(3);
}

void TQenSaveFileScene::Draw()
{
    if (!SetupDone)
        return;
    // Every slot is drawn, even one outside the list. The help window and the two filled strips
    // are drawn later, over whatever reaches beyond the area from 40 to 232, the height of three
    // windows.
    for (int32_t slot = 1; slot <= SlotCount; ++slot) {
        TQenSaveFileWindow& window = Window(slot);
        window.Y = 64 * (slot - TopSlot) + 40 - ScrollOffset;
        window.Draw();
    }
    HelpWindow.Draw();
    auto& board = *GameDraw->Board;
    const TRgbColor c = SystemGraphic ? SystemGraphic->GetBackgroundColor() : TRgbColor{};
    const uint16_t background = RGB(c.Red, c.Green, c.Blue);
    board.FillRect({0, 32, 320, 40}, background);
    board.FillRect({0, 232, 320, 240}, background);
    // The arrows show for 20 frames and rest for 20. The down arrow goes once TopSlot is SlotCount
    // - 2, when the last slot is in view.
    if (SystemGraphic && (BlinkCounter / 20) % 2 == 0) {
        if (TopSlot > 1)
            SystemGraphic->DrawUpArrow(152, 32);
        if (TopSlot < SlotCount - 2)
            SystemGraphic->DrawDownArrow(152, 232);
    }
}
