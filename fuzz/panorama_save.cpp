// The panorama's save record on arbitrary bytes: it reads or raises, writes out what reads
// back to the same bytes, and then scrolls and draws safely.
// Input: one byte of settings (loops, auto-scroll, speeds), then the record's bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "FuzzPlatform.h"
#include "platform/SysUtils.h"
#include "RoundTrip.h"
#include "data/Folders.h"
#include "game/QGD_Panorama.h"
#include "graphics/TesselBitmap.h"
#include "graphics/TesselBoard.h"
#include "graphics/TesselPng.h"

namespace {

struct TState {
    TFuzzPlatform Platform{"slm_fuzz_panorama"};
    TTesselBoard Board;
    TState()
    {
        GameFolder = Platform.Root + "/";
        Board.SetSize(320, 240);
        // A small panorama picture in the game folder.
        TBitmap bitmap;
        bitmap.SetFormat(pf8bit, 40, 24);
        for (size_t i = 0; i < bitmap.Pixels.size(); ++i)
            bitmap.Pixels[i] = static_cast<uint8_t>(i % 7);
        TMemoryStream png;
        SavePngToStream(bitmap, png);
        platform::CreateFolders(Platform.Root + "/Panorama");
        platform::WriteWholeFile(Platform.Root + "/Panorama/Sky.png", png.Vector());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static auto state = std::make_unique<TState>();
    if (size < 1)
        return 0;
    const uint8_t f = data[0];
    TQengPanorama panorama;
    panorama.SetParameters("Sky", true, f & 1, f & 2, f & 4, f & 8, f & 16, f & 32, f & 64, f & 128,
                           (f % 17) - 8, (f / 17 % 17) - 8, 20 + f, 15 + f / 2);
    TMemoryStream stream(data + 1, size - 1);
    try {
        panorama.LoadFromStream(stream);
    } catch (const Exception&) {
        return 0;
    }
    CheckRoundTrip(panorama);
    for (int i = 0; i < 40; ++i) {
        panorama.UpdateAutoScroll();
        panorama.FollowScrollLeft(i * 37);
        panorama.FollowScrollDown(i * 53);
        panorama.UpdateProportionalOffset();
        panorama.DrawCell(state->Board, i % 20, i % 15, i % 3 - 1, i % 5 - 2);
    }
    return 0;
}
