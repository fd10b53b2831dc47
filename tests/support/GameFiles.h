// Game files for whole-program tests, written with our own writers.
#pragma once

#include <string>

#include "data/QD_DataBase.h"
#include "data/QD_MapTree.h"
#include "data/Stream.h"

// A database of fresh tables at path.
inline void WriteFreshDataBase(const std::string& path)
{
    TQenDataBase fresh;
    TMemoryStream bytes;
    fresh.SaveToStream(bytes);
    bytes.SaveToFile(path);
}

// A map tree with no maps at path.
inline void WriteFreshMapTree(const std::string& path)
{
    TQenMapTree tree;
    tree.SaveToFile(path);
}

// The files every game folder holds: a fresh database and an empty map tree.
inline void WriteFreshGameFiles(const std::string& folder)
{
    WriteFreshDataBase(folder + "SLM_RT.qdb");
    WriteFreshMapTree(folder + "SLM_RT.qmt");
}
