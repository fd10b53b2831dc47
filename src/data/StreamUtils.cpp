/*
 * Reads and writes variable-length integers and the strings built on them; VarIntSize fixes how
 * many groups WriteVarInt emits.
 */
#include "data/StreamUtils.h"

int32_t ReadVarInt(TMemoryStream& stream)
{
    uint32_t result = 0;
    uint8_t b;
    do {
        b = stream.ReadByte();
        // The bytes 130 and 44 give 2 * 128 + 44 = 300; the set high bit of 130 announces another
        // byte.
        result = (result << 7) + (b & 127u);
    } while (b & 128u);
    return static_cast<int32_t>(result);
}

void ReadString(TMemoryStream& stream, std::string& text)
{
    const int32_t length = ReadVarInt(stream);
    // Five groups can set the sign bit, so a negative length is refused before the cast.
    if (length < 0 || static_cast<size_t>(length) > stream.Remaining())
        TMemoryStream::ThrowReadError();
    text.resize(static_cast<size_t>(length));
    stream.ReadBuffer(text.data(), text.size());
}

int VarIntSize(uint32_t value)
{
    int count = 1;
    for (int i = 1; i <= 4; ++i)
        if ((value >> (7 * i)) != 0)
            count = i + 1;
    return count;
}

void WriteVarInt(TMemoryStream& stream, uint32_t value, bool withCount)
{
    const int count = VarIntSize(value);
    // Room for five groups and the count byte.
    uint8_t bytes[6];
    int n = 0;
    if (withCount)
        bytes[n++] = static_cast<uint8_t>(count);
    for (int shift = count - 1; shift >= 1; --shift)
        bytes[n++] = static_cast<uint8_t>(((value >> (7 * shift)) & 127u) | 128u);
    bytes[n++] = static_cast<uint8_t>(value & 127u);
    stream.WriteBuffer(bytes, static_cast<size_t>(n));
}

void WriteString(TMemoryStream& stream, const std::string& text)
{
    WriteVarInt(stream, static_cast<uint32_t>(text.size()), false);
    stream.WriteBuffer(text.data(), text.size());
}
