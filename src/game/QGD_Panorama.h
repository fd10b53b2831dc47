// A background picture behind the map or a battle, drawn in 16x16 cells that repeat in
// both directions. It follows the map's scrolling (half speed when looping, spread over
// the map's scroll range when not) and can scroll by itself. Saves no chunks: the map
// rebuilds it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/Catalog.h"

class TTesselBoard;
class TTesselSheet;

class TQengPanorama : public TCatalogBaseItem {
public:
    TQengPanorama();
    ~TQengPanorama() override;

    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    void LoadFromStream(TMemoryStream& stream) override;

    void SetParameters(const std::string& name, bool shown, bool horizontalLoop, bool verticalLoop,
        bool horizontalAutoScroll, bool verticalAutoScroll, bool mapHorizontalLoop, bool mapVerticalLoop,
        bool transparent, bool proportional, int32_t horizontalSpeed, int32_t verticalSpeed, int32_t mapWidth,
        int32_t mapHeight);
    void LoadImage();
    void LoadFrameImage(const std::string& name);
    void SetOffsetX(int32_t value);
    void SetOffsetY(int32_t value);
    // d: the map's scroll change in 1/16 pixel.
    void FollowScrollLeft(int32_t d);
    void FollowScrollRight(int32_t d);
    void FollowScrollUp(int32_t d);
    void FollowScrollDown(int32_t d);
    void UpdateAutoScroll();
    void UpdateProportionalOffset();
    void DrawCell(TTesselBoard& board, int32_t x, int32_t y, int32_t shakeX, int32_t shakeY);

    int32_t OffsetX = 0, OffsetY = 0;  // 1/32 pixel
    std::unique_ptr<TTesselSheet> Sheet;
    int32_t Width = 0, Height = 0;
    std::string Name;
    bool Shown = false;
    bool HorizontalLoop = false, VerticalLoop = false;
    bool HorizontalAutoScroll = false, VerticalAutoScroll = false;
    bool MapVerticalLoop = false, MapHorizontalLoop = false;
    bool Proportional = false;
    int32_t HorizontalSpeed = 0, VerticalSpeed = 0;
    int32_t MapWidth = 0, MapHeight = 0;

private:
    void LoadFrom(const std::string& name, const std::string& folder);
};

extern TQengPanorama* GamePanorama;
