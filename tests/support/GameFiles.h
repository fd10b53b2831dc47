// Game files for whole-program tests, written with our own writers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "data/QD_DataBase.h"
#include "data/QD_MapTree.h"
#include "data/Stream.h"
#include "graphics/TesselBitmap.h"
#include "graphics/TesselPng.h"
#include "platform/Files.h"

// An 8-bit PNG picture at path whose pixel at (x, y) is pixel(x, y); palette entry i is
// red i.
template <class F>
void WritePicture(const std::string& path, int32_t width, int32_t height, F&& pixel)
{
    TBitmap bitmap;
    bitmap.SetFormat(pf8bit, width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            bitmap.Pixels[static_cast<size_t>(y * width + x)] = pixel(x, y);
    for (int i = 0; i < 256; ++i)
        bitmap.Palette[i] = {static_cast<uint8_t>(i), 0, 0, 0};
    TMemoryStream stream;
    SavePngToStream(bitmap, stream);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    platform::WriteWholeFile(path, stream.Vector());
}

// A database of fresh tables at path.
inline void WriteFreshDataBase(const std::string& path)
{
    TQenDataBase fresh;
    TMemoryStream bytes;
    fresh.SaveToStream(bytes);
    bytes.SaveToFile(path);
}

// A map tree with no maps at path.
inline void WriteFreshMapTree(const std::string& path)
{
    TQenMapTree tree;
    tree.SaveToFile(path);
}

// The files every game folder holds: a fresh database and an empty map tree.
inline void WriteFreshGameFiles(const std::string& folder)
{
    WriteFreshDataBase(folder + "SLM_RT.qdb");
    WriteFreshMapTree(folder + "SLM_RT.qmt");
}
