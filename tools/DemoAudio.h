// The demo game's music and sound effects, composed and synthesized here.
#pragma once

#include <string>

// "Music/Title.mid": a title theme whose loop point (controller 111) follows a two-bar
// introduction.
void WriteDemoMusic(const std::string& folder);
// "Sound/Cursor.wav", "Sound/Decision.wav", "Sound/Cancel.wav", "Sound/Buzzer.wav".
void WriteDemoSounds(const std::string& folder);
