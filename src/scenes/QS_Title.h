// The title scene (scene code 6): the opening logo once per run, the title picture with the
// title music, and the command window for a new game, continuing a saved game and quitting.
#pragma once

#include "graphics/TesselSheet.h"
#include "scenes/QS_Scene.h"
#include "scenes/QS_Window.h"

class TQenTitleScene : public TQenScene {
public:
    TQenTitleScene();
    ~TQenTitleScene() override;
    void Update() override;
    void Draw() override;
    void Reset() override;

    void ShowLogo();
    void Setup();
    void Leave();

    bool SetupDone = false;
    bool FirstEntry = true;
    bool ContinueEnabled = false;
    // The logo, then the title picture.
    TTesselSheet Picture;
    TQenWindow CommandWindow;
};

extern TQenTitleScene* TitleScene;
