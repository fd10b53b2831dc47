/*
 * Locates the folders the program works with and turns a resource's base name into the path of an
 * existing file. The folder getters return paths that end in a separator, so names can be appended
 * directly. Resources are sought in GameFolder first and then in the package folder, whose path is
 * kept in the settings. GameFolder has to be set before resources or the package flag are looked
 * up.
 */
#include "data/Folders.h"

#include <vector>

#include "platform/SysUtils.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Platform.h"

// Used as a bare prefix, so it must end in a separator; when empty, paths are relative to the
// working directory.
std::string GameFolder;

namespace {
// The order is the search order: where both a bmp and a png exist in a folder, the bmp is taken.
const char* const kPictures[] = {"bmp", "png", "xyz"};
const char* const kMusic[] = {"mid", "wav", "mp3"};
const char* const kSounds[] = {"wav"};
const char* const kMovies[] = {"avi", "mpg"};
}  // namespace

const TExtensionList PictureExtensions(kPictures);
const TExtensionList MusicExtensions(kMusic);
const TExtensionList SoundExtensions(kSounds);
const TExtensionList MovieExtensions(kMovies);

std::string IncludeBackslash(const std::string& path)
{
    if (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        return path;
    return path + "/";
}

std::string GetExeFolder()
{
    const std::string exe = platform::Services().Folders->ExecutablePath();
    const size_t slash = exe.find_last_of('/');
    // "/opt/app/run" gives "/opt/app/"; a bare file name gives the current folder.
    return slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
}

std::string GetTempFolder()
{
    return IncludeBackslash(platform::Services().Folders->Temp());
}

std::string GetSpecialFolder(int folderId)
{
    auto& folders = *platform::Services().Folders;
    switch (folderId) {
    case 5: return IncludeBackslash(folders.Documents());
    case 0: return IncludeBackslash(folders.Desktop());
    default: throw Exception("Unknown special folder " + std::to_string(folderId));
    }
}

std::string GetMyDocumentsFolder()
{
    // Falls back to the desktop when the documents folder raises an error; an error from the
    // desktop itself reaches the caller.
    try {
        return GetSpecialFolder(5);
    } catch (const Exception&) {
        return GetDesktopFolder();
    }
}

std::string GetDesktopFolder()
{
    return GetSpecialFolder(0);
}

int32_t ClampInt(int32_t value, int32_t low, int32_t high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

bool IsAsciiLetter(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string GetPackageFolder()
{
    std::string path = platform::Services().Settings->ReadString("RuntimePackagePath");
    // A stored path wins without a check that it exists. The CPK folder beside the executable is
    // tried just when none is stored, and is then saved for later calls.
    if (path.empty()) {
        const std::string cpk = GetExeFolder() + "CPK";
        if (platform::DirectoryExists(cpk)) {
            path = platform::ResolveCase(cpk);
            SetPackageFolder(path);
        }
    }
    // An empty path must stay empty, because IncludeBackslash would turn it into "/", the root.
    return path.empty() ? path : IncludeBackslash(path);
}

void SetPackageFolder(const std::string& path)
{
    platform::Services().Settings->WriteString("RuntimePackagePath", path);
}

bool ReadFullPackageFlag()
{
    return platform::TIniFile(platform::ResolveCase(GameFolder + "SLM_RT.ini")).ReadBool("SLM_RT", "FullPackageFlag", false);
}

// A stored name may only name a file inside its resource folder.
static bool IsPlainName(const std::string& name)
{
    // Both separators are refused on every platform. Dots inside a longer name, as in "a..b", are
    // allowed.
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos && name != "." &&
           name != "..";
}

static std::string FindIn(const std::string& root, const std::string& baseName, const std::string& folder,
                          TExtensionList extensions)
{
    for (const char* extension : extensions) {
        const std::string path = root + folder + "/" + baseName + "." + extension;
        const std::string real = platform::ResolveCase(path);
        if (!real.empty() && platform::FileExists(real))
            return real;
    }
    return {};
}

std::string FindResourceFile(const std::string& baseName, const std::string& folder, TExtensionList extensions)
{
    if (baseName.empty())
        return {};
    // A name that would reach outside its folder opens nothing, even where it names a file.
    if (!IsPlainName(baseName))
        return platform::RefusedPath(baseName);
    // The game folder is searched with the whole extension list before the package, so a game's
    // mp3 is preferred to a packaged mid of the same name.
    std::string found = FindIn(GameFolder, baseName, folder, extensions);
    if (found.empty())
        found = FindIn(GetPackageFolder(), baseName, folder, extensions);
    // A name found nowhere comes back unchanged, so a non-empty result does not prove that a file
    // exists.
    return found.empty() ? baseName : found;
}

bool IsRiffFile(const std::string& path)
{
    std::vector<uint8_t> head;
    // Goes by content, not extension; a file that is unreadable or shorter than four bytes counts
    // as no RIFF file.
    if (!platform::ReadFileHead(path, 4, head) || head.size() < 4)
        return false;
    return head[0] == 'R' && head[1] == 'I' && head[2] == 'F' && head[3] == 'F';
}
