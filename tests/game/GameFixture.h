// The null platform with the audio facade open, a fresh database and a system state, for
// the game-state tests; helpers write the game's music, sounds and pictures.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../support/GameFiles.h"
#include "../support/NullPlatform.h"
#include "../support/TestLinks.h"
#include "audio/AudioWriters.h"
#include "audio/Melisma.h"
#include "data/QD_DataBase.h"
#include "data/Stream.h"
#include "game/QGD_System.h"
#include "graphics/TesselBitmap.h"
#include "graphics/TesselPng.h"
#include "platform/Audio.h"
#include "platform/Files.h"

class GameFixture : public NullPlatformTest {
protected:
    void SetUp() override
    {
        NullPlatformTest::SetUp();
        ASSERT_EQ(MelismaCreate(), -1);
        ASSERT_EQ(MelismaOpenWave(), -1);
        Data = std::make_unique<TQenDataBase>();
        System = std::make_unique<TQengSystem>();
        GameSystem = System.get();
    }
    void TearDown() override
    {
        GameSystem = nullptr;
        System.reset();
        Data.reset();
        MelismaFree();
        NullPlatformTest::TearDown();
    }

    platform::TNullAudioDevice& Device()
    {
        return static_cast<platform::TNullAudioDevice&>(*platform::Services().Audio);
    }
    size_t Count(platform::TAudioRequest::TKind kind) const
    {
        auto& requests = static_cast<platform::TNullAudioDevice&>(*platform::Services().Audio).Requests;
        size_t n = 0;
        for (const auto& r : requests)
            n += r.Kind == kind;
        return n;
    }
    // The game folder's path of a short wave file, written with its own bytes.
    std::string WriteWave(const std::string& relative, uint8_t seed = 0x90)
    {
        const std::string path = GameFolder + relative;
        WriteBytes(path, MakeWaveFile(1, 11025, 8, std::vector<uint8_t>(1024, seed)));
        return path;
    }
    // An 8-bit picture whose pixel at (x, y) is pixel(x, y).
    template <class F>
    void WritePicture(const std::string& relative, int32_t width, int32_t height, F&& pixel)
    {
        ::WritePicture(GameFolder + relative, width, height, pixel);
    }
    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        platform::WriteWholeFile(path, bytes);
    }

    std::unique_ptr<TQenDataBase> Data;
    std::unique_ptr<TQengSystem> System;
    TTestLinks Links;
};
