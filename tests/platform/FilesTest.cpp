#include "platform/Files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "../support/NullPlatform.h"
#include "data/QD_DataBase.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "graphics/TesselSheet.h"
#include "platform/IniFile.h"
#include "platform/Mp3.h"
#include "platform/Settings.h"
#include "platform/SysUtils.h"

namespace {

class FilesTest : public NullPlatformTest {
protected:
    // A sparse file of the given size: no disk and no memory behind it.
    std::string Sparse(const std::string& name, off_t size)
    {
        const std::string path = Root + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
        return path;
    }
};

// Every reader of a file, as the game calls it; each must fail (or find nothing) at once.
const struct {
    const char* what;
    std::function<void(const std::string&)> read;
} Readers[] = {
    {"whole file", [](const std::string& p) { platform::ReadWholeFile(p); }},
    {"file head", [](const std::string& p) {
         std::vector<uint8_t> head;
         if (!platform::ReadFileHead(p, 4, head))
             throw Exception("none");
     }},
    {"database", [](const std::string& p) { TQenDataBase().LoadFromFile(p); }},
    {"map tree", [](const std::string& p) { TQenMapTree().LoadFromFile(p); }},
    {"map", [](const std::string& p) { TQenMap(0).LoadFromFile(p); }},
    {"picture", [](const std::string& p) {
         TBitmap bitmap;
         LoadImageFile(bitmap, p);
     }},
    {"mp3", [](const std::string& p) { platform::CreateMpg123Decoding()->Open(p); }},
    {"ini", [](const std::string& p) {
         if (platform::TIniFile(p).ReadString("SLM_RT", "FullPackageFlag", "none") == "none")
             throw Exception("none");
     }},
};

TEST_F(FilesTest, SpecialFilesAreNotOpened)
{
    // A FIFO with no writer blocks open(), and one with a writer that never writes blocks
    // read(); a folder and a character device are no files either. Should a reader wait,
    // the writer side is opened and closed after a while, so that the test ends and fails.
    const std::string fifo = Root + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directories(Root + "/folder");
    std::atomic<bool> done{false};
    std::thread unblock([&] {
        for (int i = 0; i < 300 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (!done) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    for (const std::string& path : {fifo, Root + "/folder", std::string("/dev/zero")}) {
        for (const auto& reader : Readers) {
            const auto start = std::chrono::steady_clock::now();
            EXPECT_THROW(reader.read(path), Exception) << reader.what << " " << path;
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << reader.what << " " << path;
        }
        EXPECT_FALSE(platform::FileExists(path));
        EXPECT_EQ(platform::OpenRegularFile(path), -1);
    }
    // The settings file as a FIFO reads as empty and is not rewritten through.
    std::filesystem::create_directories(Root + "/config");
    ASSERT_EQ(::mkfifo((Root + "/config/Storyloom3.ini").c_str(), 0600), 0);
    platform::TSettingsStore settings(Root + "/config");
    EXPECT_EQ(settings.ReadString("RuntimePackagePath"), "");
    done = true;
    unblock.join();
}

TEST_F(FilesTest, FilesPastTheirCapAreRefusedUnread)
{
    const std::string small = Sparse("ten", 10);
    EXPECT_EQ(platform::ReadWholeFile(small, 10).size(), 10u);
    try {
        platform::ReadWholeFile(small, 9);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Fichier trop volumineux : " + small);
        EXPECT_EQ(e.FilePath, small);
    }

    // Each kind one byte past its cap, and a 2 GB file of each: refused at once, naming it.
    const struct {
        const char* what;
        size_t cap;
        std::function<void(const std::string&)> read;
    } kinds[] = {
        {"database", platform::filecap::Database, Readers[2].read},
        {"map tree", platform::filecap::MapTree, Readers[3].read},
        {"map", platform::filecap::Map, Readers[4].read},
        {"picture", platform::filecap::Picture, Readers[5].read},
        {"anything else", platform::filecap::Other, Readers[0].read},
    };
    for (const auto& kind : kinds)
        for (const off_t size : {static_cast<off_t>(kind.cap) + 1, off_t{2} << 30}) {
            const std::string path = Sparse("big", size);
            const auto start = std::chrono::steady_clock::now();
            try {
                kind.read(path);
                ADD_FAILURE() << kind.what << " " << size;
            } catch (const Exception& e) {
                EXPECT_EQ(std::string(e.what()), "Fichier trop volumineux : " + path) << kind.what;
                EXPECT_EQ(e.FilePath, path) << kind.what;
            }
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << kind.what;
        }
}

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
