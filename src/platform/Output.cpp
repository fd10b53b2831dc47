/*
 * Fits a logical picture into a window with one scale for both axes, and converts coordinates
 * between the two. FitOutput builds a box that holds the logical size and the centred rectangle;
 * Map and FromLogical then go from logical to window pixels, and ToLogical goes back.
 */
#include <algorithm>

#include "platform/Host.h"

namespace platform {

TOutputBox FitOutput(int32_t width, int32_t height, int32_t logicalW, int32_t logicalH)
{
    TOutputBox out;
    // Sizes are raised to at least 1, so that no later division meets zero.
    out.LogicalW = std::max(logicalW, 1);
    out.LogicalH = std::max(logicalH, 1);
    width = std::max(width, 1);
    height = std::max(height, 1);
    int64_t w = width, h = height;
    // The narrower side of the window decides the scale.
    if (int64_t{width} * out.LogicalH <= int64_t{height} * out.LogicalW)
        h = std::max<int64_t>(1, int64_t{out.LogicalH} * width / out.LogicalW);
    else
        w = std::max<int64_t>(1, int64_t{out.LogicalW} * height / out.LogicalH);
    // A 640 x 480 picture in a 1920 x 1080 window becomes 1440 x 1080, with left = 240 and top =
    // 0.
    const auto left = static_cast<int32_t>((width - w) / 2), top = static_cast<int32_t>((height - h) / 2);
    out.Box = {left, top, left + static_cast<int32_t>(w), top + static_cast<int32_t>(h)};
    return out;
}

TRect TOutputBox::Map(const TRect& r) const
{
    const int64_t w = Box.Width(), h = Box.Height();
    // Edges are mapped, not sizes, so rectangles that share an edge still share it after scaling.
    return {Box.Left + static_cast<int32_t>(r.Left * w / LogicalW), Box.Top + static_cast<int32_t>(r.Top * h / LogicalH),
            Box.Left + static_cast<int32_t>(r.Right * w / LogicalW),
            Box.Top + static_cast<int32_t>(r.Bottom * h / LogicalH)};
}

void TOutputBox::ToLogical(int32_t& x, int32_t& y) const
{
    // A point in the border may come out below 0 or past the logical size; nothing is clamped
    // here.
    x = static_cast<int32_t>(int64_t{x - Box.Left} * LogicalW / std::max(Box.Width(), 1));
    y = static_cast<int32_t>(int64_t{y - Box.Top} * LogicalH / std::max(Box.Height(), 1));
}

void TOutputBox::FromLogical(int32_t& x, int32_t& y) const
{
    x = Box.Left + static_cast<int32_t>(int64_t{x} * Box.Width() / LogicalW);
    y = Box.Top + static_cast<int32_t>(int64_t{y} * Box.Height() / LogicalH);
}

}  // namespace platform
