/*
 * Maps the numbered fields of a troop, its members and its battle pages onto variables, one id per
 * DescribeField call, and sets the values a fresh record starts from. A troop owns a list of
 * members and a list of pages, and each page owns one trigger with its conditions. Defaults appear
 * both in DescribeField and in Clear and have to agree; the trigger values take both from one
 * table.
 */
#include "data/QD_MonGroup.h"

void TQenMonGroupMonsterItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    case 1: field.SetInteger(&MonsterID, 1); break;
    case 2: field.SetInteger(&X, 0); break;
    case 3: field.SetInteger(&Y, 0); break;
    case 4: field.SetBoolean(&Hidden, false); break;
    default: break;
    }
}

void TQenMonGroupMonsterItem::Clear()
{
    MonsterID = 1;
    X = 0;
    Y = 0;
    Hidden = false;
}

const std::array<int32_t, TQenBattleEventTrigger::ValueCount> TQenBattleEventTrigger::Defaults = {
    1, 1, 1, 0,       // switches, variable id and value
    0, 0,             // party turn
    0, 100,           // fatigue
    0, 0, 100,        // enemy HP
    1, 0, 100,        // hero HP
    0, 0, 0,          // enemy turn
    1, 0, 0,          // hero turn
    1, 1,             // hero command
};

void TQenBattleEventTrigger::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    if (id == 1) {
        field.SetFixed(&Flags, 2);
    } else if (id >= 2 && id < 2 + ValueCount) {
        // Ids 2 to 23 map onto the 22 values in enum order: id 13 gives k = 11, which is
        // HeroHPActor with default 1. Reordering the enum would move values to other stored ids.
        const auto k = static_cast<size_t>(id - 2);
        field.SetInteger(&Values[k], Defaults[k]);
    }
}

void TQenBattleEventTrigger::Clear()
{
    Flags = 0;
    Values = Defaults;
}

TQenBattleEventPageItem::TQenBattleEventPageItem(int32_t id)
    : TQenBaseEventPageItem(id), Trigger(std::make_unique<TQenBattleEventTrigger>())
{
}

void TQenBattleEventPageItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    case 2: field.SetRecord(Trigger.get()); break;
    case 11: DescribeScriptCount(field); break;
    case 12: DescribeScriptBytes(field); break;
    default: break;
    }
}

void TQenBattleEventPageItem::Clear()
{
    // The trigger is reset in place, not replaced, so the pointer given out for field 2 stays
    // valid.
    Trigger->Clear();
    ClearScript();
}

TQenMonGroupItem::TQenMonGroupItem(int32_t id)
    : TCatalogItem(id), Members(std::make_unique<TQenMonGroupMonster>()), Pages(std::make_unique<TQenBattleEventPage>())
{
    // Clear works through both list pointers, so the lists must exist before this call.
    Clear();
}

void TQenMonGroupItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    case 1: field.SetString(&Name, true); break;
    case 2: field.SetList(Members.get()); break;
    case 3: field.SetInteger(&AutoArrange, 0); break;
    case 4:
    case 5: TerrainFlags.Describe(id, 4, field); break;
    case 6: field.SetBoolean(&RandomMembers, false); break;
    case 11: field.SetList(Pages.get()); break;
    default: break;
    }
}

void TQenMonGroupItem::Clear()
{
    Name.clear();
    Members->Clear();
    TerrainFlags.Clear();
    RandomMembers = false;
    // A cleared troop has no members but still has one page.
    Pages->SetCount(1);
    AutoArrange = 0;
}

int32_t TQenMonGroupItem::GetFlag(int32_t terrainID) const
{
    return TerrainFlags.Get(terrainID, 1);
}
