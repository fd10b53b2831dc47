/*
 * Draws framed list windows with a cursor, scrolling and an opening and closing animation. Item
 * text goes into Ring, a circular sheet with room for one row more than is visible. Surface is
 * what the player sees, put together from the bare frame in SkinCopy, the cursor and the text in
 * Ring. Setup sizes the sheets and has to come before any drawing; Update then advances animation,
 * input and scrolling, and Draw stretches the result onto the board. Hide frees the sheets, so a
 * hidden window needs Setup again.
 */
#include "scenes/QS_Window.h"

#include <algorithm>
#include <cstdio>

#include "data/QD_Battle.h"
#include "data/QD_DataBase.h"
#include "data/QD_Vocabulary.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_System.h"
#include "graphics/GR_System.h"
#include "graphics/MultiInput.h"
#include "graphics/TesselDraw.h"
#include "scenes/FormQenGameMain.h"


namespace {

// Without a system graphic the sheet keeps the palette it has, which is still rebuilt.
void TakeSystemPalette(TTesselSheet& sheet)
{
    if (SystemGraphic)
        sheet.Palette = SystemGraphic->SystemSheet.Palette;
    sheet.RebuildPalette();
}

// The pixels and palette of source into dest, sizes alike.
void CopySheet(TTesselSheet& dest, const TTesselSheet& source)
{
    dest.SetSize(source.Width, source.Height);
    dest.Pixels = source.Pixels;
    dest.Palette = source.Palette;
    dest.RebuildPalette();
}

// Copies with transparency off so that the source also overwrites where it would otherwise let the
// old pixels show through. The flag is put back afterwards, hence the non-const source.
void CopyOpaque(TTesselSheet& dest, int32_t x, int32_t y, TTesselSheet& source, const TRect& rect)
{
    const bool transparent = source.Transparent;
    source.Transparent = false;
    dest.CopyFrom(x, y, source, rect);
    source.Transparent = transparent;
}

}  // namespace

TQenWindow::TQenWindow()
{
    Surface.Transparent = true;
    Ring.Transparent = true;
}

// The place of an item on Surface, counted from TopRow. With one column, 16-pixel rows and TopRow
// 2, item 3 has its top at (3 - 2) * 16 + 8 = 24.
TRect TQenWindow::GetCursorRect(int32_t index) const
{
    const int32_t left = (index % Columns) * ColumnWidth + LeftMargin - 4;
    const int32_t top = (index / Columns - TopRow) * RowHeight + TopMargin;
    return {left, top, left + CursorWidth + 8, top + CursorHeight};
}

// The place of an item in Ring, which does not depend on TopRow: the row number wraps at
// VisibleRows + 1. With three visible rows, row 5 uses slot 1. The spare slot lets a row scroll in
// while the one leaving is still shown.
TRect TQenWindow::GetContentRect(int32_t index) const
{
    const int32_t left = (index % Columns) * ColumnWidth + LeftMargin - 4;
    const int32_t top = ((index / Columns) % (VisibleRows + 1)) * RowHeight + TopMargin;
    return {left, top, left + CursorWidth + 8, top + CursorHeight};
}

void TQenWindow::DrawItem(int32_t, int32_t, int32_t)
{
}

void TQenWindow::Setup(int32_t x, int32_t y, int32_t width, int32_t height, bool animate)
{
    X = x;
    Y = y;
    Width = std::max(width, 0);
    Height = std::max(height, 0);
    RowHeight = 16;
    TopMargin = 8;
    CursorHeight = 16;
    if (GameSystem && GameSystem->SceneCode == scBattle && DbBattle && DbBattle->SmallWindows == 1) {
        RowHeight = 15;
        TopMargin = 3;
        CursorHeight = 14;
    }
    // Columns is an input to Setup, so a caller sets it beforehand; the column and cursor widths
    // follow from it.
    Columns = std::max(Columns, 1);
    ColumnWidth = Width / Columns;
    VisibleRows = std::max(0, (Height - 16) / RowHeight);
    LeftMargin = 8;
    CursorWidth = ColumnWidth - 16;
    // Only a default, which overwrites any earlier count; a list with another number of items sets
    // ItemCount after Setup.
    ItemCount = VisibleRows;
    CursorIndex = TopRow = ScrollOffset = BlinkCounter = FrameCounter = 0;
    CursorVisible = Active = false;
    LineOrigin = 8;
    LineSpacing = 16;
    Transparent = GameSystem ? GameSystem->MessageStyle : 0;

    Surface.SetSize(Width, Height);
    Surface.FillRect(Surface.BoundsRect(), 0);
    Ring.SetSize(Width, Height + RowHeight);
    Background.SetSize(Width, Height);
    Background.FillRect(Background.BoundsRect(), 0);
    Background.Palette.fill({});
    Background.Opacity = 255;
    TakeSystemPalette(Surface);
    const uint8_t scene = GameSystem ? GameSystem->SceneCode : static_cast<uint8_t>(scTitle);
    // In this case Surface holds just the frame, and the backdrop goes to its own sheet at opacity
    // 160. Otherwise both are drawn into Surface.
    const bool translucent = DbBattle && DbBattle->GaugeOption && (scene == scField || scene == scBattle);
    if (SystemGraphic) {
        if (translucent) {
            SystemGraphic->DrawWindowFrame(Surface, 0, 0, Width, Height);
            TakeSystemPalette(Background);
            Background.Opacity = 160;
            SystemGraphic->DrawWindowBackground(Background, 0, 0, Width, Height);
        } else {
            SystemGraphic->DrawWindow(Surface, 0, 0, Width, Height);
        }
    }
    Background.RebuildPalette();
    // Taken before any text or cursor is drawn, because DrawCell and Refresh restore cells from
    // this copy.
    CopySheet(SkinCopy, Surface);
    Ring.FillRect(Ring.BoundsRect(), 0);
    TakeSystemPalette(Ring);
    // Step 1 starts the opening animation, step 8 is fully open.
    OpenStep = animate ? 1 : 8;
    if (ClosingStep == 1)
        ClosingStep = 0;
}

void TQenWindow::SetupAndRefresh(int32_t x, int32_t y, int32_t width, int32_t height, bool animate)
{
    Setup(x, y, width, height, animate);
    Refresh();
}

// Redraws the visible rows and leaves the cursor out; callers that want it draw its cell
// afterwards. Cells past ItemCount come out empty.
void TQenWindow::Refresh()
{
    Surface.Pixels = SkinCopy.Pixels;
    Ring.FillRect(Ring.BoundsRect(), 0);
    for (int32_t k = 0; k < VisibleRows * Columns; ++k) {
        const int32_t a = TopRow * Columns + k;
        if (a < ItemCount) {
            const TRect r = GetContentRect(a);
            DrawItem(r.Left + 4, r.Top, a);
        }
        DrawCell(a, false);
    }
}

void TQenWindow::DrawCell(int32_t index, bool withCursor)
{
    const TRect r = GetCursorRect(index);
    CopyOpaque(Surface, r.Left, r.Top, SkinCopy, r);
    // An active cursor alternates between two pictures every ten counts, an inactive one stays on
    // picture 1. The text is copied last so that it lies over the cursor.
    if (CursorVisible && withCursor && index < ItemCount && SystemGraphic)
        SystemGraphic->DrawCursor(Surface, r, Active ? (BlinkCounter / 10) % 2 : 1);
    Surface.CopyFrom(r.Left, r.Top, Ring, GetContentRect(index));
}

// Draws the incoming row into the spare ring slot, then advances TopRow. The offset of minus one
// row keeps the view where it was, and Update brings it to 0 in steps of 4.
void TQenWindow::ScrollDown()
{
    const int32_t row = TopRow + VisibleRows;
    for (int32_t c = 0; c < Columns; ++c) {
        const int32_t item = row * Columns + c;
        const TRect r = GetContentRect(item);
        Ring.FillRect(r, 0);
        if (item < ItemCount)
            DrawItem(r.Left + 4, r.Top, item);
    }
    ++TopRow;
    ScrollOffset = -RowHeight;
}

void TQenWindow::ScrollUp()
{
    const int32_t row = TopRow - 1;
    for (int32_t c = 0; c < Columns; ++c) {
        const int32_t item = row * Columns + c;
        const TRect r = GetContentRect(item);
        Ring.FillRect(r, 0);
        if (item >= 0 && item < ItemCount)
            DrawItem(r.Left + 4, r.Top, item);
    }
    // Moved only after the row above is drawn; the positive offset again starts the slide from the
    // old view.
    --TopRow;
    ScrollOffset = RowHeight;
}

void TQenWindow::ComposeScrolled()
{
    Surface.Pixels = SkinCopy.Pixels;
    const int32_t v = VisibleRows, h = RowHeight;
    const int32_t ring = (v + 1) * h;
    if (v <= 0)
        return;
    // The visible band starts s pixels from the top row's ring slot and wraps around the
    // end of the ring, also while the row leaving at the top sits in the last slot.
    const int32_t start = (((TopRow % (v + 1)) * h + ScrollOffset) % ring + ring) % ring;
    // The band may be split at the ring's end. With 3 rows of 16, TopRow 4 and offset -16, start
    // is 48, so 16 pixels come from there and the other 32 from the ring's beginning.
    const int32_t first = std::min(ring - start, h * v);
    Surface.CopyFrom(0, TopMargin, Ring, {0, TopMargin + start, Width, TopMargin + start + first});
    if (first < h * v)
        Surface.CopyFrom(0, TopMargin + first, Ring, {0, TopMargin, Width, TopMargin + h * v - first});
}

void TQenWindow::UpdateCursor()
{
    if (!GameInput)
        return;
    const bool down = GameInput->IsRepeated(ButtonDown), up = GameInput->IsRepeated(ButtonUp);
    const bool left = GameInput->IsRepeated(ButtonLeft), right = GameInput->IsRepeated(ButtonRight);
    const int32_t v = VisibleRows;
    if (Columns > 1) {
        // Down also works from the last full row when a shorter one lies below the view. With 2
        // columns, 5 items and 2 visible rows, it takes the cursor from 3 to 4.
        if (down && (CursorIndex < ItemCount - Columns || Columns * (TopRow + v) < ItemCount))
            CursorIndex = std::min(ItemCount - 1, CursorIndex + Columns);
        if (up && CursorIndex >= Columns)
            CursorIndex = std::max(0, CursorIndex - Columns);
        if (right)
            CursorIndex = std::min(ItemCount - 1, CursorIndex + 1);
        if (left)
            CursorIndex = std::max(0, CursorIndex - 1);
    } else if (CustomInput) {
        MoveCursor();
    } else if (ItemCount >= 1) {
        // A list that fits wraps around at its ends; a longer one stops there, as the scrolling
        // below moves one row per call.
        if (ItemCount <= v) {
            if (down)
                CursorIndex = (CursorIndex + 1) % ItemCount;
            if (up)
                CursorIndex = (CursorIndex + ItemCount - 1) % ItemCount;
        } else {
            if (down && CursorIndex < ItemCount - 1)
                ++CursorIndex;
            if (up && CursorIndex > 0)
                --CursorIndex;
        }
    }
    // With no items, the clamping to ItemCount - 1 above can give -1.
    if (CursorIndex < 0)
        CursorIndex = 0;
    // A window too low for a single row has nothing to scroll.
    if (v <= 0)
        return;
    if (CursorIndex < TopRow * Columns)
        ScrollUp();
    else if (CursorIndex >= (TopRow + v) * Columns)
        ScrollDown();
}

void TQenWindow::Update()
{
    ++FrameCounter;
    if (ClosingStep >= 1 && ClosingStep <= 7)
        ++ClosingStep;
    else if (OpenStep >= 1 && OpenStep <= 7)
        ++OpenStep;
    if (ClosingStep >= 8) {
        // OpenStep is nonzero here if Setup reopened the window during the closing, and then it
        // stays.
        if (OpenStep == 0)
            Hide();
        ClosingStep = 0;
    }
    if (!IsOpen() || !CursorVisible)
        return;
    // Input is read only while the list is at rest, so a scroll always finishes before the cursor
    // moves again.
    if (ScrollOffset == 0) {
        if (Active) {
            const int32_t old = CursorIndex;
            UpdateCursor();
            if (CursorIndex != old) {
                if (GameSystem)
                    GameSystem->PlaySound(GameSystem->GetCursorSe());
                DrawCell(old, false);
                BlinkCounter = 0;
            }
        }
        // The cursor picture changes every ten counts, so the cell needs no redraw between them; a
        // counter reset to 0 forces one at once.
        if (BlinkCounter % 10 == 0)
            DrawCell(CursorIndex, true);
        ++BlinkCounter;
        return;
    }
    ScrollOffset = ScrollOffset > 0 ? std::max(0, ScrollOffset - 4) : std::min(0, ScrollOffset + 4);
    if (ScrollOffset == 0) {
        // Draw composes only while the offset is nonzero, so the resting picture has to be made
        // here.
        ComposeScrolled();
        BlinkCounter = 0;
        DrawCell(CursorIndex, false);
    }
}

void TQenWindow::Draw()
{
    if (!IsVisible() || !GameDraw)
        return;
    if (ScrollOffset != 0)
        ComposeScrolled();
    // The share of the height cut off at both top and bottom: 0.5 shows nothing, 0 the whole
    // window. At OpenStep 4 a height of 64 loses 18 pixels on each side and shows 28.
    double q = 0.5;
    if (ClosingStep >= 8)
        q = 0.5;
    else if (ClosingStep >= 1)
        q = ClosingStep / 7.0 * 0.5;
    else if (OpenStep >= 1 && OpenStep <= 8)
        q = (1.0 - (OpenStep - 1) / 7.0) * 0.5;
    const int32_t shrink = static_cast<int32_t>(Height * q);
    const TRect dest{X, Y + shrink, X + Width, Y + Height - shrink};
    auto& board = *GameDraw->Board;
    if (Transparent == 0)
        board.StretchDraw(dest, Background, Background.BoundsRect());
    board.StretchDraw(dest, Surface, Surface.BoundsRect());
    // The arrows blink, 20 frames on and 20 off, and appear only where rows lie beyond the view.
    if (SystemGraphic && (FrameCounter / 20) % 2 == 0) {
        if (TopRow > 0)
            SystemGraphic->DrawUpArrow(X + Width / 2 - 8, Y);
        if ((TopRow + VisibleRows) * Columns < ItemCount)
            SystemGraphic->DrawDownArrow(X + Width / 2 - 8, Y + Height - 8);
    }
}

void TQenWindow::DrawText(int32_t x, int32_t y, const std::string& text, int32_t colour, bool immediate)
{
    if (!SystemGraphic)
        return;
    SystemGraphic->DrawText(Ring, x, y, text, colour);
    // Ring and Surface coordinates agree only at TopRow 0. Otherwise the text stays in Ring until
    // its cell is drawn.
    if (immediate && TopRow == 0) {
        const int32_t width = 6 * static_cast<int32_t>(text.size()) + 1;
        Surface.CopyFrom(x, y + 2, Ring, {x, y + 2, x + width, y + 15});
    }
}

void TQenWindow::SetCursor(int32_t index)
{
    // The old cell is cleared before TopRow can change, while its position is still right.
    DrawCell(CursorIndex, false);
    CursorIndex = index;
    if (CursorIndex >= ItemCount)
        CursorIndex = ItemCount - 1;
    // An empty list keeps its cursor at 0.
    if (CursorIndex < 0)
        CursorIndex = 0;
    const int32_t row = CursorIndex / Columns;
    if (row < TopRow)
        SetTopRow(row);
    else if (row > TopRow + VisibleRows - 1)
        SetTopRow(row - VisibleRows + 1);
    DrawCell(CursorIndex, true);
}

void TQenWindow::SetTopRow(int32_t row)
{
    TopRow = std::max(row, 0);
    Refresh();
}

void TQenWindow::SetCursorVisible(bool visible)
{
    CursorVisible = visible;
    // An active window has a visible cursor, so hiding the cursor also ends input.
    // SetActive(false), by contrast, leaves the cursor showing.
    if (!visible)
        Active = false;
    BlinkCounter = 0;
    DrawCell(CursorIndex, true);
}

void TQenWindow::SetActive(bool active)
{
    Active = active;
    if (active)
        CursorVisible = true;
    BlinkCounter = 0;
    DrawCell(CursorIndex, true);
}

void TQenWindow::Hide()
{
    CursorVisible = Active = false;
    OpenStep = ClosingStep = 0;
    Surface.FreePixels();
    SkinCopy.FreePixels();
    Ring.FreePixels();
    Background.FreePixels();
}

void TQenWindow::Close()
{
    if (!IsVisible())
        return;
    // Takes the cursor out of the picture that is shown while the window shrinks; the sheets stay
    // until Update calls Hide.
    Refresh();
    CursorVisible = Active = false;
    OpenStep = 0;
    ClosingStep = 1;
}

void TQenGoldWindow::Refresh()
{
    TQenWindow::Refresh();
    if (!IsOpen())
        return;
    const std::string word = DbVocabulary->GetTerm(95);
    const int32_t gold = GamePartyInfo->Gold;
    char amount[16];
    std::snprintf(amount, sizeof amount, "%6d", gold);
    const int32_t l = static_cast<int32_t>(word.size());
    // The six-character amount is 36 pixels wide and so ends where the word begins; the word ends
    // 8 pixels from the right edge.
    DrawText(Width - 6 * l - 44, 8, amount, 0, true);
    DrawText(Width - 6 * l - 8, 8, word, 1, true);
}

void TQenGoldWindow::Update()
{
    const bool wasOpen = IsOpen();
    TQenWindow::Update();
    // Refresh writes the amount only into an open window, so it is called again when the opening
    // completes.
    if (IsOpen() != wasOpen)
        Refresh();
}
