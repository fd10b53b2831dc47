/*
 * Runs the effects laid over the whole picture: tint, flash, shake, weather and one animation at a
 * time. Calls such as TintScreen, FlashScreen and SetWeather only store targets and counters;
 * Update moves them one step, and DrawWeather and DrawAnimation paint the result. Shake offset and
 * weather scroll position are shared, so weather and animations move together. After
 * LoadFromStream the haze palette and the animation graphic still have to be rebuilt from the
 * loaded fields, through ApplyWeatherPalette and RestoreAnimation.
 */
#include "game/QGD_Screen.h"

#include <algorithm>
#include <cmath>

#include "data/QD_Animation.h"
#include "data/QD_DataBase.h"
#include "game/QGD_Map.h"
#include "game/QGD_Random.h"
#include "graphics/GR_Animation.h"
#include "graphics/TesselBoard.h"
#include "graphics/TesselSheet.h"

TQengScreen* GameScreen = nullptr;

namespace {
constexpr TRect kStreak{0, 0, 6, 24};
constexpr TRect kFlake{0, 24, 2, 26};
constexpr TRect kHazeTile{0, 0, 16, 16};

// Rounds to the nearest integer, halves away from zero. The clamp keeps large values inside
// int32_t, but NaN passes through it, which is why LoadFromStream replaces non-finite values
// first.
int32_t RoundInt(double value)
{
    return static_cast<int32_t>(std::lround(std::clamp(value, -1e9, 1e9)));
}

// A full turn is 256 steps. The mask also brings negative angles into 0..255, so -1 becomes 255.
double SinOf(int64_t angle)
{
    return Sin256(static_cast<uint8_t>(angle & 255));
}

double CosOf(int64_t angle)
{
    return Cos256(static_cast<uint8_t>(angle & 255));
}

// Remainder that is never negative for a positive range: -8 in a range of 5120 gives 5112, where
// plain % would leave -8.
int32_t Wrap(int64_t value, int32_t range)
{
    return static_cast<int32_t>(((value % range) + range) % range);
}

void Finite(double& value, double fallback)
{
    if (!std::isfinite(value))
        value = fallback;
}
}  // namespace

TQengScreen::TQengScreen()
    : AnimationGraphic(std::make_unique<TQenAnimationGraphic>()),
      ParticleSheet(std::make_unique<TTesselSheet>()),
      HazeSheet(std::make_unique<TTesselSheet>())
{
    // A rain streak leaning left in rows 0..23, a 2x2 snow flake in rows 24..25.
    ParticleSheet->SetSize(6, 26);
    // The column moves one to the left every four rows: row 0 sets column 5, row 23 sets column 0,
    // so the streak fills the 6 columns exactly.
    for (int32_t row = 0; row < 24; ++row)
        ParticleSheet->ScanLine(row)[5 - row / 4] = 1;
    for (int32_t row = 24; row < 26; ++row)
        ParticleSheet->ScanLine(row)[0] = ParticleSheet->ScanLine(row)[1] = 1;
    ParticleSheet->SetPaletteEntry(1, 255, 255, 255);
    ParticleSheet->RebuildPalette();
    ParticleSheet->Transparent = true;
    // A noise tile in colours 1..3 and the four particle colours below it.
    HazeSheet->SetSize(16, 18);
    for (int32_t row = 0; row < 16; ++row)
        for (int32_t x = 0; x < 16; ++x)
            HazeSheet->ScanLine(row)[x] = static_cast<uint8_t>(Random(3) + 1);
    // Rows 16 and 17 hold colours 4 to 7 in columns 0 to 3; DrawWeather cuts its 1x2 coloured
    // particles from here by column.
    for (int32_t row = 16; row < 18; ++row)
        for (int32_t x = 0; x < 4; ++x)
            HazeSheet->ScanLine(row)[x] = static_cast<uint8_t>(4 + x);
    HazeSheet->Transparent = false;
    // Needs AnimationGraphic to exist, which the initialiser list ensures. In a constructor this
    // virtual call runs this class's own Clear.
    Clear();
}

// Defined here because the unique_ptr members need the complete types, which the header only
// declares.
TQengScreen::~TQengScreen() = default;

// Ties each saved id to a member and its default, with the same table for reading and writing. Ids
// must stay as they are for existing saves to load. Particles, the repeat values of the flash and
// the bound target are not listed, so they are not saved.
void TQengScreen::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    case 1: field.SetInteger(&TintTargetRed, 100); break;
    case 2: field.SetInteger(&TintTargetGreen, 100); break;
    case 3: field.SetInteger(&TintTargetBlue, 100); break;
    case 4: field.SetInteger(&TintTargetSaturation, 100); break;
    case 11: field.SetDouble(&TintRed, 100); break;
    case 12: field.SetDouble(&TintGreen, 100); break;
    case 13: field.SetDouble(&TintBlue, 100); break;
    case 14: field.SetDouble(&TintSaturation, 100); break;
    case 15: field.SetInteger(&TintFrames, 0); break;
    case 20: field.SetInteger(&FlashMode, 0); break;
    case 21: field.SetInteger(&FlashRed, 0); break;
    case 22: field.SetInteger(&FlashGreen, 0); break;
    case 23: field.SetInteger(&FlashBlue, 0); break;
    case 24: field.SetDouble(&FlashIntensity, 0); break;
    case 25: field.SetInteger(&FlashFrames, 0); break;
    case 30: field.SetInteger(&ShakeMode, 0); break;
    case 31: field.SetInteger(&ShakePower, 0); break;
    case 32: field.SetInteger(&ShakeSpeed, 0); break;
    case 33: field.SetInteger(&ShakeX, 0); break;
    case 34: field.SetInteger(&ShakeY, 0); break;
    case 35: field.SetInteger(&ShakeFrames, 0); break;
    case 41: field.SetInteger(&WeatherX, 0); break;
    case 42: field.SetInteger(&WeatherY, 0); break;
    case 43: field.SetInteger(&AnimationId, 0); break;
    case 44: field.SetInteger(&AnimationTargetId, 0); break;
    case 45: field.SetInteger(&AnimationCounter, 0); break;
    case 46: field.SetBoolean(&AnimationRunning, false); break;
    case 47: field.SetBoolean(&AnimationWholeScreen, false); break;
    case 48: field.SetInteger(&WeatherType, 0); break;
    case 49: field.SetInteger(&WeatherStrength, 0); break;
    default: break;
    }
}

void TQengScreen::Clear()
{
    TintTargetRed = TintTargetGreen = TintTargetBlue = TintTargetSaturation = 100;
    TintRed = TintGreen = TintBlue = TintSaturation = 100;
    TintFrames = 0;
    FlashRed = FlashGreen = FlashBlue = 0;
    FlashIntensity = 0;
    FlashFrames = 0;
    FlashRepeatIntensity = 0;
    FlashRepeatFrames = 0;
    FlashMode = 0;
    ShakePower = ShakeSpeed = ShakeX = ShakeY = ShakeFrames = 0;
    ShakeMode = 0;
    AnimationTarget = nullptr;
    AnimationGraphic->Clear();
    AnimationGraphic->Animation = nullptr;
    AnimationId = AnimationTargetId = AnimationCounter = 0;
    AnimationRunning = AnimationWholeScreen = false;
    WeatherX = WeatherY = 0;
    WeatherType = WeatherStrength = 0;
    for (int32_t i = 1; i <= ParticleCount; ++i) {
        TParticle& p = Particles[static_cast<size_t>(i)];
        p = {};
        // Lives of 0 to 39 stagger the start: rain shows a particle only at 12 or less and snow at
        // 30 or less, so the first drops do not appear all at once.
        p.Life = Random(40);
        p.X = Random(320);
        p.Y = Random(160);
    }
    HazeOpacity1 = HazeOpacity2 = 0;
}

void TQengScreen::LoadFromStream(TMemoryStream& stream)
{
    // The base class reads the fields through DescribeField; everything after this works on the
    // values it stored.
    TCatalogBaseItem::LoadFromStream(stream);
    // Values from a damaged save are brought back into their ranges.
    for (double* v : {&TintRed, &TintGreen, &TintBlue, &TintSaturation})
        Finite(*v, 100);
    Finite(FlashIntensity, 0);
    FlashIntensity = std::clamp(FlashIntensity, 0.0, 31.0);
    for (int32_t* c : {&FlashRed, &FlashGreen, &FlashBlue})
        *c = std::clamp(*c, 0, 31);
    for (int32_t* frames : {&TintFrames, &FlashFrames, &ShakeFrames, &AnimationCounter})
        *frames = std::max(*frames, 0);
    ShakePower = std::clamp(ShakePower, 0, 1000);
    ShakeSpeed = std::clamp(ShakeSpeed, 0, 1000);
    ShakeX = std::clamp(ShakeX, -4000, 4000);
    ShakeY = 0;
    // The scroll position must stay within one period, as the drawing repeats the weather only a
    // few times around it.
    WeatherX = Wrap(WeatherX, WeatherWidth);
    WeatherY = Wrap(WeatherY, WeatherHeight);
    if (WeatherType < 0 || WeatherType > 4)
        WeatherType = 0;
    WeatherStrength = std::clamp(WeatherStrength, 0, 2);
    // The repeat of a repeating flash is not saved: it restarts from what is showing.
    FlashRepeatIntensity = FlashIntensity;
    FlashRepeatFrames = FlashFrames;
}

// Sets the target and lets Update approach it. With 0 frames the current tone jumps to the target
// at once, without waiting for an Update.
void TQengScreen::TintScreen(int32_t red, int32_t green, int32_t blue, int32_t saturation, int32_t frames)
{
    TintTargetRed = red;
    TintTargetGreen = green;
    TintTargetBlue = blue;
    TintTargetSaturation = saturation;
    TintFrames = std::max(frames, 0);
    if (TintFrames == 0) {
        TintRed = red;
        TintGreen = green;
        TintBlue = blue;
        TintSaturation = saturation;
    }
}

// Starts at full intensity and keeps a copy of intensity and length, from which Update restarts
// the flash in mode 1. With 0 frames and mode 0 the flash lasts until the next Update.
void TQengScreen::FlashScreen(int32_t red, int32_t green, int32_t blue, double intensity, int32_t frames, int32_t mode)
{
    FlashRed = red;
    FlashGreen = green;
    FlashBlue = blue;
    FlashIntensity = intensity;
    FlashFrames = std::max(frames, 0);
    FlashRepeatIntensity = intensity;
    FlashRepeatFrames = FlashFrames;
    FlashMode = mode;
}

// Mode 2 prevents a restart, and 0 frames make the next Update take the whole remaining intensity
// away.
void TQengScreen::StopFlash()
{
    FlashMode = 2;
    FlashFrames = 0;
}

void TQengScreen::ShakeScreen(int32_t power, int32_t speed, int32_t frames, int32_t mode)
{
    ShakePower = power;
    ShakeSpeed = speed;
    ShakeFrames = std::max(frames, 0);
    ShakeMode = mode;
}

// The offset itself returns to 0 in the next Update.
void TQengScreen::StopShake()
{
    ShakeFrames = 0;
}

void TQengScreen::SetWeather(int32_t type, int32_t strength)
{
    WeatherType = type;
    WeatherStrength = strength;
    ApplyWeatherPalette();
}

// Colours the haze tile and picks the opacity of its two layers by strength: strength 2 gives 96
// and 160. It must run again after a load, since neither palette nor opacities are saved. Types
// other than 3 and 4 change nothing.
void TQengScreen::ApplyWeatherPalette()
{
    if (WeatherType != 3 && WeatherType != 4)
        return;
    if (WeatherType == 3) {
        HazeSheet->SetPaletteEntry(1, 255, 255, 255);
        HazeSheet->SetPaletteEntry(2, 240, 240, 240);
        HazeSheet->SetPaletteEntry(3, 230, 230, 230);
    } else {
        HazeSheet->SetPaletteEntry(1, 240, 180, 240);
        HazeSheet->SetPaletteEntry(2, 230, 170, 230);
        HazeSheet->SetPaletteEntry(3, 220, 160, 220);
        HazeSheet->SetPaletteEntry(4, 255, 240, 255);
        HazeSheet->SetPaletteEntry(5, 255, 32, 255);
        HazeSheet->SetPaletteEntry(6, 255, 32, 180);
        HazeSheet->SetPaletteEntry(7, 255, 32, 32);
    }
    static constexpr int32_t kFirst[3] = {32, 64, 96};
    static constexpr int32_t kSecond[3] = {64, 80, 160};
    const auto strength = static_cast<size_t>(std::clamp(WeatherStrength, 0, 2));
    HazeOpacity1 = kFirst[strength];
    HazeOpacity2 = kSecond[strength];
    HazeSheet->RebuildPalette();
}

// Looks the target up by id and keeps a pointer it does not own. Clearing it first means a lookup
// that raises leaves no old target behind.
void TQengScreen::BindTarget()
{
    AnimationTarget = nullptr;
    AnimationTarget = GameMap->FindCharacter(AnimationTargetId);
}

void TQengScreen::ShowAnimation(int32_t animationId, bool mirrored, int32_t targetId, bool wholeScreen)
{
    const TQenAnimationItem* record = DbAnimation->GetItemByID(animationId);
    AnimationTargetId = targetId;
    BindTarget();
    AnimationGraphic->SetAnimation(record, mirrored ? 1 : 0, false);
    AnimationId = animationId;
    AnimationWholeScreen = wholeScreen;
    AnimationCounter = 0;
    AnimationRunning = true;
}

// Resumes a loaded animation at its saved counter. The map must already hold its characters,
// because the target is looked up there. Mirroring is not saved, so the animation resumes
// unmirrored.
void TQengScreen::RestoreAnimation()
{
    if (!AnimationRunning || AnimationId <= 0)
        return;
    // An animation the database no longer has ends instead of failing the load.
    const TQenAnimationItem* record = DbAnimation ? DbAnimation->FindItem(AnimationId) : nullptr;
    if (!record) {
        AnimationRunning = false;
        return;
    }
    AnimationGraphic->SetAnimation(record, 0, false);
    BindTarget();
}

int32_t TQengScreen::GetTintRed() const
{
    return RoundInt(TintRed);
}

int32_t TQengScreen::GetTintGreen() const
{
    return RoundInt(TintGreen);
}

int32_t TQengScreen::GetTintBlue() const
{
    return RoundInt(TintBlue);
}

int32_t TQengScreen::GetTintSaturation() const
{
    return RoundInt(TintSaturation);
}

int32_t TQengScreen::GetFlashIntensity() const
{
    return RoundInt(FlashIntensity);
}

// Passes the current rounded tone, not the targets, so weather drawn with it follows a fade step
// by step.
void TQengScreen::ApplyTone(TTesselColorControl& control) const
{
    control.SetAll(GetTintRed(), GetTintGreen(), GetTintBlue(), GetTintSaturation(), FlashRed, FlashGreen, FlashBlue,
        GetFlashIntensity(), true);
}

// The four scroll methods move the weather with the map. The sum is taken in 64 bits so it cannot
// overflow before wrapping.
void TQengScreen::FollowScrollLeft(int32_t d)
{
    WeatherX = Wrap(int64_t{WeatherX} + d, WeatherWidth);
}

void TQengScreen::FollowScrollRight(int32_t d)
{
    WeatherX = Wrap(int64_t{WeatherX} - d, WeatherWidth);
}

void TQengScreen::FollowScrollUp(int32_t d)
{
    WeatherY = Wrap(int64_t{WeatherY} + d, WeatherHeight);
}

void TQengScreen::FollowScrollDown(int32_t d)
{
    WeatherY = Wrap(int64_t{WeatherY} - d, WeatherHeight);
}

void TQengScreen::Update()
{
    // Counting down comes first: the steps below divide by the frames left plus one, so the last
    // frame divides by 1 and lands on the target.
    for (int32_t* frames : {&TintFrames, &FlashFrames, &ShakeFrames})
        if (*frames > 0)
            --*frames;
    // Equal steps result: from 100 to 200 in 4 frames the tint goes 125, 150, 175, 200. Once the
    // frames are used up, n stays 1 and the tint holds the target.
    const int32_t n = TintFrames + 1;
    TintRed += (TintTargetRed - TintRed) / n;
    TintGreen += (TintTargetGreen - TintGreen) / n;
    TintBlue += (TintTargetBlue - TintBlue) / n;
    TintSaturation += (TintTargetSaturation - TintSaturation) / n;

    // Fades in equal steps to 0: intensity 20 over 4 frames gives 15, 10, 5, 0. In mode 1 the last
    // step is replaced at once by the full 20.
    FlashIntensity -= FlashIntensity / (FlashFrames + 1);
    if (FlashFrames < 1 && FlashMode == 1) {
        FlashIntensity = FlashRepeatIntensity;
        FlashFrames = FlashRepeatFrames;
    }

    if (ShakeFrames > 0) {
        // The remaining frames drive the angle, so a higher speed swings faster. The 64-bit type
        // keeps the product from overflowing.
        const int64_t angle = (int64_t{ShakeSpeed} + 2) * ShakeFrames * 4;
        const auto target = static_cast<int32_t>(std::trunc(SinOf(angle) * (2.0 * ShakePower + 1)));
        const int64_t step = int64_t{ShakePower} * ShakeSpeed / 4 + 1;
        // Moves toward the target by at most one step. Power 4 and speed 4 allow a swing of 9
        // pixels and 5 pixels per update.
        ShakeX = static_cast<int32_t>(std::max<int64_t>(ShakeX - step, std::min<int64_t>(ShakeX + step, target)));
        ShakeY = 0;
    } else {
        ShakeX = ShakeY = 0;
    }

    if (AnimationRunning) {
        ++AnimationCounter;
        const TQenAnimationItem* record = AnimationGraphic->Animation;
        // Each frame lasts two updates. With 3 frames the counter runs through 1 to 5 and the
        // animation ends at 6.
        if (record && AnimationCounter < 2 * record->FrameCount()) {
            const int32_t frame = AnimationCounter / 2;
            const TQenAnimationGraphic::TFlash screen = AnimationGraphic->GetScreenFlash(frame);
            // Comes after the fade above, so the frame's flash shows at full level until the next
            // Update. It replaces a flash in progress, including a repeating one.
            FlashScreen(screen.Red, screen.Green, screen.Blue, screen.Level, 0, 0);
            if (AnimationTarget) {
                const TQenAnimationGraphic::TFlash target = AnimationGraphic->GetTargetFlash(frame);
                AnimationTarget->StartFlash(target.Red, target.Green, target.Blue, target.Level, 0);
            }
            // Odd counts are a frame's first update, so its sounds start once: counts 1, 3 and 5
            // for frames 0, 1 and 2.
            if (AnimationCounter % 2 == 1)
                AnimationGraphic->PlayFrameSounds(frame);
        } else {
            AnimationRunning = false;
        }
    }

    UpdateWeather();
}

// Moves the particles one step and gives expired ones a random chance to start anew. Plain haze
// has no case here, as its layers advance in DrawWeather.
void TQengScreen::UpdateWeather()
{
    switch (WeatherType) {
    case 1:
        for (int32_t i = 1; i <= 100; ++i) {
            TParticle& p = Particles[static_cast<size_t>(i)];
            if (p.Life > 0) {
                --p.Life;
                p.X -= 1;
                p.Y += 4;
            } else if (Random(10) == 0) {
                // In 12 updates a drop moves 12 pixels left and 48 down, matching the slant of the
                // streak.
                p.Life = 12;
                p.X = Random(320);
                p.Y = Random(160);
            }
        }
        break;
    case 2:
        for (int32_t i = 1; i <= 100; ++i) {
            TParticle& p = Particles[static_cast<size_t>(i)];
            if (p.Life > 0) {
                --p.Life;
                p.X -= Random(2);
                p.Y += Random(2) + 2;
            } else if (Random(20) == 0) {
                p.Life = 30;
                p.X = Random(320);
                p.Y = Random(160);
            }
        }
        break;
    case 4:
        // Starts at 3 because particles 1 and 2 hold the haze layers' counters.
        for (int32_t i = 3; i <= ParticleCount; ++i) {
            TParticle& p = Particles[static_cast<size_t>(i)];
            if (p.Life > 0) {
                --p.Life;
                // The accumulated value acts as a velocity, so particles speed up: a speed of 2
                // moves them 2, 4, then 6 pixels.
                p.AccumulatedX += p.SpeedX;
                p.AccumulatedY += p.SpeedY;
                p.X += static_cast<int32_t>(std::trunc(p.AccumulatedX));
                p.Y += static_cast<int32_t>(std::trunc(p.AccumulatedY));
                p.Opacity += 2;
            } else if (Random(10) == 0) {
                // A burst downward and outward from the top centre.
                const double c = CosOf(Random(127) + 1);
                // Drawn from a second angle, independent of the cosine. Angles 1 to 127 are within
                // half a turn, so the sine is positive and the particle moves down.
                const double s = SinOf(Random(127) + 1);
                const int32_t r = Random(80) + 16;
                p.Life = 80;
                p.X = static_cast<int32_t>(std::trunc(r * c * 2)) + 160;
                p.Y = static_cast<int32_t>(std::trunc(r * s));
                p.Opacity = 180;
                p.AccumulatedX = p.AccumulatedY = 0;
                p.SpeedX = 2 * c;
                p.SpeedY = 2 * s;
            }
        }
        break;
    default: break;
    }
}

void TQengScreen::DrawWeather(TTesselBoard& board)
{
    if (WeatherType == 1 || WeatherType == 2) {
        const bool rain = WeatherType == 1;
        ApplyTone(*ParticleSheet->Control2);
        // Strengths 0, 1 and 2 draw 20, 60 and 100 particles, the last being all that
        // UpdateWeather moves.
        const int32_t n = 40 * WeatherStrength + 20;
        const int32_t maxLife = rain ? 12 : 30;
        const int32_t factor = WeatherStrength + (rain ? 5 : 7);
        const TRect& source = rain ? kStreak : kFlake;
        const int32_t baseX = WeatherX / 16 + ShakeX;
        const int32_t baseY = WeatherY / 16 + ShakeY;
        for (int32_t i = 1; i <= n; ++i) {
            const TParticle& p = Particles[static_cast<size_t>(i)];
            // The upper limit hides lives left from Clear or from another weather type until they
            // have counted down.
            if (p.Life < 1 || p.Life > maxLife)
                continue;
            // Particles fade out as their life runs down. Rain at strength 2 starts at 12 * 7 =
            // 84; snow would start at 30 * 9 = 270 and is capped.
            ParticleSheet->Opacity = std::min(255, p.Life * factor);
            for (int32_t k = -1; k <= 1; ++k)
                for (int32_t j = -1; j <= 2; ++j)
                    board.Draw(baseX + 320 * k + p.X, baseY + 160 * j + p.Y, *ParticleSheet, source);
        }
        ParticleSheet->Opacity = 255;
    } else if (WeatherType == 3 || WeatherType == 4) {
        ApplyTone(*HazeSheet->Control2);
        // Particles 1 and 2 lend their x to the two layers' counters.
        int32_t& c1 = Particles[1].X;
        int32_t& c2 = Particles[2].X;
        // Counting unsigned and masking wraps to 0 instead of overflowing, and turns a negative x
        // left by rain or snow into a valid counter. The counters advance per draw, not per
        // Update.
        c1 = static_cast<int32_t>((static_cast<uint32_t>(c1) + 1) & 0x7FFFFFFF);
        c2 = static_cast<int32_t>((static_cast<uint32_t>(c2) + 1) & 0x7FFFFFFF);
        const auto wobble = static_cast<int32_t>(std::trunc(SinOf((c1 / 32) % 256) * 8));
        HazeSheet->Opacity = HazeOpacity1;
        // The first layer drifts right one pixel every 4 draws, the second left one every 8.
        // Wrapping at the tile width of 16 makes the jump back invisible.
        const int32_t drift1 = Wrap(c1 / 4, 16);
        for (int32_t row = 0; row <= 14; ++row)
            for (int32_t column = -16; column <= 19; ++column)
                board.Draw(16 * column + ShakeX + drift1, 16 * row + ShakeY, *HazeSheet, kHazeTile);
        HazeSheet->Opacity = HazeOpacity2;
        const int32_t drift2 = Wrap(c2 / 8, 16);
        for (int32_t row = -16; row <= 15; ++row)
            for (int32_t column = 0; column <= 20; ++column)
                board.Draw(16 * column + ShakeX - drift2, 16 * row + ShakeY + wobble - 4, *HazeSheet, kHazeTile);
        if (WeatherType == 4) {
            // Strengths 0, 1 and 2 draw up to particle 127, 191 and 255.
            const int32_t last = std::min(ParticleCount, 64 * WeatherStrength + 127);
            for (int32_t i = 3; i <= last; ++i) {
                const TParticle& p = Particles[static_cast<size_t>(i)];
                // Opacity starts at 180 and grows by 2 per update over 80 updates, reaching 340,
                // so it is limited here.
                HazeSheet->Opacity = std::clamp(p.Opacity, 0, 255);
                const int32_t column = i % 4;
                board.Draw(p.X + ShakeX, p.Y + ShakeY, *HazeSheet, {column, 16, column + 1, 18});
            }
        }
        HazeSheet->Opacity = 255;
    }
}

void TQengScreen::DrawFrameAt(TTesselBoard& board, int32_t x, int32_t y, int32_t frame)
{
    const TQenAnimationItem* record = AnimationGraphic->Animation;
    AnimationGraphic->DrawFrame(board, x, y, frame, record && record->LargeCells);
}

void TQengScreen::DrawAnimation(TTesselBoard& board)
{
    const TQenAnimationItem* record = AnimationGraphic->Animation;
    if (!AnimationRunning || !record)
        return;
    const int32_t frame = AnimationCounter / 2;
    if (AnimationWholeScreen) {
        // Copies 320 by 160 pixels apart match the period of the weather position, so the pattern
        // scrolls with the map without a seam.
        for (int32_t j = -1; j <= 2; ++j)
            for (int32_t k = -1; k <= 1; ++k)
                DrawFrameAt(board, WeatherX / 16 + 320 * k + ShakeX, WeatherY / 16 + 160 * j + ShakeY, frame);
    } else if (record->PositionKind == 1) {
        DrawFrameAt(board, 160 + ShakeX, 120 + ShakeY, frame);
    } else if (AnimationTarget) {
        static constexpr int32_t kLift[3] = {24, 12, 0};
        // Lifts the frame 24, 12 or 0 pixels above the target's position; values above 2 count as
        // 2. Without a target nothing is drawn, while Update still plays the sounds and the screen
        // flash.
        const int32_t h = kLift[std::min<size_t>(record->VerticalPosition, 2)];
        DrawFrameAt(board, AnimationTarget->AnimationScreenX() + ShakeX,
            AnimationTarget->AnimationScreenY() + ShakeY - h, frame);
    }
}
