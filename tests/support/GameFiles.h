// Game files for whole-program tests, written with our own writers.
#pragma once

#include <string>

#include "data/QD_DataBase.h"
#include "data/Stream.h"

// A database of fresh tables at path.
inline void WriteFreshDataBase(const std::string& path)
{
    TQenDataBase fresh;
    TMemoryStream bytes;
    fresh.SaveToStream(bytes);
    bytes.SaveToFile(path);
}
