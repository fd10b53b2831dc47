/*
 * Finds, reads, writes and creates files whose given names may differ from those on disk in letter
 * case and separator. Lookups, reads and deletion first pass their path through ResolveCase, whose
 * empty answer means failure. Reads then go through OpenRegularFile and ReadUpTo, working on the
 * open descriptor, while WriteWholeFile fills a temporary file and renames it into place. The
 * replaceable write call is the only state kept between calls.
 */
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
        // When several names differ only in case, the first in directory order wins.
        if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// A refused name is kept behind a NUL: as a C string the path is empty, so that even an
// opener outside this file finds nothing, and nothing below ever looks at the name.
static bool IsRefused(const std::string& path)
{
    return !path.empty() && path[0] == '\0';
}

std::string RefusedPath(const std::string& name)
{
    // std::string keeps its own length, so the name survives behind the NUL for ShownPath, while
    // c_str() reads as empty.
    return std::string(1, '\0') + name;
}

std::string ShownPath(const std::string& path)
{
    return IsRefused(path) ? path.substr(1) : path;
}

std::string ResolveCase(const std::string& path)
{
    if (IsRefused(path))
        return {};
    const std::string normal = NormalizeSeparators(path);
    if (normal.empty())
        return {};
    // A path that is right as written costs one stat and no folder scan.
    if (Exists(normal))
        return normal;
    // Walk the components, keeping each one that exists as written.
    std::string resolved;
    size_t pos = 0;
    if (normal[0] == '/') {
        resolved = "/";
        pos = 1;
    }
    // With data/Maps/A.txt on disk, "DATA/maps/a.txt" grows as "data", "data/Maps",
    // "data/Maps/A.txt": each component is searched in the folder already resolved, so the first
    // one without a match ends the walk.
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
        // ".." is appended without a search; the check after the loop covers a path that ends in
        // one.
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
    return !ResolveRegularFile(path).empty();
}

std::string ResolveRegularFile(const std::string& path)
{
    const std::string real = ResolveCase(path);
    struct stat st;
    if (real.empty() || ::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return real;
}

int OpenRegularFile(const std::string& path)
{
    const std::string real = ResolveCase(path);
    if (real.empty())
        return -1;
    // Without O_NONBLOCK, opening a FIFO waits for a writer; the type is known only once
    // the file is open, so it is checked on the descriptor.
    const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st;
    // Clearing the status flags restores blocking reads; O_CLOEXEC belongs to the descriptor and
    // is not affected.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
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
    // Starting at 1 skips a leading "/", which would otherwise give an empty name. "a/b" makes
    // "a", then "a/b".
    for (size_t pos = 1; pos <= normal.size(); ++pos) {
        if (pos == normal.size() || normal[pos] == '/') {
            const std::string part = normal.substr(0, pos);
            if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
                return false;
        }
    }
    // EEXIST is also reported when a plain file has the name, so the result rests on finding a
    // real folder.
    return DirectoryExists(normal);
}

static Exception ReadError(const std::string& text, const std::string& path)
{
    Exception error(text + ShownPath(path));
    error.FilePath = ShownPath(path);
    return error;
}

bool GetFileStamp(const std::string& path, int64_t& size, int64_t& time)
{
    std::string real = ResolveCase(path);
    struct stat st;
    if (real.empty() || ::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = static_cast<int64_t>(st.st_size);
    // Nanoseconds since 1970, so that two changes within one second can still differ.
    time = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

// Up to limit bytes from the descriptor.
static std::vector<uint8_t> ReadUpTo(int fd, size_t limit)
{
    std::vector<uint8_t> bytes(limit);
    size_t done = 0;
    // A read may deliver less than asked, so it repeats until the limit or the end of the file;
    // the vector is then cut to what arrived.
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path, size_t maxBytes)
{
    const int fd = OpenRegularFile(path);
    if (fd < 0)
        throw ReadError("Impossible d'ouvrir le fichier ", path);
    struct stat st;
    // The size comes from the descriptor, so it belongs to the very file being read even if the
    // path has since been renamed over.
    if (::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        throw ReadError("Fichier trop volumineux : ", path);
    }
    std::vector<uint8_t> bytes = ReadUpTo(fd, static_cast<size_t>(st.st_size));
    ::close(fd);
    return bytes;
}

bool ReadFileHead(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes, uint64_t* fileBytes)
{
    const int fd = OpenRegularFile(path);
    if (fd < 0)
        return false;
    struct stat st;
    if (fileBytes)
        *fileBytes = ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    bytes = ReadUpTo(fd, maxBytes);
    ::close(fd);
    return true;
}

static TWriteCall& WriteCall()
{
    // Built on first use, so it is ready even for a call made during static initialization.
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
    // The folder of "a/b.txt" is "a", of "/b.txt" is "/", and of "b.txt" is ".".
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
    // An existing file is replaced under its name on disk, so writing "SAVE.DAT" over "save.dat"
    // leaves one file. A RefusedPath keeps its leading NUL here, and the open below fails on the
    // empty name.
    std::string target = ResolveCase(path);
    if (target.empty())
        target = NormalizeSeparators(path);
    // Being in the same folder keeps the rename within one file system, where it replaces the
    // target in one step.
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
        // Zero would loop for ever, and a count above the remainder would push done past the end
        // and make the next subtraction wrap.
        if (n <= 0 || static_cast<uint64_t>(n) > bytes.size() - done) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // The contents must reach the disk before the rename, or a crash could leave the new name on
    // incomplete data.
    if (ok && ::fsync(fd) != 0)
        ok = false;
    // Closing happens even after a failed write, and its own result counts because some file
    // systems report write errors only then.
    if (::close(fd) != 0)
        ok = false;
    // The rename is tried only if all earlier steps succeeded; until it succeeds the old target is
    // untouched.
    if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        throw EWriteError("Impossible d'écrire le fichier " + path);
    }
    SyncFolderOf(target);
}

}  // namespace platform
