/*
 * Keeps the menu's windows filled from the live party, player and database globals, which the
 * helpers in menu wrap so that missing data reads as an empty party or an empty word. Texts go
 * into a window when it is opened or refreshed, while faces are painted onto the game's board at
 * every Draw, after the window itself. Windows made of several parts own the extra ones and
 * forward calls such as Hide and Draw to them. The order editor alone changes the game: it
 * collects picks in its own arrays and rewrites the party only once the confirmation is accepted.
 */
#include "scenes/QS_MenuWindows.h"

#include <algorithm>
#include <cstdio>

#include "data/QD_DataBase.h"
#include "data/QD_Item.h"
#include "data/QD_Job.h"
#include "data/QD_MapTree.h"
#include "data/QD_Vocabulary.h"
#include "game/QGD_Party.h"
#include "game/QGD_Links.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_System.h"
#include "game/QGD_Teleport.h"
#include "graphics/MultiInput.h"
#include "graphics/TesselDraw.h"
#include "scenes/FormQenGameMain.h"
#include "scenes/QS_Menu.h"

namespace menu {

int32_t PartySize()
{
    return GamePartyInfo ? std::clamp(GamePartyInfo->MemberCount, 0, TQengPartyInfo::MaxMembers) : 0;
}

TQengPlayerItem* Member(int32_t position)
{
    // A missing party needs no test of its own: PartySize is then 0, so the range check fails
    // before GamePartyInfo is touched.
    return position >= 0 && position < PartySize() ? GamePartyInfo->GetMember(position) : nullptr;
}

int32_t PositionOf(int32_t actorId)
{
    for (int32_t i = 0; i < PartySize(); ++i)
        if (GamePartyInfo->GetMemberId(i) == actorId)
            return i;
    return -1;
}

const std::string& Term(int32_t id)
{
    // The result is a reference, so the fallback has to outlive the call; a plain local would
    // leave the caller with a dangling one.
    static const std::string none;
    return DbVocabulary ? DbVocabulary->GetTerm(id) : none;
}

std::string Number(const char* pattern, int32_t a)
{
    char text[32];
    std::snprintf(text, sizeof text, pattern, a);
    return text;
}

std::string Number(const char* pattern, int32_t a, int32_t b)
{
    // Two 32-bit numbers take at most 11 characters each, so "%7d/%7d" needs no more than 24 bytes
    // with its terminator. A longer pattern would be cut off by snprintf rather than overrun the
    // buffer.
    char text[48];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

void PlayCursor()
{
    // GameSystem must exist before any of the four sound helpers is called; the key helpers below,
    // in contrast, just report no press when there is no input object.
    GameSystem->PlaySound(GameSystem->GetCursorSe());
}

void PlayDecision()
{
    GameSystem->PlaySound(GameSystem->GetDecisionSe());
}

void PlayCancel()
{
    GameSystem->PlaySound(GameSystem->GetCancelSe());
}

void PlayBuzzer()
{
    GameSystem->PlaySound(GameSystem->GetBuzzerSe());
}

bool Decided()
{
    return GameInput && GameInput->IsTriggered(ButtonDecision);
}

bool Cancelled()
{
    return GameInput && GameInput->IsTriggered(ButtonCancel);
}

bool LeftPressed()
{
    return GameInput && GameInput->IsTriggered(ButtonLeft);
}

bool RightPressed()
{
    return GameInput && GameInput->IsTriggered(ButtonRight);
}

int32_t NextMember(int32_t actorId, int32_t step)
{
    const int32_t n = PartySize(), at = PositionOf(actorId);
    // An actor outside the party has no neighbour. This return also keeps the remainder below from
    // dividing by zero.
    if (at < 0 || n == 0)
        return actorId;
    // The remainder of a negative number is negative in C++, hence the added n. In a party of 4,
    // stepping -1 from position 0 gives -1 % 4 = -1, then 3, then 3 % 4 = 3, the last member.
    return GamePartyInfo->GetMemberId(((at + step) % n + n) % n);
}

}  // namespace menu

using menu::Member;
using menu::Number;
using menu::PartySize;
using menu::Term;

namespace {

// The experience pair, or dashes once there is no next level.
std::string ExperienceText(const TQengPlayerItem& actor)
{
    // At the top level there is no next threshold to ask for. The dashes fill the same 15
    // characters as the number pattern, so the text keeps its width.
    if (actor.GetLevel() >= actor.GetMaxLevel())
        return "-------/-------";
    return Number("%7d/%7d", actor.GetExp(), actor.GetExpForNextLevel());
}

void DrawFaceOf(int32_t position, int32_t x, int32_t y)
{
    if (GameDraw && GamePartyInfo)
        GamePartyInfo->DrawFace(position, x, y, *GameDraw->Board);
}

// Rows as tall as a member's block; one row per member.
void SetMemberRows(TQenWindow& w, int32_t cursorWidth)
{
    // The 58 pixels must match the 58 * i used when texts and faces are drawn, or the cursor would
    // drift away from the members. ItemCount and VisibleRows are equal, so each member has a
    // visible row.
    w.RowHeight = 58;
    w.LeftMargin = 64;
    w.CursorWidth = cursorWidth;
    w.CursorHeight = 48;
    w.ItemCount = w.VisibleRows = PartySize();
}

// The word w bytes wide in a window centred on the screen at y.
int32_t CentredWidth(size_t bytes)
{
    // Six pixels per byte plus 8 on both sides. A word of 20 bytes needs 136 pixels and, centred
    // on 160, starts at x = 92.
    return 6 * static_cast<int32_t>(bytes) + 16;
}

}  // namespace

// The party panel.

void TQenMenuStatusWindow1::Open()
{
    Hide();
    Setup(88, 0, 232, 240, false);
    for (int32_t i = 0; i < PartySize(); ++i) {
        const TQengPlayerItem* m = Member(i);
        if (!m)
            continue;
        const int32_t y0 = 58 * i;
        DrawText(64, y0 + 8, m->GetName(), 0, true);
        DrawText(152, y0 + 8, m->GetTitle(), 0, true);
        DrawText(64, y0 + 24, Term(128), 1, true);
        DrawText(76, y0 + 24, Number("%2d", m->GetLevel()), 0, true);
        DrawText(106, y0 + 24, m->GetConditionName(), m->GetConditionColor(), true);
        DrawText(158, y0 + 24, Term(129), 1, true);
        DrawText(170, y0 + 24, Number("%4d", m->Hp), m->GetHpColor(), true);
        DrawText(194, y0 + 24, Number("/%4d", m->GetMaxHp()), 0, true);
        DrawText(64, y0 + 40, ExperienceText(*m), 0, true);
        DrawText(158, y0 + 40, Term(130), 1, true);
        DrawText(170, y0 + 40, Number("%4d", m->Sp), m->GetSpColor(), true);
        DrawText(194, y0 + 40, Number("/%4d", m->GetMaxSp()), 0, true);
    }
    SetMemberRows(*this, 160);
}

void TQenMenuStatusWindow1::Draw()
{
    TQenWindow::Draw();
    // Faces are not part of the window's contents, so a hidden window has to leave them out
    // explicitly.
    if (!IsVisible())
        return;
    for (int32_t i = 0; i < PartySize(); ++i) {
        const TQengPlayerItem* m = Member(i);
        // A member with a non-zero Row, shown as "Fond" on the status page, stands 8 pixels
        // further right: offset 12 instead of 4.
        DrawFaceOf(i, X + (m && m->Row != 0 ? 12 : 4), Y + 58 * i + 8);
    }
}

// The target panel.

TQenMenuStatusWindow2::TQenMenuStatusWindow2()
    : NameWindow(std::make_unique<TQenWindow>()), CountWindow(std::make_unique<TQenWindow>())
{
}

void TQenMenuStatusWindow2::Open()
{
    // The two small windows stack in the left 136 pixels and the member list takes the remaining
    // 184 of the 320. Only their frames are placed here; this class writes no text into them.
    NameWindow->Setup(0, 0, 136, 32, false);
    CountWindow->Setup(0, 32, 136, 32, false);
    Setup(136, 0, 184, 240, false);
    SetMemberRows(*this, 112);
}

void TQenMenuStatusWindow2::Refresh()
{
    // The members are drawn as part of Refresh, after the base has done its share, so refreshing
    // the window is enough to show changed Hp, Sp or condition values.
    TQenWindow::Refresh();
    for (int32_t i = 0; i < PartySize(); ++i) {
        const TQengPlayerItem* m = Member(i);
        if (!m)
            continue;
        const int32_t y0 = 58 * i;
        DrawText(64, y0 + 8, m->GetName(), 0, true);
        DrawText(64, y0 + 24, Term(128), 1, true);
        DrawText(76, y0 + 24, Number("%2d", m->GetLevel()), 0, true);
        DrawText(110, y0 + 24, Term(129), 1, true);
        DrawText(122, y0 + 24, Number("%4d", m->Hp), m->GetHpColor(), true);
        DrawText(146, y0 + 24, Number("/%4d", m->GetMaxHp()), 0, true);
        DrawText(64, y0 + 40, m->GetConditionName(), m->GetConditionColor(), true);
        DrawText(110, y0 + 40, Term(130), 1, true);
        DrawText(128, y0 + 40, Number("%3d", m->Sp), m->GetSpColor(), true);
        DrawText(146, y0 + 40, Number("/%4d", m->GetMaxSp()), 0, true);
    }
}

void TQenMenuStatusWindow2::Hide()
{
    NameWindow->Hide();
    CountWindow->Hide();
    TQenWindow::Hide();
}

void TQenMenuStatusWindow2::Draw()
{
    NameWindow->Draw();
    CountWindow->Draw();
    TQenWindow::Draw();
    if (!IsVisible())
        return;
    for (int32_t i = 0; i < PartySize(); ++i)
        DrawFaceOf(i, X + 8, Y + 58 * i + 8);
}

// The teleport list.

void TQenTeleportWindow::Open()
{
    Columns = 2;
    Setup(0, 160, 320, 80, false);
    // Entry 0 of the teleport list is never offered: 5 entries give 4 items, and an empty list
    // gives 0 rather than -1. Whoever turns CursorIndex into a destination must add the same 1
    // that DrawItem adds.
    ItemCount = GameTeleport ? std::max(GameTeleport->Count() - 1, 0) : 0;
    SetActive(true);
    Refresh();
}

void TQenTeleportWindow::DrawItem(int32_t x, int32_t y, int32_t index)
{
    if (!GameTeleport || index + 1 >= GameTeleport->Count() || !MapTree)
        return;
    // The map's name stands for the destination; a map that the tree does not know leaves its cell
    // blank.
    const TQenMapTreeItem* node = MapTree->FindItem(GameTeleport->GetItem(index + 1)->MapId);
    if (node)
        DrawText(x, y, node->Name, 0, false);
}

// The quit question.

TQenEndWindow::TQenEndWindow() : QuestionWindow(std::make_unique<TQenWindow>()) {}

void TQenEndWindow::Open()
{
    const std::string& question = Term(151);
    const int32_t q = CentredWidth(question.size());
    QuestionWindow->Setup(160 - q / 2, 72, q, 32, false);
    QuestionWindow->DrawText(8, 8, question, 0, true);
    // The answers share one window, so the longer of the two words sets its width.
    const int32_t w = CentredWidth(std::max(Term(152).size(), Term(153).size()));
    Setup(160 - w / 2, 120, w, 48, false);
    DrawText(8, 8, Term(152), 0, true);
    DrawText(8, 24, Term(153), 0, true);
    SetActive(true);
}

void TQenEndWindow::Hide()
{
    QuestionWindow->Hide();
    TQenWindow::Hide();
}

void TQenEndWindow::Update()
{
    QuestionWindow->Update();
    TQenWindow::Update();
}

void TQenEndWindow::Draw()
{
    QuestionWindow->Draw();
    TQenWindow::Draw();
}

// The status page.

void TQenStatusViewHpWindow::Open(TQenStatusViewWindow& owner)
{
    Owner = &owner;
    Setup(124, 0, 196, 64, false);
    const TQengPlayerItem* a = owner.Actor();
    DrawText(8, 8, Term(124), 1, true);
    DrawText(8, 24, Term(125), 1, true);
    DrawText(8, 40, Term(127), 1, true);
    // The labels stay even without an actor; just the values are left out. The two sibling windows
    // do the same.
    if (!a)
        return;
    // Four characters of 6 pixels fill 74 to 98, which is where the slash and the maximum begin.
    // Changing a pattern's width means moving the next text too.
    DrawText(74, 8, Number("%4d", a->Hp), a->GetHpColor(), true);
    DrawText(74, 24, Number("%4d", a->Sp), a->GetSpColor(), true);
    DrawText(98, 8, Number("/%7d", a->GetMaxHp()), 0, true);
    DrawText(98, 24, Number("/%7d", a->GetMaxSp()), 0, true);
    DrawText(56, 40, ExperienceText(*a), 0, true);
}

void TQenStatusViewAbirityWindow::Open(TQenStatusViewWindow& owner)
{
    Owner = &owner;
    Setup(124, 64, 196, 80, false);
    const TQengPlayerItem* a = owner.Actor();
    for (int32_t k = 0; k < 4; ++k)
        DrawText(8, 16 * k + 8, Term(132 + k), 1, true);
    if (!a)
        return;
    // The order has to follow terms 132 to 135, since row k pairs label 132 + k with values[k].
    const int32_t values[4] = {a->GetAttack(), a->GetDefense(), a->GetSpirit(), a->GetAgility()};
    for (int32_t k = 0; k < 4; ++k)
        DrawText(74, 16 * k + 8, Number("%4d", values[k]), 0, true);
}

void TQenStatusViewEquipWindow::Open(TQenStatusViewWindow& owner)
{
    Owner = &owner;
    Setup(124, 144, 196, 96, false);
    const TQengPlayerItem* a = owner.Actor();
    DrawText(8, 8, Term(136), 1, true);
    // An actor with two weapons gets the first slot's label again on the second row, in place of
    // term 137.
    DrawText(8, 24, Term(a && a->TwoWeapons ? 136 : 137), 1, true);
    DrawText(8, 40, Term(138), 1, true);
    DrawText(8, 56, Term(139), 1, true);
    DrawText(8, 72, Term(140), 1, true);
    if (!a || !DbItem)
        return;
    // Slot s belongs to the label on row s. A slot whose item is not found or has ID 0 stays
    // blank.
    for (int32_t s = 0; s < 5; ++s)
        if (const TQenItemItem* item = DbItem->FindItem(a->GetEquipment(s)); item && item->ID > 0)
            DrawText(68, 16 * s + 8, item->Name, 0, true);
}

TQenStatusViewWindow::TQenStatusViewWindow()
    : HpWindow(std::make_unique<TQenStatusViewHpWindow>()),
      AbilityWindow(std::make_unique<TQenStatusViewAbirityWindow>()),
      EquipWindow(std::make_unique<TQenStatusViewEquipWindow>())
{
}

TQengPlayerItem* TQenStatusViewWindow::Actor() const
{
    // The actor is looked up by id at each call instead of being kept, so the page never holds on
    // to a pointer to it.
    return GamePlayer ? GamePlayer->FindItem(ActorId) : nullptr;
}

void TQenStatusViewWindow::Open(int32_t actorId)
{
    // The id must be set first, because the three parts fetch their actor through Actor() while
    // they open.
    ActorId = actorId;
    HpWindow->Open(*this);
    AbilityWindow->Open(*this);
    EquipWindow->Open(*this);
    Setup(0, 0, 124, 208, false);
    Refresh();
    DrawContents();
}

// The page's own texts: nothing on it changes while it is shown, so they are drawn when it
// opens rather than every frame.
void TQenStatusViewWindow::DrawContents()
{
    const TQengPlayerItem* a = Actor();
    if (!a)
        return;
    DrawText(92, 8, a->Row != 0 ? "Fond" : "Avt", 0, true);
    DrawText(8, 56, "Nom", 1, true);
    DrawText(44, 72, a->GetName(), 0, true);
    DrawText(8, 88, "Classe", 1, true);
    const int32_t job = a->GetJobId();
    if (job > 0 && DbJob)
        if (const TQenJobItem* record = DbJob->FindItem(job))
            DrawText(44, 104, record->Name, 0, true);
    DrawText(8, 120, "Grade", 1, true);
    DrawText(44, 136, a->GetTitle(), 0, true);
    DrawText(8, 152, "Statut", 1, true);
    DrawText(44, 168, a->GetConditionName(), a->GetConditionColor(), true);
    DrawText(8, 184, Term(123), 1, true);
    DrawText(74, 184, Number("%2d", a->GetLevel()), 0, true);
}

void TQenStatusViewWindow::Hide()
{
    HpWindow->Hide();
    AbilityWindow->Hide();
    EquipWindow->Hide();
    TQenWindow::Hide();
}

void TQenStatusViewWindow::Update()
{
    TQenWindow::Update();
    const bool right = menu::RightPressed(), left = menu::LeftPressed();
    // With a single member the step would lead back to the same actor, so sound, fade and redraw
    // are skipped.
    if ((!left && !right) || PartySize() < 2)
        return;
    menu::PlayCursor();
    if (MenuScene)
        MenuScene->FadeOut(20);
    // Open rebuilds the page and its three parts for the new actor between the two fades. If both
    // directions are pressed in one frame, right wins.
    Open(menu::NextMember(ActorId, right ? 1 : -1));
    if (MenuScene)
        MenuScene->FadeIn(20);
}

void TQenStatusViewWindow::Draw()
{
    TQenWindow::Draw();
    HpWindow->Draw();
    AbilityWindow->Draw();
    EquipWindow->Draw();
    // Faces are drawn by party position, not by actor id; an actor outside the party gets the page
    // without a face.
    const int32_t at = menu::PositionOf(ActorId);
    if (IsVisible() && at >= 0)
        DrawFaceOf(at, X + 8, Y + 8);
}

// The party order editor.

TQenSortWindow::TQenSortWindow()
    : NewOrderWindow(std::make_unique<TQenWindow>()), ConfirmWindow(std::make_unique<TQenWindow>())
{
}

void TQenSortWindow::Open()
{
    // A value left over from the previous use would end the editor at once for anyone polling
    // Done.
    Done = false;
    NewOrderWindow->Setup(164, 48, 88, 80, false);
    Setup(68, 48, 88, 80, false);
    StartSelection();
}

void TQenSortWindow::StartSelection()
{
    // Also run after a rejected confirmation, so everything the picks touched is reset here. Size
    // is fixed at this point and decides later when the new order is complete.
    PickCount = 0;
    Size = PartySize();
    Remaining.fill(0);
    Picked.fill(0);
    Source.fill(0);
    for (int32_t i = 0; i < Size; ++i)
        Remaining[static_cast<size_t>(i)] = GamePartyInfo->GetMemberId(i);
    ItemCount = Size;
    SetCursor(0);
    SetActive(true);
    DrawNames();
}

void TQenSortWindow::RefreshLists()
{
    // Called before the lists change; DrawNames then has to put the names back.
    Refresh();
    NewOrderWindow->Refresh();
}

void TQenSortWindow::DrawNames()
{
    // A picked member leaves a gap instead of moving the others up, so the cursor row keeps
    // matching the party position.
    for (int32_t i = 0; i < Size; ++i)
        if (Remaining[static_cast<size_t>(i)] != 0)
            if (const TQengPlayerItem* m = Member(i))
                DrawText(8, 16 * i + 8, m->GetName(), 0, true);
    // The party itself is still in its old order while picking, so the original position in Source
    // finds the right member.
    for (int32_t j = 0; j < PickCount; ++j)
        if (const TQengPlayerItem* m = Member(Source[static_cast<size_t>(j)]))
            NewOrderWindow->DrawText(8, 16 * j + 8, m->GetName(), 0, true);
}

void TQenSortWindow::Update()
{
    const bool editing = Active;
    TQenWindow::Update();
    // While the confirmation is active it takes the decision and cancel keys, and the list below
    // is not handled.
    if (ConfirmWindow->Active) {
        ConfirmWindow->Update();
        if (menu::Decided() && ConfirmWindow->CursorIndex == 0) {
            menu::PlayDecision();
            // Removing the last member Size times empties the party, and the picks are then added
            // in order. The ids were copied into Picked beforehand, so nothing is lost: party 1,
            // 2, 3 with picks 3, 1, 2 ends as 3, 1, 2.
            for (int32_t i = 0; i < Size; ++i)
                GamePartyInfo->RemoveMember(GamePartyInfo->GetMemberId(GamePartyInfo->MemberCount - 1));
            for (int32_t j = 0; j < PickCount; ++j)
                GamePartyInfo->AddMember(Picked[static_cast<size_t>(j)]);
            // Must follow the additions so that the graphic is taken from the new order.
            GameParty->RefreshGraphic();
            Done = true;
        } else if (menu::Decided() || menu::Cancelled()) {
            // Reached by the second row, "Annuler", or by the cancel key. All picks are dropped
            // and the selection starts again from the unchanged party.
            menu::PlayCancel();
            RefreshLists();
            ConfirmWindow->Hide();
            StartSelection();
        }
        return;
    }
    if (!Active)
        return;
    // Keeps the index inside the four-element arrays whatever the cursor holds.
    const size_t at = static_cast<size_t>(std::clamp(CursorIndex, 0, 3));
    if (menu::Decided() && Size > 0) {
        if (Remaining[at] == 0) {
            menu::PlayBuzzer();
        } else {
            menu::PlayDecision();
            RefreshLists();
            const size_t k = static_cast<size_t>(PickCount);
            // With ids 5, 7, 9 and the cursor on row 2, the first pick stores Picked[0] = 9 and
            // Source[0] = 2 and sets Remaining[2] to 0, which marks the row as used.
            Picked[k] = Remaining[at];
            Source[k] = static_cast<int32_t>(at);
            Remaining[at] = 0;
            ++PickCount;
            if (PickCount >= Size) {
                SetCursorVisible(false);
                ConfirmWindow->Setup(120, 144, 80, 48, false);
                ConfirmWindow->DrawText(8, 8, "Ok", 0, true);
                ConfirmWindow->DrawText(8, 24, "Annuler", 0, true);
                ConfirmWindow->SetActive(true);
            }
        }
    } else if (menu::Cancelled()) {
        // With nothing left to undo, cancel leaves the editor. Done therefore means finished, not
        // that the order was changed.
        if (PickCount == 0) {
            Done = true;
            return;
        }
        menu::PlayCancel();
        RefreshLists();
        // PickCount points at the next free slot, so it is lowered first to reach the latest pick;
        // Source then tells which row gets the actor back.
        --PickCount;
        const size_t k = static_cast<size_t>(PickCount);
        Remaining[static_cast<size_t>(Source[k])] = Picked[k];
        Picked[k] = 0;
        NewOrderWindow->Refresh();
    }
    if (editing)
        DrawNames();
}

void TQenSortWindow::Hide()
{
    NewOrderWindow->Hide();
    ConfirmWindow->Hide();
    TQenWindow::Hide();
}

void TQenSortWindow::Draw()
{
    TQenWindow::Draw();
    NewOrderWindow->Draw();
    ConfirmWindow->Draw();
}
