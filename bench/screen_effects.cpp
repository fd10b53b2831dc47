// One frame of each kind of weather at its strongest (update and draw on a 320x240
// board), and one frame of a full-screen panorama drawn in 16x16 cells.
#include <benchmark/benchmark.h>

#include "game/QGD_Panorama.h"
#include "game/QGD_Screen.h"
#include "graphics/TesselBoard.h"

namespace {

void WeatherFrame(benchmark::State& state)
{
    TQengScreen screen;
    screen.SetWeather(static_cast<int32_t>(state.range(0)), 2);
    screen.TintScreen(80, 90, 100, 70, 0);
    TTesselBoard board;
    board.SetSize(320, 240);
    for (int i = 0; i < 200; ++i)
        screen.Update();
    for (auto _ : state) {
        screen.Update();
        screen.DrawWeather(board);
        benchmark::DoNotOptimize(board.Bits());
    }
}
BENCHMARK(WeatherFrame)->Arg(1)->Arg(2)->Arg(3)->Arg(4);

void PanoramaFrame(benchmark::State& state)
{
    TQengPanorama panorama;
    panorama.SetParameters("", true, true, true, true, true, false, false, false, false, 3, 2, 20, 15);
    panorama.LoadImage();
    TTesselBoard board;
    board.SetSize(320, 240);
    for (auto _ : state) {
        panorama.UpdateAutoScroll();
        for (int32_t y = 0; y < 240; y += 16)
            for (int32_t x = 0; x < 320; x += 16)
                panorama.DrawCell(board, x, y, 0, 0);
        benchmark::DoNotOptimize(board.Bits());
    }
}
BENCHMARK(PanoramaFrame);

}  // namespace
BENCHMARK_MAIN();
