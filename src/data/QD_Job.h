// Classes: templates that supply an actor's curves, learning, ranks and battle commands.
// The record is a reduced actor record with the same chunk numbers.
#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "data/QD_Player.h"

class TQenJobLearningItem : public TQenPlayerLearningItem {
public:
    using TQenPlayerLearningItem::TQenPlayerLearningItem;
};

class TQenJobLearning : public TCatalogOf<TQenJobLearningItem> {};

class TQenJobItem : public TQenBattlerTemplate {
public:
    explicit TQenJobItem(int32_t id) : TQenBattlerTemplate(id) { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;

    std::string Unused2;
    TQenJobLearning Learning;
};

class TQenJob : public TQenTable<TQenJobItem, msg::Job> {};
