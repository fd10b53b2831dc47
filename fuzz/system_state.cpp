// The system state and the teleport targets of a save on arbitrary bytes: each either
// reads them or raises one of its exceptions; what it read must write out and read back
// to the same bytes, and its switches and variables must read safely.
// Input: one byte choosing the record (even: system state, odd: teleport targets), then
// the record's bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "FuzzPlatform.h"
#include "RoundTrip.h"
#include "data/Folders.h"
#include "data/QD_DataBase.h"
#include "game/QGD_System.h"
#include "game/QGD_Teleport.h"

namespace {

struct TState {
    TFuzzPlatform Platform{"slm_fuzz_system"};
    TQenDataBase Data;
    TQengSystem System;
    TQengTeleport Teleport;
    TState() { GameFolder = Platform.Root + "/"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static auto state = std::make_unique<TState>();
    if (size < 1)
        return 0;
    TMemoryStream stream(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        TQengSystem& system = state->System;
        try {
            system.LoadFromStream(stream);
        } catch (const Exception&) {
            return 0;
        }
        int32_t sum = 0;
        for (int32_t id = -1; id <= system.SwitchCount + 1; ++id)
            sum += system.GetSwitch(id);
        for (int32_t id = -1; id <= system.VariableCount + 1; ++id)
            sum += system.GetVariable(id) & 1;
        if (sum < 0)
            std::abort();
        CheckRoundTrip(system);
    } else {
        TQengTeleport& teleport = state->Teleport;
        try {
            teleport.LoadFromStream(stream);
        } catch (const Exception&) {
            return 0;
        }
        if (teleport.Count() < 1 || teleport.GetEscapeTarget()->ID != 0)
            std::abort();
        CheckRoundTrip(teleport);
    }
    return 0;
}
