// Installs the null platform over a fresh temporary folder for one test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/Folders.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/MessageBox.h"
#include "platform/NullHost.h"
#include "platform/Platform.h"

class NullPlatformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/slm_test_XXXXXX";
        // mkdtemp fills in the X's in place, so the pattern has to be a writable array; the unique
        // name keeps tests that run side by side apart.
        Root = mkdtemp(pattern);
        std::filesystem::create_directories(Root + "/game");
        ExePath = Root + "/game/SLM_RT";
        WriteFile(ExePath, "");
        platform::Install(platform::CreateNullPlatform(Root, ExePath));
        GameFolder = Root + "/game/";
    }
    void TearDown() override
    {
        platform::Uninstall();
        // This is a global, so the path would otherwise outlive the folder removed below.
        GameFolder.clear();
        std::filesystem::remove_all(Root);
    }

    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary, so the file is flushed and closed when this statement ends.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The casts are unchecked: they hold only while the platform installed by SetUp is in place.
    platform::TNullHost& Host() { return static_cast<platform::TNullHost&>(*platform::Services().Host); }
    platform::TNullInput& Input() { return static_cast<platform::TNullInput&>(*platform::Services().Input); }
    platform::TManualClock& Clock() { return static_cast<platform::TManualClock&>(*platform::Services().Clock); }
    platform::TRecordedMessageBoxes& Boxes()
    {
        return static_cast<platform::TRecordedMessageBoxes&>(*platform::Services().MessageBox);
    }

    std::string Root;
    std::string ExePath;
};
