// Windows bitmaps: 4- and 8-bit palette pictures, uncompressed or run-length encoded,
// and uncompressed 24-bit pictures (which sheets refuse). Other kinds are refused.
#pragma once

#include "data/Stream.h"
#include "graphics/TesselBitmap.h"

// Reads a bitmap file that starts at the stream's position. 4- and 8-bit pictures become
// pf8bit (one index a byte), 24-bit ones pf24bit. Unknown or malformed files raise
// EInvalidGraphic, a truncated one EReadError.
void LoadBmpFromStream(TBitmap& bitmap, TMemoryStream& stream);
