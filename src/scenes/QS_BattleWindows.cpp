// The battle's windows, the time-gauge tick and the command input.
#include <algorithm>
#include <cstdio>
#include <functional>

#include "data/QD_DataBase.h"
#include "game/QGD_Monster.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_Scripter.h"
#include "game/QGD_System.h"
#include "graphics/GR_System.h"
#include "graphics/MultiInput.h"
#include "graphics/TesselDraw.h"
#include "scenes/QS_Battle.h"
#include "scenes/QS_ItemWindows.h"

namespace {

// Runs the player's side of a gauge battle: the target, status, command and message windows, and
// the loops that ask for a target, skill or item. The main status window's Update fills the
// gauges, lists full members in Ready and hands one to SelectActor; the command window then
// completes that member's Action and queues it. Phase ties them together: 1 waits for a ready
// member, 2 takes its command. The choice loops read input and call UpdateFrame themselves, so
// they nest inside the command window's own Update.
int32_t PartySize() { return GamePartyInfo ? GamePartyInfo->MemberCount : 0; }
TQengPlayerItem& Member(int32_t k) { return *GamePartyInfo->GetMember(k); }
TQenBattleScene& Scene() { return *BattleScene; }
void Play(const TQenSound& sound) { GameSystem->PlaySound(sound); }

std::string Format(const char* format, int32_t n)
{
    char text[16];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// Members for whom this holds get no menu: FindAutoActor picks them without a key press, and the
// command window gives them akDecideLater.
bool ActsOnItsOwn(const TQengPlayerItem& actor)
{
    return actor.AutoBattleNow || actor.IsBerserk() || actor.IsConfused();
}

}  // namespace

// --- enemy targets ---

TQenBattleMonsterWindow::TQenBattleMonsterWindow() : ConditionWindow(std::make_unique<TQenWindow>()) {}

void TQenBattleMonsterWindow::Setup()
{
    ConditionWindow->Setup(0, 0, 320, 32, false);
    if (Scene().Layout() == 0) {
        // Both sizes end at the same bottom line: 172 + 68 and 160 + 80 are both 240.
        const bool small = Scene().SmallWindows();
        TQenWindow::Setup(0, small ? 172 : 160, 104, small ? 68 : 80, false);
    } else {
        // In the other layouts the window starts at y 256, below that 240 line, so it serves for
        // its cursor and target list and not for its text.
        TQenWindow::Setup(0, 256, 32, 80, false);
    }
    Rebuild();
    SetActive(true);
    Refresh();
}

void TQenBattleMonsterWindow::RefreshTargets()
{
    // While the player is choosing, the list stays as it is, so that rows do not shift under the
    // cursor.
    if (Active)
        return;
    Rebuild();
    if (IsVisible())
        Refresh();
}

// Targets maps rows to troop positions. With enemies 0, 1 and 2 and number 1 dead it holds 0 and
// 2, so row 1 means enemy 2. Use GetSelectedEnemy and not CursorIndex to reach a monster.
void TQenBattleMonsterWindow::Rebuild()
{
    Targets.clear();
    for (int32_t i = 0; BattleMonsters && i < BattleMonsters->Count(); ++i) {
        TQengMonsterItem& enemy = *BattleMonsters->GetItem(i);
        if (!enemy.IsAlive())
            continue;
        enemy.ListTopConditions();
        Targets.push_back(i);
    }
    ItemCount = static_cast<int32_t>(Targets.size());
    // When the last row vanishes the cursor moves up to the new last one, or to 0 for an empty
    // list.
    if (CursorIndex >= ItemCount)
        CursorIndex = std::max(0, ItemCount - 1);
}

void TQenBattleMonsterWindow::DrawItem(int32_t x, int32_t y, int32_t index)
{
    if (index < static_cast<int32_t>(Targets.size()))
        DrawText(x, y, BattleMonsters->GetItem(Targets[static_cast<size_t>(index)])->GetName(), 0, false);
}

// Gives a troop position, or -1 when no row is selected, which callers must test before using it
// as an index.
int32_t TQenBattleMonsterWindow::GetSelectedEnemy() const
{
    return CursorIndex >= 0 && CursorIndex < static_cast<int32_t>(Targets.size())
        ? Targets[static_cast<size_t>(CursorIndex)]
        : -1;
}

bool TQenBattleMonsterWindow::HasConditions() const
{
    const int32_t index = GetSelectedEnemy();
    if (index < 0)
        return false;
    const auto& top = BattleMonsters->GetItem(index)->TopConditions;
    return std::any_of(top.begin(), top.end(), [](int32_t id) { return id > 0; });
}

void TQenBattleMonsterWindow::DrawConditions()
{
    const int32_t index = GetSelectedEnemy();
    if (index < 0 || !ConditionWindow->IsVisible())
        return;
    ConditionWindow->Refresh();
    bool written = false;
    const auto& top = BattleMonsters->GetItem(index)->TopConditions;
    for (size_t i = 0; i < top.size(); ++i) {
        const TQenStatusItem* status = top[i] > 0 ? DbStatus->FindItem(top[i]) : nullptr;
        // An unused or unknown entry is skipped but keeps its column: the third name stands at 8 +
        // 108 = 116 even if the second is empty.
        if (!status)
            continue;
        ConditionWindow->DrawText(8 + 54 * static_cast<int32_t>(i), 8, status->Name, status->Color, true);
        written = true;
    }
    if (written)
        ConditionWindow->Draw();
}

void TQenBattleMonsterWindow::Hide()
{
    ConditionWindow->Hide();
    TQenWindow::Hide();
}

// --- party status and the time gauges ---

void TQenBattleStatusWindow::Setup()
{
    const int32_t layout = Scene().Layout();
    const bool small = Scene().SmallWindows();
    // The right edge is 320 in both cases, 104 + 216 and 76 + 244. Four rows fit either height: 8
    // + 4 * 16 = 72 of 80, or 2 + 4 * 15 = 62 of 68.
    TQenWindow::Setup(layout == 0 ? 104 : 76, small ? 172 : 160, layout == 0 ? 216 : 244, small ? 68 : 80, false);
    RowTop = small ? 2 : 8;
    RowHeight = small ? 15 : 16;
    TopMargin = RowTop;
    ItemCount = VisibleRows = PartySize();
    DrawRows();
}

void TQenBattleStatusWindow::DrawRows()
{
    if (!IsVisible())
        return;
    // Copying the saved skin back wipes the old text; without it new numbers would be drawn over
    // the old ones.
    Surface.Pixels = SkinCopy.Pixels;
    Ring.FillRect(Ring.BoundsRect(), 0);
    const bool layout0 = Scene().Layout() == 0;
    for (int32_t k = 0; k < PartySize(); ++k) {
        const TQengPlayerItem& actor = Member(k);
        const int32_t y = GetContentRect(k).Top;
        DrawText(8, y, actor.GetName(), 0, false);
        DrawText(84, y, actor.GetConditionName(), actor.GetConditionColor(), false);
        if (layout0) {
            DrawText(140, y, Format("%4d", actor.Hp), actor.GetHpColor(), false);
        } else {
            DrawText(140, y, DbVocabulary->GetTerm(129), 1, false);
            DrawText(206, y, DbVocabulary->GetTerm(130), 1, false);
            DrawText(152, y, Format("%4d", actor.Hp), actor.GetHpColor(), false);
            DrawText(176, y, Format("/%4d", actor.GetMaxHp()), 0, false);
            DrawText(218, y, Format("%3d", actor.Sp), actor.GetSpColor(), false);
        }
        DrawCell(k, k == CursorIndex);
    }
}

void TQenBattleStatusWindow::MoveCursor()
{
    const int32_t n = PartySize();
    // Going up is a step of n - 1, which modulo n is one back and avoids negative values: with
    // four members and the cursor on 1, (1 + 3) % 4 gives 0, then (1 + 6) % 4 gives 3.
    const int32_t step = GameInput->IsRepeated(ButtonDown) ? 1 : GameInput->IsRepeated(ButtonUp) ? n - 1 : 0;
    if (step == 0 || n == 0)
        return;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t k = (CursorIndex + step * i) % n;
        // Members whose gauge is not full are passed over; if nobody is ready, the cursor stays
        // where it was.
        if (Member(k).Gauge >= TimeGaugeMax) {
            CursorIndex = k;
            return;
        }
    }
}

int32_t TQenBattleStatusWindow::FindAutoActor() const
{
    const std::array<int32_t, 5>& ready = Scene().Ready;
    // Ready is walked in list order, so of several self-acting members the one who has waited
    // longest in it goes first. Free slots hold -1 and are skipped.
    for (int32_t i = 0; i < std::min(PartySize(), 5); ++i) {
        const int32_t k = ready[static_cast<size_t>(i)];
        if (k < 0 || k >= PartySize())
            continue;
        const TQengPlayerItem& actor = Member(k);
        if (actor.IsAlive() && ActsOnItsOwn(actor))
            return k;
    }
    return -1;
}

void TQenBattleStatusWindow::AdvanceEnemyGauges(int32_t sum)
{
    TQenBattleScene& scene = Scene();
    if (scene.AnimationPlaying())
        return;
    const bool waitMode = GameSystem->WaitMode;
    for (int32_t i = 0; i < BattleMonsters->Count(); ++i) {
        TQengMonsterItem& enemy = *BattleMonsters->GetItem(i);
        if (!enemy.IsAlive())
            continue;
        // At most one enemy is queued per call. The return leaves any others with their full
        // gauges to a later call, and also skips their growth for this one.
        if (enemy.Gauge > TimeGaugeMax && scene.GaugesEnabled) {
            enemy.Gauge = 0;
            enemy.TurnState = 1;
            scene.LastActorId = -1;
            scene.QueueEnemy(i);
            return;
        }
        // Speed depends on the unit's share of all agility. With sum 300 and agility 49 the
        // divisor is 30000 / 50 = 600, so the gauge fills in about 600 steps; agility 99 halves
        // that to 300. The + 1 and the lower limit of 1 prevent division by zero. In wait mode
        // gauges grow in phase 1 alone.
        if (scene.Phase != 0 && enemy.TurnState == 0 && (!waitMode || scene.Phase == 1))
            enemy.Gauge += TimeGaugeMax / std::max(1, sum * 100 / (enemy.GetAgility() + 1));
    }
}

void TQenBattleStatusWindow::Update()
{
    TQenWindow::Update();
    TQenBattleScene& scene = Scene();
    // Another window of this class must not run the rest, or the gauges would advance twice in a
    // frame.
    if (this != scene.StatusWindow.get())
        return;
    const int32_t n = PartySize();
    bool anyCapable = false;
    for (int32_t k = 0; k < n; ++k)
        anyCapable = anyCapable || !Member(k).IsIncapacitated();
    if (scene.EndState != 0 || !anyCapable)
        return;
    const int32_t layout = scene.Layout();
    // The member under the cursor flashes at once when the cursor moves to it, then again at every
    // 30th frame.
    if (layout > 0 && CursorVisible && Active && CursorIndex < n && (CursorIndex != LastFlashed || FrameCounter % 30 == 0)) {
        Member(CursorIndex).StartFlash(31, 31, 31, 24, 16);
        LastFlashed = CursorIndex;
    }
    if (BattleScripter->IsRunning() || !IsOpen())
        return;
    if (layout > 0 && scene.Phase == 1 && GameInput->IsTriggered(ButtonCancel)) {
        ReturnRequest = true;
        SetCursorVisible(false);
    }
    // A pending return request holds the gauges until it has been dealt with.
    if (scene.Phase != 0 && ReturnRequest)
        return;

    int32_t sum = 0;
    // Presence decides here, not the ability to act, so a present member who cannot act still
    // slows the others through the sum.
    for (int32_t k = 0; k < n; ++k)
        sum += Member(k).Present ? Member(k).GetAgility() : 0;
    for (int32_t i = 0; i < BattleMonsters->Count(); ++i)
        sum += BattleMonsters->GetItem(i)->Present ? BattleMonsters->GetItem(i)->GetAgility() : 0;
    const bool waitMode = GameSystem->WaitMode;
    for (int32_t k = 0; k < n; ++k) {
        TQengPlayerItem& actor = Member(k);
        if (!actor.CanAct())
            continue;
        if (actor.TurnState == 0 && scene.Phase != 0 && !scene.AnimationPlaying() && (!waitMode || scene.Phase == 1))
            actor.Gauge += TimeGaugeMax / std::max(1, sum * 100 / (actor.GetAgility() + 1));
        if (actor.Gauge > TimeGaugeMax) {
            // Held at the maximum, the gauge passes it again with the next step. That repeats the
            // listing below, so a member who became full during a party animation is entered once
            // it has ended.
            actor.Gauge = TimeGaugeMax;
            if (!GamePlayer->Playing) {
                // Puts the member in the first free slot unless already listed: {2, 0, -1, -1}
                // becomes {2, 0, 3, -1} for member 3. The order of the list is the order of
                // becoming ready.
                for (size_t slot = 0; slot < 4; ++slot) {
                    if (scene.Ready[slot] == k)
                        break;
                    if (scene.Ready[slot] == -1) {
                        scene.Ready[slot] = k;
                        break;
                    }
                }
            }
        }
    }
    AdvanceEnemyGauges(sum);

    // A listed member may lose the ability to act before getting a command. One is removed per
    // call, and the loop stops there because the removal changes the list it walks.
    if (scene.Phase == 1 && scene.Ready[0] >= 0) {
        for (int32_t i = 0; i < std::min(n, 4); ++i) {
            const int32_t k = scene.Ready[static_cast<size_t>(i)];
            if (k >= 0 && k < n && !Member(k).CanAct()) {
                scene.RemoveFromReadyList(k);
                break;
            }
        }
    }
    if (scene.Phase != 1)
        return;
    // Layout 0 gives the first ready member the menu directly. The other layouts let the player
    // choose with the cursor among full gauges, unless a self-acting member takes precedence.
    if (layout == 0) {
        if (scene.ActorCommandWindow->Active)
            scene.Phase = 2;
        else if (scene.Ready[0] >= 0)
            scene.SelectActor(scene.Ready[0]);
        return;
    }
    int32_t selected = -1;
    if (Active) {
        selected = FindAutoActor();
        if (selected < 0 && GameInput->IsTriggered(ButtonDecision) && CursorIndex < n
            && Member(CursorIndex).Gauge >= TimeGaugeMax) {
            Play(GameSystem->GetDecisionSe());
            selected = CursorIndex;
        }
    }
    if (selected >= 0) {
        scene.SelectActor(selected);
        return;
    }
    if (scene.Ready[0] == -1) {
        SetCursorVisible(false);
    } else if (!Active) {
        SetCursor(scene.Ready[0]);
        SetActive(true);
        // Shows the commands of the member under the cursor as a preview; BeginActorInput is what
        // makes that window active.
        scene.OpenSelectedActorCommands();
    }
    if (CursorIndex < n && (GameInput->IsRepeated(ButtonDown) || GameInput->IsRepeated(ButtonUp)))
        scene.OpenSelectedActorCommands();
}

void TQenBattleStatusWindow::Draw()
{
    if (!IsVisible() || !GameDraw)
        return;
    TQenBattleScene& scene = Scene();
    const int32_t layout = scene.Layout();
    // Redrawing the text is limited to every eighth frame, so HP shown in layouts 0 and 1 can lag
    // by a few frames. The gauges below follow in every call.
    if (layout < 2 && FrameCounter % 8 == 0)
        DrawRows();
    const bool translucent = DbBattle && DbBattle->GaugeOption;
    // Scales the gauge to about 25 units, the same scale as 25 * Hp / maxHp further down. Clamping
    // keeps a value just past the maximum from drawing too long a bar.
    auto gaugeLength = [](int32_t gauge) { return std::clamp(gauge, 0, TimeGaugeMax) / (TimeGaugeMax / 25); };
    const int32_t n = PartySize();
    if (layout < 2) {
        // With GaugeOption set, the bars are drawn before the window and so lie under it;
        // otherwise they are drawn on top afterwards.
        if (layout == 1 && translucent)
            for (int32_t k = 0; k < n; ++k)
                SystemGraphic->DrawGauge(X + 212, Y + RowTop + k * RowHeight, gaugeLength(Member(k).Gauge), 2);
        TQenWindow::Draw();
    }
    for (int32_t k = 0; k < n; ++k) {
        const TQengPlayerItem& actor = Member(k);
        const int32_t y = Y + RowTop + k * RowHeight;
        if (layout == 0) {
            SystemGraphic->DrawGauge(X + 176, y, gaugeLength(actor.Gauge), 2);
        } else if (layout == 1) {
            if (!translucent)
                SystemGraphic->DrawTranslucentGauge(X + 212, y, gaugeLength(actor.Gauge), 2);
        } else {
            // Layout 2 gives each member a column of 80 pixels, so four of them take up 320.
            const int32_t cx = X + 80 * k, row = Y + RowTop + RowHeight;
            GamePartyInfo->DrawFace(k, cx, row, *GameDraw->Board);
            const int32_t maxHp = std::max(1, actor.GetMaxHp()), maxSp = actor.GetMaxSp();
            SystemGraphic->DrawGauge(cx + 48, row, 25 * actor.Hp / maxHp, 0);
            // Aligns the number to the right, moving the start by 8 pixels per digit: 57 starts at
            // 56 and 1200 at 40, and both end at 72.
            const int32_t hx = actor.Hp >= 1000 ? 40 : actor.Hp >= 100 ? 48 : actor.Hp >= 10 ? 56 : 64;
            SystemGraphic->DrawNumber(cx + hx, row, actor.Hp);
            SystemGraphic->DrawGauge(cx + 48, row + RowHeight, maxSp > 0 ? 25 * actor.Sp / maxSp : 0, 1);
            const int32_t sx = actor.Sp >= 100 ? 48 : actor.Sp >= 10 ? 56 : 64;
            SystemGraphic->DrawNumber(cx + sx, row + RowHeight, actor.Sp);
            SystemGraphic->DrawGauge(cx + 48, row + 2 * RowHeight, gaugeLength(actor.Gauge), 2);
        }
    }
    if (CursorVisible && Active && CursorIndex < n)
        SystemGraphic->DrawActorCursor(Member(CursorIndex).X, Member(CursorIndex).Y - 40, FrameCounter);
}

// --- actor commands ---

void TQenCommandWindow2::DrawItem(int32_t x, int32_t y, int32_t index)
{
    // The last row does not come from the actor's commands; it is the row change that Update
    // handles separately.
    if (index == ItemCount - 1) {
        DrawText(x, y, DbVocabulary->GetTerm(119), 0, false);
        return;
    }
    const TQengPlayerItem* actor = GamePlayer->GetActor(ActorId);
    const TQenBattleCMDItem* command = actor ? DbBattle->Commands.FindItem(actor->GetBattleCommand(index)) : nullptr;
    if (!command)
        return;
    const bool greyed = command->Kind == 5 && !Scene().CanActorEscape();
    DrawText(x, y, command->Name, greyed ? 3 : 0, false);
}

void TQenBattleScene::OpenActorCommands(int32_t actorId, int32_t x, int32_t y)
{
    ActorCommandWindow->Hide();
    ActorCommandWindow->ActorId = actorId;
    const bool small = SmallWindows();
    ActorCommandWindow->Setup(x, small ? y + 12 : y, 76, small ? 68 : 80, false);
    const TQengPlayerItem& actor = *GamePlayer->GetActor(actorId);
    int32_t count = 0;
    // Counting stops at the first command without a database entry, at six at the latest. The
    // extra row added to ItemCount is the row change.
    while (count < 6 && DbBattle->Commands.FindItem(actor.GetBattleCommand(count)))
        ++count;
    ActorCommandWindow->ItemCount = count + 1;
    ActorCommandWindow->Refresh();
}

void TQenBattleScene::OpenSelectedActorCommands()
{
    const int32_t k = std::max(0, StatusWindow->CursorIndex);
    if (k >= PartySize())
        return;
    OpenActorCommands(Member(k).ID, Layout() == 2 ? 0 : 244, Layout() == 2 ? 80 : 160);
}

// Index and pointer are set together, since later code uses both for the same member, and
// BeginActorInput comes last because it opens the menu for them.
void TQenBattleScene::SelectActor(int32_t position)
{
    StatusWindow->SetCursor(position);
    StatusWindow->SetCursorVisible(false);
    SelectedActorIndex = position;
    SelectedActor = &Member(position);
    BeginActorInput(position);
}

void TQenBattleScene::BeginActorInput(int32_t position)
{
    // An active window means the menu is already open, so just the phase is set. After a target
    // choice that was cancelled, Active is false and the menu is built anew.
    if (!ActorCommandWindow->Active) {
        PartyCommandWindow->Active = false;
        StatusWindow->Active = false;
        const int32_t layout = Layout();
        if (layout == 0) {
            StatusWindow->SetCursor(position);
            StatusWindow->CursorVisible = true;
        }
        OpenActorCommands(Member(position).ID, layout == 0 ? 28 : layout == 1 ? 244 : 0, layout == 2 ? 80 : 160);
        ActorCommandWindow->SetActive(true);
    }
    SetPhase(2);
}

void TQenCommandWindow2::Update()
{
    TQenWindow::Update();
    TQenBattleScene& scene = Scene();
    if (!IsOpen() || scene.Phase != 2 || !scene.SelectedActor)
        return;
    TQengPlayerItem& actor = *scene.SelectedActor;
    // The member may have been struck down or disabled while the menu was open; phase 1 then goes
    // back to waiting for a ready one.
    if (!actor.CanAct()) {
        SetCursorVisible(false);
        scene.SetPhase(1);
        return;
    }
    if (!Active)
        return;
    TQengUnitActItem& action = *actor.Action;
    const int32_t layout = scene.Layout();
    // Layout 1 keeps the command window on screen beside the target choice.
    auto hideUnlessLayout1 = [&] {
        if (layout != 1)
            Hide();
    };
    int32_t c = -1;
    bool success = false;
    if (ActsOnItsOwn(actor)) {
        hideUnlessLayout1();
        action.Kind = TQengUnitActItem::akDecideLater;
        success = true;
    } else if (GameInput->IsTriggered(ButtonDecision)) {
        c = actor.GetBattleCommand(CursorIndex);
        const TQenBattleCMDItem* command = CursorIndex == ItemCount - 1 ? nullptr : DbBattle->Commands.FindItem(c);
        if (!command) {
            // At least one member must keep Row equal to Facing. If this actor is the sole one,
            // nearest is 1 and the buzzer sounds; with two such members, or for an actor not among
            // them, the change is accepted.
            int32_t nearest = 0;
            for (int32_t k = 0; k < PartySize(); ++k)
                nearest += Member(k).Row == Member(k).Facing ? 1 : 0;
            if (nearest < 2 && actor.Row == actor.Facing) {
                Play(GameSystem->GetBuzzerSe());
            } else {
                Play(GameSystem->GetDecisionSe());
                hideUnlessLayout1();
                action.Kind = TQengUnitActItem::akBasic;
                action.Basic = TQengUnitActItem::baChangeRow;
                SetCursorVisible(false);
                success = true;
            }
        } else {
            // Kind 0 attacks, 1 and 2 open the skill list, 3 defends, 4 opens the items and 5
            // escapes.
            switch (command->Kind) {
            case 0:
                Play(GameSystem->GetDecisionSe());
                hideUnlessLayout1();
                // Cleared before the nested loop, because that loop runs frames and this Update
                // would otherwise take the same keys as commands.
                Active = false;
                action.Kind = TQengUnitActItem::akBasic;
                action.Basic = TQengUnitActItem::baAttack;
                success = scene.ChooseEnemyTarget();
                break;
            case 3:
                Play(GameSystem->GetDecisionSe());
                hideUnlessLayout1();
                action.Kind = TQengUnitActItem::akBasic;
                action.Basic = TQengUnitActItem::baDefend;
                SetCursorVisible(false);
                success = true;
                break;
            case 4:
                success = scene.ChooseItem();
                break;
            case 5:
                if (!scene.CanActorEscape()) {
                    Play(GameSystem->GetBuzzerSe());
                    // Leaves at once, so the menu stays open on the refused row and nothing is
                    // queued.
                    return;
                }
                Play(GameSystem->GetDecisionSe());
                hideUnlessLayout1();
                action.Kind = TQengUnitActItem::akBasic;
                action.Basic = TQengUnitActItem::baEscape;
                actor.Pose = 15;
                SetCursorVisible(false);
                success = true;
                break;
            case 1:
            case 2:
                success = scene.ChooseSkill(c);
                break;
            default:
                success = true;
                break;
            }
        }
        if (layout == 1)
            scene.StatusWindow->Hide();
        // The choice loops hide or move the windows, so they are put back here whether or not a
        // choice was made.
        scene.StatusWindow->Setup();
        if (layout > 0)
            scene.StatusWindow->X = 0;
        else {
            scene.EnemyTargetWindow->Setup();
            scene.EnemyTargetWindow->SetCursorVisible(false);
        }
    } else if (layout > 0 && GameInput->IsTriggered(ButtonCancel)) {
        Play(GameSystem->GetCancelSe());
        if (layout == 2)
            Hide();
        else
            SetCursorVisible(false);
        scene.SetPhase(1);
        return;
    } else {
        return;
    }

    // Frames may have run during the choice, so the member has to be looked up in Ready again
    // before anything is queued.
    const int32_t n = PartySize();
    int32_t slot = -1;
    for (int32_t i = 0; i < std::min(n, 5) && scene.Ready[static_cast<size_t>(i)] != -1; ++i)
        if (scene.Ready[static_cast<size_t>(i)] == scene.SelectedActorIndex)
            slot = i;
    if (slot < 0) {
        // Moves valid positions to the front in their order and fills the rest with -1: for a
        // party of three, {2, -1, 0, -1, -1} becomes {2, 0, -1, -1, -1}. The command given is
        // dropped.
        auto last = std::remove_if(scene.Ready.begin(), scene.Ready.end(), [n](int32_t k) { return k < 0 || k >= n; });
        std::fill(last, scene.Ready.end(), -1);
        scene.SelectedActor = scene.Ready[0] >= 0 ? &Member(scene.Ready[0]) : nullptr;
        scene.ResumeTimeGauges();
        return;
    }
    if (!success) {
        scene.BeginActorInput(scene.SelectedActorIndex);
        SetActive(true);
        return;
    }
    scene.LastTargetMode = action.TargetMode;
    scene.LastTargetIndex = action.TargetIndex;
    scene.LastActorId = actor.ID;
    actor.LastCommand = c;
    scene.QueueActor(scene.SelectedActorIndex);
    scene.ResumeTimeGauges();
}

void TQenBattleScene::SlideWindows(bool out)
{
    GameDraw->ResetTiming();
    if (Layout() > 0) {
        // Nine steps of 8 pixels make 64. Sliding out takes the status window from 64 to 0 and the
        // commands from 308 to 244, their place in layout 1; sliding in takes them to 76 and 320.
        for (int32_t i = 0; i < 9; ++i) {
            if (out) {
                PartyCommandWindow->X = -12 - 8 * i;
                StatusWindow->X = 64 - 8 * i;
                ActorCommandWindow->X = 308 - 8 * i;
            } else {
                PartyCommandWindow->X = -64 + 8 * i;
                StatusWindow->X = 12 + 8 * i;
                ActorCommandWindow->X = 256 + 8 * i;
            }
            RunFrame(false);
        }
    }
    // Keys pressed during the slide are thrown away, so they do not trigger a command in the next
    // window.
    GameInput->Flush();
}

void TQenBattleScene::SetManualBattle()
{
    AutoBattleChosen = false;
    // Returns each member to its own AutoBattle setting, undoing what SetAutoBattle forced on all
    // of them.
    for (int32_t k = 0; k < PartySize(); ++k)
        Member(k).AutoBattleNow = Member(k).AutoBattle;
}

void TQenBattleScene::SetAutoBattle()
{
    AutoBattleChosen = true;
    for (int32_t k = 0; k < PartySize(); ++k)
        Member(k).AutoBattleNow = true;
}

// Blocks in its own loop until an enemy is chosen or the player cancels. True means target mode
// and index are stored in the selected actor's action; false leaves the action's target unchanged.
bool TQenBattleScene::ChooseEnemyTarget()
{
    EnemyTargetWindow->Setup();
    if (Layout() == 1) {
        StatusWindow->Setup();
        StatusWindow->X = 0;
        OpenSelectedActorCommands();
    }
    GameDraw->ResetTiming();
    TargetChoosing = true;
    EnemyTargetWindow->SetCursorVisible(true);
    EnemyTargetWindow->SetActive(true);
    for (;;) {
        GameInput->Update();
        UpdateFrame();
        // With no living enemy in the list the decision key has no effect, so -1 is not stored as
        // a target.
        if (GameInput->IsTriggered(ButtonDecision) && EnemyTargetWindow->GetSelectedEnemy() >= 0)
            break;
        if (GameInput->IsTriggered(ButtonCancel)) {
            Play(GameSystem->GetCancelSe());
            StatusWindow->Hide();
            EnemyTargetWindow->SetCursorVisible(false);
            TargetChoosing = false;
            GameInput->Flush();
            EnemyTargetWindow->Hide();
            return false;
        }
        PresentFrame();
    }
    TargetChoosing = false;
    Play(GameSystem->GetDecisionSe());
    SelectedActor->Action->TargetMode = TQengUnitActItem::tmOneEnemy;
    SelectedActor->Action->TargetIndex = EnemyTargetWindow->GetSelectedEnemy();
    // The key that chose the target must not count again in the window that comes next.
    GameInput->Flush();
    EnemyTargetWindow->Hide();
    return true;
}

bool TQenBattleScene::ChooseAllyTarget()
{
    GameDraw->ResetTiming();
    AllyTargetWindow->Setup();
    if (Layout() == 1) {
        AllyTargetWindow->X = 0;
        OpenSelectedActorCommands();
    } else if (Layout() == 2) {
        AllyTargetWindow->X = 0;
    }
    AllyTargetWindow->SetCursor(0);
    AllyTargetWindow->SetCursorVisible(true);
    AllyTargetWindow->SetActive(true);
    for (;;) {
        GameInput->Update();
        UpdateFrame();
        // A member is accepted whether standing or fallen, so reviving skills and medicines can be
        // aimed here.
        if (GameInput->IsTriggered(ButtonDecision))
            break;
        if (GameInput->IsTriggered(ButtonCancel)) {
            Play(GameSystem->GetCancelSe());
            GameInput->Flush();
            AllyTargetWindow->Hide();
            return false;
        }
        PresentFrame();
    }
    Play(GameSystem->GetDecisionSe());
    SelectedActor->Action->TargetMode = TQengUnitActItem::tmOneActor;
    SelectedActor->Action->TargetIndex = AllyTargetWindow->CursorIndex;
    GameInput->Flush();
    AllyTargetWindow->Hide();
    return true;
}

// Shared loop of the skill and item lists. The callback judges the current row: Chosen ends with
// true, Refused sounds the buzzer, and Again carries on, for which the callback must have set the
// list up again. Cancelling gives false.
bool TQenBattleScene::ChooseFromList(TQenWindow& list, const std::function<TListChoice()>& decide)
{
    for (;;) {
        GameInput->Update();
        UpdateFrame();
        if (GameInput->IsTriggered(ButtonDecision)) {
            const TListChoice choice = decide();
            if (choice == TListChoice::Chosen) {
                GameInput->Flush();
                list.Hide();
                return true;
            }
            if (choice == TListChoice::Refused)
                Play(GameSystem->GetBuzzerSe());
        } else if (GameInput->IsTriggered(ButtonCancel)) {
            break;
        }
        PresentFrame();
    }
    Play(GameSystem->GetCancelSe());
    GameInput->Flush();
    list.Hide();
    return false;
}

bool TQenBattleScene::ChooseSkillTarget(const TQenSkillItem& skill)
{
    TQengUnitActItem& action = *SelectedActor->Action;
    if (skill.Kind >= TQenSkillItem::skTeleport && skill.Kind <= TQenSkillItem::skSwitch) {
        action.TargetMode = TQengUnitActItem::tmNone;
        return true;
    }
    // Layouts above 0 clear the list away before the target choice, layout 0 afterwards, so there
    // it stays visible meanwhile.
    if (Layout() > 0)
        SkillWindow->Hide();
    bool chosen = true;
    switch (skill.Scope) {
    case 0: chosen = ChooseEnemyTarget(); break;
    case 1: action.TargetMode = TQengUnitActItem::tmAllEnemies; break;
    case 2:
        // The user is stored as a single party target, so later code needs no separate case for
        // it.
        action.TargetMode = TQengUnitActItem::tmOneActor;
        action.TargetIndex = SelectedActorIndex;
        break;
    case 3: chosen = ChooseAllyTarget(); break;
    case 4: action.TargetMode = TQengUnitActItem::tmAllActors; break;
    default: chosen = false; break;
    }
    if (Layout() == 0)
        SkillWindow->Hide();
    return chosen;
}

bool TQenBattleScene::ChooseSkill(int32_t commandId)
{
    TQengUnitActItem& action = *SelectedActor->Action;
    MessageBand->Hide();
    StatusWindow->Hide();
    EnemyTargetWindow->Hide();
    SkillWindow->Setup(SelectedActor->ID, commandId);
    GameDraw->ResetTiming();
    // Puts the cursor back on the skill this actor's action last held.
    if (action.SkillId > 0)
        SkillWindow->SelectSkill(action.SkillId);
    return ChooseFromList(*SkillWindow, [&] {
        action.SkillId = SkillWindow->CurrentSkill();
        if (!SelectedActor->CanUseSkill(action.SkillId))
            return TListChoice::Refused;
        Play(GameSystem->GetDecisionSe());
        // Target choice runs inside this callback, so the list must not react to the same keys. If
        // the target is cancelled, the list was hidden and is built again on the same skill.
        SkillWindow->SetActive(false);
        if (ChooseSkillTarget(*DbSkill->GetItemByID(action.SkillId)))
            return TListChoice::Chosen;
        ActorCommandWindow->Hide();
        SkillWindow->Setup(SelectedActor->ID, commandId);
        SkillWindow->SelectSkill(action.SkillId);
        SkillWindow->SetActive(true);
        return TListChoice::Again;
    });
}

// Medicine goes to the whole party for scope 1 and otherwise to a chosen member. Equipment and
// skill items use the target rules of the skill they invoke, and other kinds are accepted without
// a choice.
bool TQenBattleScene::ChooseItemTarget(const TQenItemItem& item)
{
    if (Layout() > 0)
        ItemWindow->Hide();
    bool chosen = true;
    if (item.Kind == TQenItemItem::ikMedicine) {
        if (item.MedicineScope == 1)
            SelectedActor->Action->TargetMode = TQengUnitActItem::tmAllActors;
        else
            chosen = ChooseAllyTarget();
    } else if ((item.Kind >= TQenItemItem::ikWeapon && item.Kind <= TQenItemItem::ikAccessory)
        || item.Kind == TQenItemItem::ikSkillItem) {
        chosen = ChooseSkillTarget(*DbSkill->GetItemByID(item.SkillId));
    }
    if (Layout() == 0)
        ItemWindow->Hide();
    return chosen;
}

bool TQenBattleScene::ChooseItem()
{
    TQengUnitActItem& action = *SelectedActor->Action;
    MessageBand->Hide();
    // The actor's usable items are gathered before the window is set up for that actor.
    SelectedActor->CollectBattleItems();
    if (Layout() < 2)
        StatusWindow->Hide();
    EnemyTargetWindow->Hide();
    ItemWindow->Setup(SelectedActor->ID);
    GameDraw->ResetTiming();
    if (ItemCursor > 0) {
        ItemWindow->SetTopRow(ItemTopRow);
        ItemWindow->SetCursor(ItemCursor);
    }
    return ChooseFromList(*ItemWindow, [&] {
        // Saved on each decision, even a refused one, so the list reopens at this place the next
        // time, including for another actor.
        ItemTopRow = ItemWindow->TopRow;
        ItemCursor = ItemWindow->CursorIndex;
        action.ItemId = ItemWindow->CurrentItemId();
        if (action.ItemId <= 0 || !SelectedActor->CanUseItem(action.ItemId)
            || !ItemWindow->IsSelectionValid(action.ItemId))
            return TListChoice::Refused;
        Play(GameSystem->GetDecisionSe());
        ItemWindow->SetActive(false);
        if (ChooseItemTarget(*DbItem->GetItemByID(action.ItemId)))
            return TListChoice::Chosen;
        ActorCommandWindow->Hide();
        ItemWindow->Setup(SelectedActor->ID);
        ItemWindow->SetTopRow(ItemTopRow);
        ItemWindow->SetCursor(ItemCursor);
        ItemWindow->SetActive(true);
        return TListChoice::Again;
    });
}

// --- message band ---

void TQenBattleMessageWindow::Clear()
{
    // Setup also opens the band, so Clear must come before SetLine: on a hidden band a line is
    // stored, but Refresh returns without drawing it.
    Setup(0, 0, 320, 32, false);
    Lines.fill({});
    Refresh();
}

void TQenBattleMessageWindow::SetLine(int32_t line, const std::string& text)
{
    // Lines run from 0 to 3; another number throws before the array is touched.
    if (line < 0 || line > 3)
        throw Exception("Fallo al insertar");
    Lines[static_cast<size_t>(line)] = text;
    Refresh();
}

void TQenBattleMessageWindow::Refresh()
{
    if (!IsVisible())
        return;
    // The base Refresh comes first, so that the lines are drawn onto the fresh surface. They stand
    // 16 pixels apart from y 8, and blank ones leave a gap.
    TQenWindow::Refresh();
    for (size_t i = 0; i < Lines.size(); ++i)
        if (SystemGraphic && !Lines[i].empty())
            SystemGraphic->DrawText(Surface, 8, 8 + 16 * static_cast<int32_t>(i), Lines[i], 0);
}
