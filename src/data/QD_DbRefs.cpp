#include "data/QD_DbRefs.h"

#include <limits>

int32_t DatabaseConditionCount()
{
    return std::numeric_limits<int32_t>::max();
}

int32_t DatabaseAttributeCount()
{
    return std::numeric_limits<int32_t>::max();
}

TQenBattlerGrid DatabaseGroundGrid(int32_t)
{
    return {120, 392, 16000};
}
