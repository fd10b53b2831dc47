// The demo game's database, built with the records' own writers.
#pragma once

#include <string>

// Writes folder + "SLM_RT.qdb".
void WriteDemoDataBase(const std::string& folder);
