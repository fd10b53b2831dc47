/*
 * Checks how a panorama scrolls and draws, using small pictures that the tests write into the game
 * folder themselves. WriteColumns stores the column number in the palette index, so a drawn pixel
 * tells which column it came from. Show sets the parameters and then loads the picture, which
 * needs the name to be set first. The tests move the panorama by following the map, by auto scroll
 * or by setting an offset, and then check the offset in 1/32 pixel or the colours on a board.
 */
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "game/QGD_Map.h"
#include "game/QGD_Panorama.h"
#include "graphics/TesselBoard.h"
#include "graphics/TesselSheet.h"

namespace {

class PanoramaTest : public GameFixture {
protected:
    void TearDown() override
    {
        GameFixture::TearDown();
    }
    // A picture whose pixel at column x has index x % 100 + 1, in colours told apart on
    // the 16-bit board.
    void WriteColumns(const std::string& relative, int32_t width, int32_t height)
    {
        TBitmap bitmap;
        bitmap.SetFormat(pf8bit, width, height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                bitmap.Pixels[static_cast<size_t>(y * width + x)] = static_cast<uint8_t>(x % 100 + 1);
        // Steps of 8 and 32 survive the loss of the low bits on a 16-bit board, so no two indices
        // end up as the same colour.
        for (int i = 0; i < 256; ++i)
            bitmap.Palette[i] = {static_cast<uint8_t>((i % 32) * 8), static_cast<uint8_t>((i / 32) * 32), 0, 0};
        TMemoryStream stream;
        SavePngToStream(bitmap, stream);
        WriteBytes(GameFolder + relative, stream.Vector());
    }
    void Show(TQengPanorama& p, const std::string& name, bool loop, bool autoScroll, int32_t speed,
        int32_t mapWidth = 20)
    {
        p.SetParameters(name, true, loop, loop, autoScroll, autoScroll, false, false, false, true, speed, speed,
            mapWidth, 15);
        p.LoadImage();
    }
};

// A looping panorama moves at half the map's speed and wraps around the picture.
TEST_F(PanoramaTest, LoopingFollowsTheMapAtHalfSpeed)
{
    WriteColumns("Panorama/Sky.png", 100, 60);
    TQengPanorama p;
    Show(p, "Sky", true, false, 0);
    // 256 map units are one 16-pixel cell, and half of that is 8 pixels, or 256 in 1/32 pixel.
    // Going back 512 then gives -256, which wraps to the picture's 3200 less 256.
    p.FollowScrollRight(256);
    EXPECT_EQ(p.OffsetX / 32, 8);
    p.FollowScrollLeft(512);
    EXPECT_EQ(p.OffsetX, 32 * 100 - 256);
    p.FollowScrollDown(64);
    EXPECT_EQ(p.OffsetY, 64);
    p.FollowScrollUp(128);
    EXPECT_EQ(p.OffsetY, 32 * 60 - 64);
}

TEST_F(PanoramaTest, AutoScrollSpeeds)
{
    WriteColumns("Panorama/Sky.png", 100, 60);
    struct Case {
        int32_t speed;
        int32_t offsetAfterOneFrame;  // 1/32 pixel
    };
    // The step is 2 to the power of the speed's size: 2 for 1, 256 for 8. Positive speeds lower
    // the offset, which wraps below 0, and negative ones raise it.
    for (const Case& c : {Case{0, 0}, Case{1, 3200 - 2}, Case{8, 3200 - 256}, Case{-1, 2}, Case{-8, 256}}) {
        TQengPanorama p;
        Show(p, "Sky", true, true, c.speed);
        p.UpdateAutoScroll();
        EXPECT_EQ(p.OffsetX, c.offsetAfterOneFrame) << "speed " << c.speed;
    }
    // Without the loop the picture does not scroll by itself.
    TQengPanorama still;
    Show(still, "Sky", false, true, 8);
    still.UpdateAutoScroll();
    EXPECT_EQ(still.OffsetX, 0);
}

// A 640-pixel picture on a 40-cell map is spread over the map's scroll range.
TEST_F(PanoramaTest, ProportionalOffsetSpreadsTheExcessOverTheMap)
{
    WriteColumns("Panorama/Wide.png", 640, 240);
    TQengMap map;
    GameMap = &map;
    int32_t& scroll = map.ScrollX;
    TQengPanorama p;
    Show(p, "Wide", false, false, 0, 40);
    EXPECT_EQ(p.OffsetX, 0);
    // The scroll ends after 20 cells, 320 pixels, and the picture is also 320 wider than the view,
    // so the end of the map shows its end. The offset comes from the map's position, not from the
    // 16 passed in.
    scroll = 20 * 16 * 16;
    p.FollowScrollRight(16);
    EXPECT_EQ(p.OffsetX / 32, 320);
    scroll /= 2;
    p.FollowScrollLeft(16);
    EXPECT_EQ(p.OffsetX / 32, 160);
    GameMap = nullptr;
}

// A cell that starts near the right edge takes the end of the picture and its start.
TEST_F(PanoramaTest, CellsRepeatSeamlessly)
{
    WriteColumns("Panorama/Sky.png", 100, 60);
    TQengPanorama p;
    Show(p, "Sky", true, false, 0);
    // The cell covers columns 90 to 105 and rows 55 to 70 of a 100 by 60 picture, so it wraps both
    // ways.
    p.SetOffsetX(90 * 32);
    p.SetOffsetY(55 * 32);
    TTesselBoard board;
    board.SetSize(32, 16);
    p.DrawCell(board, 0, 0, 0, 0);
    for (int32_t x = 0; x < 16; ++x)
        EXPECT_EQ(board.ScanLine(15)[x], p.Sheet->Palette16[static_cast<size_t>((90 + x) % 100 + 1)]) << x;
    // The shake shifts what a cell shows.
    p.DrawCell(board, 16, 0, 3, 0);
    EXPECT_EQ(board.ScanLine(0)[16], p.Sheet->Palette16[static_cast<size_t>((90 + 16 - 3) % 100 + 1)]);
}

TEST_F(PanoramaTest, NamelessShowsBlackAndHiddenDrawsNothing)
{
    TTesselBoard board;
    board.SetSize(16, 16);
    board.FillRect({0, 0, 16, 16}, RGB(255, 255, 255));
    // White is read back from the board because the 16-bit form of the colour is what later reads
    // return.
    const uint16_t white = board.ScanLine(0)[0];

    TQengPanorama hidden;
    hidden.SetParameters("", false, false, false, false, false, false, false, false, true, 0, 0, 20, 15);
    hidden.LoadImage();
    hidden.DrawCell(board, 0, 0, 0, 0);
    EXPECT_EQ(board.ScanLine(8)[8], white);

    TQengPanorama blank;
    Show(blank, "", false, false, 0);
    // An empty name needs no file: a visible panorama gets a 16-pixel black picture instead.
    EXPECT_EQ(blank.Width, 16);
    blank.DrawCell(board, 0, 0, 0, 0);
    EXPECT_EQ(board.ScanLine(8)[8], 0);
}

TEST_F(PanoramaTest, MissingPictureRaises)
{
    TQengPanorama p;
    p.SetParameters("Nowhere", true, false, false, false, false, false, false, false, true, 0, 0, 20, 15);
    EXPECT_ANY_THROW(p.LoadImage());
}

}  // namespace
