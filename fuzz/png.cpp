/*
 * Gives the PNG loader the whole input, with no leading option bytes.
 */
#include "PictureReader.h"
#include "graphics/TesselPng.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzPictureReader(LoadPngFromStream, data, size);
}
