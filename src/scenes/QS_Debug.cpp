/*
 * Lets the player browse switches and variables by id and change them while the game runs. A left
 * list picks a range of ten ids, a right list shows those ids with names and values, and a small
 * digit editor changes a variable. The windows share one global position record, so the left
 * cursor decides what the right list shows. The scene routes keys to one window per frame and
 * writes edits to the game system. Leaving hands control back to the battle or the field.
 */
#include "scenes/QS_Debug.h"

#include <algorithm>
#include <cstdio>

#include "data/QD_DataBase.h"
#include "data/QD_Vocabulary.h"
#include "game/QGD_Event.h"
#include "game/QGD_Map.h"
#include "game/QGD_Monster.h"
#include "game/QGD_System.h"
#include "graphics/GR_System.h"
#include "graphics/MultiInput.h"
#include "graphics/TesselDraw.h"
#include "scenes/FormQenGameMain.h"

// Lives outside the scene, so kind, position and right cursor survive Reset and are there when the
// windows open again.
TQenDebugPositions DebugPositions;
TQenDebugScene* DebugScene = nullptr;

namespace {

// Both lists use this: ten ranges of ten ids make a page of 100. A position packs page * 10 + row.
constexpr int32_t kRows = 10;
// Edited values hold seven digits; the rest of a larger value stays as it is.
constexpr int32_t kDigits = 7;

void PlaySe(const TQenSound& (TQengSystem::*sound)() const)
{
    GameSystem->PlaySound((GameSystem->*sound)());
}

// The last page of a kind (100 ids a page).
int32_t LastPage(uint8_t mode)
{
    // The max keeps an empty catalog on page 0. 100 ids still end on page 0, 101 on page 1.
    return std::max(DebugIdCount(mode) - 1, 0) / 100;
}

std::string Label(int32_t id)
{
    // The catalog and the downcast below test the same mode, so the item is cast to the kind it
    // was fetched as. A missing database or item gives an empty label.
    const TCatalogItem* item = DebugPositions.DebugMode == 0
        ? static_cast<const TCatalogItem*>(DbSwitch ? DbSwitch->FindItem(id) : nullptr)
        : static_cast<const TCatalogItem*>(DbVariable ? DbVariable->FindItem(id) : nullptr);
    if (!item)
        return {};
    return DebugPositions.DebugMode == 0 ? static_cast<const TQenSwitchItem*>(item)->Name
                                         : static_cast<const TQenVariableItem*>(item)->Name;
}

}  // namespace

int32_t DebugIdCount(uint8_t mode)
{
    // Mode 0 means switches, any other value variables. Without a database the count is 0, which
    // leaves the right list blank.
    if (mode == 0)
        return DbSwitch ? DbSwitch->Count() : 0;
    return DbVariable ? DbVariable->Count() : 0;
}

// --- the ranges ---

void TQenDebugLeftWindow::Open()
{
    Setup(0, 32, 96, 176, false);
    SetActive(true);
    CursorIndex = DebugPositions.Position() % kRows;
    Refresh();
}

void TQenDebugLeftWindow::Refresh()
{
    TQenWindow::Refresh();
    const int32_t page = DebugPositions.Position() / kRows;
    const char letter = DebugPositions.DebugMode == 0 ? 'I' : 'V';
    for (int32_t i = 0; i < kRows; ++i) {
        // Position 23 is page 2, row 3, so that row reads 0231-0240. Ranges are printed even
        // beyond the last existing id.
        const int32_t first = 100 * page + 10 * i + 1;
        char text[48];
        std::snprintf(text, sizeof text, "%c\1[\1%.4d-%.4d\1]", letter, first, first + 9);
        DrawText(8, 16 * i + 8, text, 0, true);
    }
    DrawCell(CursorIndex, true);
}

// --- the entries ---

void TQenDebugRightWindow::Open()
{
    Setup(96, 32, 224, 176, false);
    // The stored row is clamped so the cursor starts on one of the ten rows.
    CursorIndex = std::clamp(DebugPositions.DebugRightCursor, 0, kRows - 1);
    Refresh();
}

int32_t TQenDebugRightWindow::EntryId(int32_t i) const
{
    // Position 23 with row 4 gives id 235. Returns 0 for a row outside the list or an id past the
    // count; callers treat 0 as no entry. The 64-bit sum cannot overflow before the check.
    const int64_t id = int64_t{10} * DebugPositions.Position() + i + 1;
    return i >= 0 && i < kRows && id <= DebugIdCount(DebugPositions.DebugMode) ? static_cast<int32_t>(id) : 0;
}

void TQenDebugRightWindow::Refresh()
{
    TQenWindow::Refresh();
    for (int32_t i = 0; i < kRows; ++i) {
        const int32_t id = EntryId(i);
        if (id == 0)
            continue;
        const int32_t y = 16 * i + 8;
        char text[32];
        std::snprintf(text, sizeof text, "%.4d:", id);
        DrawText(8, y, text + Label(id), 0, true);
        if (DebugPositions.DebugMode == 0) {
            DrawText(180, y, GameSystem->GetSwitch(id) ? "[Act.]" : "[Des.]", 0, true);
        } else {
            std::snprintf(text, sizeof text, "%8d", GameSystem->GetVariable(id));
            DrawText(168, y, text, 0, true);
        }
    }
    DrawCell(CursorIndex, true);
}

// --- the value ---

void TQenDebugValueWindow::Open()
{
    Columns = 8;
    Setup(120, 104, 110, 32, false);
    // One cell for the sign and seven for digits; the cursor starts on the last one. Value is not
    // touched here, so the caller sets it first.
    ItemCount = 8;
    CursorWidth = 6;
    ColumnWidth = 12;
    CursorIndex = 7;
    SetActive(true);
    Refresh();
}

std::string TQenDebugValueWindow::EditedText() const
{
    char text[24];
    // Pads to at least seven digits, so 5 becomes +0000005 and the text always fills the eight
    // cells. Widening before abs keeps INT32_MIN valid.
    std::snprintf(text, sizeof text, "%c%.*lld", Value < 0 ? '-' : '+', kDigits,
                  static_cast<long long>(std::abs(int64_t{Value})));
    return text;
}

void TQenDebugValueWindow::Update()
{
    TQenWindow::Update();
    if (!IsVisible())
        return;
    const bool down = GameInput->IsRepeated(ButtonDown), up = GameInput->IsRepeated(ButtonUp);
    if (!down && !up)
        return;
    PlaySe(&TQengSystem::GetCursorSe);
    int64_t value = Value;
    // Cell 0 is the sign, and either key flips it.
    if (CursorIndex == 0) {
        value = -value;
    } else {
        // The column's digit turns; the digits past the seventh of a larger value stay.
        std::string text = EditedText();
        char& digit = text[static_cast<size_t>(CursorIndex)];
        // Adding 9 modulo 10 is one step down. Digits wrap without carry: 0 goes down to 9 and the
        // neighbours stay.
        digit = static_cast<char>('0' + (digit - '0' + (down ? 9 : 1)) % 10);
        value = std::stoll(text);
    }
    // Flipping the sign of INT32_MIN, or raising a leading digit, can leave the 32-bit range, so
    // the result is clamped.
    Value = static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

void TQenDebugValueWindow::Draw()
{
    if (IsVisible()) {
        const std::string text = EditedText();
        for (int32_t i = 0; i < 8; ++i) {
            // Cells are cleared and redrawn on each visible frame, so Update can change Value
            // without calling Refresh.
            Ring.FillRect(GetContentRect(i), 0);
            DrawCell(i, i == CursorIndex);
        }
        for (int32_t i = 0; i < 8; ++i)
            DrawText(12 * i + LeftMargin, 8, text.substr(static_cast<size_t>(i), 1), 0, true);
    }
    TQenWindow::Draw();
}

// --- the scene ---

TQenDebugScene::TQenDebugScene()
{
    DebugScene = this;
    Reset();
}

TQenDebugScene::~TQenDebugScene()
{
    // Clears the global only if it still points here, so a scene created later keeps its
    // registration.
    if (DebugScene == this)
        DebugScene = nullptr;
}

void TQenDebugScene::Reset()
{
    TQenScene::Reset();
    // Makes the next Update run Setup again, which reopens both lists.
    SetupDone = false;
    LeftWindow.Hide();
    RightWindow.Hide();
    ValueWindow.Hide();
}

void TQenDebugScene::Setup()
{
    SetupDone = true;
    LeftWindow.Open();
    RightWindow.Open();
}

void TQenDebugScene::Leave()
{
    // Saved before Reset so that the next Open of the right window can restore the row.
    DebugPositions.DebugRightCursor = RightWindow.CursorIndex;
    Reset();
    // Monsters still present mean a battle is under way, so control returns there instead of the
    // field.
    GameSystem->SceneCode = BattleMonsters && BattleMonsters->Count() > 0 ? scBattle : scField;
    if (GameMap)
        GameMap->Events->RefreshPages();
}

void TQenDebugScene::TurnPage(bool forward)
{
    PlaySe(&TQengSystem::GetCursorSe);
    TQenDebugPositions& p = DebugPositions;
    const int32_t row = p.Position() % kRows;
    const int32_t page = p.Position() / kRows;
    if (forward && page < LastPage(p.DebugMode)) {
        p.Position() += kRows;
    } else if (!forward && page > 0) {
        p.Position() -= kRows;
    } else {
        // Past either end the other kind takes over, with the row kept. With 250 switches, going
        // forward from position 23 leads to variables at position 3; going back from there returns
        // to 23, because LastPage is read after the mode has changed.
        p.DebugMode = 1 - p.DebugMode;
        p.Position() = (forward ? 0 : LastPage(p.DebugMode) * kRows) + row;
    }
    LeftWindow.Refresh();
    RightWindow.Refresh();
    LeftWindow.SetActive(true);
}

void TQenDebugScene::Update()
{
    if (!SetupDone)
        Setup();
    // The window that takes this frame's keys, chosen before any of them acts.
    const bool valueActive = ValueWindow.IsVisible() && ValueWindow.Active;
    // The editor outranks the right list, which outranks the left. Since the choice is fixed here,
    // a key press that activates another window is not handled again by that window in the same
    // frame.
    const bool rightActive = !valueActive && RightWindow.Active;
    const bool leftActive = !valueActive && !rightActive && LeftWindow.Active;
    LeftWindow.Update();
    RightWindow.Update();
    ValueWindow.Update();
    const bool decision = GameInput->IsTriggered(ButtonDecision);
    const bool cancel = GameInput->IsTriggered(ButtonCancel);
    TQenDebugPositions& p = DebugPositions;
    if (leftActive) {
        const int32_t row = LeftWindow.CursorIndex;
        if (row != p.Position() % kRows) {
            // Replaces the row and keeps the page: position 23 with the cursor on row 7 becomes
            // 27.
            p.Position() = p.Position() / kRows * kRows + row;
            RightWindow.Refresh();
        }
        if (GameInput->IsRepeated(ButtonRight)) {
            TurnPage(true);
        } else if (GameInput->IsRepeated(ButtonLeft)) {
            TurnPage(false);
        } else if (decision) {
            PlaySe(&TQengSystem::GetDecisionSe);
            LeftWindow.SetActive(false);
            RightWindow.SetActive(true);
        } else if (cancel) {
            PlaySe(&TQengSystem::GetCancelSe);
            Leave();
        }
    } else if (rightActive) {
        // On a blank row the id is 0, so the decision key changes nothing.
        const int32_t id = RightWindow.EntryId(RightWindow.CursorIndex);
        if (decision && id > 0 && p.DebugMode == 0) {
            PlaySe(&TQengSystem::GetDecisionSe);
            GameSystem->SetSwitch(id, GameSystem->GetSwitch(id) ? 0 : 1);
            RightWindow.Refresh();
            RightWindow.SetActive(true);
        } else if (decision && id > 0) {
            PlaySe(&TQengSystem::GetDecisionSe);
            RightWindow.SetActive(false);
            // Set before Open. The editor works on this copy, so cancelling leaves the variable as
            // it was.
            ValueWindow.Value = GameSystem->GetVariable(id);
            ValueWindow.Open();
        } else if (cancel) {
            PlaySe(&TQengSystem::GetCancelSe);
            LeftWindow.SetActive(true);
            RightWindow.SetCursorVisible(false);
        }
    } else if (valueActive) {
        if (decision) {
            PlaySe(&TQengSystem::GetDecisionSe);
            ValueWindow.Hide();
            // The id is derived again from the position and the right cursor; the editor does not
            // hold it.
            GameSystem->SetVariable(RightWindow.EntryId(RightWindow.CursorIndex), ValueWindow.Value);
            RightWindow.Refresh();
            RightWindow.SetActive(true);
        } else if (cancel) {
            PlaySe(&TQengSystem::GetCancelSe);
            ValueWindow.Hide();
            RightWindow.SetActive(true);
        }
    }
}

void TQenDebugScene::Draw()
{
    // Nothing is drawn before the first Update has opened the windows, or after Leave has reset
    // them.
    if (!SetupDone)
        return;
    auto& board = *GameDraw->Board;
    const TRgbColor c = SystemGraphic ? SystemGraphic->GetBackgroundColor() : TRgbColor{};
    board.FillRect({0, 0, board.GetWidth(), board.GetHeight()}, RGB(c.Red, c.Green, c.Blue));
    LeftWindow.Draw();
    RightWindow.Draw();
    // Drawn last because the editor lies over the right list.
    ValueWindow.Draw();
}
