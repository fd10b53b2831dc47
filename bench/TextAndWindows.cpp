// Text, windows and transitions per frame, on the null platform with the real fonts.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "game/QGD_System.h"
#include "graphics/GR_System.h"
#include "graphics/MultiInput.h"
#include "graphics/TesselDraw.h"
#include "platform/Platform.h"
#include "scenes/FormQenGameMain.h"
#include "scenes/QS_Scene.h"
#include "scenes/QS_Window.h"

namespace {

// Sets up the globals the text, window and mosaic timings run on: the constructor installs a null
// platform with FreeType glyphs, then points GameDraw, GameInput, GameSystem and SystemGraphic at
// objects the struct owns. World() builds it on first use, and each benchmark calls it before its
// timed loop, so they share one system graphic and one platform.
struct TWorld {
    TWorld()
    {
        const auto root = std::filesystem::temp_directory_path() / "slm_bench_text";
        std::filesystem::create_directories(root);
        auto services = platform::CreateNullPlatform(root.string(), (root / "SLM_RT").string());
        services->Glyphs = platform::CreateFreeTypeGlyphs();
        // The glyph source is set before this line because the move leaves the local pointer
        // empty.
        platform::Install(std::move(services));
        Draw = std::make_unique<TTesselDraw>();
        GameDraw = Draw.get();
        Input = std::make_unique<TMultiInput>();
        GameInput = Input.get();
        System = std::make_unique<TQengSystem>();  // asks the platform for the code page
        GameSystem = System.get();
        Graphic = std::make_unique<TQenSystemGraphic>();
        // Values run from 1 to 200 and repeat (pixel 199 gets 200, pixel 200 gets 1 again), so
        // index 0 never occurs in the sheet.
        for (size_t i = 0; i < Graphic->SystemSheet.Pixels.size(); ++i)
            Graphic->SystemSheet.Pixels[i] = static_cast<uint8_t>(1 + i % 200);
        Graphic->SystemSheet.RebuildPalette();
        SystemGraphic = Graphic.get();
    }
    std::unique_ptr<TTesselDraw> Draw;
    std::unique_ptr<TMultiInput> Input;
    std::unique_ptr<TQengSystem> System;
    std::unique_ptr<TQenSystemGraphic> Graphic;
};

TWorld& World()
{
    static TWorld world;
    return world;
}

void BM_DrawTextLine(benchmark::State& state)
{
    auto& graphic = *World().Graphic;
    TTesselSheet sheet;
    sheet.SetSize(320, 32);
    const std::string line = "The quick brown fox jumps over $A the lazy dog 0123";
    for (auto _ : state) {
        graphic.DrawText(sheet, 4, 4, line, 0);
        benchmark::DoNotOptimize(sheet.Pixels.data());
    }
    // Items are bytes of the string, 51 per pass, with $A counted as two.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_DrawTextLine);

void BM_WindowFrame(benchmark::State& state)
{
    // Called for its side effect: the globals must be set before the window is built.
    World();
    TQenWindow window;
    window.Setup(0, 0, 160, 128, false);
    window.ItemCount = 20;
    window.Refresh();
    window.SetActive(true);
    for (auto _ : state) {
        window.Update();
        window.Draw();
    }
}
BENCHMARK(BM_WindowFrame);

void BM_MosaicStep(benchmark::State& state)
{
    World();
    TQenScene scene;
    for (auto _ : state)
        scene.DrawMosaic(scene.OldBoard, 8);
}
BENCHMARK(BM_MosaicStep);

}  // namespace

BENCHMARK_MAIN();
