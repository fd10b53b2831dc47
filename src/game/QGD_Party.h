// The player character on the map: steered by the direction and decision input, it walks,
// starts the events it touches or faces, counts steps with the terrain's damage, rolls
// random encounters, boards and leaves vehicles, keeps the camera on itself and performs
// map transfers with the map tree's music, permissions and battle background.
#pragma once

#include <cstdint>

#include "game/QGD_Character.h"

class TQengShip;

class TQengParty : public TQengCharacter {
public:
    static constexpr int32_t CameraX = 2304;
    static constexpr int32_t CameraY = 1792;
    static constexpr int32_t CounterFlag = 0x40;
    static constexpr std::array<int32_t, 6> PanBySpeed{4, 8, 16, 32, 64, 128};

    TQengParty();
    ~TQengParty() override;
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    void LoadFromStream(TMemoryStream& stream) override;
    void SaveToStream(TMemoryStream& stream) const override;

    bool CollidesWith(const TQengCharacter& other, bool blocking) const override;
    bool CanMove(int32_t x, int32_t y, int32_t nx, int32_t ny) override;
    void Step(int32_t direction) override;
    void Advance(int32_t amount) override;
    void DecideMove() override;
    void SetGraphic(const std::string& name, int32_t index) override;
    void SetPosition(int32_t mapId, int32_t x, int32_t y) override;
    void Update() override;
    void Draw(TTesselBoard& board) override;

    void ResetPattern();
    void RefreshGraphic();
    bool ToggleVehicle();
    void LeaveVehicle();
    bool TouchEventsHere(int32_t trigger, bool byKey);
    bool TouchEventsInFront(int32_t trigger, bool byKey);
    void CheckEncounter();
    void StartEncounter();
    bool CanLandAirship() const;
    bool UpdateAirshipAltitude();

    // Camera: pan by cells in a direction (0 up, 1 right, 2 down, 3 left) at speed 1..6,
    // back to the party, frames left of the pan; offset and target set together.
    void ScrollScreen(int32_t direction, int32_t cells, int32_t speed);
    void ReturnScroll(int32_t speed);
    int32_t GetScrollFramesLeft() const;
    void SetCameraX(int32_t value);
    void SetCameraY(int32_t value);
    // Both offsets back to the party's cell 9, 7 of the screen (the map load).
    void ResetCamera();

    // Boarding or leaving a vehicle, or the airship rising or coming down: the map
    // interpreter waits.
    bool IsBusy() const;
    // Aboard vehicle 0 boat, 1 ship, 2 airship.
    bool IsAboard(int32_t vehicle) const { return Aboard && VehicleKind == vehicle + 1; }
    bool IsFlying() const { return Flying; }

    // The chance of an encounter on one step: counter C after the step, encounter steps S,
    // the terrain's rate in per cent.
    static double EncounterChance(int32_t counter, int32_t steps, int32_t rate);

    bool Boarding = false;
    bool Aboard = false;
    int32_t VehicleKind = 0;  // 0 none, 1 boat, 2 ship, 3 airship
    bool Leaving = false;
    int32_t WalkingSpeed = 4;
    bool MenuRequested = false;
    bool CameraFollows = true;
    int32_t CameraOffsetX = CameraX;
    int32_t CameraOffsetY = CameraY;
    int32_t CameraTargetX = CameraX;
    int32_t CameraTargetY = CameraY;
    int32_t PanSpeed = 16;
    int32_t EncounterCounter = 0;
    bool EncounterPending = false;
    // Copied from the map file and the database when the game is saved.
    mutable int32_t MapSaveCounter = 0;
    mutable int32_t DatabaseSaveCounter = 0;

private:
    // The vehicle of the current kind (null on foot or while the vehicle does not exist).
    TQengShip* CurrentVehicle() const;
    // Start requests for the active events with a page on a cell, on layer 1 or not.
    bool StartEventsAt(int32_t x, int32_t y, bool layerOne, int32_t trigger, bool byKey);
    void ApplyMapTree();
    void PanCamera();
    void PlayMusicBeforeVehicle();
};

extern TQengParty* GameParty;
