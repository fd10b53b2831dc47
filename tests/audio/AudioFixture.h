// The null platform for audio tests: a temporary folder, the memory sound device with its
// request log, the recording MIDI output and timers moved by hand.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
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

// The starts of the clicks in interleaved stereo: the first loud sample after 40 ms of quiet.
inline std::vector<size_t> ClickOnsets(const std::vector<int16_t>& stereo)
{
    std::vector<size_t> onsets;
    size_t quiet = 0;
    for (size_t i = 0; i < stereo.size() / 2; ++i) {
        const int level = std::abs(int(stereo[2 * i]));
        if (level > 200 && quiet >= 44100 / 25)
            onsets.push_back(i);
        quiet = level > 200 ? 0 : quiet + 1;
    }
    return onsets;
}
