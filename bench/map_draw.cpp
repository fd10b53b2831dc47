// A field frame's tile drawing: both layers of 21x16 cells with water, animated tiles and
// autotiles as 8x8 quadrants, beside the plain 320x240 sheet blit it is measured against;
// and one character frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <algorithm>

#include "data/QD_Map.h"
#include "graphics/GR_CharSet.h"
#include "graphics/GR_ChipSet.h"
#include "graphics/TesselBoard.h"
#include "graphics/TesselSheet.h"

namespace {

constexpr int32_t Cols = 21, Rows = 16;

// A chip set with no empty tile, so that nothing is skipped.
void FillSheet(TTesselSheet& sheet)
{
    for (int32_t y = 0; y < sheet.Height; ++y)
        for (int32_t x = 0; x < sheet.Width; ++x)
            sheet.ScanLine(y)[x] = static_cast<uint8_t>(1 + (x * 7 + y * 13) % 255);
    for (int32_t i = 0; i < 256; ++i)
        sheet.SetPaletteEntry(i, i, 255 - i, (i * 3) & 255);
    sheet.RebuildPalette();
}

struct Scene {
    explicit Scene(bool transparent = true, bool holes = false) : Map(1)
    {
        Chips.Sheet->SetSize(480, 256);
        FillSheet(*Chips.Sheet);
        // The worst case of a real chip set: a hole in every upper tile, so that the whole
        // upper layer takes the transparent blit.
        if (holes)
            for (int32_t y = 128; y < 256; y += 16)
                for (int32_t x = 288; x < 480; x += 16)
                    Chips.Sheet->ScanLine(y + 3)[x + 3] = 0;
        Chips.BuildTables();
        Chips.SetTransparent(transparent);
        Map.LowerLayer->SetSize(Cols, Rows);
        Map.UpperLayer->SetSize(Cols, Rows);
        // Shaped water, deep corners, animated tiles, autotiles and plain tiles in a mix.
        for (int32_t y = 0; y < Rows; ++y)
            for (int32_t x = 0; x < Cols; ++x) {
                const int32_t k = (x + 3 * y) % 6;
                const uint16_t lower = k == 0 ? 16 + 50 * (x % 4) : k == 1 ? 1046 : k == 2 ? 3050 : k == 3 ? 4000 + (x * 5 + y) % 47 : 5000 + (x * y) % 144;
                Map.LowerLayer->SetTile(x, y, lower);
                Map.UpperLayer->SetTile(x, y, (x + y) % 3 == 0 ? 10000 + (x + y) % 144 : 10000);
            }
        Board.SetSize(320, 240);
        Full.SetSize(320, 240);
        FillSheet(Full);
    }
    void DrawMap(int32_t counter)
    {
        for (TQenMapLayer* layer : {Map.LowerLayer.get(), Map.UpperLayer.get()})
            for (int32_t y = 0; y < Rows; ++y)
                Chips.DrawTileRow(Board, -8, y * 16 - 8, &layer->Tiles[static_cast<size_t>(y * Cols)], Cols, counter);
    }
    void Blit() { Board.Draw(0, 0, Full, TRect{0, 0, 320, 240}); }

    TQenMap Map;
    TQenChipSetGraphic Chips;
    TTesselBoard Board;
    TTesselSheet Full;
};

void BM_FullSheetBlit(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        scene.Blit();
        benchmark::DoNotOptimize(scene.Board.Bits());
    }
}
BENCHMARK(BM_FullSheetBlit);

// Argument 1: the chip set drawn transparent (index 0 skipped), 0: opaque, 2: transparent
// with a hole in every upper tile.
void BM_MapDraw(benchmark::State& state)
{
    Scene scene(state.range(0) != 0, state.range(0) == 2);
    int32_t counter = 0;
    for (auto _ : state) {
        scene.DrawMap(counter++);
        benchmark::DoNotOptimize(scene.Board.Bits());
    }
    // The reference measured in the same run, interleaved with the map draw in short
    // rounds: the best round of each, so that the other work of a shared machine, which
    // hits most long rounds, does not count.
    using Clock = std::chrono::steady_clock;
    constexpr int Reps = 5;
    auto time = [&](auto&& fn) {
        const auto t0 = Clock::now();
        for (int i = 0; i < Reps; ++i) {
            fn(i);
            benchmark::DoNotOptimize(scene.Board.Bits());
        }
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    double plain = 1e30, alike = 1e30, draw = 1e30;
    for (int round = 0; round < 2000; ++round) {
        scene.Full.Transparent = false;
        plain = std::min(plain, time([&](int) { scene.Blit(); }));
        // The same blit with the chip set's transparency: the floor of each layer.
        scene.Full.Transparent = scene.Chips.Sheet->Transparent;
        alike = std::min(alike, time([&](int) { scene.Blit(); }));
        draw = std::min(draw, time([&](int i) { scene.DrawMap(round * Reps + i); }));
    }
    state.counters["ratio_to_blit"] = draw / plain;
    state.counters["ratio_to_alike_blit"] = draw / alike;
}
BENCHMARK(BM_MapDraw)->Arg(0)->Arg(1)->Arg(2);

void BM_CharFrame(benchmark::State& state)
{
    TQenCharSetGraphic chars;
    chars.Acquire("");
    FillSheet(chars.GetSheet(0));
    chars.Transparent = true;
    TTesselBoard board;
    board.SetSize(320, 240);
    int32_t i = 0;
    for (auto _ : state) {
        chars.DrawFrame(board, 160, 120, 0, i % 8, i % 4, i % 4, i % 3);
        ++i;
        benchmark::DoNotOptimize(board.Bits());
    }
}
BENCHMARK(BM_CharFrame);

}  // namespace

BENCHMARK_MAIN();
