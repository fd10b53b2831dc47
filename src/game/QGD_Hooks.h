// Narrow links from the battlers and the party to the parts of the game they call that
// live elsewhere (the battle scene's set-up, the message pool, switches, the map's
// event pages, the screen and the map-side permissions). Unset links answer neutrally.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

class TQengAnimationTarget;
class TQengMonster;
class TQengEventItem;
class TTesselColorControl;

struct TQengGameHooks {
    // The battle scene's Condition: 0 normal, 1 initiative, 2 back attack, 3 surround,
    // 4 pincer.
    std::function<int32_t()> BattleCondition;
    // The battle scene's Formation, TerrainId and FirstStrike set-up values.
    std::function<int32_t()> BattleFormation;
    std::function<int32_t()> BattleTerrain;
    std::function<bool()> BattleFirstStrike;
    // The battle event interpreter is waiting or running a page.
    std::function<bool()> BattleEventActive;
    // A switch of the system state.
    std::function<bool(int32_t)> GetSwitch;
    // Queues a line into the message pool.
    std::function<void(const std::string&)> AddMessageLine;
    // Refreshes the pages of every map event.
    std::function<void()> RefreshEventPages;
    // Starts a screen flash (red, green, blue, intensity, frames).
    std::function<void(int32_t, int32_t, int32_t, int32_t, int32_t)> FlashScreen;
    // In the menu: a teleport skill has somewhere to go (allowed, a target besides the
    // escape entry, the party not flying); an escape skill likewise.
    std::function<bool()> CanTeleportNow;
    std::function<bool()> CanEscapeNow;
    // The party character's graphic follows the leader.
    std::function<void()> RefreshPartyGraphic;
    // One tick of the battle animation playing on the enemy side (its flashes, shakes and
    // sounds); answers whether it goes on.
    std::function<bool(TQengMonster&)> EnemyAnimationStep;
    // Puts the screen's current tint and flash into a picture's tone control.
    std::function<void(TTesselColorControl&)> ApplyScreenTone;
    // The system's enemy-attack sound.
    std::function<void()> PlayEnemyAttackSound;
    // A save slot (1 to 15) holds a game: its header reads and its time stamp is above 0.
    std::function<bool(int32_t)> SaveSlotInUse;
    // The field's transfer of the party (map, x, y, direction), requested and performed.
    std::function<void(int32_t, int32_t, int32_t, int32_t)> TransferParty;
    // The save/load scene's mode: true saves, false loads.
    std::function<void(bool)> SetSaveMode;
    // The party character's screen y (the message window's automatic placement).
    std::function<int32_t()> PlayerScreenY;
    // An actor's list of items usable in battle: its length, and the item id and count at
    // a position.
    std::function<int32_t(int32_t)> BattleItemCount;
    std::function<std::pair<int32_t, int32_t>(int32_t, int32_t)> BattleItemAt;
    // The run-time map's scroll in 1/16 pixel.
    std::function<int32_t()> MapScrollX;
    std::function<int32_t()> MapScrollY;
    // The map character an animation plays on: 10001 the party, 10002..10004 the
    // vehicles, else the map event with that id (raising the missing-event error).
    std::function<TQengAnimationTarget*(int32_t)> FindAnimationTarget;
    // The map interpreter runs a script.
    std::function<bool()> MapScriptRunning;
    // A parallel map event's own interpreter: started with its page's script when idle,
    // then one frame of it.
    std::function<void(TQengEventItem&)> RunParallelEvent;
    // A map event changed page: its own interpreter is cleared.
    std::function<void(TQengEventItem&)> ResetEventScripter;
    // The save counter of the map the party stood on when the game was saved.
    std::function<int32_t()> PartyMapSaveCount;
    // The map scrolled by d (direction 2, 4, 6 or 8): the panorama, the pictures and the
    // screen effects follow.
    std::function<void(int32_t, int32_t)> FollowMapScroll;
    // The panorama takes the map's parameters again, loading its picture when asked.
    std::function<void(bool)> ApplyPanorama;
    // The party's camera offsets go back to the centre of the screen.
    std::function<void()> ResetPartyCamera;
    // The screen shake's offsets in pixels.
    std::function<void(int32_t&, int32_t&)> ScreenShake;
};

TQengGameHooks& GameHooks();
