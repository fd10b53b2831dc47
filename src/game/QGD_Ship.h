// The three vehicles: the boat, the ship and the airship. Each stands parked on its map
// until the party boards it and then follows the party; the terrain decides where it may
// go, and the airship in the air is drawn raised above its shadow.
#pragma once

#include <cstdint>
#include <string>

#include "game/QGD_Character.h"

class TQengShip : public TQengCharacter {
public:
    enum : int32_t { vkBoat = 1, vkShip = 2, vkAirship = 3 };
    // The climb and descent counters run from this down to 0.
    static constexpr int32_t FullAltitude = 256;

    // kind: 1 boat, 2 ship, 3 airship.
    explicit TQengShip(int32_t kind);
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    // Parked at the map tree's start position of its kind.
    void Clear() override;
    void LoadFromStream(TMemoryStream& stream) override;

    bool IsNearScreen() const override;
    bool CollidesWith(const TQengCharacter& other, bool blocking) const override;
    bool CanMove(int32_t x, int32_t y, int32_t nx, int32_t ny) override;
    void Animate() override;
    void DecideMove() override;
    void Draw(TTesselBoard& board) override;

    void ResetDirection();
    // The game's graphic while its override is set, else the database's.
    std::string GetGraphicName() const;
    int32_t GetGraphicIndex() const;
    // Kept as an override only while it differs from the database's graphic.
    void SetVehicleGraphic(const std::string& name, int32_t index);
    void RefreshGraphic();
    // Called by the party's update while it is aboard: the vehicle goes where the party
    // goes, steps its pattern at the party's pace, and drops a route of its own.
    void FollowParty(const TQengCharacter& party);
    // 0 on the ground .. 256 in full flight.
    int32_t GetAltitude() const;

    int32_t Kind;
    int32_t ClimbCounter = 0;
    int32_t DescentCounter = 0;
    std::string GraphicNameOverride;
    int32_t GraphicIndexOverride = 0;

private:
    // The kind given at creation; a save cannot turn one vehicle into another.
    const int32_t CreatedKind;
};

// Created by the save data with the other game-state objects.
extern TQengShip* GameBoat;
extern TQengShip* GameShip;
extern TQengShip* GameAirship;

// 0 the boat, 1 the ship, 2 the airship; null for other values.
TQengShip* VehicleByIndex(int32_t index);
