// One battle animation in play: its picture (cells of 96x96 from "Battle", or 128x128 from
// "Battle2" for large cells, five a row) with a copy whose cells are mirrored in place, the
// drawing of a frame's cells zoomed, toned and translucent around a point, the sounds timed
// on a frame, and per-frame tables of flashes and screen shake.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TQenAnimationItem;
class TTesselBoard;
class TTesselSheet;

class TQenAnimationGraphic {
public:
    struct TFlash {
        int32_t Red = 0, Green = 0, Blue = 0, Level = 0;
        bool operator==(const TFlash&) const = default;
    };
    // Plays a found sound file with volume, tempo and balance.
    using TSoundPlayer = std::function<void(const std::string& path, int32_t volume, int32_t tempo, int32_t balance)>;

    TQenAnimationGraphic();
    ~TQenAnimationGraphic();

    void Clear();
    void SetAnimation(const TQenAnimationItem* record, int32_t mirror, bool skipTables);
    // Nothing when the picture of that name and folder is the loaded one.
    void LoadSheet(const std::string& name);
    void BuildTables(bool skip);
    void DrawCell(TTesselBoard& board, int32_t x, int32_t y, int32_t frame, int32_t cell, bool useFlash, bool large);
    void DrawFrame(TTesselBoard& board, int32_t x, int32_t y, int32_t frame, bool large);
    void DrawCellToned(TTesselBoard& board, int32_t x, int32_t y, int32_t frame, int32_t cell, int32_t red,
                       int32_t green, int32_t blue, double level, bool useFlash, bool large);
    void DrawFrameToned(TTesselBoard& board, int32_t x, int32_t y, int32_t frame, int32_t red, int32_t green,
                        int32_t blue, double level, bool large);
    void PlayFrameSounds(int32_t frame) const;
    // Zero outside 0 .. frame count + 9.
    TFlash GetTargetFlash(int32_t frame) const;
    TFlash GetScreenFlash(int32_t frame) const;
    int32_t GetShake(int32_t frame) const;
    int32_t LastTimingFrame() const;

    // Where the timing sounds go; nothing plays without one.
    static TSoundPlayer SoundPlayer;

    const TQenAnimationItem* Animation = nullptr;
    std::string FileName;
    std::string FileFolder;
    std::unique_ptr<TTesselSheet> Sheet;
    std::unique_ptr<TTesselSheet> MirroredSheet;
    std::vector<TFlash> TargetFlash;
    std::vector<TFlash> ScreenFlash;
    std::vector<int16_t> Shake;
    int32_t Mirror = 0;

private:
    void DrawCellWith(TTesselBoard& board, int32_t x, int32_t y, int32_t frame, int32_t cell, bool useFlash,
                      bool large, const TFlash* tone);
};
