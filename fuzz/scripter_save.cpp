// The interpreter's save record on arbitrary bytes: the call stack with its frames'
// scripts and branch memory, and the wait gates. It reads or raises; what it read writes
// out and reads back to the same bytes.
#include <cstdint>
#include <cstdlib>

#include "RoundTrip.h"
#include "platform/SysUtils.h"
#include "game/QGD_Scripter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TQengBaseScripter scripter;
    TMemoryStream stream(data, size);
    try {
        scripter.LoadFromStream(stream);
    } catch (const Exception&) {
        return 0;
    }
    CheckRoundTrip(scripter);
    return 0;
}
