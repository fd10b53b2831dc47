// The windows of the main menu besides the equipment screen: the party panel with faces,
// the target panel of an item or skill, the teleport list, the quit question, the status
// page with its three parts and the party order editor. The menu scene creates them once
// and opens, updates, draws and hides them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "scenes/QS_Window.h"

class TQengPlayerItem;
class TQenSound;

// What the menu's windows share: the party as the menu sees it, terms and numbers.
namespace menu {

// Members shown: the party's count, never more than a party holds.
int32_t PartySize();
// The member at a position, null outside the party.
TQengPlayerItem* Member(int32_t position);
// The party position of an actor, -1 when it is not in the party.
int32_t PositionOf(int32_t actorId);
const std::string& Term(int32_t id);
// printf-like: one or two numbers into a pattern such as "%4d" or "%7d/%7d".
std::string Number(const char* pattern, int32_t a);
std::string Number(const char* pattern, int32_t a, int32_t b);
// The system state's cursor, decision, cancel and buzzer sounds.
void PlayCursor();
void PlayDecision();
void PlayCancel();
void PlayBuzzer();
// Decision, cancel, left and right newly pressed in this frame.
bool Decided();
bool Cancelled();
bool LeftPressed();
bool RightPressed();
// The member after (step 1) or before (step -1) the actor, wrapping; the actor itself
// when it is not in the party.
int32_t NextMember(int32_t actorId, int32_t step);

}  // namespace menu

class TQenMenuStatusWindow1 : public TQenWindow {
public:
    void Open();
    void Draw() override;
};

class TQenMenuStatusWindow2 : public TQenWindow {
public:
    TQenMenuStatusWindow2();
    void Open();
    void Refresh() override;
    void Hide() override;
    void Draw() override;

    std::unique_ptr<TQenWindow> NameWindow;
    std::unique_ptr<TQenWindow> CountWindow;
};

class TQenTeleportWindow : public TQenWindow {
public:
    void Open();
    void DrawItem(int32_t x, int32_t y, int32_t index) override;
};

class TQenEndWindow : public TQenWindow {
public:
    TQenEndWindow();
    void Open();
    void Hide() override;
    void Update() override;
    void Draw() override;

    std::unique_ptr<TQenWindow> QuestionWindow;
};

class TQenStatusViewWindow;

class TQenStatusViewHpWindow : public TQenWindow {
public:
    void Open(TQenStatusViewWindow& owner);
    TQenStatusViewWindow* Owner = nullptr;
};

class TQenStatusViewAbirityWindow : public TQenWindow {
public:
    void Open(TQenStatusViewWindow& owner);
    TQenStatusViewWindow* Owner = nullptr;
};

class TQenStatusViewEquipWindow : public TQenWindow {
public:
    void Open(TQenStatusViewWindow& owner);
    TQenStatusViewWindow* Owner = nullptr;
};

class TQenStatusViewWindow : public TQenWindow {
public:
    TQenStatusViewWindow();
    void Open(int32_t actorId);
    void Hide() override;
    void Update() override;
    void Draw() override;
    // Null when the actor is gone from the game.
    TQengPlayerItem* Actor() const;

    int32_t ActorId = 0;
    std::unique_ptr<TQenStatusViewHpWindow> HpWindow;
    std::unique_ptr<TQenStatusViewAbirityWindow> AbilityWindow;
    std::unique_ptr<TQenStatusViewEquipWindow> EquipWindow;

private:
    void DrawContents();
};

class TQenSortWindow : public TQenWindow {
public:
    TQenSortWindow();
    void Open();
    void StartSelection();
    void Hide() override;
    void Update() override;
    void Draw() override;

    std::unique_ptr<TQenWindow> NewOrderWindow;
    std::unique_ptr<TQenWindow> ConfirmWindow;
    bool Done = false;
    // Actor ids still to pick (0 once picked), the picks in the new order, and the
    // position each pick came from.
    std::array<int32_t, 4> Remaining{};
    std::array<int32_t, 4> Picked{};
    std::array<int32_t, 4> Source{};
    int32_t PickCount = 0;

private:
    int32_t Size = 0;
    void RefreshLists();
    void DrawNames();
};
