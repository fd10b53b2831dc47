#include <gtest/gtest.h>

#include "GameFixture.h"
#include "game/QGD_Picture.h"
#include "game/QGD_Screen.h"
#include "graphics/TesselBoard.h"
#include "graphics/TesselSheet.h"

namespace {

class PictureTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // A 4x4 picture of colour 200 (a visible red on the board).
        WritePicture("Picture/Box.png", 4, 4, [](int32_t, int32_t) { return uint8_t{200}; });
        board.SetSize(20, 20);
    }
    TQengPictureItem& ShowBox(int32_t effect = 0, double power = 0, bool movesWithMap = false,
        bool transparentColor = false, double top = 0, double bottom = 0, double magnify = 100)
    {
        TQengPictureItem& p = pictures.GetPicture(1);
        p.Show("Box", 10, 10, movesWithMap, magnify, top, bottom, transparentColor, 100, 100, 100, 100, effect, power);
        return p;
    }
    bool Lit(int32_t x, int32_t y) const { return board.ScanLine(y)[x] != 0; }

    TQengPicture pictures;
    TTesselBoard board;
};

TEST_F(PictureTest, MoveReachesItsTargetsWhenTheFramesRunOut)
{
    TQengPictureItem& p = pictures.GetPicture(3);
    p.Show("", 0, 0, false, 100, 0, 0, false, 100, 100, 100, 100, 0, 0);
    p.Move(60, 30, 160, 50, 20, 0, 50, 100, 0, 0, 0, 60);
    p.Update();
    EXPECT_DOUBLE_EQ(p.X, 1);
    EXPECT_DOUBLE_EQ(p.Y, 0.5);
    EXPECT_DOUBLE_EQ(p.Magnify, 101);
    for (int i = 1; i < 60; ++i)
        p.Update();
    EXPECT_DOUBLE_EQ(p.X, 60);
    EXPECT_DOUBLE_EQ(p.Magnify, 160);
    EXPECT_DOUBLE_EQ(p.TopTransparency, 50);
    EXPECT_DOUBLE_EQ(p.BottomTransparency, 20);
    EXPECT_DOUBLE_EQ(p.Red, 0);
    EXPECT_DOUBLE_EQ(p.Saturation, 0);
    EXPECT_EQ(p.FramesLeft, 0);
    // Without frames the move is immediate.
    p.Move(-5, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0, 0);
    p.Update();
    EXPECT_DOUBLE_EQ(p.X, -5);
}

// Switching a rotation off lets it finish its turn and rest at angle 0.
TEST_F(PictureTest, RotationSwitchedOffFinishesItsTurn)
{
    TQengPictureItem& p = ShowBox(1, 8);
    for (int i = 0; i < 5; ++i)
        p.Update();
    EXPECT_DOUBLE_EQ(p.Angle, 40);
    p.Move(10, 10, 100, 0, 0, 100, 100, 100, 100, 0, 0, 0);
    EXPECT_EQ(p.Effect, 0);
    int updates = 0;
    while (p.Angle != 0 && updates < 100) {
        p.Update();
        ++updates;
    }
    EXPECT_EQ(updates, 27);
    p.Update();
    EXPECT_DOUBLE_EQ(p.Angle, 0);
}

// Switching a waver off fades its strength to 0 over the move; the effect stays.
TEST_F(PictureTest, WaverSwitchedOffFadesOut)
{
    TQengPictureItem& p = ShowBox(2, 6);
    p.Move(10, 10, 100, 0, 0, 100, 100, 100, 100, 0, 0, 3);
    p.Update();
    EXPECT_DOUBLE_EQ(p.Power, 4);
    p.Update();
    p.Update();
    EXPECT_DOUBLE_EQ(p.Power, 0);
    EXPECT_EQ(p.Effect, 2);
    EXPECT_EQ(p.WaverPhase, 24);
    // A new effect takes its power at once.
    p.Move(10, 10, 100, 0, 0, 100, 100, 100, 100, 1, 5, 10);
    EXPECT_EQ(p.Effect, 1);
    EXPECT_DOUBLE_EQ(p.Power, 5);
}

TEST_F(PictureTest, DrawsAroundItsCentreZoomed)
{
    ShowBox(0, 0, false, false, 0, 0, 200);
    pictures.DrawAll(board);
    EXPECT_TRUE(Lit(6, 6));
    EXPECT_TRUE(Lit(13, 13));
    EXPECT_FALSE(Lit(5, 10));
    EXPECT_FALSE(Lit(14, 10));
    // The screen's shake carries the picture.
    TQengScreen screen;
    GameScreen = &screen;
    screen.ShakeX = 3;
    screen.FlashScreen(31, 0, 0, 20, 5, 0);
    pictures.GetPicture(1).Red = 49.6;
    board.Clear();
    pictures.DrawAll(board);
    GameScreen = nullptr;
    EXPECT_TRUE(Lit(16, 10));
    EXPECT_FALSE(Lit(7, 10));
    // It takes its own tone and the screen's flash.
    const TTesselColorControl& tone = *pictures.GetPicture(1).SheetA->Control2;
    EXPECT_EQ(tone.ToneRed, 50);
    EXPECT_EQ(tone.FlashRed, 31);
    EXPECT_EQ(tone.FlashLevel, 20);
}

// With the transparent colour the halves take their own transparency.
TEST_F(PictureTest, HalvesTakeTheirOwnTransparency)
{
    ShowBox(0, 0, false, true, 0, 100);
    pictures.DrawAll(board);
    EXPECT_TRUE(Lit(9, 8));
    EXPECT_TRUE(Lit(9, 9));
    EXPECT_FALSE(Lit(9, 10));
    EXPECT_FALSE(Lit(9, 11));
    // Erased, nothing is drawn.
    board.Clear();
    pictures.EraseAll();
    pictures.DrawAll(board);
    EXPECT_FALSE(Lit(9, 8));
}

// A picture that moves with the map keeps its place on the map, also while it moves.
TEST_F(PictureTest, PicturesOnTheMapFollowItsScrolling)
{
    TQengPictureItem& onMap = ShowBox(0, 0, true);
    TQengPictureItem& fixed = pictures.GetPicture(2);
    fixed.Show("Box", 10, 10, false, 100, 0, 0, false, 100, 100, 100, 100, 0, 0);
    pictures.FollowScrollRight(256);
    pictures.FollowScrollDown(128);
    EXPECT_DOUBLE_EQ(onMap.X, -6);
    EXPECT_DOUBLE_EQ(onMap.Y, 2);
    EXPECT_DOUBLE_EQ(fixed.X, 10);
    onMap.Move(50, 2, 100, 0, 0, 100, 100, 100, 100, 0, 0, 4);
    onMap.Update();
    pictures.FollowScrollLeft(160);
    for (int i = 0; i < 3; ++i)
        onMap.Update();
    EXPECT_DOUBLE_EQ(onMap.X, 60);
}

TEST_F(PictureTest, SaveRoundTripAndDamagedSaves)
{
    ShowBox(1, 4, true, true, 20, 40);
    pictures.GetPicture(1).Move(30, 40, 150, 0, 0, 50, 60, 70, 80, 1, 6, 20);
    for (int i = 0; i < 5; ++i)
        pictures.UpdateAll();
    TMemoryStream stream;
    pictures.SaveToStream(stream);

    TQengPicture loaded;
    stream.SetPosition(0);
    loaded.LoadFromStream(stream);
    ASSERT_EQ(loaded.Count(), TQengPicture::PictureCount);
    const TQengPictureItem& a = pictures.GetPicture(1);
    const TQengPictureItem& b = loaded.GetPicture(1);
    EXPECT_EQ(b.PictureName, "Box");
    EXPECT_DOUBLE_EQ(b.X, a.X);
    EXPECT_DOUBLE_EQ(b.StartY, a.StartY);
    EXPECT_DOUBLE_EQ(b.Power, a.Power);
    EXPECT_DOUBLE_EQ(b.Angle, a.Angle);
    EXPECT_DOUBLE_EQ(b.TargetX, a.TargetX);
    EXPECT_EQ(b.TargetGreen, 60);
    EXPECT_EQ(b.TargetPower, 6);
    EXPECT_EQ(b.FramesLeft, 15);
    EXPECT_TRUE(b.MovesWithMap);
    EXPECT_TRUE(b.TransparentColor);
    EXPECT_EQ(b.SheetB->Width, 4);

    // Truncated: the error passes on and the 50 pictures are fresh.
    TMemoryStream cut;
    cut.WriteBuffer(stream.Vector().data(), stream.Size() / 2);
    cut.SetPosition(0);
    EXPECT_THROW(loaded.LoadFromStream(cut), EReadError);
    ASSERT_EQ(loaded.Count(), TQengPicture::PictureCount);
    EXPECT_TRUE(loaded.GetPicture(1).PictureName.empty());
}

// Pictures of ids outside 1..50 in a save are dropped; the others keep their ids.
TEST_F(PictureTest, SavedPicturesOfOtherIdsAreDropped)
{
    TCatalogOf<TQengPictureItem> saved;
    for (int32_t id : {0, 1, 51})
        saved.GetOrAddItem(id)->X = id + 7;
    TMemoryStream stream;
    saved.SaveToStream(stream);
    stream.SetPosition(0);
    pictures.LoadFromStream(stream);
    ASSERT_EQ(pictures.Count(), TQengPicture::PictureCount);
    EXPECT_EQ(pictures.GetItem(0)->ID, 1);
    EXPECT_DOUBLE_EQ(pictures.GetPicture(1).X, 8);
    EXPECT_DOUBLE_EQ(pictures.GetPicture(50).X, 0);
    // An id outside 1..50 is refused, never answered with a missing picture.
    for (int32_t id : {0, 51, -1, INT32_MIN, INT32_MAX})
        EXPECT_THROW(pictures.GetPicture(id), EListError) << id;
}

TEST_F(PictureTest, MissingPictureFileRaises)
{
    EXPECT_ANY_THROW(pictures.GetPicture(1).Show("Nowhere", 0, 0, false, 100, 0, 0, false, 100, 100, 100, 100, 0, 0));
}

}  // namespace
