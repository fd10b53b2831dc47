// The windows the menu and the battle share: a one-line help window, the two-column item
// list (the party's inventory or an actor's battle items) and the two-column skill list of
// an actor, each with its help line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scenes/QS_Window.h"

class TQengPlayerItem;

class TQenHelpWindow : public TQenWindow {
public:
    // Spaces become half spaces; the window redraws only when the text changes.
    void SetText(const std::string& text);
    void Refresh() override;
    void Hide() override;

    std::string Text;

private:
    std::string Converted;
};

class TQenItemWindow : public TQenWindow {
public:
    TQenItemWindow();
    // actorId 0 or less: the party's inventory.
    void Setup(int32_t actorId);
    int32_t CurrentItemId() const;
    bool IsSelectionValid(int32_t itemId) const;
    void UpdateHelp();
    void DrawItem(int32_t x, int32_t y, int32_t index) override;
    void Hide() override;
    void Update() override;
    void Draw() override;

    int32_t ActorId = 0;
    std::unique_ptr<TQenHelpWindow> HelpWindow;
    int32_t ListLength = 0;

private:
    // Item id and count at a position of the list.
    std::pair<int32_t, int32_t> Entry(int32_t index) const;
};

class TQenSkillWindow : public TQenWindow {
public:
    TQenSkillWindow();
    void Setup(int32_t actorId, int32_t commandId);
    int32_t GetSkill(int32_t index) const;
    int32_t CurrentSkill() const { return GetSkill(CursorIndex); }
    void SelectSkill(int32_t skillId);
    void UpdateHelp();
    void DrawItem(int32_t x, int32_t y, int32_t index) override;
    void Hide() override;
    void Update() override;
    void Draw() override;
    // The cost shown for a skill: per cent of the maximum SP or fixed, halved (rounded
    // up for a fixed cost) for an actor who halves SP costs.
    static int32_t ShownCost(int32_t maxSp, bool inPercent, int32_t percent, int32_t cost, bool half);

    int32_t ActorId = 0;
    std::unique_ptr<TQenHelpWindow> HelpWindow;
    std::unique_ptr<TQenWindow> InformationWindow;
    std::vector<int32_t> FilterList;
    bool Filtered = false;
    std::unique_ptr<TQenWindow> SpWindow;

private:
    TQengPlayerItem* Actor() const;
    void DrawInformation(TQengPlayerItem& actor);
};
