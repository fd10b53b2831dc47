// Ini files on arbitrary bytes: every key the reader finds reads as a string, an integer
// and a flag without fault; a key written reads back, and every other key keeps its value.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzPlatform.h"
#include "platform/SysUtils.h"
#include "platform/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TFuzzPlatform platform("slm_fuzz_ini");
    const std::string path = platform.Write("game.ini", data, size);
    const platform::TIniFile ini(path);
    // Section and key names to ask for: the fixed ones and whatever the lines name.
    std::vector<std::pair<std::string, std::string>> keys = {
        {"SLM_RT", "FullPackageFlag"}, {"SLM_RT", "GameTitle"}, {"Storyloom3", "CodePage"}};
    const std::string text(data, data + size);
    std::string section;
    for (size_t pos = 0; pos < text.size() && keys.size() < 64;) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line[0] == '[')
            section = line.substr(1, line.find(']') == std::string::npos ? std::string::npos : line.find(']') - 1);
        else if (line.find('=') != std::string::npos)
            keys.push_back({section, line.substr(0, line.find('='))});
    }
    std::vector<std::string> before;
    for (const auto& [s, k] : keys) {
        before.push_back(ini.ReadString(s, k, "\x01"));
        ini.ReadInteger(s, k, 0);
        ini.ReadBool(s, k, false);
    }
    platform::TIniFile written(path);
    try {
        written.WriteString("SLM_RT", "Fuzzed", "value");
    } catch (const Exception&) {
        return 0;
    }
    const platform::TIniFile again(path);
    if (again.ReadString("SLM_RT", "Fuzzed", "") != "value")
        std::abort();
    for (size_t i = 0; i < keys.size(); ++i) {
        const bool sameKey = keys[i].second.find_first_not_of(" \t") != std::string::npos &&
                             platform::TIniFile(path).ReadString(keys[i].first, keys[i].second, "\x02") == "value";
        if (!sameKey && again.ReadString(keys[i].first, keys[i].second, "\x01") != before[i])
            std::abort();
    }
    return 0;
}
