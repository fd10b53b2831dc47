// One battle frame on the screen board, and the backdrop.
#include <algorithm>
#include <vector>

#include "data/Folders.h"
#include "data/QD_Animation.h"
#include "data/QD_DataBase.h"
#include "game/QGD_Monster.h"
#include "game/QGD_Panorama.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_Screen.h"
#include "game/QGD_System.h"
#include "graphics/GR_Animation.h"
#include "graphics/GR_System.h"
#include "graphics/TesselDraw.h"
#include "scenes/QS_Battle.h"
#include "scenes/QS_ItemWindows.h"
#include "scenes/QS_MessageWindow.h"

namespace {

// Returns the terrain only when its backdrop is built from panorama layers, otherwise null.
// LoadBackdrop and Draw both ask here, so what is loaded and what is drawn agree.
const TQenGroundItem* PanoramaTerrain(int32_t terrainId)
{
    const TQenGroundItem* terrain = terrainId > 0 && DbGround ? DbGround->FindItem(terrainId) : nullptr;
    return terrain && terrain->BackdropKind == 1 ? terrain : nullptr;
}

// An axis scrolls by itself only if its speed is not 0, so the flags follow from the speeds.
void SetLayer(TQengPanorama& panorama, const TQenGroundItem::TLayer& layer, bool transparent)
{
    panorama.SetParameters(layer.Name, true, layer.LoopX, layer.LoopY, layer.SpeedX != 0, layer.SpeedY != 0, false,
        false, transparent, false, layer.SpeedX, layer.SpeedY, 320, 240);
    panorama.LoadFrameImage(layer.Name);
}

// Turns an actor id into a party position, which is what animation targets hold; -1 means not in
// the party.
int32_t PartyPositionOf(int32_t actorId)
{
    for (int32_t k = 0; k < GamePartyInfo->MemberCount; ++k)
        if (GamePartyInfo->GetMemberId(k) == actorId)
            return k;
    return -1;
}

}  // namespace

// A smaller key is drawn earlier and so lies behind. On equal keys the higher index goes first,
// leaving the lower one on top. Equal records must compare false both ways, as the sort requires.
bool CompareOrders(const TOrder& a, const TOrder& b)
{
    if (a.Key != b.Key)
        return a.Key < b.Key;
    return a.Index > b.Index;
}

// Loads either the terrain's layers or one picture. Without a second layer the overlay keeps its
// old content, which Draw skips by the same HasLayer2 test.
void TQenBattleScene::LoadBackdrop()
{
    if (const TQenGroundItem* terrain = PanoramaTerrain(Terrain)) {
        SetLayer(*BackdropPanorama, terrain->Layer1, false);
        if (terrain->HasLayer2)
            SetLayer(*BackdropOverlay, terrain->Layer2, true);
        return;
    }
    // The old picture goes first, so a failed load cannot leave it showing; Draw then finds width
    // 0 and paints no backdrop.
    Backdrop.FreePixels();
    Backdrop.AutoSize = true;
    // A backdrop that cannot be found or read leaves the sheet empty.
    Backdrop.LoadFromFile(FindResourceFile(BackdropName, "Backdrop", PictureExtensions), false);
}

// Paints from back to front, so the order of the calls decides what covers what: backdrop, units,
// animations, popups, weather, windows, cursor, timers and frame.
void TQenBattleScene::Draw()
{
    TTesselBoard& board = *GameDraw->Board;
    board.Clear();
    GameScreen->ApplyTone(*Backdrop.Control2);
    GameScreen->ApplyTone(*BackdropPanorama->Sheet->Control2);
    GameScreen->ApplyTone(*BackdropOverlay->Sheet->Control2);
    const int32_t shakeX = GameScreen->ShakeX, shakeY = GameScreen->ShakeY;
    const TQenGroundItem* terrain = PanoramaTerrain(Terrain);
    if (terrain) {
        // Cells of 16 pixels cover 320 by 240 with a spare one on each side for the shake. With
        // shakeX 5, column -1 starts at -11 and fills the left gap; with -5, column 20 starts at
        // 315 and fills the right.
        for (int32_t r = -1; r <= 15; ++r)
            for (int32_t c = -1; c <= 20; ++c) {
                BackdropPanorama->DrawCell(board, 16 * c + shakeX % 16, 16 * r + shakeY % 16, shakeX, shakeY);
                if (terrain->HasLayer2)
                    BackdropOverlay->DrawCell(board, 16 * c + shakeX % 16, 16 * r + shakeY % 16, shakeX, shakeY);
            }
    } else if (Backdrop.Width > 0) {
        board.Draw(shakeX, shakeY, Backdrop, TRect{0, 0, 320, Backdrop.Height});
    }

    // Enemies first, then actors: a stable sort keeps that order for equal records.
    std::vector<TOrder> orders;
    for (int32_t i = 0; i < BattleMonsters->Count(); ++i)
        if (BattleMonsters->GetItem(i)->IsVisible())
            orders.push_back({i, BattleMonsters->GetItem(i)->GetDrawOrderKey(), 0});
    // Index holds the actor's id here but the troop position for enemies; Kind tells which, and
    // unitOf and drawSide depend on it.
    for (int32_t k = 0; k < GamePartyInfo->MemberCount; ++k)
        orders.push_back({GamePartyInfo->GetMember(k)->ID, GamePartyInfo->GetMember(k)->GetBattleFootY(), 1});
    std::stable_sort(orders.begin(), orders.end(), CompareOrders);
    auto unitOf = [](const TOrder& o) -> TQengUnitItem& {
        return o.Kind == 0 ? static_cast<TQengUnitItem&>(*BattleMonsters->GetItem(o.Index))
                           : *GamePlayer->GetActor(o.Index);
    };
    for (const TOrder& o : orders) {
        if (o.Kind == 0)
            BattleMonsters->GetItem(o.Index)->Draw(board, shakeX, shakeY);
        else if (TQengPlayerItem* actor = GamePlayer->GetActor(o.Index))
            actor->Draw(board, shakeX, shakeY);
    }

    // Draws one side's running animation. Target -1 means every listed unit of that kind and -2
    // none, though PositionKind 1 is drawn once at a fixed place whatever the target. Hidden
    // enemies are not in orders and so get no picture.
    auto drawSide = [&](TQenAnimationGraphic* graphic, bool playing, int32_t id, int32_t target, int32_t ticks, int32_t kind) {
        if (!graphic || !playing || id <= 0 || target < -2 || !graphic->Animation)
            return;
        // Each animation frame lasts two ticks: ticks 6 and 7 both show frame 3.
        const int32_t frame = ticks / 2;
        const bool large = graphic->Animation->LargeCells;
        if (graphic->Animation->PositionKind == 1) {
            graphic->DrawFrame(board, 160, 80, frame, large);
            return;
        }
        for (const TOrder& o : orders) {
            if (o.Kind != kind)
                continue;
            TQengUnitItem& unit = unitOf(o);
            const int32_t position = kind == 0 ? o.Index : PartyPositionOf(o.Index);
            if (target != -1 && target != position)
                continue;
            if (kind == 1)
                static_cast<TQengPlayerItem&>(unit).DrawAnimationOnSelf(board, *graphic, frame);
            else
                graphic->DrawFrame(board, unit.X + shakeX, unit.Y + shakeY, frame, large);
        }
    };
    drawSide(BattleMonsters->AnimationGraphic.get(), BattleMonsters->Playing, BattleMonsters->AnimationId,
        BattleMonsters->AnimationTarget, BattleMonsters->AnimationTicks, 0);
    drawSide(GamePlayer->AnimationGraphic.get(), GamePlayer->Playing, GamePlayer->AnimationId,
        GamePlayer->AnimationTarget, GamePlayer->AnimationTicks, 1);
    // A separate pass after both animations, so that neither they nor a unit in front hides the
    // popups.
    for (const TOrder& o : orders)
        unitOf(o).DrawPopup(board, shakeX, shakeY);
    GameScreen->DrawWeather(board);

    StatusWindow->Draw();
    PartyCommandWindow->Draw();
    SkillWindow->Draw();
    ItemWindow->Draw();
    AllyTargetWindow->Draw();
    EnemyTargetWindow->Draw();
    // The range test guards GetMember, as the cursor may be on no member. In layout 2 the command
    // window is left out for a member on auto battle.
    const bool autoUnderCursor = StatusWindow->CursorIndex >= 0
        && StatusWindow->CursorIndex < GamePartyInfo->MemberCount
        && GamePartyInfo->GetMember(StatusWindow->CursorIndex)->AutoBattleNow;
    if (!(Layout() == 2 && autoUnderCursor))
        ActorCommandWindow->Draw();
    // The band gives way while the target's conditions are shown.
    if (!(TargetChoosing && EnemyTargetWindow->HasConditions()))
        MessageBand->Draw();
    MessageWindow->Draw();
    if (TargetChoosing) {
        EnemyTargetWindow->DrawConditions();
        // A negative index means no enemy is selected. The cursor sits at the right edge of the
        // picture: X 100 and width 48 give 124; without a picture it sits at X itself.
        const int32_t selected = EnemyTargetWindow->GetSelectedEnemy();
        if (selected >= 0) {
            const TQengMonsterItem& enemy = *BattleMonsters->GetItem(selected);
            TargetCursorX = enemy.X + (enemy.Picture ? enemy.Picture->Width / 2 : 0);
            TargetCursorY = enemy.Y;
            SystemGraphic->DrawTargetCursor(TargetCursorX, TargetCursorY, EnemyTargetWindow->FrameCounter);
        }
    }
    // Each timer needs both flags, one for running in battle and one for being shown; the first is
    // drawn on the left, the second on the right.
    if (GamePartyInfo->Timer1InBattle && GamePartyInfo->Timer1Shown)
        SystemGraphic->DrawTimer(4, 140, GamePartyInfo->Timer1Frames);
    if (GamePartyInfo->Timer2InBattle && GamePartyInfo->Timer2Shown)
        SystemGraphic->DrawTimer(276, 140, GamePartyInfo->Timer2Frames);
    // Last, so the frame lies over everything else.
    if (DbSystem->ShowFrame == 1)
        SystemGraphic->DrawFrameOverlay();
}
