// The encoding of every data file: 7-bit variable-length integers, most significant
// group first, and strings as a varint byte count followed by the bytes.
#pragma once

#include <cstdint>
#include <string>

#include "data/Stream.h"

// Any number of bytes is accepted; only the low 32 bits of the result remain.
int32_t ReadVarInt(TMemoryStream& stream);
// The length is checked against the bytes left before anything is allocated.
void ReadString(TMemoryStream& stream, std::string& text);
// Writes 1 to 5 bytes; withCount first writes their number as one byte.
void WriteVarInt(TMemoryStream& stream, uint32_t value, bool withCount);
void WriteString(TMemoryStream& stream, const std::string& text);
// The number of bytes WriteVarInt emits for value, without the count byte.
int VarIntSize(uint32_t value);
