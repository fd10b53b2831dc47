/*
 * Checks picture sizes and gives a bitmap its format and zeroed pixels, throwing before any member
 * changes.
 */
#include "graphics/TesselBitmap.h"

bool PictureSizeAllowed(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= MaxPictureSide && height <= MaxPictureSide &&
           width * height <= MaxPicturePixels;
}

void TBitmap::SetFormat(TPixelFormat format, int32_t width, int32_t height)
{
    if (!PictureSizeAllowed(width, height) && !(width == 0 && height == 0))
        throw EInvalidGraphic(SInvalidBitmap);
    // Set before Pixels is sized, since RowBytes reads them.
    PixelFormat = format;
    Width = width;
    Height = height;
    Pixels.assign(RowBytes() * static_cast<size_t>(Height), 0);
}
