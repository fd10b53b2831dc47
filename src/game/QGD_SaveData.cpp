#include "game/QGD_SaveData.h"

TQengSaveData* GameSaveData = nullptr;

TQengSaveData::TQengSaveData() : System(std::make_unique<TQengSystem>())
{
    GameSystem = System.get();
}

TQengSaveData::~TQengSaveData()
{
    GameSystem = nullptr;
}

void TQengSaveData::Reset()
{
    System->Clear();
}
