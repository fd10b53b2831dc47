// Pictures as the game loads them: the reader chosen by the file's first bytes, then the
// picture copied into a sheet from an origin. Any input loads or raises one of the
// readers' exceptions, and the sheet keeps its size.
// Input: two bytes of origin (x, y in 8-pixel steps), then the file.
#include <cstdint>
#include <cstdlib>

#include "FuzzPlatform.h"
#include "platform/SysUtils.h"
#include "graphics/TesselSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TFuzzPlatform platform("slm_fuzz_picture");
    if (size < 2)
        return 0;
    const std::string path = platform.Write("Picture.png", data + 2, size - 2);
    TTesselSheet sheet;
    sheet.SetSize(48, 32);
    try {
        sheet.LoadFromFileAt(path, 8 * (data[0] % 16), 8 * (data[1] % 16), true);
    } catch (const Exception&) {
    }
    if (sheet.Width != 48 || sheet.Height != 32)
        std::abort();
    return 0;
}
