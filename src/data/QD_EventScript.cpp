/*
 * Turns the stored bytes of a script into a list of lines and back. On load the chunk reader fills
 * the byte block and ReadLines decodes it to its end. On save the lines are encoded afresh and
 * replace the block and its count before the chunk writer runs. Between the two the decoded lines
 * are what counts: a change made to the block alone is lost on saving.
 */
#include "data/QD_EventScript.h"

#include <algorithm>

#include "data/ByteReader.h"
#include "data/StreamUtils.h"

TScriptParams::TScriptParams(std::initializer_list<int32_t> values)
{
    Reset(static_cast<int32_t>(values.size()));
    std::copy(values.begin(), values.end(), Data());
}

TScriptParams& TScriptParams::operator=(const TScriptParams& other)
{
    if (this != &other) {
        // Reset comes first because it chooses the storage that Data() then returns.
        Reset(other.N);
        std::copy(other.Data(), other.Data() + other.N, Data());
    }
    return *this;
}

TScriptParams& TScriptParams::operator=(TScriptParams&& other) noexcept
{
    // Without this test a self-move would end with N = 0 and lose the parameters.
    if (this == &other)
        return *this;
    N = other.N;
    Heap = std::move(other.Heap);
    std::copy(other.Inline, other.Inline + InlineCount, Inline);
    // The source's heap pointer is already null, so a count of 0 leaves it a valid empty list that
    // can be Reset again.
    other.N = 0;
    return *this;
}

void TScriptParams::Reset(int32_t n)
{
    // Six entries still fit inline, a seventh moves all of them to a zeroed heap array.
    N = std::max(n, 0);
    if (N > InlineCount)
        Heap = std::make_unique<int32_t[]>(static_cast<size_t>(N));
    else {
        // Data() prefers the heap whenever it is set, so a shrinking list must let go of it.
        Heap.reset();
        std::fill(Inline, Inline + InlineCount, 0);
    }
}

void TQenEventScriptLine::SetParamCount(int32_t n)
{
    // The old values are moved out because Reset wipes them. Going from {7, 9} to 4 entries gives
    // {7, 9, 0, 0}, to 1 entry {7}.
    TScriptParams kept = std::move(Params);
    Params.Reset(n);
    std::copy(kept.Data(), kept.Data() + std::min(kept.Count(), Params.Count()), Params.Data());
}

// The reference returned holds only until the list grows again or is cleared.
TQenEventScriptLine& TQenEventScriptList::AddLine(int32_t code, int32_t indent, std::string text,
    std::initializer_list<int32_t> params)
{
    TQenEventScriptLine& line = Lines.emplace_back();
    line.Code = code;
    line.Indent = indent;
    line.Text = std::move(text);
    line.Params = TScriptParams(params);
    return line;
}

// The number of whole lines in the bytes, counted without decoding them.
static size_t CountLines(const uint8_t* bytes, size_t size)
{
    TByteReader reader(bytes, size);
    size_t lines = 0;
    try {
        while (!reader.AtEnd()) {
            reader.SkipVarInt();
            reader.SkipVarInt();
            reader.SkipString();
            const int32_t count = reader.VarInt();
            if (count < 0 || static_cast<size_t>(count) > reader.Remaining())
                break;
            for (int32_t i = 0; i < count; ++i)
                reader.SkipVarInt();
            ++lines;
        }
    } catch (const EReadError&) {
        // The decoder below raises at the same place.
    }
    // Only used to reserve memory, so stopping early at a malformed line does no harm.
    return lines;
}

void TQenEventScriptList::ReadLines(const uint8_t* bytes, size_t size)
{
    Clear();
    // The extra place is for a line that is begun and then fails to decode.
    Lines.reserve(CountLines(bytes, size) + 1);
    TByteReader reader(bytes, size);
    while (!reader.AtEnd()) {
        TQenEventScriptLine& line = Lines.emplace_back();
        try {
            line.Code = reader.VarInt();
            line.Indent = reader.VarInt();
            reader.String(line.Text);
            const int32_t count = reader.VarInt();
            // Every parameter takes at least one byte.
            if (count < 0 || static_cast<size_t>(count) > reader.Remaining())
                TMemoryStream::ThrowReadError();
            line.Params.Reset(count);
            int32_t* params = line.Params.Data();
            for (int32_t i = 0; i < count; ++i)
                params[i] = reader.VarInt();
        } catch (...) {
            // Drops the half-read line, so after an error the list holds just the whole lines
            // before it.
            Lines.pop_back();
            throw;
        }
    }
}

void TQenEventScriptList::ReadLines(TMemoryStream& stream)
{
    ReadLines(stream.Data() + stream.Position(), stream.Remaining());
    // Reached only when decoding succeeds; after an error the stream keeps its old position.
    stream.SetPosition(stream.Size());
}

void TQenEventScriptList::WriteLines(TMemoryStream& stream) const
{
    for (const auto& line : Lines) {
        WriteVarInt(stream, static_cast<uint32_t>(line.Code), false);
        WriteVarInt(stream, static_cast<uint32_t>(line.Indent), false);
        WriteString(stream, line.Text);
        WriteVarInt(stream, static_cast<uint32_t>(line.ParamCount()), false);
        for (int32_t i = 0; i < line.ParamCount(); ++i)
            WriteVarInt(stream, static_cast<uint32_t>(line.GetParam(i)), false);
    }
}

void TQenEventScriptList::CopyFrom(const TQenEventScriptList& other)
{
    // The bytes are complete before ReadLines clears this list, so copying a list onto itself
    // works too.
    TMemoryStream bytes;
    other.WriteLines(bytes);
    bytes.SetPosition(0);
    ReadLines(bytes);
}

void TQenBaseEventPageItem::ClearScript()
{
    ScriptByteCount = 4;
    // One zero byte each for code, indent, text length and parameter count.
    ScriptBytes.assign(4, 0);
    Lines.ReadLines(ScriptBytes.data(), ScriptBytes.size());
}

void TQenBaseEventPageItem::LoadFromStream(TMemoryStream& stream)
{
    TCatalogItem::LoadFromStream(stream);
    // The lines come from the whole block, whatever the count chunk says (or if it is missing).
    Lines.ReadLines(ScriptBytes.data(), ScriptBytes.size());
}

void TQenBaseEventPageItem::SaveToStream(TMemoryStream& stream) const
{
    auto& self = const_cast<TQenBaseEventPageItem&>(*this);
    TMemoryStream bytes;
    Lines.WriteLines(bytes);
    // Must precede the chunk writer, which takes the block and count from these fields. An empty
    // list stores a count of 0.
    self.ScriptBytes = bytes.Vector();
    self.ScriptByteCount = static_cast<int32_t>(self.ScriptBytes.size());
    TCatalogItem::SaveToStream(stream);
}
