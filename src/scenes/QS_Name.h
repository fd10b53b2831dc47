// The name entry scene (scene code 4): an actor's name of up to six characters picked from
// a grid of two pages of 10 x 9 cells, with the actor's face above.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/QGD_Links.h"
#include "graphics/TesselSheet.h"
#include "scenes/QS_Scene.h"
#include "scenes/QS_Window.h"

// The grid: page x 90 + row x 10 + column. A cell holds one character, "$" and a letter
// (an extra glyph), a space, or nothing (it cannot be chosen). Row 8 holds the page and
// confirm commands at columns 6 and 8. Code page 932 has kana where 1252 has accents.
constexpr int32_t NameColumns = 10, NameRows = 9, NamePageCells = 90;
constexpr int32_t NamePageColumn = 6, ConfirmColumn = 8, CommandRow = 8;
constexpr int32_t NameMaxLength = 6;
const std::array<std::string, 2 * NamePageCells>& NameGrid(int codePage);
// The characters of a text: one byte, a lead and a trail byte, or "$" and a letter.
std::vector<std::string> SplitNameCharacters(const std::string& text, int codePage);

class TQenNameViewWindow : public TQenWindow {
public:
    void Open();
    // The first six characters of the text; the cursor marks the cell after them.
    void SetName(const std::string& text);
    void Refresh() override;
    int32_t Length() const { return static_cast<int32_t>(Characters.size()); }

    std::string Name;
    std::vector<std::string> Characters;
};

class TQenNameInputWindow : public TQenWindow {
public:
    void Open();
    void SetPage(int32_t page);
    void Refresh() override;
    void Update() override;
    void MoveCursorTo(int32_t column, int32_t row);
    // The text of a cell of the current page.
    const std::string& Cell(int32_t column, int32_t row) const;

    int32_t Column = 0, Row = 0, Page = 0;
};

class TQenNameScene : public TQenScene {
public:
    TQenNameScene();
    ~TQenNameScene() override;
    void Update() override;
    void Reset() override;
    void Draw() override;
    void Setup();
    void Leave();

    bool SetupDone = false;
    TQenWindow FaceFrameWindow;
    TQenNameViewWindow ViewWindow;
    TQenNameInputWindow InputWindow;
    TTesselSheet FaceSheet;
    int32_t ActorId = 0;
    int32_t StartPage = 0;
    bool ShowCurrentName = false;
};

// The name link to the scene; a start page other than 1 is the first page.
class TQenNameLink : public TQengNameLink {
public:
    explicit TQenNameLink(TQenNameScene& scene) : Scene(scene) {}
    void SetupNameEntry(int32_t actorId, int32_t startPage, bool showCurrentName) override
    {
        Scene.ActorId = actorId;
        Scene.StartPage = startPage == 1 ? 1 : 0;
        Scene.ShowCurrentName = showCurrentName;
    }

private:
    TQenNameScene& Scene;
};

extern TQenNameScene* NameScene;
