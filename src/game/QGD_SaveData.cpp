#include "game/QGD_SaveData.h"


#include "data/QD_MapTree.h"
#include "platform/SysUtils.h"
#include "game/QGD_Hooks.h"
#include "game/QGD_Event.h"
#include "game/QGD_Map.h"
#include "game/QGD_Monster.h"
#include "game/QGD_Panorama.h"
#include "game/QGD_Picture.h"
#include "game/QGD_Screen.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"

TQengSaveData* GameSaveData = nullptr;

TQengSaveData::TQengSaveData()
    : System(std::make_unique<TQengSystem>()), Teleport(std::make_unique<TQengTeleport>())
{
    GameSystem = System.get();
    SystemGraphic = &System->Graphic;
    GameTeleport = Teleport.get();
    // The actors first: the party's faces come from them.
    Player = std::make_unique<TQengPlayer>();
    GamePlayer = Player.get();
    PartyInfo = std::make_unique<TQengPartyInfo>();
    GamePartyInfo = PartyInfo.get();
    Monsters = std::make_unique<TQengMonster>();
    BattleMonsters = Monsters.get();
    Panorama = std::make_unique<TQengPanorama>();
    GamePanorama = Panorama.get();
    Picture = std::make_unique<TQengPicture>();
    GamePicture = Picture.get();
    Screen = std::make_unique<TQengScreen>();
    GameScreen = Screen.get();
    // The screen's links for the battlers, unless a caller has put its own.
    TQengGameHooks& hooks = GameHooks();
    if (!hooks.FlashScreen)
        hooks.FlashScreen = [](int32_t red, int32_t green, int32_t blue, int32_t level, int32_t frames) {
            if (GameScreen)
                GameScreen->FlashScreen(red, green, blue, level, frames, 0);
        };
    if (!hooks.ApplyScreenTone)
        hooks.ApplyScreenTone = [](TTesselColorControl& control) {
            if (GameScreen)
                GameScreen->ApplyTone(control);
        };
    Map = std::make_unique<TQengMap>();
    GameMap = Map.get();
    GameHooks().RefreshEventPages = [] {
        if (GameMap)
            GameMap->Events->RefreshPages();
    };
}

TQengSaveData::~TQengSaveData()
{
    GameHooks().RefreshEventPages = nullptr;
    GameMap = nullptr;
    GameTeleport = nullptr;
    if (SystemGraphic == &System->Graphic)
        SystemGraphic = nullptr;
    GameScreen = nullptr;
    GamePicture = nullptr;
    GamePanorama = nullptr;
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
    Panorama->Clear();
    Picture->Reset();
    Screen->Clear();
    Map->Clear();
    Map->Events->Clear();
}

void TQengSaveData::NewGame()
{
    Reset();
    const int32_t map = MapTree ? MapTree->StartPositions->GetStartMap(0) : 0;
    if (map == 0)
        throw Exception("Vous devez définir une position de départ pour votre équipe.");
    if (GameHooks().TransferParty)
        GameHooks().TransferParty(map, MapTree->StartPositions->GetStartX(0), MapTree->StartPositions->GetStartY(0), 0);
}
