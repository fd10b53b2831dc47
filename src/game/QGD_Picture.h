// The 50 pictures that event scripts show over the map: placed by their centre, zoomed,
// toned, translucent (top and bottom halves apart), turning or wavering, and moved toward
// new values over a number of frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/Catalog.h"

class TTesselBoard;
class TTesselSheet;

class TQengPictureItem : public TCatalogItem {
public:
    explicit TQengPictureItem(int32_t id);
    ~TQengPictureItem() override;

    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    void LoadFromStream(TMemoryStream& stream) override;

    void Show(const std::string& name, double x, double y, bool movesWithMap, double magnify,
        double topTransparency, double bottomTransparency, bool transparentColor, double red, double green,
        double blue, double saturation, int32_t effect, double power);
    void Move(double x, double y, int32_t magnify, int32_t topTransparency, int32_t bottomTransparency, int32_t red,
        int32_t green, int32_t blue, int32_t saturation, int32_t effect, int32_t power, int32_t frames);
    void Erase();
    void LoadImage();
    void Update();
    void Draw(TTesselBoard& board);

    std::unique_ptr<TTesselSheet> SheetA;  // the picture, or its top half
    std::unique_ptr<TTesselSheet> SheetB;  // its bottom half when split
    std::string PictureName;
    double StartX = 0, StartY = 0;
    double X = 0, Y = 0;
    bool MovesWithMap = false;
    double Magnify = 100;
    double TopTransparency = 0;
    double BottomTransparency = 0;
    bool TransparentColor = false;
    double Red = 100, Green = 100, Blue = 100, Saturation = 100;
    int32_t Effect = 0;  // 0 none, 1 rotation, 2 waver
    double Power = 0;
    double TargetX = 0, TargetY = 0;
    int32_t TargetMagnify = 100;
    int32_t TargetTopTransparency = 0, TargetBottomTransparency = 0;
    int32_t TargetRed = 100, TargetGreen = 100, TargetBlue = 100, TargetSaturation = 100;
    int32_t TargetPower = 0;
    int32_t FramesLeft = 0;
    double Angle = 0;  // 256 steps a turn
    int32_t WaverPhase = 0;
};

class TQengPicture : public TCatalogOf<TQengPictureItem> {
public:
    static constexpr int32_t PictureCount = 50;

    TQengPicture();
    void Reset();
    // id in 1..50; any other raises EListError.
    TQengPictureItem& GetPicture(int32_t id) const;
    void UpdateAll();
    void DrawAll(TTesselBoard& board);
    void EraseAll();
    // d: the map's scroll change in 1/16 pixel.
    void FollowScrollLeft(int32_t d);
    void FollowScrollRight(int32_t d);
    void FollowScrollUp(int32_t d);
    void FollowScrollDown(int32_t d);
    void LoadFromStream(TMemoryStream& stream) override;

private:
    void Shift(double dx, double dy);
};

extern TQengPicture* GamePicture;
