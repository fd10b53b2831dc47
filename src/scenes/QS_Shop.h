// The shop scene (scene code 3): buying goods for gold and selling inventory items for half
// their price, with the party's equipment hints, in three modes (buy and sell, buy only,
// sell only); the event that opened it learns whether anything was traded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/QGD_Links.h"
#include "scenes/QS_ItemWindows.h"
#include "scenes/QS_Scene.h"
#include "scenes/QS_Window.h"

class TQenItemItem;
class TQengPlayerItem;

// The goods with their prices.
class TQenShopBuyItemWindow : public TQenWindow {
public:
    explicit TQenShopBuyItemWindow(const std::vector<int32_t>& goods) : Goods(goods) {}
    void Open();
    void DrawItem(int32_t x, int32_t y, int32_t index) override;
    void Refresh() override;
    // The goods entry under the cursor, 0 when there is none.
    int32_t SelectedItem() const;

    const std::vector<int32_t>& Goods;
};

// The party's inventory in two columns with the counts held.
class TQenShopSellItemWindow : public TQenWindow {
public:
    void Open();
    void DrawItem(int32_t x, int32_t y, int32_t index) override;
    void Refresh() override;
    // The inventory item under the cursor, 0 when the inventory is empty.
    int32_t SelectedItem() const;
};

// The quantity of a purchase or a sale, with its total.
class TQenShopItemNumberWindow : public TQenWindow {
public:
    void Open();
    void Refresh() override;
    void Update() override;
    // The gold one item brings or costs.
    int32_t UnitPrice() const;

    int32_t Item = 0;
    int32_t Quantity = 1;
    int32_t Maximum = 1;
    bool Selling = false;
};

class TQenShopScene : public TQenScene {
public:
    enum : uint8_t { stCommands, stBuyList, stBuyNumber, stBought, stSellList, stSellNumber, stSold };

    TQenShopScene();
    ~TQenShopScene() override;
    void Update() override;
    void Reset() override;
    void Draw() override;

    // What the shop command hands the scene; goods the database lacks are left out.
    void SetupShop(int32_t mode, int32_t messageSet, const TQengBranchByte& result, const std::vector<int32_t>& goods);

    void Setup();
    void Leave();
    void ShowCommands(bool first);
    void ShowItemCounts(int32_t item);
    void DrawPartyEquipInfo(int32_t item);
    void StartBuy();
    void StartBuyNumber();
    void Buy();
    void StartSell();
    void StartSellNumber();
    void Sell();

    uint8_t ShopState = stCommands;
    bool SetupDone = false;
    TQenWindow ShopMainWindow;
    TQenWindow ShopTalkWindow;
    TQenHelpWindow ShopHelpWindow;
    TQenShopBuyItemWindow ShopBuyWindow{Goods};
    TQenShopSellItemWindow ShopSellWindow;
    TQenShopItemNumberWindow ShopNumberWindow;
    TQenWindow ShopPartyWindow;
    TQenWindow ShopCountWindow;
    TQenGoldWindow ShopGoldWindow;
    int32_t ShopMode = 0;
    int32_t ShopMessageSet = 0;
    TQengBranchByte ShopResultRef;
    std::vector<int32_t> Goods;
    int32_t ShopCountdown = 0;
    int32_t SoldItem = 0;
    int32_t TalkX = 8;
    int32_t TalkLength = 50;

private:
    // The term of the shop's message set (an empty text for a set the vocabulary lacks).
    const std::string& Term(int32_t term) const;
    // The talk window cleared, then one line at y.
    void Talk(int32_t y, const std::string& text, bool clear);
    // The item the count window last showed, to notice a change of selection.
    int32_t ShownItem = -1;
};

// Whether the actor may use the item (by class or by actor, as the system record says); a
// shield is of no use to an actor who fights with two weapons.
bool ShopActorCanUse(const TQengPlayerItem& actor, const TQenItemItem& item);
// The comparison icon's row for an actor who may use the equipment: 0 better, 1 the same,
// 2 worse, 3 already worn (unless trying it changes the sum). The actor is left as it was.
int32_t ShopEquipHint(TQengPlayerItem& actor, const TQenItemItem& item);

// The shop link to the scene.
class TQenShopLink : public TQengShopLink {
public:
    explicit TQenShopLink(TQenShopScene& scene) : Scene(scene) {}
    void SetupShop(int32_t mode, int32_t messageSet, const TQengBranchByte& result,
                   const std::vector<int32_t>& goods) override
    {
        Scene.SetupShop(mode, messageSet, result, goods);
    }

private:
    TQenShopScene& Scene;
};

extern TQenShopScene* ShopScene;
