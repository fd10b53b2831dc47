/*
 * Shows one picture until a button is pressed: the first Update loads it and fades in, and Leave
 * fades out and restarts the game.
 */
#include "scenes/QS_GameOver.h"

#include "data/Folders.h"
#include "data/QD_DataBase.h"
#include "data/QD_System.h"
#include "graphics/MultiInput.h"
#include "graphics/TesselDraw.h"
#include "scenes/FormQenGameMain.h"

TQenGameOverScene* GameOverScene = nullptr;

TQenGameOverScene::TQenGameOverScene()
{
    GameOverScene = this;
    Reset();
}

TQenGameOverScene::~TQenGameOverScene()
{
    if (GameOverScene == this)
        GameOverScene = nullptr;
}

void TQenGameOverScene::Reset()
{
    TQenScene::Reset();
    SetupDone = false;
    Picture.FreePixels();
}

void TQenGameOverScene::Setup()
{
    Picture.SetSize(320, 240);
    Picture.LoadFromFile(
        FindResourceFile(DbSystem ? DbSystem->GameOverName : std::string(), "GameOver", PictureExtensions), true);
    // Set before the fade, since Draw paints nothing while it is false.
    SetupDone = true;
    FadeIn(1);
}

void TQenGameOverScene::Update()
{
    if (!SetupDone)
        Setup();
    if (GameInput->IsTriggered(ButtonDecision) || GameInput->IsTriggered(ButtonCancel))
        Leave();
}

void TQenGameOverScene::Leave()
{
    FadeOut(1);
    // The scene has to be reset first, because GameDraw->Reset leaves by an exception and nothing
    // after it would run.
    Reset();
    GameDraw->Reset();
}

void TQenGameOverScene::Draw()
{
    if (!SetupDone)
        return;
    auto& board = *GameDraw->Board;
    board.FillRect({0, 0, board.GetWidth(), board.GetHeight()}, 0);
    if (Picture.Width > 0)
        board.Draw(0, 0, Picture, Picture.BoundsRect());
}
