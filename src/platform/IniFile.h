// Ini files with the class library's semantics: sections and keys compared without case,
// values trimmed of surrounding blanks and of one pair of matching quotes, a default for
// anything missing. The file is read when the object is created; writes go to disk at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class TIniFile {
public:
    explicit TIniFile(std::string path);

    std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    // Decimal, or hexadecimal after "0x" or "$"; anything else gives the default.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue) const;
    // An integer that is not 0.
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
    // Raises EWriteError when the file cannot be written.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);

private:
    struct TEntry {
        std::string Section;
        std::string Key;
        std::string Value;
    };
    const TEntry* Find(const std::string& section, const std::string& key) const;
    void Save() const;

    std::string Path;
    std::vector<TEntry> Entries;
};

}  // namespace platform
