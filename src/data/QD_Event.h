// The map events of a map file: events, their pages, and each page's start conditions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/Catalog.h"
#include "data/QD_EventScript.h"
#include "data/QD_MoveRoute.h"

// The start conditions of a map event page.
class TQenEventCondition : public TCatalogBaseItem {
public:
    enum : uint8_t {
        cndSwitchA = 0x01, cndSwitchB = 0x02, cndVariable = 0x04, cndItem = 0x08, cndActor = 0x10,
        cndTimer1 = 0x20, cndTimer2 = 0x40
    };

    TQenEventCondition() { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;

    uint8_t Flags = 0;
    int32_t SwitchA = 1;
    int32_t SwitchB = 1;
    int32_t VariableID = 1;
    int32_t VariableValue = 0;
    int32_t ItemID = 1;
    // A fresh condition holds actor 1 while the writer leaves actor 0 out, as stored
    // files expect.
    int32_t ActorID = 1;
    int32_t Timer1 = 0;
    int32_t Timer2 = 0;
    // 0 equal, 1 greater or equal, 2 less or equal, 3 greater, 4 less, 5 not equal.
    int32_t Operator = 1;
};

class TQenEventPageItem : public TQenBaseEventPageItem {
public:
    explicit TQenEventPageItem(int32_t id);
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;

    std::unique_ptr<TQenEventCondition> Condition;
    std::string GraphicName;
    int32_t GraphicIndex = 0;
    uint8_t Direction = 2;  // 0 up, 1 right, 2 down, 3 left
    int32_t Pattern = 1;
    uint8_t Transparent = 0;
    // 0 fixed, 1 random, 2 vertical, 3 horizontal, 4 toward the party, 5 away, 6 own route.
    uint8_t MoveType = 0;
    int32_t Frequency = 3;
    // 0 action key, 1 hero touch, 2 event touch, 3 auto-start, 4 parallel.
    uint8_t Trigger = 0;
    uint8_t Layer = 0;  // 0 below the party, 1 same level, 2 above
    uint8_t NoOverlap = 0;
    uint8_t AnimationType = 0;
    int32_t Speed = 3;
    std::unique_ptr<TQenMoveRoute> MoveRoute;
};

class TQenEventPage : public TQenTable<TQenEventPageItem, msg::EventPage> {};

class TQenEventItem : public TCatalogItem {
public:
    explicit TQenEventItem(int32_t id);
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;

    int32_t X = 0;
    int32_t Y = 0;
    std::unique_ptr<TQenEventPage> Pages;
};

class TQenEvent : public TQenTable<TQenEventItem, msg::Event> {};
