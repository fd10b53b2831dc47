// The run-time state of the current map: loading it into play, its events, the scroll
// position, the passability of a cell and the game's overrides of the map file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "data/Catalog.h"

class TQengCharacter;
class TQengEvent;
class TQenChipSetItem;
class TQenChipSetGraphic;
class TQenCharSetGraphic;

class TQengMap : public TCatalogBaseItem {
public:
    static constexpr int32_t ScreenUnitsX = 5120;  // 20 cells
    static constexpr int32_t ScreenUnitsY = 3840;  // 15 cells
    static constexpr int32_t CameraX = 2304;
    static constexpr int32_t CameraY = 1792;

    TQengMap();
    ~TQengMap() override;
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    void LoadFromStream(TMemoryStream& stream) override;

    // The map file's values.
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    bool IsHorzLoop() const;
    bool IsVertLoop() const;
    TQenChipSetGraphic* GetChipSetGraphic() const;
    TQenCharSetGraphic* GetCharSetCache() const;

    bool IsValidCell(int32_t x, int32_t y) const;
    int32_t WrapX(int32_t x) const;
    int32_t WrapY(int32_t y) const;
    int32_t GetLowerTile(int32_t x, int32_t y) const;
    int32_t GetUpperTile(int32_t x, int32_t y) const;
    void ReplaceTile(int32_t layer, int32_t oldIndex, int32_t newIndex);
    int32_t FindEventAt(int32_t x, int32_t y) const;
    int32_t GetEventTileAt(int32_t x, int32_t y, int32_t excludeId) const;
    bool IsPassable(int32_t x, int32_t y, int32_t directionBit, int32_t excludeId) const;
    int32_t GetCharacterCount() const;
    TQengCharacter* GetCharacter(int32_t index) const;
    // 10001 the party, 10002..10004 the boat, ship and airship, else the map event with that
    // id (a missing one raises the event error).
    TQengCharacter* FindCharacter(int32_t id) const;

    void SetScrollX(int32_t value);
    void SetScrollY(int32_t value);
    bool ScrollDown(int32_t d);
    bool ScrollUp(int32_t d);
    bool ScrollLeft(int32_t d);
    bool ScrollRight(int32_t d);

    int32_t GetEncounterSteps() const;
    void SetEncounterSteps(int32_t value) { EncounterStepsOverride = value; }
    int32_t GetChipSetId() const;
    void SetChipSet(int32_t id);

    bool HasPanorama() const;
    std::string GetPanoramaName() const;
    bool GetPanoramaHorzLoop() const;
    bool GetPanoramaVertLoop() const;
    bool GetPanoramaHorzAutoScroll() const;
    int32_t GetPanoramaHorzSpeed() const;
    bool GetPanoramaVertAutoScroll() const;
    int32_t GetPanoramaVertSpeed() const;
    void SetPanoramaHorzLoop(bool value) { PanoramaHorzLoop = value; }
    void SetPanoramaVertLoop(bool value) { PanoramaVertLoop = value; }
    void SetPanoramaHorzAutoScroll(bool value) { PanoramaHorzAutoScroll = value; }
    void SetPanoramaHorzSpeed(int32_t value) { PanoramaHorzSpeed = value; }
    void SetPanoramaVertAutoScroll(bool value) { PanoramaVertAutoScroll = value; }
    void SetPanoramaVertSpeed(int32_t value) { PanoramaVertSpeed = value; }
    void SetPanoramaName(const std::string& name);

    // Loads the party's map into play.
    void Load(bool reset);
    // The chip set record of the map's chip set id (none when the database lacks it).
    void TakeChipSet();

    int32_t ScrollX = 0;
    int32_t ScrollY = 0;
    int32_t EncounterStepsOverride = -1;
    int32_t ChipSetOverride = 0;
    const TQenChipSetItem* ChipSet = nullptr;
    std::unique_ptr<TQengEvent> Events;
    std::array<uint8_t, 144> LowerSubstitution{};
    std::array<uint8_t, 144> UpperSubstitution{};
    std::string PanoramaNameOverride;
    bool PanoramaHorzLoop = false;
    bool PanoramaVertLoop = false;
    bool PanoramaHorzAutoScroll = false;
    int32_t PanoramaHorzSpeed = 0;
    bool PanoramaVertAutoScroll = false;
    int32_t PanoramaVertSpeed = 0;

private:
    // 0 the party, 1..3 the vehicles on the party's map; null when absent.
    TQengCharacter* OtherCharacter(int32_t which) const;
    bool ScrollBy(int32_t dx, int32_t dy, int32_t direction, int32_t d);
    void ApplyPanorama(bool loadPicture) const;
};

extern TQengMap* GameMap;
// The map interpreter runs a script.
bool MapScriptRunning();
// The saved states of the map (its events, the map interpreter and the events' own
// interpreters) belong to the map file now loaded: the party saved the same save counter.
bool SavedMapStateIsCurrent();
