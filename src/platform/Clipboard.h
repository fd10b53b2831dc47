// An in-process clipboard of blocks in numbered formats (the game itself never uses it).
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

class TClipboardStore {
public:
    // Replaces the clipboard's contents with one block.
    void SetBlock(uint32_t format, std::vector<uint8_t> block);
    bool GetBlock(uint32_t format, std::vector<uint8_t>& block) const;

private:
    uint32_t Format = 0;
    std::vector<uint8_t> Block;
    bool HasBlock = false;
};

TClipboardStore& Clipboard();

}  // namespace platform
