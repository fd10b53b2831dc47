// The dungeon generator on any map the reader accepts: sizes, settings, generator tiles,
// events and vehicle starts all come from the bytes; every write must stay in the map.
#include <cstdint>
#include <cstdlib>

#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "game/QGD_Random.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TQenMap map(0);
    TMemoryStream stream(data, size);
    try {
        map.LoadFileBytes(stream);
    } catch (const Exception&) {
        return 0;
    }
    if (map.Width * map.Height > 4096)
        return 0;
    // Vehicle starts made from any two stored integers: computed wide, then wrapped.
    TQenMapStartPosition starts;
    for (int32_t kind = 1; kind <= 3; ++kind)
        starts.Starts[static_cast<size_t>(kind)] = {0, static_cast<int32_t>(int64_t{map.PanoramaSpeedX} * kind),
                                                    static_cast<int32_t>(int64_t{map.PanoramaSpeedY} - kind)};
    TQengRandom random;
    random.Randomize(static_cast<uint32_t>(size));
    map.GenerateDungeon(map.SaveCount, map.EditorValues[0], &starts, [&](int32_t n) { return random.Random(n); });
    const size_t cells = static_cast<size_t>(map.Width) * static_cast<size_t>(map.Height);
    if (map.LowerLayer->Tiles.size() != cells || map.UpperLayer->Tiles.size() != cells)
        std::abort();
    return 0;
}
