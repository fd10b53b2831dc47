// Everything that stands on the map and moves cell by cell: position, direction and
// facing, the step and jump timing, the move-route interpreter, the passability of a
// step and the stepping animation.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "data/Catalog.h"
#include "data/QD_MoveRoute.h"

class TTesselBoard;

// What a battle animation on the map plays over.
class TQengAnimationTarget {
public:
    virtual ~TQengAnimationTarget() = default;
    // The foot of the character on the screen, pixels.
    virtual int32_t AnimationScreenX() const = 0;
    virtual int32_t AnimationScreenY() const = 0;
    virtual void StartFlash(int32_t red, int32_t green, int32_t blue, double level, int32_t frames) = 0;
};

class TQengCharacter : public TCatalogItem, public TQengAnimationTarget {
public:
    // One cell in move units.
    static constexpr int32_t CellUnits = 256;
    static constexpr std::array<int32_t, 8> WaitByFrequency{256, 128, 64, 32, 16, 8, 4, 0};
    static constexpr std::array<int32_t, 6> StepBySpeed{4, 8, 16, 32, 64, 128};
    static constexpr std::array<int32_t, 6> JumpBySpeed{8, 12, 16, 24, 32, 64};
    static constexpr std::array<int32_t, 6> MovingFramesBySpeed{12, 10, 8, 6, 5, 4};
    static constexpr std::array<int32_t, 6> StandingFramesBySpeed{16, 12, 10, 8, 7, 6};
    static constexpr std::array<int32_t, 6> SpinFramesBySpeed{24, 16, 12, 8, 6, 4};
    // Table values for out-of-range speeds and frequencies are taken at the nearest end.
    static int32_t FrequencyWait(int32_t frequency);
    static int32_t SpeedValue(const std::array<int32_t, 6>& table, int32_t speed);

    explicit TQengCharacter(int32_t id);
    ~TQengCharacter() override;
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    void LoadFromStream(TMemoryStream& stream) override;

    virtual bool IsNearScreen() const;
    virtual bool CollidesWith(const TQengCharacter& other, bool blocking) const;
    virtual bool CanMove(int32_t x, int32_t y, int32_t nx, int32_t ny);
    virtual void Step(int32_t direction);
    virtual void Advance(int32_t amount);
    virtual void Animate();
    virtual void DecideMove() = 0;
    virtual void UpdateFacing();
    virtual void SetGraphic(const std::string& name, int32_t index);
    virtual void SetPosition(int32_t mapId, int32_t x, int32_t y);
    virtual void Update();
    virtual void Draw(TTesselBoard& board);
    int32_t AnimationScreenX() const override { return GetScreenX(); }
    int32_t AnimationScreenY() const override { return GetScreenY(); }
    void StartFlash(int32_t red, int32_t green, int32_t blue, double level, int32_t frames) override
    {
        Flash(red, green, blue, level, frames);
    }

    void Jump(int32_t x, int32_t y);
    void Flash(int32_t red, int32_t green, int32_t blue, double intensity, int32_t frames);
    void SetMoveRoute(const uint8_t* bytes, size_t length, int32_t frequency, bool repeat, bool skip);
    void EndMoveRoute();
    void SetHidden(bool value);

    void TurnRight();
    void TurnLeft();
    void TurnAround();
    void TurnRandom90();
    void FaceRandom();
    void FaceTowards(int32_t tx, int32_t ty);
    void FaceHero();
    void FaceAwayFromHero();

    bool IsMoving() const { return Remaining > 0; }
    int32_t GetScreenX() const;
    int32_t GetScreenY() const;
    int32_t GetJumpHeight() const;
    int32_t GetBushDepth() const;
    int32_t GetTerrainId() const;
    bool IsAtSameCell(const TQengCharacter& other) const;
    // The chip-set passage bit of a step from (x, y) to (nx, ny): 0 down, 1 left, 2 right,
    // 3 up, 4 any.
    static int32_t DirectionBit(int32_t x, int32_t y, int32_t nx, int32_t ny);
    void RunMoveRoute(const TQenMoveRoute& route, int32_t& index, bool custom);

    bool Active = true;
    int32_t MapId = 0;
    int32_t X = 0;
    int32_t Y = 0;
    uint8_t Direction = 2;
    uint8_t Facing = 2;
    int32_t Pattern = 1;
    int32_t Transparency = 0;
    int32_t Remaining = 0;
    int32_t Frequency = 2;
    int32_t SavedFrequency = 2;
    uint8_t Layer = 1;
    bool NoOverlap = false;
    uint8_t AnimationType = 0;
    bool FacingLocked = false;
    int32_t Speed = 3;
    std::unique_ptr<TQenMoveRoute> CustomRoute;
    bool CustomRouteRunning = false;
    int32_t CustomRouteIndex = 0;
    bool CustomRouteFinished = false;
    bool Hidden = false;
    bool RouteThrough = false;
    bool AnimationPaused = false;
    bool Through = false;
    int32_t WaitCounter = 0;
    int32_t AnimationCounter = 0;
    int32_t WaitThreshold = 0;
    bool Jumping = false;
    int32_t JumpOriginX = 0;
    int32_t JumpOriginY = 0;
    bool Halted = false;
    bool Flying = false;
    std::string GraphicName;
    int32_t GraphicIndex = 0;
    bool UpdatedThisFrame = false;
    int32_t FlashRed = 100;
    int32_t FlashGreen = 100;
    int32_t FlashBlue = 100;
    double FlashIntensity = 0.0;
    int32_t FlashFrames = 0;

    // Passed by Jump as the start x: no leave test.
    static constexpr int32_t NoLeaveTest = INT32_MAX;
    // Saved cells are kept within this distance of the origin.
    static constexpr int32_t MaxCell = 100000;

protected:
    // A character on the (wrapped) cell that this one collides with, each updated first so
    // that one leaving this frame has left.
    bool MeetsCharacterAt(int32_t x, int32_t y, bool blocking);
    // The sprite with its bottom centre at (x, y), with the flash, the screen's tone, the
    // transparency and the bush depth.
    void DrawSprite(TTesselBoard& board, int32_t x, int32_t y);

private:
    bool RunRouteCommand(const TQenMoveRoute& route, int32_t& index, bool custom);
};

// Direction codes.
enum : uint8_t { dirUp = 0, dirRight = 1, dirDown = 2, dirLeft = 3, dirUpRight = 4, dirDownRight = 5, dirDownLeft = 6, dirUpLeft = 7 };
