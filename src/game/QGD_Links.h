// The links from the game state up to the parts above it (the field, the battle scene, the
// message window, the save/load scene), each an abstract class with a null implementation.
// The main form installs the real ones when it shows and removes them when it is destroyed.
#pragma once

#include <string>

#include "platform/SysUtils.h"

// Raised where the program reaches a part that is not built yet, instead of answering as if
// it had run.
class ENotBuilt : public Exception {
public:
    explicit ENotBuilt(const std::string& what) : Exception(what + ": not built yet") {}
};
