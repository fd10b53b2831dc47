/*
 * Changes the equipment of one actor through two lists that take turns with the input: first the
 * slots, then the items that fit the chosen slot. While the item cursor moves, the candidate is
 * really put on the actor and the new values are read from it, with the equipment worn before kept
 * in SavedEquipment. Confirming and cancelling both put that copy back first, and only confirming
 * then makes the lasting change. The stats and slot windows reach the actor through their owner,
 * and hiding the list tells the menu scene that the screen is done.
 */
#include "scenes/QS_MenuEquip.h"

#include "data/QD_DataBase.h"
#include "data/QD_Item.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "scenes/QS_Menu.h"
#include "scenes/QS_MenuWindows.h"

using menu::Number;
using menu::Term;

namespace {

const std::string kNoText;

// Null stands for an empty slot or the empty list entry as well as for a database that is not
// loaded; the callers then draw no name.
const TQenItemItem* ItemRecord(int32_t id)
{
    return id > 0 && DbItem ? DbItem->FindItem(id) : nullptr;
}

std::array<int32_t, 4> Values(const TQengPlayerItem& actor)
{
    // The order has to match the terms 132 to 135 that Refresh writes beside the values.
    return {actor.GetAttack(), actor.GetDefense(), actor.GetSpirit(), actor.GetAgility()};
}

// The four parameter rows of the stats window.
constexpr int32_t kFirstRow = 24;

// Slot labels; the second hand holds a weapon with two weapons.
void DrawSlotTerms(TQenWindow& w, const TQengPlayerItem* actor)
{
    w.DrawText(8, 8, Term(136), 1, true);
    w.DrawText(8, 24, Term(actor && actor->TwoWeapons ? 136 : 137), 1, true);
    w.DrawText(8, 40, Term(138), 1, true);
    w.DrawText(8, 56, Term(139), 1, true);
    w.DrawText(8, 72, Term(140), 1, true);
}

}  // namespace

int32_t StatChangeColor(int32_t now, int32_t before)
{
    return now < before ? 3 : now > before ? 2 : 0;
}

// Stats.

void TQenEquipSubWindow1::Open(TQenEquipWindow& owner)
{
    Owner = &owner;
    Setup(0, 32, 124, 96, false);
    Refresh();
}

void TQenEquipSubWindow1::Refresh()
{
    TQenWindow::Refresh();
    const TQengPlayerItem* actor = Owner ? Owner->Actor() : nullptr;
    if (!actor)
        return;
    // The base of the comparison, so this must run while the actor wears the real equipment and
    // not a previewed item.
    Before = Values(*actor);
    DrawText(8, 8, actor->GetName(), 0, true);
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t y = kFirstRow + 16 * k;
        DrawText(8, y, Term(132 + k), 1, true);
        DrawText(56, y, Number("%4d", Before[static_cast<size_t>(k)]), 0, true);
        DrawText(80, y, "->", 1, true);
    }
    RefreshPreview();
}

void TQenEquipSubWindow1::RefreshPreview()
{
    if (!IsVisible())
        return;
    const TRect column{98, kFirstRow, 116, kFirstRow + 64};
    // The background is copied back and the column in Ring cleared before new numbers are drawn,
    // or the old digits would show through. The column covers four rows of 16 pixels, from y 24 to
    // 88.
    Surface.CopyFrom(column.Left, column.Top, SkinCopy, column);
    Ring.FillRect(column, 0);
    const TQengPlayerItem* actor = Owner ? Owner->Actor() : nullptr;
    // While a slot is being chosen nothing is previewed, and the column stays empty.
    if (!actor || !Owner->Active)
        return;
    const std::array<int32_t, 4> now = Values(*actor);
    // With 40 before, a candidate giving 35 is drawn in colour 3, one giving 45 in colour 2 and
    // one giving 40 in colour 0.
    for (size_t k = 0; k < 4; ++k)
        DrawText(92, kFirstRow + 16 * static_cast<int32_t>(k), Number("%4d", now[k]), StatChangeColor(now[k], Before[k]),
                 true);
}

// Slots.

void TQenEquipSubWindow2::Open(TQenEquipWindow& owner)
{
    Owner = &owner;
    Setup(124, 32, 196, 96, false);
    Refresh();
}

void TQenEquipSubWindow2::Refresh()
{
    TQenWindow::Refresh();
    const TQengPlayerItem* actor = Owner ? Owner->Actor() : nullptr;
    // The labels are drawn even without an actor; item names follow on the same rows, so slot 2
    // stands at y 40 beside term 138.
    DrawSlotTerms(*this, actor);
    if (!actor)
        return;
    for (int32_t s = 0; s < 5; ++s)
        if (const TQenItemItem* item = ItemRecord(actor->GetEquipment(s)))
            DrawText(68, 16 * s + 8, item->Name, 0, true);
}

// The list.

TQenEquipWindow::TQenEquipWindow()
    : HelpWindow(std::make_unique<TQenHelpWindow>()), StatsWindow(std::make_unique<TQenEquipSubWindow1>()),
      SlotWindow(std::make_unique<TQenEquipSubWindow2>())
{
}

// Looked up by id on each call and not kept, so callers have to be ready for null.
TQengPlayerItem* TQenEquipWindow::Actor() const
{
    return GamePlayer ? GamePlayer->FindItem(ActorId) : nullptr;
}

void TQenEquipWindow::Open(int32_t actorId)
{
    // Set before the sub-windows open, because their Refresh asks this window for the actor. The
    // help window likewise has to be set up before the Refresh at the end writes its text.
    ActorId = actorId;
    Columns = 2;
    Slot = 0;
    PreviewedRow = -1;
    HelpWindow->Setup(0, 0, 320, 32, false);
    StatsWindow->Open(*this);
    SlotWindow->Open(*this);
    SlotWindow->SetActive(true);
    StatsWindow->Refresh();
    SlotWindow->Refresh();
    Setup(0, 128, 320, 112, false);
    Refresh();
}

void TQenEquipWindow::Refresh()
{
    TopRow = 0;
    CursorIndex = 0;
    const TQengPlayerItem* actor = Actor();
    // A missing actor or fixed equipment gives an empty list. The count and the cursor are set
    // before UpdateHelp, which compares them.
    ItemCount = !actor || actor->LockEquipment ? 0 : actor->CountEquipChoices(Slot);
    TQenWindow::Refresh();
    UpdateHelp();
}

void TQenEquipWindow::DrawItem(int32_t x, int32_t y, int32_t index)
{
    const TQengPlayerItem* actor = Actor();
    const TQenItemItem* item = actor ? ItemRecord(actor->GetEquipChoice(Slot, index)) : nullptr;
    if (!item)
        return;
    DrawText(x, y, item->Name, 0, false);
    DrawText(x + 120, y, Number(": %2d", GamePartyInfo ? GamePartyInfo->GetItemCount(item->ID) : 0), 0, false);
}

void TQenEquipWindow::UpdateHelp()
{
    const TQengPlayerItem* actor = Actor();
    int32_t id = 0;
    // The help text follows the list that has the input: the worn item while a slot is chosen,
    // otherwise the candidate under the cursor.
    if (actor && SlotWindow->Active)
        id = actor->GetEquipment(Slot);
    else if (actor && CursorIndex < ItemCount)
        id = actor->GetEquipChoice(Slot, CursorIndex);
    const TQenItemItem* item = ItemRecord(id);
    HelpWindow->SetText(item ? item->Description : kNoText);
}

bool TQenEquipWindow::IsSlotLocked(int32_t slot) const
{
    const TQengPlayerItem* actor = Actor();
    // The first two locks hold for all slots, a cursed item only for its own. A missing actor
    // counts as locked, which is why ChooseSlot may use the actor without a test after this check.
    if (!actor || actor->LockEquipment || actor->IsEquipmentLocked())
        return true;
    const TQenItemItem* item = ItemRecord(actor->GetEquipment(slot));
    return item && item->Cursed;
}

// The ids as they were when the list was entered; copied whole, so that no hand is
// emptied on the way back as putting the slots back one by one could.
void TQenEquipWindow::RestoreSaved()
{
    if (TQengPlayerItem* actor = Actor())
        actor->Equipment = SavedEquipment;
}

void TQenEquipWindow::Update()
{
    TQenWindow::Update();
    UpdateHelp();
    SlotWindow->Update();
    TQengPlayerItem* actor = Actor();
    // Runs once per cursor move. The saved set goes back before each candidate is put on, so that
    // side effects of the previous one, such as a changed other hand, do not add up.
    if (actor && Active && CursorIndex != PreviewedRow) {
        PreviewedRow = CursorIndex;
        RestoreSaved();
        actor->SetEquipmentDirect(Slot, actor->GetEquipChoice(Slot, CursorIndex));
        StatsWindow->RefreshPreview();
    }
    if (SlotWindow->Active)
        ChooseSlot();
    else if (Active)
        ChooseItem();
}

void TQenEquipWindow::ChooseSlot()
{
    // Another slot has other fitting items, so the list is counted again and its cursor returns to
    // the top.
    if (SlotWindow->CursorIndex != Slot) {
        Slot = SlotWindow->CursorIndex;
        Refresh();
    }
    if (menu::Decided()) {
        if (IsSlotLocked(Slot)) {
            menu::PlayBuzzer();
            return;
        }
        menu::PlayDecision();
        // The copy has to be taken before the list becomes active, since the first preview already
        // changes the actor.
        SavedEquipment = Actor()->Equipment;
        SlotWindow->SetActive(false);
        SetActive(true);
        // No cursor index equals -1, so the first entry is previewed on the next update without a
        // cursor move.
        PreviewedRow = -1;
    } else if (menu::Cancelled()) {
        menu::PlayCancel();
        Hide();
    } else if ((menu::LeftPressed() || menu::RightPressed()) && menu::PartySize() >= 2) {
        menu::PlayCursor();
        if (MenuScene)
            MenuScene->FadeOut(20);
        // The actor is exchanged behind the fade, and all three windows are filled again for the
        // new one. The chosen slot stays.
        ActorId = menu::NextMember(ActorId, menu::RightPressed() ? 1 : -1);
        StatsWindow->Refresh();
        SlotWindow->Refresh();
        Refresh();
        if (MenuScene)
            MenuScene->FadeIn(20);
    }
}

void TQenEquipWindow::ChooseItem()
{
    TQengPlayerItem* actor = Actor();
    if (!actor)
        return;
    if (menu::Decided()) {
        menu::PlayDecision();
        // Read now, because Refresh below sets the cursor back to 0.
        const int32_t chosen = actor->GetEquipChoice(Slot, CursorIndex);
        SetCursorVisible(false);
        SlotWindow->SetActive(true);
        // The lasting change has to start from what was really worn, not from the preview that is
        // on the actor now.
        RestoreSaved();
        actor->ChangeEquipment(Slot, chosen);
        Refresh();
        // Takes the changed values as the new base of the comparison.
        StatsWindow->Refresh();
        SlotWindow->Refresh();
    } else if (menu::Cancelled()) {
        menu::PlayCancel();
        SetCursorVisible(false);
        SlotWindow->SetActive(true);
        RestoreSaved();
        Refresh();
        // The equipment is as it was, so the base values still hold and only the preview column
        // needs redrawing.
        StatsWindow->RefreshPreview();
    }
}

void TQenEquipWindow::Hide()
{
    HelpWindow->Hide();
    StatsWindow->Hide();
    SlotWindow->Hide();
    // UpdateEquipment watches the visibility of this window, so hiding it ends the whole screen.
    TQenWindow::Hide();
}

void TQenEquipWindow::Draw()
{
    TQenWindow::Draw();
    HelpWindow->Draw();
    StatsWindow->Draw();
    SlotWindow->Draw();
}
