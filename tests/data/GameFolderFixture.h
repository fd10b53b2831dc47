// A game folder for one test: the null platform over a fresh temporary folder, GameFolder
// pointing at it, and palette pictures written into its resource folders.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "data/Folders.h"
#include "data/Stream.h"
#include "graphics/TesselBitmap.h"
#include "graphics/TesselPng.h"
#include "platform/Files.h"
#include "platform/Platform.h"

class TGameFolder {
public:
    TGameFolder()
    {
        static std::atomic<int> serial{0};
        Root = (std::filesystem::temp_directory_path() /
                ("slm_game_" + std::to_string(::getpid()) + "_" + std::to_string(serial++)))
                   .string();
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root);
        platform::Install(platform::CreateNullPlatform(Root, Root + "/SLM_RT"));
        SavedFolder = GameFolder;
        GameFolder = Root + "/";
    }
    ~TGameFolder()
    {
        GameFolder = SavedFolder;
        platform::Uninstall();
        std::error_code ignored;
        std::filesystem::remove_all(Root, ignored);
    }
    TGameFolder(const TGameFolder&) = delete;
    TGameFolder& operator=(const TGameFolder&) = delete;

    // An 8-bit PNG of folder/name; pixel(x, y) gives each index. Every palette entry has
    // its own 16-bit colour, entry 0 black.
    void WritePicture(const std::string& folder, const std::string& name, int32_t width, int32_t height,
                      const std::function<uint8_t(int32_t, int32_t)>& pixel) const
    {
        TBitmap bitmap;
        bitmap.SetFormat(pf8bit, width, height);
        for (int32_t i = 0; i < 256; ++i)
            bitmap.Palette[static_cast<size_t>(i)] = {static_cast<uint8_t>((i & 31) << 3),
                                                      static_cast<uint8_t>((i >> 5) << 5), 0, 0};
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                bitmap.ScanLine(y)[x] = pixel(x, y);
        TMemoryStream stream;
        SavePngToStream(bitmap, stream);
        platform::CreateFolders(Root + "/" + folder);
        stream.SaveToFile(Root + "/" + folder + "/" + name + ".png");
    }

    std::string Root;

private:
    std::string SavedFolder;
};
