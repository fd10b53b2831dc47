#include "platform/Files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "../support/NullPlatform.h"
#include "platform/SysUtils.h"

namespace {

using FilesTest = NullPlatformTest;

// A write that fails at byte k (a full disk) leaves the earlier file whole and no
// temporary file beside it; one that takes a few bytes a call still writes everything.
TEST_F(FilesTest, AWriteThatFailsPartWayLeavesTheEarlierFileWhole)
{
    const std::string path = GameFolder + "Save01.qsd";
    const std::vector<uint8_t> before(300, 0xAB);
    std::vector<uint8_t> after(1000);
    for (size_t i = 0; i < after.size(); ++i)
        after[i] = static_cast<uint8_t>(i);
    for (size_t k : {size_t{0}, size_t{1}, size_t{7}, size_t{300}, size_t{999}}) {
        SCOPED_TRACE(k);
        platform::WriteWholeFile(path, before);
        size_t written = 0;
        platform::SetWriteCall([&](int fd, const uint8_t* data, size_t size) -> int64_t {
            if (written >= k) {
                errno = ENOSPC;
                return -1;
            }
            const size_t n = std::min(size, std::min<size_t>(k - written, 64));
            written += n;
            return ::write(fd, data, n);
        });
        EXPECT_THROW(platform::WriteWholeFile(path, after), EWriteError);
        platform::SetWriteCall(nullptr);
        EXPECT_EQ(platform::ReadWholeFile(path), before);
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    }
    platform::SetWriteCall([](int fd, const uint8_t* data, size_t size) -> int64_t {
        return ::write(fd, data, std::min<size_t>(size, 3));
    });
    platform::WriteWholeFile(path, after);
    platform::SetWriteCall(nullptr);
    EXPECT_EQ(platform::ReadWholeFile(path), after);
}

// A folder that does not exist cannot take the temporary file: nothing is written.
TEST_F(FilesTest, AMissingFolderRaisesTheWriteError)
{
    try {
        platform::WriteWholeFile(GameFolder + "none/Save01.qsd", {1, 2, 3});
        FAIL();
    } catch (const EWriteError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Impossible de créer le fichier ", 0), 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(GameFolder + "none"));
}

}  // namespace
