// How a battle ends: the end test, victory with its rewards, defeat, escapes, the end
// itself, and the troop's battle events.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "data/QD_DataBase.h"
#include "game/QGD_Event.h"
#include "game/QGD_Links.h"
#include "game/QGD_Map.h"
#include "game/QGD_Monster.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_Random.h"
#include "game/QGD_Screen.h"
#include "game/QGD_Scripter.h"
#include "game/QGD_System.h"
#include "graphics/MultiInput.h"
#include "scenes/FormQenGameMain.h"
#include "scenes/QS_Battle.h"
#include "scenes/QS_MessageWindow.h"

namespace {

// Judges when a battle is over and carries out its ending. CheckBattleOver marks a defeat or
// victory as pending and starts a countdown, while Victory, Defeat and FinishEscape lead to
// EndBattle with result 0, 2 or 1. EndBattle clears the battle, picks game over or the field, and
// leaves by throwing EQenBattleEnd, so nothing after a call to it runs. RunBattleEvents runs the
// troop's event pages and tests for the end before and between them.
int32_t PartySize() { return GamePartyInfo ? GamePartyInfo->MemberCount : 0; }
TQengPlayerItem& Member(int32_t k) { return *GamePartyInfo->GetMember(k); }
const std::string& Term(int32_t id) { return DbVocabulary->GetTerm(id); }

std::string Printf(const char* format, const std::string& a, int32_t n, const std::string& b, const std::string& c)
{
    char text[512];
    std::snprintf(text, sizeof text, format, a.c_str(), n, b.c_str(), c.c_str());
    return text;
}

// Runs battle frames while the message window shows and is not closing.
void RunWhileMessageShows(TQenBattleScene& scene)
{
    while (MessageWindow->IsVisible() && MessageWindow->ClosingStep == 0)
        scene.RunFrame(true);
}

}  // namespace

void TQenBattleScene::CheckBattleOver()
{
    if (PartySize() == 0)
        EndBattle(1);
    bool capable = false;
    for (int32_t k = 0; k < PartySize(); ++k)
        capable = capable || !Member(k).IsIncapacitated();
    // Defeat is tested first and returns, so when both sides have fallen the battle is lost, not
    // won.
    if (!capable) {
        // The test is repeated while the defeat is pending, so the countdown starts on the first
        // pass alone; setting 60 again on later passes would keep postponing the end.
        if (!DefeatPending)
            EndCountdown = 60;
        DefeatPending = true;
        return;
    }
    bool alive = false;
    for (int32_t i = 0; i < BattleMonsters->Count(); ++i)
        alive = alive || BattleMonsters->GetItem(i)->IsAlive();
    if (!alive && !VictoryPending) {
        VictoryPending = true;
        EndCountdown = 60;
        // Rebuild is called directly because RefreshTargets skips an active window; with no enemy
        // alive the list becomes empty.
        EnemyTargetWindow->Rebuild();
    }
}

void TQenBattleScene::Victory()
{
    // Set before the first frame runs: the status window's Update stops at a non-zero EndState, so
    // the gauges stand still during the rewards.
    EndState = 2;
    GameSystem->PlayBgm(GameSystem->GetVictoryMe(), true);
    for (int32_t i = 0; i < 30; ++i)
        RunFrame(true);
    MessageBand->Hide();
    int32_t exp = 0, gold = 0;
    std::vector<int32_t> drops;
    for (int32_t i = 0; i < BattleMonsters->Count(); ++i) {
        const TQengMonsterItem& enemy = *BattleMonsters->GetItem(i);
        if (!enemy.Present)
            continue;
        exp += enemy.GetExp();
        gold += enemy.GetGold();
        // The test is chance >= Random(100): a chance of 0 still drops one time in 100.
        if (enemy.GetDropItem() > 0 && enemy.GetDropChance() >= Random(100))
            drops.push_back(enemy.GetDropItem());
    }
    MessagePool->Clear();
    MessagePool->Add(Term(5) + "\\|");
    if (exp > 0) {
        char text[256];
        std::snprintf(text, sizeof text, "%d\x01%s\\.", exp, Term(7).c_str());
        MessagePool->Add(text);
    }
    if (gold > 0)
        MessagePool->Add(Printf("%s\x01%d%s%s\\.", Term(8), gold, Term(95), Term(9)));
    for (int32_t id : drops) {
        char text[256];
        std::snprintf(text, sizeof text, "%s%s\\.", DbItem->GetItemByID(id)->Name.c_str(), Term(10).c_str());
        MessagePool->Add(text);
    }
    ShowMessagePool();
    // Members with HP left receive the full sum, not a share: 120 points with three of them
    // standing means 120 for all three.
    for (int32_t k = 0; k < PartySize(); ++k)
        if (Member(k).Hp > 0)
            Member(k).GainExp(exp, true);
    GamePartyInfo->GainGold(gold);
    for (int32_t id : drops)
        GamePartyInfo->AddItem(id, 1);
    // The first call emptied the pool, so this one shows what the calls in between have added, if
    // anything.
    ShowMessagePool();
    EndBattle(0);
}

void TQenBattleScene::Defeat()
{
    EndState = 1;
    GameSystem->PlayBgm(GameSystem->GetGameOverMe(), true);
    for (int32_t i = 0; i < 60; ++i)
        RunFrame(true);
    MessageBand->Hide();
    MessageWindow->OpenStrip();
    MessageWindow->AddLine(Term(6));
    RunWhileMessageShows(*this);
    MessageWindow->Hide();
    EndBattle(2);
}

void TQenBattleScene::ShowMessagePool()
{
    MessageLine = 0;
    while (MessagePool->Count() > 0) {
        GameSystem->MessageFromEvent = false;
        std::string line;
        // Blank lines are dropped here: a pool of "", "A", "" shows "A" once, then runs dry and
        // leaves through the break.
        while (line.empty() && MessagePool->Count() > 0)
            line = MessagePool->PopFirst();
        if (line.empty())
            break;
        MessageWindow->OpenStrip();
        MessageWindow->AddLine(line);
        RunWhileMessageShows(*this);
    }
    MessageWindow->Hide();
}

void TQenBattleScene::BeginEscape()
{
    GameSystem->PlaySound(GameSystem->GetEscapeSe());
    SetPhase(4);
    for (int32_t k = 0; k < PartySize(); ++k)
        if (!Member(k).IsIncapacitated())
            Member(k).Pose = 16;
}

bool TQenBattleScene::TryEscape()
{
    // Strike lets the party go whatever the roll gives. Success just starts the flight; the battle
    // itself ends in FinishEscape.
    if (Random(100) < EscapeChance || Strike) {
        for (int32_t k = 0; k < PartySize(); ++k)
            Member(k).Action->Kind = TQengUnitActItem::akNone;
        BeginEscape();
        return true;
    }
    MessageBand->Clear();
    MessageBand->SetLine(0, Term(4));
    Wait(10, 30);
    MessageBand->Hide();
    // A failed try makes the next one easier: 40 becomes 50, then 60.
    EscapeChance += 10;
    return false;
}

void TQenBattleScene::FinishEscape()
{
    for (int32_t k = 0; k < PartySize(); ++k)
        Member(k).Action->Kind = TQengUnitActItem::akNone;
    GameSystem->PlaySound(GameSystem->GetEscapeSe());
    Wait(10, 30);
    EndBattle(1);
}

void TQenBattleScene::EndBattle(int32_t result)
{
    Result = result;
    ResultRef.Write(static_cast<uint8_t>(result));
    for (int32_t i = 0; i < GamePlayer->Count(); ++i)
        GamePlayer->GetItem(i)->ClearBattleState();
    EraseScreen(GameSystem->GetBattleEndEraseTransition());
    Reset();
    EndState = 3;
    GameScreen->FlashScreen(0, 0, 0, 0, 0, 0);
    if (BattleTestMode) {
        for (int32_t i = 0; i < 30; ++i)
            GameDraw->WaitFrame();
        GameSystem->SceneCode = scGameOver;
        throw EQenBattleEnd();
    }
    const bool noGameOver = DbBattle->NoGameOver != 0;
    // DefeatContinues rules out a game over in any battle, while NoGameOver helps just in battles
    // not started by an event. The throw comes before the counters, so a defeat that ends the game
    // is not counted.
    if (result == 2 && !DefeatContinues && (StartedByEvent || !noGameOver)) {
        GameSystem->SceneCode = scGameOver;
        throw EQenBattleEnd();
    }
    GamePartyInfo->CountBattle();
    if (result == 0)
        GamePartyInfo->CountVictory();
    else if (result == 1)
        GamePartyInfo->CountEscape();
    else if (result == 2)
        GamePartyInfo->CountDefeat();
    GameSystem->SceneCode = scField;
    if (GameMap && GameMap->Events)
        GameMap->Events->RefreshPages();
    for (int32_t k = 0; k < PartySize(); ++k) {
        TQengPlayerItem& member = Member(k);
        // Armour with ConditionMode 1 takes its flagged conditions off the wearer after the
        // battle, limited to those whose Kind is 0. An empty slot finds no item and is passed
        // over.
        for (int32_t slot = 1; slot <= 4; ++slot) {
            const TQenItemItem* item = DbItem->FindItem(member.GetEquipment(slot));
            if (!item || item->ConditionMode != 1 || !item->IsArmor())
                continue;
            for (int32_t id = 1; id <= DbStatus->Count(); ++id) {
                const TQenStatusItem* status = DbStatus->FindItem(id);
                if (item->GetConditionFlag(id) && status && status->Kind == 0)
                    member.RemoveCondition(id);
            }
        }
    }
    // Reached after a defeat that did not end the game. The transfer is carried out before the
    // common event is pushed, so the event starts with the party already moved.
    if (result == 2 && !StartedByEvent) {
        if (DbBattle->DefeatTeleport) {
            FieldLink().RequestTransfer(DbBattle->DefeatMapId, DbBattle->DefeatX, DbBattle->DefeatY, DbBattle->DefeatDirection);
            FieldLink().PerformTransfer();
        }
        MapScripter->PushCommonEvent(DbBattle->DefeatCommonEvent);
    }
    // Fade is cleared on a copy, so the music remembered from before the battle keeps its own
    // value.
    TQenMusic music = GameSystem->MusicBeforeBattle;
    music.Fade = 0;
    GameSystem->PlayBgm(music, true);
    if (!ScreenWasDark && Scenes[scField])
        Scenes[scField]->ShowScreen(GameSystem->GetBattleEndShowTransition());
    throw EQenBattleEnd();
}

void TQenBattleScene::RunBattleEvents(TQengUnitItem* battler, int32_t timing)
{
    // Timing 2 gives way to a visible band or message and to a waiting script, so callers must
    // hide the band first.
    if (timing == 2 && (MessageBand->IsVisible() || BattleScripter->IsWaiting() || BattleScripter->KeyInputWait
                           || BattleScripter->AnyKeyWait || MessageWindow->IsVisible()))
        return;
    CheckBattleOver();
    for (;;) {
        while (BattleScripter->IsRunning()) {
            // A page that waits (a timed wait, a key, the message window) stops the runner
            // for that frame; the page goes on in the next one.
            BattleEventsEnabled = true;
            GameInput->Update();
            UpdateFrame();
            if (BattleScripter->IsRunning())
                PresentFrame();
        }
        if (GameSystem->SceneCode == scGameOver)
            throw EQenBattleEnd();
        CheckBattleOver();
        // A matching page shows itself as an added frame. The loop then runs it and looks again,
        // and ends when no page was started.
        const int32_t before = BattleScripter->Frames.Count();
        BattleScripter->StartMatchingPage(TroopId, timing, battler);
        if (BattleScripter->Frames.Count() == before)
            return;
    }
}
