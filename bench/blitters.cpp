// The blitters on a full 320x240 sheet and on 16x16 and 8x8 cells, beside SDL's own blit
// of an 8-bit palette surface onto an RGB565 surface (plain and colour-keyed) and a
// memcpy of the whole board as the floor. Prints our time over SDL's at the end.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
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

void BM_Sdl(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const bool keyed = state.range(1) == Transparent;
    TScene s(size);
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, s.Sheet.Width, s.Sheet.Height, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, 320, 240, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = {s.Sheet.Palette[i].Red, s.Sheet.Palette[i].Green, s.Sheet.Palette[i].Blue, 255};
    SDL_SetPaletteColors(src->format->palette, colours, 0, 256);
    for (int y = 0; y < s.Sheet.Height; ++y)
        std::memcpy(static_cast<uint8_t*>(src->pixels) + y * src->pitch, s.Sheet.ScanLine(y), static_cast<size_t>(s.Sheet.Width));
    if (keyed)
        SDL_SetColorKey(src, SDL_TRUE, 0);
    SDL_Rect at{s.X(), s.Y(), 0, 0};
    for (auto _ : state) {
        SDL_Rect d = at;
        SDL_BlitSurface(src, nullptr, dst, &d);
        benchmark::DoNotOptimize(dst->pixels);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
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

// Keeps each benchmark's best processor time per iteration over its repetitions (the least
// disturbed by other work on the machine), so that the ratios can be printed at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration)
                continue;
            const std::string name = r.run_name.function_name + "/" + r.run_name.args;
            const double t = r.GetAdjustedCPUTime();
            const auto it = Times.find(name);
            if (it == Times.end() || t < it->second)
                Times[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nours / SDL_BlitSurface (1.0 or lower: at least as fast)\n");
    for (int size : {320, 16, 8})
        for (int kind : {Plain, Transparent}) {
            // Appended piece by piece: "/" + std::to_string(...) trips a false -Wrestrict in g++ 12 at -O3.
            std::string args = "/";
            args += std::to_string(size);
            args += "/";
            args += std::to_string(kind);
            const auto ours = reporter.Times.find("BM_Tessel" + args), sdl = reporter.Times.find("BM_Sdl" + args);
            if (ours != reporter.Times.end() && sdl != reporter.Times.end())
                std::printf("  %-12s %3dpx  %.2f\n", kind == Plain ? "plain" : "transparent", size,
                    ours->second / sdl->second);
        }
    benchmark::Shutdown();
    return 0;
}
