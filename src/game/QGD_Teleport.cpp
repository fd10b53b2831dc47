/*
 * Keeps the teleport targets by map id and carries one out on the party. Id 0 is the escape target
 * and must sit at list position 0, where GetEscapeTarget looks for it; Reset, LoadFromStream and
 * RemoveTarget keep that entry in place. CanTeleportNow and CanEscapeNow join the list with the
 * permissions in GameSystem and the party's flying state.
 */
#include "game/QGD_Teleport.h"

#include <algorithm>

#include "platform/SysUtils.h"
#include "data/QD_MapTree.h"
#include "game/QGD_Event.h"
#include "game/QGD_Party.h"
#include "game/QGD_Map.h"
#include "game/QGD_System.h"

TQengTeleport* GameTeleport = nullptr;

namespace {

const char* const InsertFailed = "Fallo al insertar";

}  // namespace

void TQengTeleportItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    case 1: field.SetInteger(&MapId, 0); break;
    case 2: field.SetInteger(&X, 0); break;
    case 3: field.SetInteger(&Y, 0); break;
    case 4: field.SetBoolean(&SwitchFlag, false); break;
    case 5: field.SetInteger(&SwitchId, 0); break;
    default: break;
    }
}

void TQengTeleportItem::Clear()
{
    MapId = 0;
    X = 0;
    Y = 0;
    SwitchFlag = false;
    SwitchId = 0;
}

void TQengTeleportItem::Execute() const
{
    GameParty->LeaveVehicle();
    const TQenMapTreeItem* node = MapTree->GetItemByID(MapId);
    // A target on an area node leads to the area's parent in the map tree.
    const int32_t destination = node->IsArea() ? node->Parent : MapId;
    // Only the position: the menu that teleports performs the transfer and the map load.
    GameParty->TQengCharacter::SetPosition(destination, X, Y);
    GameParty->Direction = GameParty->Facing = dirDown;
    if (SwitchFlag)
        GameSystem->SetSwitch(SwitchId, 1);
    // Refreshed last, so that the event pages are chosen with the new position and the switch
    // already set.
    GameMap->Events->RefreshPages();
}

void TQengTeleport::Reset()
{
    Clear();
    GetOrAddItem(0);
}

void TQengTeleport::LoadFromStream(TMemoryStream& stream)
{
    TCatalog::LoadFromStream(stream);
    // No map has a negative id; such an entry would push the escape target off position 0.
    std::erase_if(Items, [](const auto& item) { return item->ID < 0; });
    // Supplies the escape entry when the loaded list has none.
    GetOrAddItem(0);
}

TQengTeleportItem* TQengTeleport::GetItem(int32_t position) const
{
    if (position < 0 || position >= Count())
        throw Exception(InsertFailed);
    return TCatalogOf::GetItem(position);
}

TQengTeleportItem* TQengTeleport::GetItemById(int32_t mapId) const
{
    TQengTeleportItem* item = FindItem(mapId);
    if (!item)
        throw Exception(InsertFailed);
    return item;
}

void TQengTeleport::SetTarget(int32_t mapId, int32_t x, int32_t y, bool switchFlag, int32_t switchId)
{
    // A negative id would land before the escape entry, as in LoadFromStream.
    if (mapId < 0)
        return;
    TQengTeleportItem* item = GetOrAddItem(mapId);
    item->MapId = mapId;
    item->X = x;
    item->Y = y;
    item->SwitchFlag = switchFlag;
    item->SwitchId = switchId;
}

void TQengTeleport::RemoveTarget(int32_t mapId)
{
    if (mapId == 0) {
        GetOrAddItem(0)->Clear();
        return;
    }
    auto it = std::find_if(Items.begin(), Items.end(), [&](const auto& item) { return item->ID == mapId; });
    if (it != Items.end())
        Items.erase(it);
}

bool TQengTeleport::CanTeleportNow() const
{
    // The escape entry is counted too, so one entry alone means there is nowhere to teleport.
    return GameSystem->TeleportAllowed && Count() > 1 && !GameParty->IsFlying();
}

bool TQengTeleport::CanEscapeNow() const
{
    // A cleared escape entry has MapId 0. The count is tested first because GetEscapeTarget raises
    // on an empty list.
    return GameSystem->EscapeAllowed && Count() > 0 && GetEscapeTarget()->MapId > 0 && !GameParty->IsFlying();
}
