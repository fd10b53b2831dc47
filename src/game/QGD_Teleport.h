// The places that teleport skills and items send the party to, keyed by map id, and the
// one place escapes lead to (id 0, always at list position 0).
#pragma once

#include <cstdint>
#include <functional>

#include "data/Catalog.h"

// What a teleport asks of the party, the map tree and the map events; their owners fill
// these in. A hook that is not set is a step left out.
struct TTeleportWorld {
    // The party leaves any vehicle at once.
    std::function<void()> LeaveVehicle;
    // The node type (2: an area inside its parent map) and the parent of the map tree
    // node of a map id; raises for a missing node.
    std::function<void(int32_t mapId, uint8_t& nodeType, int32_t& parentId)> MapNode;
    // Sets the party's map and cell, facing down.
    std::function<void(int32_t mapId, int32_t x, int32_t y)> PlaceParty;
    // Every map event picks its page again.
    std::function<void()> RefreshEventPages;
};

extern TTeleportWorld TeleportWorld;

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
};

extern TQengTeleport* GameTeleport;
