// The character sheets of the current map (288x256 pictures of the folder "CharSet", eight
// characters in 4 x 2), cached by name across maps, and the drawing of one 24x32 frame with
// its transparency, bush depth and grey shop look.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TTesselBoard;
class TTesselSheet;

class TQenCharSetGraphic {
public:
    static constexpr int32_t SheetWidth = 288;
    static constexpr int32_t SheetHeight = 256;
    // Unused sheets are dropped only once this many names are cached.
    static constexpr int32_t KeepCount = 20;

    TQenCharSetGraphic();
    ~TQenCharSetGraphic();

    void Clear();
    // Letter case ignored; -1 when absent.
    int32_t IndexOf(const std::string& name) const;
    // The index of the sheet of that name, loaded on first use and marked used. A missing
    // picture raises; its name and an empty sheet stay cached.
    int32_t Acquire(const std::string& name);
    // The large sheet: "Chara1" of the folder "CharSet2", cached and marked like the others.
    int32_t AcquireLarge();
    void ClearUseMarks();
    // Frees unmarked sheets from the front while 20 or more are cached; the last stays.
    void PurgeUnused();
    int32_t Count() const { return static_cast<int32_t>(Names.size()); }
    TTesselSheet& GetSheet(int32_t index) const;
    // One frame with its bottom centre at (x, y); draw type 0 whole, 1 and 2 the two bush
    // depths, 3 half transparent, other values nothing.
    void DrawFrame(TTesselBoard& board, int32_t x, int32_t y, int32_t sheetIndex, int32_t character,
                   int32_t direction, int32_t pattern, int32_t drawType);

    std::vector<std::string> Names;
    std::vector<std::unique_ptr<TTesselSheet>> Sheets;
    std::vector<bool> Used;
    bool Transparent = false;
    int32_t Transparency = 0;
    bool Grey = false;

private:
    int32_t Load(const std::string& key, const std::string& path, bool autoSize);
};
