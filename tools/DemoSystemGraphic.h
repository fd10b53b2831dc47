// The demo game's system graphics, drawn by code: "System" (160x80) and "System2" (80x96),
// 8-bit indexed with their palettes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct TDemoPicture {
    int32_t Width = 0, Height = 0;
    std::vector<uint8_t> Pixels;
    std::array<std::array<uint8_t, 3>, 256> Palette{};

    void Set(int32_t x, int32_t y, uint8_t index)
    {
        if (x >= 0 && y >= 0 && x < Width && y < Height)
            Pixels[static_cast<size_t>(y * Width + x)] = index;
    }
};

TDemoPicture MakeDemoSystem();
TDemoPicture MakeDemoSystem2();
