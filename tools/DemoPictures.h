// The demo game's pictures of our own drawing: the chip set, the character sheets, faces,
// monsters, battle backdrops and animation, the seer's picture, the title and the
// game-over picture.
#pragma once

#include <string>

// Writes the pictures into folder + "ChipSet/", "CharSet/", "FaceSet/", "Monster/",
// "Backdrop/", "Battle/", "Picture/", "Title/" and "GameOver/".
void WriteDemoPictures(const std::string& folder);
