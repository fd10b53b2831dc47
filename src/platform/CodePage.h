// The code page of game texts (the setting "CodePage": 1252 by default, 932 supported)
// and its conversion to UTF-8 for what the system shows outside the board.
#pragma once

#include <string>

namespace platform {

// The code page in force: the setting, or 1252.
int SystemCodePage();
// Converts text in the system code page; bytes that do not convert become "?".
std::string CodePageToUtf8(const std::string& text);

}  // namespace platform
