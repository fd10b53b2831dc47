// The base of every game window: a rectangle of the screen with the window skin, a list of
// items in columns and rows with a blinking cursor, smooth scrolling by rows through a
// ring of rows one longer than the window shows, the opening and closing squeeze, blinking
// scroll arrows and text; and the small window with the party's gold.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "graphics/TesselSheet.h"

class TQenWindow {
public:
    TQenWindow();
    virtual ~TQenWindow() = default;
    TQenWindow(const TQenWindow&) = delete;
    TQenWindow& operator=(const TQenWindow&) = delete;

    // The cell of an item on the window surface, and in the contents ring.
    TRect GetCursorRect(int32_t index) const;
    TRect GetContentRect(int32_t index) const;
    // Draws one item into the contents ring at (x, y).
    virtual void DrawItem(int32_t x, int32_t y, int32_t index);
    void ScrollDown();
    void ScrollUp();
    void UpdateCursor();
    void ComposeScrolled();
    // Own cursor movement of single-column windows with CustomInput.
    virtual void MoveCursor() {}
    virtual void Refresh();
    virtual void Hide();
    virtual void Close();
    virtual void Update();
    virtual void Draw();
    void DrawText(int32_t x, int32_t y, const std::string& text, int32_t colour, bool immediate);

    void Setup(int32_t x, int32_t y, int32_t width, int32_t height, bool animate);
    void SetupAndRefresh(int32_t x, int32_t y, int32_t width, int32_t height, bool animate);
    bool IsVisible() const { return Surface.Width > 0; }
    bool IsOpen() const { return IsVisible() && ClosingStep == 0 && OpenStep == 8; }
    void DrawCell(int32_t index, bool withCursor);
    void SetCursor(int32_t index);
    void SetTopRow(int32_t row);
    void SetCursorVisible(bool visible);
    void SetActive(bool active);

    int32_t Columns = 1;
    TTesselSheet Surface;
    TTesselSheet SkinCopy;
    TTesselSheet Ring;
    int32_t X = 0, Y = 0, Width = 0, Height = 0;
    int32_t ColumnWidth = 0;
    int32_t RowHeight = 16;
    int32_t VisibleRows = 0;
    int32_t LeftMargin = 8;
    int32_t TopMargin = 8;
    int32_t CursorWidth = 0;
    int32_t CursorHeight = 16;
    int32_t ItemCount = 0;
    int32_t CursorIndex = 0;
    int32_t TopRow = 0;
    int32_t ScrollOffset = 0;
    bool CursorVisible = false;
    bool Active = false;
    int32_t BlinkCounter = 0;
    int32_t OpenStep = 0;
    int32_t ClosingStep = 0;
    int32_t FrameCounter = 0;
    TTesselSheet Background;
    int32_t LineOrigin = 8, LineSpacing = 16;
    int32_t Transparent = 0;
    bool CustomInput = false;
};

class TQenGoldWindow : public TQenWindow {
public:
    void Refresh() override;
    void Update() override;
};
