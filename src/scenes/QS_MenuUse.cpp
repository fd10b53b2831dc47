// The menu's item and skill states: the lists, the choice of a target, the teleport places,
// and what items and skills do when used outside battle.
#include <algorithm>

#include "data/QD_Animation.h"
#include "data/QD_DataBase.h"
#include "data/QD_Item.h"
#include "data/QD_Skill.h"
#include "data/QD_System.h"
#include "game/QGD_Character.h"
#include "game/QGD_Event.h"
#include "game/QGD_Links.h"
#include "game/QGD_Map.h"
#include "game/QGD_Party.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_System.h"
#include "game/QGD_Teleport.h"
#include "scenes/FormQenGameMain.h"
#include "scenes/QS_Menu.h"

using menu::Member;
using menu::Number;
using menu::PartySize;
using menu::Term;

namespace {

const TQenItemItem& ItemRecord(int32_t id)
{
    // Needs a loaded database and an id that names a record: the result is used without a test.
    // The states check the selection before they store an id.
    return *DbItem->GetItemByID(id);
}

const TQenSkillItem& SkillRecord(int32_t id)
{
    return *DbSkill->GetItemByID(id);
}

// An item that acts through its skill: a skill item, or any item set to invoke one.
bool ActsAsSkill(const TQenItemItem& item)
{
    return item.InvokesSkill || item.Kind == TQenItemItem::ikSkillItem;
}

// max × rate div 100 + amount, without overflow.
int32_t Recovery(int32_t max, int32_t rate, int32_t amount)
{
    // With max 250, rate 30 and amount 20 this is 7500 / 100 + 20 = 95. The division drops the
    // fraction, so half of 99 counts as 49.
    const int64_t v = int64_t{max} * rate / 100 + amount;
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int32_t ConditionCount()
{
    // Without the condition table the loops over conditions do not run at all.
    return DbStatus ? DbStatus->Count() : 0;
}

// Puts a list back where it was, held to what the list holds now: the item under the
// cursor may be used up meanwhile.
void RestorePosition(TQenWindow& list, int32_t topRow, int32_t cursor)
{
    if (list.ItemCount <= 0)
        return;
    // Say the last of 9 items in 2 columns is used up, with top row 4 and cursor 8 saved. The
    // cursor is held to 7, which is row 3, and the top row comes down to 3 with it.
    cursor = std::clamp(cursor, 0, list.ItemCount - 1);
    const int32_t row = cursor / std::max(list.Columns, 1);
    // Keeps the cursor's row in view: the top row may not lie below it, nor more than VisibleRows
    // - 1 rows above it.
    topRow = std::clamp(topRow, std::max(0, row - list.VisibleRows + 1), row);
    list.SetTopRow(topRow);
    list.SetCursor(cursor);
}

}  // namespace

// Uses the calculation of the skill list, so the SP taken agree with the cost the list shows.
int32_t TQenMenuScene::SkillCost(const TQengUnitItem& member, const TQenSkillItem& skill)
{
    return TQenSkillWindow::ShownCost(member.GetMaxSp(), skill.SpCostInPercent != 0, skill.SpCostPercent,
                                      skill.SpCost, member.HasHalfSpCost());
}

bool TQenMenuScene::MayUse(const TQengPlayerItem& member, const TQenItemItem& item) const
{
    // The database decides whether the class or the actor gives permission. The class test wants
    // the job id plus 1, the actor test the ID as it is.
    if (DbSystem && DbSystem->PermissionsByClass != 0)
        return item.IsUsableByClass(member.GetJobId() + 1) != 0;
    return item.IsUsableByActor(member.ID) != 0;
}

// The item list.

void TQenMenuScene::OpenItems()
{
    FadeOut(20);
    ClearScreen();
    State = msItems;
    ItemWindow.Setup(0);
    FadeIn(20);
}

void TQenMenuScene::UpdateItems()
{
    ItemWindow.Update();
    if (menu::Cancelled()) {
        menu::PlayCancel();
        ItemWindow.Hide();
        ReturnToMain();
        return;
    }
    if (!menu::Decided())
        return;
    const int32_t id = ItemWindow.CurrentItemId();
    // An empty place in the list and an item that cannot be used now are both refused before
    // anything is stored.
    if (!ItemWindow.IsSelectionValid(id) || !GamePartyInfo->CanUseItemNow(id)) {
        menu::PlayBuzzer();
        return;
    }
    // From here on a value other than 0 means that the item pays for the effect and that
    // cancelling leads back to the item list.
    ItemInUse = id;
    menu::PlayDecision();
    const TQenItemItem& item = ItemRecord(id);
    if (!ActsAsSkill(item)) {
        switch (item.Kind) {
        case TQenItemItem::ikMedicine:
        case TQenItemItem::ikSkillBook:
        case TQenItemItem::ikParamRaise: OpenItemTarget(); break;
        case TQenItemItem::ikSwitchItem:
            GamePartyInfo->UseItem(id);
            // The switch is set before the event pages are refreshed, so that page conditions see
            // the new value when the field comes back.
            GameSystem->SetSwitch(item.SwitchId, 1);
            GameMap->Events->RefreshPages();
            Leave();
            break;
        default: break;
        }
        return;
    }
    SkillInUse = item.SkillId;
    // A normal skill opens the target panel of the item, which shows how many are left; teleport,
    // escape and switch skills take the same way as skills from the skill list.
    if (SkillRecord(SkillInUse).IsNormalKind())
        OpenItemTarget();
    else
        UseFieldSkill();
}

// The target panel.

void TQenMenuScene::CoverParty()
{
    // Members stand 58 pixels apart with no gap after the last: four give 58 * 4 - 10 = 222. An
    // empty party would give -10 and is held to 0. The single entry keeps the cursor from moving.
    TargetPanel.CursorHeight = std::max(58 * PartySize() - 10, 0);
    TargetPanel.ItemCount = 1;
}

void TQenMenuScene::CoverUser()
{
    // Moves the one cursor entry down to the user's place: panel index 2 gives 58 * 2 + 8 = 124.
    // The target panel's own index then says nothing about the member, so UseSkill takes the user
    // directly for this scope.
    TargetPanel.TopMargin = 58 * MainPanel.CursorIndex + 8;
    TargetPanel.ItemCount = 1;
}

void TQenMenuScene::OpenItemTarget()
{
    FadeOut(20);
    ClearScreen();
    State = msItemTarget;
    // Kept before the list is hidden, for ReturnToItems to restore.
    ItemTopRow = ItemWindow.TopRow;
    ItemCursor = ItemWindow.CursorIndex;
    ItemWindow.Hide();
    TargetPanel.Open();
    const TQenItemItem& item = ItemRecord(ItemInUse);
    // Plain items get 0, so for them only the medicine's own scope can cover the party. In all
    // remaining cases the cursor moves freely over the members.
    const uint8_t scope = ActsAsSkill(item) ? SkillRecord(item.SkillId).Scope : 0;
    if ((item.Kind == TQenItemItem::ikMedicine && !ActsAsSkill(item) && item.MedicineScope == 1) || scope == 4)
        CoverParty();
    else if (scope == 2)
        CoverUser();
    RefreshItemTarget();
    FadeIn(20);
}

// Also called after each successful use, so the count and the members' values on the panel follow
// the change.
void TQenMenuScene::RefreshItemTarget()
{
    TargetPanel.Refresh();
    const TQenItemItem& item = ItemRecord(ItemInUse);
    TargetPanel.NameWindow->Refresh();
    TargetPanel.NameWindow->DrawText(8, 8, item.Name, 0, true);
    TargetPanel.CountWindow->Refresh();
    TargetPanel.CountWindow->DrawText(8, 8, Term(92), 1, true);
    TargetPanel.CountWindow->DrawText(116, 8, Number("%2d", GamePartyInfo->GetItemCount(ItemInUse)), 0, true);
    TargetPanel.SetActive(true);
}

void TQenMenuScene::UpdateItemTarget()
{
    TargetPanel.Update();
    if (menu::Decided()) {
        UseItem();
    } else if (menu::Cancelled()) {
        menu::PlayCancel();
        ReturnToItems();
    }
}

void TQenMenuScene::UseItem()
{
    // The panel stays open after a use, so the last one may already be gone when the player
    // confirms again.
    if (GamePartyInfo->GetItemCount(ItemInUse) <= 0) {
        menu::PlayBuzzer();
        return;
    }
    const TQenItemItem& item = ItemRecord(ItemInUse);
    // UseSkill takes the item away itself; going on from here would use up a second one.
    if (ActsAsSkill(item)) {
        UseSkill();
        return;
    }
    TQengPlayerItem* target = Member(TargetPanel.CursorIndex);
    bool changed = false;
    switch (item.Kind) {
    case TQenItemItem::ikMedicine:
        if (item.MedicineScope == 1) {
            // The call stands to the left of the or, so each member is treated even after an
            // earlier one has changed. The whole party costs one item.
            for (int32_t i = 0; i < PartySize(); ++i)
                if (TQengPlayerItem* m = Member(i))
                    changed = ApplyMedicine(*m) || changed;
        } else if (target) {
            changed = ApplyMedicine(*target);
        }
        break;
    case TQenItemItem::ikSkillBook:
        // A book is kept when the member may not use it, is dead or already knows the skill.
        if (target && MayUse(*target, item) && target->Hp > 0 && !target->KnowsSkill(item.SkillId)) {
            target->LearnSkill(item.SkillId);
            changed = true;
        }
        break;
    case TQenItemItem::ikParamRaise:
        if (target && MayUse(*target, item) && target->Hp > 0) {
            // The place in this array is the parameter number passed on: 0 is max HP and 5 is
            // agility. Order and numbers have to stay together.
            const int32_t bonus[6] = {item.MaxHpRaise, item.MaxSpRaise, item.AttackRaise,
                                      item.DefenseRaise, item.SpiritRaise, item.AgilityRaise};
            for (int32_t p = 0; p < 6; ++p)
                target->ChangeParameterBonus(p, bonus[p]);
            changed = true;
        }
        break;
    default: break;
    }
    // An item without effect is not used up.
    if (!changed) {
        menu::PlayBuzzer();
        return;
    }
    GameSystem->PlaySound(GameSystem->GetItemUseSe());
    GamePartyInfo->UseItem(ItemInUse);
    RefreshItemTarget();
}

bool TQenMenuScene::ApplyMedicine(TQengPlayerItem& member)
{
    const TQenItemItem& item = ItemRecord(ItemInUse);
    if (!MayUse(member, item))
        return false;
    if (item.OnlyDeadTargets && member.Hp != 0)
        return false;
    // Read before any change, since a value of 0 here and more than 0 at the end is how a revival
    // is recognised. With a recovery of 50, the cure leaves the member at 1 and the last gain adds
    // 49, which makes 50.
    const int32_t h0 = member.Hp;
    const int32_t hp = Recovery(member.GetMaxHp(), item.HpRatePercent, item.HpAmount);
    bool changed = false;
    // Medicine without HP recovery skips the gain, so it counts as effective only through SP or a
    // cured condition.
    if (item.HpRatePercent > 0 || item.HpAmount > 0)
        changed = member.GainHp(hp) > 0;
    if (item.SpRatePercent > 0 || item.SpAmount > 0)
        changed = member.GainSp(Recovery(member.GetMaxSp(), item.SpRatePercent, item.SpAmount)) > 0 || changed;
    // Condition ids start at 1. Only a condition that the item cures and the member really has
    // counts as a change.
    for (int32_t id = 1; id <= ConditionCount(); ++id) {
        if (item.GetConditionFlag(id) && member.GetConditionCounter(id) > 0) {
            member.RemoveCondition(id);
            changed = true;
        }
    }
    // Curing death leaves 1 HP: the revived member ends with the recovery amount.
    if (h0 == 0 && member.Hp > 0)
        member.GainHp(std::max(0, hp - 1));
    return changed;
}

void TQenMenuScene::ReturnToItems()
{
    FadeOut(20);
    State = msItems;
    TargetPanel.Hide();
    // Built anew because the use may have changed the counts or removed the item; the saved place
    // is then fitted to the new list. With no items left there is nothing to restore.
    ItemWindow.Setup(0);
    if (ItemWindow.ItemCount > 0) {
        RestorePosition(ItemWindow, ItemTopRow, ItemCursor);
        ItemWindow.UpdateHelp();
    }
    FadeIn(20);
}

// The skill list.

void TQenMenuScene::OpenSkills()
{
    FadeOut(20);
    ClearScreen();
    State = msSkills;
    const TQengPlayerItem* user = ChosenMember();
    SkillWindow.Setup(user ? user->ID : 0, -1);
    FadeIn(20);
}

void TQenMenuScene::UpdateSkills()
{
    SkillWindow.Update();
    if (menu::Cancelled()) {
        menu::PlayCancel();
        SkillWindow.Hide();
        ReturnToMain();
        return;
    }
    if (!menu::Decided())
        return;
    const TQengPlayerItem* user = ChosenMember();
    // A cursor outside the list gives 0, which is refused below like a skill that cannot be used
    // now.
    const int32_t skill = SkillWindow.CursorIndex < SkillWindow.ItemCount ? SkillWindow.CurrentSkill() : 0;
    if (!user || skill <= 0 || !user->CanUseSkill(skill)) {
        menu::PlayBuzzer();
        return;
    }
    // 0 marks the skill as the member's own: SP pay for it, and cancelling leads back to the skill
    // list.
    ItemInUse = 0;
    SkillInUse = skill;
    menu::PlayDecision();
    UseFieldSkill();
}

// For teleport, escape and switch skills, whose effect is certain once chosen. Call it before
// leaving the menu, as the user is read from the party panel, which leaving resets. Skills with a
// target pay in UseSkill instead, after they have had an effect.
void TQenMenuScene::PayForSkill()
{
    const TQenSkillItem& skill = SkillRecord(SkillInUse);
    GameSystem->PlaySound(skill.Sound);
    if (ItemInUse != 0) {
        GamePartyInfo->UseItem(ItemInUse);
    } else if (TQengPlayerItem* user = ChosenMember()) {
        user->LoseSp(SkillCost(*user, skill));
    }
}

void TQenMenuScene::TeleportTo(int32_t position)
{
    LeaveQuickly();
    // Moves the party first; the request below then reads the new map and place from it. Place 0
    // is the one escape skills use.
    GameTeleport->GetItem(position)->Execute();
    // The party stands on its new place: the field loads what it must and runs the
    // events once before the screen comes back.
    const TQengCharacter& party = *GameParty;
    FieldLink().RequestTransfer(party.MapId, party.X, party.Y, 0);
    FieldLink().PerformTransfer();
    // The menu is already reset, so the field scene brings the picture back.
    Scenes[scField]->FadeIn(2);
}

void TQenMenuScene::UseFieldSkill()
{
    const TQenSkillItem& skill = SkillRecord(SkillInUse);
    switch (skill.Kind) {
    // Nothing is paid yet: the player may still cancel the choice of a place. Escape and switch
    // skills have no further step and pay at once.
    case TQenSkillItem::skTeleport: OpenTeleport(); break;
    case TQenSkillItem::skEscape:
        PayForSkill();
        TeleportTo(0);
        break;
    case TQenSkillItem::skSwitch:
        PayForSkill();
        GameSystem->SetSwitch(skill.SwitchId, 1);
        GameMap->Events->RefreshPages();
        Leave();
        break;
    default: OpenSkillTarget(); break;
    }
}

void TQenMenuScene::OpenSkillTarget()
{
    FadeOut(20);
    ClearScreen();
    State = msSkillTarget;
    // Kept before the list is hidden, for ReturnToSkills to restore.
    SkillTopRow = SkillWindow.TopRow;
    SkillCursor = SkillWindow.CursorIndex;
    SkillWindow.Hide();
    TargetPanel.Open();
    const uint8_t scope = SkillRecord(SkillInUse).Scope;
    // Scope 4 marks the whole party and 2 the user alone; otherwise the cursor chooses one member.
    if (scope == 4)
        CoverParty();
    else if (scope == 2)
        CoverUser();
    RefreshSkillTarget();
    FadeIn(20);
}

void TQenMenuScene::RefreshSkillTarget()
{
    TargetPanel.Refresh();
    const TQenSkillItem& skill = SkillRecord(SkillInUse);
    TargetPanel.NameWindow->Refresh();
    TargetPanel.NameWindow->DrawText(8, 8, skill.Name, 0, true);
    TQenWindow& count = *TargetPanel.CountWindow;
    count.Refresh();
    count.DrawText(8, 8, Term(131), 1, true);
    if (const TQengPlayerItem* user = ChosenMember()) {
        const int32_t cost = SkillCost(*user, skill);
        // The column and width depend on how the cost is set up, not on how many digits it has.
        // The number written is the result of SkillCost in each case.
        if (skill.SpCostInPercent == 0)
            count.DrawText(110, 8, Number("%3d", cost), 0, true);
        else if (skill.SpCostPercent >= 100)
            count.DrawText(104, 8, Number("%3d", cost), 0, true);
        else
            count.DrawText(110, 8, Number("%2d", cost), 0, true);
    }
    TargetPanel.SetActive(true);
}

void TQenMenuScene::UpdateSkillTarget()
{
    TargetPanel.Update();
    if (menu::Decided()) {
        UseSkill();
    } else if (menu::Cancelled()) {
        menu::PlayCancel();
        ReturnToSkills();
    }
}

TQengPlayerItem* TQenMenuScene::ItemUser() const
{
    const TQenItemItem& item = ItemRecord(ItemInUse);
    TQengPlayerItem* best = nullptr;
    for (int32_t i = 0; i < PartySize(); ++i) {
        TQengPlayerItem* m = Member(i);
        // Strictly higher, so the earlier member wins a tie: levels 12, 20 and 20 give the second
        // member. When nobody may use the item or act, the result is null and UseSkill buzzes.
        if (m && MayUse(*m, item) && m->CanAct() && (!best || m->GetLevel() > best->GetLevel()))
            best = m;
    }
    return best;
}

void TQenMenuScene::PlaySkillAnimationSound(const TQenSkillItem& skill)
{
    const TQenAnimationItem* animation = DbAnimation ? DbAnimation->FindItem(skill.AnimationId) : nullptr;
    if (!animation || !animation->Timings)
        return;
    // Outside battle no animation is shown, so the first timing that has a real sound is played in
    // its place, and the search ends there. A skill without an animation stays silent.
    for (int32_t i = 0; i < animation->Timings->Count(); ++i) {
        const TQenAnimationTimingItem* timing = animation->Timings->GetItem(i);
        if (timing && timing->Sound && timing->Sound->Name != "(OFF)") {
            GameSystem->PlaySound(*timing->Sound);
            return;
        }
    }
}

void TQenMenuScene::UseSkill()
{
    TQengPlayerItem* user = nullptr;
    if (ItemInUse != 0) {
        user = ItemUser();
    } else {
        user = ChosenMember();
        // Tested again at each confirmation: the panel stays open and every cast takes SP, so a
        // skill that could be paid a moment ago may now be too expensive.
        if (user && !user->CanUseSkill(SkillInUse))
            user = nullptr;
    }
    if (!user) {
        menu::PlayBuzzer();
        return;
    }
    const TQenSkillItem& skill = SkillRecord(SkillInUse);
    bool changed = false;
    // Any other scope changes nothing and ends in the buzzer below.
    switch (skill.Scope) {
    case 2: changed = ApplySkill(*user, *user); break;
    case 3:
        if (TQengPlayerItem* target = Member(TargetPanel.CursorIndex))
            changed = ApplySkill(*user, *target);
        break;
    case 4:
        // As with medicine, the call comes first in the or, so no member is skipped.
        for (int32_t i = 0; i < PartySize(); ++i)
            if (TQengPlayerItem* m = Member(i))
                changed = ApplySkill(*user, *m) || changed;
        break;
    default: break;
    }
    if (!changed) {
        menu::PlayBuzzer();
        return;
    }
    PlaySkillAnimationSound(skill);
    // Reached only after some effect, so a skill without one costs nothing. Casting on the whole
    // party costs one item or one payment of SP. The refresh then shows the new count and values.
    if (ItemInUse != 0) {
        GamePartyInfo->UseItem(ItemInUse);
        RefreshItemTarget();
    } else {
        user->LoseSp(SkillCost(*user, skill));
        RefreshSkillTarget();
    }
}

bool TQenMenuScene::ApplySkill(TQengUnitItem& user, TQengUnitItem& target)
{
    const TQenSkillItem& skill = SkillRecord(SkillInUse);
    // Computed once per target and used for HP, for SP and for the revival below, so all three
    // rest on the same number.
    const int32_t a = user.ComputeSkillEffect(SkillInUse, target);
    // Read before the gains and the cures, which may raise the HP above 0.
    const bool dead = target.Hp == 0;
    bool changed = false;
    if (skill.AffectsHp)
        changed = target.GainHp(a) > 0;
    if (skill.AffectsSp)
        changed = target.GainSp(a) > 0 || changed;
    for (int32_t id = 1; id <= ConditionCount(); ++id) {
        if (!skill.GetConditionFlag(id))
            continue;
        const bool has = target.GetConditionCounter(id) > 0;
        // Mode 0 cures the flagged conditions, any other mode inflicts them. A condition that is
        // already in the wanted state does not count as a change.
        if (skill.ConditionMode == 0 && has) {
            target.RemoveCondition(id);
            if (dead && target.Hp > 0) {
                // The cure itself leaves 1 HP, hence the minus 1. For an HP skill the effect is an
                // amount: 80 adds 79 and ends at 80. Otherwise it is a percentage of max HP: 30
                // with a maximum of 200 adds 59 and ends at 60. Holding it to 0 or more keeps a
                // weak effect from taking HP away.
                const int64_t hp = skill.AffectsHp ? int64_t{a} - 1 : int64_t{a} * target.GetMaxHp() / 100 - 1;
                target.GainHp(static_cast<int32_t>(std::clamp<int64_t>(hp, 0, INT32_MAX)));
            }
            changed = true;
        } else if (skill.ConditionMode != 0 && !has) {
            target.AddCondition(id);
            changed = true;
        }
    }
    return changed;
}

void TQenMenuScene::ReturnToSkills()
{
    FadeOut(20);
    ClearScreen();
    State = msSkills;
    TargetPanel.Hide();
    const TQengPlayerItem* user = ChosenMember();
    // Set up again because the SP may have changed since the list was hidden. An empty list keeps
    // its initial position.
    SkillWindow.Setup(user ? user->ID : 0, -1);
    RestorePosition(SkillWindow, SkillTopRow, SkillCursor);
    SkillWindow.UpdateHelp();
    FadeIn(20);
}

// Teleport places.

void TQenMenuScene::OpenTeleport()
{
    FadeOut(20);
    ClearScreen();
    // This state can be reached from either list, so both places are kept; ItemInUse later decides
    // which one is restored.
    ItemTopRow = ItemWindow.TopRow;
    ItemCursor = ItemWindow.CursorIndex;
    SkillTopRow = SkillWindow.TopRow;
    SkillCursor = SkillWindow.CursorIndex;
    ItemWindow.Hide();
    SkillWindow.Hide();
    State = msTeleport;
    TeleportWindow.Open();
    FadeIn(20);
}

void TQenMenuScene::UpdateTeleport()
{
    TeleportWindow.Update();
    if (menu::Decided()) {
        // Place 0 belongs to escape and is not offered, so cursor 0 means place 1. With a count of
        // 4 the places 1 to 3 can be chosen, and cursor 3 gives 4 and is refused. An empty list is
        // refused in the same way.
        const int32_t position = TeleportWindow.CursorIndex + 1;
        if (position >= GameTeleport->Count()) {
            menu::PlayBuzzer();
            return;
        }
        // Paid only once a valid place is confirmed, and before TeleportTo resets the menu;
        // cancelling costs nothing.
        PayForSkill();
        TeleportTo(position);
    } else if (menu::Cancelled()) {
        menu::PlayCancel();
        TeleportWindow.Hide();
        if (ItemInUse != 0)
            ReturnToItems();
        else
            ReturnToSkills();
    }
}
