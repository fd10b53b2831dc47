#include "game/QGD_SaveData.h"

#include "scenes/QS_Window.h"
#include "game/QGD_Event.h"
#include "game/QGD_Hooks.h"
#include "game/QGD_Map.h"
#include "game/QGD_Monster.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"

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
    // The actors first: the party's faces come from them.
    Player = std::make_unique<TQengPlayer>();
    GamePlayer = Player.get();
    PartyInfo = std::make_unique<TQengPartyInfo>();
    GamePartyInfo = PartyInfo.get();
    Monsters = std::make_unique<TQengMonster>();
    BattleMonsters = Monsters.get();
    Map = std::make_unique<TQengMap>();
    GameMap = Map.get();
    GameHooks().RefreshEventPages = [] {
        if (GameMap)
            GameMap->Events->RefreshPages();
    };
}

TQengSaveData::~TQengSaveData()
{
    WindowSettings.PlayCursorSound = nullptr;
    GameHooks().RefreshEventPages = nullptr;
    GameMap = nullptr;
    GameTeleport = nullptr;
    if (SystemGraphic == &System->Graphic)
        SystemGraphic = nullptr;
    BattleMonsters = nullptr;
    GamePartyInfo = nullptr;
    GamePlayer = nullptr;
    GameSystem = nullptr;
}

void TQengSaveData::Reset()
{
    System->Clear();
    Teleport->Reset();
    Player->Reset();
    PartyInfo->Clear();
    Monsters->Clear();
    Map->Clear();
    Map->Events->Clear();
}
