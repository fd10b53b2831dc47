// The main menu's equipment screen: the five slots of one actor, the inventory items that
// fit the chosen slot, and attack, defence, spirit and agility with a preview of the change
// while the cursor moves over the list.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "scenes/QS_ItemWindows.h"
#include "scenes/QS_Window.h"

class TQengPlayerItem;
class TQenEquipWindow;

// The colour of a value against the one before: 3 lower, 2 higher, 0 the same.
int32_t StatChangeColor(int32_t now, int32_t before);

// The actor's name and four values, with the preview column.
class TQenEquipSubWindow1 : public TQenWindow {
public:
    void Open(TQenEquipWindow& owner);
    void Refresh() override;
    // The preview column, drawn only while the item list is active.
    void RefreshPreview();

    TQenEquipWindow* Owner = nullptr;
    std::array<int32_t, 4> Before{};
};

// The five slots with what they hold.
class TQenEquipSubWindow2 : public TQenWindow {
public:
    void Open(TQenEquipWindow& owner);
    void Refresh() override;

    TQenEquipWindow* Owner = nullptr;
};

// The list of the items that fit the slot, ending with one empty entry.
class TQenEquipWindow : public TQenWindow {
public:
    TQenEquipWindow();
    void Open(int32_t actorId);
    void UpdateHelp();
    void DrawItem(int32_t x, int32_t y, int32_t index) override;
    void Refresh() override;
    void Hide() override;
    void Update() override;
    void Draw() override;
    // Null when the actor is gone from the game.
    TQengPlayerItem* Actor() const;
    // The slot cannot change: fixed equipment, a cursed item in it, or a condition.
    bool IsSlotLocked(int32_t slot) const;

    int32_t ActorId = 0;
    std::unique_ptr<TQenHelpWindow> HelpWindow;
    std::unique_ptr<TQenEquipSubWindow1> StatsWindow;
    std::unique_ptr<TQenEquipSubWindow2> SlotWindow;
    int32_t Slot = 0;
    std::array<uint16_t, 5> SavedEquipment{};
    int32_t PreviewedRow = -1;

private:
    void RestoreSaved();
    void ChooseSlot();
    void ChooseItem();
};
