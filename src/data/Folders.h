// The game folder, the user's folders, the shared package folder and the search of
// resource files through the game folder and then the package.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// The executable's folder with a trailing separator; set by the program entry.
extern std::string GameFolder;
// The executable is read-only (save files then go to the user's documents folder), and the
// last component of the game folder; set by the main form.
extern bool ExeReadOnly;
extern std::string GameFolderName;

// The folder part of the executable's path, with a trailing separator.
std::string GetExeFolder();
// The path with a trailing separator ("/" or "\" already there counts).
std::string IncludeBackslash(const std::string& path);
std::string GetTempFolder();
// Shell folder ids: 5 the user's documents, 0 the desktop. Raises Exception when the
// folder is missing.
std::string GetSpecialFolder(int folderId);
// The documents folder, or the desktop when there is none.
std::string GetMyDocumentsFolder();
std::string GetDesktopFolder();

int32_t ClampInt(int32_t value, int32_t low, int32_t high);
bool IsAsciiLetter(uint8_t c);

// "RuntimePackagePath" with a trailing separator, or empty; when empty and the
// executable's folder has "CPK", that folder (and it is stored).
std::string GetPackageFolder();
void SetPackageFolder(const std::string& path);
// "FullPackageFlag" of section "SLM_RT" in GameFolder + "SLM_RT.ini".
bool ReadFullPackageFlag();

using TExtensionList = std::span<const char* const>;
extern const TExtensionList PictureExtensions;  // "bmp", "png", "xyz"
extern const TExtensionList MusicExtensions;    // "mid", "wav", "mp3"
extern const TExtensionList SoundExtensions;    // "wav"
extern const TExtensionList MovieExtensions;    // "avi", "mpg"

// The path of folder/baseName.ext in the game folder, else in the package, trying the
// extensions in order; an empty name gives empty, a name found nowhere comes back as it
// is. Letter case is ignored; a name with a folder separator or a parent reference is
// found nowhere.
std::string FindResourceFile(const std::string& baseName, const std::string& folder, TExtensionList extensions);
// The file's first four bytes are "RIFF".
bool IsRiffFile(const std::string& path);
