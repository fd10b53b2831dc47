/*
 * Keeps an ini file in memory in two forms: the raw lines, which are what gets written back, and a
 * list of parsed entries that point to their lines by index. Reads search the entries; a write
 * edits the lines, parses them again and saves the whole file. The entries are valid only for the
 * lines they were parsed from, so any change to the lines must be followed by Parse.
 */
#include "platform/IniFile.h"

#include <strings.h>


#include "platform/SysUtils.h"
#include "platform/Files.h"

namespace platform {

// Drops "\r" too, since the stored lines of a CRLF file still end with it.
static std::string Trim(const std::string& text)
{
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t' || text[b] == '\r'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r'))
        --e;
    return text.substr(b, e - b);
}

static bool SameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

TIniFile::TIniFile(std::string path) : Path(std::move(path))
{
    std::vector<uint8_t> bytes;
    uint64_t fileBytes = 0;
    // A file that cannot be read leaves no lines and Whole true: reads give their defaults, and a
    // write starts new contents.
    if (!ReadFileHead(Path, filecap::Ini, bytes, &fileBytes))
        return;
    Whole = fileBytes <= filecap::Ini;
    const std::string text(bytes.begin(), bytes.end());
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        Lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    // Remembers whether the last line was ended, so Save can reproduce it: "a\nb" and "a\nb\n"
    // both split into two lines.
    FinalNewline = text.empty() || text.back() == '\n';
    Parse();
}

void TIniFile::Parse()
{
    Entries.clear();
    std::string section;
    for (size_t i = 0; i < Lines.size(); ++i) {
        const std::string line = Trim(Lines[i]);
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            // A header without "]" takes the rest of the line as its name. Keys above the first
            // header belong to the section with the empty name.
            section = Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        // The first "=" divides the line, so "a=b=c" gives key "a" and value "b=c". A ";" later in
        // the line stays part of the value.
        Entries.push_back({section, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), i});
    }
}

// The first match wins when a key occurs twice. The pointer leads into Entries and dies with the
// next Parse.
const TIniFile::TEntry* TIniFile::Find(const std::string& section, const std::string& key) const
{
    for (const auto& entry : Entries)
        if (SameText(entry.Section, section) && SameText(entry.Key, key))
            return &entry;
    return nullptr;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const
{
    const TEntry* entry = Find(section, key);
    if (!entry)
        return defaultValue;
    std::string value = entry->Value;
    // Quotes come off after trimming, so blanks inside them survive. A lone quote character is
    // left as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue) const
{
    const std::string text = ReadString(section, key, "");
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // One sign at most, then digits only, up to 32 bits (hexadecimal FFFFFFFF is -1).
    if (i == text.size())
        return defaultValue;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return defaultValue;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // Checked after each digit, so value stays far below the limit of 64 bits however long the
        // text is.
        if (value > 0xFFFFFFFFull)
            return defaultValue;
    }
    const uint32_t bits = static_cast<uint32_t>(value);
    // Negation is done on unsigned bits, where wrapping is defined: "-2147483648" gives the lowest
    // int32_t, and "-$10" gives -16.
    return static_cast<int32_t>(negative ? 0u - bits : bits);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const
{
    // Words such as "true" are not integers and give the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    // Tested before anything changes, so a refused write leaves the lines in memory as they were.
    if (!Whole)
        throw EWriteError("Fichier trop volumineux : " + Path);
    // New lines end like the file's first line.
    const std::string cr = !Lines.empty() && !Lines[0].empty() && Lines[0].back() == '\r' ? "\r" : "";
    if (const TEntry* entry = Find(section, key)) {
        // The key keeps the file's spelling, but blanks around "=" go: writing "y" to "Name = x"
        // stores "Name=y".
        Lines[entry->Line] = entry->Key + "=" + value + cr;
    } else {
        // After the last key (or the header) of the section's last occurrence; a section
        // not in the file is added at its end.
        size_t after = Lines.size();
        std::string current;
        for (size_t i = 0; i < Lines.size(); ++i) {
            const std::string line = Trim(Lines[i]);
            if (!line.empty() && line[0] == '[') {
                const size_t close = line.find(']');
                current = Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
                if (SameText(current, section))
                    after = i;
            } else if (SameText(current, section) && line.find('=') != std::string::npos && line[0] != ';') {
                // Following the last key rather than the section's end puts the new line before
                // trailing blanks: with [A], x=1, a blank and [B], a new key of A goes right below
                // x=1.
                after = i;
            }
        }
        if (after < Lines.size()) {
            Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(after + 1), key + "=" + value + cr);
        } else {
            // One blank line sets the new section apart, unless the file is empty or already ends
            // with a blank line.
            if (!Lines.empty() && !Trim(Lines.back()).empty())
                Lines.push_back(cr);
            Lines.push_back("[" + section + "]" + cr);
            Lines.push_back(key + "=" + value + cr);
            FinalNewline = true;
        }
    }
    // An inserted line shifts the indexes of those below it, so the entries are rebuilt. This
    // comes before Save, so the new value can be read even if saving raises.
    Parse();
    Save();
}

void TIniFile::Save() const
{
    std::string text;
    for (size_t i = 0; i < Lines.size(); ++i) {
        text += Lines[i];
        // Line breaks go between lines, and after the last one only when FinalNewline is set, so
        // untouched lines come out byte for byte.
        if (i + 1 < Lines.size() || FinalNewline)
            text += "\n";
    }
    WriteWholeFile(Path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace platform
