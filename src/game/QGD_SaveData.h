// Owner of every run-time game-state object.
#pragma once

#include <memory>

#include "game/QGD_System.h"
#include "game/QGD_Teleport.h"

class TQengPlayer;
class TQengPartyInfo;
class TQengMonster;
class TQengPanorama;
class TQengPicture;
class TQengScreen;
class TQengMap;

class TQengSaveData {
public:
    // Creates the game-state objects and publishes their global references.
    TQengSaveData();
    ~TQengSaveData();
    TQengSaveData(const TQengSaveData&) = delete;
    TQengSaveData& operator=(const TQengSaveData&) = delete;

    // The state of a fresh game.
    void Reset();
    // A fresh game with the party at the map tree's start position.
    void NewGame();

private:
    std::unique_ptr<TQengSystem> System;
    std::unique_ptr<TQengTeleport> Teleport;
    std::unique_ptr<TQengPlayer> Player;
    std::unique_ptr<TQengPartyInfo> PartyInfo;
    std::unique_ptr<TQengMonster> Monsters;
    std::unique_ptr<TQengPanorama> Panorama;
    std::unique_ptr<TQengPicture> Picture;
    std::unique_ptr<TQengScreen> Screen;
    std::unique_ptr<TQengMap> Map;
};

extern TQengSaveData* GameSaveData;
