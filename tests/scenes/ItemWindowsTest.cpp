/*
 * Tests the help, item and skill windows on their own, with no scene driving them. The windows
 * read global state, so a test points GamePartyInfo or GamePlayer at a local object and sets the
 * scene code before it calls Setup. After that it reads the window's fields directly. The database
 * is built afresh for each test and fills the Db globals used here.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SceneFixture.h"
#include "data/QD_Battle.h"
#include "data/QD_DataBase.h"
#include "data/QD_Player.h"
#include "data/QD_Skill.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "scenes/QS_ItemWindows.h"

namespace {

class ItemWindowsTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Data = std::make_unique<TQenDataBase>();
    }
    void TearDown() override
    {
        // These globals point at locals of the test body, which are gone by now, so they are
        // cleared before the rest is taken down.
        GamePartyInfo = nullptr;
        GamePlayer = nullptr;
        Data.reset();
        SceneFixture::TearDown();
    }
    std::unique_ptr<TQenDataBase> Data;
};

TEST_F(ItemWindowsTest, HelpTextTurnsSpacesIntoHalfSpaces)
{
    TQenHelpWindow help;
    help.Setup(0, 0, 320, 32, false);
    help.SetText("Heals a little");
    EXPECT_EQ(help.Text, "Heals\1a\1little");
    help.Hide();
    EXPECT_EQ(help.Text, "");
}

TEST_F(ItemWindowsTest, ShownSkillCost)
{
    struct Case {
        bool inPercent;
        int32_t percent, cost;
        bool half;
        int32_t shown;
    };
    // Halving rounds differently by kind of cost: a flat 7 becomes 4, rounded up, while 10 percent
    // of 55 is 5 and its half is 2, both rounded down.
    const Case cases[] = {
        {false, 0, 7, false, 7}, {false, 0, 7, true, 4}, {true, 10, 0, false, 5}, {true, 10, 0, true, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TQenSkillWindow::ShownCost(55, c.inPercent, c.percent, c.cost, c.half), c.shown)
            << c.inPercent << " " << c.half;
}

TEST_F(ItemWindowsTest, EmptyInventoryHasNoEntriesAndNoHelp)
{
    TQengPartyInfo party;
    GamePartyInfo = &party;
    System->SceneCode = scMenu;
    TQenItemWindow items;
    items.Setup(0);
    EXPECT_EQ(items.ItemCount, 0);
    EXPECT_EQ(items.CurrentItemId(), 0);
    EXPECT_FALSE(items.IsSelectionValid(items.CurrentItemId()));
    EXPECT_EQ(items.HelpWindow->Text, "");
    EXPECT_EQ(items.Y, 32);
    EXPECT_EQ(items.Height, 208);
}

TEST_F(ItemWindowsTest, SecondSubsetCommandListsOnlyItsSkillKind)
{
    DbPlayer->GetOrAddItem(1);
    const uint8_t kinds[] = {4, 5, 5, 0};
    for (int32_t id = 1; id <= 4; ++id)
        DbSkill->GetOrAddItem(id)->Kind = kinds[id - 1];
    DbBattle->Commands.Clear();
    for (int32_t kind : {1, 2, 2})
        DbBattle->Commands.AppendItem()->Kind = kind;
    TQengPlayer player;
    GamePlayer = &player;
    for (int32_t id = 1; id <= 4; ++id)
        player.GetActor(1)->LearnSkill(id);
    System->SceneCode = scBattle;
    TQenSkillWindow skills;
    // Setup takes the command's ID, not its kind. Command 2 is the first of kind 2, which lists
    // skills of kind 5, here ids 2 and 3.
    skills.Setup(1, DbBattle->Commands.GetItem(2)->ID);
    EXPECT_TRUE(skills.Filtered);
    EXPECT_EQ(skills.FilterList, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(skills.ItemCount, 2);
    EXPECT_EQ(skills.GetSkill(1), 3);
    EXPECT_EQ(skills.Y, 160);
    // Without a subset command every skill is listed.
    skills.Setup(1, DbBattle->Commands.GetItem(0)->ID);
    EXPECT_FALSE(skills.Filtered);
    EXPECT_EQ(skills.ItemCount, 4);
    skills.SelectSkill(3);
    EXPECT_EQ(skills.CurrentSkill(), 3);
}

}  // namespace
