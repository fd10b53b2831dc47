/*
 * Paints the changes between two pictures of the screen. ShowScreen and EraseScreen take snapshots
 * into OldBoard and NewBoard, and RunTransition mixes, slides or stretches these onto the screen
 * board, mostly over 41 timed steps. The fades and the flash instead change the screen's
 * Brightness and call the scene's own Draw as they go. These calls block until the effect has
 * ended, and the boards are shared by the scenes, so one transition must finish before another
 * starts.
 */
#include "scenes/QS_Scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/QGD_Random.h"
#include "game/QGD_System.h"
#include "graphics/MultiInput.h"
#include "graphics/TesselDraw.h"
#include "scenes/FormQenGameMain.h"

std::function<void(int32_t& x, int32_t& y)> TQenScene::PartyScreenPosition;

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
// Step i runs from 0 to 40, so 6 * i ends at exactly 240 and 8 * i at 320. The factors in the
// transitions depend on this count.
constexpr int32_t kSteps = 41;

TTesselBoard& Screen()
{
    return *GameDraw->Board;
}

void FlushInput()
{
    if (GameInput)
        GameInput->Flush();
}

// Copies rect of source to (x, y) of the screen board, clipped to both.
void Copy(const TTesselBoard& source, int32_t x, int32_t y, const TRect& rect)
{
    Screen().CopyFromBoard(x, y, source, rect);
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

}  // namespace

TQenScene::TQenScene()
{
    if (OldBoard.GetWidth() != kWidth || OldBoard.GetHeight() != kHeight) {
        OldBoard.SetSize(kWidth, kHeight);
        NewBoard.SetSize(kWidth, kHeight);
    }
}

void TQenScene::Reset()
{
    OldBoard.Clear();
    NewBoard.Clear();
}

// Effects still count a step whose drawing is refused here, so when late they drop pictures rather
// than stretch out.
bool TQenScene::CanDraw()
{
    return GameDraw->FramesBehind() < GameDraw->GetMaxLag() / 2;
}

void TQenScene::PresentFrame()
{
    if (CanDraw()) {
        Draw();
        GameDraw->Present();
    }
    GameDraw->WaitFrame();
}

void TQenScene::FadeIn(double step)
{
    auto& board = Screen();
    // A step that would never arrive goes there at once.
    if (!(step > 0))
        board.Brightness = std::max(board.Brightness, 100);
    // Brightness holds whole numbers, so the fraction is kept in a: a step of 2.5 from 0 gives 2,
    // 5, 7, 10.
    double a = board.Brightness;
    while (board.Brightness < 100) {
        a += step;
        board.Brightness = std::min(100, static_cast<int32_t>(a));
        PresentFrame();
    }
    // Drawn without asking CanDraw, so full brightness reaches the screen even if the last steps
    // were skipped.
    Draw();
    GameDraw->Present();
    FlushInput();
}

void TQenScene::FadeOut(double step)
{
    auto& board = Screen();
    if (!(step > 0))
        board.Brightness = std::min(board.Brightness, 0);
    double a = board.Brightness;
    while (board.Brightness > 0) {
        a -= step;
        board.Brightness = std::max(0, static_cast<int32_t>(a));
        PresentFrame();
    }
    Draw();
    GameDraw->Present();
    FlushInput();
}

// Brightness falls from 200 to 110 in ten frames, twice, then settles at the normal 100.
void TQenScene::Flash()
{
    auto& board = Screen();
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t i = 0; i < 10; ++i) {
            board.Brightness = 200 - 10 * i;
            PresentFrame();
        }
    board.Brightness = 100;
    Draw();
    GameDraw->Present();
    FlushInput();
}

void TQenScene::CrossFade()
{
    auto& screen = Screen();
    for (int32_t i = 0; i < kSteps; ++i) {
        if (CanDraw()) {
            // The weights add up to 257: step 0 gives 256 and 1, step 20 gives 128 and 129, step
            // 40 gives 0 and 257. A channel equal in both pictures keeps its value, as 257 * 31 >>
            // 8 is still 31.
            const uint32_t w = static_cast<uint32_t>(256 - static_cast<int32_t>(6.4 * i));
            const uint32_t v = 257 - w;
            for (int32_t y = 0; y < kHeight; ++y) {
                const uint16_t* o = OldBoard.ScanLine(y);
                const uint16_t* n = NewBoard.ScanLine(y);
                uint16_t* d = screen.ScanLine(y);
                for (int32_t x = 0; x < kWidth; ++x) {
                    const uint32_t r = (w * (o[x] >> 11) + v * (n[x] >> 11)) >> 8;
                    const uint32_t g = (w * ((o[x] >> 5) & 63) + v * ((n[x] >> 5) & 63)) >> 8;
                    const uint32_t b = (w * (o[x] & 31) + v * (n[x] & 31)) >> 8;
                    d[x] = static_cast<uint16_t>((std::min(r, 31u) << 11) | (std::min(g, 63u) << 5) | std::min(b, 31u));
                }
            }
            GameDraw->Present();
        }
        GameDraw->WaitFrame();
    }
    FlushInput();
}

// Fills squares of n pixels with one pixel from near their middle; the random p shifts the grid at
// each call, so the blocks jitter. With n 8 and p 7, columns 1 to 8 read source column 4, while
// column 0 would read -4 and is clamped to 0.
void TQenScene::DrawMosaic(const TTesselBoard& board, int32_t n)
{
    if (n < 1)
        n = 1;
    auto& screen = Screen();
    const int32_t p = Random(n) + n / 2;
    std::array<int32_t, kWidth> columns;
    for (int32_t x = 0; x < kWidth; ++x)
        columns[static_cast<size_t>(x)] = Clamp(n * ((p + x) / n) - n / 2, 0, kWidth - 1);
    for (int32_t y = 0; y < kHeight; ++y) {
        const uint16_t* from = board.ScanLine(Clamp(n * ((p + y) / n) - n / 2, 0, kHeight - 1));
        uint16_t* to = screen.ScanLine(y);
        for (int32_t x = 0; x < kWidth; ++x)
            to[x] = from[columns[static_cast<size_t>(x)]];
    }
}

// Shifts rows sideways by a sine that repeats every 32 rows, as 8 * 32 is 256. n sets both
// strength and phase, so a changing n makes the wave swell and travel at once.
void TQenScene::DrawWave(const TTesselBoard& board, int32_t n)
{
    auto& screen = Screen();
    for (int32_t y = 0; y < kHeight; ++y) {
        const int32_t s = static_cast<int32_t>(Sin256(static_cast<uint8_t>((16 * n + 8 * y) % 256)) * 2 * n);
        // Without this limit a shift beyond the width would make count negative, and as a size_t
        // enormous.
        const int32_t shift = Clamp(s, -kWidth, kWidth);
        const uint16_t* from = board.ScanLine(y);
        uint16_t* to = screen.ScanLine(y);
        const size_t count = static_cast<size_t>(kWidth - std::abs(shift));
        if (shift >= 0) {
            std::memcpy(to, from + shift, count * 2);
            std::fill(to + count, to + kWidth, uint16_t{0});
        } else {
            std::fill(to, to - shift, uint16_t{0});
            std::memcpy(to - shift, from, count * 2);
        }
    }
}

// Lists the 80 by 60 blocks of 4x4 pixels in the order they appear: type 1 scattered, type 2 from
// the top and type 3 from the bottom, both with a ragged edge. Only swaps are used, so no block is
// lost or doubled.
void TQenScene::MakeBlockOrder(int32_t type)
{
    for (int32_t p = 0; p < 4800; ++p)
        BlockOrder[static_cast<size_t>(p)] = static_cast<int16_t>(type == 3 ? 4799 - p : p);
    if (type == 1) {
        for (size_t p = 0; p < 4800; ++p)
            std::swap(BlockOrder[p], BlockOrder[static_cast<size_t>(Random(4800))]);
    } else {
        // The partner lies within 800 places, ten rows of blocks. The loop's bounds keep it inside
        // the list: the highest is 3999 - 800 + 1599 = 4798.
        for (int32_t p = 800; p < 4000; ++p)
            std::swap(BlockOrder[static_cast<size_t>(p)], BlockOrder[static_cast<size_t>(p - 800 + Random(1600))]);
    }
}

// The source rectangle stretched over the whole screen board by repeating pixels.
void TQenScene::StretchBoard(const TTesselBoard& source, int32_t left, int32_t top, int32_t width, int32_t height)
{
    // The zoom asks for an empty rectangle at the first step of a show and the last of an erase;
    // the screen then keeps its picture.
    if (width <= 0 || height <= 0)
        return;
    auto& screen = Screen();
    std::array<int32_t, kWidth> columns;
    for (int32_t x = 0; x < kWidth; ++x)
        columns[static_cast<size_t>(x)] = Clamp(left + x * width / kWidth, 0, kWidth - 1);
    for (int32_t y = 0; y < kHeight; ++y) {
        const uint16_t* from = source.ScanLine(Clamp(top + y * height / kHeight, 0, kHeight - 1));
        uint16_t* to = screen.ScanLine(y);
        for (int32_t x = 0; x < kWidth; ++x)
            to[x] = from[columns[static_cast<size_t>(x)]];
    }
}

// Builds step i from the snapshots and not from the step before, so RunTransition can skip steps
// when late.
void TQenScene::DrawTransitionStep(bool show, int32_t type, int32_t i)
{
    const TTesselBoard& o = OldBoard;
    const TTesselBoard& n = NewBoard;
    const TRect all{0, 0, kWidth, kHeight};
    switch (type) {
    case 9:
        Copy(o, 0, -6 * i, all);
        Copy(n, 0, kHeight - 6 * i, all);
        break;
    case 10:
        Copy(n, 0, 6 * i - kHeight, all);
        Copy(o, 0, 6 * i, all);
        break;
    case 11:
        Copy(o, -8 * i, 0, all);
        Copy(n, kWidth - 8 * i, 0, all);
        break;
    case 12:
        Copy(n, 8 * i - kWidth, 0, all);
        Copy(o, 8 * i, 0, all);
        break;
    case 13:
        // Erasing parts the old halves and fills the gap with the new picture, rows 90 to 149 at
        // step 10. Showing closes the new halves over the old picture.
        if (!show) {
            Copy(o, 0, -3 * i, {0, 0, 320, 120});
            Copy(o, 0, 120 + 3 * i, {0, 120, 320, 240});
            Copy(n, 0, 120 - 3 * i, {0, 120 - 3 * i, 320, 120 + 3 * i});
        } else {
            Copy(n, 0, 3 * i - 120, {0, 0, 320, 120});
            Copy(n, 0, 240 - 3 * i, {0, 120, 320, 240});
            Copy(o, 0, 3 * i, {0, 3 * i, 320, 240 - 3 * i});
        }
        break;
    case 14:
        if (!show) {
            Copy(o, -4 * i, 0, {0, 0, 160, 240});
            Copy(o, 160 + 4 * i, 0, {160, 0, 320, 240});
            Copy(n, 160 - 4 * i, 0, {160 - 4 * i, 0, 160 + 4 * i, 240});
        } else {
            Copy(n, 4 * i - 160, 0, {0, 0, 160, 240});
            Copy(n, 320 - 4 * i, 0, {160, 0, 320, 240});
            Copy(o, 4 * i, 0, {4 * i, 0, 320 - 4 * i, 240});
        }
        break;
    case 15: {
        const TRect quarters[4] = {{0, 0, 160, 120}, {160, 0, 320, 120}, {0, 120, 160, 240}, {160, 120, 320, 240}};
        if (!show) {
            Copy(n, 0, 0, all);
            const int32_t xs[4] = {-4 * i, 160 + 4 * i, -4 * i, 160 + 4 * i};
            const int32_t ys[4] = {-3 * i, -3 * i, 120 + 3 * i, 120 + 3 * i};
            for (int q = 0; q < 4; ++q)
                Copy(o, xs[q], ys[q], quarters[q]);
        } else {
            Copy(o, 0, 0, all);
            const int32_t xs[4] = {4 * i - 160, 320 - 4 * i, 4 * i - 160, 320 - 4 * i};
            const int32_t ys[4] = {3 * i - 120, 3 * i - 120, 240 - 3 * i, 240 - 3 * i};
            for (int q = 0; q < 4; ++q)
                Copy(n, xs[q], ys[q], quarters[q]);
        }
        break;
    }
    case 16: {
        int32_t cx = 160, cy = 120;
        if (GameSystem && GameSystem->SceneCode == scField && PartyScreenPosition)
            PartyScreenPosition(cx, cy);
        if (show) {
            // The centre of the source rectangle glides from the party to the middle of the screen
            // while the rectangle grows. With cx 40, X is 40 at step 0, 80 at step 20 and 160 at
            // step 40. Erasing follows the same path backwards.
            const int32_t X = (2 * (40 - i) * cx + 160 * i) / (80 - i);
            const int32_t Y = (2 * (40 - i) * (cy - 8) + 120 * i) / (80 - i);
            StretchBoard(n, Clamp(X - 4 * i, 0, 320 - 8 * i), Clamp(Y - 3 * i, 0, 240 - 6 * i), 8 * i, 6 * i);
        } else {
            const int32_t X = (2 * i * cx + 160 * (40 - i)) / (40 + i);
            const int32_t Y = (2 * i * (cy - 8) + 120 * (40 - i)) / (40 + i);
            StretchBoard(o, Clamp(X - (160 - 4 * i), 0, 8 * i), Clamp(Y - (120 - 3 * i), 0, 6 * i), 320 - 8 * i,
                         240 - 6 * i);
        }
        break;
    }
    case 17:
        if (show)
            DrawMosaic(n, 41 - i);
        else
            DrawMosaic(o, i + 1);
        break;
    case 18:
        if (show)
            DrawWave(n, 41 - i);
        else
            DrawWave(o, i + 1);
        break;
    default:
        break;
    }
}

void TQenScene::RunTransition(bool show, int32_t type)
{
    const TRect all{0, 0, kWidth, kHeight};
    if (type == 19) {
        Copy(NewBoard, 0, 0, all);
        GameDraw->Present();
        return;
    }
    // For a show the brightness decides: a lit screen cross-fades, one left dark by EraseScreen
    // fades in.
    if (type == 0) {
        if (!show)
            FadeOut(3);
        else if (Screen().Brightness >= 100)
            CrossFade();
        else
            FadeIn(3);
        return;
    }
    if (type >= 1 && type <= 3)
        MakeBlockOrder(type);
    const TTesselBoard& n = NewBoard;
    // Types 1 to 7 add blocks or strips to what the screen already holds, so they are copied even
    // at steps that are not presented; a skipped one would leave a hole.
    for (int32_t i = 0; i < kSteps; ++i) {
        switch (type) {
        case 1:
        case 2:
        case 3:
            // Forty steps of 120 blocks use up all 4800; step 40 would read past the end of
            // BlockOrder.
            if (i < 40)
                for (int32_t p = 120 * i; p < 120 * i + 120; ++p) {
                    const int32_t b = BlockOrder[static_cast<size_t>(p)];
                    const int32_t x = 4 * (b % 80), y = 4 * (b / 80);
                    Copy(n, x, y, {x, y, x + 4, y + 4});
                }
            break;
        case 4:
            for (int32_t k = 0; k < 60; ++k) {
                // Bands of 8 rows gain one row every five steps. The first band fills from row 7
                // up to 0 when showing and from 0 down to 7 when erasing.
                const int32_t y = show ? 8 * k + 7 - i / 5 : 8 * k + i / 5;
                Copy(n, 0, y, {0, y, kWidth, y + 1});
            }
            break;
        case 5:
            // Two combs pass each other: the downward strips cover rows 0 to 2 of each six, the
            // upward ones rows 3 to 5. Type 6 does the same with columns in groups of eight.
            Copy(n, 0, 6 * i, {0, 6 * i, kWidth, 6 * i + 3});
            Copy(n, 0, 237 - 6 * i, {0, 237 - 6 * i, kWidth, 240 - 6 * i});
            break;
        case 6:
            Copy(n, 8 * i, 0, {8 * i, 0, 8 * i + 4, kHeight});
            Copy(n, 316 - 8 * i, 0, {316 - 8 * i, 0, 320 - 8 * i, kHeight});
            break;
        case 7:
            Copy(n, 0, 3 * i, {0, 3 * i, kWidth, 3 * i + 3});
            Copy(n, 0, 240 - 3 * i, {0, 240 - 3 * i, kWidth, 243 - 3 * i});
            Copy(n, 4 * i, 0, {4 * i, 0, 4 * i + 4, kHeight});
            Copy(n, 320 - 4 * i, 0, {320 - 4 * i, 0, 324 - 4 * i, kHeight});
            break;
        case 8:
            Copy(n, 160 - 4 * i, 120 - 3 * i, {160 - 4 * i, 120 - 3 * i, 160 + 4 * i, 120 + 3 * i});
            break;
        default:
            break;
        }
        if (CanDraw()) {
            if (type >= 9 && type <= 18)
                DrawTransitionStep(show, type, i);
            GameDraw->Present();
        }
        GameDraw->WaitFrame();
    }
}

// The new picture is made by drawing it on the screen itself, so the old one is saved first and
// put back before the transition starts.
void TQenScene::ShowScreen(int32_t type)
{
    auto& screen = Screen();
    const TRect all{0, 0, kWidth, kHeight};
    // Type 0 needs the present brightness to choose its fade. The others do not change it and
    // would stay unseen at 0.
    if (type != 0)
        screen.Brightness = 100;
    OldBoard.CopyFromBoard(0, 0, screen, all);
    Draw();
    NewBoard.CopyFromBoard(0, 0, screen, all);
    screen.CopyFromBoard(0, 0, OldBoard, all);
    RunTransition(true, type);
    FlushInput();
}

// Goes from the freshly drawn scene to a cleared board. Brightness ends at 0 for all types, so
// what Draw puts on the board afterwards stays dark until something raises it.
void TQenScene::EraseScreen(int32_t type)
{
    auto& screen = Screen();
    Draw();
    OldBoard.CopyFromBoard(0, 0, screen, {0, 0, kWidth, kHeight});
    NewBoard.Clear();
    RunTransition(false, type);
    screen.Brightness = 0;
    Draw();
    FlushInput();
}
