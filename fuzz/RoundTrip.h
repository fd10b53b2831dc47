// What a record or list read from fuzzed bytes writes must read back to the same bytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/Stream.h"
#include "platform/SysUtils.h"

template <class T>
std::vector<uint8_t> SavedBytes(const T& object)
{
    TMemoryStream s;
    object.SaveToStream(s);
    return s.Vector();
}

template <class T>
void CheckRoundTrip(T& object, const std::vector<uint8_t>& written)
{
    TMemoryStream again(written.data(), written.size());
    try {
        object.LoadFromStream(again);
    } catch (const Exception&) {
        std::abort();  // our own output must read back
    }
    if (SavedBytes(object) != written)
        std::abort();
}

template <class T>
void CheckRoundTrip(T& object)
{
    CheckRoundTrip(object, SavedBytes(object));
}
