// The top-level chunks of a record's bytes, for checking what a writer wrote.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "RecordBytes.h"
#include "data/StreamUtils.h"

// Chunk id -> payload, in the order written; the record must end in its 0.
inline std::map<int32_t, Bytes> Chunks(const Bytes& bytes, std::vector<int32_t>* order = nullptr)
{
    TMemoryStream s(bytes);
    std::map<int32_t, Bytes> chunks;
    for (;;) {
        const int32_t id = ReadVarInt(s);
        if (id == 0)
            break;
        const int32_t length = ReadVarInt(s);
        Bytes payload(static_cast<size_t>(length));
        s.ReadBuffer(payload.data(), payload.size());
        chunks[id] = payload;
        if (order)
            order->push_back(id);
    }
    if (s.Remaining() != 0)
        throw Exception("bytes after the end marker");
    return chunks;
}

inline std::vector<int32_t> ChunkIds(const Bytes& bytes)
{
    std::vector<int32_t> order;
    Chunks(bytes, &order);
    return order;
}
