/*
 * Turns records and id-ordered lists into a tagged byte stream and back, and builds copying and
 * clipboard transfer on that same pair of routines. For a record, DescribeField tells where a
 * chunk's field lives and of what kind it is, and the generic reader and writer act on the answer,
 * recursing for nested lists and records. Lists keep their items in ascending id order, which the
 * lookups need for their binary search. New items come from NewItem, which first charges the
 * current thread's TRecordBudget, so a budget must be alive around a load for its limit to apply.
 */
#include "data/Catalog.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "data/StreamUtils.h"
#include "platform/Clipboard.h"

void TCatalogVarData::SetBuffer(uint8_t kind, void* data, int32_t size)
{
    Kind = kind;
    Data = data;
    Size = size;
}

// Size stays 0 because an integer is stored as a varint, whose length depends on the value;
// neither the reader nor the writer looks at Size for this kind.
void TCatalogVarData::SetInteger(int32_t* data, int32_t defaultValue)
{
    Kind = fkInteger;
    Data = data;
    Size = 0;
    DefaultInt = defaultValue;
}

void TCatalogVarData::SetBoolean(bool* data, bool defaultValue)
{
    // The writer copies the bool out as one raw byte and compares it with DefaultBool, so a wider
    // bool would break both steps.
    static_assert(sizeof(bool) == 1);
    Kind = fkBoolean;
    Data = data;
    Size = 1;
    DefaultBool = defaultValue ? 1 : 0;
}

void TCatalogVarData::SetDouble(double* data, double defaultValue)
{
    Kind = fkReal;
    Data = data;
    Size = 8;
    DefaultFloat = defaultValue;
}

void TCatalogVarData::SetString(std::string* data, bool omitEmpty)
{
    Kind = fkString;
    Data = data;
    Size = 0;
    // This affects writing alone: with 0, an empty string is still stored, as a chunk of length
    // zero.
    OmitEmpty = omitEmpty ? 1 : 0;
}

// ---- records

void TCatalogBaseItem::SaveToStream(TMemoryStream& stream) const
{
    // The writer only reads the fields it is shown.
    auto& self = const_cast<TCatalogBaseItem&>(*this);
    // One descriptor serves all the ids and just Kind is reset between them, so DescribeField has
    // to fill in whatever its kind uses; the setters do that.
    TCatalogVarData field;
    TMemoryStream nested;
    // Chunks go out in ascending id order. A field described under an id above 999 would not be
    // saved, although the reader would accept it.
    for (int32_t id = 1; id <= 999; ++id) {
        field.Kind = fkNone;
        self.DescribeField(id, field, false);
        switch (field.Kind) {
        case fkInteger: {
            const int32_t value = *static_cast<int32_t*>(field.Data);
            // A value equal to its default is left out, and on loading it comes back through
            // Clear. The default given in DescribeField must therefore match what Clear sets, or a
            // saved record would load with another value.
            if (value == field.DefaultInt)
                continue;
            WriteVarInt(stream, static_cast<uint32_t>(id), false);
            WriteVarInt(stream, static_cast<uint32_t>(value), true);
            break;
        }
        case fkBoolean: {
            uint8_t value;
            std::memcpy(&value, field.Data, 1);
            if (value == field.DefaultBool)
                continue;
            WriteVarInt(stream, static_cast<uint32_t>(id), false);
            WriteVarInt(stream, 1, false);
            stream.WriteByte(value);
            break;
        }
        case fkReal: {
            double value;
            std::memcpy(&value, field.Data, 8);
            if (value == field.DefaultFloat)
                continue;
            WriteVarInt(stream, static_cast<uint32_t>(id), false);
            WriteVarInt(stream, 8, false);
            stream.WriteBuffer(&value, 8);
            break;
        }
        // Fixed and heap blocks have no default to compare with, so they are written even when
        // they hold nothing but zeros.
        case fkFixed:
            WriteVarInt(stream, static_cast<uint32_t>(id), false);
            WriteVarInt(stream, static_cast<uint32_t>(field.Size), false);
            stream.WriteBuffer(field.Data, static_cast<size_t>(field.Size));
            break;
        case fkHeap: {
            const auto& block = *static_cast<THeapBlock*>(field.Data);
            WriteVarInt(stream, static_cast<uint32_t>(id), false);
            WriteVarInt(stream, static_cast<uint32_t>(block.size()), false);
            stream.WriteBuffer(block.data(), block.size());
            break;
        }
        case fkString: {
            const auto& text = *static_cast<std::string*>(field.Data);
            if (field.OmitEmpty && text.empty())
                continue;
            WriteVarInt(stream, static_cast<uint32_t>(id), false);
            WriteString(stream, text);
            break;
        }
        case fkList:
        case fkRecord:
            // The length has to precede the bytes, so the nested part is first written to a side
            // stream and measured. Clearing drops what an earlier list or record field of this
            // same record left there.
            nested.Clear();
            if (field.Kind == fkList)
                static_cast<TCatalog*>(field.Data)->SaveToStream(nested);
            else
                static_cast<TCatalogBaseItem*>(field.Data)->SaveToStream(nested);
            WriteVarInt(stream, static_cast<uint32_t>(id), false);
            WriteVarInt(stream, static_cast<uint32_t>(nested.Size()), false);
            stream.WriteBuffer(nested.Data(), nested.Size());
            break;
        default:
            continue;
        }
    }
    // Id 0 ends the record, which is why field ids start at 1. A record with every field omitted
    // is this single byte.
    stream.WriteByte(0);
}

void TCatalogBaseItem::LoadFromStream(TMemoryStream& stream)
{
    // Chunks missing from the stream mean default values, so the record must be reset before the
    // first one is read.
    Clear();
    TCatalogVarData field;
    for (;;) {
        const int32_t id = ReadVarInt(stream);
        if (id == 0)
            break;
        const int32_t length = ReadVarInt(stream);
        const size_t start = stream.Position();
        // A length that is negative or runs past the data is a damaged file.
        if (length < 0 || static_cast<size_t>(length) > stream.Remaining())
            TMemoryStream::ThrowReadError();
        const size_t size = static_cast<size_t>(length);
        field.Kind = fkNone;
        DescribeField(id, field, true);
        switch (field.Kind) {
        case fkInteger:
            *static_cast<int32_t*>(field.Data) = ReadVarInt(stream);
            break;
        case fkBoolean:
            // Any non-zero byte is true; a bool may hold nothing but 0 or 1.
            if (length == 1)
                *static_cast<bool*>(field.Data) = stream.ReadByte() != 0;
            break;
        // A block of another size than the field's is not read in part: the field keeps the value
        // from Clear and the bytes are passed over below.
        case fkFixed:
        case fkReal:
            if (length == field.Size)
                stream.ReadBuffer(field.Data, size);
            break;
        case fkHeap: {
            auto& block = *static_cast<THeapBlock*>(field.Data);
            // The length was checked against the remaining bytes above, so a damaged length cannot
            // ask for more memory than the stream has data.
            block.resize(size);
            stream.ReadBuffer(block.data(), size);
            break;
        }
        case fkString: {
            auto& text = *static_cast<std::string*>(field.Data);
            text.resize(size);
            stream.ReadBuffer(text.data(), size);
            break;
        }
        case fkList: {
            // The window gets this chunk's size and lasts just for the nested load; it is gone
            // before SetPosition runs after the switch.
            TReadWindow window(stream, size);
            static_cast<TCatalog*>(field.Data)->LoadFromStream(stream);
            break;
        }
        case fkRecord: {
            TReadWindow window(stream, size);
            static_cast<TCatalogBaseItem*>(field.Data)->LoadFromStream(stream);
            break;
        }
        default:
            break;
        }
        // The next chunk starts right behind this payload, whatever the case above consumed. That
        // is how unknown ids and fields of the wrong size are skipped: a payload of 4 bytes at
        // position 10 resumes at 14.
        stream.SetPosition(start + size);
    }
}

// Copies just what DescribeField exposes. The list writes an item's ID outside the record, so the
// target keeps its own ID unless its fields include it.
void TCatalogBaseItem::Assign(const TCatalogBaseItem& source)
{
    Clear();
    TMemoryStream bytes;
    source.SaveToStream(bytes);
    bytes.SetPosition(0);
    LoadFromStream(bytes);
}

// Clipboard blocks: a 32-bit byte count, a 32-bit item count, then the bytes.
static std::vector<uint8_t> MakeClipboardBlock(const TMemoryStream& bytes, uint32_t items)
{
    std::vector<uint8_t> block(8 + bytes.Size());
    const uint32_t size = static_cast<uint32_t>(bytes.Size());
    std::memcpy(block.data(), &size, 4);
    std::memcpy(block.data() + 4, &items, 4);
    if (bytes.Size())
        std::memcpy(block.data() + 8, bytes.Data(), bytes.Size());
    return block;
}

// The record bytes and item count of a clipboard block, or false when there is none.
static bool ReadClipboardBlock(uint32_t format, TMemoryStream& bytes, uint32_t& items)
{
    std::vector<uint8_t> block;
    if (!platform::Clipboard().GetBlock(format, block) || block.size() < 8)
        return false;
    uint32_t size;
    std::memcpy(&size, block.data(), 4);
    std::memcpy(&items, block.data() + 4, 4);
    // A byte count larger than the block is cut to what is there: a 20-byte block claiming 100
    // yields 12. Bytes beyond a smaller count are ignored.
    if (size > block.size() - 8)
        size = static_cast<uint32_t>(block.size() - 8);
    bytes = TMemoryStream(block.data() + 8, size);
    return true;
}

void TCatalogBaseItem::CopyToClipboard(uint32_t format) const
{
    TMemoryStream bytes;
    SaveToStream(bytes);
    platform::Clipboard().SetBlock(format, MakeClipboardBlock(bytes, 1));
}

// Loads one record and ignores the item count. With no usable block the record stays untouched,
// but an error while reading comes after Clear and leaves it partly filled.
bool TCatalogBaseItem::PasteFromClipboard(uint32_t format)
{
    TMemoryStream bytes;
    uint32_t items = 0;
    if (!ReadClipboardBlock(format, bytes, items))
        return false;
    LoadFromStream(bytes);
    return true;
}

// ---- the record budget

namespace {
// Null means no limit. Being per thread, a budget does not affect loads running on other threads.
thread_local TRecordBudget* CurrentBudget = nullptr;
// What a list spends beside the item itself: its pointer and the allocation's own cost.
constexpr size_t ItemOverhead = 32;
}  // namespace

// A file of 1 MiB gets 32 + 16 = 48 MiB. Capping fileBytes at SIZE_MAX / 64 keeps the product at
// or below a quarter of SIZE_MAX, so neither the multiplication nor the added floor can wrap.
TRecordBudget::TRecordBudget(size_t fileBytes)
    : Left(FloorBytes + std::min(fileBytes, SIZE_MAX / 64) * BytesPerFileByte), Outer(CurrentBudget)
{
    CurrentBudget = this;
}

// Budgets must end in the reverse order of their creation, as scoped locals do. What the inner one
// spent is not taken from the outer one.
TRecordBudget::~TRecordBudget()
{
    CurrentBudget = Outer;
}

void TRecordBudget::Check(size_t bytes)
{
    if (CurrentBudget && bytes > CurrentBudget->Left)
        throw EReadError();
}

void TRecordBudget::Charge(size_t bytes)
{
    // Checking first keeps the unsigned subtraction from wrapping. Spending exactly what is left
    // is allowed, and deleting items gives nothing back.
    Check(bytes);
    if (CurrentBudget)
        CurrentBudget->Left -= bytes;
}

// ---- lists

std::unique_ptr<TCatalogItem> TCatalog::NewItem(int32_t id) const
{
    // Charged before the factory runs, so an item over the budget is never allocated. An item of
    // 96 bytes costs 128.
    TRecordBudget::Charge(ItemBytes + ItemOverhead);
    return Factory(id);
}

static bool IdBelow(const std::unique_ptr<TCatalogItem>& item, int32_t id)
{
    return item->ID < id;
}

TCatalogItem* TCatalog::GetItem(int32_t index) const
{
    if (index < 0)
        throw EListError(index);
    if (index >= Count())
        return nullptr;
    return Items[static_cast<size_t>(index)].get();
}

TCatalogItem* TCatalog::FindItem(int32_t id) const
{
    if (Items.empty() || id > Items.back()->ID)
        return nullptr;
    // In a list without gaps, id n sits at index n - 1 and needs no search. With ids 1, 2, 5, id 2
    // is found here, while 5 exceeds the count and goes to the search.
    if (id >= 1 && id <= Count() && Items[static_cast<size_t>(id - 1)]->ID == id)
        return Items[static_cast<size_t>(id - 1)].get();
    // The items are in ascending id order.
    const auto it = std::lower_bound(Items.begin(), Items.end(), id, IdBelow);
    return it != Items.end() && (*it)->ID == id ? it->get() : nullptr;
}

TCatalogItem* TCatalog::GetOrAddItem(int32_t id)
{
    if (!Items.empty() && id <= Items.back()->ID) {
        // The dense case answers at once; the search keeps the order for the rest.
        if (id >= 1 && id <= Count() && Items[static_cast<size_t>(id - 1)]->ID == id)
            return Items[static_cast<size_t>(id - 1)].get();
        // The id is not above the last one, so the search stops at an existing item and the result
        // needs no end check. With ids 1 and 3, asking for 2 stops at 3 and inserts before it.
        // Pointers to other items stay valid, since the vector moves just their owners.
        const auto it = std::lower_bound(Items.begin(), Items.end(), id, IdBelow);
        if ((*it)->ID == id)
            return it->get();
        return Items.insert(it, NewItem(id))->get();
    }
    Items.push_back(NewItem(id));
    return Items.back().get();
}

TCatalogItem* TCatalog::AppendItem()
{
    const int32_t id = Items.empty() ? 1 : Items.back()->ID + 1;
    Items.push_back(NewItem(id));
    return Items.back().get();
}

// Later ids move down by one, so deleting 2 from 1, 2, 3, 4 leaves 1, 2, 3. The order survives,
// but ids stored elsewhere are not adjusted. An unknown id changes nothing.
void TCatalog::DeleteItem(int32_t id)
{
    for (auto it = Items.begin(); it != Items.end(); ++it) {
        if ((*it)->ID == id) {
            it = Items.erase(it);
            for (; it != Items.end(); ++it)
                (*it)->SetID((*it)->ID - 1);
            return;
        }
    }
}

void TCatalog::SetCount(int32_t n)
{
    Clear();
    for (int32_t id = 1; id <= n; ++id)
        GetOrAddItem(id);
}

void TCatalog::LoadItem(int32_t index, TMemoryStream& stream)
{
    if (TCatalogItem* item = GetItem(index))
        item->LoadFromStream(stream);
}

void TCatalog::SaveItem(int32_t index, TMemoryStream& stream) const
{
    if (TCatalogItem* item = GetItem(index))
        item->SaveToStream(stream);
}

void TCatalog::Assign(const TCatalog& source)
{
    // Clear would otherwise destroy the items about to be copied.
    if (&source == this)
        return;
    Clear();
    for (const auto& item : source.Items)
        GetOrAddItem(item->ID)->Assign(*item);
}

int32_t TCatalog::ReadItemCount(TMemoryStream& stream) const
{
    const int32_t n = ReadVarInt(stream);
    // Every item takes at least two bytes (its id and its end marker).
    if (n < 0 || static_cast<size_t>(n) > stream.Remaining() / 2)
        TMemoryStream::ThrowReadError();
    // Refuses an excessive count before any item is built. Nothing is charged here because NewItem
    // charges each item as it is created.
    TRecordBudget::Check(static_cast<size_t>(n) * (ItemBytes + ItemOverhead));
    return n;
}

void TCatalog::LoadItems(TMemoryStream& stream, int32_t n)
{
    // Ids past the last item are appended. From the first id that is not, every item is
    // found through an index and new ones are appended too; one sort puts them in order
    // once all are read. A failure leaves the order to the caller, who empties the list.
    std::unordered_map<int32_t, TCatalogItem*> index;
    bool indexed = false;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t id = ReadVarInt(stream);
        TCatalogItem* item = nullptr;
        // Ids 1, 2, 5, 3, 2 show both paths: 1, 2 and 5 are appended directly, 3 builds the index
        // and is appended, and the second 2 finds the existing item and reads into it again. The
        // final sort gives 1, 2, 3, 5.
        if (!indexed && (Items.empty() || id > Items.back()->ID)) {
            Items.push_back(NewItem(id));
            item = Items.back().get();
        } else {
            if (!indexed) {
                index.reserve(Items.size() + static_cast<size_t>(n - i));
                for (const auto& existing : Items)
                    index.emplace(existing->ID, existing.get());
                indexed = true;
            }
            // The indexed pointers survive growth of the vector, as the items themselves do not
            // move. Until the sort the list may be out of order, so a ReadItem override must not
            // look up items in this list by id.
            auto [it, added] = index.try_emplace(id, nullptr);
            if (added) {
                Items.push_back(NewItem(id));
                it->second = Items.back().get();
            }
            item = it->second;
        }
        ReadItem(*item, stream);
    }
    if (indexed)
        std::sort(Items.begin(), Items.end(), [](const auto& a, const auto& b) { return a->ID < b->ID; });
}

void TCatalog::LoadFromStream(TMemoryStream& stream)
{
    Clear();
    try {
        LoadItems(stream, ReadItemCount(stream));
    } catch (...) {
        // Leaves an empty list rather than a partly read or unsorted one; the caller still gets
        // the error.
        Clear();
        throw;
    }
}

// No end marker follows the list, as the count delimits it. Items 1 and 2 with no stored fields
// give the five bytes 2, 1, 0, 2, 0.
void TCatalog::SaveToStream(TMemoryStream& stream) const
{
    WriteVarInt(stream, static_cast<uint32_t>(Count()), false);
    for (const auto& item : Items) {
        WriteVarInt(stream, static_cast<uint32_t>(item->ID), false);
        item->SaveToStream(stream);
    }
}

void TCatalog::CopyToClipboard(uint32_t format, int32_t index, int32_t count) const
{
    TMemoryStream bytes;
    // The records go in without their ids, so that a paste can place them under new ones.
    for (int32_t i = index; i < index + count; ++i)
        SaveItem(i, bytes);
    platform::Clipboard().SetBlock(format, MakeClipboardBlock(bytes, static_cast<uint32_t>(count)));
}

// Overwrites or adds items from position index on and returns how many were pasted: index 2 with
// three records fills ids 3, 4 and 5. It counts on ids without gaps, where id n lies at position n
// - 1.
int32_t TCatalog::PasteFromClipboard(uint32_t format, int32_t index)
{
    TMemoryStream bytes;
    uint32_t items = 0;
    if (!ReadClipboardBlock(format, bytes, items))
        return 0;
    int32_t pasted = 0;
    for (uint32_t k = 0; k < items; ++k) {
        // Computed in 64 bits so that a huge item count cannot overflow before the limit is
        // tested. From index 4998, ids 4999 and 5000 are filled and the loop stops.
        const int64_t id = static_cast<int64_t>(index) + k + 1;
        if (id > 5000)
            break;
        GetOrAddItem(static_cast<int32_t>(id));
        LoadItem(static_cast<int32_t>(id - 1), bytes);
        ++pasted;
    }
    return pasted;
}
