#include <unistd.h>

// Installs the null platform over a fresh temporary folder for one test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/NullHost.h"
#include "platform/Platform.h"

class NullPlatformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Root = std::filesystem::temp_directory_path() /
               ("slm_test_" + std::to_string(::getpid()) + "_" +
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
    platform::TNullHost& Host() { return static_cast<platform::TNullHost&>(*platform::Services().Host); }
    platform::TNullInput& Input() { return static_cast<platform::TNullInput&>(*platform::Services().Input); }

    std::filesystem::path Root;
};
