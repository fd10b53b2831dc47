// The interface fonts over FreeType and the Debian bitmap fonts.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <string>
#include <unordered_map>

#include "platform/CodePage.h"
#include "platform/Glyphs.h"

namespace platform {

namespace {

// Serves as the strike height asked of the fonts and as the clipping limit in Render, so it must
// not exceed the 12 rows of TGlyph.
constexpr int kCell = 12;

struct TFaceFile {
    const char* Path;
};

// By face: Terminus 6x12, Shinonome 6x12 (ISO 8859-1 and JIS X 0201), Shinonome 12-dot
// gothic and mincho (JIS X 0208).
const TFaceFile kFaces[] = {
    {"/usr/share/fonts/opentype/terminus/terminus-normal.otb"},
    {"/usr/share/fonts/X11/misc/shnm6x12a.pcf.gz"},
    {"/usr/share/fonts/X11/misc/shnm6x12r.pcf.gz"},
    {"/usr/share/fonts/X11/misc/shnmk12.pcf.gz"},
    {"/usr/share/fonts/X11/misc/shnmk12min.pcf.gz"},
};
// Sizes Faces and Tried, which run parallel to kFaces. The render methods pick entries by number,
// so reordering the table changes which font they use.
constexpr size_t kFaceCount = sizeof(kFaces) / sizeof(kFaces[0]);

// Renders on first request and answers from its caches afterwards. Glyph picks the cache,
// RenderSingle or RenderDouble turns the character code into a face number and a code in that
// face, Face opens the font when first needed, and Render copies the pixels. Blank results are
// cached as well, so a missing character is not looked up twice.
class TFreeTypeGlyphs : public TGlyphSource {
public:
    ~TFreeTypeGlyphs() override
    {
        // Faces go before the library, because FT_Done_FreeType also destroys the faces still open
        // and would leave these pointers dangling.
        for (FT_Face face : Faces)
            if (face)
                FT_Done_Face(face);
        if (Library)
            FT_Done_FreeType(Library);
    }

    const TGlyph& Glyph(int codePage, int role, uint8_t first, uint8_t second, int length) override
    {
        // Roles other than 1 count as 0, which keeps the cache index and the key bit within range.
        role = role == 1 ? 1 : 0;
        if (length != 2) {
            const size_t page = codePage == 932 ? 1 : 0;
            auto& slot = Single[page][static_cast<size_t>(role)][first];
            if (!slot.Done) {
                slot.Glyph = RenderSingle(codePage, role, first);
                slot.Done = true;
            }
            return slot.Glyph;
        }
        // Page, role and both bytes occupy separate bits, so keys cannot collide: page 932, role
        // 1, bytes 88 9F give 0x3889F.
        const uint32_t key = (static_cast<uint32_t>(codePage == 932) << 17) | (static_cast<uint32_t>(role) << 16) |
                             (static_cast<uint32_t>(first) << 8) | second;
        auto found = Double.find(key);
        if (found == Double.end())
            found = Double.emplace(key, RenderDouble(codePage, role, first, second)).first;
        // References into an unordered_map survive later insertions, so glyphs handed out earlier
        // stay valid as long as this object.
        return found->second;
    }

private:
    struct TSlot {
        TGlyph Glyph;
        bool Done = false;
    };

    TGlyph RenderSingle(int codePage, int role, uint8_t byte)
    {
        if (byte < 0x20)
            return {};
        // This face takes the byte itself as its code and serves both roles.
        if (codePage == 932)
            return Render(2, byte);
        const std::string utf32 = ConvertStrict("CP1252", "UTF-32LE", std::string(1, static_cast<char>(byte)));
        if (utf32.size() != 4)
            return {};
        // Puts the little-endian bytes together: 0x80 in CP1252 is the euro sign, stored as AC 20
        // 00 00, giving 0x20AC. The fourth byte is zero for every Unicode character.
        const uint32_t code = static_cast<uint8_t>(utf32[0]) | static_cast<uint8_t>(utf32[1]) << 8 |
                              static_cast<uint8_t>(utf32[2]) << 16;
        return Render(static_cast<size_t>(role), code);
    }

    TGlyph RenderDouble(int codePage, int role, uint8_t first, uint8_t second)
    {
        if (codePage != 932)
            return {};
        // The 12-dot faces are indexed by JIS X 0208 row and cell, which EUC-JP carries
        // with the high bits set.
        const std::string bytes{static_cast<char>(first), static_cast<char>(second)};
        const std::string euc = ConvertStrict("CP932", "EUC-JP", bytes);
        // Drops EUC-JP forms outside JIS X 0208: three-byte sequences by their size, half-width
        // katakana by their 0x8E prefix.
        if (euc.size() != 2 || static_cast<uint8_t>(euc[0]) < 0xA1 || static_cast<uint8_t>(euc[1]) < 0xA1)
            return {};
        // Clearing the high bits gives the row and cell code: CP932 88 9F becomes EUC-JP B0 A1,
        // then 0x3021.
        const uint32_t jis = (static_cast<uint32_t>(static_cast<uint8_t>(euc[0]) & 0x7F) << 8) |
                             (static_cast<uint8_t>(euc[1]) & 0x7F);
        return Render(role == 1 ? 4 : 3, jis);
    }

    FT_Face Face(size_t index)
    {
        if (Tried[index])
            return Faces[index];
        // Set before the attempt, so a font that fails is neither opened nor reported again; later
        // calls return the null left in Faces.
        Tried[index] = true;
        if (!Library && !LibraryFailed) {
            if (FT_Init_FreeType(&Library) != 0) {
                Library = nullptr;
                LibraryFailed = true;
                std::fprintf(stderr, "SLM_RT: FreeType cannot start; text is not shown\n");
            }
        }
        if (!Library)
            return nullptr;
        FT_Face face = nullptr;
        if (FT_New_Face(Library, kFaces[index].Path, 0, &face) != 0) {
            std::fprintf(stderr, "SLM_RT: font %s cannot be opened; its characters are not shown\n",
                         kFaces[index].Path);
            return nullptr;
        }
        // The strike 12 pixels high.
        bool sized = false;
        for (int i = 0; i < face->num_fixed_sizes; ++i) {
            // y_ppem is in 26.6 fixed point, so the shift by 6 gives whole pixels. The first
            // strike that matches either way is taken.
            if (face->available_sizes[i].height == kCell || (face->available_sizes[i].y_ppem >> 6) == kCell) {
                sized = FT_Select_Size(face, i) == 0;
                break;
            }
        }
        if (!sized)
            sized = FT_Set_Pixel_Sizes(face, 0, kCell) == 0;
        // FreeType selects a Unicode charmap by itself when the font has one. Without this step a
        // font that has only its own encoding would find no characters.
        if (!face->charmap && face->num_charmaps > 0)
            FT_Set_Charmap(face, face->charmaps[0]);
        Faces[index] = face;
        return face;
    }

    TGlyph Render(size_t faceIndex, uint32_t code)
    {
        TGlyph glyph;
        FT_Face face = Face(faceIndex);
        if (!face)
            return glyph;
        const FT_UInt index = FT_Get_Char_Index(face, code);
        // Index 0 is the font's missing-character picture; leaving here gives a blank instead.
        if (index == 0)
            return glyph;
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) != 0)
            return glyph;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
        // bitmap_top counts upwards from the baseline while rows count downwards from the cell's
        // top: with ascender 10 and bitmap_top 8 the picture starts in row 2.
        const int top = ascender - slot->bitmap_top;
        const int left = slot->bitmap_left;
        for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
            const int y = top + row;
            // Pixels outside the cell are cut off; this also keeps the index into Rows and the
            // shift by x within bounds.
            if (y < 0 || y >= kCell)
                continue;
            const unsigned char* line = bitmap.buffer + row * bitmap.pitch;
            for (int col = 0; col < static_cast<int>(bitmap.width); ++col) {
                const int x = left + col;
                if (x < 0 || x >= kCell)
                    continue;
                // Monochrome rows hold eight pixels a byte, leftmost in the highest bit: column 9
                // is bit 6 of byte 1. TGlyph runs the other way, with column 0 in bit 0.
                const bool lit = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((line[col >> 3] >> (7 - (col & 7))) & 1)
                                                                         : line[col] != 0;
                if (lit)
                    glyph.Rows[static_cast<size_t>(y)] |= static_cast<uint16_t>(1u << x);
            }
        }
        return glyph;
    }

    FT_Library Library = nullptr;
    bool LibraryFailed = false;
    FT_Face Faces[kFaceCount] = {};
    bool Tried[kFaceCount] = {};
    // Indexed by page (1 for 932), role and byte.
    TSlot Single[2][2][256];
    std::unordered_map<uint32_t, TGlyph> Double;
};

}  // namespace

std::unique_ptr<TGlyphSource> CreateFreeTypeGlyphs()
{
    // No font is touched here; the library and the faces are opened by the first glyphs that need
    // them.
    return std::make_unique<TFreeTypeGlyphs>();
}

}  // namespace platform
