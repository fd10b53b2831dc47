// The demo game's music and sound effects, composed and synthesized here.
#pragma once

#include <string>

// "Music/Title.mid", "Meadow.mid", "Hall.mid", "Battle.mid", "Voyage.mid": songs whose
// loop point (controller 111) follows their introduction; "Fanfare.mid", played once.
void WriteDemoMusic(const std::string& folder);
// The interface sounds "Sound/Cursor.wav", "Decision", "Cancel", "Buzzer", and "Door",
// "Chime", "Slash", "Hit", "Defeated", "Encounter".
void WriteDemoSounds(const std::string& folder);
