// The game state, the message window, the test links and a battle scene on the null
// platform, rebuilt for each battle.
#pragma once

#include <memory>

#include "../support/TestLinks.h"
#include "SceneFixture.h"
#include "game/QGD_SaveData.h"
#include "scenes/QS_Battle.h"
#include "scenes/QS_MessageWindow.h"

class BattleSceneFixture : public SceneFixture {
protected:
    void TearDown() override
    {
        ReleaseBattle();
        SceneFixture::TearDown();
    }
    // A fresh game state and scene for the troop; the battle starts with the first update.
    void NewBattle(int32_t troop)
    {
        ReleaseBattle();
        State = std::make_unique<TQengSaveData>();
        State->Reset();
        Pool = std::make_unique<TQenMessagePool>();
        MessagePool = Pool.get();
        Window = std::make_unique<TQenMessageWindow>();
        MessageWindow = Window.get();
        Links = std::make_unique<TTestLinks>();
        Scene = std::make_unique<TQenBattleScene>();
        GameLinks().Battle = Scene.get();
        GameSystem->SceneCode = scBattle;
        Scene->TroopId = troop;
    }
    void ReleaseBattle()
    {
        Links.reset();
        Scene.reset();
        MessagePool = nullptr;
        MessageWindow = nullptr;
        Window.reset();
        Pool.reset();
        State.reset();
    }

    std::unique_ptr<TQengSaveData> State;
    std::unique_ptr<TQenMessagePool> Pool;
    std::unique_ptr<TQenMessageWindow> Window;
    std::unique_ptr<TTestLinks> Links;
    std::unique_ptr<TQenBattleScene> Scene;
};
