/*
 * Keeps a byte table whose count and block may disagree, working from the smaller of the two.
 */
#include "data/QD_ByteTable.h"

#include <algorithm>

#include "data/HeapBlocks.h"

int32_t TQenByteTable::Size() const
{
    return ByteEntryCount(Data, Count);
}

int32_t TQenByteTable::Get(int32_t id, int32_t missing) const
{
    return id < 1 ? missing : GetByteEntry(Data, Count, id - 1, missing);
}

void TQenByteTable::SetCount(int32_t n, uint8_t fill)
{
    n = std::max(n, 0);
    const size_t kept = static_cast<size_t>(std::min(Size(), n));
    // Cutting to the valid entries first stops surplus block bytes from surfacing: count 2, five
    // bytes and n = 4 keep two entries and add two of fill.
    Data.resize(kept);
    Data.resize(static_cast<size_t>(n), fill);
    Count = n;
}

void TQenByteTable::Trim(uint8_t neutral, int32_t limit)
{
    int32_t n = Size();
    while (n > 0 && Data[static_cast<size_t>(n - 1)] == neutral)
        --n;
    // Bytes 1 0 1 0 0 with neutral 0 trim to three; limit 2 then leaves 1 0.
    n = std::clamp(n, 0, std::max(limit, 0));
    Data.resize(static_cast<size_t>(n));
    Count = n;
}

void TQenByteTable::Describe(int32_t id, int32_t countId, TCatalogVarData& field)
{
    if (id == countId)
        field.SetInteger(&Count, 0);
    else if (id == countId + 1)
        field.SetHeap(&Data);
}
