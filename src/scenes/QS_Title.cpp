#include "scenes/QS_Title.h"

#include "audio/Melisma.h"
#include "data/Folders.h"
#include "data/QD_DataBase.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "game/QGD_System.h"
#include "graphics/GR_System.h"
#include "graphics/MultiInput.h"
#include "graphics/TesselDraw.h"
#include "scenes/FormQenGameMain.h"

namespace {

const char* const kCommands[] = {"New Game", "Continue", "Shutdown"};
constexpr int32_t kNewGame = 0;
constexpr int32_t kShutdown = 2;

// The demo's interface sounds, found like every sound of a game.
void PlayDemoSound(const char* name)
{
    MelismaPlaySound(FindResourceFile(name, "Sound", SoundExtensions).c_str(), 100, 100, 50);
}

}  // namespace

void TQenTitleCommandWindow::DrawItem(int32_t x, int32_t y, int32_t index)
{
    // No save file yet: "Continue" cannot be chosen.
    DrawText(x, y, kCommands[index], index == 1 ? 3 : 0, false);
}

TQenTitleScene::TQenTitleScene() = default;

TQenTitleScene::~TQenTitleScene()
{
    if (SystemGraphic == OwnGraphic.get())
        SystemGraphic = nullptr;
}

void TQenTitleScene::Setup()
{
    if (!SystemGraphic) {
        OwnGraphic = std::make_unique<TQenSystemGraphic>();
        // The database's system graphics; the demo's own when it names none.
        const bool named = DbSystem && !DbSystem->SystemName.empty();
        OwnGraphic->LoadGraphics(named ? DbSystem->SystemName : kSystemName,
                                 named ? DbSystem->System2Name : kSystemName, named ? DbSystem->FrameName : "");
        SystemGraphic = OwnGraphic.get();
    }

    if (!WindowSettings.PlayCursorSound)
        WindowSettings.PlayCursorSound = [] { PlayDemoSound("Cursor"); };
    if (ShowTitleScreen)
        MelismaPlayMusic(FindResourceFile("Title", "Music", MusicExtensions).c_str());

    InfoWindow.Setup(40, 32, 240, 64, false);
    InfoWindow.ItemCount = 0;
    InfoWindow.Refresh();
    InfoWindow.DrawText(8, 8, "$A Demo game $A", 0, true);
    InfoWindow.DrawText(8, 24, "Arrows move, Enter chooses $b", 1, true);
    CommandWindow.Columns = 1;
    CommandWindow.Setup(112, 128, 96, 64, true);
    CommandWindow.ItemCount = 3;
    CommandWindow.Refresh();
    CommandWindow.SetActive(true);
    SetupDone = true;
    FadeIn(20);
}

void TQenTitleScene::Update()
{
    if (!SetupDone)
        Setup();
    InfoWindow.Update();
    CommandWindow.Update();
    if (!CommandWindow.IsOpen() || !GameInput || !GameInput->IsTriggered(ButtonDecision))
        return;
    PlayDemoSound(CommandWindow.CursorIndex == 1 ? "Buzzer" : "Decision");
    if (CommandWindow.CursorIndex == kNewGame) {
        // Until the field exists, a new game shows the party's start map.
        const int32_t mapId = MapTree ? MapTree->StartPositions->GetStartMap(0) : 0;
        if (mapId < 1 || !CurrentMap)
            return;
        CurrentMap->LoadByID(mapId);
        MelismaFadeOut(500);
        FadeOut(20);
        GameDraw->Board->Clear();
        Reset();
        GameSystem->SceneCode = scField;
        return;
    }
    if (CommandWindow.CursorIndex == kShutdown) {
        MelismaFadeOut(300);
        FadeOut(20);
        if (FormQenGameMain)
            FormQenGameMain->Close();
        // The board is gone with the form: the frame wait ends the loop.
        GameDraw->WaitFrame();
    }
}

void TQenTitleScene::Draw()
{
    if (!GameDraw || !GameDraw->Board)
        return;
    auto& board = *GameDraw->Board;
    if (SystemGraphic) {
        const TRgbColor c = SystemGraphic->GetBackgroundColor();
        board.FillRect({0, 0, board.GetWidth(), board.GetHeight()}, RGB(c.Red, c.Green, c.Blue));
    }
    InfoWindow.Draw();
    CommandWindow.Draw();
    if (SystemGraphic && GameSystem)
        SystemGraphic->DrawTimer(264, 216, GameSystem->FrameCount);
}

void TQenTitleScene::Reset()
{
    InfoWindow.Hide();
    CommandWindow.Hide();
    SetupDone = false;
    TQenScene::Reset();
}
