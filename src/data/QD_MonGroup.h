// Monster groups (troops): their members, the terrains they are met on, and their battle
// event pages.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "data/Catalog.h"
#include "data/QD_ByteTable.h"
#include "data/QD_EventScript.h"

// One member, keyed by its place in the troop.
class TQenMonGroupMonsterItem : public TCatalogItem {
public:
    explicit TQenMonGroupMonsterItem(int32_t id) : TCatalogItem(id) { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;

    int32_t MonsterID = 1;
    int32_t X = 0;
    int32_t Y = 0;
    bool Hidden = false;
};

class TQenMonGroupMonster : public TCatalogOf<TQenMonGroupMonsterItem> {};

// The conditions of a battle event page; each bit of the flag word switches one on.
class TQenBattleEventTrigger : public TCatalogBaseItem {
public:
    enum : uint16_t {
        trgSwitchA = 0x001, trgSwitchB = 0x002, trgVariable = 0x004, trgPartyTurn = 0x008, trgFatigue = 0x010,
        trgEnemyHP = 0x020, trgHeroHP = 0x040, trgEnemyTurn = 0x080, trgHeroTurn = 0x100, trgHeroCommand = 0x200
    };

    TQenBattleEventTrigger() { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;

    uint16_t Flags = 0;
    // Chunks 2 to 23 in order: switch A, switch B, variable id, variable value, party
    // turn a and b, fatigue bounds, enemy HP index and bounds, hero HP actor and bounds,
    // enemy turn index, a, b, hero turn actor, a, b, hero command actor and command.
    enum {
        SwitchA, SwitchB, VariableID, VariableValue, PartyTurnA, PartyTurnB, FatigueMin, FatigueMax, EnemyHPIndex,
        EnemyHPMin, EnemyHPMax, HeroHPActor, HeroHPMin, HeroHPMax, EnemyTurnIndex, EnemyTurnA, EnemyTurnB,
        HeroTurnActor, HeroTurnA, HeroTurnB, HeroCommandActor, HeroCommandID, ValueCount
    };
    std::array<int32_t, ValueCount> Values{};

    static const std::array<int32_t, ValueCount> Defaults;
};

class TQenBattleEventPageItem : public TQenBaseEventPageItem {
public:
    explicit TQenBattleEventPageItem(int32_t id);
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;

    std::unique_ptr<TQenBattleEventTrigger> Trigger;
};

class TQenBattleEventPage : public TCatalogOf<TQenBattleEventPageItem> {};

class TQenMonGroupItem : public TCatalogItem {
public:
    explicit TQenMonGroupItem(int32_t id);
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;

    // Whether the troop can be met on the terrain: the stored byte, 1 outside the table.
    int32_t GetFlag(int32_t terrainID) const;

    std::unique_ptr<TQenMonGroupMonster> Members;
    TQenByteTable TerrainFlags;  // one byte per terrain id, written as stored
    std::unique_ptr<TQenBattleEventPage> Pages;
    bool RandomMembers = false;
    int32_t AutoArrange = 0;
};

class TQenMonGroup : public TQenTable<TQenMonGroupItem, msg::MonGroup> {};
