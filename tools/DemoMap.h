// The demo game's map tree and first map, built with the records' own writers.
#pragma once

#include <string>

// Writes folder + "SLM_RT.qmt" and folder + "Map0001.qmu".
void WriteDemoMaps(const std::string& folder);
