/*
 * Runs the shop as a state machine: ShopState leads from the command list to the goods or the
 * inventory, on to the quantity, then to a short message and back to the list. SetupShop stores
 * the request and must come before the first Update, which opens the windows through Setup. Update
 * and Draw both go by ShopState, and the quantity window carries the chosen item and amount into
 * Buy and Sell. Leaving without a deal keeps 1 in ShopResultRef; a deal writes 0.
 */
#include "scenes/QS_Shop.h"

#include <algorithm>
#include <cstdio>

#include "data/QD_DataBase.h"
#include "data/QD_Item.h"
#include "data/QD_System.h"
#include "data/QD_Vocabulary.h"
#include "game/QGD_Map.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_System.h"
#include "graphics/GR_CharSet.h"
#include "graphics/GR_System.h"
#include "graphics/MultiInput.h"
#include "graphics/TesselDraw.h"
#include "platform/CodePage.h"
#include "scenes/FormQenGameMain.h"

TQenShopScene* ShopScene = nullptr;

namespace {

constexpr int32_t kOwnedLabel = 92, kEquippedLabel = 93, kCurrency = 95;
constexpr int32_t kMaxHeld = 99;
constexpr int32_t kMaxGold = 999999;

// The format must hold exactly one conversion for a long long. Text beyond 31 characters is cut.
std::string Format(const char* format, int64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<long long>(value));
    return text;
}

const TQenItemItem* Item(int32_t id)
{
    return id > 0 && DbItem ? DbItem->FindItem(id) : nullptr;
}

// An item the database lacks (a save from an older database) costs and brings nothing.
int32_t Price(int32_t id)
{
    const TQenItemItem* item = Item(id);
    return item ? item->Price : 0;
}

const std::string& Name(int32_t id)
{
    static const std::string none;
    const TQenItemItem* item = Item(id);
    return item ? item->Name : none;
}

int32_t Gold()
{
    return GamePartyInfo ? GamePartyInfo->Gold : 0;
}

int32_t Held(int32_t id)
{
    return GamePartyInfo ? GamePartyInfo->GetItemCount(id) : 0;
}

const std::string& Term(int32_t id)
{
    static const std::string none;
    return DbVocabulary ? DbVocabulary->GetTerm(id) : none;
}

void PlaySe(const TQenSound& (TQengSystem::*sound)() const)
{
    GameSystem->PlaySound((GameSystem->*sound)());
}

int32_t FrameCount()
{
    return GameSystem ? GameSystem->FrameCount : 0;
}

}  // namespace

// --- goods ---

void TQenShopBuyItemWindow::Open()
{
    Setup(0, 32, 184, 128, false);
}

void TQenShopBuyItemWindow::Refresh()
{
    SetActive(true);
    // At least one row is kept even for an empty shop; DrawItem leaves it blank and SelectedItem
    // gives 0 for it.
    ItemCount = std::max<int32_t>(1, static_cast<int32_t>(Goods.size()));
    TQenWindow::Refresh();
}

void TQenShopBuyItemWindow::DrawItem(int32_t x, int32_t y, int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(Goods.size()))
        return;
    const int32_t id = Goods[static_cast<size_t>(index)];
    // Colour 3 marks goods the party cannot pay for or already holds 99 of: with 50 gold, an item
    // at 60 is marked.
    const int32_t colour = Gold() < Price(id) || Held(id) >= kMaxHeld ? 3 : 0;
    DrawText(x, y, Name(id), colour, false);
    DrawText(x + 132, y, Format("%6lld", Price(id)), colour, false);
}

int32_t TQenShopBuyItemWindow::SelectedItem() const
{
    return CursorIndex >= 0 && CursorIndex < static_cast<int32_t>(Goods.size()) ? Goods[static_cast<size_t>(CursorIndex)]
                                                                                 : 0;
}

// --- inventory ---

void TQenShopSellItemWindow::Open()
{
    Columns = 2;
    Setup(0, 32, 320, 128, false);
}

void TQenShopSellItemWindow::Refresh()
{
    SetActive(true);
    ItemCount = GamePartyInfo ? std::max(GamePartyInfo->ItemCount, 0) : 0;
    // Selling out an item shortens the list: with 9 entries and the cursor at index 8, 8 remain
    // and the cursor moves to 7. An empty inventory puts it at 0.
    if (CursorIndex >= ItemCount)
        CursorIndex = std::max(ItemCount - 1, 0);
    // The last entry may lie above the rows shown after a sale emptied the end.
    if (CursorIndex / Columns < TopRow)
        TopRow = CursorIndex / Columns;
    TQenWindow::Refresh();
}

void TQenShopSellItemWindow::DrawItem(int32_t x, int32_t y, int32_t index)
{
    if (!GamePartyInfo || index >= GamePartyInfo->ItemCount)
        return;
    const int32_t id = GamePartyInfo->GetItemIdAt(index);
    const int32_t colour = Price(id) <= 0 ? 3 : 0;
    DrawText(x, y, Name(id), colour, false);
    DrawText(x + 120, y, Format("x %2lld", GamePartyInfo->GetItemCountAt(index)), colour, false);
}

int32_t TQenShopSellItemWindow::SelectedItem() const
{
    return GamePartyInfo && CursorIndex < ItemCount ? GamePartyInfo->GetItemIdAt(CursorIndex) : 0;
}

// --- quantity ---

void TQenShopItemNumberWindow::Open()
{
    Setup(0, 32, 184, 128, false);
    ItemCount = 1;
    // The single cursor cell sits where Refresh draws the two-digit quantity, so these margins and
    // that DrawText position must change together.
    LeftMargin = 158;
    TopMargin = 40;
    CursorWidth = 12;
    SetActive(true);
}

// Item is the window's own field here and hides the function of that name. Selling brings half the
// price, rounded down: 25 gives 12.
int32_t TQenShopItemNumberWindow::UnitPrice() const
{
    // A price below 0 neither pays the buyer nor costs the seller.
    const int32_t price = std::max(Price(Item), 0);
    return Selling ? price / 2 : price;
}

void TQenShopItemNumberWindow::Refresh()
{
    TQenWindow::Refresh();
    // Buy and Sell set Item to 0 to leave this window empty while their message is up.
    if (Item == 0)
        return;
    const std::string& currency = Term(kCurrency);
    // Total and currency are set against the right side at 6 pixels a byte: a two-byte currency
    // starts at 164, and the eight characters of the total start at 116 and end there.
    const auto l = static_cast<int32_t>(std::min<size_t>(currency.size(), 100));
    DrawText(8, 40, Name(Item), 0, true);
    DrawText(140, 40, "x ", 0, true);
    DrawText(158, 40, Format("%2lld", Quantity), 0, true);
    DrawText(128 - 6 * l, 72, Format("%8lld", int64_t{Quantity} * UnitPrice()), 0, true);
    DrawText(176 - 6 * l, 72, currency, 1, true);
    DrawCell(0, true);
}

void TQenShopItemNumberWindow::Update()
{
    TQenWindow::Update();
    // One repeated button a frame, so at most one of these holds.
    int32_t n = Quantity;
    if (GameInput->IsRepeated(ButtonRight))
        n += 1;
    if (GameInput->IsRepeated(ButtonLeft))
        n -= 1;
    if (GameInput->IsRepeated(ButtonUp))
        n += 10;
    if (GameInput->IsRepeated(ButtonDown))
        n -= 10;
    // With Quantity 5 and Maximum 12, Up gives 12 and Down gives 1. At a limit the number stays
    // the same, so there is neither sound nor redraw. The floor of 1 is applied last and wins over
    // a smaller Maximum.
    n = std::max(std::min(n, Maximum), 1);
    if (n != Quantity) {
        PlaySe(&TQengSystem::GetCursorSe);
        Quantity = n;
        Refresh();
    }
}

// --- equipment hints ---

bool ShopActorCanUse(const TQengPlayerItem& actor, const TQenItemItem& item)
{
    const bool byClass = DbSystem && DbSystem->PermissionsByClass != 0;
    const bool allowed = byClass ? item.IsUsableByClass(actor.GetJobId() + 1) != 0 : item.IsUsableByActor(actor.ID) != 0;
    return allowed && !(item.Kind == TQenItemItem::ikShield && actor.TwoWeapons);
}

// Finds the hint by trying the item on: writes it into Equipment, compares the parameter sums and
// puts the old set back, as the actor is the live party member. Only sums count, so 5 gained in
// one value and 5 lost in another leave the hint at Same or Worn. The item needs an equipment
// slot, which DrawPartyEquipInfo checks first.
int32_t ShopEquipHint(TQengPlayerItem& actor, const TQenItemItem& item)
{
    enum { Better, Same, Worse, Worn };
    int32_t hint = actor.IsEquipped(item.ID) ? Worn : Same;
    const auto saved = actor.Equipment;
    const int32_t before = actor.GetParameterSum();
    actor.SetEquipmentDirect(item.EquipSlot(), item.ID);
    const int32_t after = actor.GetParameterSum();
    actor.Equipment = saved;
    if (after > before)
        hint = Better;
    else if (after < before)
        hint = Worse;
    // The second weapon place is tried as well and can only raise the hint: a weapon that is Worse
    // in its usual slot may still be Better here.
    if (item.IsWeapon() && actor.TwoWeapons) {
        actor.SetEquipmentDirect(1, item.ID);
        if (actor.GetParameterSum() > before)
            hint = Better;
        actor.Equipment = saved;
    }
    return hint;
}

// --- the scene ---

TQenShopScene::TQenShopScene()
{
    ShopScene = this;
    Reset();
}

TQenShopScene::~TQenShopScene()
{
    if (ShopScene == this)
        ShopScene = nullptr;
}

void TQenShopScene::Reset()
{
    TQenScene::Reset();
    SetupDone = false;
    ShopState = stCommands;
    for (TQenWindow* w : std::initializer_list<TQenWindow*>{&ShopMainWindow, &ShopTalkWindow, &ShopHelpWindow,
             &ShopBuyWindow, &ShopSellWindow, &ShopNumberWindow, &ShopPartyWindow, &ShopCountWindow, &ShopGoldWindow})
        w->Hide();
}

// Only stores the request; no window opens until Update runs Setup. Ids the database lacks are
// dropped and take up no row.
void TQenShopScene::SetupShop(int32_t mode, int32_t messageSet, const TQengBranchByte& result,
                              const std::vector<int32_t>& goods)
{
    // Modes other than buy only and sell only are buy and sell.
    ShopMode = mode == 1 || mode == 2 ? mode : 0;
    ShopMessageSet = messageSet;
    ShopResultRef = result;
    Goods.clear();
    for (int32_t id : goods)
        if (Item(id))
            Goods.push_back(id);
}

// Hides the free function Term inside the class, which is why ShowItemCounts writes ::Term for the
// general words. A missing message set falls back to a default one.
const std::string& TQenShopScene::Term(int32_t term) const
{
    static const TQenVocabularyShop none;
    const TQenVocabularyShop* set = DbVocabulary ? DbVocabulary->GetShopTerms(ShopMessageSet) : nullptr;
    return (set ? *set : none).Terms[static_cast<size_t>(term)];
}

void TQenShopScene::Talk(int32_t y, const std::string& text, bool clear)
{
    if (clear)
        ShopTalkWindow.Refresh();
    // Cut to TalkLength bytes, never inside a two-byte character.
    const int codePage = SystemGraphic ? SystemGraphic->CodePage : 1252;
    size_t end = 0;
    while (end < text.size()) {
        const size_t width = platform::IsLeadByte(codePage, static_cast<uint8_t>(text[end])) ? 2 : 1;
        // With 38 bytes allowed and 37 taken, a two-byte character is left out whole. A lone lead
        // byte at the end can carry end past the text, which substr accepts.
        if (end + width > static_cast<size_t>(TalkLength))
            break;
        end += width;
    }
    ShopTalkWindow.DrawText(TalkX, y, text.substr(0, end), 0, true);
}

void TQenShopScene::Setup()
{
    GameDraw->Board->Clear();
    ShopMainWindow.Setup(0, 32, 320, 128, false);
    ShopTalkWindow.Setup(0, 160, 320, 80, false);
    ShopHelpWindow.Setup(0, 0, 320, 32, false);
    ShopBuyWindow.Open();
    ShopSellWindow.Open();
    ShopNumberWindow.Open();
    ShopNumberWindow.Item = 0;
    ShopPartyWindow.Setup(184, 32, 136, 48, false);
    ShopCountWindow.Setup(184, 80, 136, 48, false);
    ShopGoldWindow.Setup(184, 128, 136, 32, false);
    ShopGoldWindow.Refresh();

    const bool face = GameSystem->IsFaceShown();
    // A face on the left moves the text to 80. With a face a line holds 38 bytes, 228 pixels at 6
    // a byte, so beside a face on the right it ends at 236, short of the face at 256.
    TalkX = face && GameSystem->FaceRight == 0 ? 80 : 8;
    TalkLength = face ? 38 : 50;

    // Must be set before the fade, because FadeIn calls Draw, which shows nothing while this is
    // false.
    SetupDone = true;
    ShownItem = -1;
    if (ShopMode == 1)
        StartBuy();
    else if (ShopMode == 2)
        StartSell();
    else
        ShowCommands(true);
    // Stands for no deal until Buy or Sell overwrites it with 0.
    ShopResultRef.Write(1);

    // DrawPartyEquipInfo only looks sheets up and skips a sprite it cannot find, so the members'
    // sheets are acquired here.
    if (TQenCharSetGraphic* cache = GameMap ? GameMap->GetCharSetCache() : nullptr)
        for (int32_t k = 0; GamePartyInfo && k < GamePartyInfo->MemberCount; ++k)
            if (const TQengPlayerItem* member = GamePartyInfo->GetMember(k); member && !member->GetCharsetName().empty())
                cache->Acquire(member->GetCharsetName());
    FadeIn(20);
}

// The fade still draws the windows, so Reset has to follow it. The scene code then hands control
// to the field.
void TQenShopScene::Leave()
{
    FadeOut(20);
    GameDraw->Board->Clear();
    GameDraw->Present();
    Reset();
    GameSystem->SceneCode = scField;
}

void TQenShopScene::ShowCommands(bool first)
{
    ShopState = stCommands;
    ShopHelpWindow.SetText(std::string());
    Talk(8, Term(first ? TQenVocabularyShop::Greeting : TQenVocabularyShop::ReturnGreeting), true);
    // The commands stand 16 pixels apart from 24 down, in line with the cursor set below. Update
    // relies on their order: index 0 buys, 1 sells, and the last leaves.
    Talk(24, "  " + Term(TQenVocabularyShop::BuyCommand), false);
    Talk(40, "  " + Term(TQenVocabularyShop::SellCommand), false);
    Talk(56, "  " + Term(TQenVocabularyShop::LeaveCommand), false);
    ShopTalkWindow.LeftMargin = TalkX + 6;
    ShopTalkWindow.TopMargin = 24;
    ShopTalkWindow.CursorWidth = GameSystem->IsFaceShown() ? 220 : 292;
    ShopTalkWindow.ItemCount = 3;
    ShopTalkWindow.SetActive(true);
}

void TQenShopScene::ShowItemCounts(int32_t item)
{
    // Lets Update redraw only when the selection changes. Buy and Sell call this method directly,
    // because there the counts change while the item stays the same.
    ShownItem = item;
    const TQenItemItem* record = Item(item);
    ShopHelpWindow.SetText(record ? record->Description : std::string());
    ShopCountWindow.Refresh();
    ShopCountWindow.DrawText(8, 8, ::Term(kOwnedLabel), 1, true);
    ShopCountWindow.DrawText(8, 24, ::Term(kEquippedLabel), 1, true);
    const int32_t held = item > 0 ? Held(item) : 0;
    const int32_t worn = item > 0 && GamePartyInfo ? GamePartyInfo->GetEquippedCount(item) : 0;
    ShopCountWindow.DrawText(116, 8, Format("%2lld", held), 0, true);
    ShopCountWindow.DrawText(116, 24, Format("%2lld", worn), 0, true);
}

void TQenShopScene::DrawPartyEquipInfo(int32_t item)
{
    if (!GamePartyInfo)
        return;
    TQenCharSetGraphic* cache = GameMap ? GameMap->GetCharSetCache() : nullptr;
    const TQenItemItem* record = Item(item);
    const int32_t frames = FrameCount();
    for (int32_t k = 0; k < GamePartyInfo->MemberCount; ++k) {
        TQengPlayerItem* member = GamePartyInfo->GetMember(k);
        if (!member)
            continue;
        // With no known item, members count as able to use it. One who cannot is drawn grey and
        // still, while the others step on every 12 frames.
        const bool usable = !record || ShopActorCanUse(*member, *record);
        if (const int32_t sheet = cache ? cache->IndexOf(member->GetCharsetName()) : -1; sheet >= 0) {
            cache->Transparent = true;
            cache->Transparency = 0;
            cache->Grey = !usable;
            cache->DrawFrame(*GameDraw->Board, 200 + 32 * k, 68, sheet, member->GetCharsetIndex(), 2,
                             usable ? (frames / 12) % 4 : 1, 0);
        }
        if (record && usable && record->EquipSlot() >= 0 && SystemGraphic)
            SystemGraphic->DrawIcon(208 + 32 * k, 60, (frames / 8) % 4, ShopEquipHint(*member, *record));
    }
    // The cache is the map's, so grey left on could colour sprites drawn later.
    if (cache)
        cache->Grey = false;
}

void TQenShopScene::StartBuy()
{
    ShopState = stBuyList;
    Talk(8, Term(TQenVocabularyShop::BuyPrompt), true);
    ShopBuyWindow.Refresh();
    ShowItemCounts(ShopBuyWindow.SelectedItem());
}

void TQenShopScene::StartBuyNumber()
{
    ShopState = stBuyNumber;
    Talk(8, Term(TQenVocabularyShop::BuyQuantity), true);
    const int32_t item = ShopBuyWindow.SelectedItem();
    const int32_t price = Price(item);
    ShopNumberWindow.Selling = false;
    ShopNumberWindow.Item = item;
    ShopNumberWindow.Quantity = 1;
    // The smaller of what the gold pays for and what still fits under 99. With 500 gold, a price
    // of 120 and 97 held, that is 4 against 2, so 2. A price below 1 skips the division.
    ShopNumberWindow.Maximum = std::min(price < 1 ? kMaxHeld : Gold() / price, kMaxHeld - Held(item));
    ShopNumberWindow.Refresh();
}

// Takes the gold, adds the goods and starts the 30-frame message. The cost is worked out in 64
// bits and capped at 999999 before it is narrowed to 32.
void TQenShopScene::Buy()
{
    const int32_t item = ShopNumberWindow.Item;
    const int64_t cost = int64_t{ShopNumberWindow.Quantity} * ShopNumberWindow.UnitPrice();
    GamePartyInfo->LoseGold(static_cast<int32_t>(std::min<int64_t>(cost, kMaxGold)));
    GamePartyInfo->AddItem(item, ShopNumberWindow.Quantity);
    ShopState = stBought;
    Talk(8, Term(TQenVocabularyShop::Bought), true);
    ShopGoldWindow.Refresh();
    ShowItemCounts(item);
    // Calls the base class to redraw only; the window's own Refresh would make the list active
    // again during the message.
    ShopBuyWindow.TQenWindow::Refresh();
    ShopResultRef.Write(0);
    ShopNumberWindow.Item = 0;
    ShopNumberWindow.Refresh();
    ShopCountdown = 30;
}

void TQenShopScene::StartSell()
{
    ShopState = stSellList;
    Talk(8, Term(TQenVocabularyShop::SellPrompt), true);
    ShopSellWindow.Refresh();
    ShowItemCounts(ShopSellWindow.SelectedItem());
}

void TQenShopScene::StartSellNumber()
{
    ShopState = stSellNumber;
    Talk(8, Term(TQenVocabularyShop::SellQuantity), true);
    const int32_t item = ShopSellWindow.SelectedItem();
    ShopNumberWindow.Selling = true;
    ShopNumberWindow.Item = item;
    ShopNumberWindow.Quantity = 1;
    // Limiting the quantity to what is held means Sell cannot pay for more than the party has.
    ShopNumberWindow.Maximum = Held(item);
    ShopNumberWindow.Refresh();
    // Kept apart because Sell clears the quantity window's Item, while Draw still needs the item
    // for the party hints.
    SoldItem = item;
}

void TQenShopScene::Sell()
{
    const int32_t item = ShopNumberWindow.Item;
    const int64_t gain = int64_t{ShopNumberWindow.Quantity} * ShopNumberWindow.UnitPrice();
    GamePartyInfo->GainGold(static_cast<int32_t>(std::min<int64_t>(gain, kMaxGold)));
    GamePartyInfo->RemoveItem(item, ShopNumberWindow.Quantity);
    ShopState = stSold;
    Talk(8, Term(TQenVocabularyShop::Sold), true);
    ShopGoldWindow.Refresh();
    ShopResultRef.Write(0);
    ShowItemCounts(item);
    // The base call also leaves out the cursor correction; StartSell makes up for it when the
    // message ends.
    ShopSellWindow.TQenWindow::Refresh();
    ShopNumberWindow.Item = 0;
    ShopNumberWindow.Refresh();
    ShopCountdown = 30;
}

void TQenShopScene::Update()
{
    // Setup blocks through the fade-in, which ends by flushing the input, so the buttons are read
    // only after that.
    if (!SetupDone)
        Setup();
    const bool decision = GameInput->IsTriggered(ButtonDecision);
    const bool cancel = GameInput->IsTriggered(ButtonCancel);
    // Cancelling a list closes a shop that only buys or only sells; one that does both returns to
    // the commands with the second greeting.
    auto leaveList = [this] {
        PlaySe(&TQengSystem::GetCancelSe);
        if (ShopMode != 0)
            Leave();
        else
            ShowCommands(false);
    };
    switch (ShopState) {
    case stCommands:
        ShopTalkWindow.Update();
        if (decision) {
            PlaySe(&TQengSystem::GetDecisionSe);
            if (ShopTalkWindow.CursorIndex == 0)
                StartBuy();
            else if (ShopTalkWindow.CursorIndex == 1)
                StartSell();
            else
                Leave();
        } else if (cancel) {
            PlaySe(&TQengSystem::GetCancelSe);
            Leave();
        }
        break;
    case stBuyList: {
        ShopBuyWindow.Update();
        const int32_t item = ShopBuyWindow.SelectedItem();
        if (item != ShownItem)
            ShowItemCounts(item);
        if (decision) {
            if (item > 0 && Gold() >= Price(item) && Held(item) != kMaxHeld) {
                PlaySe(&TQengSystem::GetDecisionSe);
                StartBuyNumber();
            } else {
                PlaySe(&TQengSystem::GetBuzzerSe);
            }
        } else if (cancel) {
            leaveList();
        }
        break;
    }
    case stBuyNumber:
        // Runs before the button test, so a quantity changed in the same frame counts in the deal.
        ShopNumberWindow.Update();
        if (decision) {
            PlaySe(&TQengSystem::GetDecisionSe);
            Buy();
        } else if (cancel) {
            PlaySe(&TQengSystem::GetCancelSe);
            StartBuy();
        }
        break;
    case stBought:
        // Buttons do nothing while the message shows. The countdown starts at 30, so the list
        // returns on the thirtieth update.
        if (--ShopCountdown <= 0)
            StartBuy();
        break;
    case stSellList: {
        ShopSellWindow.Update();
        const int32_t item = ShopSellWindow.SelectedItem();
        if (item != ShownItem)
            ShowItemCounts(item);
        if (decision) {
            // Nothing sells for no gold or for less.
            if (item > 0 && Price(item) > 0) {
                PlaySe(&TQengSystem::GetDecisionSe);
                StartSellNumber();
            } else {
                PlaySe(&TQengSystem::GetBuzzerSe);
            }
        } else if (cancel) {
            leaveList();
        }
        break;
    }
    case stSellNumber:
        ShopNumberWindow.Update();
        if (decision) {
            PlaySe(&TQengSystem::GetDecisionSe);
            Sell();
        } else if (cancel) {
            PlaySe(&TQengSystem::GetCancelSe);
            StartSell();
        }
        break;
    case stSold:
        if (--ShopCountdown <= 0)
            StartSell();
        break;
    default: break;
    }
}

void TQenShopScene::Draw()
{
    if (!SetupDone)
        return;
    ShopHelpWindow.Draw();
    if (ShopState == stCommands) {
        ShopMainWindow.Draw();
        ShopTalkWindow.Draw();
    } else {
        ShopTalkWindow.Draw();
        if (ShopState == stBuyList)
            ShopBuyWindow.Draw();
        else if (ShopState == stSellList)
            ShopSellWindow.Draw();
        else
            ShopNumberWindow.Draw();
        // The sell list is 320 wide and covers the place of the three windows on the right.
        if (ShopState != stSellList) {
            ShopPartyWindow.Draw();
            ShopCountWindow.Draw();
            ShopGoldWindow.Draw();
            // Relies on the order of the states: those up to stBought belong to buying, the later
            // ones to selling.
            DrawPartyEquipInfo(ShopState <= stBought ? ShopBuyWindow.SelectedItem() : SoldItem);
        }
    }
    if (GameSystem->IsFaceShown())
        GameDraw->Board->Draw(GameSystem->FaceRight ? 256 : 16, 176, GameSystem->FaceSheet,
                              GameSystem->FaceSheet.BoundsRect());
}
