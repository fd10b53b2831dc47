/*
 * Builds a glyph from the character code instead of a font, so different codes give different
 * pictures. The result lives in Scratch and is overwritten by the next call.
 */
#include "platform/Glyphs.h"

namespace platform {

const TGlyph& TNullGlyphs::Glyph(int /*codePage*/, int role, uint8_t first, uint8_t second, int length)
{
    ++Renders;
    Scratch = TGlyph{};
    if (length == 1 && first == ' ')
        return Scratch;
    // Each set bit of the low byte fills one row: 'A' (0x41) fills rows 0 and 6.
    const unsigned code = length == 2 ? first * 256u + second : first;
    const uint16_t width = length == 2 ? 0x7FF : 0x1F;
    for (int k = 0; k < 8; ++k)
        if ((code >> k) & 1)
            Scratch.Rows[static_cast<size_t>(k)] = width;
    Scratch.Rows[8] = width;
    Scratch.Rows[9] = static_cast<uint16_t>(code >> 8);
    if (role == 1)
        Scratch.Rows[11] = 1;
    return Scratch;
}

}  // namespace platform
