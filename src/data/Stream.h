// An in-memory byte stream with a read/write position. Files are read into one whole and
// written from one whole (the writer replaces the file only once every byte is out).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TMemoryStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : Bytes(std::move(bytes)) {}
    TMemoryStream(const uint8_t* data, size_t size) : Bytes(data, data + size) {}

    size_t Size() const { return Bytes.size(); }
    size_t Position() const { return Pos; }
    // Moves the position; a position past the end raises EReadError.
    void SetPosition(size_t position);
    size_t Remaining() const { return Pos < Bytes.size() ? Bytes.size() - Pos : 0; }

    // Reads exactly count bytes or raises EReadError (nothing is consumed then).
    void ReadBuffer(void* buffer, size_t count);
    uint8_t ReadByte()
    {
        if (Pos >= Bytes.size())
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
    // Exception with the platform's text when the file cannot be read; SaveToFile raises
    // EWriteError and leaves any earlier file untouched.
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const;

    [[noreturn]] static void ThrowReadError();

private:
    std::vector<uint8_t> Bytes;
    size_t Pos = 0;
};
