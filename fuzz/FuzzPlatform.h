// The null platform for fuzz targets that go on to play what they read: installed once in
// a temporary folder of its own, where each input is written as a file, with the links
// of the game-state tests.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/support/TestLinks.h"
#include "platform/Files.h"
#include "platform/Platform.h"

struct TFuzzPlatform {
    explicit TFuzzPlatform(const std::string& name)
    {
        Root = (std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))).string();
        platform::CreateFolders(Root);
        platform::Install(platform::CreateNullPlatform(Root, Root + "/SLM_RT"));
    }
    ~TFuzzPlatform()
    {
        platform::Uninstall();
        std::filesystem::remove_all(Root);
    }
    // The input as a file of the given name; its path.
    std::string Write(const std::string& fileName, const uint8_t* data, size_t size) const
    {
        const std::string path = Root + "/" + fileName;
        platform::WriteWholeFile(path, std::vector<uint8_t>(data, data + size));
        return path;
    }
    std::string Root;
    // The parts above the game state answer as a party standing on the ground would.
    TTestLinks Links;
};
