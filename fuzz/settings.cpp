// The settings file on arbitrary bytes: both values read without fault, and a package
// folder written reads back while the code page keeps its value.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzPlatform.h"
#include "platform/SysUtils.h"
#include "platform/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TFuzzPlatform platform("slm_fuzz_settings");
    platform.Write("Storyloom3.ini", data, size);
    platform::TSettingsStore settings(platform.Root);
    const std::string codePage = settings.ReadString("CodePage");
    settings.ReadString("RuntimePackagePath");
    settings.WriteString("RuntimePackagePath", "/fuzz/package");
    if (size <= platform::filecap::Ini) {
        if (settings.ReadString("RuntimePackagePath") != "/fuzz/package" || settings.ReadString("CodePage") != codePage)
            std::abort();
    }
    return 0;
}
