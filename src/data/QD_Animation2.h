// Battler graphics: the battle graphic sets of actors (32 poses and 32 weapon graphics each)
// and the per-actor battle data that weapons and skills carry.
#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"

// One pose of a battle graphic set, keyed 1..32.
class TQenBattleMyCharacterItem : public TCatalogItem {
public:
    explicit TQenBattleMyCharacterItem(int32_t id) : TCatalogItem(id) { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;

    std::string FileName;  // in "BattleCharSet"
    int32_t RowIndex;
    int32_t Kind;  // 0 frames from the file, 1 a battle animation
    int32_t AnimationId;
};

// One weapon graphic of a battle graphic set, keyed 1..32.
class TQenCBAWeaponItem : public TCatalogItem {
public:
    explicit TQenCBAWeaponItem(int32_t id) : TCatalogItem(id) { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;

    std::string FileName;  // in "BattleWeapon"
    int32_t RowIndex;
};

class TQenBattleMyCharacter : public TQenTable<TQenBattleMyCharacterItem, msg::BattlePose> {};
class TQenCBAWeapon : public TQenTable<TQenCBAWeaponItem, msg::WeaponAnimation> {};

// A battle graphic set.
class TQenAnimation2Item : public TCatalogItem {
public:
    static constexpr int32_t PoseCount = 32;
    static constexpr int32_t WeaponCount = 32;

    explicit TQenAnimation2Item(int32_t id) : TCatalogItem(id) { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;

    TQenBattleMyCharacter Poses;
    TQenCBAWeapon Weapons;
    int32_t FramePeriod;  // ticks
};

class TQenAnimation2 : public TQenTable<TQenAnimation2Item, msg::Animation> {
public:
    // The item operations reach their set through the typed lookup: a position the list
    // does not have raises the animation message.
    void LoadItem(int32_t index, TMemoryStream& stream) override { GetItemAt(index)->LoadFromStream(stream); }
    void SaveItem(int32_t index, TMemoryStream& stream) const override { GetItemAt(index)->SaveToStream(stream); }
};

// How an actor strikes with a weapon or casts a skill, keyed by actor id.
class TQenCBADataItem : public TCatalogItem {
public:
    explicit TQenCBADataItem(int32_t id) : TCatalogItem(id) { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;

    int32_t Unused2;
    int32_t CastPose;
    int32_t Kind;  // 1: the strike is drawn as AnimationId
    int32_t WeaponIndex;  // -1 none
    int32_t AnimationId;
    int32_t Movement;  // 0 none, 1 step forward, 2 jump, 3 run to the target
    int32_t Afterimage;
    int32_t RepeatCount;
    bool Ranged;
    int32_t ProjectileIndex;
    int32_t FlightSpeed;
};

class TQenCBAData : public TQenTable<TQenCBADataItem, msg::Animation> {
public:
    // One fresh entry (actor 1), as a fresh weapon or skill holds.
    void Reset() { SetCount(1); }
};
