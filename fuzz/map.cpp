// The map file reader on arbitrary bytes: it either reads them or raises one of its
// exceptions, and what it read has layers of the map's size and writes out and reads back.
#include <cstdint>
#include <cstdlib>

#include "data/QD_Map.h"
#include "data/StreamUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TQenMap map(0);
    TMemoryStream stream(data, size);
    try {
        map.LoadFileBytes(stream);
    } catch (const Exception&) {
        return 0;
    }
    const size_t cells = static_cast<size_t>(map.Width) * static_cast<size_t>(map.Height);
    if (map.LowerLayer->Tiles.size() != cells || map.UpperLayer->Tiles.size() != cells)
        std::abort();
    TMemoryStream written;
    WriteString(written, "QenMapUnit");
    map.SaveToStream(written);
    written.SetPosition(0);
    try {
        map.LoadFileBytes(written);
    } catch (const Exception&) {
        std::abort();  // our own output must read back
    }
    return 0;
}
