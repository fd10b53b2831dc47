// Event scripts in their stored line form, and the base of every record that owns one
// (map event pages, battle event pages, common events).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include <vector>

#include "data/Catalog.h"

// The integer parameters of a line. Most commands have a few: those are kept inside the
// line, so that loading a script does not allocate once per line.
class TScriptParams {
public:
    static constexpr int32_t InlineCount = 6;

    TScriptParams() = default;
    TScriptParams(std::initializer_list<int32_t> values);
    TScriptParams(const TScriptParams& other) { *this = other; }
    TScriptParams(TScriptParams&& other) noexcept { *this = std::move(other); }
    TScriptParams& operator=(const TScriptParams& other);
    TScriptParams& operator=(TScriptParams&& other) noexcept;

    int32_t Count() const { return N; }
    int32_t* Data() { return Heap ? Heap.get() : Inline; }
    const int32_t* Data() const { return Heap ? Heap.get() : Inline; }
    // n entries, all 0; a negative n counts as 0.
    void Reset(int32_t n);

private:
    int32_t N = 0;
    int32_t Inline[InlineCount] = {};
    std::unique_ptr<int32_t[]> Heap;
};

// One command line: a code, its nesting depth, a string argument and integer parameters.
class TQenEventScriptLine {
public:
    int32_t Code = 0;
    int32_t Indent = 0;
    std::string Text;
    TScriptParams Params;

    int32_t ParamCount() const { return Params.Count(); }
    // 0 at or past the count.
    int32_t GetParam(int32_t index) const
    {
        return index >= 0 && index < ParamCount() ? Params.Data()[index] : 0;
    }
    // Ignored at or past the count.
    void SetParam(int32_t index, int32_t value)
    {
        if (index >= 0 && index < ParamCount())
            Params.Data()[index] = value;
    }
    // Resizes to n entries, keeping those that stay.
    void SetParamCount(int32_t n);
};

// The lines of a script. Stored form: per line the varints code and indent, the text as
// a string, the parameter count and one varint per parameter; no count, no end marker.
class TQenEventScriptList {
public:
    int32_t Count() const { return static_cast<int32_t>(Lines.size()); }
    // Nothing outside 0..Count - 1.
    TQenEventScriptLine* GetLine(int32_t index)
    {
        return index >= 0 && index < Count() ? &Lines[static_cast<size_t>(index)] : nullptr;
    }
    const TQenEventScriptLine* GetLine(int32_t index) const
    {
        return index >= 0 && index < Count() ? &Lines[static_cast<size_t>(index)] : nullptr;
    }
    TQenEventScriptLine& AddLine(int32_t code, int32_t indent = 0, std::string text = {},
        std::initializer_list<int32_t> params = {});
    void Clear() { Lines.clear(); }
    // Empties the list and decodes every line up to the end of the stream.
    void ReadLines(TMemoryStream& stream);
    void ReadLines(const uint8_t* bytes, size_t size);
    void WriteLines(TMemoryStream& stream) const;
    // A copy through the stored form, so that it shares nothing.
    void CopyFrom(const TQenEventScriptList& other);

private:
    std::vector<TQenEventScriptLine> Lines;
};

// A record with a script: a byte count chunk, next to it a heap-block chunk of that many
// bytes, and the lines decoded from them.
class TQenBaseEventPageItem : public TCatalogItem {
public:
    explicit TQenBaseEventPageItem(int32_t id) : TCatalogItem(id) { ClearScript(); }
    // The chunk reader, then the lines are decoded from the block.
    void LoadFromStream(TMemoryStream& stream) override;
    // The lines are encoded into the block, then the chunk writer.
    void SaveToStream(TMemoryStream& stream) const override;

    int32_t ScriptByteCount = 4;
    THeapBlock ScriptBytes;
    TQenEventScriptList Lines;

protected:
    // One empty line (code 0): four zero bytes.
    void ClearScript();
    void DescribeScriptCount(TCatalogVarData& field) { field.SetInteger(&ScriptByteCount, 0); }
    void DescribeScriptBytes(TCatalogVarData& field) { field.SetHeap(&ScriptBytes); }
};
