// The title scene (scene code 6), for now the demo's: a window of commands with a moving
// cursor over the system graphic's background colour, an information window and the
// play timer. The system graphic is loaded from a fixed name until the database names it.
#pragma once

#include <memory>

#include "scenes/QS_Scene.h"
#include "scenes/QS_Window.h"

class TQenSystemGraphic;

class TQenTitleCommandWindow : public TQenWindow {
public:
    void DrawItem(int32_t x, int32_t y, int32_t index) override;
};

class TQenTitleScene : public TQenScene {
public:
    TQenTitleScene();
    ~TQenTitleScene() override;
    void Update() override;
    void Draw() override;
    void Reset() override;

    // Base names in "System" and "System2".
    static constexpr const char* kSystemName = "Demo";

    TQenTitleCommandWindow CommandWindow;
    TQenWindow InfoWindow;

private:
    void Setup();

    bool SetupDone = false;
    std::unique_ptr<TQenSystemGraphic> OwnGraphic;
};
