// The debug scene (scene code 8), reached in test play: the game's switches and variables in
// ranges of ten, a switch toggled or a variable typed in, then back to the battle or the field.
#pragma once

#include <cstdint>
#include <string>

#include "scenes/QS_Scene.h"
#include "scenes/QS_Window.h"

// Kept for the whole run, not reset with the game: the kind listed (0 switches, 1
// variables), each kind's position (page = position div 10, row = position mod 10) and the
// right window's cursor.
struct TQenDebugPositions {
    uint8_t DebugMode = 0;
    int32_t DebugSwitchPos = 0;
    int32_t DebugVariablePos = 0;
    int32_t DebugRightCursor = 0;
    int32_t& Position() { return DebugMode == 0 ? DebugSwitchPos : DebugVariablePos; }
};
extern TQenDebugPositions DebugPositions;

// The number of switches (mode 0) or variables (mode 1) the database names.
int32_t DebugIdCount(uint8_t mode);

class TQenDebugLeftWindow : public TQenWindow {
public:
    void Open();
    void Refresh() override;
};

class TQenDebugRightWindow : public TQenWindow {
public:
    void Open();
    void Refresh() override;
    // The id of entry i of the current position; 0 when the database has no such id.
    int32_t EntryId(int32_t i) const;
};

class TQenDebugValueWindow : public TQenWindow {
public:
    void Open();
    void Update() override;
    void Draw() override;
    // The sign and the absolute value as seven digits at least.
    std::string EditedText() const;

    int32_t Value = 0;
};

class TQenDebugScene : public TQenScene {
public:
    TQenDebugScene();
    ~TQenDebugScene() override;
    void Update() override;
    void Reset() override;
    void Draw() override;
    void Setup();
    void Leave();

    bool SetupDone = false;
    TQenDebugLeftWindow LeftWindow;
    TQenDebugRightWindow RightWindow;
    TQenDebugValueWindow ValueWindow;

private:
    void TurnPage(bool forward);
};

extern TQenDebugScene* DebugScene;
