/*
 * Maps the battle settings and commands to chunks and works out where automatically placed
 * battlers stand. Each placement method turns count and position into a table cell with CellOf and
 * takes a grid from GetGrid. The x methods start from EdgeDistance and choose a screen side by
 * condition, while the y methods pass a table depth to GridY. Placement reads no member of
 * TQenBattle, so AutoPlacement and Layout do not affect it here.
 */
#include "data/QD_Battle.h"

#include <algorithm>
#include <cmath>

namespace {

// Placement tables: rows by battler count 1..8, columns by position 0..7.
using TDepthRow = double[8];

// Depth: party x and y, enemy x.
constexpr TDepthRow DepthTable[8] = {
    {0.5, 0, 0, 0, 0, 0, 0, 0},
    {0, 1.0, 0, 0, 0, 0, 0, 0},
    {0, 0.5, 1.0, 0, 0, 0, 0, 0},
    {0, 0.33, 0.66, 1.0, 0, 0, 0, 0},
    {0, 0.25, 0.5, 0.75, 1.0, 0, 0, 0},
    {0, 0, 0.5, 0.5, 1.0, 1.0, 0, 0},
    {0, 0.25, 0.33, 0.5, 0.66, 0.75, 1.0, 0},
    {0, 0, 0.33, 0.33, 0.66, 0.66, 1.0, 1.0},
};

// Enemy depth: enemy y.
constexpr TDepthRow EnemyDepthTable[8] = {
    {0.5, 0, 0, 0, 0, 0, 0, 0},
    {0, 1.0, 0, 0, 0, 0, 0, 0},
    {0, 1.0, 0.5, 0, 0, 0, 0, 0},
    {0, 0.75, 0.25, 1.0, 0, 0, 0, 0},
    {0, 0.5, 1.0, 0.25, 0.75, 0, 0, 0},
    {0, 0.4, 0.8, 0.2, 0.6, 1.0, 0, 0},
    {0, 0.33, 0.66, 1.0, 0.25, 0.5, 1.0, 0},
    {0, 0.28, 0.56, 0.84, 0.14, 0.42, 0.7, 0.98},
};

// Split depth: party y when surrounding, enemy y in a pincer.
constexpr TDepthRow SplitDepthTable[8] = {
    {0.5, 0, 0, 0, 0, 0, 0, 0},
    {0.5, 0.5, 0, 0, 0, 0, 0, 0},
    {0, 0.5, 1.0, 0, 0, 0, 0, 0},
    {0, 0, 1.0, 1.0, 0, 0, 0, 0},
    {0, 0.33, 0.5, 0.66, 1.0, 0, 0, 0},
    {0, 0, 0.5, 0.5, 1.0, 1.0, 0, 0},
    {0, 0.25, 0.33, 0.5, 0.66, 0.75, 1.0, 0},
    {0, 0, 0.33, 0.33, 0.66, 0.66, 1.0, 1.0},
};

// Enemy spread in pixels, added to enemy x.
constexpr int32_t SpreadTable[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {24, 0, 0, 0, 0, 0, 0, 0},
    {48, 48, 0, 0, 0, 0, 0, 0},
    {48, 48, 0, 0, 0, 0, 0, 0},
    {56, 56, 56, 8, 8, 0, 0, 0},
    {56, 56, 56, 8, 8, 0, 0, 0},
    {64, 64, 64, 64, 16, 16, 16, 0},
    {64, 64, 64, 64, 16, 16, 16, 16},
};

// The alternation B; A is its negative.
constexpr int32_t AltB[8] = {1, -1, 1, -1, 1, -1, 1, -1};

// Only GetMonsterSide tells initiative from normal; the x and y methods place both alike.
enum { bcNormal = 0, bcInitiative = 1, bcBackAttack = 2, bcSurround = 3, bcPincer = 4 };

// The table cell of a battler; a troop may hold more than the tables' eight rows.
struct TCell {
    size_t Row;
    size_t Col;
};

// Clamps before the conversion to size_t, so zero or negative input cannot become a huge index.
// For example, n = 0 uses row 0, and n = 10 with k = 9 uses row 7, column 7.
TCell CellOf(int32_t n, int32_t k)
{
    return {static_cast<size_t>(std::clamp(n, 1, 8) - 1), static_cast<size_t>(std::clamp(k, 0, 7))};
}

// The distance from the edge: Trunc(width / 1000 x (1 - D[n][k])).
int32_t EdgeDistance(const TQenBattlerGrid& grid, TCell c)
{
    // Depth 1 touches the edge and depth 0 lies furthest in. With Width 16000, n = 4 and k = 1 the
    // depth is 0.33, so 16 x 0.67 = 10.72 gives 10.
    return static_cast<int32_t>(std::trunc(grid.Width / 1000.0 * (1.0 - DepthTable[c.Row][c.Col])));
}

// Inclination is in thousandths of a radian. With Top 112, Inclination 392 and depth 1, sin(0.392)
// x 120 is about 45.8, so the result is 112 + 45 = 157. Table depths run from 0 to 1, which keeps
// the rise within 120 either way and the cast in range.
int32_t GridY(const TQenBattlerGrid& grid, double depth)
{
    // The top comes from the file: the sum wraps rather than overflows.
    const auto rise = static_cast<int32_t>(std::trunc(std::sin(grid.Inclination / 1000.0) * 120.0 * depth));
    return static_cast<int32_t>(static_cast<uint32_t>(grid.Top) + static_cast<uint32_t>(rise));
}

}  // namespace

void TQenBattleCMDItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    case 1: field.SetString(&Name, false); break;
    case 2: field.SetInteger(&Kind, 0); break;
    }
}

void TQenBattleCMDItem::Clear()
{
    Name.clear();
    Kind = 0;
}

void TQenBattle::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    case 2: field.SetInteger(&AutoPlacement, 0); break;
    // Two chunks hold the one option; the later one read wins.
    case 4:
    case 15: field.SetInteger(&NoGameOver, 0); break;
    case 6: field.SetInteger(&Unused6, 0); break;
    case 7: field.SetInteger(&Layout, 0); break;
    case 9: field.SetBoolean(&Unused9, true); break;
    case 10: field.SetList(&Commands); break;
    case 16: field.SetInteger(&DefeatCommonEvent, 1); break;
    case 20: field.SetInteger(&SmallWindows, 0); break;
    case 24: field.SetBoolean(&GaugeOption, false); break;
    case 25: field.SetBoolean(&DefeatTeleport, false); break;
    case 26: field.SetInteger(&DefeatMapId, 1); break;
    case 27: field.SetInteger(&DefeatX, 0); break;
    case 28: field.SetInteger(&DefeatY, 0); break;
    case 29: field.SetInteger(&DefeatDirection, 0); break;
    }
}

void TQenBattle::Clear()
{
    // Cleared settings hold one command, not an empty list.
    Commands.SetCount(1);
    AutoPlacement = 0;
    Layout = 0;
    Unused9 = true;
    SmallWindows = 0;
    GaugeOption = false;
    Unused6 = 0;
    NoGameOver = 0;
    DefeatCommonEvent = 1;
    DefeatTeleport = false;
    DefeatMapId = 1;
    DefeatX = DefeatY = DefeatDirection = 0;
}

TQenBattlerGrid TQenBattle::GetGrid(int32_t formation, int32_t terrainId)
{
    // A terrain's own grid takes precedence, and formation is then ignored.
    if (terrainId >= 1)
        return DatabaseGroundGrid(terrainId);
    if (formation == 2)
        return {132, 196, 24000};
    // Serves every formation other than 2, including values out of range.
    return {112, 392, 16000};
}

// The party normally stands on the right, measured back from 320. With t = 10 and offset 24,
// normal gives 320 - 58 = 262 and a back attack gives 10 + 48 - 24 = 34 on the left.
int32_t TQenBattle::GetActorBattleX(int32_t condition, int32_t formation, int32_t terrainId, int32_t n, int32_t k, int32_t offset) const
{
    const TCell c = CellOf(n, k);
    const int32_t t = EdgeDistance(GetGrid(formation, terrainId), c);
    switch (condition) {
    case bcBackAttack: return t + 48 - offset;
    // Odd positions go left and even ones right: with t = 10 and offset 24, x is 58 or 262.
    case bcSurround: return AltB[c.Col] < 0 ? t + 24 + offset : 320 - (offset + t + 24);
    // A pincer puts the whole party in one column, so neither the grid nor the position matters.
    case bcPincer: return 172 - offset;
    default: return 320 - (offset + t + 24);
    }
}

int32_t TQenBattle::GetActorBattleY(int32_t condition, int32_t formation, int32_t terrainId, int32_t n, int32_t k) const
{
    const TCell c = CellOf(n, k);
    // Binds a reference to the whole table, so both choices must keep the same row type and size.
    const auto& table = condition == bcSurround ? SplitDepthTable : DepthTable;
    return GridY(GetGrid(formation, terrainId), table[c.Row][c.Col]);
}

// Mirrors the party's layout: enemies normally stand on the left and move right in a back attack.
// With t = 16, spread 24 and offset 20, x is 60 or 320 - 60 = 260.
int32_t TQenBattle::GetMonsterBattleX(int32_t condition, int32_t formation, int32_t terrainId, int32_t n, int32_t k, int32_t offset) const
{
    const TCell c = CellOf(n, k);
    const int32_t t = EdgeDistance(GetGrid(formation, terrainId), c);
    const int32_t spread = SpreadTable[c.Row][c.Col];
    switch (condition) {
    case bcBackAttack: return 320 - (t + spread + offset);
    // Two columns near the middle, 144 for even positions and 176 for odd ones; t, spread and
    // offset play no part.
    case bcSurround: return -AltB[c.Col] * 16 + 160;
    // Even positions go to the right half and odd ones to the left, without the spread.
    case bcPincer: return AltB[c.Col] < 0 ? t + 16 + offset : 320 - (t + 16 + offset);
    default: return t + spread + offset;
    }
}

int32_t TQenBattle::GetMonsterBattleY(int32_t condition, int32_t formation, int32_t terrainId, int32_t n, int32_t k) const
{
    const TCell c = CellOf(n, k);
    // The split table serves a pincer only on a terrain's own grid.
    const auto& table = terrainId >= 1 && condition == bcPincer ? SplitDepthTable : EnemyDepthTable;
    return GridY(GetGrid(formation, terrainId), table[c.Row][c.Col]);
}

int32_t TQenBattle::GetMonsterSide(int32_t condition, int32_t k)
{
    switch (condition) {
    case bcInitiative:
    case bcBackAttack:
    case bcSurround: return 1;
    // Even positions give 1 and odd ones 0, matching the right and left halves GetMonsterBattleX
    // uses for positions 0 to 7. Widening first keeps k + 1 from overflowing.
    case bcPincer: return static_cast<int32_t>((static_cast<int64_t>(k) + 1) % 2);
    default: return 0;
    }
}
