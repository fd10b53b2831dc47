// The save/load scene (scene code 5): the 15 save slots, three at a time under a prompt
// line, each showing its summary; saving from the menu or an event, loading from the title.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/QGD_Links.h"
#include "graphics/TesselSheet.h"
#include "scenes/QS_ItemWindows.h"
#include "scenes/QS_Scene.h"
#include "scenes/QS_Window.h"

class TQenSaveFileWindow : public TQenWindow {
public:
    TQenSaveFileWindow();
    // Reads the slot's summary and draws it; the faces come from the "FaceSet" folder.
    void Setup(int32_t slot, bool saveMode);
    void Draw() override;
    bool HoldsGame() const { return TimeStamp > 0; }

    int32_t Slot = 0;
    std::array<TTesselSheet, 4> Faces;
    double TimeStamp = 0;
};

class TQenSaveFileScene : public TQenScene {
public:
    static constexpr int32_t SlotCount = 15;

    TQenSaveFileScene();
    ~TQenSaveFileScene() override;
    void Update() override;
    void Draw() override;
    void Reset() override;

    void Setup();
    void Leave();

    bool SetupDone = false;
    bool SaveMode = false;
    // Saving was opened from the main menu: leaving goes back there.
    bool FromMenu = false;
    TQenHelpWindow HelpWindow;
    std::array<TQenSaveFileWindow, SlotCount> SlotWindows;
    int32_t TopSlot = 1;
    int32_t CursorSlot = 1;
    int32_t BlinkCounter = 0;
    int32_t ScrollOffset = 0;

private:
    TQenSaveFileWindow& Window(int32_t slot) { return SlotWindows[static_cast<size_t>(slot - 1)]; }
    void MoveCursor(int32_t delta);
    void Decide();
    void SaveToSlot();
    void LoadFromSlot();
    // The buzzer and the error in a box; the scene stays where it is.
    void Refuse(const std::string& message);
};

// The save/load scene as the title and the event interpreter reach it.
class TQenSaveSceneLink : public TQengSaveSceneLink {
public:
    explicit TQenSaveSceneLink(TQenSaveFileScene& scene) : Scene(scene) {}
    // Not from the menu: the menu sets that itself after this.
    void SetSaveMode(bool save) override
    {
        Scene.SaveMode = save;
        Scene.FromMenu = false;
    }
    void SetOpenedFromMenu(bool fromMenu) override { Scene.FromMenu = fromMenu; }

private:
    TQenSaveFileScene& Scene;
};

extern TQenSaveFileScene* SaveFileScene;
