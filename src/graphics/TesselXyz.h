// XYZ1 pictures: "XYZ1", width and height as little-endian 16-bit values, then one zlib
// stream holding the 768-byte palette (red, green, blue) and the rows of indices.
#pragma once

#include <string>

#include "data/Stream.h"
#include "graphics/TesselBitmap.h"

inline constexpr const char* SXyzInvalid = "Invalid XYZ Image";

// Reads an XYZ1 picture that starts at the stream's position and runs to its end. A wrong
// signature or size raises EInvalidGraphic, corrupt data Exception("Zlib Error"); data
// that inflates short leaves the remaining pixels 0.
void LoadXyzFromStream(TBitmap& bitmap, TMemoryStream& stream);
void LoadXyzFile(TBitmap& bitmap, const std::string& fileName);
// Writes a palette picture (4 or 8 bits) as XYZ1.
void SaveXyzToStream(const TBitmap& bitmap, TMemoryStream& stream);
