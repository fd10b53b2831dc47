/*
 * Copies bytes between callers and one byte vector at a shared position. Reads are limited by
 * Remaining and so by a read window; writes and SetPosition look at the whole vector.
 */
#include "data/Stream.h"

#include <cstring>

#include "platform/SysUtils.h"
#include "platform/Files.h"

void TMemoryStream::ThrowReadError()
{
    throw EReadError();
}

void TMemoryStream::SetPosition(size_t position)
{
    if (position > Bytes.size())
        ThrowReadError();
    Pos = position;
}

void TMemoryStream::ReadBuffer(void* buffer, size_t count)
{
    if (count > Remaining())
        ThrowReadError();
    // An empty vector may have a null data pointer, which memcpy must not get.
    if (count != 0)
        std::memcpy(buffer, Bytes.data() + Pos, count);
    Pos += count;
}

void TMemoryStream::Skip(size_t count)
{
    if (count > Remaining())
        ThrowReadError();
    Pos += count;
}

void TMemoryStream::WriteBuffer(const void* buffer, size_t count)
{
    if (count == 0)
        return;
    // Existing bytes are overwritten first: 4 bytes at position 8 of 10 give a size of 12.
    if (Pos + count > Bytes.size())
        Bytes.resize(Pos + count);
    std::memcpy(Bytes.data() + Pos, buffer, count);
    Pos += count;
}

void TMemoryStream::WriteByte(uint8_t value)
{
    if (Pos == Bytes.size())
        Bytes.push_back(value);
    else
        Bytes[Pos] = value;
    ++Pos;
}

void TMemoryStream::LoadFromFile(const std::string& path, size_t maxBytes)
{
    Bytes = platform::ReadWholeFile(path, maxBytes);
    Pos = 0;
}

void TMemoryStream::SaveToFile(const std::string& path) const
{
    platform::WriteWholeFile(path, Bytes);
}
