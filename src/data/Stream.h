// An in-memory byte stream with a read/write position. Files are read into one whole and
// written from one whole (the writer replaces the file only once every byte is out).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/Files.h"

class TMemoryStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : Bytes(std::move(bytes)) {}
    TMemoryStream(const uint8_t* data, size_t size) : Bytes(data, data + size) {}

    size_t Size() const { return Bytes.size(); }
    size_t Position() const { return Pos; }
    // Moves the position; a position past the end raises EReadError.
    void SetPosition(size_t position);
    // The bytes left to read: up to the end, or up to the end of a read window.
    size_t Remaining() const
    {
        const size_t end = ReadEnd();
        return Pos < end ? end - Pos : 0;
    }

    // Reads exactly count bytes or raises EReadError (nothing is consumed then).
    void ReadBuffer(void* buffer, size_t count);
    uint8_t ReadByte()
    {
        if (Pos >= ReadEnd())
            ThrowReadError();
        return Bytes[Pos++];
    }
    void Skip(size_t count);

    // Writes at the position, growing the stream as needed.
    void WriteBuffer(const void* buffer, size_t count);
    void WriteByte(uint8_t value);

    void Clear()
    {
        Bytes.clear();
        Pos = 0;
    }
    const uint8_t* Data() const { return Bytes.data(); }
    const std::vector<uint8_t>& Vector() const { return Bytes; }

    // Whole-file transfer through the platform's file service. LoadFromFile raises
    // Exception with the platform's text when the file cannot be read or is larger than
    // maxBytes; SaveToFile raises EWriteError and leaves any earlier file untouched.
    void LoadFromFile(const std::string& path, size_t maxBytes = platform::filecap::Other);
    void SaveToFile(const std::string& path) const;

    [[noreturn]] static void ThrowReadError();

private:
    friend class TReadWindow;
    size_t ReadEnd() const { return End < Bytes.size() ? End : Bytes.size(); }

    std::vector<uint8_t> Bytes;
    size_t Pos = 0;
    size_t End = std::numeric_limits<size_t>::max();  // the end of the read window
};

// Confines reading to the next count bytes while it lives, so that a nested list or record
// cannot read past its own chunk into whatever follows it.
class TReadWindow {
public:
    TReadWindow(TMemoryStream& stream, size_t count) : Stream(stream), Saved(stream.End)
    {
        Stream.End = std::min(Saved, stream.Pos + count);
    }
    ~TReadWindow() { Stream.End = Saved; }
    TReadWindow(const TReadWindow&) = delete;
    TReadWindow& operator=(const TReadWindow&) = delete;

private:
    TMemoryStream& Stream;
    size_t Saved;
};
