// Arrays of little-endian 16-bit words kept in heap blocks, as the save chunks hold them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/Catalog.h"

inline int32_t WordCount(const THeapBlock& block)
{
    return static_cast<int32_t>(block.size() / 2);
}

// The word at index (from 0); the caller keeps index inside.
inline int32_t GetWord(const THeapBlock& block, int32_t index)
{
    const size_t at = static_cast<size_t>(index) * 2;
    return block[at] | (block[at + 1] << 8);
}

inline void SetWord(THeapBlock& block, int32_t index, int32_t value)
{
    const size_t at = static_cast<size_t>(index) * 2;
    block[at] = static_cast<uint8_t>(value);
    block[at + 1] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> 8);
}

inline void InsertWord(THeapBlock& block, int32_t index, int32_t value)
{
    const auto at = block.begin() + static_cast<std::ptrdiff_t>(index) * 2;
    block.insert(at, {static_cast<uint8_t>(value), static_cast<uint8_t>(static_cast<uint32_t>(value) >> 8)});
}

inline void EraseWord(THeapBlock& block, int32_t index)
{
    const auto at = block.begin() + static_cast<std::ptrdiff_t>(index) * 2;
    block.erase(at, at + 2);
}

// Keeps count and block in agreement after a read: the count within 0..the words held,
// the block cut to the count.
inline void FitWords(THeapBlock& block, int32_t& count)
{
    if (count < 0)
        count = 0;
    if (count > WordCount(block))
        count = WordCount(block);
    block.resize(static_cast<size_t>(count) * 2);
}
