#include "game/QGD_System.h"

TQengSystem* GameSystem = nullptr;

void TQengSystem::Clear()
{
    SceneCode = 0;
    FrameCount = 0;
}
