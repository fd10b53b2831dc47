// The code page of game texts (the setting "CodePage": 1252 by default, 932 supported)
// and its conversion to UTF-8 for what the system shows outside the board.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The code page in force: the setting, or 1252.
int SystemCodePage();
// Converts text in the system code page; bytes that do not convert become "?".
std::string CodePageToUtf8(const std::string& text);
// A byte that starts a two-byte character: 0x81-0x9F and 0xE0-0xFC under 932, none under 1252.
bool IsLeadByte(int codePage, uint8_t byte);
// The whole text from one iconv character set to another; empty when any of it fails.
std::string ConvertStrict(const char* from, const char* to, const std::string& text);

}  // namespace platform
