// File access for every loader and writer. Paths from game data may use "\" as a folder
// separator and any letter case (games are made on a case-blind file system): every
// lookup here resolves them against what is on disk.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// "\" becomes "/".
std::string NormalizeSeparators(const std::string& path);
// The existing path that matches path letter case aside (each component compared without
// case when the exact one is missing), or empty when there is none.
std::string ResolveCase(const std::string& path);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Removes the file (letter case ignored); false when there was none or it stays.
bool DeleteFile(const std::string& path);
// Creates the folder and its parents; false when that fails.
bool CreateFolders(const std::string& path);
// The size in bytes and the modification time of a file; false when it cannot be examined.
bool GetFileStamp(const std::string& path, int64_t& size, int64_t& time);
// The whole file; raises Exception naming the file when it cannot be read.
std::vector<uint8_t> ReadWholeFile(const std::string& path);
// At most maxBytes from the start of the file; false when it cannot be opened.
bool ReadFileHead(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes);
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
