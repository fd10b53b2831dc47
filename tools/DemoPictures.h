// The demo game's pictures of our own drawing: the chip set and the character sheets.
#pragma once

#include <string>

// Writes folder + "ChipSet/World.png" and the sheets of folder + "CharSet/".
void WriteDemoPictures(const std::string& folder);
