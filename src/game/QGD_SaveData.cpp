#include "game/QGD_SaveData.h"

#include "game/QGD_Monster.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"

TQengSaveData* GameSaveData = nullptr;

TQengSaveData::TQengSaveData() : System(std::make_unique<TQengSystem>())
{
    GameSystem = System.get();
    // The actors first: the party's faces come from them.
    Player = std::make_unique<TQengPlayer>();
    GamePlayer = Player.get();
    PartyInfo = std::make_unique<TQengPartyInfo>();
    GamePartyInfo = PartyInfo.get();
    Monsters = std::make_unique<TQengMonster>();
    BattleMonsters = Monsters.get();
}

TQengSaveData::~TQengSaveData()
{
    BattleMonsters = nullptr;
    GamePartyInfo = nullptr;
    GamePlayer = nullptr;
    GameSystem = nullptr;
}

void TQengSaveData::Reset()
{
    System->Clear();
    Player->Reset();
    PartyInfo->Clear();
    Monsters->Clear();
}
