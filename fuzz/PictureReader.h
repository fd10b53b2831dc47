// Shared by the picture fuzz targets: any input either loads or raises one of the
// reader's exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>

#include "data/Stream.h"
#include "graphics/TesselBitmap.h"

template <typename Reader>
int FuzzPictureReader(Reader reader, const uint8_t* data, size_t size)
{
    TMemoryStream stream(data, size);
    TBitmap bitmap;
    try {
        reader(bitmap, stream);
    } catch (const std::exception&) {
    }
    return 0;
}
