// A whole save file on arbitrary bytes, through the slot summary and the full load: either
// it loads, or it raises one of the reader's exceptions and the game in play stays as it
// was; a game that loaded saves, loads and saves again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "FuzzPlatform.h"
#include "data/QD_DataBase.h"
#include "data/QD_Player.h"
#include "game/QGD_SaveData.h"
#include "scenes/FormQenGameMain.h"

namespace {

struct TWorld {
    TWorld() : Platform("save_file")
    {
        GameFolder = Platform.Root + "/";
        DbPlayer->SetCount(3);
        DbItem->SetCount(4);
        DbSkill->SetCount(2);
        DbCommonEvent->SetCount(2);
        DbSystem->SetInitialParty({1, 2});
        State = std::make_unique<TQengSaveData>();
        GameSaveData = State.get();
    }
    TFuzzPlatform Platform;
    TQenDataBase Db;
    std::unique_ptr<TQengSaveData> State;
};

std::vector<uint8_t> Bytes(TQengSaveData& state)
{
    TMemoryStream stream;
    state.WriteToStream(stream);
    return stream.Vector();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TWorld world;
    TQengSaveData& state = *world.State;
    state.Reset();
    world.Platform.Write("Save01.qsd", data, size);
    (void)state.SlotInUse(1);
    const std::vector<uint8_t> before = Bytes(state);
    try {
        state.LoadGame(1);
    } catch (const Exception&) {
        if (Bytes(state) != before)
            std::abort();  // a refused file leaves the game in play
        return 0;
    }
    const std::vector<uint8_t> loaded = Bytes(state);
    world.Platform.Write("Save02.qsd", loaded.data(), loaded.size());
    try {
        state.LoadGame(2);
    } catch (const Exception&) {
        std::abort();  // our own output must read back
    }
    if (Bytes(state) != loaded)
        std::abort();
    return 0;
}
