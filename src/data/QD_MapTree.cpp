/*
 * Reads and writes the map tree as a header, the node records, the node order as a list of ids,
 * the selected node and the start positions, in exactly that sequence. The file methods handle the
 * header and leave the rest to the stream methods, which must stay mirror images of each other.
 * Order holds plain pointers to nodes that the catalog keeps, so it has to be emptied before those
 * nodes are replaced or cleared. Lookups through GetItemAt and GetItemByID raise an exception
 * where the catalog finds nothing, which also makes a load fail on an unknown id.
 */
#include "data/QD_MapTree.h"

#include "data/Folders.h"
#include "data/QD_Map.h"
#include "data/StreamUtils.h"
#include "platform/Files.h"

namespace {
constexpr char TreeHeader[] = "QenMapTree";
constexpr char WrongHeader[] = "Un script d'évènement fait référence à un \"Shigunechi\" qui n'existe pas.";
}  // namespace

void TQenEncountItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    if (id == 1)
        field.SetInteger(&MonsterGroup, 0);
}

TQenMapTreeItem::TQenMapTreeItem(int32_t id)
    : TCatalogItem(id), Music(std::make_unique<TQenMusic>()), Encounters(std::make_unique<TQenEncount>())
{
    // Clear uses Music and Encounters, so both have to exist before it is called.
    Clear();
}

void TQenMapTreeItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    case 1: field.SetString(&Name, true); break;
    case 2: field.SetInteger(&Parent, 0); break;
    case 3: field.SetInteger(&EditorValue3, 0); break;
    case 4: field.SetFixed(&NodeType, 1); break;
    case 5: field.SetInteger(&EditorValue5, 0); break;
    case 6: field.SetInteger(&EditorValue6, 0); break;
    case 7: field.SetBoolean(&EditorFlag7, false); break;
    case 11: field.SetFixed(&MusicMode, 1); break;
    case 12: field.SetRecord(Music.get()); break;
    case 21: field.SetFixed(&BattleBackgroundMode, 1); break;
    case 22: field.SetString(&BattleBackground, true); break;
    case 31: field.SetFixed(&TeleportPermission, 1); break;
    case 32: field.SetFixed(&EscapePermission, 1); break;
    case 33: field.SetFixed(&SavePermission, 1); break;
    case 41: field.SetList(Encounters.get()); break;
    case 44: field.SetInteger(&EncounterSteps, 25); break;
    // The four coordinates travel as one raw block of 16 bytes, in the machine's byte order.
    case 51: field.SetFixed(Rectangle.data(), sizeof Rectangle); break;
    default: break;
    }
}

void TQenMapTreeItem::Clear()
{
    MusicMode = 0;
    Music->Clear();
    BattleBackgroundMode = 0;
    BattleBackground.clear();
    TeleportPermission = EscapePermission = SavePermission = 0;
    Encounters->Clear();
    EncounterSteps = 25;
}

// The tens digit of the id is the kind and the units digit the value: 23 is kind 2, part 3, the
// ship's y. Ids such as 10 or 34 are skipped. A negative id never has a part from 1 to 3, so kind
// cannot be a negative index.
void TQenMapStartPosition::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    const int32_t kind = id / 10;
    const int32_t part = id % 10;
    if (kind <= 3 && part >= 1 && part <= 3)
        field.SetInteger(&Starts[static_cast<size_t>(kind)][static_cast<size_t>(part - 1)], 0);
}

void TQenMapStartPosition::Clear()
{
    for (auto& start : Starts)
        start.fill(0);
}

int32_t TQenMapStartPosition::GetStartMap(int32_t kind) const
{
    return kind >= 0 && kind <= 3 ? Starts[static_cast<size_t>(kind)][0] : 0;
}

// A result of 0 can be a real column as well as an unknown kind, so the caller cannot tell the two
// apart here.
int32_t TQenMapStartPosition::GetStartX(int32_t kind) const
{
    return kind >= 0 && kind <= 3 ? Starts[static_cast<size_t>(kind)][1] : 0;
}

int32_t TQenMapStartPosition::GetStartY(int32_t kind) const
{
    return kind >= 0 && kind <= 3 ? Starts[static_cast<size_t>(kind)][2] : 0;
}

TQenMapTree::TQenMapTree() : StartPositions(std::make_unique<TQenMapStartPosition>()) {}

// Negative indexes are stopped before GetItem sees them; they end in the same exception as a null
// item.
TQenMapTreeItem* TQenMapTree::GetItemAt(int32_t index) const
{
    TQenMapTreeItem* item = index >= 0 ? GetItem(index) : nullptr;
    if (!item)
        throw Exception(msg::Map);
    return item;
}

TQenMapTreeItem* TQenMapTree::GetItemByID(int32_t id) const
{
    TQenMapTreeItem* item = FindItem(id);
    if (!item)
        throw Exception(msg::Map);
    return item;
}

// GameFolder is joined without a separator and has to bring its own.
void TQenMapTree::LoadFromFile()
{
    LoadFromFile(GameFolder + "SLM_RT.qmt");
}

// The ids of the temporary copies come from the tree still in memory, so they are deleted before
// the load replaces its nodes.
void TQenMapTree::LoadFromFile(const std::string& fileName)
{
    Changed.clear();
    // A second load: the temporary copies of the maps known so far go.
    for (int32_t i = 0; i < Count(); ++i)
        platform::DeleteFile(TQenBaseMapUnit::TempCopyName(GetItem(i)->ID));
    LoadingFile(fileName, [&] {
        TMemoryStream stream;
        stream.LoadFromFile(fileName, platform::filecap::MapTree);
        LoadFileBytes(stream);
    });
}

void TQenMapTree::LoadFileBytes(TMemoryStream& stream)
{
    std::string header;
    ReadString(stream, header);
    // The header must match exactly; a mismatch raises before any node is touched.
    if (header != TreeHeader)
        throw EReadError(WrongHeader);
    // Kept as a named local so that it lasts for the whole of LoadFromStream.
    const TRecordBudget budget(stream.Size());
    LoadFromStream(stream);
}

// The tree is serialized in memory first, so an exception while doing so happens before the file
// is written.
void TQenMapTree::SaveToFile(const std::string& fileName) const
{
    TMemoryStream stream;
    WriteString(stream, TreeHeader);
    SaveToStream(stream);
    stream.SaveToFile(fileName);
}

void TQenMapTree::LoadFromStream(TMemoryStream& stream)
{
    // The old pointers go first, because loading the catalog may replace the nodes they point to.
    Order.clear();
    try {
        TCatalog::LoadFromStream(stream);
        const int32_t count = ReadVarInt(stream);
        // Every id takes at least one byte: a count beyond the bytes left is damage.
        if (count < 0 || static_cast<size_t>(count) > stream.Remaining())
            TMemoryStream::ThrowReadError();
        // The check above bounds this reservation by the size of the file: with 10 bytes left, a
        // count of 11 has already been refused.
        Order.reserve(static_cast<size_t>(count));
        // Each id is resolved to a node already loaded, so the records must come before this list.
        // An id without a node raises and ends in the catch block; a repeated id gives a repeated
        // entry.
        for (int32_t i = 0; i < count; ++i)
            Order.push_back(GetItemByID(ReadVarInt(stream)));
        SelectedNode = ReadVarInt(stream);
        StartPositions->LoadFromStream(stream);
    } catch (...) {
        // A damaged file leaves no half-read tree behind.
        Order.clear();
        Clear();
        throw;
    }
}

// The count is that of Order, not of the catalog: a node absent from Order still has its record
// written but takes no place in the list. Entries must not be null, since their ids are read here.
void TQenMapTree::SaveToStream(TMemoryStream& stream) const
{
    TCatalog::SaveToStream(stream);
    WriteVarInt(stream, static_cast<uint32_t>(Order.size()), false);
    for (const TQenMapTreeItem* item : Order)
        WriteVarInt(stream, static_cast<uint32_t>(item->ID), false);
    WriteVarInt(stream, static_cast<uint32_t>(SelectedNode), false);
    StartPositions->SaveToStream(stream);
}
