// The events of the current map at run time: each bound to its map-file event, choosing
// its page from the page conditions, moving on its own and asking to be started.
#pragma once

#include <cstdint>
#include <memory>

#include "data/Catalog.h"
#include "game/QGD_Character.h"
#include "game/QGD_Scripter.h"

class TQenEventItem;
class TQenEventPageItem;

class TQengEventItem : public TQengCharacter {
public:
    enum : uint8_t { trgAction = 0, trgHeroTouch = 1, trgEventTouch = 2, trgAutoStart = 3, trgParallel = 4, trgNone = 5 };

    explicit TQengEventItem(int32_t id);
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    void LoadFromStream(TMemoryStream& stream) override;

    void Step(int32_t direction) override;
    void DecideMove() override;
    void UpdateFacing() override;
    void Update() override;
    void Draw(TTesselBoard& board) override;

    static bool CompareFails(int32_t op, int32_t a, int32_t b);
    void SelectPage();
    int32_t CurrentPageId() const;
    int32_t GetTrigger() const;
    void RequestStart();
    void CheckHeroTouch();
    void CheckEventTouch();

    const TQenEventItem* DatabaseEvent = nullptr;
    const TQenEventPageItem* CurrentPage = nullptr;
    bool StartRequested = false;
    int32_t OwnRouteIndex = 0;
    bool ActionKey = false;
    // The own interpreter, for the parallel trigger.
    std::unique_ptr<TQengRegularScripter> Scripter;

private:
    void BindDatabaseEvent();
    bool PageHolds(const TQenEventPageItem& page) const;
    void ResetWaitThreshold();
    bool MapScriptBlocksMoves() const;
};

class TQengEvent : public TCatalogOf<TQengEventItem> {
public:
    TQengEventItem* GetByIndex(int32_t index) const;
    TQengEventItem* FindById(int32_t id) const;
    void RefreshPages();
    // The saved list is read only when the party's map save counter matches the map file.
    void LoadFromStream(TMemoryStream& stream) override;
};
