#include <gtest/gtest.h>

#include "platform/Host.h"

namespace {

using platform::TRect;

// The logical output fitted into the window's real size: scaled, aspect kept, centred.
TEST(OutputBox, FitsTheLogicalOutputIntoTheRealWindow)
{
    struct Case {
        int w, h, lw, lh;
        TRect box, board;  // board: the logical rectangle (160, 120, 480, 360) on the window
    };
    const Case cases[] = {
        {640, 480, 640, 480, {0, 0, 640, 480}, {160, 120, 480, 360}},
        {1024, 768, 640, 480, {0, 0, 1024, 768}, {256, 192, 768, 576}},
        {1920, 1080, 640, 480, {240, 0, 1680, 1080}, {600, 270, 1320, 810}},
        {640, 1000, 640, 480, {0, 260, 640, 740}, {160, 380, 480, 620}},
        // Desktop full screen that the window did not follow: the picture stays whole.
        {320, 240, 640, 480, {0, 0, 320, 240}, {80, 60, 240, 180}},
    };
    for (const Case& c : cases) {
        const platform::TOutputBox out = platform::FitOutput(c.w, c.h, c.lw, c.lh);
        EXPECT_EQ(out.Box, c.box) << c.w << "x" << c.h;
        EXPECT_EQ(out.Map({160, 120, 480, 360}), c.board) << c.w << "x" << c.h;
        int32_t x = c.board.Left, y = c.board.Top;
        out.ToLogical(x, y);
        EXPECT_EQ(x, 160);
        EXPECT_EQ(y, 120);
        out.FromLogical(x, y);
        EXPECT_EQ(x, c.board.Left);
        EXPECT_EQ(y, c.board.Top);
    }
    // A window of no size still gives a box of at least a pixel.
    EXPECT_GE(platform::FitOutput(0, 0, 640, 480).Box.Width(), 1);
}

}  // namespace
