// Move routes: a character's list of movement commands, stored as a compact byte string
// (a varint code per command, with operands for codes 32 to 35).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/Catalog.h"

// One decoded command; operands a code does not use are 0 or empty.
class TQenMoveRouteItem {
public:
    enum : int32_t { SwitchOn = 32, SwitchOff = 33, ChangeGraphic = 34, PlaySound = 35 };

    int32_t Code = 0;
    int32_t SwitchID = 0;
    std::string GraphicName;
    int32_t GraphicIndex = 0;
    std::string SoundName;
    int32_t SoundVolume = 0;
    int32_t SoundTempo = 0;
    int32_t SoundBalance = 0;
};

class TQenMoveRoute : public TCatalogBaseItem {
public:
    TQenMoveRoute() { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    // The chunk reader, then the block is decoded into commands.
    void LoadFromStream(TMemoryStream& stream) override;
    // The commands are encoded into the block, then the chunk writer.
    void SaveToStream(TMemoryStream& stream) const override;

    int32_t Count() const { return static_cast<int32_t>(Commands.size()); }
    TQenMoveRouteItem* GetCommand(int32_t index) const;
    TQenMoveRouteItem& AddCommand(int32_t code);
    // Replaces the commands by those of the bytes; on a read error the commands decoded
    // before it are kept and the error passes on.
    void SetFromBytes(const uint8_t* bytes, size_t length);
    // The same number of commands with the same codes in the same order.
    bool SameCommands(const TQenMoveRoute& other) const;

    // Appends the commands of the bytes (the list is not emptied first).
    void DecodeCommands();
    void EncodeCommands();

    int32_t ByteCount = 0;
    THeapBlock CommandBytes;
    bool Repeat = true;
    bool SkipImpossible = false;

private:
    std::vector<std::unique_ptr<TQenMoveRouteItem>> Commands;
};
