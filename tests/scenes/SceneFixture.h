// A running display component, input object and system state on the null platform, for
// the scene and window tests.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "../support/NullPlatform.h"
#include "../support/TestDisplay.h"
#include "audio/AudioWriters.h"
#include "game/QGD_System.h"
#include "platform/Audio.h"
#include "platform/Files.h"
#include "scenes/FormQenGameMain.h"
#include "scenes/QS_Scene.h"

class SceneFixture : public NullPlatformTest, protected TTestDisplay {
protected:
    // The game's input object, not the null platform's devices.
    using TTestDisplay::Input;

    void SetUp() override
    {
        NullPlatformTest::SetUp();
        StartDisplay();
        System = std::make_unique<TQengSystem>();
        GameSystem = System.get();
    }
    void TearDown() override
    {
        GameSystem = nullptr;
        System.reset();
        StopDisplay();
        NullPlatformTest::TearDown();
    }
    void StartCounting()
    {
        TTestDisplay::StartCounting();
        Presents0 = Host().Presents;
    }
    int Presents() { return Host().Presents - Presents0; }
    // One frame of the scene with the keys held, released afterwards.
    void SceneFrame(TQenScene& scene, std::initializer_list<uint32_t> keys)
    {
        for (uint32_t key : keys)
            Host().SetKey(key, true);
        GameInput->Update();
        scene.Update();
        for (uint32_t key : keys)
            Host().SetKey(key, false);
        GameInput->Update();
    }
    // Sounds started on the null device.
    size_t Plays() const
    {
        size_t n = 0;
        for (const auto& r : static_cast<platform::TNullAudioDevice&>(*platform::Services().Audio).Requests)
            n += r.Kind == platform::TAudioRequest::Play;
        return n;
    }
    // A short wave file "Sound/<name>.wav" in the game folder.
    void WriteWave(const std::string& name)
    {
        const std::string path = GameFolder + "Sound/" + name + ".wav";
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        platform::WriteWholeFile(path, MakeWaveFile(1, 11025, 8, std::vector<uint8_t>(512, 0x90)));
    }

    std::unique_ptr<TQengSystem> System;
    int Presents0 = 0;
};
