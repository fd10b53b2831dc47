// PNG pictures: 8-bit palette pictures read as pf8bit bitmaps with their palette, 8-bit
// RGB ones as pf24bit bitmaps; everything else is refused. The writer serves our tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "data/Stream.h"
#include "graphics/TesselBitmap.h"

inline constexpr const char* SPngInvalid = "Image PNG invalide";
inline constexpr const char* SPngUnsupported = "Image PNG non supportée (PNG 256 couleurs requis)";
inline constexpr const char* SZlibError = "Zlib Error";

// Reads one PNG from the stream's position. Structural faults raise EInvalidGraphic
// with SPngInvalid, unsupported kinds with SPngUnsupported, a truncated stream EReadError.
void LoadPngFromStream(TBitmap& bitmap, TMemoryStream& stream);
void LoadPngFile(TBitmap& bitmap, const std::string& fileName);
// 4- and 8-bit pictures are written as palette PNG, 24-bit ones as RGB.
void SavePngToStream(const TBitmap& bitmap, TMemoryStream& stream);

uint32_t PngSwap32(uint32_t value);
// Undoes the filter of one row in place (row and previous row hold rowLength bytes, the
// filter byte not included); an unknown filter leaves the row as it is.
void UnfilterPngRow(uint8_t filter, uint8_t* row, const uint8_t* previous, size_t bytesPerPixel, size_t rowLength);
