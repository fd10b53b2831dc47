// The demo game's scenes played on the null platform with scripted keys, as a player
// would: the main menu on the field, saving and continuing after a restart, the merchant's
// shop and the sage's name entry in the village hall.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "game/QGD_Event.h"
#include "game/QGD_Map.h"
#include "game/QGD_Party.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_System.h"
#include "platform/Files.h"
#include "platform/Keys.h"
#include "platform/NullHost.h"
#include "platform/Platform.h"
#include "scenes/FormQenGameMain.h"
#include "scenes/QS_Menu.h"
#include "game/QGD_Scripter.h"
#include "scenes/QS_MessageWindow.h"
#include "scenes/QS_Name.h"
#include "scenes/QS_SaveFile.h"
#include "scenes/QS_Shop.h"
#include "scenes/QS_Title.h"

namespace {

const std::filesystem::path kDemo = SLM_BINARY_DIR "/demo";
// The demo's switch of the greeting, its maps and items.
constexpr int32_t kGreeted = 4, kHall = 2;
constexpr int32_t kPotion = 1, kSword = 3, kBuckler = 4, kTent = 8, kScroll = 9;
// Rows of the demo's main menu: items, skills, equipment, status, save, then quit.
constexpr int32_t kItemsRow = 0, kEquipmentRow = 2, kSaveRow = 4;
// Directions of the arrows: 0 up, 1 right, 2 down, 3 left.
enum : int32_t { dUp, dRight, dDown, dLeft };
constexpr int32_t kMaxFrames = 20000;

// One step of play, called once a frame while no tapped key is down; true when done.
using TStep = std::function<bool()>;
using TInventory = std::vector<std::pair<int32_t, int32_t>>;

uint8_t Scene()
{
    return GameSystem->SceneCode;
}

bool Talking()
{
    return MessageWindow && MessageWindow->IsVisible();
}

TInventory Inventory()
{
    TInventory items;
    for (int32_t i = 0; i < GamePartyInfo->ItemCount; ++i)
        items.emplace_back(GamePartyInfo->GetItemIdAt(i), GamePartyInfo->GetItemCountAt(i));
    return items;
}

// The position of an item in the party's inventory, as the menu and the shop list it.
int32_t InventoryIndex(int32_t id)
{
    for (int32_t i = 0; i < GamePartyInfo->ItemCount; ++i)
        if (GamePartyInfo->GetItemIdAt(i) == id)
            return i;
    return -1;
}

bool InMenu(uint8_t state)
{
    return Scene() == scMenu && MenuScene && MenuScene->SetupDone && MenuScene->State == state;
}

class DemoScenesTest : public ::testing::Test {
protected:
    // The demo is played from a copy of its folder, where its saves go; the player itself
    // is not needed beside it.
    void SetUp() override
    {
        ASSERT_TRUE(platform::FileExists((kDemo / "SLM_RT.qdb").string())) << "build the demo first";
        Root = std::filesystem::temp_directory_path() / ("slm_scenes_" + std::to_string(::getpid()));
        Game = Root / "demo";
        std::filesystem::create_directories(Game);
        for (const auto& entry : std::filesystem::directory_iterator(kDemo))
            if (entry.path().filename() != "SLM_RT")
                std::filesystem::copy(entry.path(), Game / entry.path().filename(),
                                      std::filesystem::copy_options::recursive);
        platform::WriteWholeFile((Game / "SLM_RT").string(), {});
    }
    void TearDown() override
    {
        platform::Uninstall();
        std::filesystem::remove_all(Root);
    }
    platform::TNullHost& Host() { return static_cast<platform::TNullHost&>(*platform::Services().Host); }

    // Runs the program on a fresh null platform and plays the steps; it ends after the last.
    void Play(std::vector<TStep> steps)
    {
        platform::Uninstall();
        auto services = platform::CreateNullPlatform(Root.string(), (Game / "SLM_RT").string());
        services->Glyphs = platform::CreateFreeTypeGlyphs();
        platform::Install(std::move(services));
        size_t at = 0;
        int32_t lastFrame = -1, frames = 0, readyAt = 0;
        bool closing = false;
        Tapped = 0;
        Host().OnPoll = [&] {
            if (!GameSystem || closing || GameSystem->FrameCount == lastFrame)
                return;
            lastFrame = GameSystem->FrameCount;
            ++frames;
            // A tapped key is held for one frame, then a few frames pass before the next.
            if (Tapped != 0) {
                Host().SetKey(Tapped, false);
                Tapped = 0;
                readyAt = frames + 3;
            }
            if (frames > kMaxFrames) {
                ADD_FAILURE() << "stuck at step " << at << " in scene " << int{Scene()} << " at " << GameParty->X
                              << ", " << GameParty->Y;
                at = steps.size();
            } else if (frames >= readyAt && at < steps.size() && steps[at]()) {
                ++at;
            }
            if (at == steps.size()) {
                closing = true;
                Host().Queue({platform::THostEvent::Close});
            }
        };
        EXPECT_EQ(RunProgram({"TestPlay", "-", "Window"}), 0);
        Host().OnPoll = nullptr;
        EXPECT_EQ(at, steps.size()) << "the program ended early";
    }

    void Tap(int key)
    {
        Host().SetKey(key, true);
        Tapped = key;
    }
    // Holds the arrow of one direction (-1 none).
    void Arrow(int32_t direction)
    {
        const int keys[4] = {vk::Up, vk::Right, vk::Down, vk::Left};
        for (int d = 0; d < 4; ++d)
            Host().SetKey(keys[d], d == direction);
    }

    // Waiting and single keys.
    static TStep Until(std::function<bool()> done) { return done; }
    static TStep Do(std::function<void()> action)
    {
        return [action] {
            action();
            return true;
        };
    }
    TStep Press(std::function<bool()> when, int key)
    {
        return [this, when, key] {
            if (!when())
                return false;
            Tap(key);
            return true;
        };
    }
    // Moves the cursor of a window to an entry with the arrows, then decides.
    TStep Pick(std::function<bool()> when, std::function<TQenWindow&()> window, int32_t index)
    {
        return Pick(std::move(when), std::move(window), [index] { return index; });
    }
    // The entry found when the window is there.
    TStep Pick(std::function<bool()> when, std::function<TQenWindow&()> window, std::function<int32_t()> entry)
    {
        return [this, when, window, entry] {
            if (!when())
                return false;
            const TQenWindow& w = window();
            const int32_t index = entry();
            const int32_t columns = std::max(w.Columns, 1), at = w.CursorIndex;
            if (at / columns != index / columns)
                Tap(at / columns < index / columns ? vk::Down : vk::Up);
            else if (at != index)
                Tap(at < index ? vk::Right : vk::Left);
            else
                Tap(vk::Return);
            return at == index;
        };
    }
    // Reads the messages on until the condition holds.
    TStep ReadUntil(std::function<bool()> done)
    {
        return [this, done] {
            if (Talking())
                Tap(vk::Return);
            return !Talking() && done();
        };
    }

    // New Game on the title, then the greeting read through.
    std::vector<TStep> NewGame()
    {
        return {TitleOpen(),
                Pick([] { return Scene() == scTitle; }, []() -> TQenWindow& { return TitleScene->CommandWindow; }, 0),
                Until([] { return Scene() == scField; }),
                ReadUntil([] { return GameSystem->GetSwitch(kGreeted) != 0; })};
    }
    // Walks to a cell: along the longer way first, the other way for a while when blocked.
    TStep WalkTo(int32_t x, int32_t y)
    {
        return [this, x, y, lastX = -1, lastY = -1, stuck = 0]() mutable {
            if (GameParty->X == x && GameParty->Y == y) {
                Arrow(-1);
                return !GameParty->IsMoving();
            }
            if (GameParty->IsMoving())
                return false;
            stuck = GameParty->X == lastX && GameParty->Y == lastY ? stuck + 1 : 0;
            lastX = GameParty->X;
            lastY = GameParty->Y;
            const int32_t dx = x - GameParty->X, dy = y - GameParty->Y;
            bool alongX = std::abs(dx) >= std::abs(dy);
            if ((stuck / 20) % 2 == 1)
                alongX = !alongX;
            if (dx == 0 || dy == 0)
                alongX = dy == 0;
            Arrow(alongX ? (dx > 0 ? dRight : dLeft) : (dy > 0 ? dDown : dUp));
            return false;
        };
    }
    // Walks one way until the party is on another map (through a door).
    TStep WalkInto(int32_t direction, int32_t mapId)
    {
        return [this, direction, mapId] {
            Arrow(GameParty->MapId == mapId ? -1 : direction);
            return GameParty->MapId == mapId && !GameParty->IsMoving();
        };
    }
    // Turns toward whoever stands that way (the step is blocked) and speaks; done once a
    // message shows or another scene opens.
    TStep Speak(int32_t direction)
    {
        return [this, direction, frames = 0]() mutable {
            if (Talking() || Scene() != scField)
                return true;
            ++frames;
            if (frames % 10 < 3) {
                Arrow(direction);
            } else {
                Arrow(-1);
                if (frames % 10 == 5)
                    Tap(vk::Return);
            }
            return false;
        };
    }
    // From the meadow's start into the village hall, and to the merchant across his counter.
    std::vector<TStep> ToTheMerchant()
    {
        return {WalkTo(6, 8), WalkInto(dUp, kHall), WalkTo(14, 5), Speak(dUp),
                Until([] { return Scene() == scShop && ShopScene->SetupDone; })};
    }

    // The shop: its command window (buy, sell, leave), then an entry of its list and one
    // of it; back at the list after the trade.
    std::vector<TStep> Trade(int32_t command, int32_t entry)
    {
        const uint8_t list = command == 0 ? TQenShopScene::stBuyList : TQenShopScene::stSellList;
        const uint8_t number = command == 0 ? TQenShopScene::stBuyNumber : TQenShopScene::stSellNumber;
        std::function<TQenWindow&()> window = [command]() -> TQenWindow& {
            if (command == 0)
                return ShopScene->ShopBuyWindow;
            return ShopScene->ShopSellWindow;
        };
        return {Pick([] { return ShopScene->ShopState == TQenShopScene::stCommands; },
                     []() -> TQenWindow& { return ShopScene->ShopTalkWindow; }, command),
                Pick([list] { return ShopScene->ShopState == list; }, window, entry),
                Press([number] { return ShopScene->ShopState == number; }, vk::Return),
                Until([list] { return ShopScene->ShopState == list; })};
    }
    // Out of a shop list and out of the shop.
    std::vector<TStep> LeaveShop()
    {
        return {Press([] { return Scene() == scShop; }, vk::Escape),
                Press([] { return Scene() == scShop && ShopScene->ShopState == TQenShopScene::stCommands; },
                      vk::Escape),
                Until([] { return Scene() == scField; })};
    }

    // The menu opened on the field by the cancel key, and its command chosen.
    std::vector<TStep> MenuCommand(int32_t row)
    {
        return {Press([] { return Scene() == scField && !Talking() && !GameParty->IsMoving(); }, vk::Escape),
                Pick([] { return InMenu(TQenMenuScene::msMain) && MenuScene->CommandWindow.Active; },
                     []() -> TQenWindow& { return MenuScene->CommandWindow; }, row)};
    }
    // A slot of the save scene chosen.
    TStep Slot(int32_t slot)
    {
        return [this, slot] {
            if (Scene() != scSaveFile || !SaveFileScene->SetupDone || SaveFileScene->ScrollOffset != 0)
                return false;
            const int32_t at = SaveFileScene->CursorSlot;
            Tap(at == slot ? vk::Return : at < slot ? vk::Down : vk::Up);
            return at == slot;
        };
    }
    // The game written into a slot; the save scene goes back to the menu.
    std::vector<TStep> SaveInto(int32_t slot)
    {
        return {Slot(slot), Until([] { return InMenu(TQenMenuScene::msMain) && MenuScene->CommandWindow.Active; })};
    }
    static TStep TitleOpen()
    {
        return Until([] { return Scene() == scTitle && TitleScene->CommandWindow.IsOpen(); });
    }
    std::vector<TStep> LeaveMenu()
    {
        return {Press([] { return InMenu(TQenMenuScene::msMain) && MenuScene->CommandWindow.Active; }, vk::Escape),
                Until([] { return Scene() == scField; })};
    }

    std::filesystem::path Root, Game;
    int Tapped = 0;
};

std::vector<TStep> operator+(std::vector<TStep> a, const std::vector<TStep>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The sword bought for Bram (the demo has Aria wear one and gives no second), a potion
// used from the menu on Aria, the sword equipped from the menu, and the game saved from
// it into the second slot.
TEST_F(DemoScenesTest, TheMenuHealsWithAPotionEquipsTheSwordAndSaves)
{
    struct {
        int32_t GoldAfterBuying, HurtHp, HealedHp, MaxHp, Potions, BramAttackBefore, BramAttack, BramWeapon, Swords;
        int32_t LastSaveSlot;
        bool BackInMenu;
    } seen{};
    const auto steps =
        NewGame() + ToTheMerchant() + Trade(0, 1) + LeaveShop() +
        std::vector<TStep>{Do([&] {
            seen.GoldAfterBuying = GamePartyInfo->Gold;
            // No event of the demo hurts the party outside battle: the hurt is dealt here.
            TQengPlayerItem& aria = *GamePlayer->GetActor(1);
            aria.LoseHp(30, false);
            seen.HurtHp = aria.Hp;
            seen.MaxHp = aria.GetMaxHp();
            seen.BramAttackBefore = GamePlayer->GetActor(2)->GetAttack();
        })} +
        MenuCommand(kItemsRow) +
        std::vector<TStep>{
            Pick([] { return InMenu(TQenMenuScene::msItems); }, []() -> TQenWindow& { return MenuScene->ItemWindow; },
                 [] { return InventoryIndex(kPotion); }),
            Pick([] { return InMenu(TQenMenuScene::msItemTarget) && MenuScene->ItemInUse == kPotion; },
                 []() -> TQenWindow& { return MenuScene->TargetPanel; }, 0),
            Until([] { return GamePartyInfo->GetItemCount(kPotion) == 2; }),
            Do([&] { seen.HealedHp = GamePlayer->GetActor(1)->Hp; }),
            Press([] { return InMenu(TQenMenuScene::msItemTarget); }, vk::Escape),
            Press([] { return InMenu(TQenMenuScene::msItems); }, vk::Escape),
            // Equipment, then Bram in the party panel, his weapon slot and the sword.
            Pick([] { return InMenu(TQenMenuScene::msMain) && MenuScene->CommandWindow.Active; },
                 []() -> TQenWindow& { return MenuScene->CommandWindow; }, kEquipmentRow),
            Pick([] { return InMenu(TQenMenuScene::msMain) && MenuScene->MainPanel.Active; },
                 []() -> TQenWindow& { return MenuScene->MainPanel; }, 1),
            Pick([] { return InMenu(TQenMenuScene::msEquipment) && MenuScene->EquipWindow.SlotWindow->Active; },
                 []() -> TQenWindow& { return *MenuScene->EquipWindow.SlotWindow; }, 0),
            Pick([] { return InMenu(TQenMenuScene::msEquipment) && !MenuScene->EquipWindow.SlotWindow->Active; },
                 []() -> TQenWindow& { return MenuScene->EquipWindow; }, 0),
            Until([] { return GamePlayer->GetActor(2)->GetEquipment(0) == kSword; }),
            Press([] { return InMenu(TQenMenuScene::msEquipment) && MenuScene->EquipWindow.SlotWindow->Active; },
                  vk::Escape),
            Pick([] { return InMenu(TQenMenuScene::msMain) && MenuScene->CommandWindow.Active; },
                 []() -> TQenWindow& { return MenuScene->CommandWindow; }, kSaveRow)} +
        SaveInto(2) +
        std::vector<TStep>{Do([&] {
            seen.BackInMenu = true;
            seen.LastSaveSlot = GameSystem->LastSaveSlot;
            seen.Potions = GamePartyInfo->GetItemCount(kPotion);
            seen.BramAttack = GamePlayer->GetActor(2)->GetAttack();
            seen.BramWeapon = GamePlayer->GetActor(2)->GetEquipment(0);
            seen.Swords = GamePartyInfo->GetItemCount(kSword);
        })} +
        LeaveMenu();
    Play(steps);

    EXPECT_EQ(seen.GoldAfterBuying, 0) << "the sword costs the party's 100 gold";
    EXPECT_EQ(seen.HurtHp, seen.MaxHp - 30);
    EXPECT_EQ(seen.HealedHp, seen.MaxHp) << "the potion's 50 HP, held to the maximum";
    EXPECT_EQ(seen.Potions, 2);
    EXPECT_EQ(seen.BramWeapon, kSword);
    EXPECT_EQ(seen.Swords, 0) << "the worn sword leaves the inventory";
    EXPECT_EQ(seen.BramAttack, seen.BramAttackBefore + 8);
    EXPECT_TRUE(seen.BackInMenu) << "saving from the menu returns to it";
    EXPECT_EQ(seen.LastSaveSlot, 2);
    EXPECT_TRUE(std::filesystem::exists(Game / "Save02.qsd"));
    EXPECT_FALSE(std::filesystem::exists(Game / "Save01.qsd"));
}

// Saved from the menu (the save crystal's command is not built yet), the program ended and
// started again: "Continue" and the slot bring back the map, the cell, the gold and items.
TEST_F(DemoScenesTest, ASavedGameContinuesAfterARestartWhereItWasSaved)
{
    struct TPlace {
        int32_t MapId = 0, X = 0, Y = 0, Gold = 0, GreetingPage = 0;
        TInventory Items;
    };
    auto place = [](TPlace& p) {
        p = {GameParty->MapId, GameParty->X, GameParty->Y, GamePartyInfo->Gold,
             GameMap->Events->FindById(1)->CurrentPageId(), Inventory()};
    };
    TPlace saved, loaded;
    bool continueAtFirst = true;
    Play(std::vector<TStep>{TitleOpen(), Do([&] { continueAtFirst = TitleScene->ContinueEnabled; })} + NewGame() +
         std::vector<TStep>{WalkTo(10, 14)} +
         MenuCommand(kSaveRow) + SaveInto(1) + std::vector<TStep>{Do([&] { place(saved); })} + LeaveMenu());
    ASSERT_TRUE(std::filesystem::exists(Game / "Save01.qsd"));

    bool continueEnabled = false;
    Play({TitleOpen(), Do([&] { continueEnabled = TitleScene->ContinueEnabled; }),
          Pick([] { return Scene() == scTitle; }, []() -> TQenWindow& { return TitleScene->CommandWindow; }, 1),
          Slot(1), Until([] { return Scene() == scField && GameParty->MapId != 0; }), Do([&] { place(loaded); })});

    EXPECT_FALSE(continueAtFirst) << "no save before";
    EXPECT_TRUE(continueEnabled);
    EXPECT_EQ(saved.MapId, 1);
    EXPECT_EQ(saved.X, 10);
    EXPECT_EQ(saved.Y, 14);
    EXPECT_EQ(saved.Gold, 100);
    EXPECT_EQ(saved.Items, (TInventory{{kPotion, 3}, {kBuckler, 1}, {kTent, 1}, {kScroll, 1}}));
    EXPECT_EQ(loaded.MapId, saved.MapId);
    EXPECT_EQ(loaded.X, saved.X);
    EXPECT_EQ(loaded.Y, saved.Y);
    EXPECT_EQ(loaded.Gold, saved.Gold);
    EXPECT_EQ(loaded.Items, saved.Items);
    EXPECT_EQ(loaded.GreetingPage, 2) << "the greeting does not run again";
}

// In the village hall: a potion bought from the merchant and sold back for half its
// price, then the sage's name entry: "Aria" rubbed out and "Kai" written.
TEST_F(DemoScenesTest, TheMerchantBuysAndSellsAndTheSageRenamesTheHero)
{
    struct {
        int32_t Gold, Potions;
    } bought{}, sold{};
    std::string shownName, typedName;
    const std::string name = "Kai";
    // Rubs the shown name out, picks each letter from the first page, then "< OK >".
    auto type = [this, name, typed = size_t{0}]() mutable {
        if (Scene() != scName || !NameScene->SetupDone)
            return false;
        const TQenNameViewWindow& view = NameScene->ViewWindow;
        const TQenNameInputWindow& input = NameScene->InputWindow;
        if (typed == 0 && view.Length() > 0) {
            Tap(vk::Escape);
            return false;
        }
        int32_t column = ConfirmColumn, row = CommandRow;
        if (typed < name.size())
            for (int32_t cell = 0; cell < NamePageCells; ++cell)
                if (NameGrid(1252)[static_cast<size_t>(cell)] == name.substr(typed, 1)) {
                    column = cell % NameColumns;
                    row = cell / NameColumns;
                }
        if (input.Row != row)
            Tap(input.Row < row ? vk::Down : vk::Up);
        else if (input.Column != column)
            Tap(input.Column < column ? vk::Right : vk::Left);
        else {
            Tap(vk::Return);
            ++typed;
        }
        return typed > name.size();
    };
    Play(NewGame() + ToTheMerchant() + Trade(0, 0) +
         std::vector<TStep>{Do([&] { bought = {GamePartyInfo->Gold, GamePartyInfo->GetItemCount(kPotion)}; }),
                            Press([] { return ShopScene->ShopState == TQenShopScene::stBuyList; }, vk::Escape)} +
         Trade(1, 0) +
         std::vector<TStep>{Do([&] { sold = {GamePartyInfo->Gold, GamePartyInfo->GetItemCount(kPotion)}; })} +
         LeaveShop() +
         std::vector<TStep>{WalkTo(10, 6), WalkTo(4, 8), Speak(dLeft),
                            ReadUntil([] { return Scene() == scName && NameScene->SetupDone; }),
                            Do([&] { shownName = NameScene->ViewWindow.Name; }), type,
                            Until([] { return Scene() == scField; }),
                            Do([&] { typedName = GamePlayer->GetActor(1)->GetName(); })});

    EXPECT_EQ(bought.Gold, 80) << "the potion costs 20";
    EXPECT_EQ(bought.Potions, 4);
    EXPECT_EQ(sold.Gold, 90) << "and sells for 10";
    EXPECT_EQ(sold.Potions, 3);
    EXPECT_EQ(shownName, "Aria") << "the entry starts from the hero's name";
    EXPECT_EQ(typedName, name);
}

}  // namespace

namespace {

// In the village hall: the inn keeper, spoken to across his counter, offers the night for
// 10 gold and the party stays; the crystal opens the save scene from its event.
TEST_F(DemoScenesTest, TheInnKeeperAcrossHisCounterAndTheCrystalOpenTheirScenes)
{
    int32_t goldAfterInn = -1;
    bool saveSceneOpened = false;
    Play(NewGame() +
         std::vector<TStep>{WalkTo(6, 8), WalkInto(dUp, kHall), WalkTo(5, 5), Speak(dUp),
                            // Enter through the offer: the cursor starts on staying.
                            ReadUntil([] { return GamePartyInfo->Gold != 100; }),
                            Do([&] { goldAfterInn = GamePartyInfo->Gold; }),
                            ReadUntil([] { return !MapScripter->IsRunning(); }),
                            WalkTo(16, 9), Speak(dUp),
                            ReadUntil([] { return Scene() == scSaveFile; }),
                            Do([&] { saveSceneOpened = true; }),
                            Press([] { return Scene() == scSaveFile && SaveFileScene->SetupDone; }, vk::Escape),
                            Until([] { return Scene() == scField; })});
    EXPECT_EQ(goldAfterInn, 90) << "the night costs 10 gold";
    EXPECT_TRUE(saveSceneOpened);
}

}  // namespace
