// The demo game's pictures of our own drawing: the chip set, the character sheets,
// the title and the game-over picture.
#pragma once

#include <string>

// Writes folder + "ChipSet/World.png" and the sheets of folder + "CharSet/",
// folder + "Title/Title.png" and folder + "GameOver/GameOver.png".
void WriteDemoPictures(const std::string& folder);
