/*
 * Runs the main menu as a state machine: each update prepares the screen if a reset came before
 * it, then hands control to the one function that belongs to the current state, and drawing paints
 * just that state's windows. Opening a state fades out, clears the board, switches the state,
 * fills its window and fades in; going back to the main state follows the same pattern. In the
 * main state either the command list or the party panel takes the input, and the command cursor
 * remembers which screen the chosen member is for. Leaving resets everything and gives the scene
 * code back to the field.
 */
#include "scenes/QS_Menu.h"

#include <algorithm>

#include "data/QD_DataBase.h"
#include "data/QD_System.h"
#include "game/QGD_Links.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_System.h"
#include "graphics/GR_System.h"
#include "graphics/TesselDraw.h"
#include "scenes/FormQenGameMain.h"

using menu::PartySize;
using menu::Term;

// Set by the constructor and null once that scene is destroyed, so users such as the equipment
// window test it before calling it.
TQenMenuScene* MenuScene = nullptr;

namespace {

// The command's term, and whether it is refused now (drawn in colour 3).
struct TCommandLook {
    int32_t Term;
    bool Disabled;
};

// The refusals here repeat the ones in UpdateMain; change both together, or a command drawn as
// usable will buzz. An unknown code returns false: DrawCommands leaves its row blank, but the row
// still takes up space and the cursor can stand on it.
bool LookOf(int32_t code, TCommandLook& look)
{
    const bool empty = PartySize() == 0;
    switch (code) {
    case TQenMenuScene::mcItems: look = {106, empty}; return true;
    case TQenMenuScene::mcSkills: look = {107, empty}; return true;
    case TQenMenuScene::mcEquipment: look = {108, empty}; return true;
    case TQenMenuScene::mcSave: look = {110, !GameSystem->SaveAllowed}; return true;
    case TQenMenuScene::mcStatus: look = {118, empty}; return true;
    case TQenMenuScene::mcRow: look = {119, empty}; return true;
    case TQenMenuScene::mcOrder: look = {120, PartySize() < 2}; return true;
    // The label shows the present mode, so the list has to be drawn again whenever the mode is
    // toggled.
    case TQenMenuScene::mcWaitMode: look = {GameSystem->WaitMode ? 121 : 122, false}; return true;
    default: return false;
    }
}

void ClearBoardToBlack()
{
    GameDraw->Board->Clear();
    GameDraw->Present();
}

// Without a system graphic the default colour is used, so the board is filled in either case.
void FillBackground()
{
    auto& board = *GameDraw->Board;
    const TRgbColor c = SystemGraphic ? SystemGraphic->GetBackgroundColor() : TRgbColor{};
    board.FillRect({0, 0, board.GetWidth(), board.GetHeight()}, RGB(c.Red, c.Green, c.Blue));
}

}  // namespace

TQenMenuScene::TQenMenuScene()
{
    MenuScene = this;
    Reset();
}

TQenMenuScene::~TQenMenuScene()
{
    // Only the registered scene clears the pointer: destroying an older one must not unregister a
    // newer one.
    if (MenuScene == this)
        MenuScene = nullptr;
}

// Clearing SetupDone makes the next Update run Setup, and Draw paints nothing until then. State is
// left as it was; Setup puts it back to msMain.
void TQenMenuScene::Reset()
{
    TQenScene::Reset();
    SetupDone = false;
    CommandWindow.Hide();
    GoldWindow.Hide();
    MainPanel.Hide();
    TargetPanel.Hide();
    ItemWindow.Hide();
    SkillWindow.Hide();
    TeleportWindow.Hide();
    EquipWindow.Hide();
    QuitWindow.Hide();
    StatusWindow.Hide();
    OrderWindow.Hide();
}

int32_t TQenMenuScene::CommandCount() const
{
    // No system database gives 0 commands, and the menu then holds just the quit row. A list of 15
    // is cut to 13, which puts quit on row 13.
    return DbSystem ? std::clamp(DbSystem->MenuCommandLength(), 0, MaxCommands) : 0;
}

int32_t TQenMenuScene::CommandAt(int32_t row) const
{
    // The quit row and rows outside the list give 0, which is no command code, so the switches on
    // the code ignore it.
    return row >= 0 && row < CommandCount() ? DbSystem->GetMenuCommand(row) : 0;
}

void TQenMenuScene::Setup()
{
    Reset();
    ClearBoardToBlack();
    State = msMain;
    SetupDone = true;
    const int32_t n = CommandCount();
    // The n commands and quit take 16 pixels each, with 8 more above and below: 7 commands give 16
    // * 7 + 32 = 144, and the maximum of 13 gives 240.
    CommandWindow.Setup(0, 0, 88, 16 * n + 32, false);
    DrawCommands();
    GoldWindow.SetupAndRefresh(0, 208, 88, 32, false);
    MainPanel.Open();
    // Both openers of the save scene set its from-the-menu flag, so there is nothing
    // left to clear here.
    FadeIn(20);
}

void TQenMenuScene::DrawCommands()
{
    const int32_t n = CommandCount();
    for (int32_t i = 0; i < n; ++i) {
        TCommandLook look{};
        if (LookOf(CommandAt(i), look))
            CommandWindow.DrawText(8, 16 * i + 8, Term(look.Term), look.Disabled ? 3 : 0, true);
    }
    // Quit stands on row n, directly below the last command; UpdateMain recognises it by a row not
    // less than CommandCount.
    CommandWindow.DrawText(8, 16 * n + 8, Term(112), 0, true);
    CommandWindow.SetActive(true);
}

void TQenMenuScene::Update()
{
    if (!SetupDone)
        Setup();
    switch (State) {
    case msMain: UpdateMain(); break;
    case msItems: UpdateItems(); break;
    case msItemTarget: UpdateItemTarget(); break;
    case msSkills: UpdateSkills(); break;
    case msSkillTarget: UpdateSkillTarget(); break;
    case msTeleport: UpdateTeleport(); break;
    case msEquipment: UpdateEquipment(); break;
    case msQuit: UpdateQuit(); break;
    case msStatus: UpdateStatus(); break;
    case msOrder: UpdateOrder(); break;
    default: break;
    }
}

void TQenMenuScene::UpdateMain()
{
    CommandWindow.Update();
    MainPanel.Update();
    const bool empty = PartySize() == 0;
    const int32_t row = CommandWindow.CursorIndex;
    // Read from the command window even while the party panel has the input: there it tells which
    // command the member is being chosen for.
    const int32_t code = CommandAt(row);
    if (CommandWindow.Active) {
        if (menu::Cancelled()) {
            menu::PlayCancel();
            Leave();
            return;
        }
        if (!menu::Decided())
            return;
        if (row >= CommandCount()) {
            menu::PlayDecision();
            OpenQuit();
            return;
        }
        switch (code) {
        case mcItems:
            if (empty) {
                menu::PlayBuzzer();
            } else {
                menu::PlayDecision();
                OpenItems();
            }
            break;
        case mcSave:
            if (!GameSystem->SaveAllowed) {
                menu::PlayBuzzer();
                break;
            }
            menu::PlayDecision();
            // Leave sets the scene code to the field, so the code of the save scene has to be
            // written after it.
            Leave();
            SaveSceneLink().SetSaveMode(true);
            SaveSceneLink().SetOpenedFromMenu(true);
            GameSystem->SceneCode = scSaveFile;
            break;
        case mcOrder:
            if (PartySize() < 2) {
                menu::PlayBuzzer();
            } else {
                menu::PlayDecision();
                OpenOrder();
            }
            break;
        case mcWaitMode:
            menu::PlayDecision();
            GameSystem->WaitMode = !GameSystem->WaitMode;
            CommandWindow.Refresh();
            DrawCommands();
            break;
        case mcSkills:
        case mcEquipment:
        case mcStatus:
        case mcRow:
            if (empty) {
                menu::PlayBuzzer();
                break;
            }
            menu::PlayDecision();
            // These commands need a member first: the input passes to the party panel, and the
            // screen opens on a later frame once a member is confirmed.
            CommandWindow.SetActive(false);
            MainPanel.SetCursor(0);
            MainPanel.SetActive(true);
            break;
        default: break;
        }
        return;
    }
    if (!MainPanel.Active)
        return;
    if (menu::Decided()) {
        TQengPlayerItem* member = ChosenMember();
        // The skill list needs a member who can act. After the buzzer the panel stays active, so
        // another member can be chosen.
        if (!member || (code == mcSkills && !member->CanAct())) {
            menu::PlayBuzzer();
            return;
        }
        menu::PlayDecision();
        switch (code) {
        case mcSkills: OpenSkills(); break;
        case mcEquipment: OpenEquipment(); break;
        case mcStatus: OpenStatus(); break;
        case mcRow: ChangeRow(*member); break;
        default: break;
        }
    } else if (menu::Cancelled()) {
        menu::PlayCancel();
    } else {
        return;
    }
    // Reached after a choice and after a cancel, so the command list has the input again when the
    // main state returns. The panel's cursor is just hidden, as the skill states still read its
    // index through ChosenMember.
    CommandWindow.SetActive(true);
    MainPanel.SetCursorVisible(false);
}

void TQenMenuScene::ChangeRow(TQengPlayerItem& member)
{
    int32_t front = 0;
    for (int32_t i = 0; i < PartySize(); ++i)
        if (const TQengPlayerItem* m = menu::Member(i); m && m->Row == 0)
            ++front;
    // A member moves to the back only from the front and only while at least two stand there. With
    // two in front one may go to row 1; the last one stays at 0, and a member in the back always
    // comes forward.
    const int32_t row = front < 2 || member.Row != 0 ? 0 : 1;
    member.Row = member.RequestedRow = row;
}

TQengPlayerItem* TQenMenuScene::ChosenMember() const
{
    return menu::Member(MainPanel.CursorIndex);
}

// Leaving.

void TQenMenuScene::Leave()
{
    // The fade runs while the menu is still on the board; blackening and resetting come after it,
    // so the windows do not vanish before the fade.
    FadeOut(20);
    ClearBoardToBlack();
    Reset();
    GameSystem->SceneCode = scField;
}

// The same steps as Leave with a shorter fade, for quitting and for teleports.
void TQenMenuScene::LeaveQuickly()
{
    FadeOut(4);
    ClearBoardToBlack();
    Reset();
    GameSystem->SceneCode = scField;
}

void TQenMenuScene::ClearScreen()
{
    FillBackground();
    GameDraw->Present();
}

void TQenMenuScene::ReturnToMain()
{
    FadeOut(20);
    State = msMain;
    // Other windows are hidden by their own states or simply not drawn, since Draw goes by State.
    TargetPanel.Hide();
    MainPanel.Open();
    FadeIn(20);
}

// Equipment, quit, status and order.

void TQenMenuScene::OpenEquipment()
{
    FadeOut(20);
    ClearScreen();
    State = msEquipment;
    // Without a member the window stays hidden, and UpdateEquipment returns to the main state on
    // its next call.
    if (const TQengPlayerItem* member = ChosenMember())
        EquipWindow.Open(member->ID);
    FadeIn(20);
}

void TQenMenuScene::UpdateEquipment()
{
    EquipWindow.Update();
    // The window hides itself when its slot list is cancelled; that is the only sign that the
    // screen is finished.
    if (!EquipWindow.IsVisible())
        ReturnToMain();
}

void TQenMenuScene::OpenQuit()
{
    FadeOut(20);
    ClearScreen();
    State = msQuit;
    QuitWindow.Open();
    FadeIn(20);
}

void TQenMenuScene::UpdateQuit()
{
    QuitWindow.Update();
    if (menu::Decided()) {
        menu::PlayDecision();
        // Entry 0 confirms quitting; the other choice goes back just as a cancel does.
        if (QuitWindow.CursorIndex == 0) {
            GameSystem->FadeOutBgm(400);
            LeaveQuickly();
            GameDraw->Reset();
        } else {
            ReturnToMain();
        }
    } else if (menu::Cancelled()) {
        menu::PlayCancel();
        ReturnToMain();
    }
}

void TQenMenuScene::OpenStatus()
{
    FadeOut(20);
    ClearScreen();
    State = msStatus;
    if (const TQengPlayerItem* member = ChosenMember())
        StatusWindow.Open(member->ID);
    // The status page has room for a wider gold window, 124 instead of 88. UpdateStatus sets the
    // old width again before the main state draws it.
    GoldWindow.SetupAndRefresh(0, 208, 124, 32, false);
    FadeIn(20);
}

void TQenMenuScene::UpdateStatus()
{
    StatusWindow.Update();
    if (!menu::Cancelled())
        return;
    menu::PlayCancel();
    StatusWindow.Hide();
    GoldWindow.SetupAndRefresh(0, 208, 88, 32, false);
    ReturnToMain();
}

void TQenMenuScene::OpenOrder()
{
    FadeOut(20);
    ClearScreen();
    State = msOrder;
    OrderWindow.Open();
    FadeIn(20);
}

void TQenMenuScene::UpdateOrder()
{
    OrderWindow.Update();
    // The order window reports its end through Done. The panel is hidden and then opened again by
    // ReturnToMain, after the party order may have changed.
    if (!OrderWindow.Done)
        return;
    MainPanel.Hide();
    OrderWindow.Hide();
    ReturnToMain();
}

// Drawing.

void TQenMenuScene::Draw()
{
    if (!SetupDone)
        return;
    FillBackground();
    switch (State) {
    case msMain:
        CommandWindow.Draw();
        GoldWindow.Draw();
        MainPanel.Draw();
        break;
    case msItems: ItemWindow.Draw(); break;
    // Both target states share one panel; what it shows depends on which refresh function filled
    // it last.
    case msItemTarget:
    case msSkillTarget: TargetPanel.Draw(); break;
    case msSkills: SkillWindow.Draw(); break;
    case msTeleport: TeleportWindow.Draw(); break;
    case msEquipment: EquipWindow.Draw(); break;
    case msQuit: QuitWindow.Draw(); break;
    case msStatus:
        StatusWindow.Draw();
        GoldWindow.Draw();
        break;
    case msOrder: OrderWindow.Draw(); break;
    default: break;
    }
}
