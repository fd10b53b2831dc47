/*
 * Runs the BMP loader on the raw input; a std::exception counts as a normal rejection.
 */
#include "PictureReader.h"
#include "graphics/TesselBmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzPictureReader(LoadBmpFromStream, data, size);
}
