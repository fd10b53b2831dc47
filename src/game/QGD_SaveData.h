// Owner of every run-time game-state object, and the save files' slot summaries.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "data/Catalog.h"
#include "game/QGD_System.h"
#include "game/QGD_Teleport.h"

class TQengPlayer;
class TQengPartyInfo;
class TQengMonster;
class TQengPanorama;
class TQengPicture;
class TQengScreen;
class TQengParty;
class TQengMap;
class TQengScripter;
class TQengBattleScripter;
class TQengCommonEvent;
class TQengShip;

// The summary of a save slot that the title and the save/load scene show.
class TQengSaveHeader : public TCatalogBaseItem {
public:
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    // Clears, then takes the summary of the game in play: now, the leader's name, level and
    // HP, the faces of the party's four positions.
    void Fill();
    // Position 0..3; empty and 0 outside.
    std::string GetFaceName(int32_t position) const;
    int32_t GetFaceIndex(int32_t position) const;

    // Days since 30 December 1899, the time of day as the fraction.
    double SaveTime = 0;
    std::string LeaderName;
    int32_t LeaderLevel = 0;
    int32_t LeaderHp = 0;
    std::array<std::string, 4> FaceNames;
    std::array<int32_t, 4> FaceIndices{};
};

// The object behind a chunk of a save file: a record or a list. A chunk whose part is not
// connected has neither: it is written as an empty record and skipped on reading.
struct TQengSaveChunk {
    int32_t Id;
    TCatalogBaseItem* Record;
    TCatalog* List;
};

class TQengSaveData {
public:
    static constexpr int32_t SlotCount = 15;
    static constexpr int32_t FirstChunk = 100;
    static constexpr int32_t ChunkCount = 15;

    // Creates the game-state objects and publishes their global references.
    TQengSaveData();
    ~TQengSaveData();
    TQengSaveData(const TQengSaveData&) = delete;
    TQengSaveData& operator=(const TQengSaveData&) = delete;

    // The state of a fresh game.
    void Reset();
    // A fresh game with the party at the map tree's start position.
    void NewGame();
    // The file of a slot (1..15), its folder created when missing.
    static std::string GetSaveFileName(int32_t slot);
    // Reads only the slot's summary into Header; false when there is no file or it cannot
    // be read.
    bool ReadSaveHeader(int32_t slot);
    // The slot holds a game: its summary reads and has a save time.
    bool SlotInUse(int32_t slot);

    // Writes the game in play into the slot's file; raises EWriteError and leaves the
    // slot's earlier file whole when it cannot be written.
    void SaveGame(int32_t slot);
    void SaveToFile(const std::string& path);
    // Reads the slot's game into play; false when the slot has no file. A file that
    // cannot be read or is damaged raises, with the game in play as it was before.
    bool LoadGame(int32_t slot);
    void LoadFromFile(const std::string& path);
    void WriteToStream(TMemoryStream& stream);
    // In header-only mode only chunk 100 is read; answers whether it was there.
    bool ReadFromStream(TMemoryStream& stream);
    // The chunks 100 to 114 in file order.
    std::array<TQengSaveChunk, ChunkCount> Chunks();

    TQengSaveHeader Header;
    bool HeaderOnly = false;

private:
    std::unique_ptr<TQengSystem> System;
    std::unique_ptr<TQengTeleport> Teleport;
    std::unique_ptr<TQengShip> Boat;
    std::unique_ptr<TQengShip> Ship;
    std::unique_ptr<TQengShip> Airship;
    std::unique_ptr<TQengPlayer> Player;
    std::unique_ptr<TQengPartyInfo> PartyInfo;
    std::unique_ptr<TQengMonster> Monsters;
    std::unique_ptr<TQengPanorama> Panorama;
    std::unique_ptr<TQengPicture> Picture;
    std::unique_ptr<TQengScreen> Screen;
    std::unique_ptr<TQengParty> Party;
    std::unique_ptr<TQengMap> Map;
    std::unique_ptr<TQengScripter> MapScript;
    std::unique_ptr<TQengCommonEvent> CommonEvents;
    std::unique_ptr<TQengBattleScripter> BattleScript;
};

extern TQengSaveData* GameSaveData;
