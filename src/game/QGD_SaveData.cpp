#include "game/QGD_SaveData.h"

#include "scenes/QS_Window.h"

TQengSaveData* GameSaveData = nullptr;

TQengSaveData::TQengSaveData()
    : System(std::make_unique<TQengSystem>()), Teleport(std::make_unique<TQengTeleport>())
{
    GameSystem = System.get();
    SystemGraphic = &System->Graphic;
    GameTeleport = Teleport.get();
    WindowSettings.PlayCursorSound = [] {
        if (GameSystem)
            GameSystem->PlaySound(GameSystem->GetCursorSe());
    };
}

TQengSaveData::~TQengSaveData()
{
    WindowSettings.PlayCursorSound = nullptr;
    GameTeleport = nullptr;
    if (SystemGraphic == &System->Graphic)
        SystemGraphic = nullptr;
    GameSystem = nullptr;
}

void TQengSaveData::Reset()
{
    System->Clear();
    Teleport->Reset();
}
