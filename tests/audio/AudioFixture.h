// The null platform for audio tests: a temporary folder, the memory sound device with its
// request log, the recording MIDI output and timers moved by hand.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Platform.h"

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Root = std::filesystem::temp_directory_path() /
               ("slm_audio_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root);
        platform::Install(platform::CreateNullPlatform(Root.string(), (Root / "SLM_RT").string()));
    }
    void TearDown() override
    {
        platform::Uninstall();
        std::filesystem::remove_all(Root);
    }

    platform::TNullAudioDevice& Device()
    {
        return static_cast<platform::TNullAudioDevice&>(*platform::Services().Audio);
    }
    platform::TRecordingMidi& Midi() { return static_cast<platform::TRecordingMidi&>(*platform::Services().Midi); }
    platform::TManualTimers& Timers() { return static_cast<platform::TManualTimers&>(*platform::Services().Timers); }
    uint32_t Now() { return platform::Services().Clock->TimeMs(); }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = (Root / name).string();
        platform::WriteWholeFile(path, bytes);
        return path;
    }
    static std::string Fixture(const std::string& name)
    {
        return std::string(SLM_SOURCE_DIR) + "/tests/fixtures/audio/" + name;
    }

    std::filesystem::path Root;
};
