// Ini files with the class library's semantics: sections and keys compared without case,
// values trimmed of surrounding blanks and of one pair of matching quotes, a default for
// anything missing. The file is read when the object is created; writes go to disk at once,
// through a temporary file that replaces it, and change only the line of the key written
// (or add one): comments, blank lines, lines without "=" and other sections stay as they are.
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
    // Raises EWriteError when the file cannot be written, or was larger than what is read
    // of it (filecap::Ini), so that nothing past that is lost.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);

private:
    struct TEntry {
        std::string Section;
        std::string Key;
        std::string Value;
        size_t Line;  // index into Lines
    };
    void Parse();
    const TEntry* Find(const std::string& section, const std::string& key) const;
    void Save() const;

    std::string Path;
    // The file's lines as stored, without their "\n" (a "\r" before it stays).
    std::vector<std::string> Lines;
    bool FinalNewline = true;
    bool Whole = true;
    std::vector<TEntry> Entries;
};

}  // namespace platform
