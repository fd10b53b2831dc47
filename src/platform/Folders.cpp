/*
 * Finds the program's and the user's folders behind one interface with two implementations. One
 * works from the environment and the XDG settings, read again at each call, so a change shows at
 * once; the other places its folders under a given root. The executable's path is settled when the
 * object is created. The XDG side tries the configured folder first and then a default under the
 * home folder, and checks Documents and Desktop on disk.
 */
#include "platform/Folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/SysUtils.h"
#include "platform/Files.h"

namespace platform {

namespace {

std::string Home()
{
    // A HOME that is set but empty counts as unset, and the root folder takes its place.
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

std::string ConfigHome()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    return config && *config ? config : Home() + "/.config";
}

// A folder named in user-dirs.dirs ("XDG_DOCUMENTS_DIR="$HOME/Documents""), or empty.
std::string UserDir(const std::string& key)
{
    // The environment wins over the file, which is then not opened at all.
    if (const char* value = std::getenv(key.c_str()); value && *value)
        return value;
    std::vector<uint8_t> bytes;
    if (!ReadFileHead(ConfigHome() + "/user-dirs.dirs", 1 << 16, bytes))
        return {};
    const std::string text(bytes.begin(), bytes.end());
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // The key must start the line and be followed at once by "=", so commented lines and
        // longer names that begin alike are passed over. The first matching line decides.
        if (line.rfind(key + "=", 0) != 0)
            continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With HOME=/home/u, "$HOME/Docs" loses its first 5 characters and becomes /home/u/Docs.
        if (value.rfind("$HOME", 0) == 0)
            value = Home() + value.substr(5);
        return value;
    }
    return {};
}

class TXdgFolders : public TUserFolders {
public:
    explicit TXdgFolders(std::string exe) : Exe(std::move(exe)) {}
    std::string ExecutablePath() override { return Exe; }
    std::string Documents() override
    {
        std::string dir = UserDir("XDG_DOCUMENTS_DIR");
        if (dir.empty())
            dir = Home() + "/Documents";
        // A configured folder that is missing raises too; the default under the home folder is
        // tried only when nothing is configured.
        if (!DirectoryExists(dir))
            throw Exception("No documents folder");
        return dir;
    }
    std::string Desktop() override
    {
        std::string dir = UserDir("XDG_DESKTOP_DIR");
        if (dir.empty() || !DirectoryExists(dir))
            dir = Home() + "/Desktop";
        // The home folder is the last resort and is not checked, so this method does not raise for
        // a missing desktop.
        if (!DirectoryExists(dir))
            dir = Home();
        return dir;
    }
    std::string Temp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        return tmp && *tmp ? tmp : "/tmp";
    }
    std::string Config() override { return ConfigHome() + "/Corvane"; }

private:
    std::string Exe;
};

class TFixedFolders : public TUserFolders {
public:
    TFixedFolders(std::string root, std::string exe, bool hasDocuments)
        : Root(std::move(root)), Exe(std::move(exe)), HasDocuments(hasDocuments)
    {
    }
    std::string ExecutablePath() override { return Exe; }
    std::string Documents() override
    {
        if (!HasDocuments)
            throw Exception("No documents folder");
        return Made(Root + "/documents");
    }
    std::string Desktop() override { return Made(Root + "/desktop"); }
    std::string Temp() override { return Made(Root + "/temp"); }
    std::string Config() override { return Root + "/config"; }

private:
    // Creates the folder on request, so nothing appears on disk until a caller asks for that
    // folder. Config does not pass through here and returns a path only.
    static std::string Made(const std::string& dir)
    {
        CreateFolders(dir);
        return dir;
    }
    std::string Root;
    std::string Exe;
    bool HasDocuments;
};

}  // namespace

std::unique_ptr<TUserFolders> CreateXdgFolders(const char* argv0)
{
    std::string exe;
    std::vector<char> buffer(4096);
    // readlink adds no terminating zero, so the returned length n delimits the path.
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n > 0) {
        exe.assign(buffer.data(), static_cast<size_t>(n));
    } else if (argv0) {
        // realpath allocates its result, which is copied into exe before being freed; freeing null
        // after a failure does nothing.
        char* real = ::realpath(argv0, nullptr);
        exe = real ? real : argv0;
        std::free(real);
    }
    return std::make_unique<TXdgFolders>(exe);
}

std::unique_ptr<TUserFolders> CreateFixedFolders(const std::string& root, const std::string& exePath,
                                                 bool hasDocuments)
{
    return std::make_unique<TFixedFolders>(root, exePath, hasDocuments);
}

bool IsReadOnlyFile(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    // Both tests are needed: access lets root write even to a file of mode 0444, which the mode
    // test catches, while access catches files writable only by others or on a read-only file
    // system. A file that stat cannot reach reports false.
    return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

}  // namespace platform
