/*
 * Fills and draws the item and skill lists together with the help line that belongs to each. Setup
 * chooses the place by scene, a tall list in the menu and a low one otherwise, then fixes the
 * entry count, and only after that redraws and looks up the help. While a list is open, its Update
 * passes the description under the cursor to the help window, which ignores a text it already
 * shows. Entry and GetSkill turn a list position into an id, with 0 standing for no entry.
 */
#include "scenes/QS_ItemWindows.h"

#include <cstdio>

#include "data/QD_Battle.h"
#include "data/QD_DataBase.h"
#include "data/QD_Item.h"
#include "data/QD_Skill.h"
#include "data/QD_Vocabulary.h"
#include "game/QGD_Player.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_System.h"
#include "graphics/GR_System.h"
#include "platform/CodePage.h"
#include "scenes/FormQenGameMain.h"

namespace {

const std::string kNoText;

uint8_t SceneCode()
{
    return GameSystem ? GameSystem->SceneCode : static_cast<uint8_t>(scField);
}

int32_t Layout()
{
    return DbBattle ? DbBattle->Layout : 0;
}

bool SmallLayout()
{
    return DbBattle && DbBattle->SmallWindows != 0;
}

// The battle's list under the status windows (or above them with layout 2).
void SetupBattleList(TQenWindow& window)
{
    // The small window starts 12 lower and is 12 shorter, so the bottom edge stays the same: 160 +
    // 80 and 172 + 68 both end at 240.
    const int32_t y = Layout() == 2 ? 64 : 160;
    if (SmallLayout())
        window.Setup(0, y + 12, 320, 68, false);
    else
        window.Setup(0, y, 320, 80, false);
}

std::string Format(const char* format, int32_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

void TQenHelpWindow::SetText(const std::string& text)
{
    // Only single-byte spaces turn into half spaces; trail bytes stay as they are.
    Converted.assign(text);
    const int codePage = SystemGraphic ? SystemGraphic->CodePage : 1252;
    for (size_t i = 0; i < Converted.size(); ++i) {
        if (platform::IsLeadByte(codePage, static_cast<uint8_t>(Converted[i])))
            ++i;
        else if (Converted[i] == ' ')
            Converted[i] = '\1';
    }
    // Text holds the converted form, so the comparison has to follow the conversion. The swap
    // leaves the old buffer in Converted for the next call to reuse.
    if (Converted != Text) {
        Text.swap(Converted);
        Refresh();
    }
}

void TQenHelpWindow::Refresh()
{
    TQenWindow::Refresh();
    DrawText(8, 8, Text, 0, true);
}

void TQenHelpWindow::Hide()
{
    // Without this, reopening on the same entry would find the text unchanged and SetText would
    // skip the redraw.
    Text.clear();
    TQenWindow::Hide();
}

TQenItemWindow::TQenItemWindow() : HelpWindow(std::make_unique<TQenHelpWindow>()) {}

std::pair<int32_t, int32_t> TQenItemWindow::Entry(int32_t index) const
{
    if (index < 0 || index >= ListLength)
        return {0, 0};
    if (ActorId <= 0)
        return GamePartyInfo ? std::pair{GamePartyInfo->GetItemIdAt(index), GamePartyInfo->GetItemCountAt(index)}
                             : std::pair{0, 0};
    // An ActorId above 0 must name an existing actor, since the result of GetActor is used
    // directly.
    const TQengPlayerItem& actor = *GamePlayer->GetActor(ActorId);
    return {actor.GetBattleItemIdAt(index), actor.GetBattleItemCountAt(index)};
}

void TQenItemWindow::Setup(int32_t actorId)
{
    ActorId = actorId;
    Columns = 2;
    HelpWindow->Setup(0, 0, 320, 32, false);
    int32_t length = 0;
    if (SceneCode() == scMenu) {
        TQenWindow::Setup(0, 32, 320, 208, false);
        length = GamePartyInfo ? GamePartyInfo->ItemCount : 0;
    } else {
        SetupBattleList(*this);
        length = GamePlayer->GetActor(actorId)->GetBattleItemCount();
    }
    // Both are set before the redraw and the help lookup: ListLength bounds Entry and DrawItem,
    // ItemCount decides whether the cursor stands on an entry.
    ItemCount = ListLength = std::max(length, 0);
    SetActive(true);
    Refresh();
    UpdateHelp();
}

int32_t TQenItemWindow::CurrentItemId() const
{
    return Entry(CursorIndex).first;
}

// Tests only that there is an id and that the cursor lies within the list. Whether the item can be
// used is not asked here.
bool TQenItemWindow::IsSelectionValid(int32_t itemId) const
{
    return itemId >= 1 && CursorIndex >= 0 && CursorIndex < ListLength;
}

void TQenItemWindow::UpdateHelp()
{
    const int32_t id = CursorIndex < ItemCount ? CurrentItemId() : 0;
    const TQenItemItem* item = id > 0 && DbItem ? DbItem->FindItem(id) : nullptr;
    HelpWindow->SetText(item ? item->Description : kNoText);
}

void TQenItemWindow::DrawItem(int32_t x, int32_t y, int32_t index)
{
    if (index >= ListLength)
        return;
    const auto [id, count] = Entry(index);
    bool usable = false;
    // The party's list asks whether the party can use the item now, an actor's list asks that
    // actor. An item that fails is still listed, but in colour 3.
    if (ActorId <= 0) {
        usable = GamePartyInfo && GamePartyInfo->CanUseItemNow(id);
    } else if (GamePlayer) {
        const TQengPlayerItem* actor = GamePlayer->FindItem(ActorId);
        usable = actor && actor->CanUseItem(id);
    }
    const int32_t colour = usable ? 0 : 3;
    const TQenItemItem* item = DbItem ? DbItem->FindItem(id) : nullptr;
    DrawText(x, y, item ? item->Name : std::string(), colour, false);
    DrawText(x + 120, y, Format(": %2d", count), colour, false);
}

void TQenItemWindow::Update()
{
    TQenWindow::Update();
    if (IsOpen())
        UpdateHelp();
}

void TQenItemWindow::Draw()
{
    TQenWindow::Draw();
    HelpWindow->Draw();
}

void TQenItemWindow::Hide()
{
    HelpWindow->Hide();
    TQenWindow::Hide();
}

TQenSkillWindow::TQenSkillWindow()
    : HelpWindow(std::make_unique<TQenHelpWindow>()), InformationWindow(std::make_unique<TQenWindow>()),
      SpWindow(std::make_unique<TQenWindow>())
{
}

// Looked up by id on each call instead of keeping a pointer; the result may be null, and the
// callers test for it.
TQengPlayerItem* TQenSkillWindow::Actor() const
{
    return GamePlayer ? GamePlayer->FindItem(ActorId) : nullptr;
}

// With 250 maximum SP and 7 per cent, 1750 / 100 gives 17, halved 8; a fixed cost of 7 is halved
// to (7 + 1) / 2 = 4. The product is taken in 64 bits so that it cannot overflow.
int32_t TQenSkillWindow::ShownCost(int32_t maxSp, bool inPercent, int32_t percent, int32_t cost, bool half)
{
    const int32_t value = inPercent ? static_cast<int32_t>(static_cast<int64_t>(maxSp) * percent / 100) : cost;
    if (!half)
        return value;
    return inPercent ? value / 2 : (cost + 1) / 2;
}

void TQenSkillWindow::DrawInformation(TQengPlayerItem& actor)
{
    TQenWindow& w = *InformationWindow;
    const auto term = [](int32_t id) { return DbVocabulary ? DbVocabulary->GetTerm(id) : std::string(); };
    w.DrawText(8, 8, actor.GetName(), 0, true);
    w.DrawText(88, 8, term(128), 1, true);
    w.DrawText(100, 8, Format("%2d", actor.GetLevel()), 0, true);
    w.DrawText(132, 8, actor.GetConditionName(), actor.GetConditionColor(), true);
    w.DrawText(186, 8, term(129), 1, true);
    w.DrawText(258, 8, term(130), 1, true);
    // Current and maximum values are separate texts because only the current one takes a colour of
    // its own. The padded formats keep short numbers aligned to the right.
    w.DrawText(198, 8, Format("%4d", actor.Hp), actor.GetHpColor(), true);
    w.DrawText(222, 8, Format("/%4d", actor.GetMaxHp()), 0, true);
    w.DrawText(270, 8, Format("%3d", actor.Sp), actor.GetSpColor(), true);
    w.DrawText(288, 8, Format("/%3d", actor.GetMaxSp()), 0, true);
}

void TQenSkillWindow::Setup(int32_t actorId, int32_t commandId)
{
    ActorId = actorId;
    FilterList.clear();
    Filtered = false;
    Columns = 2;
    HelpWindow->Setup(0, 0, 320, 32, false);
    TQengPlayerItem* actor = Actor();
    // The SP box is filled only here, with the values of this moment, and only for layout 0, the
    // one in which Draw shows it.
    if (Layout() == 0) {
        const bool small = SmallLayout();
        if (small)
            SpWindow->Setup(260, 154, 60, 20, false);
        else
            SpWindow->Setup(260, 136, 60, 32, false);
        if (actor) {
            char text[24];
            std::snprintf(text, sizeof text, "%3d/%3d", actor->Sp, actor->GetMaxSp());
            SpWindow->DrawText(8, small ? 2 : 8, text, 0, true);
        }
    }
    const int32_t skills = actor ? actor->SkillCount : 0;
    if (SceneCode() == scMenu) {
        InformationWindow->Setup(0, 32, 320, 32, false);
        if (actor)
            DrawInformation(*actor);
        TQenWindow::Setup(0, 64, 320, 176, false);
        ItemCount = skills;
    } else {
        SetupBattleList(*this);
        ItemCount = skills;
        const TQenBattleCMDItem* command = DbBattle ? DbBattle->Commands.FindItem(commandId) : nullptr;
        if (command && command->Kind == 2) {
            Filtered = true;
            // k counts the commands of kind 2 that stand before this one in the database, and the
            // list keeps the skills of kind 4 + k. If the commands have kinds 1, 2, 5, 2 and the
            // last is chosen, k is 1 and skills of kind 5 are listed. The list may end up empty.
            int32_t k = 0;
            for (int32_t i = 0; i < DbBattle->Commands.Count(); ++i) {
                const TQenBattleCMDItem* other = DbBattle->Commands.GetItem(i);
                if (other == command)
                    break;
                k += other && other->Kind == 2;
            }
            for (int32_t i = 0; i < skills; ++i) {
                const int32_t id = actor->GetSkillAt(i);
                const TQenSkillItem* skill = DbSkill ? DbSkill->FindItem(id) : nullptr;
                if (skill && skill->Kind >= 4 && skill->Kind == 4 + k)
                    FilterList.push_back(id);
            }
            ItemCount = static_cast<int32_t>(FilterList.size());
        }
    }
    SetActive(true);
    Refresh();
    UpdateHelp();
}

int32_t TQenSkillWindow::GetSkill(int32_t index) const
{
    // A filtered list has its own numbering, so a row must go through FilterList and not through
    // the actor's skills.
    if (Filtered)
        return index >= 0 && index < static_cast<int32_t>(FilterList.size()) ? FilterList[index] : 0;
    const TQengPlayerItem* actor = Actor();
    return actor && index >= 0 && index < actor->SkillCount ? actor->GetSkillAt(index) : 0;
}

void TQenSkillWindow::SelectSkill(int32_t skillId)
{
    const TQengPlayerItem* actor = Actor();
    if (!actor)
        return;
    // The loop does not stop at a match, so the last of several equal ids gets the cursor; without
    // a match the cursor stays where it was.
    for (int32_t i = 0; i < actor->SkillCount; ++i)
        if (actor->GetSkillAt(i) == skillId)
            SetCursor(i);
}

void TQenSkillWindow::UpdateHelp()
{
    const TQenSkillItem* skill =
        CursorIndex < ItemCount && DbSkill ? DbSkill->FindItem(GetSkill(CursorIndex)) : nullptr;
    HelpWindow->SetText(skill ? skill->Description : kNoText);
}

void TQenSkillWindow::DrawItem(int32_t x, int32_t y, int32_t index)
{
    const TQengPlayerItem* actor = Actor();
    const int32_t id = GetSkill(index);
    const TQenSkillItem* skill = DbSkill ? DbSkill->FindItem(id) : nullptr;
    if (!actor || !skill)
        return;
    const int32_t cost = ShownCost(actor->GetMaxSp(), skill->SpCostInPercent != 0, skill->SpCostPercent, skill->SpCost,
                                   actor->HasHalfSpCost());
    const int32_t colour = actor->CanUseSkill(id) ? 0 : 3;
    DrawText(x, y, skill->Name, colour, false);
    DrawText(x + 120, y, Format("-%3d", cost), colour, false);
}

void TQenSkillWindow::Update()
{
    TQenWindow::Update();
    if (IsOpen())
        UpdateHelp();
}

void TQenSkillWindow::Draw()
{
    TQenWindow::Draw();
    HelpWindow->Draw();
    InformationWindow->Draw();
    if (SceneCode() == scBattle && Layout() == 0)
        SpWindow->Draw();
}

// Hides all the companion windows whatever the scene or layout, so none is left behind if either
// has changed since Setup.
void TQenSkillWindow::Hide()
{
    HelpWindow->Hide();
    InformationWindow->Hide();
    SpWindow->Hide();
    TQenWindow::Hide();
}
