/*
 * Binds chunks 1, 2 and 63 to fields and leaves other ids to the battler template, whose Clear
 * must run first because the seventh battle command is overwritten afterwards.
 */
#include "data/QD_Job.h"

void TQenJobItem::DescribeField(int32_t id, TCatalogVarData& field, bool reading)
{
    switch (id) {
    case 1: field.SetString(&Name, true); break;
    case 2: field.SetString(&Unused2, true); break;
    case 63: field.SetList(&Learning); break;
    default: TQenBattlerTemplate::DescribeField(id, field, reading); break;
    }
}

void TQenJobItem::Clear()
{
    TQenBattlerTemplate::Clear();
    Unused2.clear();
    Learning.Clear();
    // A class's seventh slot is 0 where an actor's is -1.
    BattleCommands.Ids[6] = 0;
}
