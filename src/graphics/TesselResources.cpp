/*
 * Serves byte arrays compiled into the program from one small table; the span lookup reports a
 * miss as an empty span, and the stream version turns that miss into an exception.
 */
#include "graphics/TesselResources.h"

#include <strings.h>

#include "Logo1Xyz.h"
#include "platform/SysUtils.h"

namespace {

struct TResource {
    const char* Type;
    const char* Name;
    std::span<const uint8_t> Bytes;
};

const TResource Resources[] = {
    {ResourceTypeXyz, "LOGO1", {Logo1XyzData, sizeof(Logo1XyzData)}},
};

}  // namespace

std::span<const uint8_t> FindResourceBytes(const std::string& name, const std::string& type)
{
    for (const TResource& r : Resources)
        if (strcasecmp(r.Name, name.c_str()) == 0 && strcasecmp(r.Type, type.c_str()) == 0)
            return r.Bytes;
    return {};
}

TMemoryStream ResourceStream(const std::string& name, const std::string& type)
{
    const std::span<const uint8_t> bytes = FindResourceBytes(name, type);
    // Only emptiness is tested, so an entry of no bytes would count as missing too.
    if (bytes.empty())
        throw Exception("Resource " + name + " not found");
    return TMemoryStream(bytes.data(), bytes.size());
}

std::span<const uint8_t> Logo1Xyz()
{
    return {Logo1XyzData, sizeof(Logo1XyzData)};
}
