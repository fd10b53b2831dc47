// The player: takes its game folder from its own executable's folder.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "scenes/FormQenGameMain.h"

int main(int argc, char** argv)
{
    platform::Install(platform::CreateSdlPlatform(argc > 0 ? argv[0] : nullptr));
    std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int code = RunProgram(std::move(words));
    platform::Uninstall();
    return code;
}
