/*
 * Answers from the loaded tables or, while there is no database, with the largest int32_t as the
 * count and 120, 392, 16000 as the grid.
 */
#include "data/QD_DbRefs.h"

#include <limits>

#include "data/QD_DataBase.h"

int32_t DatabaseConditionCount()
{
    return DbStatus ? DbStatus->Count() : std::numeric_limits<int32_t>::max();
}

int32_t DatabaseAttributeCount()
{
    return DbAttrib ? DbAttrib->Count() : std::numeric_limits<int32_t>::max();
}

TQenBattlerGrid DatabaseGroundGrid(int32_t terrainId)
{
    if (!DbGround)
        return {120, 392, 16000};
    const TQenGroundItem* ground = DbGround->GetItemByID(terrainId);
    return {ground->GridTop, ground->GridInclination, ground->GridWidth};
}
