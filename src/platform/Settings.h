// The program's settings store in place of its registry key: an ini-style file
// "Storyloom3.ini" in the user's config folder, one section "Storyloom3".
// Values: "RuntimePackagePath" (the shared package folder) and "CodePage" (the code page
// of game texts, 1252 when absent).
#pragma once

#include <string>

namespace platform {

class TSettingsStore {
public:
    explicit TSettingsStore(std::string folder);
    // Empty when the value or the file is missing.
    std::string ReadString(const std::string& name) const;
    // Creates the folder and file when missing; a failure to write is reported on standard
    // error and changes nothing.
    void WriteString(const std::string& name, const std::string& value);
    const std::string& Path() const { return FilePath; }

private:
    std::string Folder;
    std::string FilePath;
};

}  // namespace platform
