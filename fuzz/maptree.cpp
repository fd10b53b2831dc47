// The map tree reader on arbitrary bytes: it either reads them or raises one of its
// exceptions; what it read writes out and reads back.
#include <cstdint>
#include <cstdlib>

#include "data/QD_MapTree.h"
#include "data/StreamUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TQenMapTree tree;
    TMemoryStream stream(data, size);
    try {
        tree.LoadFileBytes(stream);
    } catch (const Exception&) {
        return 0;
    }
    TMemoryStream written;
    WriteString(written, "QenMapTree");
    tree.SaveToStream(written);
    written.SetPosition(0);
    try {
        tree.LoadFileBytes(written);
    } catch (const Exception&) {
        std::abort();  // our own output must read back
    }
    return 0;
}
