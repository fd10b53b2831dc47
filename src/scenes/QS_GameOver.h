// The game-over scene (scene code 7): the database's game-over picture until decision or
// cancel, then back to the title through a game reset.
#pragma once

#include "graphics/TesselSheet.h"
#include "scenes/QS_Scene.h"

class TQenGameOverScene : public TQenScene {
public:
    TQenGameOverScene();
    ~TQenGameOverScene() override;
    void Update() override;
    void Draw() override;
    void Reset() override;

    void Setup();
    // Raises ETesselDrawReset.
    [[noreturn]] void Leave();

    bool SetupDone = false;
    TTesselSheet Picture;
};

extern TQenGameOverScene* GameOverScene;
