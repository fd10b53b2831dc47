// The blitters on a full 320x240 sheet and on 16x16 and 8x8 cells, beside SDL's own blit
// of an 8-bit palette surface onto an RGB565 surface (plain and colour-keyed) and a
// memcpy of the whole board as the floor. At the end, ours and SDL's are timed again
// interleaved (ours, SDL's, ours, ...) in short rounds, so that both see the same machine,
// and our time over SDL's is printed for each size.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/TesselBoard.h"
#include "graphics/TesselSheet.h"

namespace {

struct TScene {
    TTesselBoard Board;
    TTesselSheet Sheet;
    explicit TScene(int size)
    {
        Board.SetSize(320, 240);
        const int w = size, h = size == 320 ? 240 : size;
        Sheet.SetSize(w, h);
        // Like a character set: cells of 16x16 (or the whole 8x8 cell), each a round
        // shape of many colours on index 0.
        const int cell = std::min(size, 16), r = cell / 2;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int dx = x % cell - r, dy = y % cell - r;
                const bool inside = dx * dx + dy * dy < r * r;
                Sheet.ScanLine(y)[x] = static_cast<uint8_t>(inside ? 1 + (x * 7 + y * 13) % 255 : 0);
            }
        for (int i = 0; i < 256; ++i)
            Sheet.SetPaletteEntry(i, static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3));
        Sheet.RebuildPalette();
    }
    int X() const { return Sheet.Width == 320 ? 0 : 100; }
    int Y() const { return Sheet.Width == 320 ? 0 : 100; }
};

enum TKind { Plain, Transparent, Translucent, Stretch, Zoom, Rotate, Wave };

void BM_Tessel(benchmark::State& state)
{
    TScene s(static_cast<int>(state.range(0)));
    const TKind kind = static_cast<TKind>(state.range(1));
    TTesselSheet& sheet = s.Sheet;
    sheet.Transparent = kind != Plain;
    sheet.Opacity = kind == Translucent ? 128 : 255;
    const TRect all = sheet.BoundsRect();
    const int w = sheet.Width, h = sheet.Height, cx = s.X() + w / 2, cy = s.Y() + h / 2;
    for (auto _ : state) {
        switch (kind) {
            case Plain:
            case Transparent:
            case Translucent: s.Board.Draw(s.X(), s.Y(), sheet, all); break;
            case Stretch: s.Board.StretchDraw({s.X(), s.Y(), s.X() + 2 * w, s.Y() + 2 * h}, sheet, all); break;
            case Zoom: s.Board.ZoomDraw(cx, cy, sheet, all, w / 2, h / 2, 1.5); break;
            case Rotate: s.Board.RotateDraw(cx, cy, sheet, all, w / 2, h / 2, 32, 1.0); break;
            case Wave: s.Board.WaveDraw(cx, cy, sheet, all, w / 2, h / 2, 8, 32, 5, 1.0); break;
        }
        benchmark::DoNotOptimize(s.Board.Bits());
        benchmark::ClobberMemory();
    }
}

// SDL's surfaces holding the scene's sheet and board.
struct TSdlScene {
    TScene Scene;
    SDL_Surface* Src = nullptr;
    SDL_Surface* Dst = nullptr;
    TSdlScene(int size, bool keyed) : Scene(size)
    {
        Src = SDL_CreateRGBSurfaceWithFormat(0, Scene.Sheet.Width, Scene.Sheet.Height, 8, SDL_PIXELFORMAT_INDEX8);
        Dst = SDL_CreateRGBSurfaceWithFormat(0, 320, 240, 16, SDL_PIXELFORMAT_RGB565);
        SDL_Color colours[256];
        for (int i = 0; i < 256; ++i)
            colours[i] = {Scene.Sheet.Palette[i].Red, Scene.Sheet.Palette[i].Green, Scene.Sheet.Palette[i].Blue, 255};
        SDL_SetPaletteColors(Src->format->palette, colours, 0, 256);
        for (int y = 0; y < Scene.Sheet.Height; ++y)
            std::memcpy(static_cast<uint8_t*>(Src->pixels) + y * Src->pitch, Scene.Sheet.ScanLine(y),
                static_cast<size_t>(Scene.Sheet.Width));
        if (keyed)
            SDL_SetColorKey(Src, SDL_TRUE, 0);
    }
    ~TSdlScene()
    {
        SDL_FreeSurface(Src);
        SDL_FreeSurface(Dst);
    }
    void Blit()
    {
        SDL_Rect d{Scene.X(), Scene.Y(), 0, 0};
        SDL_BlitSurface(Src, nullptr, Dst, &d);
        benchmark::DoNotOptimize(Dst->pixels);
        benchmark::ClobberMemory();
    }
};

void BM_Sdl(benchmark::State& state)
{
    TSdlScene s(static_cast<int>(state.range(0)), state.range(1) == Transparent);
    for (auto _ : state)
        s.Blit();
}

// Ours over SDL's for one size and kind, timed in turns: rounds of a few blits each, ours
// then SDL's, and the best round of each kept (the least disturbed by the machine's other
// work).
double InterleavedRatio(int size, TKind kind)
{
    using Clock = std::chrono::steady_clock;
    TScene ours(size);
    ours.Sheet.Transparent = kind == Transparent;
    TSdlScene sdl(size, kind == Transparent);
    const TRect all = ours.Sheet.BoundsRect();
    const int reps = size == 320 ? 4 : 200;
    auto time = [&](auto&& fn) {
        const auto t0 = Clock::now();
        for (int i = 0; i < reps; ++i)
            fn();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    double a = 1e30, b = 1e30;
    for (int round = 0; round < 3000; ++round) {
        a = std::min(a, time([&] {
            ours.Board.Draw(ours.X(), ours.Y(), ours.Sheet, all);
            benchmark::DoNotOptimize(ours.Board.Bits());
            benchmark::ClobberMemory();
        }));
        b = std::min(b, time([&] { sdl.Blit(); }));
    }
    return a / b;
}

void BM_BoardMemcpy(benchmark::State& state)
{
    std::vector<uint16_t> a(320 * 240, 1), b(320 * 240);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), 320 * 240 * 2);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}

void BM_PaletteRebuild(benchmark::State& state)
{
    TScene s(16);
    int level = 0;
    for (auto _ : state) {
        s.Sheet.Control1->SetAll(120, 80, 100, 60, 31, 10, 0, level, true);
        level = (level + 1) % 33;
        benchmark::DoNotOptimize(s.Sheet.Palette16.data());
    }
}

void Sizes(benchmark::internal::Benchmark* b, std::initializer_list<TKind> kinds)
{
    for (int size : {320, 16, 8})
        for (TKind k : kinds)
            b->Args({size, k});
}

BENCHMARK(BM_Tessel)->Apply([](auto* b) { Sizes(b, {Plain, Transparent, Translucent, Stretch, Zoom, Rotate, Wave}); });
BENCHMARK(BM_Sdl)->Apply([](auto* b) { Sizes(b, {Plain, Transparent}); });
BENCHMARK(BM_BoardMemcpy);
BENCHMARK(BM_PaletteRebuild);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nours / SDL_BlitSurface, interleaved (1.0 or lower: at least as fast)\n");
    for (int size : {320, 16, 8})
        for (TKind kind : {Plain, Transparent})
            std::printf("  %-12s %3dpx  %.2f\n", kind == Plain ? "plain" : "transparent", size,
                InterleavedRatio(size, kind));
    benchmark::Shutdown();
    return 0;
}
