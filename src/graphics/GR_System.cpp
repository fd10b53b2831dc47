/*
 * Loads the skin pictures into sheets and draws from them along two paths. Windows, cursors and
 * text are written into a sheet the caller passes, with backgrounds and text stored as raw palette
 * indices, so that sheet needs the system picture's palette to show the right colours. Arrows,
 * timer, icons, gauges, battle cursors and digits go to the board that Board() picks. Both paths
 * share SystemSheet, so a change to its opacity has to be undone before the next drawing.
 */
#include "graphics/GR_System.h"

#include <cstdio>

#include "data/Folders.h"
#include "platform/SysUtils.h"
#include "graphics/ExFont.h"
#include "graphics/TesselBoard.h"
#include "graphics/TesselDraw.h"
#include "platform/CodePage.h"
#include "platform/Glyphs.h"
#include "platform/Platform.h"

TQenSystemGraphic* SystemGraphic = nullptr;

namespace {

constexpr int32_t kCell = 12;

bool IsLetter(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Place of a letter's extra glyph: rows "A"-"M", "N"-"Z", "a"-"m", "n"-"z", 13 a row.
int ExtraGlyphIndex(uint8_t c)
{
    // Valid for letters only: 'b' gives 27, which lies in row 27 / 13 = 2, column 27 % 13 = 1 of
    // the glyph sheet.
    return c <= 'Z' ? c - 'A' : 26 + (c - 'a');
}

}  // namespace

TQenSystemGraphic::TQenSystemGraphic()
{
    SystemSheet.SetSize(160, 80);
    SystemSheet.Transparent = true;
    ExtraGlyphs.SetSize(exfont::kWidth, exfont::kHeight);
    const auto& rows = exfont::Rows();
    for (int g = 0; g < exfont::kGlyphs; ++g)
        for (int i = 0; i < kCell; ++i)
            for (int j = 0; j < kCell; ++j)
                if ((rows[static_cast<size_t>(g * kCell + i)] >> j) & 1)
                    ExtraGlyphs.ScanLine((g / 13) * kCell + i)[(g % 13) * kCell + j] = 1;
    ExtraGlyphs.SetPaletteEntry(1, 255, 255, 255);
    ExtraGlyphs.RebuildPalette();
    System2Sheet.SetSize(80, 96);
    System2Sheet.Transparent = true;
    GaugeStrip.SetSize(80, 16);
    GaugeStrip.Transparent = true;
    // The strip is a sheet of its own so that this opacity stays off the gauges drawn from
    // System2Sheet.
    GaugeStrip.Opacity = 96;
    FrameSheet.SetSize(320, 240);
    FrameSheet.Transparent = true;
    CodePage = platform::SystemCodePage();
}

void TQenSystemGraphic::LoadGraphics(const std::string& systemName, const std::string& system2Name,
                                     const std::string& frameName)
{
    SystemSheet.LoadFromFile(FindResourceFile(systemName, "System", PictureExtensions), true);
    const std::string system2 = FindResourceFile(system2Name, "System2", PictureExtensions);
    System2Sheet.LoadFromFile(system2, true);
    // Offset 64 is the row DrawGauge uses for kind 2, so the translucent gauge shares that
    // artwork.
    GaugeStrip.LoadFromFileAt(system2, 0, 64, true);
    // Without a frame name the frame sheet loaded before stays.
    if (!frameName.empty()) {
        // Cleared before loading: if the load raises, DrawFrameOverlay draws nothing instead of a
        // sheet in an unknown state.
        FrameLoaded = false;
        FrameSheet.LoadFromFile(FindResourceFile(frameName, "Frame", PictureExtensions), true);
        FrameLoaded = true;
    }
}

// Reads outside the sheet give index 0, so callers need no bounds checks when the loaded picture
// is smaller than they expect.
uint8_t TQenSystemGraphic::SystemPixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= SystemSheet.Width || y >= SystemSheet.Height)
        return 0;
    return SystemSheet.ScanLine(y)[x];
}

TRgbColor TQenSystemGraphic::GetBackgroundColor() const
{
    // The colour is looked up in the palette at each call, so it follows the picture loaded last.
    const TPaletteEntry& entry = SystemSheet.Palette[SystemPixel(0, 32)];
    return {entry.Red, entry.Green, entry.Blue};
}

void TQenSystemGraphic::SetFont(int32_t role)
{
    // Every role but 1 falls back to 0; DrawText hands the result to the glyph source.
    FontRole = role == 1 ? 1 : 0;
}

// Screen, when set, wins over the display component's board. With neither present this raises, so
// the screen drawing methods need one of them in place first.
TTesselBoard& TQenSystemGraphic::Board()
{
    if (Screen)
        return *Screen;
    if (!GameDraw || !GameDraw->Board)
        throw Exception("No screen board");
    return *GameDraw->Board;
}

void TQenSystemGraphic::DrawWindow(TTesselSheet& dest, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The background goes first because it fills the whole rectangle and would cover the frame.
    DrawWindowBackground(dest, x, y, width, height);
    DrawWindowFrame(dest, x, y, width, height);
}

void TQenSystemGraphic::DrawWindowBackground(TTesselSheet& dest, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return;
    for (int32_t i = 0; i < height; ++i) {
        const int32_t dy = y + i;
        if (dy < 0 || dy >= dest.Height)
            continue;
        uint8_t* row = dest.ScanLine(dy);
        // Style 0 maps the window onto the 32 source rows, any other style repeats them: in a
        // window 320 high, row 100 reads source row 10 when stretched and row 4 when tiled.
        const int32_t sy = WallpaperStyle == 0 ? i * 32 / height : i % 32;
        for (int32_t j = 0; j < width; ++j) {
            const int32_t dx = x + j;
            if (dx < 0 || dx >= dest.Width)
                continue;
            row[dx] = SystemPixel(WallpaperStyle == 0 ? j * 32 / width : j % 32, sy);
        }
    }
}

// The 9-slice of an 8x8-tiled 32x32 block at (bx, by): edge tiles alternate between the
// block's two middle tiles, and the corners come last.
void TQenSystemGraphic::DrawFrameTiles(TTesselSheet& dest, const TTesselSheet& source, int32_t bx, int32_t by,
                                       int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Sizes round up to whole tiles. A width of 20 gives 3 columns: the middle tile covers 8..15
    // and the right corner 12..19, so the corner has to come later to hide the overlap.
    const int32_t columns = (width + 7) / 8, rows = (height + 7) / 8;
    auto tile = [&](int32_t dx, int32_t dy, int32_t ox, int32_t oy) {
        dest.CopyFrom(dx, dy, source, {bx + ox, by + oy, bx + ox + 8, by + oy + 8});
    };
    for (int32_t i = 1; i <= columns - 2; ++i) {
        const int32_t o = i % 2 ? 16 : 8;
        tile(x + 8 * i, y, o, 0);
        tile(x + 8 * i, y + height - 8, o, 24);
    }
    for (int32_t i = 1; i <= rows - 2; ++i) {
        const int32_t o = i % 2 ? 16 : 8;
        tile(x, y + 8 * i, 0, o);
        tile(x + width - 8, y + 8 * i, 24, o);
    }
    tile(x, y, 0, 0);
    tile(x + width - 8, y, 24, 0);
    tile(x, y + height - 8, 0, 24);
    tile(x + width - 8, y + height - 8, 24, 24);
}

void TQenSystemGraphic::DrawWindowFrame(TTesselSheet& dest, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Below 8 pixels not even one corner tile fits, and the right and bottom tiles would start
    // outside the rectangle.
    if (width < 8 || height < 8)
        return;
    DrawFrameTiles(dest, SystemSheet, 32, 0, x, y, width, height);
}

void TQenSystemGraphic::DrawCursor(TTesselSheet& dest, const TRect& rect, int32_t frame)
{
    const int32_t width = rect.Width(), height = rect.Height();
    if (width < 8 || height < 8)
        return;
    // The two cursor pictures lie side by side at x 64 and 96; any frame other than 1 shows the
    // first.
    const int32_t bx = 64 + 32 * (frame == 1 ? 1 : 0);
    const int32_t columns = (width + 7) / 8, rows = (height + 7) / 8;
    // The inside is tiled before the border for the same reason as the corners: when the size is
    // no multiple of 8, its last tiles run under the right and bottom edges.
    for (int32_t i = 1; i <= rows - 2; ++i)
        for (int32_t j = 1; j <= columns - 2; ++j) {
            const int32_t ox = bx + (j % 2 ? 16 : 8), oy = i % 2 ? 16 : 8;
            dest.CopyFrom(rect.Left + 8 * j, rect.Top + 8 * i, SystemSheet, {ox, oy, ox + 8, oy + 8});
        }
    DrawFrameTiles(dest, SystemSheet, bx, 0, rect.Left, rect.Top, width, height);
}

// Walks the bytes one character at a time, gets a 12x12 mask for each and fills its lit pixels
// from a colour pattern in the system picture. The text stays on one line, and x moves on even for
// characters that are not drawn.
void TQenSystemGraphic::DrawText(TTesselSheet& dest, int32_t x, int32_t y, const std::string& text, int32_t colour)
{
    const int32_t c = colour < 0 ? 0 : colour;
    // Ten patterns a row in two rows: colour 13 starts at (50, 68), and 25 wraps round to the
    // place of 5. The inset of 2 and 4 centres the 12x12 glyph in its 16x16 pattern, and the
    // largest place read is (157, 79), inside a 160x80 picture.
    const int32_t patternX = 16 * (c % 10) + 2;
    const int32_t patternY = 48 + 16 * ((c / 10) % 2) + 4;
    const uint8_t shadow = SystemPixel(16, 32);
    auto& glyphs = *platform::Services().Glyphs;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const size_t size = text.size();
    size_t pos = 0;
    platform::TGlyph board;
    while (pos < size) {
        uint8_t first = bytes[pos], second = 0;
        int length = 1;
        if (platform::IsLeadByte(CodePage, first)) {
            if (pos + 1 < size) {
                second = bytes[pos + 1];
                length = 2;
            } else {
                // A lead byte at the very end has no partner, so it becomes a space and nothing
                // past the text is read.
                first = ' ';
            }
        }
        // Byte 1 draws nothing and moves the pen 3 pixels, half a narrow character.
        if (length == 1 && first == 1) {
            ++pos;
            x += 3;
            continue;
        }
        // Bytes consumed, and the width in character cells.
        size_t consumed = static_cast<size_t>(length);
        int32_t cells = length;
        // A dollar sign and a letter name an extra glyph. As the last byte, a dollar sign takes
        // the ordinary path below.
        if (length == 1 && first == '$' && pos + 1 < size) {
            const uint8_t next = bytes[pos + 1];
            if (IsLetter(next)) {
                const int g = ExtraGlyphIndex(next);
                // The mask is reused from character to character and bits are only added below, so
                // it has to start empty.
                board = platform::TGlyph{};
                for (int i = 0; i < kCell; ++i) {
                    const uint8_t* row = ExtraGlyphs.ScanLine((g / 13) * kCell + i) + (g % 13) * kCell;
                    for (int j = 0; j < kCell; ++j)
                        if (row[j])
                            board.Rows[static_cast<size_t>(i)] |= static_cast<uint16_t>(1u << j);
                }
                consumed = 2;
                cells = 2;
            } else {
                // A doubled dollar sign is used up as a pair and shows one sign; before any other
                // byte just the sign is consumed, and that byte is handled in the next round.
                if (next == '$')
                    consumed = 2;
                board = glyphs.Glyph(CodePage, FontRole, '$', 0, 1);
            }
        } else {
            board = glyphs.Glyph(CodePage, FontRole, first, second, length);
        }
        // Keeps a 6-pixel margin after the character: on a sheet 320 wide, a one-cell character is
        // drawn while x is below 308 and a two-cell one while x is below 302.
        const int32_t limit = dest.Width - 6 * cells - 6;
        // In Shift-JIS these byte pairs are commas and full stops, which may also stand exactly at
        // the limit.
        const bool punctuation = length == 2 && first == 0x81 && second >= 0x41 && second <= 0x44;
        if (x < limit || (x == limit && punctuation)) {
            // Every pixel is clipped to the sheet, on all four sides. The shadow goes first,
            // so that it never covers a pixel of its own glyph.
            auto plot = [&](int32_t offsetX, int32_t offsetY, auto&& value) {
                for (int32_t i = 0; i < kCell; ++i) {
                    const int32_t dy = y + i + offsetY;
                    if (!board.Rows[static_cast<size_t>(i)] || dy < 0 || dy >= dest.Height)
                        continue;
                    uint8_t* row = dest.ScanLine(dy);
                    for (int32_t j = 0; j < kCell; ++j) {
                        const int32_t dx = x + j + offsetX;
                        if (board.Lit(j, i) && dx >= 0 && dx < dest.Width)
                            row[dx] = value(j, i);
                    }
                }
            };
            // Index 0 at (16, 32) of the system picture turns the shadow off. Otherwise it falls
            // one pixel right of and below the glyph, which itself sits 2 below y.
            if (shadow != 0)
                plot(1, 3, [&](int32_t, int32_t) { return shadow; });
            plot(0, 2, [&](int32_t j, int32_t i) { return SystemPixel(patternX + j, patternY + i); });
        }
        pos += consumed;
        // Six pixels a byte, except that a doubled dollar sign takes two bytes but advances by 6
        // and not 12.
        x += 6 * (consumed == 2 && cells == 1 ? 1 : static_cast<int32_t>(consumed));
    }
}

void TQenSystemGraphic::DrawUpArrow(int32_t x, int32_t y)
{
    Board().Draw(x, y, SystemSheet, {40, 8, 56, 16});
}

void TQenSystemGraphic::DrawDownArrow(int32_t x, int32_t y)
{
    Board().Draw(x, y, SystemSheet, {40, 16, 56, 24});
}

void TQenSystemGraphic::DrawTimer(int32_t x, int32_t y, int32_t frames)
{
    if (frames < 0)
        frames = 0;
    char text[32];
    // Counts 60 frames to a second: 5430 frames give "01:30".
    std::snprintf(text, sizeof text, "%.2d:%.2d", frames / 3600, (frames / 60) % 60);
    auto& board = Board();
    for (int32_t i = 0; text[i]; ++i) {
        if (text[i] == ':') {
            // The colon shows in the second half of each second, so it blinks. Its place stays
            // reserved either way, since digits are set by their index in the text.
            if (frames % 60 >= 30)
                board.Draw(x + 16, y, SystemSheet, {112, 32, 120, 48});
            continue;
        }
        const int32_t d = text[i] - '0';
        board.Draw(x + 8 * i, y, SystemSheet, {32 + 8 * d, 32, 40 + 8 * d, 48});
    }
}

void TQenSystemGraphic::DrawIcon(int32_t x, int32_t y, int32_t column, int32_t row)
{
    const int32_t sx = 128 + 8 * column, sy = 8 * row;
    Board().Draw(x, y, SystemSheet, {sx, sy, sx + 8, sy + 8});
}

void TQenSystemGraphic::DrawShadow(int32_t x, int32_t y, int32_t strength)
{
    auto& board = Board();
    // Opacity belongs to the whole sheet, so it is lowered for these two draws and put back to
    // 255, or windows and arrows drawn to the board later would fade too. A strength of 200 gives
    // 50.
    SystemSheet.Opacity = strength / 4;
    board.Draw(x, y, SystemSheet, {128, 32, 144, 48});
    board.Draw(x, y, SystemSheet, {144, 32, 160, 48});
    SystemSheet.Opacity = 255;
}

// x is where the bar starts; the left cap lies 16 pixels before it. The trough is stretched to 25
// pixels, so length counts pixels, with 25 for full.
static void DrawGaugeFrom(TTesselBoard& board, TTesselSheet& sheet, int32_t row, int32_t x, int32_t y,
                          int32_t length)
{
    board.Draw(x - 16, y, sheet, {0, row, 16, row + 16});
    board.StretchDraw({x, y, x + 25, y + 16}, sheet, {16, row, 32, row + 16});
    board.Draw(x + 25, y, sheet, {32, row, 48, row + 16});
    if (length > 0) {
        // A bar of 25 or more uses the separate full picture at column 64; a shorter one stretches
        // the tile at 48 to its length.
        const int32_t sx = length >= 25 ? 64 : 48;
        board.StretchDraw({x, y, x + length, y + 16}, sheet, {sx, row, sx + 16, row + 16});
    }
}

void TQenSystemGraphic::DrawGauge(int32_t x, int32_t y, int32_t length, int32_t kind)
{
    // Out-of-range kinds are clamped, which keeps the source row at 32, 48 or 64.
    const int32_t k = kind < 0 ? 0 : kind > 2 ? 2 : kind;
    DrawGaugeFrom(Board(), System2Sheet, 32 + 16 * k, x, y, length);
}

void TQenSystemGraphic::DrawTranslucentGauge(int32_t x, int32_t y, int32_t length, int32_t /*kind*/)
{
    DrawGaugeFrom(Board(), GaugeStrip, 0, x, y, length);
}

void TQenSystemGraphic::DrawBattleCursor(int32_t x, int32_t y, int32_t counter, int32_t row)
{
    // The cast keeps the phase within 0..3 even for a negative counter. Frames run 0, 1, 2, 1 for
    // 20 counts each: counter 70 is phase 3, so the middle picture is drawn.
    const uint32_t phase = (static_cast<uint32_t>(counter) / 20) % 4;
    const int32_t e = phase == 0 ? 0 : phase == 2 ? 2 : 1;
    Board().Draw(x, y, System2Sheet, {16 * e, row, 16 * e + 16, row + 16});
}

void TQenSystemGraphic::DrawTargetCursor(int32_t x, int32_t y, int32_t counter)
{
    DrawBattleCursor(x, y, counter, 0);
}

void TQenSystemGraphic::DrawActorCursor(int32_t x, int32_t y, int32_t counter)
{
    DrawBattleCursor(x, y, counter, 16);
}

void TQenSystemGraphic::DrawNumber(int32_t x, int32_t y, int32_t number)
{
    char text[16];
    // Negative numbers show as 0. Digits run rightwards from x, so the number is left-aligned and
    // its width grows with its length.
    std::snprintf(text, sizeof text, "%.1d", number < 0 ? 0 : number);
    auto& board = Board();
    for (int32_t i = 0; text[i]; ++i) {
        const int32_t d = text[i] - '0';
        board.Draw(x + 8 * i, y, System2Sheet, {8 * d, 80, 8 * d + 8, 96});
    }
}

void TQenSystemGraphic::DrawFrameOverlay()
{
    // Stays off until a frame picture has loaded without raising.
    if (FrameLoaded)
        Board().Draw(0, 0, FrameSheet, FrameSheet.BoundsRect());
}
