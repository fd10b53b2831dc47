// The places that teleport skills and items send the party to, keyed by map id, and the
// one place escapes lead to (id 0, always at list position 0).
#pragma once

#include <cstdint>

#include "data/Catalog.h"

class TQengTeleportItem : public TCatalogItem {
public:
    explicit TQengTeleportItem(int32_t id) : TCatalogItem(id) {}
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    // Moves the party to the target; the screen transfer and the map load are the caller's.
    void Execute() const;

    int32_t MapId = 0;
    int32_t X = 0;
    int32_t Y = 0;
    bool SwitchFlag = false;  // turn the switch on when arriving
    int32_t SwitchId = 0;
};

class TQengTeleport : public TCatalogOf<TQengTeleportItem> {
public:
    TQengTeleport() { Reset(); }

    // Only the escape target, cleared.
    void Reset();
    void LoadFromStream(TMemoryStream& stream) override;
    TQengTeleportItem* GetEscapeTarget() const { return GetItem(0); }
    // A missing item raises "Fallo al insertar".
    TQengTeleportItem* GetItem(int32_t position) const;
    TQengTeleportItem* GetItemById(int32_t mapId) const;
    void SetTarget(int32_t mapId, int32_t x, int32_t y, bool switchFlag, int32_t switchId);
    // Deletes the target of that map id; the other ids stay. The escape target is only
    // cleared, so that list position 0 stays the escape target.
    void RemoveTarget(int32_t mapId);
    // A teleport skill has somewhere to go now: teleporting allowed, a target besides the
    // escape entry, the party not flying. An escape skill likewise, to a set escape target.
    bool CanTeleportNow() const;
    bool CanEscapeNow() const;
};

extern TQengTeleport* GameTeleport;
