/*
 * Checks how a map character steps, jumps, follows routes, turns, animates, draws itself and
 * survives a save, using the party, two map events and a test walker. A test places its subject,
 * gives it a single move or a route of command codes, lets Frame() run the updates and then reads
 * cell, directions and route position. The cell changes as soon as a move starts while Remaining
 * runs down to zero, so tests wait with FramesToArrive before the next move. In these routes 0, 1
 * and 3 step up, right and left, 12, 14 and 15 turn up, down and left, and 24 and 25 enclose a
 * jump.
 */
#include <gtest/gtest.h>

#include "MapWorldFixture.h"

namespace {

class MapCharacterTest : public MapWorldFixture {
protected:
    // Frames until a started move has ended.
    int32_t FramesToArrive(TQengCharacter& c)
    {
        int32_t frames = 0;
        // The cap turns a move that never ends into a wrong count of 1000 instead of a hanging
        // test. A character already at rest gives 0.
        while (c.Remaining > 0 && frames < 1000) {
            Frame();
            ++frames;
        }
        return frames;
    }
};

TEST_F(MapCharacterTest, StepsAndJumpsTakeTheFramesOfTheirSpeed)
{
    struct Case {
        int32_t speed;
        int32_t stepFrames;
        int32_t jumpFrames;
    };
    // A jump is quicker than a step at speeds 1 and 2, equal at 3 and slower from 4 on: at speed 4
    // it takes 11 frames against 8.
    for (const Case c : {Case{1, 64, 32}, Case{2, 32, 22}, Case{3, 16, 16}, Case{4, 8, 11}, Case{5, 4, 8}, Case{6, 2, 4}}) {
        SCOPED_TRACE(c.speed);
        // The qualified name runs the base class's positioning directly, without virtual dispatch
        // to the party's class.
        Party->TQengCharacter::SetPosition(1, 2, 2);
        Party->Speed = c.speed;
        Party->Step(dirRight);
        ASSERT_EQ(Party->X, 3);
        EXPECT_EQ(FramesToArrive(*Party), c.stepFrames);
        Party->Jump(5, 2);
        ASSERT_TRUE(Party->Jumping);
        EXPECT_EQ(FramesToArrive(*Party), c.jumpFrames);
        EXPECT_EQ(Party->X, 5);
        EXPECT_FALSE(Party->Jumping);
    }
}

TEST_F(MapCharacterTest, ScreenPositionFollowsTheStepAndTheJumpArc)
{
    Party->TQengCharacter::SetPosition(1, 2, 3);
    // At speed 4 a step lasts 8 frames, so its 16 pixels shrink by 2 in each: 16 back at the
    // start, 14 back after one frame.
    Party->Speed = 4;
    Party->Step(dirRight);
    // Drawn from the old cell, 16 pixels back, while the cell already is the new one.
    EXPECT_EQ(Party->GetScreenX(), 16 * 3 + 8 - 16);
    Frame();
    EXPECT_EQ(Party->GetScreenX(), 16 * 3 + 8 - 14);
    EXPECT_EQ(Party->GetScreenY(), 16 * 3 + 16);
    FramesToArrive(*Party);
    Party->Speed = 3;
    Party->Jump(5, 3);
    EXPECT_EQ(Party->GetJumpHeight(), 0);
    // Eight of the 16 frames of a speed 3 jump bring it to its middle, where half of the way
    // remains and the arc stands at 16 pixels.
    for (int i = 0; i < 8; ++i)
        Frame();
    EXPECT_EQ(Party->Remaining, 128);
    EXPECT_EQ(Party->GetJumpHeight(), 16);
    // Halfway, both columns weigh 128: (640 + 384) / 16 + 8 = 72, the centre of column 4 between
    // columns 3 and 5.
    EXPECT_EQ(Party->GetScreenX(), (128 * 5 + 128 * 3) / 16 + 8);
    FramesToArrive(*Party);

    // A horizontally looping map 30 cells (480 pixels) wide: x lies in [-8, 488).
    Resize(30, 8, 2);
    struct Case {
        int32_t column, scrollPixels, x;
    };
    // The plain position is column * 16 + 8 minus the scroll, moved by 480 until it lies in range.
    // Column 0 scrolled 17 gives -9 and so 471; scrolled 1000 it gives -992, which needs two
    // widths more to reach -32 and a third to reach 448.
    for (const Case c : {Case{29, 0, 472}, Case{0, 0, 8}, Case{0, 16, -8}, Case{0, 17, 471}, Case{29, -15, 487},
                         Case{29, -16, 8}, Case{29, -495, 487}, Case{0, 320, 168}, Case{0, 1000, 448}}) {
        Party->SetPosition(1, c.column, 3);
        // ScrollX counts sixteenths of a pixel.
        Map->ScrollX = c.scrollPixels * 16;
        EXPECT_EQ(Party->GetScreenX(), c.x) << c.column << " scrolled " << c.scrollPixels;
    }
    Map->ScrollX = 0;
}

TEST_F(MapCharacterTest, RouteWaitsFollowTheFrequency)
{
    // Two turns at frequency 2 are 64 frames apart; at frequency 8 they come at once.
    GiveRoute(*Party, {15, 12}, 2);
    Frame();
    EXPECT_EQ(Party->Facing, dirLeft);
    int32_t frames = 0;
    // The left turn has already run in the frame before the loop, so the count is the gap between
    // the two turns.
    while (Party->Facing == dirLeft && frames < 500) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 64);
    EXPECT_EQ(Party->Facing, dirUp);

    // All three turns run within the single frame below, which leaves the last one, down, as the
    // result.
    GiveRoute(*Party, {15, 13, 14}, 8);
    Frame();
    EXPECT_EQ(Party->Facing, dirDown);
    EXPECT_FALSE(Party->CustomRouteRunning);
    EXPECT_EQ(Party->Frequency, 2) << "the frequency before the route comes back";
}

TEST_F(MapCharacterTest, FailedMovesRetryOrAreSkipped)
{
    Party->TQengCharacter::SetPosition(1, 0, 0);
    Party->Facing = Party->Direction = dirDown;
    // Without skip the route stays on the refused step, so the turn down behind it is not reached
    // in three frames.
    GiveRoute(*Party, {3, 14}, 8, false, false);  // left is off the map
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(Party->CustomRouteIndex, 0);
    EXPECT_TRUE(Party->CustomRouteRunning);
    EXPECT_EQ(Party->Facing, dirLeft) << "a refused step still turns";

    Party->Facing = Party->Direction = dirUp;
    // With skip the refused left step and the right step after it are handled in the same frame.
    GiveRoute(*Party, {3, 1}, 8, false, true);
    Frame();
    EXPECT_EQ(Party->X, 1);
    EXPECT_EQ(Party->Direction, dirRight);
    FramesToArrive(*Party);

    // Only impossible moves, repeating, skipped: one pass per call, back at the entry.
    Party->TQengCharacter::SetPosition(1, 0, 0);
    Party->Facing = Party->Direction = dirDown;
    // Left and up both lead off the map from cell (0, 0). A repeating route with nothing possible
    // must still return from the call, or the frame would never end.
    GiveRoute(*Party, {3, 0}, 8, true, true);
    Frame();
    EXPECT_EQ(Party->CustomRouteIndex, 0);
    EXPECT_TRUE(Party->CustomRouteFinished);
    EXPECT_EQ(Party->Direction, dirDown) << "the direction is as before the skipped moves";
}

TEST_F(MapCharacterTest, JumpBlocks)
{
    Party->TQengCharacter::SetPosition(1, 2, 2);
    // The block has no closing 25, so neither a jump nor the two steps inside it take place.
    GiveRoute(*Party, {24, 1, 1}, 8);
    Frame();
    EXPECT_FALSE(Party->Jumping);
    EXPECT_EQ(Party->X, 2);

    // The steps inside the block are added up to one landing cell: two to the right of column 2 is
    // column 4.
    GiveRoute(*Party, {24, 1, 1, 25}, 8);
    Frame();
    EXPECT_TRUE(Party->Jumping);
    EXPECT_EQ(Party->X, 4);
    FramesToArrive(*Party);

    // A jump onto the own cell always starts; the direction turns down, the facing stays.
    Party->Facing = Party->Direction = dirLeft;
    Party->Jump(4, 2);
    EXPECT_TRUE(Party->Jumping);
    EXPECT_EQ(Party->Direction, dirDown);
    EXPECT_EQ(Party->Facing, dirLeft);
    FramesToArrive(*Party);

    // A blocked landing without skip goes back to the start of the block.
    File->UpperLayer->SetTile(6, 2, Wall);
    // From column 4 the block would land on column 6, where the wall now stands. Going back to
    // index 0 lets the whole block be tried again.
    GiveRoute(*Party, {24, 1, 1, 25}, 8);
    Frame();
    EXPECT_FALSE(Party->Jumping);
    EXPECT_EQ(Party->CustomRouteIndex, 0);
    EXPECT_TRUE(Party->CustomRouteRunning);
}

TEST_F(MapCharacterTest, DiagonalNeedsAnOpenPathAroundTheCorner)
{
    Party->TQengCharacter::SetPosition(1, 2, 2);
    // The wall closes the way up and then right, but right and then up through (3, 2) is still
    // open, and one open way is enough.
    File->UpperLayer->SetTile(2, 1, Wall);
    Party->Step(dirUpRight);
    EXPECT_EQ(Party->X, 3);
    EXPECT_EQ(Party->Y, 1);
    FramesToArrive(*Party);

    Party->TQengCharacter::SetPosition(1, 2, 2);
    Party->Facing = dirDown;
    // The wall at (2, 1) is still there, so now both ways round the corner are closed.
    File->UpperLayer->SetTile(3, 2, Wall);
    Party->Step(dirUpRight);
    EXPECT_EQ(Party->Remaining, 0);
    EXPECT_EQ(Party->X, 2);
    EXPECT_EQ(Party->Facing, dirUp) << "the refused diagonal still turns the character";
}

TEST_F(MapCharacterTest, CharactersBlockByLayer)
{
    TQenEventItem& a = AddFileEvent(1, 3, 3);
    TQenEventItem& b = AddFileEvent(2, 4, 3);
    // Layers are set on the file's pages before BuildEvents, because the run-time events take
    // their values from there. Later changes go to the run-time event itself.
    Page(a, 1).Layer = 1;
    Page(b, 1).Layer = 1;
    BuildEvents();
    TQengEventItem* ea = Map->Events->FindById(1);
    TQengEventItem* eb = Map->Events->FindById(2);
    ea->Step(dirRight);
    EXPECT_EQ(ea->X, 3) << "two events on the same layer";

    Party->TQengCharacter::SetPosition(1, 4, 4);
    ea->Layer = 0;
    ea->GraphicName = "Hero";
    ea->SetPosition(1, 4, 5);
    ea->Step(dirUp);
    EXPECT_EQ(ea->Y, 4) << "an event below walks through the party";
    FramesToArrive(*ea);

    // Below and drawn as a tile that blocks its step: stopped by layer 1 characters.
    ea->SetPosition(1, 4, 5);
    ea->GraphicName.clear();
    // With the graphic name empty the index stands for a tile, and the fixture gave upper chip 1
    // no passable side.
    ea->GraphicIndex = 1;
    ea->Step(dirUp);
    EXPECT_EQ(ea->Y, 5);

    // Through passes walls and characters.
    File->UpperLayer->SetTile(5, 3, Wall);
    eb->Through = true;
    eb->Step(dirRight);
    EXPECT_EQ(eb->X, 5);
}

TEST_F(MapCharacterTest, TurnsAndFacing)
{
    struct Case {
        uint8_t from;
        uint8_t right, left, around;
    };
    // The columns are the start, then the result of a right turn, a left turn and a turn around. A
    // diagonal start ends up facing down in all three.
    for (const Case c : {Case{dirUp, dirRight, dirLeft, dirDown}, Case{dirRight, dirDown, dirUp, dirLeft},
                         Case{dirDown, dirLeft, dirRight, dirUp}, Case{dirLeft, dirUp, dirDown, dirRight},
                         Case{dirUpRight, dirDown, dirDown, dirDown}}) {
        SCOPED_TRACE(int(c.from));
        Party->Direction = c.from;
        Party->TurnRight();
        EXPECT_EQ(Party->Direction, c.right);
        Party->Direction = c.from;
        Party->TurnLeft();
        EXPECT_EQ(Party->Direction, c.left);
        Party->Direction = c.from;
        Party->TurnAround();
        EXPECT_EQ(Party->Direction, c.around);
    }
    Party->TQengCharacter::SetPosition(1, 5, 5);
    struct Target {
        int32_t x, y;
        uint8_t direction;
    };
    // Seen from (5, 5) the larger distance decides. (3, 3) is two away on both axes and the
    // vertical one wins; the own cell gives down.
    for (const Target t : {Target{2, 4, dirLeft}, Target{8, 6, dirRight}, Target{3, 3, dirUp}, Target{5, 5, dirDown}}) {
        Party->FaceTowards(t.x, t.y);
        EXPECT_EQ(Party->Direction, t.direction) << t.x << "," << t.y;
    }
    // On a looping map the nearer way round counts.
    Resize(10, 8, 2);
    Party->TQengCharacter::SetPosition(1, 1, 5);
    // Column 9 is eight cells to the right of column 1 but two to the left across the edge.
    Party->FaceTowards(9, 5);
    EXPECT_EQ(Party->Direction, dirLeft);
    Party->Facing = dirLeft;
    // Left is no part of down-right, so the facing moves to the horizontal part, right. Facing
    // down, tried next, already is a part and stays.
    Party->Direction = dirDownRight;
    Party->UpdateFacing();
    EXPECT_EQ(Party->Facing, dirRight);
    Party->Facing = dirDown;
    Party->UpdateFacing();
    EXPECT_EQ(Party->Facing, dirDown);
}

TEST_F(MapCharacterTest, StandingAnimationStepsThroughThePatterns)
{
    Party->Speed = 3;
    Party->WaitCounter = 1;
    Party->Pattern = 0;
    // Standing: a pattern change every 10 frames at speed 3, the counter held on odd
    // patterns once it reached the moving frames - 1.
    for (int i = 0; i < 10; ++i)
        Party->Animate();
    EXPECT_EQ(Party->Pattern, 1);
    for (int i = 0; i < 30; ++i)
        Party->Animate();
    EXPECT_EQ(Party->Pattern, 1);
    // Type 1 keeps cycling while the character stands, so ten more calls leave pattern 1. That
    // also makes the return to 1 under the pause below a real change.
    Party->AnimationType = 1;
    for (int i = 0; i < 10; ++i)
        Party->Animate();
    EXPECT_NE(Party->Pattern, 1);
    Party->AnimationPaused = true;
    Party->Animate();
    EXPECT_EQ(Party->Pattern, 1);
}

TEST_F(MapCharacterTest, ChunksRoundTrip)
{
    Party->TQengCharacter::SetPosition(1, 7, 4);
    Party->Speed = 5;
    Party->Layer = 2;
    Party->Direction = dirUpLeft;
    Party->Facing = dirLeft;
    Party->GraphicName = "Hero";
    Party->Flash(31, 0, 15, 20.5, 9);
    GiveRoute(*Party, {1, 2, 23}, 4, true, true);
    TMemoryStream stream;
    Party->SaveToStream(stream);
    TTestWalker copy(0);
    // Writing left the position at the end, so the stream has to be rewound before it can be read.
    stream.SetPosition(0);
    copy.LoadFromStream(stream);
    TMemoryStream again;
    copy.SaveToStream(again);
    // Equal bytes show that loading lost nothing that saving writes; the field checks below
    // compare against the values set above.
    EXPECT_EQ(stream.Vector(), again.Vector());
    EXPECT_EQ(copy.X, 7);
    EXPECT_EQ(copy.Speed, 5);
    EXPECT_EQ(copy.Direction, dirUpLeft);
    EXPECT_DOUBLE_EQ(copy.FlashIntensity, 20.5);
    EXPECT_EQ(copy.CustomRoute->Count(), 3);
    EXPECT_TRUE(copy.CustomRoute->SkipImpossible);
    EXPECT_EQ(copy.SavedFrequency, 4) << "a valid frequency for the route's end";

    // Damaged values come back inside their tables.
    TTestWalker damaged(0);
    GiveRoute(damaged, {12});
    // The bad values are written as they are, and loading is what brings them back into range:
    // speed 99 becomes 6 and frequency -3 becomes 1.
    damaged.CustomRouteIndex = -5;
    damaged.Speed = 99;
    damaged.Frequency = -3;
    damaged.Direction = 200;
    TMemoryStream bad;
    damaged.SaveToStream(bad);
    bad.SetPosition(0);
    copy.LoadFromStream(bad);
    EXPECT_EQ(copy.Speed, 6);
    EXPECT_EQ(copy.Frequency, 1);
    EXPECT_LT(copy.Direction, 8);
    EXPECT_EQ(copy.CustomRouteIndex, 0);
    copy.SetPosition(1, 2, 2);
    // With the wait already used up, the next update decides a move at once and runs the loaded
    // turn up.
    copy.WaitCounter = copy.WaitThreshold;
    copy.Update();  // the route runs from its start
    EXPECT_EQ(copy.Facing, dirUp);
}

}  // namespace

namespace {

TEST_F(MapCharacterTest, SpriteDrawnAtItsCellAndAgainOnASmallLoopingMap)
{
    // The values run from 1 to 200 and are never 0, so a 0 on the board means that nothing was
    // drawn there.
    WritePicture("CharSet/Hero.png", 288, 256, [](int32_t x, int32_t) { return static_cast<uint8_t>(1 + x % 200); });
    TTesselBoard board;
    board.SetSize(320, 240);
    Party->TQengCharacter::SetPosition(1, 2, 3);
    Party->SetGraphic("Hero", 0);
    Party->Draw(board);
    const auto at = [&](int32_t x, int32_t y) { return board.ScanLine(y)[x]; };
    // Anchored at the bottom centre of its cell: 24x32 from (28, 32).
    EXPECT_NE(at(40, 50), 0);
    EXPECT_NE(at(28, 32), 0);
    EXPECT_EQ(at(27, 50), 0);
    EXPECT_EQ(at(40, 64), 0);
    EXPECT_EQ(at(200, 50), 0);

    Resize(10, 8, 2);
    // Setting the size again also empties the board, so the earlier drawing cannot satisfy the
    // next checks.
    board.SetSize(320, 240);
    Party->Draw(board);
    // Ten cells make a map 160 pixels wide on a 320 pixel board, so the sprite at 40 shows again
    // at 200.
    EXPECT_NE(at(200, 50), 0) << "once more a map width to the right";

    Party->Active = false;
    board.SetSize(320, 240);
    Party->Draw(board);
    EXPECT_EQ(at(40, 50), 0);
}

}  // namespace
