// The run-time system state of a game in play: the scene code and frame counter, the
// switches and variables, the message options and the face, the music that plays and the
// music remembered, the game's overrides of the database's system music, sounds,
// transitions and system graphic, the permissions and the save count. All background
// music and sound effects of the game are played through it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "data/QD_System.h"
#include "graphics/GR_System.h"
#include "graphics/TesselSheet.h"

class TQengSystem : public TCatalogBaseItem {
public:
    // Switch and variable ids above these are never stored (they read 0), so that a
    // damaged game cannot make the arrays grow without bound.
    static constexpr int32_t MaxSwitchId = 1000000;
    static constexpr int32_t MaxVariableId = 1000000;
    // The transitions in database order.
    enum { trTeleportErase, trTeleportShow, trBattleStartErase, trBattleStartShow, trBattleEndErase, trBattleEndShow };
    static constexpr int TransitionCount = 6;
    // A transition override that stands for the database's value.
    static constexpr uint8_t DatabaseTransition = 255;
    static constexpr int32_t FaceSize = 48;

    TQengSystem();

    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    // A new game; applies the database's system graphic and preloads the interface sounds.
    void Clear() override;
    void LoadFromStream(TMemoryStream& stream) override;

    // Switches and variables, id 1 first; outside the stored range they read 0.
    uint8_t GetSwitch(int32_t id) const;
    void SetSwitch(int32_t id, uint8_t value);
    int32_t GetVariable(int32_t id) const;
    void SetVariable(int32_t id, int32_t value);
    void ResizeSwitches(int32_t count);
    void ResizeVariables(int32_t count);

    // Starts the music unless it is the one playing already (same name, not stopped since),
    // and in any case applies its volume, tempo and balance.
    void PlayBgm(const TQenMusic& music, bool force);
    void FadeOutBgm(int32_t ms);
    void StopBgm();
    void PlaySound(const TQenSound& sound);
    static std::string GetMusicFilePath(const std::string& name);
    static std::string GetSoundFilePath(const std::string& name);
    // Loads the files of the cursor, decision, cancel and buzzer sounds in effect.
    void PreloadInterfaceSounds();

    // System music and sounds: the game's override when its name is set, else the
    // database's. A setter keeps an override only while it differs from the database.
    const TQenMusic& GetTitleBgm() const { return GetSystemMusic(TQenSystem::musTitle); }
    const TQenMusic& GetBattleBgm() const { return GetSystemMusic(TQenSystem::musBattle); }
    const TQenMusic& GetVictoryMe() const { return GetSystemMusic(TQenSystem::musVictory); }
    const TQenMusic& GetInnMe() const { return GetSystemMusic(TQenSystem::musInn); }
    const TQenMusic& GetVehicle1Bgm() const { return GetSystemMusic(TQenSystem::musBoat); }
    const TQenMusic& GetVehicle2Bgm() const { return GetSystemMusic(TQenSystem::musShip); }
    const TQenMusic& GetVehicle3Bgm() const { return GetSystemMusic(TQenSystem::musAirship); }
    const TQenMusic& GetGameOverMe() const { return GetSystemMusic(TQenSystem::musGameOver); }
    void SetBattleBgm(const TQenMusic& music) { SetSystemMusic(TQenSystem::musBattle, music); }
    void SetVictoryMe(const TQenMusic& music) { SetSystemMusic(TQenSystem::musVictory, music); }
    void SetInnMe(const TQenMusic& music) { SetSystemMusic(TQenSystem::musInn, music); }
    void SetVehicle1Bgm(const TQenMusic& music) { SetSystemMusic(TQenSystem::musBoat, music); }
    void SetVehicle2Bgm(const TQenMusic& music) { SetSystemMusic(TQenSystem::musShip, music); }
    void SetVehicle3Bgm(const TQenMusic& music) { SetSystemMusic(TQenSystem::musAirship, music); }
    void SetGameOverMe(const TQenMusic& music) { SetSystemMusic(TQenSystem::musGameOver, music); }

    const TQenSound& GetCursorSe() const { return GetSystemSound(TQenSystem::sndCursor); }
    const TQenSound& GetDecisionSe() const { return GetSystemSound(TQenSystem::sndDecision); }
    const TQenSound& GetCancelSe() const { return GetSystemSound(TQenSystem::sndCancel); }
    const TQenSound& GetBuzzerSe() const { return GetSystemSound(TQenSystem::sndBuzzer); }
    const TQenSound& GetBattleStartSe() const { return GetSystemSound(TQenSystem::sndBattleStart); }
    const TQenSound& GetEscapeSe() const { return GetSystemSound(TQenSystem::sndEscape); }
    const TQenSound& GetEnemyAttackSe() const { return GetSystemSound(TQenSystem::sndEnemyAttack); }
    const TQenSound& GetEnemyDamagedSe() const { return GetSystemSound(TQenSystem::sndEnemyDamaged); }
    const TQenSound& GetAllyDamagedSe() const { return GetSystemSound(TQenSystem::sndAllyDamaged); }
    const TQenSound& GetEvasionSe() const { return GetSystemSound(TQenSystem::sndEvasion); }
    const TQenSound& GetEnemyDefeatedSe() const { return GetSystemSound(TQenSystem::sndEnemyDefeated); }
    const TQenSound& GetItemUseSe() const { return GetSystemSound(TQenSystem::sndItemUse); }
    void SetCursorSe(const TQenSound& sound) { SetSystemSound(TQenSystem::sndCursor, sound); }
    void SetDecisionSe(const TQenSound& sound) { SetSystemSound(TQenSystem::sndDecision, sound); }
    void SetCancelSe(const TQenSound& sound) { SetSystemSound(TQenSystem::sndCancel, sound); }
    void SetBuzzerSe(const TQenSound& sound) { SetSystemSound(TQenSystem::sndBuzzer, sound); }
    void SetBattleStartSe(const TQenSound& sound) { SetSystemSound(TQenSystem::sndBattleStart, sound); }
    void SetEscapeSe(const TQenSound& sound) { SetSystemSound(TQenSystem::sndEscape, sound); }
    void SetEnemyAttackSe(const TQenSound& sound) { SetSystemSound(TQenSystem::sndEnemyAttack, sound); }
    void SetEnemyDamagedSe(const TQenSound& sound) { SetSystemSound(TQenSystem::sndEnemyDamaged, sound); }
    void SetAllyDamagedSe(const TQenSound& sound) { SetSystemSound(TQenSystem::sndAllyDamaged, sound); }
    void SetEvasionSe(const TQenSound& sound) { SetSystemSound(TQenSystem::sndEvasion, sound); }
    void SetEnemyDefeatedSe(const TQenSound& sound) { SetSystemSound(TQenSystem::sndEnemyDefeated, sound); }
    void SetItemUseSe(const TQenSound& sound) { SetSystemSound(TQenSystem::sndItemUse, sound); }

    // Transitions 0..20: the override unless it is 255, else the database's.
    uint8_t GetTeleportEraseTransition() const { return GetTransition(trTeleportErase); }
    uint8_t GetTeleportShowTransition() const { return GetTransition(trTeleportShow); }
    uint8_t GetBattleStartEraseTransition() const { return GetTransition(trBattleStartErase); }
    uint8_t GetBattleStartShowTransition() const { return GetTransition(trBattleStartShow); }
    uint8_t GetBattleEndEraseTransition() const { return GetTransition(trBattleEndErase); }
    uint8_t GetBattleEndShowTransition() const { return GetTransition(trBattleEndShow); }
    void SetTeleportEraseTransition(uint8_t value) { SetTransition(trTeleportErase, value); }
    void SetTeleportShowTransition(uint8_t value) { SetTransition(trTeleportShow, value); }
    void SetBattleStartEraseTransition(uint8_t value) { SetTransition(trBattleStartErase, value); }
    void SetBattleStartShowTransition(uint8_t value) { SetTransition(trBattleStartShow, value); }
    void SetBattleEndEraseTransition(uint8_t value) { SetTransition(trBattleEndErase, value); }
    void SetBattleEndShowTransition(uint8_t value) { SetTransition(trBattleEndShow, value); }

    // By database index (TQenSystem::mus*, snd*, trTeleportErase...). Outside the range a
    // setter does nothing and a getter answers silence, or transition 0.
    const TQenMusic& GetSystemMusic(int index) const;
    void SetSystemMusic(int index, const TQenMusic& music);
    const TQenSound& GetSystemSound(int index) const;
    void SetSystemSound(int index, const TQenSound& sound);
    uint8_t GetTransition(int index) const;
    void SetTransition(int index, uint8_t value);

    // The system graphic in effect: the game's override while its name is set.
    std::string GetSystemGraphicName() const;
    int32_t GetWallpaperStyle() const;
    int32_t GetFontIndex() const;
    std::string GetSystem2GraphicName() const;
    void SetSystemGraphic(const std::string& name, int32_t wallpaperStyle, int32_t font);
    // Loads the face cell into the face sheet, or clears it when there is no face name;
    // a face file that cannot be read raises.
    void LoadFaceGraphic();
    // Loads cell index (four a row) of a face-set picture into the 48x48 sheet; a cell
    // outside the picture leaves its part of the sheet empty, a picture that cannot be
    // read leaves the sheet cleared.
    static void LoadFaceCell(TTesselSheet& sheet, const std::string& name, int32_t index, bool raiseErrors = false);
    bool IsFaceShown() const { return !FaceName.empty() && MessageFromEvent; }

    // 0 field, 1 menu, 2 battle, 3 shop, 4 name entry, 5 save/load, 6 title, 7 game over,
    // 8 debug.
    uint8_t SceneCode = 0;
    // Frames since the game began.
    int32_t FrameCount = 0;
    std::string SystemNameOverride;
    int32_t WallpaperStyleOverride = 0;  // 0 stretch, other values tile
    int32_t FontOverride = 0;
    TQenSystemGraphic Graphic;
    int32_t SwitchCount = 0;
    THeapBlock Switches;  // one byte a switch, 0 off, 1 on
    int32_t VariableCount = 0;
    THeapBlock Variables;  // four bytes a variable, little-endian
    int32_t MessageStyle = 0;     // 0 normal window, 1 transparent
    int32_t MessagePosition = 2;  // 0 top, 1 middle, 2 bottom
    bool MessageAutoPlace = true;
    bool EventsMoveDuringMessages = false;
    std::string FaceName;
    int32_t FaceIndex = 0;  // four cells a row
    int32_t FaceRight = 0;  // non-zero: the face stands at the right of the window
    bool FaceMirrored = false;
    TTesselSheet FaceSheet;
    // An event script opened the message window; the face shows only then.
    bool MessageFromEvent = false;
    // Stopped or faded out since it was last played.
    bool MusicStopped = false;
    TQenMusic CurrentMusic;
    TQenMusic MusicBeforeVehicle;
    TQenMusic MusicBeforeBattle;
    TQenMusic MemorisedMusic;
    // By database index; an empty name stands for the database's value.
    std::array<TQenMusic, TQenSystem::MusicCount> MusicOverrides;
    std::array<TQenSound, TQenSystem::SoundCount> SoundOverrides;
    std::array<uint8_t, TransitionCount> TransitionOverrides{};
    bool TeleportAllowed = true;
    bool EscapeAllowed = true;
    bool SaveAllowed = true;
    bool MainMenuAllowed = true;
    // The backdrop the map tree gives the current map; empty: the terrain's.
    std::string BattleBackground;
    int32_t SaveCount = 0;
    int32_t LastSaveSlot = 1;
    // Battle time gauges wait while a command is chosen.
    bool WaitMode = false;
    // The terrain given with the battle background; not saved.
    int32_t BattleBackgroundTerrain = 0;

private:
    void ApplySystemGraphic();
    // Counts that agree with the blocks after a load.
    void TrimCounts();
};

extern TQengSystem* GameSystem;

// The scene codes, in dispatch order, as SceneCode holds them.
enum : uint8_t {
    scField = 0, scMenu, scBattle, scShop, scName, scSaveFile, scTitle, scGameOver, scDebug, scSceneCount
};

// The first command-line word: "TestPlay" (test keys, no opening logo) or "BattleTest".
extern bool TestPlayMode;
extern bool BattleTestMode;
