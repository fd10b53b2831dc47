// The pictures built into the executable, found by name and type as the game asks for
// them: "LOGO1" of type "XYZ" is the opening logo.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "data/Stream.h"

inline constexpr const char* ResourceTypeXyz = "XYZ";
inline constexpr const char* ResourceTypeBitmap = "BITMAP";

// The bytes of the resource, empty when there is none (names compare without case).
std::span<const uint8_t> FindResourceBytes(const std::string& name, const std::string& type);
// A stream over a copy of the resource; raises Exception when there is none.
TMemoryStream ResourceStream(const std::string& name, const std::string& type);
// The opening logo: an XYZ1 picture of 320x240.
std::span<const uint8_t> Logo1Xyz();
