// The database reader on arbitrary bytes: it either reads them or raises one of its
// exceptions. What it read must write out and read back.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "data/QD_DataBase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static auto db = std::make_unique<TQenDataBase>();
    db->Reset();
    TMemoryStream stream(data, size);
    try {
        db->Parse(stream);
    } catch (const Exception&) {
        return 0;
    }
    TMemoryStream written;
    db->SaveToStream(written);
    written.SetPosition(0);
    try {
        db->Reset();
        db->Parse(written);
    } catch (const Exception&) {
        std::abort();  // our own output must read back
    }
    return 0;
}
