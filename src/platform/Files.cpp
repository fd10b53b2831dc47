#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/SysUtils.h"

namespace platform {

std::string NormalizeSeparators(const std::string& path)
{
    std::string result = path;
    for (char& c : result)
        if (c == '\\')
            c = '/';
    return result;
}

static bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The entry of folder whose name equals name without case, or empty.
static std::string FindEntryNoCase(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return {};
    std::string found;
    while (dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::string ResolveCase(const std::string& path)
{
    const std::string normal = NormalizeSeparators(path);
    if (normal.empty())
        return {};
    if (Exists(normal))
        return normal;
    // Walk the components, keeping each one that exists as written.
    std::string resolved;
    size_t pos = 0;
    if (normal[0] == '/') {
        resolved = "/";
        pos = 1;
    }
    while (pos <= normal.size()) {
        size_t next = normal.find('/', pos);
        if (next == std::string::npos)
            next = normal.size();
        std::string part = normal.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty() || part == ".")
            continue;
        const std::string base = resolved.empty() ? std::string() : resolved;
        std::string candidate = base.empty() ? part : (base.back() == '/' ? base + part : base + "/" + part);
        if (part != ".." && !Exists(candidate)) {
            const std::string folder = base.empty() ? std::string(".") : base;
            const std::string entry = FindEntryNoCase(folder, part);
            if (entry.empty())
                return {};
            candidate = base.empty() ? entry : (base.back() == '/' ? base + entry : base + "/" + entry);
        }
        resolved = candidate;
    }
    return Exists(resolved) ? resolved : std::string();
}

bool FileExists(const std::string& path)
{
    const std::string real = ResolveCase(path);
    struct stat st;
    return !real.empty() && ::stat(real.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    const std::string real = ResolveCase(path);
    struct stat st;
    return !real.empty() && ::stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(const std::string& path)
{
    const std::string real = ResolveCase(path);
    return !real.empty() && ::unlink(real.c_str()) == 0;
}

bool CreateFolders(const std::string& path)
{
    const std::string normal = NormalizeSeparators(path);
    for (size_t pos = 1; pos <= normal.size(); ++pos) {
        if (pos == normal.size() || normal[pos] == '/') {
            const std::string part = normal.substr(0, pos);
            if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
                return false;
        }
    }
    return DirectoryExists(normal);
}

static std::string ReadErrorText(const std::string& path)
{
    return "Impossible d'ouvrir le fichier " + path;
}

bool GetFileStamp(const std::string& path, int64_t& size, int64_t& time)
{
    std::string real = ResolveCase(path);
    struct stat st;
    if (real.empty() || ::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = static_cast<int64_t>(st.st_size);
    time = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::string real = ResolveCase(path);
    if (real.empty())
        real = NormalizeSeparators(path);
    const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw Exception(ReadErrorText(path));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Exception(ReadErrorText(path));
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

bool ReadFileHead(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes)
{
    const std::string real = ResolveCase(path);
    if (real.empty())
        return false;
    const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bytes.assign(maxBytes, 0);
    size_t done = 0;
    while (done < maxBytes) {
        const ssize_t n = ::read(fd, bytes.data() + done, maxBytes - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(done);
    return true;
}

static TWriteCall& WriteCall()
{
    static TWriteCall call;
    return call;
}

void SetWriteCall(TWriteCall call)
{
    WriteCall() = std::move(call);
}

static int64_t WriteSome(int fd, const uint8_t* data, size_t size)
{
    if (WriteCall())
        return WriteCall()(fd, data, size);
    return ::write(fd, data, size);
}

// The rename is on the disk only once the folder is; a file system that cannot flush a
// folder has nothing more to do.
static void SyncFolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::string target = ResolveCase(path);
    if (target.empty())
        target = NormalizeSeparators(path);
    const std::string temp = target + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw EWriteError("Impossible de créer le fichier " + path);
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const int64_t n = WriteSome(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || static_cast<uint64_t>(n) > bytes.size() - done) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (ok && ::fsync(fd) != 0)
        ok = false;
    if (::close(fd) != 0)
        ok = false;
    if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        throw EWriteError("Impossible d'écrire le fichier " + path);
    }
    SyncFolderOf(target);
}

}  // namespace platform
