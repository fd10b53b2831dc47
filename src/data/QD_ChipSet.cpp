/*
 * Maps numbered file fields onto the members of chip set and common event items, and answers tile
 * lookups for terrain and passage. DescribeField hands over a member through the same case whether
 * the item is read or written. Clear sets the fresh values that DescribeField compares the tables
 * with, so the two have to change together. A tile lookup first turns the tile id into a chip
 * index, then reads one table.
 */
#include "data/QD_ChipSet.h"

#include <algorithm>

void TQenChipSetItem::DescribeField(int32_t id, TCatalogVarData& field, bool reading)
{
    const auto all = [](const auto& table, auto value, size_t from) {
        return std::all_of(table.begin() + static_cast<long>(from), table.end(), [&](auto v) { return v == value; });
    };
    switch (id) {
    case 1: field.SetString(&Name, true); break;
    case 2: field.SetString(&Picture, true); break;
    case 3:
        if (reading || !all(Terrain, 1, 0))
            field.SetFixed(Terrain.data(), sizeof(Terrain));
        break;
    case 4:
        if (reading || !all(LowerPassage, 15, 0))
            field.SetFixed(LowerPassage.data(), sizeof(LowerPassage));
        break;
    case 5:
        // The first upper chip is not looked at: it reads back as 31 when left out.
        if (reading || !all(UpperPassage, 15, 1))
            field.SetFixed(UpperPassage.data(), sizeof(UpperPassage));
        break;
    case 11: field.SetInteger(&AnimationType, 0); break;
    case 12: field.SetInteger(&AnimationSpeed, 0); break;
    default: break;
    }
}

void TQenChipSetItem::Clear()
{
    Name.clear();
    Picture.clear();
    Terrain.fill(1);
    LowerPassage.fill(15);
    UpperPassage.fill(15);
    // The empty upper chip lets everything pass and is drawn above.
    UpperPassage[0] = 31;
    AnimationType = 0;
    AnimationSpeed = 0;
}

int32_t TQenChipSetItem::GetTerrain(int32_t index) const
{
    return index >= 0 && index < LowerChips ? Terrain[static_cast<size_t>(index)] : 0;
}

int32_t TQenChipSetItem::GetLowerPassage(int32_t index) const
{
    return index >= 0 && index < LowerChips ? LowerPassage[static_cast<size_t>(index)] : 0;
}

int32_t TQenChipSetItem::GetUpperPassage(int32_t index) const
{
    return index >= 0 && index < UpperChips ? UpperPassage[static_cast<size_t>(index)] : 0;
}

// Lower ids fall into bands of different width: 2000 gives 2, 3100 gives 5, 4550 gives 17 and 5143
// gives 161. Ids from 10000 are clamped to 0..143, but a lower id past 5143 gives an index above
// 161, which the lower getters answer with 0. The index does not tell lower from upper, so the
// caller picks the table.
int32_t TQenChipSetItem::TileToIndex(int32_t tile)
{
    if (tile < 3000)
        return tile / 1000;
    if (tile < 4000)
        return (tile - 3000) / 50 + 3;
    if (tile < 5000)
        return (tile - 4000) / 50 + 6;
    if (tile < 10000)
        return tile - 5000 + 18;
    return std::clamp(tile - 10000, 0, UpperChips - 1);
}

void TQenCommonEventItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    case 1: field.SetString(&Name, true); break;
    case 11: field.SetFixed(&Trigger, 1); break;
    case 12: field.SetBoolean(&NeedsSwitch, false); break;
    case 13: field.SetInteger(&SwitchID, 1); break;
    case 21: DescribeScriptCount(field); break;
    case 22: DescribeScriptBytes(field); break;
    default: break;
    }
}

void TQenCommonEventItem::Clear()
{
    ClearScript();
    Name.clear();
    Trigger = Called;
    NeedsSwitch = false;
    SwitchID = 1;
}
