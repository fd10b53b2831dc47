// The debug scene: pages of switches and variables and the turn from one kind to the
// other, entries past the last id, and the value editor's sign and digits.
#include "scenes/QS_Debug.h"

#include <gtest/gtest.h>

#include <memory>

#include "SceneFixture.h"
#include "data/QD_DataBase.h"
#include "data/QD_Vocabulary.h"
#include "platform/Keys.h"

namespace {

class DebugTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Data = std::make_unique<TQenDataBase>();
        for (int32_t id = 1; id <= 150; ++id)
            DbSwitch->GetOrAddItem(id);
        for (int32_t id = 1; id <= 250; ++id)
            DbVariable->GetOrAddItem(id);
        DebugPositions = {};
    }
    void TearDown() override
    {
        DebugPositions = {};
        Data.reset();
        SceneFixture::TearDown();
    }
    void Frame(std::initializer_list<uint32_t> keys = {}) { SceneFrame(Scene, keys); }

    std::unique_ptr<TQenDataBase> Data;
    TQenDebugScene Scene;
};

// With 150 switches and 250 variables, from row 3: each key's kind and position after it.
TEST_F(DebugTest, PagesTurnIntoTheOtherKind)
{
    Frame();
    for (int i = 0; i < 3; ++i)
        Frame({vk::Down});
    ASSERT_EQ(DebugPositions.DebugSwitchPos, 3);
    const struct {
        uint32_t key;
        int mode;
        int32_t position;
    } steps[] = {
        {vk::Right, 0, 13}, {vk::Right, 1, 3}, {vk::Right, 1, 13}, {vk::Right, 1, 23}, {vk::Right, 0, 3},
        {vk::Left, 1, 23}, {vk::Left, 1, 13}, {vk::Left, 1, 3}, {vk::Left, 0, 13},
    };
    for (const auto& step : steps) {
        Frame({step.key});
        EXPECT_EQ(DebugPositions.DebugMode, step.mode);
        EXPECT_EQ(DebugPositions.Position(), step.position);
        EXPECT_EQ(Scene.LeftWindow.CursorIndex, 3);
    }
    // Switches 131..140 exist; page 1 row 5 (151..160) holds none, and decision there does
    // nothing.
    EXPECT_EQ(Scene.RightWindow.EntryId(0), 131);
    for (int i = 0; i < 2; ++i)
        Frame({vk::Down});
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(Scene.RightWindow.EntryId(i), 0);
    Frame({vk::Return});
    ASSERT_TRUE(Scene.RightWindow.Active);
    Frame({vk::Return});
    EXPECT_EQ(GameSystem->SwitchCount, 0) << "no switch past the last id is set";
    EXPECT_TRUE(Scene.RightWindow.Active);
}

// The editor shows the sign and seven digits; the sign column negates, a digit turns
// around; digits past the seventh of a larger value stay, and the value stays in range.
TEST_F(DebugTest, ValueEditorSignAndDigits)
{
    const struct {
        int32_t value;
        int32_t column;
        uint32_t key;
        const char* text;
        int32_t after;
    } rows[] = {
        {-5, 0, vk::Up, "-0000005", 5},
        {-5, 7, vk::Up, "-0000005", -6},
        {9, 7, vk::Up, "+0000009", 0},
        {0, 7, vk::Down, "+0000000", 9},
        {12345678, 7, vk::Up, "+12345678", 12345688},
        {INT32_MIN, 0, vk::Down, "-2147483648", INT32_MAX},
        {2147483647, 2, vk::Up, "+2147483647", INT32_MAX},
    };
    for (const auto& row : rows) {
        TQenDebugValueWindow& w = Scene.ValueWindow;
        w.Value = row.value;
        w.Open();
        EXPECT_EQ(w.EditedText(), row.text);
        w.SetCursor(row.column);
        Host().SetKey(row.key, true);
        GameInput->Update();
        w.Update();
        Host().SetKey(row.key, false);
        GameInput->Update();
        EXPECT_EQ(w.Value, row.after) << row.value << " column " << row.column;
        w.Draw();
    }
}

}  // namespace
