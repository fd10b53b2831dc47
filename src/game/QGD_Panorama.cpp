/*
 * Keeps the picture behind the map and draws it cell by cell. SetParameters stores the settings
 * and must come before LoadImage, which uses the name, the shown flag and the map size. The
 * offsets are in 1/32 pixel and move in two ways: a looping axis adds up the scroll steps and its
 * automatic scroll, while an axis where neither picture nor map loops is worked out from the map's
 * scroll position. DrawCell turns the offsets into a source rectangle.
 */
#include "game/QGD_Panorama.h"

#include <algorithm>

#include "data/Folders.h"
#include "game/QGD_Map.h"
#include "graphics/TesselBoard.h"
#include "graphics/TesselSheet.h"

TQengPanorama* GamePanorama = nullptr;

namespace {
constexpr int32_t kCell = 16;

// The cap of 30 keeps the shifted bit inside a signed 32-bit value.
int32_t Power2(int32_t s)
{
    return int32_t{1} << std::min(s, 30);
}
}  // namespace

TQengPanorama::TQengPanorama() : Sheet(std::make_unique<TTesselSheet>())
{
    Clear();
}

TQengPanorama::~TQengPanorama() = default;

void TQengPanorama::DescribeField(int32_t, TCatalogVarData&, bool) {}

// Leaves the name and the flags alone; a size of 0 is enough to make DrawCell draw nothing.
void TQengPanorama::Clear()
{
    OffsetX = OffsetY = 0;
    Width = Height = 0;
}

void TQengPanorama::LoadFromStream(TMemoryStream& stream)
{
    TCatalogBaseItem::LoadFromStream(stream);
    LoadImage();
}

void TQengPanorama::SetParameters(const std::string& name, bool shown, bool horizontalLoop, bool verticalLoop,
    bool horizontalAutoScroll, bool verticalAutoScroll, bool mapHorizontalLoop, bool mapVerticalLoop,
    bool transparent, bool proportional, int32_t horizontalSpeed, int32_t verticalSpeed, int32_t mapWidth,
    int32_t mapHeight)
{
    Name = name;
    Shown = shown;
    HorizontalLoop = horizontalLoop;
    VerticalLoop = verticalLoop;
    HorizontalAutoScroll = horizontalAutoScroll;
    VerticalAutoScroll = verticalAutoScroll;
    MapHorizontalLoop = mapHorizontalLoop;
    MapVerticalLoop = mapVerticalLoop;
    Sheet->Transparent = transparent;
    Proportional = proportional;
    HorizontalSpeed = horizontalSpeed;
    VerticalSpeed = verticalSpeed;
    MapWidth = mapWidth;
    MapHeight = mapHeight;
}

// Loads the picture with a 16-pixel copy of its left columns on the right and of its top
// rows at the bottom, so that any cell starting inside the picture is one rectangle.
void TQengPanorama::LoadFrom(const std::string& name, const std::string& folder)
{
    if (name.empty()) {
        // Without a name the picture is a plain 16 by 16 tile of colour index 0, so DrawCell still
        // has something to draw.
        Width = Height = kCell;
        Sheet->SetSize(2 * kCell, 2 * kCell);
        Sheet->FillRect(Sheet->BoundsRect(), 0);
        return;
    }
    TTesselSheet picture;
    picture.AutoSize = true;
    picture.LoadFromFile(FindResourceFile(name, folder, PictureExtensions), true);
    Width = picture.Width;
    Height = picture.Height;
    if (Width <= 0 || Height <= 0) {
        Width = Height = 0;
        Sheet->SetSize(0, 0);
        return;
    }
    Sheet->SetSize(Width + kCell, Height + kCell);
    // The loop below copies palette indices, not colours, so the sheet needs the palette of the
    // picture.
    Sheet->Palette = picture.Palette;
    Sheet->RebuildPalette();
    for (int32_t y = 0; y < Height + kCell; ++y) {
        const uint8_t* from = picture.ScanLine(y % Height);
        uint8_t* to = Sheet->ScanLine(y);
        for (int32_t x = 0; x < Width + kCell; ++x)
            to[x] = from[x % Width];
    }
}

void TQengPanorama::LoadImage()
{
    if (!Shown) {
        Width = Height = 0;
        Sheet->SetSize(0, 0);
    } else {
        LoadFrom(Name, "Panorama");
    }
    UpdateProportionalOffset();
}

// Loads whether or not Shown is set, unlike LoadImage, but DrawCell still draws nothing while
// Shown is false.
void TQengPanorama::LoadFrameImage(const std::string& name)
{
    Width = Height = 0;
    LoadFrom(name, "Frame");
    UpdateProportionalOffset();
}

// Wraps into 0 up to 32 * Width - 1. Adding the range before the second remainder handles negative
// values: with Width 320, -1 becomes 10239. A width of 0 gives 0 instead of a division by zero.
void TQengPanorama::SetOffsetX(int32_t value)
{
    const int64_t range = int64_t{32} * Width;
    OffsetX = range == 0 ? 0 : static_cast<int32_t>(((value % range) + range) % range);
}

void TQengPanorama::SetOffsetY(int32_t value)
{
    const int64_t range = int64_t{32} * Height;
    OffsetY = range == 0 ? 0 : static_cast<int32_t>(((value % range) + range) % range);
}

void TQengPanorama::FollowScrollLeft(int32_t d)
{
    if (HorizontalLoop)
        SetOffsetX(OffsetX - d);
    else
        UpdateProportionalOffset();
}

void TQengPanorama::FollowScrollRight(int32_t d)
{
    if (HorizontalLoop)
        SetOffsetX(OffsetX + d);
    else
        UpdateProportionalOffset();
}

void TQengPanorama::FollowScrollUp(int32_t d)
{
    if (VerticalLoop)
        SetOffsetY(OffsetY - d);
    else
        UpdateProportionalOffset();
}

void TQengPanorama::FollowScrollDown(int32_t d)
{
    if (VerticalLoop)
        SetOffsetY(OffsetY + d);
    else
        UpdateProportionalOffset();
}

// A speed of s moves the picture by 2 to the power s units a call, so speed 3 is 8 units or a
// quarter of a pixel. The sign gives the direction, and 0 stands still.
void TQengPanorama::UpdateAutoScroll()
{
    if (HorizontalLoop && HorizontalAutoScroll) {
        if (HorizontalSpeed < 0)
            FollowScrollRight(Power2(-HorizontalSpeed));
        else if (HorizontalSpeed > 0)
            FollowScrollLeft(Power2(HorizontalSpeed));
    }
    if (VerticalLoop && VerticalAutoScroll) {
        if (VerticalSpeed < 0)
            FollowScrollDown(Power2(-VerticalSpeed));
        else if (VerticalSpeed > 0)
            FollowScrollUp(Power2(VerticalSpeed));
    }
}

void TQengPanorama::UpdateProportionalOffset()
{
    const int32_t scrollX = GameMap ? GameMap->ScrollX : 0;
    const int32_t scrollY = GameMap ? GameMap->ScrollY : 0;
    // Spreads the hidden part of the picture over the hidden part of the map. For 40 cells and a
    // picture 480 wide, a is 320 and c is 160; at the far scroll of 5120 the offset is 160 * 5120
    // * 2 / 320 = 5120, or 160 pixels. The factor 2 turns scroll units of 1/16 pixel into 1/32. A
    // map exactly as large as the screen has a = 0 and no offset.
    auto spread = [this](int32_t cells, int32_t screen, int32_t size, int32_t scroll) -> int32_t {
        const int64_t a = (int64_t{cells} - screen / kCell) * kCell;
        const int64_t b = std::max<int64_t>(0, size - screen);
        const int64_t c = std::min(a, b);
        return a != 0 && Proportional ? static_cast<int32_t>(c * scroll * 2 / a) : 0;
    };
    if (!HorizontalLoop && !MapHorizontalLoop)
        SetOffsetX(spread(MapWidth, 320, Width, scrollX));
    if (!VerticalLoop && !MapVerticalLoop)
        SetOffsetY(spread(MapHeight, 240, Height, scrollY));
}

void TQengPanorama::DrawCell(TTesselBoard& board, int32_t x, int32_t y, int32_t shakeX, int32_t shakeY)
{
    if (!Shown || Width <= 0 || Height <= 0)
        return;
    auto wrap = [](int64_t v, int32_t size) { return static_cast<int32_t>(((v % size) + size) % size); };
    // The start wraps inside the picture, and the 16 extra pixels of the sheet cover the rest: at
    // width 320 a cell from 318 reads up to 333, where the columns from 320 repeat the first ones.
    // The shake is subtracted so that the picture moves with it.
    const int32_t sx = wrap(int64_t{OffsetX / 32} + Width + x - shakeX, Width);
    const int32_t sy = wrap(int64_t{OffsetY / 32} + Height + y - shakeY, Height);
    board.Draw(x, y, *Sheet, {sx, sy, sx + kCell, sy + kCell});
}
