#include "platform/IniFile.h"

#include <strings.h>

#include <cstdlib>

#include "platform/SysUtils.h"
#include "platform/Files.h"

namespace platform {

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
    if (!ReadFileHead(Path, 1u << 20, bytes))
        return;
    std::string section;
    size_t pos = 0;
    const std::string text(bytes.begin(), bytes.end());
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            section = Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        Entries.push_back({section, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))});
    }
}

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
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue) const
{
    const std::string text = ReadString(section, key, "");
    if (text.empty())
        return defaultValue;
    const char* start = text.c_str();
    int base = 10;
    bool negative = false;
    if (*start == '-' || *start == '+') {
        negative = *start == '-';
        ++start;
    }
    if (*start == '$') {
        base = 16;
        ++start;
    } else if (start[0] == '0' && (start[1] == 'x' || start[1] == 'X')) {
        base = 16;
        start += 2;
    }
    if (*start == '\0')
        return defaultValue;
    char* end = nullptr;
    const long long value = std::strtoll(start, &end, base);
    if (*end != '\0' || value > 0xFFFFFFFFll)
        return defaultValue;
    const int64_t signedValue = negative ? -value : value;
    return static_cast<int32_t>(static_cast<uint32_t>(signedValue));
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    for (auto& entry : Entries) {
        if (SameText(entry.Section, section) && SameText(entry.Key, key)) {
            entry.Value = value;
            Save();
            return;
        }
    }
    // A new key goes at the end of its section, or into a new section at the end.
    size_t insertAt = Entries.size();
    for (size_t i = 0; i < Entries.size(); ++i)
        if (SameText(Entries[i].Section, section))
            insertAt = i + 1;
    Entries.insert(Entries.begin() + static_cast<std::ptrdiff_t>(insertAt), TEntry{section, key, value});
    Save();
}

void TIniFile::Save() const
{
    std::string text;
    const std::string* section = nullptr;
    for (const auto& entry : Entries) {
        if (!section || !SameText(*section, entry.Section)) {
            if (section)
                text += "\n";
            text += "[" + entry.Section + "]\n";
            section = &entry.Section;
        }
        text += entry.Key + "=" + entry.Value + "\n";
    }
    WriteWholeFile(Path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace platform
