// The main menu (scene code 1): the command list, the gold and the party panel, and the
// states behind the commands: items and skills with their targets, teleport places, the
// equipment screen, the quit question, the status page and the party order editor.
#pragma once

#include <cstdint>
#include <memory>

#include "scenes/QS_ItemWindows.h"
#include "scenes/QS_MenuEquip.h"
#include "scenes/QS_MenuWindows.h"
#include "scenes/QS_Scene.h"
#include "scenes/QS_Window.h"

class TQengPlayerItem;
class TQengUnitItem;
class TQenItemItem;
class TQenSkillItem;

class TQenMenuScene : public TQenScene {
public:
    enum : uint8_t {
        msMain = 0, msItems, msItemTarget, msSkills, msSkillTarget, msTeleport, msEquipment, msQuit, msStatus,
        msOrder
    };
    // Command codes of the database's menu list.
    enum : int32_t {
        mcItems = 1, mcSkills, mcEquipment, mcSave, mcStatus, mcRow, mcOrder, mcWaitMode
    };
    // The command window fits the screen: more commands than this are not shown.
    static constexpr int32_t MaxCommands = 13;

    TQenMenuScene();
    ~TQenMenuScene() override;

    void Update() override;
    void Reset() override;
    void Draw() override;

    void Setup();
    // The commands of the database, then quit on the last row.
    int32_t CommandCount() const;
    int32_t CommandAt(int32_t row) const;
    void DrawCommands();
    void UpdateMain();

    void Leave();
    void LeaveQuickly();
    void ClearScreen();
    void ReturnToMain();

    void OpenEquipment();
    void UpdateEquipment();
    void OpenQuit();
    void UpdateQuit();
    void OpenStatus();
    void UpdateStatus();
    void OpenOrder();
    void UpdateOrder();
    // The chosen member's row: front or back, one member always staying in front.
    void ChangeRow(TQengPlayerItem& member);

    // Items and skills used from the menu.
    void OpenItems();
    void UpdateItems();
    void OpenItemTarget();
    void RefreshItemTarget();
    void UpdateItemTarget();
    void UseItem();
    bool ApplyMedicine(TQengPlayerItem& member);
    void ReturnToItems();
    void OpenSkills();
    void UpdateSkills();
    void UseFieldSkill();
    void OpenSkillTarget();
    void RefreshSkillTarget();
    void UpdateSkillTarget();
    void UseSkill();
    bool ApplySkill(TQengUnitItem& user, TQengUnitItem& target);
    void ReturnToSkills();
    void OpenTeleport();
    void UpdateTeleport();

    // The member at the party panel's cursor: the user of the skill list.
    TQengPlayerItem* ChosenMember() const;
    // A skill's SP cost for that member.
    static int32_t SkillCost(const TQengUnitItem& member, const TQenSkillItem& skill);

    uint8_t State = msMain;
    bool SetupDone = false;
    TQenWindow CommandWindow;
    TQenGoldWindow GoldWindow;
    TQenMenuStatusWindow1 MainPanel;
    TQenMenuStatusWindow2 TargetPanel;
    TQenItemWindow ItemWindow;
    TQenSkillWindow SkillWindow;
    TQenTeleportWindow TeleportWindow;
    TQenEquipWindow EquipWindow;
    TQenEndWindow QuitWindow;
    int32_t ItemTopRow = 0, ItemCursor = 0;
    int32_t SkillTopRow = 0, SkillCursor = 0;
    int32_t ItemInUse = 0;
    int32_t SkillInUse = 0;
    TQenStatusViewWindow StatusWindow;
    TQenSortWindow OrderWindow;

private:
    // Pays for a field skill: its sound, then one use of the item or the user's SP.
    void PayForSkill();
    // The place after a teleport or escape: the menu gone, the party moved, the field back.
    void TeleportTo(int32_t position);
    // The target panel's cursor over the whole party, or on the user alone.
    void CoverParty();
    void CoverUser();
    // The item or skill user chosen by an item: the highest level of those who may use it.
    TQengPlayerItem* ItemUser() const;
    bool MayUse(const TQengPlayerItem& member, const TQenItemItem& item) const;
    void PlaySkillAnimationSound(const TQenSkillItem& skill);
};

extern TQenMenuScene* MenuScene;
