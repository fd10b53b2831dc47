// A table of one byte per id (id 1 first) stored as two chunks: a count and the block.
// Items and skills keep flags (0 or 1), actors, classes and monsters resistance ranks.
// The block is what exists: a count chunk that says more than the block holds is cut to it.
#pragma once

#include <cstdint>

#include "data/Catalog.h"
#include "data/QD_DbRefs.h"

class TQenByteTable {
public:
    int32_t Count = 0;
    THeapBlock Data;

    void Clear()
    {
        Count = 0;
        Data.clear();
    }
    // The number of entries both the count and the block hold.
    int32_t Size() const;
    // The entry of id 1..Size, otherwise missing.
    int32_t Get(int32_t id, int32_t missing) const;
    // Resizes to n entries (none for n < 0); entries added at the end hold fill.
    void SetCount(int32_t n, uint8_t fill);
    // Cuts the table after its last entry that is not neutral, and to at most limit entries.
    void Trim(uint8_t neutral, int32_t limit);
    // Describes the count as chunk countId and the block as the next chunk.
    void Describe(int32_t id, int32_t countId, TCatalogVarData& field);
};
