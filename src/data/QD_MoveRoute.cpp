/*
 * Keeps a move route in two forms, a byte block that is stored and a list of commands that callers
 * work with. Loading fills the block through the base class and decodes it into the list; saving
 * encodes the list back over the block and its count before the base class writes them. The list
 * is the form that counts on saving, so an edit made to the block alone is lost.
 */
#include "data/QD_MoveRoute.h"

#include <algorithm>

#include "data/ByteReader.h"
#include "data/StreamUtils.h"

void TQenMoveRoute::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    case 11: field.SetInteger(&ByteCount, 0); break;
    case 12: field.SetHeap(&CommandBytes); break;
    case 21: field.SetBoolean(&Repeat, true); break;
    case 22: field.SetBoolean(&SkipImpossible, false); break;
    default: break;
    }
}

void TQenMoveRoute::Clear()
{
    ByteCount = 0;
    CommandBytes.clear();
    Repeat = true;
    SkipImpossible = false;
    Commands.clear();
}

void TQenMoveRoute::LoadFromStream(TMemoryStream& stream)
{
    TCatalogBaseItem::LoadFromStream(stream);
    DecodeCommands();
}

void TQenMoveRoute::SaveToStream(TMemoryStream& stream) const
{
    // The block is the stored form of the commands; it is brought up to date first.
    const_cast<TQenMoveRoute*>(this)->EncodeCommands();
    TCatalogBaseItem::SaveToStream(stream);
}

// The route keeps ownership. Commands are allocated one by one, so the pointer survives AddCommand
// but not Clear or SetFromBytes.
TQenMoveRouteItem* TQenMoveRoute::GetCommand(int32_t index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return Commands[static_cast<size_t>(index)].get();
}

// The operands start as 0 or empty; the caller fills in those its code takes through the returned
// reference.
TQenMoveRouteItem& TQenMoveRoute::AddCommand(int32_t code)
{
    Commands.push_back(std::make_unique<TQenMoveRouteItem>());
    Commands.back()->Code = code;
    return *Commands.back();
}

void TQenMoveRoute::SetFromBytes(const uint8_t* bytes, size_t length)
{
    // DecodeCommands appends, so the old commands have to go first. Repeat and SkipImpossible keep
    // their values.
    Commands.clear();
    CommandBytes.assign(bytes, bytes + length);
    ByteCount = static_cast<int32_t>(length);
    DecodeCommands();
}

bool TQenMoveRoute::SameCommands(const TQenMoveRoute& other) const
{
    // Operands are not compared, so switching on switch 5 equals switching on switch 9. Passing
    // both end iterators makes lists of different lengths unequal instead of reading past the
    // shorter one.
    return std::equal(Commands.begin(), Commands.end(), other.Commands.begin(), other.Commands.end(),
        [](const auto& a, const auto& b) { return a->Code == b->Code; });
}

void TQenMoveRoute::DecodeCommands()
{
    // The commands come from the whole block, whatever the count chunk says.
    TByteReader bytes(CommandBytes.data(), CommandBytes.size());
    while (!bytes.AtEnd()) {
        auto command = std::make_unique<TQenMoveRouteItem>();
        // The values 32, 5, 3 give SwitchOn with switch 5, then a command of code 3 without
        // operands.
        command->Code = bytes.VarInt();
        switch (command->Code) {
        case TQenMoveRouteItem::SwitchOn:
        case TQenMoveRouteItem::SwitchOff:
            command->SwitchID = bytes.VarInt();
            break;
        case TQenMoveRouteItem::ChangeGraphic:
            bytes.String(command->GraphicName);
            command->GraphicIndex = bytes.VarInt();
            break;
        case TQenMoveRouteItem::PlaySound:
            bytes.String(command->SoundName);
            command->SoundVolume = bytes.VarInt();
            command->SoundTempo = bytes.VarInt();
            command->SoundBalance = bytes.VarInt();
            break;
        default:
            break;
        }
        // The command joins the list only once its operands are read, so a read error leaves no
        // half-filled one behind.
        Commands.push_back(std::move(command));
    }
}

void TQenMoveRoute::EncodeCommands()
{
    TMemoryStream bytes;
    for (const auto& command : Commands) {
        // The cast keeps the bits of a negative value: -1 is passed on as 4294967295.
        const auto put = [&](int32_t value) { WriteVarInt(bytes, static_cast<uint32_t>(value), false); };
        put(command->Code);
        // Each case must write its operands in the order DecodeCommands reads them. A code given
        // operands on one side only would make the reader take operands for codes from there on.
        switch (command->Code) {
        case TQenMoveRouteItem::SwitchOn:
        case TQenMoveRouteItem::SwitchOff:
            put(command->SwitchID);
            break;
        case TQenMoveRouteItem::ChangeGraphic:
            WriteString(bytes, command->GraphicName);
            put(command->GraphicIndex);
            break;
        case TQenMoveRouteItem::PlaySound:
            WriteString(bytes, command->SoundName);
            put(command->SoundVolume);
            put(command->SoundTempo);
            put(command->SoundBalance);
            break;
        default:
            break;
        }
    }
    // The block is replaced only after the whole list is encoded, and the count is taken from the
    // new block so that the two agree.
    CommandBytes = bytes.Vector();
    ByteCount = static_cast<int32_t>(CommandBytes.size());
}
