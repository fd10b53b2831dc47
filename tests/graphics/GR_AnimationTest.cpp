/*
 * Checks how an animation's timings become flash, shake and sound, and how its cells are drawn
 * onto a 16-bit board. The plain tests build an item in memory and read the results back from the
 * graphic. The drawing tests first write generated pictures to a game folder, then recognise what
 * was drawn by its palette index. SetAnimation comes before tables, sheets or drawing are looked
 * at, since it loads the picture and builds the tables.
 */
#include "graphics/GR_Animation.h"

#include <gtest/gtest.h>

#include "../data/GameFolderFixture.h"
#include "data/QD_Animation.h"
#include "graphics/TesselBoard.h"
#include "graphics/TesselSheet.h"

namespace {

using TFlash = TQenAnimationGraphic::TFlash;

// Frame counts from 1, while the tables and PlayFrameSounds count from 0. Scope 2 feeds the screen
// flash and scope 1 the target flash. The returned reference lets a caller set the sound as well.
TQenAnimationTimingItem& AddTiming(TQenAnimationItem& a, int32_t frame, uint8_t scope, int32_t strength,
                                   int32_t shake = 0)
{
    TQenAnimationTimingItem& t = *a.Timings->AppendItem();
    t.Frame = frame;
    t.FlashScope = scope;
    t.FlashRed = 31;
    t.FlashGreen = 10;
    t.FlashBlue = 0;
    t.FlashStrength = strength;
    t.Shake = shake;
    return t;
}

TEST(AnimationGraphic, FlashAndShakeTables)
{
    TQenAnimationItem a(1);
    // Four frames give tables of 14 entries, so a flash can go on fading after the last frame.
    a.Frames->SetCount(4);
    AddTiming(a, 3, 2, 31, 5);
    AddTiming(a, 6, 1, 12, 0);
    AddTiming(a, 40, 2, 31);  // past the table: nothing
    TQenAnimationGraphic g;
    g.SetAnimation(&a, 0, false);
    ASSERT_EQ(g.ScreenFlash.size(), 14u);
    // Frame 3 fills entries 2 to 7 with 7/6, 6/6 .. 2/6 of 31, cut to whole numbers and capped at
    // 31: the first would be 36 and becomes 31, the third is 25.
    const int32_t screen[] = {0, 0, 31, 31, 25, 20, 15, 10, 0};
    for (int32_t f = 0; f < 9; ++f)
        EXPECT_EQ(g.GetScreenFlash(f).Level, screen[f]) << f;
    EXPECT_EQ(g.GetScreenFlash(2), (TFlash{31, 10, 0, 31}));
    // Frame 6: entries 5..10 with 7/6 .. 2/6 of 12; its zero shake overwrites frame 3's.
    const int32_t target[] = {0, 0, 0, 0, 0, 14, 12, 10, 8, 6, 4, 0};
    for (int32_t f = 0; f < 12; ++f)
        EXPECT_EQ(g.GetTargetFlash(f).Level, target[f]) << f;
    EXPECT_EQ(g.GetShake(2), 5);
    EXPECT_EQ(g.GetShake(4), 5);
    EXPECT_EQ(g.GetShake(5), 0);
    // Indices on either side of the tables, such as -1 and 14, give no shake and an empty flash.
    EXPECT_EQ(g.GetShake(-1), 0);
    EXPECT_EQ(g.GetScreenFlash(14), TFlash{});
    // The timing at frame 40 fills no entry but still counts here, with the result held to 20.
    EXPECT_EQ(g.LastTimingFrame(), 20);

    // Rebuilding with true empties the screen flash, while the target table keeps its 14 entries.
    g.BuildTables(true);
    EXPECT_EQ(g.GetScreenFlash(3), TFlash{});
    EXPECT_EQ(g.TargetFlash.size(), 14u);
}

TEST(AnimationGraphic, LastTimingFrame)
{
    TQenAnimationItem a(1);
    TQenAnimationGraphic g;
    g.SetAnimation(&a, 0, true);
    EXPECT_EQ(g.LastTimingFrame(), 0);
    // Timings added after SetAnimation are seen without another call, so the graphic reads the
    // item itself, which has to outlive its use.
    AddTiming(a, 7, 0, 0);
    EXPECT_EQ(g.LastTimingFrame(), 7);
    AddTiming(a, 35, 0, 0);
    EXPECT_EQ(g.LastTimingFrame(), 20);
}

TEST(AnimationGraphic, TimingSoundsGoToThePlayer)
{
    TGameFolder game;
    TQenAnimationItem a(1);
    AddTiming(a, 2, 0, 0).Sound->Name = "Slash";
    a.Timings->GetItem(0)->Sound->Volume = 70;
    AddTiming(a, 2, 0, 0);  // "(OFF)"
    AddTiming(a, 3, 0, 0).Sound->Name = "Boom";
    std::vector<std::pair<std::string, int32_t>> played;
    // SoundPlayer is static and so shared with other tests. The lambda refers to the local list,
    // so the former player is put back at the end.
    const auto audioFunctions = TQenAnimationGraphic::SoundPlayer;
    TQenAnimationGraphic::SoundPlayer = [&](const std::string& path, int32_t volume, int32_t, int32_t) {
        played.emplace_back(path, volume);
    };
    TQenAnimationGraphic g;
    g.SetAnimation(&a, 0, true);
    // Index 1 is frame 2. Both of its timings are visited, but the one without a sound name plays
    // nothing, which leaves one call.
    g.PlayFrameSounds(1);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], (std::pair<std::string, int32_t>{"Slash", 70}));  // found nowhere: the name itself
    g.PlayFrameSounds(0);
    EXPECT_EQ(played.size(), 1u);
    TQenAnimationGraphic::SoundPlayer = nullptr;
    // Index 2 would play "Boom"; with no player set, the call must simply do nothing.
    g.PlayFrameSounds(2);
    EXPECT_EQ(played.size(), 1u);
    TQenAnimationGraphic::SoundPlayer = audioFunctions;
}

// A 480x480 picture: every 96x96 cell holds its number + 1 in its left half and 100 + its
// number in its right half.
uint8_t CellPixel(int32_t x, int32_t y)
{
    // Five cells to a row: at (200, 100) the cell is 2 + 5 * 1 = 7, giving 8 on the left half and
    // 107 on the right. The halves differ so that a mirrored cell can be told from a plain one.
    const int32_t cell = x / 96 + 5 * (y / 96);
    return static_cast<uint8_t>(x % 96 < 48 ? cell + 1 : 100 + cell);
}

class AnimationDrawing : public testing::Test {
protected:
    AnimationDrawing() : Anim(1)
    {
        Game.WritePicture("Battle", "Fire", 480, 480, CellPixel);
        Game.WritePicture("Battle2", "Fire", 640, 640, [](int32_t, int32_t) { return uint8_t(77); });
        Anim.Picture = "Fire";
        Anim.Frames->SetCount(1);
        // The tests change the cell through this pointer into Anim; the constructor leaves
        // SetAnimation to them so that they can set it up first.
        Cell = Anim.Frames->GetItem(0)->Cells->AppendItem();
        Cell->Pattern = 7;
        Board.SetSize(320, 240);
    }
    // The palette index drawn at (x, y), -1 for none.
    int32_t At(int32_t x, int32_t y) const
    {
        const uint16_t c = Board.ScanLine(y)[x];
        if (c == 0)
            return -1;
        // The lowest matching index wins. Graphic.Sheet must exist by now, so SetAnimation has to
        // come first.
        for (int32_t i = 0; i < 256; ++i)
            if (Graphic.Sheet->Palette16[static_cast<size_t>(i)] == c)
                return i;
        // Something was drawn, but its colour is not in the palette, as blending could cause.
        return -2;
    }
    TGameFolder Game;
    TQenAnimationItem Anim;
    TQenAnimationCellItem* Cell = nullptr;
    TQenAnimationGraphic Graphic;
    TTesselBoard Board;
};

TEST_F(AnimationDrawing, MirroredCellsStayInPlace)
{
    Graphic.SetAnimation(&Anim, 0, false);
    const TTesselSheet& s = *Graphic.Sheet;
    const TTesselSheet& m = *Graphic.MirroredSheet;
    ASSERT_EQ(m.Width, 480);
    // Each cell is mirrored within its own 96 columns, so pattern numbers stay valid: x = 100
    // takes its pixel from 96 + 95 - 4 = 187, still in cell 1. The odd steps reach varying offsets
    // inside the cells.
    for (int32_t y = 0; y < 480; y += 37)
        for (int32_t x = 0; x < 480; x += 13)
            ASSERT_EQ(m.ScanLine(y)[x], s.ScanLine(y)[x / 96 * 96 + 95 - x % 96]) << x << "," << y;
}

TEST_F(AnimationDrawing, CellsAroundThePoint)
{
    // The offset is added to the drawing point: 100 + 40 and 120 - 10. A full cell reaches 48
    // pixels to each side, so 49 to the left is empty.
    Cell->X = 40;
    Cell->Y = -10;
    Graphic.SetAnimation(&Anim, 0, false);
    Graphic.DrawFrame(Board, 100, 120, 0, false);
    // Cell 7 centred on (140, 110): its left half left of the centre.
    EXPECT_EQ(At(140 - 20, 110), 8);
    EXPECT_EQ(At(140 + 20, 110), 107);
    EXPECT_EQ(At(140 - 49, 110), -1);

    Board.Clear();
    // Mirroring turns the offset round too: the centre moves to 100 - 40 = 60.
    Graphic.SetAnimation(&Anim, 1, false);
    Graphic.DrawFrame(Board, 100, 120, 0, false);
    // Mirrored: to the left of the point, the picture turned round.
    EXPECT_EQ(At(60 - 20, 110), 107);
    EXPECT_EQ(At(60 + 20, 110), 8);

    // Zoom 50: a quarter of the area; transparency 100: nothing at all.
    Board.Clear();
    // The cell is read when drawn, so no new SetAnimation is needed. At zoom 50 it reaches 24
    // pixels to each side: 20 is inside, 30 outside.
    Cell->Zoom = 50;
    Graphic.DrawFrame(Board, 100, 120, 0, false);
    EXPECT_EQ(At(60 + 20, 110), 8);
    EXPECT_EQ(At(60 + 30, 110), -1);
    Board.Clear();
    Cell->Transparency = 100;
    Graphic.DrawFrame(Board, 100, 120, 0, false);
    for (int32_t x = 0; x < 320; ++x)
        ASSERT_EQ(Board.ScanLine(110)[x], 0);
    // Invisible cells and frames out of range are skipped.
    Cell->Transparency = 0;
    Cell->Visible = false;
    Graphic.DrawFrame(Board, 100, 120, 0, false);
    Graphic.DrawFrame(Board, 100, 120, 5, false);
    // The frame has one cell, so index 3 is out of range. Pixel 80 is 60 + 20, which a visible
    // cell would cover.
    Graphic.DrawCell(Board, 100, 120, 0, 3, true, false);
    EXPECT_EQ(Board.ScanLine(110)[80], 0);
}

TEST_F(AnimationDrawing, TonesAndFlashesReachTheSheet)
{
    Cell->ToneRed = 150;
    // Must precede SetAnimation, which builds the flash tables. Entry 0 becomes 20 * 7/6, cut to
    // 23.
    AddTiming(Anim, 1, 2, 20);
    Graphic.SetAnimation(&Anim, 0, false);
    // The level passed in is rounded, 8.6 to 9, and goes to Control1; the animation's own screen
    // flash goes to Control2.
    Graphic.DrawFrameToned(Board, 100, 120, 0, 5, 6, 7, 8.6, false);
    EXPECT_EQ(Graphic.Sheet->Control1->ToneRed, 150);
    EXPECT_EQ(Graphic.Sheet->Control1->FlashLevel, 9);
    EXPECT_EQ(Graphic.Sheet->Control2->FlashLevel, 23);
    // Drawing with the first flag false resets the flash left on the sheet by the previous draw.
    Graphic.DrawCell(Board, 100, 120, 0, 0, false, false);
    EXPECT_EQ(Graphic.Sheet->Control2->FlashLevel, 0);
}

// "Battle" and "Battle2" may hold pictures of one name: each animation gets its own.
TEST_F(AnimationDrawing, PictureCacheKnowsTheFolder)
{
    Graphic.SetAnimation(&Anim, 0, false);
    EXPECT_EQ(Graphic.Sheet->Width, 480);
    TQenAnimationItem large(2);
    large.Picture = "Fire";
    large.LargeCells = true;
    Graphic.SetAnimation(&large, 0, false);
    EXPECT_EQ(Graphic.Sheet->Width, 640);
    EXPECT_EQ(Graphic.Sheet->ScanLine(10)[10], 77);
    Graphic.SetAnimation(&Anim, 0, false);
    EXPECT_EQ(Graphic.Sheet->Width, 480);
    // A missing picture raises; the same name is looked for again next time.
    Anim.Picture = "Smoke";
    EXPECT_THROW(Graphic.SetAnimation(&Anim, 0, false), Exception);
    Game.WritePicture("Battle", "Smoke", 96, 96, [](int32_t, int32_t) { return uint8_t(3); });
    Graphic.SetAnimation(&Anim, 0, false);
    EXPECT_EQ(Graphic.Sheet->ScanLine(0)[0], 3);
}

}  // namespace
