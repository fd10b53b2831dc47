// The map tree of "SLM_RT.qmt": one node per map or map area with its music, backdrop,
// permissions and random encounters, and the start positions of the party and vehicles.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/Catalog.h"
#include "data/QD_System.h"

namespace msg {
inline constexpr char Map[] = "Un script d'évènement fait référence à une carte qui n'existe pas.";
}

// A troop met at random; an entry stored without its chunk reads as troop 1.
class TQenEncountItem : public TCatalogItem {
public:
    explicit TQenEncountItem(int32_t id) : TCatalogItem(id) { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override { MonsterGroup = 1; }

    int32_t MonsterGroup = 1;
};

class TQenEncount : public TCatalogOf<TQenEncountItem> {};

class TQenMapTreeItem : public TCatalogItem {
public:
    enum : uint8_t { ntArea = 2 };
    // Music, backdrop and permission modes.
    enum : uint8_t { modeInherit = 0 };

    explicit TQenMapTreeItem(int32_t id);
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    // Leaves the name, the parent, the type, the rectangle and the editor settings.
    void Clear() override;
    bool IsArea() const { return NodeType == ntArea; }

    int32_t Parent = 0;
    int32_t EditorValue3 = 0;
    uint8_t NodeType = 0;
    int32_t EditorValue5 = 0;
    int32_t EditorValue6 = 0;
    bool EditorFlag7 = false;
    uint8_t MusicMode = 0;  // 0 inherit, 1 keep the playing music, 2 play Music
    std::unique_ptr<TQenMusic> Music;
    uint8_t BattleBackgroundMode = 0;  // 0 inherit, 1 the terrain's, 2 BattleBackground
    std::string BattleBackground;
    uint8_t TeleportPermission = 0;  // 0 inherit, 1 allowed, 2 forbidden
    uint8_t EscapePermission = 0;
    uint8_t SavePermission = 0;
    std::unique_ptr<TQenEncount> Encounters;
    int32_t EncounterSteps = 25;
    // Left, top, right, bottom of an area in its parent map; right and bottom excluded.
    std::array<int32_t, 4> Rectangle{};
};

// The start positions; kind 0 party, 1 boat, 2 ship, 3 airship.
class TQenMapStartPosition : public TCatalogBaseItem {
public:
    TQenMapStartPosition() { Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& field, bool reading) override;
    void Clear() override;
    // 0 for other kinds.
    int32_t GetStartMap(int32_t kind) const;
    int32_t GetStartX(int32_t kind) const;
    int32_t GetStartY(int32_t kind) const;

    // Per kind: map, x, y.
    std::array<std::array<int32_t, 3>, 4> Starts{};
};

class TQenMapTree : public TCatalogOf<TQenMapTreeItem> {
public:
    TQenMapTree();
    // The game folder's "SLM_RT.qmt".
    void LoadFromFile();
    void LoadFromFile(const std::string& fileName);
    // The header and the rest of a file read into memory.
    void LoadFileBytes(TMemoryStream& stream);
    void SaveToFile(const std::string& fileName) const;
    void LoadFromStream(TMemoryStream& stream) override;
    void SaveToStream(TMemoryStream& stream) const override;

    // A missing node raises the missing-map message.
    TQenMapTreeItem* GetItemAt(int32_t index) const;
    TQenMapTreeItem* GetItemByID(int32_t id) const;

    // The nodes in the editor's order.
    std::vector<TQenMapTreeItem*> Order;
    // Emptied at every load; nothing else uses it.
    std::vector<int32_t> Changed;
    int32_t SelectedNode = 0;
    std::unique_ptr<TQenMapStartPosition> StartPositions;
};

// The game's map tree, owned by the main form.
extern TQenMapTree* MapTree;
