// The name entry scene: the grids of both code pages, the cursor's wrap and its skips over
// the empty cells, the six-character name, cancel and confirm.
#include "scenes/QS_Name.h"

#include <gtest/gtest.h>

#include <memory>

#include "../support/TestLinks.h"
#include "SceneFixture.h"
#include "data/QD_DataBase.h"
#include "data/QD_Player.h"
#include "game/QGD_Player.h"
#include "game/QGD_SaveData.h"
#include "graphics/GR_System.h"
#include "platform/Keys.h"

namespace {

class NameTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Data = std::make_unique<TQenDataBase>();
        DbPlayer->GetOrAddItem(1)->Name = "Aria";
        State = std::make_unique<TQengSaveData>();
        State->Reset();
    }
    void TearDown() override
    {
        Scene.reset();
        State.reset();
        Data.reset();
        SceneFixture::TearDown();
    }
    TQenNameScene& Open(int codePage, bool showName = false)
    {
        SystemGraphic->CodePage = codePage;
        Scene = std::make_unique<TQenNameScene>();
        TQenNameLink(*Scene).SetupNameEntry(1, 0, showName);
        Frame();
        return *Scene;
    }
    void Frame(std::initializer_list<uint32_t> keys = {}) { SceneFrame(*Scene, keys); }
    void Pick(int32_t column, int32_t row)
    {
        Scene->InputWindow.MoveCursorTo(column, row);
        Frame({vk::Return});
    }

    std::unique_ptr<TQenDataBase> Data;
    std::unique_ptr<TQengSaveData> State;
    TTestLinks Links;
    std::unique_ptr<TQenNameScene> Scene;
};

// Every cell of both grids is one whole character of its code page (or a command or
// nothing): no cell of the 932 grid is a lone lead byte.
TEST_F(NameTest, EveryCellIsOneCharacterOfItsCodePage)
{
    for (int codePage : {1252, 932}) {
        const auto& grid = NameGrid(codePage);
        for (size_t i = 0; i < grid.size(); ++i) {
            const std::string& cell = grid[i];
            if (cell.empty() || cell[0] == '<')
                continue;
            EXPECT_EQ(SplitNameCharacters(cell, codePage).size(), 1u) << codePage << " cell " << i;
        }
        EXPECT_EQ(grid[8 * 10 + 7], "");
        EXPECT_EQ(grid[90 + 8 * 10 + 8], "< OK >");
    }
    EXPECT_EQ(NameGrid(1252)[65], "\xE9");
    EXPECT_EQ(NameGrid(932)[65], "\x82\xA0");
}

TEST_F(NameTest, TextsSplitIntoCharactersByCodePage)
{
    const struct {
        int codePage;
        std::string text;
        std::vector<std::string> characters;
    } rows[] = {
        {1252, "Ab", {"A", "b"}},
        {1252, "\x82\xA0$Fx$", {"\x82", "\xA0", "$F", "x", "$"}},
        {932, "\x82\xA0$Fx$", {"\x82\xA0", "$F", "x", "$"}},
        {932, "a\x82", {"a", "\x82"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SplitNameCharacters(row.text, row.codePage), row.characters) << row.codePage << " " << row.text;
}

// From a cell, a key: the cell the cursor lands on, wrapping and skipping the empty
// columns 7 and 9 of the command row.
TEST_F(NameTest, CursorWrapsAndSkipsTheEmptyCells)
{
    const struct {
        int32_t column, row;
        uint32_t key;
        int32_t toColumn, toRow;
    } rows[] = {
        {6, 8, vk::Right, 8, 8}, {8, 8, vk::Right, 0, 8}, {0, 8, vk::Left, 8, 8}, {8, 8, vk::Left, 6, 8},
        {7, 7, vk::Down, 6, 8}, {9, 7, vk::Down, 8, 8}, {9, 0, vk::Up, 8, 8}, {4, 8, vk::Down, 4, 0},
        {9, 3, vk::Right, 0, 3}, {0, 0, vk::Up, 0, 8},
    };
    for (int codePage : {1252, 932}) {
        TQenNameScene& scene = Open(codePage);
        for (const auto& row : rows) {
            scene.InputWindow.MoveCursorTo(row.column, row.row);
            Frame({row.key});
            EXPECT_EQ(scene.InputWindow.Column, row.toColumn) << codePage << " from " << row.column << "," << row.row;
            EXPECT_EQ(scene.InputWindow.Row, row.toRow) << codePage << " from " << row.column << "," << row.row;
        }
        scene.InputWindow.MoveCursorTo(8, 8);
        EXPECT_EQ(scene.InputWindow.CursorWidth, 36);
        scene.InputWindow.MoveCursorTo(3, 2);
        EXPECT_EQ(scene.InputWindow.CursorWidth, 12);
        EXPECT_EQ(scene.InputWindow.LeftMargin, 80);
    }
}

// Six characters of any width fill the name and send the cursor to confirm; a seventh is
// refused; cancel takes the last character off; confirm names the actor and leaves.
TEST_F(NameTest, NameHoldsSixCharactersAndConfirmSetsIt)
{
    for (int codePage : {1252, 932}) {
        SCOPED_TRACE(codePage);
        TQenNameScene& scene = Open(codePage);
        Pick(0, 0);        // A
        Pick(5, 6);        // an accent or a kana
        Pick(6, 8);        // to the second page
        EXPECT_EQ(scene.InputWindow.Page, 1);
        Pick(5, 0);        // $F
        Pick(1, 0);        // ?
        Pick(5, 7);
        Pick(0, 0);        // !
        EXPECT_EQ(scene.ViewWindow.Length(), 6);
        EXPECT_EQ(scene.InputWindow.Column, 8);
        EXPECT_EQ(scene.InputWindow.Row, 8);
        const std::string full = scene.ViewWindow.Name;
        EXPECT_EQ(full, "A" + NameGrid(codePage)[65] + "$F?" + NameGrid(codePage)[90 + 75] + "!");
        Pick(2, 0);
        EXPECT_EQ(scene.ViewWindow.Name, full) << "a seventh character is refused";
        Frame({vk::Escape});
        EXPECT_EQ(scene.ViewWindow.Length(), 5);
        EXPECT_EQ(scene.ViewWindow.LeftMargin, 48 + 16 * 5);
        GameSystem->SceneCode = scName;
        Pick(8, 8);
        EXPECT_EQ(GamePlayer->GetActor(1)->GetName(), full.substr(0, full.size() - 1));
        EXPECT_EQ(GameSystem->SceneCode, scField);
        EXPECT_FALSE(scene.SetupDone);
        GamePlayer->GetActor(1)->SetName("Aria");
    }
}

// Confirming an empty name brings the old one back and stays; a current name longer than
// the field is cut to its first six characters.
TEST_F(NameTest, EmptyConfirmRestoresAndLongNamesAreCut)
{
    TQenNameScene& scene = Open(1252);
    EXPECT_EQ(scene.ViewWindow.Name, "");
    GameSystem->SceneCode = scName;
    Pick(8, 8);
    EXPECT_EQ(scene.ViewWindow.Name, "Aria");
    EXPECT_EQ(GameSystem->SceneCode, scName);

    GamePlayer->GetActor(1)->SetName("Bartholomew");
    TQenNameScene& shown = Open(1252, true);
    EXPECT_EQ(shown.ViewWindow.Name, "Bartho");
    GamePlayer->GetActor(1)->SetName("\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x82\xA9\x82\xAB");
    TQenNameScene& kana = Open(932, true);
    EXPECT_EQ(kana.ViewWindow.Name, "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x82\xA9") << "never half a character";
}

}  // namespace
