// Access to the heap blocks of records: tables of bytes or of unsigned 16-bit values whose
// length a separate count chunk states. The file may disagree with itself, so every read
// is limited to what the block really holds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/Catalog.h"

// The number of 16-bit entries of a block whose count chunk says count.
inline int32_t WordEntryCount(const THeapBlock& block, int32_t count)
{
    return std::clamp<int32_t>(count, 0, static_cast<int32_t>(block.size() / 2));
}

// Entry index of a 16-bit block (little-endian), 0 outside.
inline int32_t GetWordEntry(const THeapBlock& block, int32_t count, int32_t index)
{
    if (index < 0 || index >= WordEntryCount(block, count))
        return 0;
    const size_t at = static_cast<size_t>(index) * 2;
    return block[at] | (block[at + 1] << 8);
}

// Fills a 16-bit block; answers the count to store beside it.
inline int32_t SetWordEntries(THeapBlock& block, const std::vector<int32_t>& values)
{
    block.assign(values.size() * 2, 0);
    for (size_t i = 0; i < values.size(); ++i) {
        block[i * 2] = static_cast<uint8_t>(values[i]);
        block[i * 2 + 1] = static_cast<uint8_t>(values[i] >> 8);
    }
    return static_cast<int32_t>(values.size());
}

// The number of byte entries of a block whose count chunk says count.
inline int32_t ByteEntryCount(const THeapBlock& block, int32_t count)
{
    return std::clamp<int32_t>(count, 0, static_cast<int32_t>(block.size()));
}

// Entry index of a byte block, fallback outside.
inline int32_t GetByteEntry(const THeapBlock& block, int32_t count, int32_t index, int32_t fallback = 0)
{
    if (index < 0 || index >= ByteEntryCount(block, count))
        return fallback;
    return block[static_cast<size_t>(index)];
}
