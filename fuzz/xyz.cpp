// Any input either loads or raises one of the reader's exceptions.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "data/Stream.h"
#include "graphics/TesselXyz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream stream(data, size);
    TBitmap bitmap;
    try {
        LoadXyzFromStream(bitmap, stream);
    } catch (const std::exception&) {
    }
    return 0;
}
