/*
 * Runs a battle from its opening to the hand-over of its end, as a phase machine driven once per
 * frame. Update starts the battle on first use, advances the shared frame work and then acts on
 * the phase: 0 for the party command, 1 and 2 for running queued actions, 4 for the escape. Units
 * enter ActionQueue through QueueActor and QueueEnemy, and ExecuteNextAction works on the front
 * one. Waits run nested frames through RunFrame, so a battle may end deep inside a call;
 * EQenBattleEnd then unwinds to Update. Set-up parameters must be stored before the first Update.
 */
#include "scenes/QS_Battle.h"

#include <algorithm>
#include <cmath>

#include "data/QD_DataBase.h"
#include "game/QGD_Monster.h"
#include "game/QGD_Panorama.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_Random.h"
#include "game/QGD_Screen.h"
#include "game/QGD_Scripter.h"
#include "game/QGD_System.h"
#include "graphics/MultiInput.h"
#include "graphics/TesselDraw.h"
#include "scenes/QS_ItemWindows.h"
#include "scenes/QS_MessageWindow.h"

// Set by the constructor and cleared by the destructor, so it is null while no battle scene
// exists.
TQenBattleScene* BattleScene = nullptr;

namespace {

int32_t PartySize() { return GamePartyInfo ? GamePartyInfo->MemberCount : 0; }
// The result is dereferenced unchecked, so k must be a position from 0 to PartySize() - 1.
TQengPlayerItem& Member(int32_t k) { return *GamePartyInfo->GetMember(k); }

// The battle interpreter holds the battle: a timed wait or a wait for a key.
bool ScripterWaits()
{
    return BattleScripter->IsWaiting() || BattleScripter->KeyInputWait || BattleScripter->AnyKeyWait;
}

}  // namespace

TQenBattleScene::TQenBattleScene()
    : StatusWindow(std::make_unique<TQenBattleStatusWindow>()),
      PartyCommandWindow(std::make_unique<TQenWindow>()),
      ActorCommandWindow(std::make_unique<TQenCommandWindow2>()),
      SkillWindow(std::make_unique<TQenSkillWindow>()),
      ItemWindow(std::make_unique<TQenItemWindow>()),
      AllyTargetWindow(std::make_unique<TQenBattleStatusWindow>()),
      EnemyTargetWindow(std::make_unique<TQenBattleMonsterWindow>()),
      MessageBand(std::make_unique<TQenBattleMessageWindow>()),
      BackdropPanorama(std::make_unique<TQengPanorama>()),
      BackdropOverlay(std::make_unique<TQengPanorama>())
{
    // Reset hides the windows, so it may run only after the initializer list has created them.
    BattleScene = this;
    StatusWindow->CustomInput = true;
    Reset();
}

TQenBattleScene::~TQenBattleScene()
{
    // A scene constructed later may have taken over the global; destroying the older one must not
    // clear it.
    if (BattleScene == this)
        BattleScene = nullptr;
}

int32_t TQenBattleScene::Layout() const
{
    // Out-of-range values are pulled in, so 5 counts as layout 2 and -1 as layout 0, which also
    // stands in when there is no battle data.
    return DbBattle ? std::clamp(DbBattle->Layout, 0, 2) : 0;
}

bool TQenBattleScene::SmallWindows() const
{
    return DbBattle && DbBattle->SmallWindows == 1;
}

// Clears the running state but leaves the set-up parameters (troop, formation, condition, backdrop
// name, strike) alone, because StartBattle calls this after SetupBattle has stored them.
void TQenBattleScene::Reset()
{
    TQenScene::Reset();
    Ready.fill(-1);
    // This writes to the shared battle data, not to a copy held by the scene.
    if (DbBattle && Layout() == 0)
        DbBattle->GaugeOption = false;
    // Makes the next Update call StartBattle again.
    Started = false;
    Phase = 0;
    Backdrop.FreePixels();
    for (TQenWindow* window : std::initializer_list<TQenWindow*>{StatusWindow.get(), PartyCommandWindow.get(),
             ActorCommandWindow.get(), SkillWindow.get(), ItemWindow.get(), AllyTargetWindow.get(),
             EnemyTargetWindow.get(), MessageBand.get()})
        window->Hide();
    StatusWindow->ReturnRequest = false;
    SelectedActorIndex = 0;
    SelectedActor = nullptr;
    ItemTopRow = ItemCursor = EscapeChance = 0;
    // The queue holds plain pointers to units it does not own, so it is emptied before the troop
    // is cleared below.
    ActionQueue.clear();
    EndState = EndCountdown = 0;
    DefeatPending = VictoryPending = false;
    TargetChoosing = false;
    AutoBattleChosen = false;
    LastTargetMode = 0;
    LastTargetIndex = -1;
    LastActorId = 0;
    GaugesEnabled = true;
    CancelHeld = false;
    if (GamePlayer)
        GamePlayer->StopPartyAnimation();
    if (BattleMonsters)
        BattleMonsters->Clear();
    if (BattleScripter)
        BattleScripter->Clear();
    BackdropPanorama->Clear();
    BackdropOverlay->Clear();
}

// One complete frame for loops nested inside Update, such as Wait. Update itself calls only
// UpdateFrame and leaves presenting to its caller.
void TQenBattleScene::RunFrame(bool input)
{
    if (input)
        GameInput->Update();
    UpdateFrame();
    PresentFrame();
}

void TQenBattleScene::Update()
{
    // A battle end thrown at any depth lands here, so the code after a nested wait or action is
    // skipped and Update returns normally.
    try {
        if (!Started)
            StartBattle();
        UpdateFrame();
        switch (Phase) {
        case 0:
            if (GameInput->IsTriggered(ButtonDecision)) {
                const int32_t row = PartyCommandWindow->CursorIndex;
                if (row == 0 || row == 1) {
                    GameSystem->PlaySound(GameSystem->GetDecisionSe());
                    row == 0 ? SetManualBattle() : SetAutoBattle();
                    SelectedActorIndex = -1;
                    SlideWindows(true);
                    ResumeTimeGauges();
                } else if (CanPartyEscape()) {
                    GameSystem->PlaySound(GameSystem->GetDecisionSe());
                    BeginEscape();
                } else {
                    GameSystem->PlaySound(GameSystem->GetBuzzerSe());
                }
            } else if (Layout() == 0) {
                // Layout 0 opens no party command window, so phase 0 passes straight on to the
                // gauges without waiting for a choice.
                SelectedActorIndex = -1;
                SlideWindows(true);
                ResumeTimeGauges();
            }
            break;
        case 1:
            if (StatusWindow->ReturnRequest && Layout() > 0) {
                GameSystem->PlaySound(GameSystem->GetCancelSe());
                // Turns may have been counted since the window was drawn, which rules out the
                // party escape, so the row's colour is worked out again.
                WritePartyCommandEscapeRow();
                StatusWindow->SetCursorVisible(false);
                if (Layout() == 2)
                    ActorCommandWindow->Hide();
                SlideWindows(false);
                PartyCommandWindow->SetActive(true);
                Phase = 0;
                StatusWindow->ReturnRequest = false;
            } else {
                ExecuteNextAction();
            }
            break;
        case 2:
            ExecuteNextAction();
            break;
        case 4:
            FinishEscape();
            break;
        default:
            break;
        }
    } catch (const EQenBattleEnd&) {
    }
}

bool TQenBattleScene::AnimationPlaying() const
{
    return (GamePlayer && GamePlayer->Playing) || (BattleMonsters && BattleMonsters->Playing);
}

void TQenBattleScene::UpdateFrame()
{
    GameScreen->Update();
    GamePlayer->UpdateBattle();
    BattleMonsters->UpdateFrame();
    if (EndState == 0) {
        if (DefeatPending) {
            // With a countdown of 3, Defeat runs on the third frame. Until then the return below
            // also holds back windows, events and timers.
            if (--EndCountdown < 1)
                Defeat();
            // The return skips the status window's update, so its frame counter is advanced by
            // hand.
            ++StatusWindow->FrameCounter;
            return;
        }
        if (VictoryPending) {
            if (--EndCountdown > 0)
                return;
            Victory();
        }
        CheckBattleOver();
        // The status window's update is the gauge tick, so battle time stands still during a
        // script wait, an open message or a held cancel key.
        if (!ScripterWaits() && !MessageWindow->IsVisible() && !CancelHeld) {
            EnemyTargetWindow->RefreshTargets();
            EnemyTargetWindow->Update();
            ActorCommandWindow->Update();
            StatusWindow->Update();
            PartyCommandWindow->Update();
            SkillWindow->Update();
            ItemWindow->Update();
            AllyTargetWindow->Update();
        }
    } else if (EndState == 2) {
        StatusWindow->Update();
    }
    if (!ScripterWaits()) {
        MessageBand->Update();
        MessageWindow->Update();
    }
    // Event pages wait until party and enemy animations have finished.
    if (BattleEventsEnabled && !AnimationPlaying())
        BattleScripter->RunBattleFrame();
    BackdropPanorama->UpdateAutoScroll();
    BackdropOverlay->UpdateAutoScroll();
    // Both flags are read before the timers advance, so a change made by the update does not
    // affect this frame's test. A battle timer at zero ends the battle with result 3, the same as
    // Abort.
    const bool timer1 = GamePartyInfo->Timer1InBattle, timer2 = GamePartyInfo->Timer2InBattle;
    if (timer1 || timer2) {
        GamePartyInfo->UpdateTimers();
        if ((timer1 && GamePartyInfo->GetTimer1Seconds() == 0) || (timer2 && GamePartyInfo->GetTimer2Seconds() == 0))
            EndBattle(3);
    }
}

// Runs between minimum and maximum frames. Wait(10, 80) cannot be cut short in its first 10
// frames; after that, holding decision or shift ends it, and it stops at 80 regardless.
void TQenBattleScene::Wait(int32_t minimum, int32_t maximum)
{
    GameDraw->ResetTiming();
    for (int32_t i = 0; i < maximum; ++i) {
        if (i >= minimum && (GameInput->IsPressed(ButtonDecision) || GameInput->IsPressed(ButtonShift)))
            break;
        RunFrame(true);
    }
    // Holding cancel extends the wait without limit, with the command windows and gauges frozen
    // through CancelHeld. If a battle end is thrown from here the flag stays set until Reset
    // clears it.
    while (GameInput->IsPressed(ButtonCancel)) {
        CancelHeld = true;
        RunFrame(true);
    }
    CancelHeld = false;
    GameInput->Flush();
}

void TQenBattleScene::SetPhase(int32_t phase)
{
    // Phase 4 is final for this battle: a late call from OpenPartyCommand, ResumeTimeGauges or
    // PartyChanged cannot undo an escape already begun.
    if (Phase != 4)
        Phase = phase;
}

void TQenBattleScene::RemoveFromReadyList(int32_t position)
{
    // Later entries move up so the order of readiness is kept: removing 0 from 2, 0, 3, -1 leaves
    // 2, 3, -1, -1. Only the first four slots take part, and an absent position changes nothing.
    for (int32_t i = 0; i < 4; ++i) {
        if (Ready[i] != position)
            continue;
        for (int32_t j = i; j < 3; ++j)
            Ready[j] = Ready[j + 1];
        Ready[3] = -1;
        return;
    }
}

void TQenBattleScene::QueueActor(int32_t position)
{
    GamePartyInfo->CountTurn();
    TQengPlayerItem& actor = Member(position);
    actor.IncrementActionCount();
    const TQengUnitActItem& action = *actor.Action;
    // An action with a target mode qualifies at once; the listed basic actions and akDecideLater
    // qualify without one. Anything else is not queued, though the turn has already been counted.
    const bool queued = action.TargetMode != TQengUnitActItem::tmNone || action.Basic == TQengUnitActItem::baAttack
        || action.Basic == TQengUnitActItem::baDefend || action.Basic == TQengUnitActItem::baEscape
        || action.Basic == TQengUnitActItem::baNothing || action.Basic == TQengUnitActItem::baChangeRow
        || action.Kind == TQengUnitActItem::akDecideLater;
    if (queued) {
        ActionQueue.push_back(&actor);
        if (action.Kind == TQengUnitActItem::akDecideLater)
            actor.DecideAction();
        ActorCommandWindow->SetCursorVisible(false);
        // Must be looked up before the removal, which erases the evidence. An actor queued without
        // being in the ready list keeps gauge and turn state.
        const bool wasReady = std::find(Ready.begin(), Ready.begin() + 4, position) != Ready.begin() + 4;
        RemoveFromReadyList(position);
        if (wasReady) {
            actor.Gauge = 0;
            actor.TurnState = 1;
        }
    }
    BattleScripter->ClearPageFlags();
}

void TQenBattleScene::QueueEnemy(int32_t index)
{
    GamePartyInfo->CountTurn();
    TQengMonsterItem& enemy = *BattleMonsters->GetItem(index);
    enemy.IncrementActionCount();
    if (enemy.Present)
        ActionQueue.push_back(&enemy);
    if (!ActionQueue.empty())
        ActionQueue.back()->DecideAction();
    BattleScripter->ClearPageFlags();
}

void TQenBattleScene::ExecuteNextAction()
{
    if (DefeatPending || VictoryPending)
        return;
    if (ActionQueue.empty()) {
        UnstickIfNobodyCanAct();
        return;
    }
    TQengUnitItem& head = *ActionQueue.front();
    RunBattleEvents(&head, 1);
    // On false the unit stays at the front, and the next call starts again with its timing 1
    // events.
    if (!ExecuteAction(head))
        return;
    if (head.IsEnemy())
        RunBattleEvents(&head, 2);
    // A defending unit keeps its action kind beyond the end of its own action.
    if (head.Action->Basic != TQengUnitActItem::baDefend)
        head.Action->Kind = TQengUnitActItem::akNone;
    if (head.IsEnemy()) {
        head.TurnState = 0;
        BattleEventsEnabled = true;
    }
    // The queue may have changed while the action ran, so the front is erased only if it is still
    // this unit.
    if (!ActionQueue.empty() && ActionQueue.front() == &head)
        ActionQueue.erase(ActionQueue.begin());
    CheckBattleOver();
}

bool TQenBattleScene::CanPartyEscape() const
{
    return EscapeAllowed && GamePartyInfo->Turns == 0 && (Strike || BattleCondition == 1 || BattleCondition == 3);
}

bool TQenBattleScene::CanActorEscape() const
{
    return EscapeAllowed && BattleCondition >= 0 && BattleCondition <= 3;
}

int32_t TQenBattleScene::ComputeEscapeChance() const
{
    // The lower bound of 1 keeps the division below defined when an average is zero.
    const double troop = std::max(1, BattleMonsters->GetAverageAgility());
    const double party = std::max(1, GamePartyInfo->GetAverageAgility());
    // Equal agility gives 150 - 100 = 50 percent. Troop 60 against party 80 gives 75, and troop
    // 100 against party 50 gives 150 - 200, clamped to 0.
    const int32_t r = static_cast<int32_t>(std::nearbyint(100.0 * troop / party));
    return std::clamp(150 - r, 0, 100);
}

void TQenBattleScene::StartBattle()
{
    Reset();
    Started = true;
    LoadBackdrop();
    // Tests the requested condition, so it has to come before SetupTroop's answer replaces it.
    if (BattleCondition == 2 || BattleCondition == 4)
        Strike = false;
    BattleCondition = BattleMonsters->SetupTroop(TroopId);
    GamePlayer->PlacePartyForBattle();
    GamePartyInfo->ResetTurns();
    GamePlayer->ClearMemberMarks();
    BattleMonsters->ResetTurnCounters();
    GameScreen->FlashScreen(0, 0, 0, 0, 0, 0);
    // Needs the troop in place for its agility, and must follow Reset, which zeroes the chance.
    EscapeChance = ComputeEscapeChance();
    // Sampled before the show transition, which may change the brightness.
    ScreenWasDark = GameDraw->Board->Brightness == 0;
    ShowScreen(GameSystem->GetBattleStartShowTransition());
    const std::string& start = DbVocabulary->GetTerm(38);
    if (!start.empty()) {
        MessageBand->Clear();
        MessageBand->SetLine(0, start);
        Wait(10, 80);
        MessageBand->Hide();
    }
    bool shown = false;
    if (BattleCondition == 1 || BattleCondition == 3 || (Strike && BattleCondition == 0)) {
        MessageBand->Clear();
        MessageBand->SetLine(0, DbVocabulary->GetTerm(2));
        Wait(30, 70);
        shown = true;
    }
    MessageBand->Hide();
    // Other non-zero conditions get the same pause without a text; condition 0 without a first
    // strike goes straight on.
    if (!shown && BattleCondition > 0)
        Wait(30, 70);
    GamePlayer->UpdateFacings();
    BattleMonsters->UpdateFacing();
    OpenPartyCommand();
}

void TQenBattleScene::WritePartyCommandEscapeRow()
{
    // The third row lies at 8 + 2 * 16 = 40, or 2 + 2 * 15 = 32 with small windows. These numbers
    // must match those in OpenPartyCommand, or the rewritten text would miss the old row.
    const int32_t margin = SmallWindows() ? 2 : 8, row = SmallWindows() ? 15 : 16;
    PartyCommandWindow->DrawText(8, margin + 2 * row, DbVocabulary->GetTerm(103), CanPartyEscape() ? 0 : 3, true);
}

void TQenBattleScene::OpenPartyCommand()
{
    BattleEventsEnabled = true;
    RunBattleEvents(nullptr, 3);
    MessageBand->Hide();
    ActorCommandWindow->SetCursorVisible(false);
    StatusWindow->Setup();
    const int32_t layout = Layout();
    if (layout == 0) {
        EnemyTargetWindow->Setup();
        EnemyTargetWindow->SetCursorVisible(false);
    } else {
        // Layout 1 places the status window directly right of the party command, which is 76 wide.
        if (layout == 1)
            StatusWindow->X = 76;
        const bool small = SmallWindows();
        // Both sizes end at the same bottom edge: 172 + 68 and 160 + 80 are 240.
        PartyCommandWindow->Setup(0, small ? 172 : 160, 76, small ? 68 : 80, false);
        const int32_t margin = small ? 2 : 8, row = small ? 15 : 16;
        PartyCommandWindow->DrawText(8, margin, DbVocabulary->GetTerm(101), 0, false);
        PartyCommandWindow->DrawText(8, margin + row, DbVocabulary->GetTerm(102), 0, false);
        PartyCommandWindow->DrawText(8, margin + 2 * row, DbVocabulary->GetTerm(103), CanPartyEscape() ? 0 : 3, false);
        PartyCommandWindow->ItemCount = 3;
        PartyCommandWindow->Refresh();
        PartyCommandWindow->SetActive(true);
    }
    SetPhase(0);
}

void TQenBattleScene::ResumeTimeGauges()
{
    PartyCommandWindow->Active = false;
    StatusWindow->SetCursorVisible(false);
    if (Ready[0] >= 0)
        StatusWindow->SetCursor(Ready[0]);
    // Layout 1 already shows the first ready actor's commands, with the cursor hidden.
    if (Layout() == 1 && Ready[0] >= 0) {
        OpenActorCommands(Member(Ready[0]).ID, 244, 160);
        ActorCommandWindow->SetCursorVisible(false);
    }
    SetPhase(1);
}

// With nobody able to act the gauges stand still and the queue stays empty: the
// conditions tick as if an action had run, and a first strike ends, so that sleep and
// paralysis can wear off.
void TQenBattleScene::UnstickIfNobodyCanAct()
{
    if (Phase != 1 && Phase != 2)
        return;
    // A non-zero turn state also counts as progress, so a single such unit on either side prevents
    // the forced tick. Dead enemies are ignored.
    for (int32_t k = 0; k < PartySize(); ++k)
        if (Member(k).CanAct() || Member(k).TurnState != 0)
            return;
    for (int32_t i = 0; i < BattleMonsters->Count(); ++i) {
        const TQengMonsterItem& enemy = *BattleMonsters->GetItem(i);
        if (enemy.IsAlive() && (enemy.CanAct() || enemy.TurnState != 0))
            return;
    }
    // Acts only when the counter is a multiple of 60, so conditions wear off in steps instead of
    // on every call.
    if (StatusWindow->FrameCounter % 60 != 0)
        return;
    Strike = false;
    TickAllConditions(nullptr);
    CheckBattleOver();
}

void TQenBattleScene::PartyChanged(bool added)
{
    if (added) {
        GamePlayer->RelayoutParty();
        // Takes the last position as the newcomer's, so that the new member follows an auto battle
        // already chosen.
        if (AutoBattleChosen && PartySize() > 0)
            Member(PartySize() - 1).AutoBattleNow = true;
        return;
    }
    StatusWindow->Hide();
    StatusWindow->Setup();
    if (Layout() == 0) {
        SetPhase(1);
        StatusWindow->SetCursorVisible(false);
        ActorCommandWindow->Hide();
    } else {
        StatusWindow->X = 0;
    }
}
