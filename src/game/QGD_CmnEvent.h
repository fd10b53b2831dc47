// Common events at run time: one item per database common event, each with its own
// interpreter for the parallel trigger; auto-start ones run in the map interpreter.
#pragma once

#include <cstdint>
#include <memory>

#include "data/Catalog.h"

class TQenCommonEventItem;
class TQengRegularScripter;

class TQengCommonEventItem : public TCatalogItem {
public:
    explicit TQengCommonEventItem(int32_t id);
    ~TQengCommonEventItem() override;
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override {}

    // The database common event of the same id: none when the database lacks it (a saved
    // item of a common event since deleted), or the missing-common-event error.
    const TQenCommonEventItem* FindRecord() const;
    const TQenCommonEventItem& Record() const;
    // Its switch holds (or it needs none), it starts by itself and has more than the
    // closing line.
    bool IsAutoStartReady() const;
    // One frame of a parallel common event whose switch holds.
    void UpdateParallel();

    std::unique_ptr<TQengRegularScripter> Scripter;
};

class TQengCommonEvent : public TCatalogOf<TQengCommonEventItem> {
public:
    // One fresh item per database common event, with its id.
    void Reset();
    // Raises the missing-common-event error for a position it does not have.
    TQengCommonEventItem* GetItem(int32_t index) const;
    // The saved states are read only when the party saved the database's save counter.
    void LoadFromStream(TMemoryStream& stream) override;

private:
    void AddMissing();
};

extern TQengCommonEvent* GameCommonEvent;
