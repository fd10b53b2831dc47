// Writes the demo game folder with the project's own writers.
//   make_demo <folder>
#include <cstdio>
#include <string>
#include <vector>

#include "DemoDataBase.h"
#include "DemoMap.h"
#include "DemoPictures.h"
#include "data/SysUtils.h"
#include "platform/Files.h"

static void WriteText(const std::string& path, const std::string& text)
{
    platform::WriteWholeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    try {
        if (!platform::CreateFolders(folder))
            throw Exception("cannot create " + folder);
        // The game needs no shared package; the title is in code page 1252.
        WriteText(folder + "/SLM_RT.ini", "[SLM_RT]\r\nFullPackageFlag=1\r\nGameTitle=Demo\r\n");
        WriteDemoDataBase(folder + "/");
        WriteDemoPictures(folder + "/");
        WriteDemoMaps(folder + "/");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_demo: %s\n", e.what());
        return 1;
    }
    return 0;
}
