// Battle settings: the game-wide battle options, the battle command list, and the screen
// placement of battlers that are placed automatically.
#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "data/QD_DbRefs.h"

class TQenBattleCMDItem : public TCatalogItem {
public:
    explicit TQenBattleCMDItem(int32_t id) : TCatalogItem(id) { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;

    // 0 attack, 1 skills, 2 a second skill list, 3 defend, 4 item, 5 escape, 6 special
    int32_t Kind;
};

class TQenBattleCMD : public TQenTable<TQenBattleCMDItem, msg::BattleCmd> {};

class TQenBattle : public TCatalogBaseItem {
public:
    TQenBattle() { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;

    // Battle conditions: 0 normal, 1 initiative, 2 back attack, 3 surround, 4 pincer.
    // n is the number of placed battlers, k the position among them; counts above 8 use
    // the last row of the tables and positions past it the last column.
    int32_t GetActorBattleX(int32_t condition, int32_t formation, int32_t terrainId, int32_t n, int32_t k, int32_t offset) const;
    int32_t GetActorBattleY(int32_t condition, int32_t formation, int32_t terrainId, int32_t n, int32_t k) const;
    int32_t GetMonsterBattleX(int32_t condition, int32_t formation, int32_t terrainId, int32_t n, int32_t k, int32_t offset) const;
    int32_t GetMonsterBattleY(int32_t condition, int32_t formation, int32_t terrainId, int32_t n, int32_t k) const;
    static int32_t GetMonsterSide(int32_t condition, int32_t k);

    // The grid for a terrain id (1 or more: the terrain's own), else the formation's.
    static TQenBattlerGrid GetGrid(int32_t formation, int32_t terrainId);

    int32_t AutoPlacement;
    int32_t Layout;  // 0, 1 or 2
    bool Unused9;
    int32_t SmallWindows;
    bool GaugeOption;
    TQenBattleCMD Commands;
    int32_t Unused6;
    int32_t NoGameOver;  // chunks 4 and 15
    int32_t DefeatCommonEvent;
    bool DefeatTeleport;
    int32_t DefeatMapId;
    int32_t DefeatX;
    int32_t DefeatY;
    int32_t DefeatDirection;
};
