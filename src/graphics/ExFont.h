// "EXFONT": the 52 extra 12x12 glyphs of the text renderer, embedded in the executable.
// Glyph g (0 to 51: "A" to "Z", then "a" to "z") lies at x = 12 (g mod 13), y = 12 (g div 13)
// of a 156x48 picture; a lit pixel is index 1.
#pragma once

#include <array>
#include <cstdint>

namespace exfont {

constexpr int kGlyphs = 52;
constexpr int kWidth = 156;
constexpr int kHeight = 48;

// Row i of glyph g, bit j for column j.
const std::array<uint16_t, kGlyphs * 12>& Rows();

}  // namespace exfont
