// Helpers for the record tests: a record's bytes, and a record read from bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/Catalog.h"
#include "data/StreamUtils.h"

using Bytes = std::vector<uint8_t>;

inline Bytes Save(const TCatalogBaseItem& record)
{
    TMemoryStream s;
    record.SaveToStream(s);
    return s.Vector();
}

inline Bytes SaveList(const TCatalog& list)
{
    TMemoryStream s;
    list.SaveToStream(s);
    return s.Vector();
}

// Reads the record and checks that every byte was consumed.
template <class T>
void Load(T& record, const Bytes& bytes)
{
    TMemoryStream s(bytes);
    record.LoadFromStream(s);
    if (s.Remaining() != 0)
        throw Exception("bytes left after the record");
}

// Bytes of a text, for building expected streams.
inline Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
