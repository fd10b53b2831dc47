// The system record: the game-wide settings made in the editor, and the music and sound
// references every record that plays audio uses.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "data/Catalog.h"
#include "data/HeapBlocks.h"

// A music file reference; the name "(OFF)" means silence.
class TQenMusic : public TCatalogBaseItem {
public:
    TQenMusic() { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    // A direct field copy, only from another music.
    void Assign(const TCatalogBaseItem& source) override;
    bool Equals(const TQenMusic& other) const;

    std::string Name;
    int32_t Fade = 0;  // fade-in time in ms
    int32_t Volume = 100;
    int32_t Tempo = 100;
    int32_t Balance = 50;
};

// A sound file reference; it has no fade (no chunk 2).
class TQenSound : public TCatalogBaseItem {
public:
    TQenSound() { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    // A direct field copy, only from another sound.
    void Assign(const TCatalogBaseItem& source) override;
    bool Equals(const TQenSound& other) const;

    std::string Name;
    int32_t Volume = 100;
    int32_t Tempo = 100;
    int32_t Balance = 50;
};

// One battler of the battle-test party, keyed by its position.
class TQenTestPlayerItem : public TCatalogItem {
public:
    explicit TQenTestPlayerItem(int32_t id) : TCatalogItem(id) { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    void LoadFromStream(TMemoryStream& stream) override;
    // Slot 0 weapon, 1 shield, 2 armour, 3 helmet, 4 accessory; 0 outside.
    int32_t GetEquipment(int32_t slot) const;

    int32_t ActorID = 1;
    int32_t Level = 1;
    // The five item ids, 16 bits each. Chunk 11+k stores slot k in its low half and
    // slot k+1 in its high half (for the accessory, 16 bits that belong to no slot).
    std::array<uint16_t, 5> Equipment{};

private:
    std::array<int32_t, 5> Chunk{};  // the 32-bit chunk values being read or written
    uint8_t ChunksRead = 0;          // bit k: chunk 11+k was present
};

class TQenTestPlayer : public TCatalogOf<TQenTestPlayerItem> {};

class TQenSystem : public TCatalogBaseItem {
public:
    static constexpr int MusicCount = 8;
    static constexpr int SoundCount = 12;
    // The music records in chunk order 31..38.
    enum { musTitle, musBattle, musVictory, musInn, musBoat, musShip, musAirship, musGameOver };
    // The sound records in chunk order 41..52.
    enum {
        sndCursor, sndDecision, sndCancel, sndBuzzer, sndBattleStart, sndEscape, sndEnemyAttack,
        sndEnemyDamaged, sndAllyDamaged, sndEvasion, sndEnemyDefeated, sndItemUse
    };

    TQenSystem();
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    // Raises the save counter by one, then writes.
    void SaveToStream(TMemoryStream& stream) const override;

    // The actor id at position index of the initial party, 0 outside.
    int32_t GetInitialPartyActor(int32_t index) const;
    // The main-menu command code at position index, 0 outside.
    int32_t GetMenuCommand(int32_t index) const;
    // The counts, limited to what their blocks hold.
    int32_t InitialPartyLength() const;
    int32_t MenuCommandLength() const;

    TQenMusic& GetMusic(int index) { return *Musics[static_cast<size_t>(index)]; }
    const TQenMusic& GetMusic(int index) const { return *Musics[static_cast<size_t>(index)]; }
    TQenSound& GetSound(int index) { return *Sounds[static_cast<size_t>(index)]; }
    const TQenSound& GetSound(int index) const { return *Sounds[static_cast<size_t>(index)]; }
    TQenMusic& TitleMusic() { return GetMusic(musTitle); }
    TQenMusic& BattleMusic() { return GetMusic(musBattle); }
    TQenSound& CursorSound() { return GetSound(sndCursor); }
    TQenSound& DecisionSound() { return GetSound(sndDecision); }
    TQenSound& CancelSound() { return GetSound(sndCancel); }
    TQenSound& BuzzerSound() { return GetSound(sndBuzzer); }

    // Sets the initial party (actor ids) and the main-menu commands, count and block.
    void SetInitialParty(const std::vector<int32_t>& actors);
    void SetMenuCommands(const std::vector<int32_t>& commands);

    std::string BoatName;
    int32_t BoatIndex = 0;
    std::string ShipName;
    int32_t ShipIndex = 0;
    std::string AirshipName;
    int32_t AirshipIndex = 0;
    std::string TitleName;
    std::string GameOverName;
    std::string SystemName;
    int32_t InitialPartyCount = 1;
    THeapBlock InitialParty;  // unsigned 16-bit actor ids
    std::array<std::unique_ptr<TQenMusic>, MusicCount> Musics;
    std::array<std::unique_ptr<TQenSound>, SoundCount> Sounds;
    // Transitions 0..20: teleport erase and show, battle start erase and show,
    // battle end erase and show.
    std::array<uint8_t, 6> Transitions{};
    int32_t WallpaperStyle = 0;  // 0 stretched, other values tiled
    int32_t FontIndex = 0;
    int32_t Unknown81 = 1;
    uint8_t Unknown82 = 1;
    std::string BattleTestBackdrop;
    std::unique_ptr<TQenTestPlayer> TestParty;
    mutable int32_t SaveCount = 0;
    int32_t Unknown10 = 2000;
    int32_t MenuCommandCount = 1;
    THeapBlock MenuCommands;  // unsigned 16-bit command codes
    std::string System2Name;
    std::string FrameName;
    int32_t ShowFrame = 0;
    bool MirrorAnimations = false;
    int32_t PermissionsByClass = 0;
    int32_t Unknown95 = 0;
    int32_t Unknown96 = 0;
    int32_t Unknown98 = 0;
    int32_t Unknown94 = 1;
};
