// The shop scene: buying within the gold and the 99 a party may hold, selling at half the
// price per item, worthless items refused, the answer byte, the modes' ways out, the goods
// a script names, and the equipment hints drawn over the party.
#include "scenes/QS_Shop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../support/TestLinks.h"
#include "SceneFixture.h"
#include "data/QD_DataBase.h"
#include "data/QD_Item.h"
#include "data/QD_Player.h"
#include "data/QD_System.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_SaveData.h"
#include "graphics/GR_System.h"
#include "platform/Keys.h"

namespace {

class ShopTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Data = std::make_unique<TQenDataBase>();
        DbPlayer->GetOrAddItem(1)->Name = "Aria";
        DbPlayer->GetOrAddItem(2)->Name = "Bren";
        DbSystem->SetInitialParty({1, 2});
        for (int32_t id = 1; id <= 4; ++id)
            DbItem->GetOrAddItem(id)->Name = "Item";
        State = std::make_unique<TQengSaveData>();
        State->Reset();
        PaintSystemGraphic();
    }
    void TearDown() override
    {
        Scene.reset();
        State.reset();
        Data.reset();
        SceneFixture::TearDown();
    }
    // Text colour c draws with index 100 + c; icon row r is index 120 + r, each its own red.
    static void PaintSystemGraphic()
    {
        TTesselSheet& skin = SystemGraphic->SystemSheet;
        skin.SetSize(160, 80);
        for (int32_t y = 48; y < 80; ++y)
            for (int32_t x = 0; x < 160; ++x)
                skin.ScanLine(y)[x] = static_cast<uint8_t>(100 + x / 16);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 128; x < 160; ++x)
                skin.ScanLine(y)[x] = static_cast<uint8_t>(120 + y / 8);
        for (int i = 0; i < 4; ++i)
            skin.Palette[static_cast<size_t>(120 + i)] = {static_cast<uint8_t>(40 + 50 * i), 0, 0, 0};
        skin.RebuildPalette();
    }
    static TQenItemItem& Item(int32_t id, int32_t price, uint8_t kind = TQenItemItem::ikMedicine, int32_t attack = 0)
    {
        TQenItemItem& item = *DbItem->GetOrAddItem(id);
        item.Price = price;
        item.Kind = kind;
        item.AttackBonus = attack;
        return item;
    }
    TQenShopScene& Open(int32_t mode, const std::vector<int32_t>& goods)
    {
        Scene = std::make_unique<TQenShopScene>();
        Scene->SetupShop(mode, 0, TQengBranchByte(Owner, Answer, 0), goods);
        Frame();
        return *Scene;
    }
    void Frame(std::initializer_list<uint32_t> keys = {}) { SceneFrame(*Scene, keys); }
    // The pixels of a window surface's cell in that text colour.
    static int32_t CountColour(const TQenWindow& window, int32_t index, int32_t colour)
    {
        const TRect r = window.GetCursorRect(index);
        int32_t n = 0;
        for (int32_t y = r.Top; y < r.Bottom; ++y)
            for (int32_t x = std::max(r.Left, 0); x < std::min(r.Right, window.Surface.Width); ++x)
                n += window.Surface.ScanLine(y)[x] == 100 + colour;
        return n;
    }

    std::unique_ptr<TQenDataBase> Data;
    std::unique_ptr<TQengSaveData> State;
    TTestLinks Links;
    std::unique_ptr<TQenShopScene> Scene;
    std::shared_ptr<const bool> Owner = std::make_shared<const bool>(true);
    std::vector<uint8_t> Answer = std::vector<uint8_t>(1, 255);
};

// The quantity stops at what the gold pays for and at 99 held; an item of no price is free
// and one of a price below 0 costs nothing either (it never pays the buyer).
TEST_F(ShopTest, BuyingStopsAtTheGoldAndAtNinetyNineHeld)
{
    const struct {
        int32_t gold, price, held, maximum;
    } rows[] = {
        {250, 100, 0, 2},
        {100000, 100, 97, 2},
        {0, 0, 5, 94},
        {50, -20, 0, 99},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "gold " << row.gold << " price " << row.price << " held " << row.held);
        GamePartyInfo->RemoveItem(1, 99);
        GamePartyInfo->AddItem(1, row.held);
        GamePartyInfo->Gold = row.gold;
        Item(1, row.price);
        TQenShopScene& shop = Open(1, {1});
        ASSERT_EQ(shop.ShopState, TQenShopScene::stBuyList);
        Frame({vk::Return});
        ASSERT_EQ(shop.ShopState, TQenShopScene::stBuyNumber);
        EXPECT_EQ(shop.ShopNumberWindow.Maximum, row.maximum);
        for (int i = 0; i < 12; ++i)
            Frame({vk::Up});
        EXPECT_EQ(shop.ShopNumberWindow.Quantity, row.maximum);
        Frame({vk::Return});
        EXPECT_EQ(shop.ShopState, TQenShopScene::stBought);
        EXPECT_EQ(GamePartyInfo->Gold, row.gold - row.maximum * std::max(row.price, 0));
        EXPECT_EQ(GamePartyInfo->GetItemCount(1), row.held + row.maximum);
        EXPECT_EQ(Answer[0], 0);
        for (int i = 0; i < 30; ++i)
            Frame();
        EXPECT_EQ(shop.ShopState, TQenShopScene::stBuyList);
    }
}

// An item held 99 times, or dearer than the gold, is refused with the buzzer.
TEST_F(ShopTest, AnItemHeldNinetyNineTimesOrTooDearCannotBeChosen)
{
    Item(1, 10);
    Item(2, 500);
    GamePartyInfo->AddItem(1, 99);
    GamePartyInfo->Gold = 100;
    TQenShopScene& shop = Open(1, {1, 2});
    for (int32_t cursor : {0, 1}) {
        shop.ShopBuyWindow.SetCursor(cursor);
        Frame({vk::Return});
        EXPECT_EQ(shop.ShopState, TQenShopScene::stBuyList) << cursor;
    }
    // Both entries are drawn greyed.
    shop.ShopBuyWindow.Refresh();
    EXPECT_GT(CountColour(shop.ShopBuyWindow, 0, 3), 0);
    EXPECT_EQ(CountColour(shop.ShopBuyWindow, 0, 0), 0);
    EXPECT_EQ(Answer[0], 1);
}

// Three items of price 75 bring 3 x 37; an item worth 0 or less is greyed and refused.
TEST_F(ShopTest, SellingPaysHalfThePricePerItemAndRefusesWorthlessItems)
{
    Item(1, 75);
    Item(2, 0);
    Item(3, -10);
    GamePartyInfo->AddItem(1, 3);
    GamePartyInfo->AddItem(2, 1);
    GamePartyInfo->AddItem(3, 1);
    GamePartyInfo->Gold = 0;
    TQenShopScene& shop = Open(2, {});
    ASSERT_EQ(shop.ShopState, TQenShopScene::stSellList);
    EXPECT_EQ(Answer[0], 1);
    EXPECT_GT(CountColour(shop.ShopSellWindow, 0, 0), 0);
    EXPECT_EQ(CountColour(shop.ShopSellWindow, 0, 3), 0);
    for (int32_t worthless : {1, 2}) {
        EXPECT_GT(CountColour(shop.ShopSellWindow, worthless, 3), 0);
        EXPECT_EQ(CountColour(shop.ShopSellWindow, worthless, 0), 0);
    }

    Frame({vk::Return});
    ASSERT_EQ(shop.ShopState, TQenShopScene::stSellNumber);
    EXPECT_EQ(shop.ShopNumberWindow.Maximum, 3);
    Frame({vk::Right});
    Frame({vk::Right});
    Frame({vk::Right});
    EXPECT_EQ(shop.ShopNumberWindow.Quantity, 3);
    Frame({vk::Return});
    EXPECT_EQ(shop.ShopState, TQenShopScene::stSold);
    EXPECT_EQ(GamePartyInfo->Gold, 111);
    EXPECT_EQ(GamePartyInfo->GetItemCount(1), 0);
    EXPECT_EQ(Answer[0], 0);
    for (int i = 0; i < 30; ++i)
        Frame();
    ASSERT_EQ(shop.ShopState, TQenShopScene::stSellList);

    for (int32_t cursor : {0, 1}) {
        shop.ShopSellWindow.SetCursor(cursor);
        Frame({vk::Return});
        EXPECT_EQ(shop.ShopState, TQenShopScene::stSellList) << "item " << shop.ShopSellWindow.SelectedItem();
    }
    EXPECT_EQ(GamePartyInfo->Gold, 111);

    // Selling only: cancel leaves for the field.
    GameSystem->SceneCode = scShop;
    Frame({vk::Escape});
    EXPECT_EQ(GameSystem->SceneCode, scField);
    EXPECT_FALSE(shop.SetupDone);
}

// The byte stays 1 when nothing was traded. Cancelling the buy list returns to the
// commands in a buy-and-sell shop and leaves a buy-only one; an empty inventory sells nothing.
TEST_F(ShopTest, CancelWaysOutAndTheUntradedAnswer)
{
    for (int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        GameSystem->SceneCode = scShop;
        TQenShopScene& shop = Open(mode, {1});
        if (mode == 0) {
            ASSERT_EQ(shop.ShopState, TQenShopScene::stCommands);
            Frame({vk::Return});
        }
        ASSERT_EQ(shop.ShopState, TQenShopScene::stBuyList);
        Frame({vk::Escape});
        if (mode == 0) {
            EXPECT_EQ(shop.ShopState, TQenShopScene::stCommands);
            EXPECT_EQ(GameSystem->SceneCode, scShop);
            shop.ShopTalkWindow.SetCursor(1);
            Frame({vk::Return});
            ASSERT_EQ(shop.ShopState, TQenShopScene::stSellList);
            Frame({vk::Return});
            EXPECT_EQ(shop.ShopState, TQenShopScene::stSellList) << "nothing to sell";
            Frame({vk::Escape});
            Frame({vk::Escape});
        }
        EXPECT_EQ(GameSystem->SceneCode, scField);
        EXPECT_EQ(Answer[0], 1);
    }
}

// Goods a script names that the database lacks are left out; unknown modes and message
// sets open a buy-and-sell shop with empty lines.
TEST_F(ShopTest, GoodsAndSettingsFromAScriptAreChecked)
{
    TQenShopScene shop;
    shop.SetupShop(7, 9, {}, {2, 999, 0, -4, 1, 2});
    EXPECT_EQ(shop.Goods, (std::vector<int32_t>{2, 1, 2}));
    EXPECT_EQ(shop.ShopMode, 0);
    Scene = std::make_unique<TQenShopScene>();
    Scene->SetupShop(7, 9, {}, {999});
    Frame();
    EXPECT_EQ(Scene->ShopState, TQenShopScene::stCommands);
    Frame({vk::Return});
    EXPECT_EQ(Scene->ShopBuyWindow.SelectedItem(), 0);
    Frame({vk::Return});
    EXPECT_EQ(Scene->ShopState, TQenShopScene::stBuyList) << "an empty list buys nothing";
}

// The hint compares the parameter sum with the item in its slot: better, same, worse, or
// worn already; a weapon is also tried in the second hand of a two-weapon fighter. The
// actor keeps its equipment.
TEST_F(ShopTest, EquipmentHintsCompareTheParameterSum)
{
    Item(1, 10, TQenItemItem::ikWeapon, 5);
    Item(2, 10, TQenItemItem::ikWeapon, 9);
    Item(3, 10, TQenItemItem::ikWeapon, 5);
    Item(4, 10, TQenItemItem::ikWeapon, 2);
    TQengPlayerItem& actor = *GamePlayer->GetActor(1);
    const struct {
        int32_t item;
        bool twoWeapons;
        int32_t hint;
    } rows[] = {
        {2, false, 0}, {3, false, 1}, {4, false, 2}, {1, false, 3}, {4, true, 0},
    };
    for (const auto& row : rows) {
        actor.Equipment = {1, 0, 0, 0, 0};
        actor.TwoWeapons = row.twoWeapons;
        EXPECT_EQ(ShopEquipHint(actor, *DbItem->FindItem(row.item)), row.hint) << row.item << " " << row.twoWeapons;
        EXPECT_EQ(actor.Equipment, (std::array<uint16_t, 5>{1, 0, 0, 0, 0}));
    }
    Item(3, 10, TQenItemItem::ikShield);
    EXPECT_FALSE(ShopActorCanUse(actor, *DbItem->FindItem(3))) << "no shield for two weapons";
    actor.TwoWeapons = false;
    EXPECT_TRUE(ShopActorCanUse(actor, *DbItem->FindItem(3)));
}

// On the board: the better-hint icon over the first member, none over the second, who may
// not use the item; none at all while nothing is selected.
TEST_F(ShopTest, TheHintIconsShowOverTheMembersWhoMayUseTheItem)
{
    TQenItemItem& sword = Item(2, 10, TQenItemItem::ikWeapon, 9);
    sword.UsableByActor.SetCount(2, 1);
    sword.UsableByActor.Data[1] = 0;
    auto& board = *GameDraw->Board;
    auto iconPixel = [&](int32_t k) { return board.ScanLine(63)[208 + 32 * k + 3]; };
    board.Clear();
    SystemGraphic->DrawIcon(0, 0, 0, 0);
    const uint16_t better = board.ScanLine(3)[3];
    ASSERT_NE(better, 0);

    TQenShopScene shop;
    board.Clear();
    shop.DrawPartyEquipInfo(2);
    EXPECT_EQ(iconPixel(0), better);
    EXPECT_EQ(iconPixel(1), 0) << "the second member may not use it";
    board.Clear();
    shop.DrawPartyEquipInfo(0);
    EXPECT_EQ(iconPixel(0), 0);
}

}  // namespace
