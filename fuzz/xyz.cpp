/*
 * Feeds arbitrary bytes to the XYZ picture loader through FuzzPictureReader.
 */
#include "PictureReader.h"
#include "graphics/TesselXyz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzPictureReader(LoadXyzFromStream, data, size);
}
