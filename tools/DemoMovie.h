// The demo game's movie, drawn by code and stored as an uncompressed AVI file.
#pragma once

#include <string>

// "Movie/Sparkle.avi": two seconds of 64x48 pictures, a burst of light that opens and fades.
void WriteDemoMovie(const std::string& folder);
