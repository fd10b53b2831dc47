// Game texts from the database go through the text renderer as they are: any bytes, at any
// place and colour, under either code page, with the real fonts, must stay inside the sheet.
// Input: x, y (signed bytes, times 2), colour, flags (bit 0: code page 932, bit 1: font 1,
// bit 2: a small sheet), then the text.
#include <cstdint>
#include <filesystem>
#include <string>

#include "graphics/GR_System.h"
#include "platform/Platform.h"

namespace {

TQenSystemGraphic& Graphic()
{
    static TQenSystemGraphic* graphic = [] {
        const auto root = std::filesystem::temp_directory_path() / "slm_fuzz_text";
        std::filesystem::create_directories(root);
        auto services = platform::CreateNullPlatform(root.string(), (root / "SLM_RT").string());
        services->Glyphs = platform::CreateFreeTypeGlyphs();
        platform::Install(std::move(services));
        auto* g = new TQenSystemGraphic();
        for (size_t i = 0; i < g->SystemSheet.Pixels.size(); ++i)
            g->SystemSheet.Pixels[i] = static_cast<uint8_t>(i * 7);
        return g;
    }();
    return *graphic;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    auto& graphic = Graphic();
    graphic.CodePage = data[3] & 1 ? 932 : 1252;
    graphic.SetFont(data[3] & 2 ? 1 : 0);
    TTesselSheet sheet;
    if (data[3] & 4)
        sheet.SetSize(13, 7);
    else
        sheet.SetSize(96, 32);
    const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
    graphic.DrawText(sheet, static_cast<int8_t>(data[0]) * 2, static_cast<int8_t>(data[1]) * 2, text,
                     static_cast<int8_t>(data[2]));
    return 0;
}
