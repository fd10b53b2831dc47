/*
 * Runs the map scene frame by frame and draws it. Update moves the common events, characters,
 * message window, screen effects and map interpreter in a fixed order, then carries out a
 * requested transfer, and last checks whether the scene code has changed. RequestTransfer only
 * stores a destination, which PerformTransfer consumes. Draw sorts the characters into three
 * lists, reads the visible tiles into Cells, and paints from back to front. StartBattle, RestAtInn
 * and CheckGameOver run frames or fades of their own before they return.
 */
#include "scenes/QS_Field.h"

#include <algorithm>

#include "audio/Melisma.h"
#include "data/QD_ChipSet.h"
#include "data/QD_DataBase.h"
#include "data/QD_Ground.h"
#include "data/QD_System.h"
#include "game/QGD_CmnEvent.h"
#include "game/QGD_Event.h"
#include "game/QGD_Map.h"
#include "game/QGD_Panorama.h"
#include "game/QGD_Party.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Picture.h"
#include "game/QGD_Player.h"
#include "game/QGD_Random.h"
#include "game/QGD_Screen.h"
#include "game/QGD_Ship.h"
#include "game/QGD_Scripter.h"
#include "game/QGD_System.h"
#include "graphics/GR_ChipSet.h"
#include "graphics/GR_System.h"
#include "graphics/TesselDraw.h"
#include "graphics/TesselSheet.h"
#include "platform/Host.h"
#include "platform/Keys.h"
#include "platform/Platform.h"
#include "scenes/FormQenGameMain.h"
#include "scenes/QS_MessageWindow.h"

TQenFieldScene* FieldScene = nullptr;

namespace {

// The teleport transition that leaves the picture as it is.
constexpr int32_t NoTransition = 20;
// The longest wait for the message window to close before the game-over music.
constexpr int32_t MaxClosingFrames = 120;

TTesselBoard& Board()
{
    return *GameDraw->Board;
}

}  // namespace

TQenFieldScene::TQenFieldScene()
{
    Below.reserve(64);
    Same.reserve(64);
    Above.reserve(64);
}

void TQenFieldScene::Reset()
{
    TQenScene::Reset();
    SetUp = false;
    TransferPending = false;
    DestinationMap = DestinationX = DestinationY = DestinationDirection = 0;
}

void TQenFieldScene::Update()
{
    if (!SetUp) {
        FadeIn(10);
        SetUp = true;
    }
    if (MessageWindow->ClosingStep > 0)
        MessageWindow->Continuation = false;
    // The marks are cleared in a pass of their own before anything moves; clearing them inside the
    // update loop could wipe the mark of a character already updated this frame.
    for (int32_t i = 0; i < GameMap->GetCharacterCount(); ++i)
        if (TQengCharacter* c = GameMap->GetCharacter(i))
            c->UpdatedThisFrame = false;
    for (int32_t i = 0; i < GameCommonEvent->Count(); ++i)
        GameCommonEvent->GetItem(i)->UpdateParallel();
    for (int32_t i = 0; i < GameMap->GetCharacterCount(); ++i)
        if (TQengCharacter* c = GameMap->GetCharacter(i))
            c->Update();
    MessageWindow->Update();
    GamePartyInfo->UpdateTimers();
    GameScreen->Update();
    GamePicture->UpdateAll();
    MapScripter->RunMapFrame();
    GamePanorama->UpdateAutoScroll();
    // Comes after the interpreter, so a transfer requested there is carried out in the same frame.
    PerformTransfer();
    if (MessageWindow->ClosingStep == 7)
        ForcedDraw = true;
    // The scene code was changed, for example by StartBattle. Clearing SetUp makes the first
    // Update after the return fade in. The debug key counts only when no other scene change is
    // under way.
    if (GameSystem->SceneCode != scField) {
        FadeOut(10);
        SetUp = false;
    } else if (TestPlayMode && platform::Services().Host->IsKeyDown(vk::F9)) {
        GameSystem->SceneCode = scDebug;
    }
}

// --- transfers ---

void TQenFieldScene::RequestTransfer(int32_t mapId, int32_t x, int32_t y, int32_t direction)
{
    DestinationMap = mapId;
    DestinationX = x;
    DestinationY = y;
    DestinationDirection = direction;
    TransferPending = true;
}

void TQenFieldScene::PerformTransfer()
{
    // While the party is leaving, the request stays pending and is tried again on the next Update.
    if (!TransferPending || GameParty->Leaving)
        return;
    MessageWindow->Close();
    // Read before the erase, since the show at the end depends on the state at the start: a
    // transfer begun on a dark screen gets neither transition.
    const bool visible = Board().Brightness > 0;
    if (visible && GameSystem->GetTeleportEraseTransition() != NoTransition) {
        GameParty->ResetPattern();
        EraseScreen(GameSystem->GetTeleportEraseTransition());
    }
    bool first = true;
    while (TransferPending) {
        // A transfer requested on arrival is the next round, a frame later: the window
        // stays responsive and nothing new is drawn.
        if (!first)
            GameDraw->WaitFrame();
        first = false;
        // Cleared before UpdateEvents, so that a request made there starts another round; clearing
        // it afterwards would lose that request.
        TransferPending = false;
        const bool changed = DestinationMap != GameParty->MapId;
        GameParty->SetPosition(DestinationMap, DestinationX, DestinationY);
        if (changed) {
            GameScreen->FlashScreen(0, 0, 0, 0, 0, 0);
            GamePicture->EraseAll();
            GameScreen->AnimationRunning = false;
        }
        if (Board().Brightness == 0)
            GameParty->ResetPattern();
        static constexpr uint8_t facings[4] = {dirUp, dirRight, dirDown, dirLeft};
        if (DestinationDirection >= 1 && DestinationDirection <= 4)
            GameParty->Direction = facings[DestinationDirection - 1];
        GameParty->UpdateFacing();
        UpdateEvents();
        GameDraw->ProcessMessages();
    }
    if (visible)
        ShowScreen(GameSystem->GetTeleportShowTransition());
}

// Gives the common events and the map's events one update on arrival. The order is that of Update
// (marks, common events, events), but no message window, timers or map interpreter are run.
void TQenFieldScene::UpdateEvents()
{
    for (int32_t i = 0; i < GameMap->Events->Count(); ++i)
        GameMap->Events->GetItem(i)->UpdatedThisFrame = false;
    for (int32_t i = 0; i < GameCommonEvent->Count(); ++i)
        GameCommonEvent->GetItem(i)->UpdateParallel();
    for (int32_t i = 0; i < GameMap->Events->Count(); ++i)
        GameMap->Events->GetItem(i)->Update();
}

// --- battle, inn, game over ---

void TQenFieldScene::StartBattle()
{
    MessageWindow->Close();
    if (GameSystem->GetTeleportEraseTransition() != NoTransition)
        GameParty->ResetPattern();
    PresentFrame();
    GameSystem->MusicBeforeBattle.Assign(GameSystem->CurrentMusic);
    MelismaStopSounds();
    GameSystem->PlaySound(GameSystem->GetBattleStartSe());
    GameSystem->PlayBgm(GameSystem->GetBattleBgm(), true);
    GameSystem->FaceName.clear();
    GameSystem->LoadFaceGraphic();
    // Taken before the erase; the battle is told of it, and a dark screen gets no flash.
    const bool dark = Board().Brightness == 0;
    BattleLink().SetScreenWasDark(dark);
    if (!dark)
        Flash();
    EraseScreen(GameSystem->GetBattleStartEraseTransition());
    // Set before the early returns below, so the battle starts whether or not the terrain adds a
    // condition.
    GameSystem->SceneCode = scBattle;
    // The terrain may impose a condition where the caller set none.
    const int32_t terrain = BattleLink().TerrainId();
    if (BattleLink().Condition() != 0 || terrain < 1)
        return;
    const TQenGroundItem* ground = DbGround ? DbGround->FindItem(terrain) : nullptr;
    if (!ground)
        return;
    int32_t condition = 0;
    // The lowest flagged bit whose roll succeeds wins. With SpecialFlags 6 and chances 0, 30, 50,
    // 0, bit 1 is tried at 30 and gives condition 2; if it fails, bit 2 is tried at 50 and gives
    // 3; if both fail, the condition is 0.
    for (int32_t k = 0; k < 4 && condition == 0; ++k)
        if ((ground->SpecialFlags & (1 << k)) && Random(100) < ground->SpecialChance[static_cast<size_t>(k)])
            condition = k + 1;
    BattleLink().SetCondition(condition);
}

void TQenFieldScene::RestAtInn()
{
    TQenMusic kept;
    kept.Assign(GameSystem->CurrentMusic);
    GameSystem->FadeOutBgm(800);
    MessageWindow->Close();
    GameParty->ResetPattern();
    FadeOut(3);
    GameSystem->PlayBgm(GameSystem->GetInnMe(), true);
    for (int32_t i = 0; i < GamePartyInfo->MemberCount; ++i)
        if (TQengPlayerItem* member = GamePartyInfo->GetMember(i))
            member->RecoverAll();
    int32_t frames = 0;
    // At least one frame is shown. The wait ends when the music stops or has looped, and after 600
    // frames at the latest, so a long tune cannot hold the game.
    do {
        PresentFrame();
        ++frames;
    } while (frames < 600 && MelismaIsPlaying() && !MelismaHasLooped());
    GameSystem->PlayBgm(kept, true);
    FadeIn(3);
}

void TQenFieldScene::CheckGameOver()
{
    // The frames run below may come back here through a command: one check at a time.
    if (CheckingGameOver || GamePartyInfo->MemberCount == 0)
        return;
    for (int32_t i = 0; i < GamePartyInfo->MemberCount; ++i)
        if (const TQengPlayerItem* member = GamePartyInfo->GetMember(i); member && member->IsAlive())
            return;
    // Clears the flag on every way out, including an exception raised in one of the frames;
    // otherwise no later check would run.
    struct TGuard {
        bool& Flag;
        ~TGuard() { Flag = false; }
    } guard{CheckingGameOver};
    CheckingGameOver = true;
    if (GameSystem->SceneCode == scField) {
        MessageWindow->Close();
        // The map keeps running while the window closes.
        for (int32_t n = 0; MessageWindow->IsVisible() && n < MaxClosingFrames; ++n) {
            // The scene code becomes scGameOver only after this loop, since Update would fade the
            // map out as soon as it saw another code.
            Update();
            PresentFrame();
        }
    }
    GameSystem->PlayBgm(GameSystem->GetGameOverMe(), true);
    GameSystem->SceneCode = scGameOver;
    FadeOut(3);
}

// --- drawing ---

bool TQenFieldScene::CompareDrawOrder(const TQengCharacter* a, const TQengCharacter* b)
{
    if (a->Layer != b->Layer)
        return a->Layer < b->Layer;
    const int32_t ya = a->GetScreenY(), yb = b->GetScreenY();
    if (ya != yb)
        return ya < yb;
    const bool pa = a == GameParty, pb = b == GameParty;
    // With the party as b this is true, as a it is false, so the two calls never contradict each
    // other, as std::sort requires.
    if (pa != pb)
        return pb;
    return a->GetScreenX() < b->GetScreenX();
}

void TQenFieldScene::GatherCharacters()
{
    Below.clear();
    Same.clear();
    Above.clear();
    for (int32_t i = 0; i < GameMap->Events->Count(); ++i) {
        TQengCharacter* e = GameMap->Events->GetItem(i);
        if (!e->IsNearScreen())
            continue;
        (e->Layer == 0 ? Below : e->Layer == 2 ? Above : Same).push_back(e);
    }
    Same.push_back(GameParty);
    for (int32_t k = 0; k < 3; ++k) {
        TQengShip* v = VehicleByIndex(k);
        // Vehicles count only on the party's map. The one with index 2 is left out while flying,
        // because Draw paints the flying airship after all three lists.
        if (v->MapId == GameParty->MapId && v->IsNearScreen() && !(k == 2 && v->Flying))
            Same.push_back(v);
    }
    for (auto* list : {&Below, &Same, &Above})
        std::sort(list->begin(), list->end(), CompareDrawOrder);
}

// Fills the grid that both tile passes of a Draw read. Grid cell 0 lies one tile before the first
// column or row: with firstColumn 10, c 0 reads map column 9 and c 21 reads column 30. The passage
// bit of value 16 puts a tile into the pass above the characters.
void TQenFieldScene::ReadCells(int32_t firstColumn, int32_t firstRow)
{
    const TQenChipSetItem* chips = GameMap->ChipSet;
    for (int32_t r = 0; r < Rows; ++r)
        for (int32_t c = 0; c < Columns; ++c) {
            TCell& cell = Cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
            cell.Lower = GameMap->GetLowerTile(firstColumn + c - 1, firstRow + r - 1);
            cell.Upper = GameMap->GetUpperTile(firstColumn + c - 1, firstRow + r - 1);
            cell.LowerAbove = chips && cell.Lower >= 0 && (chips->GetTileLowerPassage(cell.Lower) & 16) != 0;
            cell.UpperAbove = chips && cell.Upper >= 0 && (chips->GetTileUpperPassage(cell.Upper) & 16) != 0;
        }
}

void TQenFieldScene::DrawTiles(bool above, int32_t offsetX, int32_t offsetY)
{
    TQenChipSetGraphic* chips = GameMap->GetChipSetGraphic();
    if (!chips)
        return;
    TTesselBoard& board = Board();
    const int32_t counter = GameSystem->FrameCount;
    for (int32_t r = 0; r < Rows; ++r)
        for (int32_t c = 0; c < Columns; ++c) {
            const TCell& cell = Cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
            const int32_t x = 16 * (c - 1) - offsetX, y = 16 * (r - 1) - offsetY;
            // The panorama goes under the tile, so it is drawn first, and only where the lower
            // tile is not opaque. The later pass must not repeat it, or it would cover the
            // characters.
            if (!above && cell.Lower >= 0 && !chips->IsTileOpaque(cell.Lower))
                GamePanorama->DrawCell(board, x, y, GameScreen->ShakeX, GameScreen->ShakeY);
            if (cell.Lower >= 0 && cell.LowerAbove == above)
                chips->DrawTile(board, x, y, 16, 0, cell.Lower, counter);
            if (cell.Upper >= 0 && cell.UpperAbove == above)
                chips->DrawTile(board, x, y, 16, 0, cell.Upper, counter);
        }
}

void TQenFieldScene::Draw()
{
    ForcedDraw = false;
    TTesselBoard& board = Board();
    GatherCharacters();
    board.Clear();
    // The view's origin in 1/16 pixel; divisions and the modulo truncate toward zero.
    const int32_t viewX = GameMap->ScrollX - 16 * GameScreen->ShakeX;
    const int32_t viewY = GameMap->ScrollY - 16 * GameScreen->ShakeY;
    // With viewX 4880 the view starts at pixel 305: column 19, offset 1, and tile 19 lands at x
    // -1. With viewX -80 the column is 0 and the offset -5, so tile -1 lands at x -11 and the
    // spare left column fills the edge.
    const int32_t offsetX = viewX / 16 % 16, offsetY = viewY / 16 % 16;
    ReadCells(viewX / 256, viewY / 256);
    if (TQenChipSetGraphic* chips = GameMap->GetChipSetGraphic(); chips && chips->Sheet)
        GameScreen->ApplyTone(*chips->Sheet->Control2);
    if (GamePanorama->Sheet)
        GameScreen->ApplyTone(*GamePanorama->Sheet->Control2);
    DrawTiles(false, offsetX, offsetY);
    for (TQengCharacter* c : Below)
        c->Draw(board);
    // Same-layer characters band by band, so that the tile rows above them cover them
    // as the rows come; one below the last band is not drawn.
    for (int32_t b = -1; b <= 16; ++b) {
        // The top is excluded and the bottom included, so a character falls in one band at most
        // and is drawn once: with offsetY 5, band 2 takes y 28 to 43.
        const int32_t top = 16 * b - offsetY, bottom = 16 * b + 16 - offsetY;
        for (TQengCharacter* c : Same)
            if (const int32_t y = c->GetScreenY(); y > top && y <= bottom)
                c->Draw(board);
    }
    DrawTiles(true, offsetX, offsetY);
    for (TQengCharacter* c : Above)
        c->Draw(board);
    // The counterpart of the vehicle left out in GatherCharacters; drawn here, it covers tiles and
    // characters alike.
    if (TQengCharacter* airship = GameAirship; airship->MapId == GameParty->MapId && airship->Flying && airship->IsNearScreen())
        airship->Draw(board);
    GameScreen->DrawWeather(board);
    GamePicture->DrawAll(board);
    GameScreen->DrawAnimation(board);
    MessageWindow->Draw();
    // The timers move from y 4 to y 220 while the message window is visible at position 0, so that
    // the two keep apart.
    const int32_t timerY = MessageWindow->IsVisible() && MessageWindow->Position == 0 ? 220 : 4;
    if (GamePartyInfo->Timer1Shown)
        SystemGraphic->DrawTimer(4, timerY, GamePartyInfo->Timer1Frames);
    if (GamePartyInfo->Timer2Shown)
        SystemGraphic->DrawTimer(276, timerY, GamePartyInfo->Timer2Frames);
    if (DbSystem && DbSystem->ShowFrame == 1)
        SystemGraphic->DrawFrameOverlay();
}
