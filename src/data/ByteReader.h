// A fast reading cursor over a block of bytes, with the encoding of StreamUtils: for the
// bulk decoders (event scripts, move routes) that read many small values from one block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "data/Stream.h"

class TByteReader {
public:
    TByteReader(const uint8_t* data, size_t size) : Pos(data), End(data + size) {}

    bool AtEnd() const { return Pos >= End; }
    size_t Remaining() const { return static_cast<size_t>(End - Pos); }

    // Any number of bytes; only the low 32 bits remain. EReadError at the end.
    int32_t VarInt()
    {
        uint32_t result = 0;
        for (;;) {
            if (Pos == End)
                TMemoryStream::ThrowReadError();
            const uint8_t b = *Pos++;
            result = (result << 7) + (b & 127u);
            if (!(b & 128))
                return static_cast<int32_t>(result);
        }
    }

    // A varint length, then that many bytes; the length is checked before anything is
    // allocated.
    void String(std::string& text)
    {
        const int32_t length = VarInt();
        if (length < 0 || static_cast<size_t>(length) > Remaining())
            TMemoryStream::ThrowReadError();
        text.assign(reinterpret_cast<const char*>(Pos), static_cast<size_t>(length));
        Pos += length;
    }

    // Passes over a varint or a string without decoding it.
    void SkipVarInt()
    {
        while (Pos != End && (*Pos & 128))
            ++Pos;
        if (Pos == End)
            TMemoryStream::ThrowReadError();
        ++Pos;
    }
    void SkipString()
    {
        const int32_t length = VarInt();
        if (length < 0 || static_cast<size_t>(length) > Remaining())
            TMemoryStream::ThrowReadError();
        Pos += length;
    }

private:
    const uint8_t* Pos;
    const uint8_t* End;
};
