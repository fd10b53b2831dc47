#include "data/QD_EventScript.h"

#include <algorithm>

#include "data/StreamUtils.h"

TQenEventScriptLine& TQenEventScriptList::AddLine(int32_t code, int32_t indent, std::string text,
    std::vector<int32_t> params)
{
    TQenEventScriptLine& line = Lines.emplace_back();
    line.Code = code;
    line.Indent = indent;
    line.Text = std::move(text);
    line.Params = std::move(params);
    return line;
}

void TQenEventScriptList::ReadLines(TMemoryStream& stream)
{
    Clear();
    while (stream.Position() < stream.Size()) {
        TQenEventScriptLine line;
        line.Code = ReadVarInt(stream);
        line.Indent = ReadVarInt(stream);
        ReadString(stream, line.Text);
        const int32_t count = ReadVarInt(stream);
        // Every parameter takes at least one byte.
        if (count < 0 || static_cast<size_t>(count) > stream.Remaining())
            TMemoryStream::ThrowReadError();
        line.SetParamCount(count);
        for (auto& param : line.Params)
            param = ReadVarInt(stream);
        Lines.push_back(std::move(line));
    }
}

void TQenEventScriptList::ReadLines(const uint8_t* bytes, size_t size)
{
    TMemoryStream stream(bytes, size);
    ReadLines(stream);
}

void TQenEventScriptList::WriteLines(TMemoryStream& stream) const
{
    for (const auto& line : Lines) {
        WriteVarInt(stream, static_cast<uint32_t>(line.Code), false);
        WriteVarInt(stream, static_cast<uint32_t>(line.Indent), false);
        WriteString(stream, line.Text);
        WriteVarInt(stream, static_cast<uint32_t>(line.ParamCount()), false);
        for (const int32_t param : line.Params)
            WriteVarInt(stream, static_cast<uint32_t>(param), false);
    }
}

void TQenEventScriptList::CopyFrom(const TQenEventScriptList& other)
{
    TMemoryStream bytes;
    other.WriteLines(bytes);
    bytes.SetPosition(0);
    ReadLines(bytes);
}

void TQenBaseEventPageItem::ClearScript()
{
    ScriptByteCount = 4;
    ScriptBytes.assign(4, 0);
    Lines.ReadLines(ScriptBytes.data(), ScriptBytes.size());
}

void TQenBaseEventPageItem::LoadFromStream(TMemoryStream& stream)
{
    TCatalogItem::LoadFromStream(stream);
    // The count chunk may disagree with the block: decode no more than the block holds.
    const size_t size = std::min(ScriptBytes.size(), static_cast<size_t>(std::max(ScriptByteCount, 0)));
    Lines.ReadLines(ScriptBytes.data(), size);
}

void TQenBaseEventPageItem::SaveToStream(TMemoryStream& stream) const
{
    auto& self = const_cast<TQenBaseEventPageItem&>(*this);
    TMemoryStream bytes;
    Lines.WriteLines(bytes);
    self.ScriptBytes = bytes.Vector();
    self.ScriptByteCount = static_cast<int32_t>(self.ScriptBytes.size());
    TCatalogItem::SaveToStream(stream);
}
