#include <unistd.h>

#include <gtest/gtest.h>

#include <vector>

#include "SceneFixture.h"
#include "data/QD_Battle.h"
#include "data/QD_DataBase.h"
#include "data/QD_Vocabulary.h"
#include "game/QGD_PartyInfo.h"
#include "graphics/GR_System.h"
#include "platform/Keys.h"
#include "scenes/QS_Window.h"

namespace {

class WindowTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Graphic = std::make_unique<TQenSystemGraphic>();
        auto& s = Graphic->SystemSheet;
        // Background 50; every 8x8 tile of the frame and cursor blocks 1 + its number.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 128; ++x)
                s.ScanLine(y)[x] = static_cast<uint8_t>(x < 32 ? 50 : 1 + (x - 32) / 8 + 12 * (y / 8));
        // Text colour patterns 77.
        for (int y = 48; y < 80; ++y)
            for (int x = 0; x < 160; ++x)
                s.ScanLine(y)[x] = 77;
        for (int i = 1; i < 256; ++i)
            s.SetPaletteEntry(i, 255, static_cast<uint8_t>(i), static_cast<uint8_t>(i));
        s.RebuildPalette();
        Graphic->Screen = GameDraw->Board.get();
        SystemGraphic = Graphic.get();
        System->SceneCode = scMenu;
    }
    void TearDown() override
    {
        SystemGraphic = nullptr;
        SceneFixture::TearDown();
    }
    // One frame: the key (if any) held, the input snapshot, the window update.
    void Frame(TQenWindow& w, int key = 0)
    {
        for (int k : {vk::Down, vk::Up, vk::Left, vk::Right})
            Host().SetKey(k, k == key);
        GameInput->Update();
        w.Update();
    }
    // A press: one frame held, one frame released.
    void Press(TQenWindow& w, int key)
    {
        Frame(w, key);
        Frame(w);
    }
    void Open(TQenWindow& w, int width, int height, int items, int columns = 1)
    {
        w.Columns = columns;
        w.Setup(0, 0, width, height, false);
        w.ItemCount = items;
        w.Refresh();
        w.SetActive(true);
    }
    // Rows of the screen the window covers.
    int DrawnRows(TQenWindow& w)
    {
        GameDraw->Board->Clear();
        w.Draw();
        int rows = 0;
        for (int y = 0; y < 240; ++y)
            rows += GameDraw->Board->ScanLine(y)[20] != 0;
        return rows;
    }

    std::unique_ptr<TQenSystemGraphic> Graphic;
};

TEST_F(WindowTest, OpeningAndClosingSqueezeOverSevenFrames)
{
    TQenWindow w;
    w.Setup(0, 0, 64, 70, true);
    // Opening step 1 shows no height; step 8 the full window.
    std::vector<int> rows;
    for (int step = 1; step <= 8; ++step) {
        EXPECT_EQ(w.OpenStep, step);
        EXPECT_EQ(w.IsOpen(), step == 8);
        rows.push_back(DrawnRows(w));
        w.Update();
    }
    // Shrunk by trunc(70 (1 - (step - 1) / 7) / 2) at top and bottom.
    EXPECT_EQ(rows, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70}));
    w.Close();
    rows.clear();
    for (int frame = 0; frame < 7; ++frame) {
        EXPECT_TRUE(w.IsVisible()) << frame;
        rows.push_back(DrawnRows(w));
        w.Update();
    }
    EXPECT_FALSE(w.IsVisible());
    EXPECT_EQ(rows, (std::vector<int>{60, 50, 40, 30, 20, 10, 0}));
    // Closing a hidden window does nothing; a close then a set-up in one frame stays open.
    w.Close();
    EXPECT_EQ(w.ClosingStep, 0);
    w.Setup(0, 0, 64, 70, false);
    w.Close();
    w.Setup(0, 0, 64, 70, false);
    w.Update();
    EXPECT_TRUE(w.IsOpen());
}

TEST_F(WindowTest, CursorBlinksBetweenItsFramesEveryTenFrames)
{
    TQenWindow w;
    Open(w, 96, 80, 3);
    // The cursor cell's top-left tile: frame 0 block at grid column 4, frame 1 at 8.
    auto frameShown = [&] {
        const int tile = w.Surface.ScanLine(w.TopMargin)[w.LeftMargin - 4];
        return tile == 1 + 4 ? 0 : tile == 1 + 8 ? 1 : -1;
    };
    std::vector<int> frames;
    for (int f = 0; f < 40; ++f) {
        Frame(w);
        if (f % 10 == 0)
            frames.push_back(frameShown());
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 0, 1}));
    // An inactive cursor shows frame 1.
    w.SetActive(false);
    w.SetCursorVisible(true);
    EXPECT_EQ(frameShown(), 1);
}

TEST_F(WindowTest, SingleColumnWrapsWhenItFitsAndStopsAndScrollsWhenItDoesNot)
{
    // Height 80: four rows of 16.
    TQenWindow fits;
    Open(fits, 96, 80, 4);
    ASSERT_EQ(fits.VisibleRows, 4);
    Press(fits, vk::Up);
    EXPECT_EQ(fits.CursorIndex, 3);
    Press(fits, vk::Down);
    EXPECT_EQ(fits.CursorIndex, 0);

    TQenWindow longer;
    Open(longer, 96, 80, 5);
    Press(longer, vk::Up);
    EXPECT_EQ(longer.CursorIndex, 0);
    for (int i = 0; i < 3; ++i)
        Press(longer, vk::Down);
    EXPECT_EQ(longer.CursorIndex, 3);
    Frame(longer, vk::Down);
    EXPECT_EQ(longer.CursorIndex, 4);
    EXPECT_EQ(longer.TopRow, 1);
    EXPECT_EQ(longer.ScrollOffset, -16);
    // The scroll takes 4 frames; input waits for it.
    std::vector<int> offsets;
    for (int f = 0; f < 4; ++f) {
        Frame(longer, f == 1 ? vk::Up : 0);
        offsets.push_back(longer.ScrollOffset);
    }
    EXPECT_EQ(offsets, (std::vector<int>{-12, -8, -4, 0}));
    EXPECT_EQ(longer.CursorIndex, 4);
    Press(longer, vk::Down);
    EXPECT_EQ(longer.CursorIndex, 4);
}

TEST_F(WindowTest, TwoColumnDownOnlyWhenSomethingLiesBelow)
{
    struct Case {
        int height;  // 80: all five items fit; 48: two rows, one more below
        int from;
        int key;
        int to;
    };
    const Case cases[] = {
        {80, 3, vk::Down, 3}, {48, 3, vk::Down, 4}, {80, 1, vk::Down, 3}, {80, 4, vk::Right, 4},
        {80, 1, vk::Up, 1},   {80, 3, vk::Up, 1},   {80, 0, vk::Left, 0}, {80, 2, vk::Left, 1},
    };
    for (const auto& c : cases) {
        TQenWindow w;
        Open(w, 160, c.height, 5, 2);
        w.SetCursor(c.from);
        Press(w, c.key);
        EXPECT_EQ(w.CursorIndex, c.to) << c.height << " from " << c.from << " key " << c.key;
    }
}

TEST_F(WindowTest, EmptyListKeepsItsCursorAtZero)
{
    TQenWindow w;
    Open(w, 96, 80, 0);
    w.SetCursor(3);
    EXPECT_EQ(w.CursorIndex, 0);
    Press(w, vk::Down);
    EXPECT_EQ(w.CursorIndex, 0);
    // No cursor is drawn for it.
    EXPECT_EQ(w.Surface.Pixels, w.SkinCopy.Pixels);
    // A window too low for a row does not scroll either.
    TQenWindow low;
    Open(low, 96, 24, 0);
    Press(low, vk::Down);
    EXPECT_EQ(low.TopRow, 0);
    EXPECT_EQ(low.ScrollOffset, 0);
}

TEST_F(WindowTest, ScrollArrowsBlinkWithAFortyFramePeriod)
{
    TQenWindow w;
    Open(w, 96, 80, 9);
    w.SetCursor(6);
    ASSERT_EQ(w.TopRow, 3);
    // Up arrow rows lie at y 0..7 around x = 40; down arrow at y 72..79.
    auto arrows = [&] {
        GameDraw->Board->Clear();
        w.Draw();
        const uint16_t up = GameDraw->Board->ScanLine(0)[42];
        const uint16_t frame = w.Surface.Palette16[w.Surface.ScanLine(0)[42]];
        return up != frame;
    };
    std::vector<bool> shown;
    for (int f = 0; f < 80; f += 10) {
        w.FrameCounter = f;
        shown.push_back(arrows());
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, true, false, false, true, true, false, false}));
    // No row above: no up arrow.
    w.SetCursor(0);
    w.FrameCounter = 0;
    EXPECT_FALSE(arrows());
}

TEST_F(WindowTest, SmallBattleLayout)
{
    TQenDataBase data;
    DbBattle->SmallWindows = 1;
    System->SceneCode = scBattle;
    TQenWindow w;
    w.Setup(0, 160, 200, 80, false);
    EXPECT_EQ(w.VisibleRows, 4);
    EXPECT_EQ(w.RowHeight, 15);
    EXPECT_EQ(w.TopMargin, 3);
    EXPECT_EQ(w.CursorHeight, 14);
    EXPECT_EQ(w.GetCursorRect(2).Top, 33);
    System->SceneCode = scMenu;
    w.Setup(0, 160, 200, 80, false);
    EXPECT_EQ(w.RowHeight, 16);
}

TEST_F(WindowTest, ImmediateTextShowsWithoutARefresh)
{
    TQenWindow w;
    Open(w, 96, 80, 0);
    w.DrawText(8, 8, "AB", 0, true);
    // The null font lights row 8 of each glyph, drawn 2 below y.
    EXPECT_EQ(w.Surface.ScanLine(18)[8], 77);
    w.DrawText(8, 40, "AB", 0, false);
    EXPECT_EQ(w.Surface.ScanLine(50)[8], 50);
    EXPECT_EQ(w.Ring.ScanLine(50)[8], 77);
}

}  // namespace

namespace {

// Items fill their cell with 10 + their index.
class TNumberWindow : public TQenWindow {
public:
    void DrawItem(int32_t x, int32_t y, int32_t index) override
    {
        Ring.FillRect({x, y, x + 8, y + 16}, static_cast<uint8_t>(10 + index));
    }
};

TEST_F(WindowTest, ScrollingComposesTheRowsFromTheRing)
{
    TNumberWindow w;
    Open(w, 96, 80, 12);
    // Item shown at each surface row 8 + 4k, at x = 8.
    auto column = [&] {
        std::vector<int> items;
        for (int y = 8; y < 72; y += 4)
            items.push_back(w.Surface.ScanLine(y)[8] - 10);
        return items;
    };
    for (int i = 0; i < 3; ++i)
        Press(w, vk::Down);
    // Each scroll down passes through the ring, wrapping at its end (rows 5 slots long).
    for (int top = 1; top <= 8; ++top) {
        Frame(w, vk::Down);
        ASSERT_EQ(w.TopRow, top);
        Frame(w);  // offset -12 after this frame's update
        w.ComposeScrolled();
        std::vector<int> expected;
        for (int k = 0; k < 16; ++k)
            expected.push_back(top - 1 + (4 * k + 4) / 16);
        EXPECT_EQ(column(), expected) << "top row " << top;
        for (int f = 0; f < 3; ++f)
            Frame(w);
        ASSERT_EQ(w.ScrollOffset, 0);
        expected.clear();
        for (int k = 0; k < 16; ++k)
            expected.push_back(top + k / 4);
        EXPECT_EQ(column(), expected) << "top row " << top << " still";
    }
}

}  // namespace

namespace {

TEST_F(WindowTest, GoldWindowDrawsTheAmountOnceItHasOpened)
{
    TQenDataBase data;
    *DbVocabulary->TermField(95) = "G";
    TQengPartyInfo party;
    GamePartyInfo = &party;
    party.Gold = 4321;
    TQenGoldWindow w;
    w.Setup(0, 0, 96, 32, true);
    w.Refresh();
    // "%6d" ends 6 L + 8 pixels from the right: digits at x = 96 - 6 - 44 + 6 k.
    const int x1 = 96 - 6 - 44 + 12;  // the "4" of "  4321"
    auto lit = [&](int x) { return w.Surface.ScanLine(18)[x] == 77; };
    EXPECT_FALSE(lit(x1));
    for (int f = 0; f < 7; ++f)
        w.Update();
    ASSERT_TRUE(w.IsOpen());
    EXPECT_TRUE(lit(x1));
    EXPECT_TRUE(lit(96 - 6 - 8));  // the currency word
    EXPECT_FALSE(lit(x1 - 6));     // padding spaces draw nothing
    GamePartyInfo = nullptr;
}

}  // namespace
