// The effects on the whole picture: the tint moving toward a target tone, the flash (once
// or repeating), the horizontal shake, the weather (rain, snow, haze, coloured haze with
// particles) and one battle animation played on the map.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "data/Catalog.h"
#include "game/QGD_Character.h"

class TQenAnimationGraphic;
class TQenAnimationItem;
class TTesselBoard;
class TTesselColorControl;
class TTesselSheet;

// A map character a battle animation plays on.
class TQengScreen : public TCatalogBaseItem {
public:
    static constexpr int32_t ParticleCount = 255;
    static constexpr int32_t WeatherWidth = 5120;   // 320 pixels in 1/16
    static constexpr int32_t WeatherHeight = 2560;  // 160 pixels in 1/16

    struct TParticle {
        int32_t Life = 0, X = 0, Y = 0, Opacity = 0;
        double AccumulatedX = 0, AccumulatedY = 0, SpeedX = 0, SpeedY = 0;
    };

    TQengScreen();
    ~TQengScreen() override;

    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    void LoadFromStream(TMemoryStream& stream) override;

    void TintScreen(int32_t red, int32_t green, int32_t blue, int32_t saturation, int32_t frames);
    // mode: 0 once, 1 repeats whenever it has faded.
    void FlashScreen(int32_t red, int32_t green, int32_t blue, double intensity, int32_t frames, int32_t mode);
    void StopFlash();
    void ShakeScreen(int32_t power, int32_t speed, int32_t frames, int32_t mode);
    void StopShake();
    void SetWeather(int32_t type, int32_t strength);
    void ApplyWeatherPalette();
    // targetId: 10001 the party, 10002..10004 the vehicles, else a map event.
    void ShowAnimation(int32_t animationId, bool mirrored, int32_t targetId, bool wholeScreen);
    void RestoreAnimation();

    int32_t GetTintRed() const;
    int32_t GetTintGreen() const;
    int32_t GetTintBlue() const;
    int32_t GetTintSaturation() const;
    int32_t GetFlashIntensity() const;
    // The current tint and flash into a sheet's tone control.
    void ApplyTone(TTesselColorControl& control) const;

    // d: the map's scroll change in 1/16 pixel.
    void FollowScrollLeft(int32_t d);
    void FollowScrollRight(int32_t d);
    void FollowScrollUp(int32_t d);
    void FollowScrollDown(int32_t d);

    void Update();
    void UpdateWeather();
    void DrawWeather(TTesselBoard& board);
    void DrawAnimation(TTesselBoard& board);

    int32_t TintTargetRed = 100, TintTargetGreen = 100, TintTargetBlue = 100, TintTargetSaturation = 100;
    double TintRed = 100, TintGreen = 100, TintBlue = 100, TintSaturation = 100;
    int32_t TintFrames = 0;
    int32_t FlashRed = 0, FlashGreen = 0, FlashBlue = 0;
    double FlashIntensity = 0;
    int32_t FlashFrames = 0;
    int32_t ShakePower = 0, ShakeSpeed = 0;
    int32_t ShakeX = 0, ShakeY = 0;
    int32_t ShakeFrames = 0;
    std::unique_ptr<TQenAnimationGraphic> AnimationGraphic;
    TQengAnimationTarget* AnimationTarget = nullptr;
    int32_t WeatherX = 0, WeatherY = 0;
    int32_t AnimationId = 0;
    int32_t AnimationTargetId = 0;
    int32_t AnimationCounter = 0;
    bool AnimationRunning = false;
    bool AnimationWholeScreen = false;
    std::unique_ptr<TTesselSheet> ParticleSheet;
    int32_t WeatherType = 0;  // 0 none, 1 rain, 2 snow, 3 haze, 4 coloured haze
    int32_t WeatherStrength = 0;
    std::array<TParticle, ParticleCount + 1> Particles{};  // 1..255
    int32_t HazeOpacity1 = 0, HazeOpacity2 = 0;
    std::unique_ptr<TTesselSheet> HazeSheet;
    double FlashRepeatIntensity = 0;
    int32_t FlashRepeatFrames = 0;
    int32_t FlashMode = 0;  // 0 once, 1 repeat, 2 stopped
    int32_t ShakeMode = 0;  // kept for the save only

private:
    void BindTarget();
    void DrawFrameAt(TTesselBoard& board, int32_t x, int32_t y, int32_t frame);
};

extern TQengScreen* GameScreen;
