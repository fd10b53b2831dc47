// The chunk-record framework. A record describes its fields by chunk id (kind, place,
// default) in DescribeField; the one reader and the one writer below do the rest.
// A list is a count followed by each item's id and record, kept sorted by id.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/Stream.h"
#include "platform/SysUtils.h"

class TCatalog;
class TCatalogBaseItem;

// The kinds of a field.
enum : uint8_t {
    fkInteger = 0,
    fkFixed = 1,
    fkHeap = 2,
    fkString = 3,
    fkList = 4,
    fkRecord = 5,
    fkBoolean = 6,
    fkReal = 7,
    fkNone = 8,
};

// A heap block: a separately allocated block whose size the file decides.
using THeapBlock = std::vector<uint8_t>;

// Where a chunk's field lies and what it holds; filled by DescribeField.
class TCatalogVarData {
public:
    uint8_t Kind = fkNone;
    void* Data = nullptr;
    int32_t Size = 0;
    int32_t DefaultInt = 0;
    uint8_t DefaultBool = 0;
    double DefaultFloat = 0.0;
    uint8_t OmitEmpty = 0;

    // Kinds 1 (fixed block of size bytes), 2 (THeapBlock), 4 (TCatalog), 5 (TCatalogBaseItem).
    void SetBuffer(uint8_t kind, void* data, int32_t size);
    void SetInteger(int32_t* data, int32_t defaultValue);
    void SetBoolean(bool* data, bool defaultValue);
    void SetDouble(double* data, double defaultValue);
    void SetString(std::string* data, bool omitEmpty);

    // Typed forms of SetBuffer.
    void SetFixed(void* data, int32_t size) { SetBuffer(fkFixed, data, size); }
    void SetHeap(THeapBlock* block) { SetBuffer(fkHeap, block, static_cast<int32_t>(block->size())); }
    void SetList(TCatalog* list) { SetBuffer(fkList, list, 0); }
    void SetRecord(TCatalogBaseItem* record) { SetBuffer(fkRecord, record, 0); }
};

class TCatalogBaseItem {
public:
    virtual ~TCatalogBaseItem() = default;

    // Fills the descriptor for chunk id; leaves Kind at fkNone for an id that is no field.
    // reading is true when the reader asks, false when the writer asks.
    virtual void DescribeField(int32_t id, TCatalogVarData& field, bool reading) = 0;
    // Resets every field to the value of a fresh record.
    virtual void Clear() {}
    // Copy through serialisation.
    virtual void Assign(const TCatalogBaseItem& source);
    virtual void LoadFromStream(TMemoryStream& stream);
    virtual void SaveToStream(TMemoryStream& stream) const;
    virtual bool PasteFromClipboard(uint32_t format);
    virtual void CopyToClipboard(uint32_t format) const;
};

class TCatalogItem : public TCatalogBaseItem {
public:
    explicit TCatalogItem(int32_t id) : ID(id) {}
    virtual void SetID(int32_t id) { ID = id; }

    int32_t ID;
    std::string Name;
};

// The memory that the records read from one file may take: while a budget is in force,
// every item a list creates is charged its size, and a file whose records would pass the
// budget is refused as damaged (EReadError). Budgets nest; the innermost one counts.
class TRecordBudget {
public:
    // The records of a file of fileBytes bytes: a floor for files of small records
    // (an unnamed switch is 2 bytes on disk and about 64 in memory), plus 16 times the file.
    static constexpr size_t FloorBytes = 32u << 20;
    static constexpr size_t BytesPerFileByte = 16;

    explicit TRecordBudget(size_t fileBytes);
    ~TRecordBudget();
    TRecordBudget(const TRecordBudget&) = delete;
    TRecordBudget& operator=(const TRecordBudget&) = delete;

    // Charges bytes to the budget in force (none: nothing); raises EReadError past it.
    static void Charge(size_t bytes);
    // Raises EReadError when bytes more would pass the budget in force, charging nothing.
    static void Check(size_t bytes);

private:
    size_t Left;
    TRecordBudget* Outer;
};

// The list of items, owned and kept in ascending id order.
class TCatalog {
public:
    using TItemFactory = std::unique_ptr<TCatalogItem> (*)(int32_t id);

    // itemBytes: the size of one item, charged to the record budget for each item created.
    explicit TCatalog(TItemFactory factory, size_t itemBytes = sizeof(TCatalogItem))
        : Factory(factory), ItemBytes(itemBytes)
    {
    }
    virtual ~TCatalog() = default;
    TCatalog(const TCatalog&) = delete;
    TCatalog& operator=(const TCatalog&) = delete;

    void Clear() { Items.clear(); }
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    // Nothing at or past the end; a negative index raises EListError.
    TCatalogItem* GetItem(int32_t index) const;
    TCatalogItem* FindItem(int32_t id) const;
    TCatalogItem* GetOrAddItem(int32_t id);
    TCatalogItem* AppendItem();
    void DeleteItem(int32_t id);
    void SetCount(int32_t n);

    virtual void LoadItem(int32_t index, TMemoryStream& stream);
    virtual void SaveItem(int32_t index, TMemoryStream& stream) const;
    virtual void Assign(const TCatalog& source);
    virtual void LoadFromStream(TMemoryStream& stream);
    virtual void SaveToStream(TMemoryStream& stream) const;
    virtual int32_t PasteFromClipboard(uint32_t format, int32_t index);
    virtual void CopyToClipboard(uint32_t format, int32_t index, int32_t count) const;

protected:
    // The stored item count, checked against what the rest of the stream can hold (every
    // item takes at least its id and its end marker) and against the record budget.
    int32_t ReadItemCount(TMemoryStream& stream) const;
    // Reads n items (id, then record) into the items of their ids, adding those missing.
    // Ids may come in any order: the cost is n log n at worst, never n squared.
    void LoadItems(TMemoryStream& stream, int32_t n);
    // One item's record; the default is the item's own LoadFromStream.
    virtual void ReadItem(TCatalogItem& item, TMemoryStream& stream) { item.LoadFromStream(stream); }
    std::unique_ptr<TCatalogItem> NewItem(int32_t id) const;

    TItemFactory Factory;
    size_t ItemBytes;
    std::vector<std::unique_ptr<TCatalogItem>> Items;
};

// A list of one item class, with typed access.
template <class ItemT>
class TCatalogOf : public TCatalog {
public:
    TCatalogOf()
        : TCatalog([](int32_t id) -> std::unique_ptr<TCatalogItem> { return std::make_unique<ItemT>(id); },
                   sizeof(ItemT))
    {
    }

    ItemT* GetItem(int32_t index) const { return static_cast<ItemT*>(TCatalog::GetItem(index)); }
    ItemT* FindItem(int32_t id) const { return static_cast<ItemT*>(TCatalog::FindItem(id)); }
    ItemT* GetOrAddItem(int32_t id) { return static_cast<ItemT*>(TCatalog::GetOrAddItem(id)); }
    ItemT* AppendItem() { return static_cast<ItemT*>(TCatalog::AppendItem()); }
};

// A database table: lookups by id and by position that raise the table's message
// instead of answering nothing.
template <class ItemT, const char* Message>
class TQenTable : public TCatalogOf<ItemT> {
public:
    ItemT* GetItemByID(int32_t id) const
    {
        ItemT* item = this->FindItem(id);
        if (!item)
            throw Exception(Message);
        return item;
    }
    ItemT* GetItemAt(int32_t index) const
    {
        ItemT* item = this->GetItem(index);
        if (!item)
            throw Exception(Message);
        return item;
    }
};

// The messages of the typed lookups.
namespace msg {
inline constexpr char Switch[] = "Un script d'évènement fait référence à un interrupteur qui n'existe pas.";
inline constexpr char Variable[] = "Un script d'évènement fait référence à une variable qui n'existe pas.";
inline constexpr char EventPage[] = "Un script d'évènement fait référence à une page d'évènement qui n'existe pas.";
inline constexpr char Event[] = "Un script d'évènement fait référence à un évènement qui n'existe pas.";
inline constexpr char MonGroup[] = "Un script d'évènement fait référence à un groupe de monstres qui n'existe pas.";
inline constexpr char Ground[] = "Un script d'évènement fait référence à un terrain qui n'existe pas.";
inline constexpr char Attrib[] = "Un script d'évènement fait référence à un attribut qui n'existe pas.";
inline constexpr char Status[] = "Un script d'évènement fait référence à un statut qui n'existe pas.";
inline constexpr char Animation[] = "Un script d'évènement fait référence à une animation de combat qui n'existe pas.";
inline constexpr char ChipSet[] = "Un script d'évènement fait référence à un chipset qui n'existe pas.";
inline constexpr char CommonEvent[] = "Un script d'évènement fait référence à un évènement commun qui n'existe pas.";
inline constexpr char Item[] = "Un script d'évènement fait référence à un objet qui n'existe pas.";
inline constexpr char BattleCmd[] = "Un script d'évènement fait référence à une commande de combat qui n'existe pas.";
inline constexpr char Skill[] = "Un script d'évènement fait référence à une compétence qui n'existe pas.";
inline constexpr char Job[] = "Un script d'évènement fait référence à une classe qui n'existe pas.";
inline constexpr char Monster[] = "Un script d'évènement fait référence à un monstre qui n'existe pas.";
inline constexpr char BattlePose[] = "Un script d'évènement fait référence à une pose de combat qui n'existe pas.";
inline constexpr char WeaponAnimation[] = "Un script d'évènement fait référence à une animation d'arme qui n'existe pas.";
inline constexpr char Player[] = "Un script d'évènement fait référence à un héros qui n'existe pas.";
}  // namespace msg
