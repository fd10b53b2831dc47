/*
 * Ties the numbered file fields of map events to members. An event owns a list of pages, and a
 * page owns its condition and its move route; DescribeField passes these on by pointer, while
 * plain members are handed over one by one. Clear works down the same tree, from a page into its
 * condition, route and script, and leaves fresh values.
 */
#include "data/QD_Event.h"

void TQenEventCondition::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    // Handed over as one raw byte, so Flags has to stay one byte wide.
    case 1: field.SetFixed(&Flags, 1); break;
    case 2: field.SetInteger(&SwitchA, 1); break;
    case 3: field.SetInteger(&SwitchB, 1); break;
    case 4: field.SetInteger(&VariableID, 1); break;
    case 5: field.SetInteger(&VariableValue, 0); break;
    case 6: field.SetInteger(&ItemID, 1); break;
    case 7: field.SetInteger(&ActorID, 0); break;
    case 8: field.SetInteger(&Timer1, 0); break;
    case 9: field.SetInteger(&Timer2, 0); break;
    case 10: field.SetInteger(&Operator, 1); break;
    default: break;
    }
}

void TQenEventCondition::Clear()
{
    Flags = 0;
    SwitchA = 1;
    SwitchB = 1;
    VariableID = 1;
    VariableValue = 0;
    ItemID = 1;
    ActorID = 1;
    Timer1 = 0;
    Timer2 = 0;
    Operator = 1;
}

TQenEventPageItem::TQenEventPageItem(int32_t id)
    : TQenBaseEventPageItem(id), Condition(std::make_unique<TQenEventCondition>()),
      MoveRoute(std::make_unique<TQenMoveRoute>())
{
    // Condition and MoveRoute have to exist by now, as Clear reaches into both through their
    // pointers.
    Clear();
}

// The defaults given here, 1 for Pattern and 3 for Frequency and Speed, are the values Clear sets;
// change both together.
void TQenEventPageItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    case 2: field.SetRecord(Condition.get()); break;
    case 21: field.SetString(&GraphicName, true); break;
    case 22: field.SetInteger(&GraphicIndex, 0); break;
    case 23: field.SetFixed(&Direction, 1); break;
    case 24: field.SetInteger(&Pattern, 1); break;
    case 25: field.SetFixed(&Transparent, 1); break;
    case 31: field.SetFixed(&MoveType, 1); break;
    case 32: field.SetInteger(&Frequency, 3); break;
    case 33: field.SetFixed(&Trigger, 1); break;
    case 34: field.SetFixed(&Layer, 1); break;
    case 35: field.SetFixed(&NoOverlap, 1); break;
    case 36: field.SetFixed(&AnimationType, 1); break;
    case 37: field.SetInteger(&Speed, 3); break;
    case 41: field.SetRecord(MoveRoute.get()); break;
    case 51: DescribeScriptCount(field); break;
    case 52: DescribeScriptBytes(field); break;
    default: break;
    }
}

void TQenEventPageItem::Clear()
{
    Condition->Clear();
    GraphicName.clear();
    GraphicIndex = 0;
    Direction = 2;
    Pattern = 1;
    Transparent = 0;
    MoveType = 0;
    Frequency = 3;
    Trigger = 0;
    Layer = 0;
    NoOverlap = 0;
    AnimationType = 0;
    Speed = 3;
    MoveRoute->Clear();
    ClearScript();
}

// Pages is built in the initializer list because Clear sets its count.
TQenEventItem::TQenEventItem(int32_t id) : TCatalogItem(id), Pages(std::make_unique<TQenEventPage>())
{
    Clear();
}

void TQenEventItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    case 1: field.SetString(&Name, true); break;
    case 2: field.SetInteger(&X, 0); break;
    case 3: field.SetInteger(&Y, 0); break;
    case 5: field.SetList(Pages.get()); break;
    default: break;
    }
}

void TQenEventItem::Clear()
{
    Name.clear();
    X = 0;
    Y = 0;
    // A cleared event has one page rather than none, so code that takes the first page finds it.
    Pages->SetCount(1);
}
