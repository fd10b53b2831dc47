// The interface fonts: one character of the system code page rendered monochrome into a
// 12x12 cell, the way the text renderer's scratch board receives it (top-left at (0, 0),
// 12 pixels high). Two roles, 0 and 1, are two different faces. Rendered glyphs are cached,
// so asking again costs a lookup.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct TGlyph {
    // Bit j of row i is the pixel (j, i); any lit pixel counts.
    std::array<uint16_t, 12> Rows{};
    bool Lit(int j, int i) const { return (Rows[static_cast<size_t>(i)] >> j) & 1; }
};

class TGlyphSource {
public:
    virtual ~TGlyphSource() = default;
    // One character: one byte, or a lead byte and its trail byte (length 2), in the code
    // page given. A character the faces lack comes out blank.
    virtual const TGlyph& Glyph(int codePage, int role, uint8_t first, uint8_t second, int length) = 0;
};

// FreeType over the Debian bitmap fonts: for code page 1252 Terminus 6x12 (role 0) or the
// Shinonome 6x12 Latin-1 face (role 1); for 932 the Shinonome 6x12 single-byte face and the 12-dot gothic
// (role 0) or mincho (role 1) face. A face that cannot be opened is reported once on
// standard error and its characters come out blank.
std::unique_ptr<TGlyphSource> CreateFreeTypeGlyphs();

// A fixed font for tests: a blank space, and for any other code c (the byte, or
// first * 256 + second) rows 0 to 7 show the bits of c's low byte (row k lit at
// columns 0 to w - 1 when bit k is set), row 8 is always lit and row 9 shows the
// high byte's bits at columns 0 to 7; w is 5 for one byte, 11 for two; role 1 also
// lights pixel (0, 11).
class TNullGlyphs : public TGlyphSource {
public:
    const TGlyph& Glyph(int codePage, int role, uint8_t first, uint8_t second, int length) override;
    int Renders = 0;

private:
    TGlyph Scratch;
};

}  // namespace platform
