// Windows bitmaps: 4- and 8-bit palette pictures, uncompressed or run-length encoded,
// and uncompressed 24-bit pictures (which sheets refuse). Other kinds are refused.
#pragma once

#include "data/Stream.h"
#include "graphics/TesselBitmap.h"

// Reads a bitmap file that starts at the stream's position. A 4-bit picture becomes
// pf4bit (one index a byte), an 8-bit one pf8bit, a 24-bit one pf24bit. Unknown or
// malformed files raise EInvalidGraphic, a truncated one EReadError.
void LoadBmpFromStream(TBitmap& bitmap, TMemoryStream& stream);
