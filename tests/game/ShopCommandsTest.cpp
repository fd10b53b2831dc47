// The shop and name-entry commands: what they hand their scenes, the scene they switch to,
// and the shop's answer byte choosing the traded or the not-traded case.
#include <gtest/gtest.h>

#include "BattlerFixture.h"
#include "ScriptLines.h"
#include "game/QGD_Player.h"
#include "game/QGD_Scripter.h"
#include "game/QGD_System.h"

namespace {

class ShopCommandsTest : public BattlerFixture {
protected:
    void SetUp() override
    {
        BattlerFixture::SetUp();
        Actor(1).Name = "Aria";
        StartGame();
    }
    void RunToEnd()
    {
        while (S.IsRunning() && S.ExecuteNext()) {
        }
    }
    TQengScripter S;
};

// The goods are p4 onward; a line of four parameters sells nothing.
TEST_F(ShopCommandsTest, ShopHandsItsSceneModeMessagesAndGoods)
{
    const struct {
        std::vector<int32_t> params;
        std::vector<int32_t> goods;
    } rows[] = {
        {{1, 2, 0, 0, 7, 3, 7}, {7, 3, 7}},
        {{0, 1, 0, 0}, {}},
        {{2, 0}, {}},
    };
    for (const auto& row : rows) {
        GameSystem->SceneCode = scField;
        GameSystem->MessageFromEvent = false;
        S.Start(0, Script({{cmShop, 0, row.params}}));
        ASSERT_TRUE(S.ExecuteNext());
        EXPECT_EQ(Links.Shop.Mode, row.params[0]);
        EXPECT_EQ(Links.Shop.MessageSet, row.params[1]);
        EXPECT_EQ(Links.Shop.Goods, row.goods);
        EXPECT_EQ(GameSystem->SceneCode, scShop);
        EXPECT_TRUE(GameSystem->MessageFromEvent) << "the face set by the event shows in the shop";
    }
}

// The scene writes 0 when something was traded and 1 when not, into the byte of the shop
// line's indent; the matching case runs and the other is skipped.
TEST_F(ShopCommandsTest, TheShopsAnswerPicksTheTradedOrTheNotTradedCase)
{
    for (uint8_t answer : {0, 1}) {
        S.Start(0, Script({{cmLoop, 0, {}}, {cmShop, 1, {0, 0, 0, 0, 1}}, {cmTraded, 1, {}}, SetVar(1, 10, 2),
            {cmNotTraded, 1, {}}, SetVar(1, 20, 2), {cmBreak, 1, {}}, {cmLoopEnd, 0, {}}}));
        GameSystem->SetVariable(1, 0);
        ASSERT_TRUE(S.ExecuteNext());
        ASSERT_TRUE(S.ExecuteNext());
        ASSERT_EQ(Links.Shop.Result.Get(), &S.TopFrame()->Branch(1));
        Links.Shop.Result.Write(answer);
        GameSystem->SceneCode = scField;
        RunToEnd();
        EXPECT_EQ(GameSystem->GetVariable(1), answer == 0 ? 10 : 20) << int(answer);
    }
}

TEST_F(ShopCommandsTest, NameEntryHandsItsSceneTheActorAndSwitchesToIt)
{
    S.Start(0, Script({{cmNameEntry, 0, {1, 1, 1}}}));
    ASSERT_TRUE(S.ExecuteNext());
    EXPECT_EQ(Links.Name.Entry, (std::array<int32_t, 3>{1, 1, 1}));
    EXPECT_EQ(GameSystem->SceneCode, scName);

    // An actor the database lacks stops the script on its line, before the scene changes.
    GameSystem->SceneCode = scField;
    S.Start(0, Script({{cmNameEntry, 0, {9, 0, 0}}}));
    try {
        S.ExecuteNext();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Un script d'évènement fait référence à un héros qui n'existe pas.");
    }
    EXPECT_EQ(GameSystem->SceneCode, scField);
    EXPECT_EQ(Links.Name.Entry[0], 1);
}

}  // namespace
