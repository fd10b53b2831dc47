/*
 * Keeps a single block with its format number in one store shared by the whole process; reading
 * succeeds only when asked for that same format.
 */
#include "platform/Clipboard.h"

namespace platform {

void TClipboardStore::SetBlock(uint32_t format, std::vector<uint8_t> block)
{
    Format = format;
    Block = std::move(block);
    HasBlock = true;
}

bool TClipboardStore::GetBlock(uint32_t format, std::vector<uint8_t>& block) const
{
    if (!HasBlock || format != Format)
        return false;
    block = Block;
    return true;
}

TClipboardStore& Clipboard()
{
    static TClipboardStore store;
    return store;
}

}  // namespace platform
