// File access for every loader and writer. Paths from game data may use "\" as a folder
// separator and any letter case (games are made on a case-blind file system): every
// lookup here resolves them against what is on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// The largest file of each kind that is read whole, far above what any game holds; a
// larger file is refused before anything is allocated.
namespace filecap {
inline constexpr size_t Database = 16u << 20;
inline constexpr size_t Map = 16u << 20;
inline constexpr size_t MapTree = 4u << 20;
inline constexpr size_t Picture = 32u << 20;
inline constexpr size_t Wave = 128u << 20;  // 12 minutes of 44.1 kHz 16-bit stereo
inline constexpr size_t Midi = 8u << 20;
inline constexpr size_t Ini = 1u << 20;
inline constexpr size_t Other = 64u << 20;  // save files and anything else
}  // namespace filecap

// "\" becomes "/".
std::string NormalizeSeparators(const std::string& path);
// The existing path that matches path letter case aside (each component compared without
// case when the exact one is missing), or empty when there is none (always for a
// RefusedPath).
std::string ResolveCase(const std::string& path);
// ResolveCase, when that names a regular file; empty otherwise (a folder, a FIFO, a device).
std::string ResolveRegularFile(const std::string& path);
// What a name from game data that may not be opened (one that would reach outside its
// folder) stands for: a path that names no file, whatever is on disk. Every opener here
// fails on it as on a missing file, and an error message shows the name as given.
std::string RefusedPath(const std::string& name);
// The path as error messages show it: a RefusedPath as its name.
std::string ShownPath(const std::string& path);
// Opens a regular file for reading without blocking on anything else (a FIFO, a terminal);
// a descriptor (O_CLOEXEC, blocking reads) or -1.
int OpenRegularFile(const std::string& path);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Removes the file (letter case ignored); false when there was none or it stays.
bool DeleteFile(const std::string& path);
// Creates the folder and its parents; false when that fails.
bool CreateFolders(const std::string& path);
// The size in bytes and the modification time of a file; false when it cannot be examined.
bool GetFileStamp(const std::string& path, int64_t& size, int64_t& time);
// The whole file, of at most maxBytes; raises Exception naming the file when it is not a
// regular file, cannot be read or is larger.
std::vector<uint8_t> ReadWholeFile(const std::string& path, size_t maxBytes = filecap::Other);
// At most maxBytes from the start of a regular file; false when it cannot be opened.
// fileBytes, when given, receives the file's whole size.
bool ReadFileHead(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes,
                  uint64_t* fileBytes = nullptr);
// Writes to a temporary file beside the target, checks every write, flushes it to the disk,
// renames it over the target and flushes the folder, so that a failure or an interruption
// leaves any earlier file whole; on a failure the temporary file is removed and EWriteError
// raised.
void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);

// The write call under WriteWholeFile: bytes written (at most size), or -1 with errno set.
// Tests put one that fails part-way; an empty one restores the system's.
using TWriteCall = std::function<int64_t(int fd, const uint8_t* data, size_t size)>;
void SetWriteCall(TWriteCall call);

}  // namespace platform
