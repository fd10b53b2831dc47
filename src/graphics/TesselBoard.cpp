#include "graphics/TesselBoard.h"

#include <algorithm>

void TTesselBoard::SetSize(int32_t width, int32_t height)
{
    if (width == Width && height == Height) {
        Clear();
        return;
    }
    Width = std::max(width, 0);
    Height = std::max(height, 0);
    Pixels.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height), 0);
}

void TTesselBoard::Clear()
{
    std::fill(Pixels.begin(), Pixels.end(), uint16_t{0});
}
