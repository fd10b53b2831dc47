/*
 * Applies the party's rules on top of the global database and player objects. Members are stored
 * as actor ids and resolved through GamePlayer when asked for, so no actor is owned here, while
 * Faces keeps one picture per position and is reloaded when positions shift. The inventory lives
 * in three parallel blocks that share one index, which AddItem and RemoveItem change together.
 * DescribeField binds the fields to save ids, and LoadFromStream then reconciles counts with
 * blocks before it rebuilds the faces. The timers need SetTimer for their frames, StartTimer to
 * run and one UpdateTimers call per frame.
 */
#include "game/QGD_PartyInfo.h"

#include <algorithm>
#include <cmath>

#include "data/Folders.h"
#include "data/QD_DataBase.h"
#include "game/QGD_Event.h"
#include "game/QGD_Party.h"
#include "game/QGD_Map.h"
#include "game/QGD_Teleport.h"
#include "game/QGD_Player.h"
#include "game/QGD_UnitItem.h"
#include "game/QGD_Words.h"
#include "graphics/TesselBoard.h"
#include "graphics/TesselSheet.h"

TQengPartyInfo* GamePartyInfo = nullptr;

namespace {

// 99 minutes 59 seconds at 60 frames a second, plus the 59 extra frames SetTimer adds: 5999 * 60 +
// 59.
constexpr int32_t MaxTimerFrames = 359999;
constexpr int32_t MaxGold = 999999;
// A default that no value matches, so that the chunk is always written.
constexpr int32_t Always = 2147483647;

// Gold stays within 0..999999 whatever the sign of the amount.
int32_t ClampGold(int64_t gold)
{
    // The amount arrives in 64 bits, so a sum beyond the int32_t range is clamped here instead of
    // wrapping before the check.
    return static_cast<int32_t>(std::clamp<int64_t>(gold, 0, MaxGold));
}

void FitBytes(THeapBlock& block, int32_t count)
{
    // The count must not be negative, as the cast would turn it into a huge size.
    block.resize(static_cast<size_t>(count));
}

// Decides whether an item that casts a skill can be used from the menu. Teleport, escape and
// switch skills have their own test; other kinds need a scope of at least 2, something to change,
// and a member who is both permitted and able to act.
bool MenuSkillUsable(const TQenSkillItem& skill, const TQenItemItem& item)
{
    switch (skill.Kind) {
    case TQenSkillItem::skTeleport: return GameTeleport->CanTeleportNow();
    case TQenSkillItem::skEscape: return GameTeleport->CanEscapeNow();
    case TQenSkillItem::skSwitch: return skill.UsableInField;
    default: break;
    }
    if (skill.Scope < 2)
        return false;
    // A skill counts as having an effect if it touches HP, SP or at least one condition. Condition
    // ids start at 1, and the loop ends at the first flag found.
    bool anyCondition = false;
    for (int32_t id = 1; id <= skill.Conditions.Size() && !anyCondition; ++id)
        anyCondition = skill.GetConditionFlag(id) != 0;
    if (!anyCondition && !skill.AffectsHp && !skill.AffectsSp)
        return false;
    // Permission is checked per class or per actor, as the database chooses; without a database it
    // falls back to the actor.
    const bool byClass = DbSystem && DbSystem->PermissionsByClass != 0;
    for (int32_t i = 0; i < GamePartyInfo->MemberCount; ++i) {
        const TQengPlayerItem* member = GamePartyInfo->GetMember(i);
        if (!member)
            continue;
        const bool may = byClass ? item.IsUsableByClass(member->GetJobId() + 1) : item.IsUsableByActor(member->ID);
        if (may && member->CanAct())
            return true;
    }
    return false;
}

}  // namespace

TQengPartyInfo::TQengPartyInfo()
{
    // The sheets must exist before Clear runs, because AddMember loads each starting member's face
    // into them.
    for (auto& face : Faces) {
        face = std::make_unique<TTesselSheet>();
        face->SetSize(48, 48);
        face->Transparent = true;
    }
    Clear();
}

// Defined here, where TTesselSheet is a complete type: the header only declares it, and the
// unique_ptrs in Faces need the full type to delete it.
TQengPartyInfo::~TQengPartyInfo() = default;

// One table serves both directions, which is why the reading flag is ignored. The numbers identify
// fields in the save, so they must stay as they are for existing saves to load.
void TQengPartyInfo::DescribeField(int32_t id, TCatalogVarData& field, bool /*reading*/)
{
    switch (id) {
    case 1: field.SetInteger(&MemberCount, Always); break;
    case 2: field.SetHeap(&Members); break;
    case 11: field.SetInteger(&ItemCount, Always); break;
    case 12: field.SetHeap(&ItemIds); break;
    case 13: field.SetHeap(&ItemCounts); break;
    case 14: field.SetHeap(&ItemUses); break;
    case 21: field.SetInteger(&Gold, 0); break;
    case 23: field.SetInteger(&Timer1Frames, 0); break;
    case 24: field.SetBoolean(&Timer1Running, false); break;
    case 25: field.SetBoolean(&Timer1Shown, false); break;
    case 26: field.SetBoolean(&Timer1InBattle, false); break;
    case 27: field.SetInteger(&Timer2Frames, 0); break;
    case 28: field.SetBoolean(&Timer2Running, false); break;
    case 29: field.SetBoolean(&Timer2Shown, false); break;
    case 30: field.SetBoolean(&Timer2InBattle, false); break;
    case 32: field.SetInteger(&Battles, 0); break;
    case 33: field.SetInteger(&Defeats, 0); break;
    case 34: field.SetInteger(&Escapes, 0); break;
    case 35: field.SetInteger(&Victories, 0); break;
    case 41: field.SetInteger(&Turns, 0); break;
    case 42: field.SetInteger(&Steps, 0); break;
    default: break;
    }
}

void TQengPartyInfo::Clear()
{
    MemberCount = 0;
    Members.clear();
    if (DbSystem) {
        // Without a player database the limit is 0, so no starting actor is taken. Ids above the
        // limit are skipped here because AddMember would raise a lookup error for them; ids below
        // 1 it refuses by itself.
        const int32_t actors = DbPlayer ? DbPlayer->Count() : 0;
        for (int32_t i = 0; i < DbSystem->InitialPartyLength(); ++i) {
            const int32_t id = DbSystem->GetInitialPartyActor(i);
            if (id <= actors)
                AddMember(id);
        }
    }
    ItemCount = 0;
    ItemIds.clear();
    ItemCounts.clear();
    ItemUses.clear();
    Gold = 0;
    Timer1Frames = Timer2Frames = 0;
    Timer1Running = Timer1Shown = Timer1InBattle = false;
    Timer2Running = Timer2Shown = Timer2InBattle = false;
    Battles = Victories = Defeats = Escapes = Turns = Steps = 0;
}

void TQengPartyInfo::LoadFromStream(TMemoryStream& stream)
{
    TCatalogBaseItem::LoadFromStream(stream);
    // What a damaged save says is held to what its blocks hold and to the party's size.
    FitWords(Members, MemberCount);
    // Runs after the first fit, so the count is already consistent with the block; the second fit
    // then cuts the ids beyond the fourth member.
    if (MemberCount > MaxMembers) {
        MemberCount = MaxMembers;
        FitWords(Members, MemberCount);
    }
    FitWords(ItemIds, ItemCount);
    // The shortest of the three blocks sets the count, so that one index is valid in all of them.
    // With 10 ids, 8 counts and 9 uses, 8 entries remain and the longer blocks are trimmed to
    // match.
    ItemCount = std::min({ItemCount, static_cast<int32_t>(ItemCounts.size()), static_cast<int32_t>(ItemUses.size())});
    FitWords(ItemIds, ItemCount);
    FitBytes(ItemCounts, ItemCount);
    FitBytes(ItemUses, ItemCount);
    Gold = ClampGold(Gold);
    // Face pictures are not part of the save and are loaded again from the actors' data. Positions
    // without a member return at once.
    for (int32_t position = 0; position < MaxMembers; ++position)
        LoadMemberFace(position);
    GameParty->RefreshGraphic();
}

// Members.

int32_t TQengPartyInfo::GetMemberId(int32_t position) const
{
    // The block is tested as well as the count, so the two may disagree without a read past the
    // end. The result 0 means no member.
    if (position < 0 || position >= MemberCount || position >= WordCount(Members))
        return 0;
    return GetWord(Members, position);
}

void TQengPartyInfo::SetMemberId(int32_t position, int32_t id)
{
    SetWord(Members, position, id);
}

// Returns null for an empty position and while GamePlayer does not exist, so callers test the
// result before using it.
TQengPlayerItem* TQengPartyInfo::GetMember(int32_t position) const
{
    const int32_t id = GetMemberId(position);
    if (id == 0 || !GamePlayer)
        return nullptr;
    return GamePlayer->GetActor(id);
}

void TQengPartyInfo::AddMember(int32_t actorId)
{
    // A full party, a duplicate or an id that does not fit the 16-bit storage is ignored silently.
    if (MemberCount >= MaxMembers || HasMember(actorId) || actorId < 1 || actorId > 0xFFFF)
        return;
    // An actor the game lacks raises its lookup error before the party changes.
    if (GamePlayer)
        GamePlayer->GetActor(actorId);
    // The block is brought to MemberCount ids first, so that the insertion lands at its end.
    FitWords(Members, MemberCount);
    InsertWord(Members, MemberCount, actorId);
    ++MemberCount;
    // Must follow the increment: LoadMemberFace ignores positions at or beyond MemberCount.
    LoadMemberFace(MemberCount - 1);
}

void TQengPartyInfo::RemoveMember(int32_t actorId)
{
    // Later members move up one position, so their faces are loaded again from the gap onward.
    // Removing the second of four members leaves three and reloads positions 1 and 2. An id that
    // is not in the party changes nothing.
    for (int32_t i = 0; i < MemberCount; ++i) {
        if (GetMemberId(i) != actorId)
            continue;
        FitWords(Members, MemberCount);
        EraseWord(Members, i);
        --MemberCount;
        for (int32_t j = i; j < MemberCount; ++j)
            LoadMemberFace(j);
        return;
    }
}

bool TQengPartyInfo::HasMember(int32_t actorId) const
{
    for (int32_t i = 0; i < MemberCount; ++i)
        if (GetMemberId(i) == actorId)
            return true;
    return false;
}

void TQengPartyInfo::LoadMemberFace(int32_t position)
{
    if (position < 0 || position >= MemberCount || position >= MaxMembers)
        return;
    TTesselSheet& sheet = *Faces[static_cast<size_t>(position)];
    // Blanked before the lookups, so a missing actor or picture file leaves an empty face rather
    // than the previous member's.
    sheet.FillRect(sheet.BoundsRect(), 0);
    // FindItem gives null for an unknown actor, where GetActor would raise an error.
    const TQengPlayerItem* actor = GamePlayer ? GamePlayer->FindItem(GetMemberId(position)) : nullptr;
    if (!actor || !DbPlayer || !DbPlayer->FindItem(actor->ID))
        return;
    const std::string path = FindResourceFile(actor->GetFaceName(), "FaceSet", PictureExtensions);
    if (path.empty())
        return;
    const int32_t index = actor->GetFaceIndex();
    // Faces are laid out four to a row in cells of 48 pixels: index 6 is column 2, row 1, read
    // from (96, 48).
    sheet.LoadFromFileAt(path, (index % 4) * 48, (index / 4) * 48, false);
}

TTesselSheet& TQengPartyInfo::GetFaceSheet(int32_t position) const
{
    // A position out of range is held to the nearest valid one, so 7 gives the last sheet and -1
    // the first.
    return *Faces[static_cast<size_t>(std::clamp(position, 0, MaxMembers - 1))];
}

void TQengPartyInfo::DrawFace(int32_t position, int32_t x, int32_t y, TTesselBoard& board) const
{
    TTesselSheet& sheet = GetFaceSheet(position);
    board.Draw(x, y, sheet, sheet.BoundsRect());
}

// Inventory.

int32_t TQengPartyInfo::FindItemIndex(int32_t id) const
{
    for (int32_t i = 0; i < ItemCount; ++i)
        if (GetWord(ItemIds, i) == id)
            return i;
    return -1;
}

int32_t TQengPartyInfo::GetItemIdAt(int32_t index) const
{
    return index >= 0 && index < ItemCount ? GetWord(ItemIds, index) : 0;
}

int32_t TQengPartyInfo::GetItemCountAt(int32_t index) const
{
    return index >= 0 && index < ItemCount ? ItemCounts[static_cast<size_t>(index)] : 0;
}

// Raises an existing stack or inserts a new one, with at most 99 pieces either way. An id outside
// 1..65535 or an amount below 1 is ignored.
void TQengPartyInfo::AddItem(int32_t id, int32_t n)
{
    if (id <= 0 || id > 0xFFFF || n <= 0)
        return;
    const int32_t at = FindItemIndex(id);
    if (at >= 0) {
        uint8_t& count = ItemCounts[static_cast<size_t>(at)];
        // Added in 64 bits because n may be near the int32_t limit; 95 plus 10 becomes 99.
        count = static_cast<uint8_t>(std::min<int64_t>(99, int64_t{count} + n));
        return;
    }
    // Finds the first larger id, which keeps ItemIds ascending. All three blocks then insert at
    // this index, or counts and uses would belong to the wrong items.
    int32_t index = 0;
    while (index < ItemCount && GetWord(ItemIds, index) < id)
        ++index;
    InsertWord(ItemIds, index, id);
    ItemCounts.insert(ItemCounts.begin() + index, static_cast<uint8_t>(std::min(99, n)));
    ItemUses.insert(ItemUses.begin() + index, 0);
    ++ItemCount;
}

void TQengPartyInfo::RemoveItem(int32_t id, int32_t n)
{
    const int32_t at = FindItemIndex(id);
    if (n <= 0 || at < 0)
        return;
    uint8_t& count = ItemCounts[static_cast<size_t>(at)];
    // Taking more than the stack holds empties it without wrapping the byte below zero.
    count = static_cast<uint8_t>(std::max(0, count - n));
    // The next piece of the stack starts unused, whatever had been used of the one removed.
    ItemUses[static_cast<size_t>(at)] = 0;
    if (count > 0)
        return;
    // An empty stack leaves no entry behind, so carried items have a count above 0 after a
    // removal.
    EraseWord(ItemIds, at);
    ItemCounts.erase(ItemCounts.begin() + at);
    ItemUses.erase(ItemUses.begin() + at);
    --ItemCount;
}

// Counts one use and removes a piece once the item's limit is reached. With Uses at 3, two calls
// raise the counter to 1 and 2, and the third removes a piece, which also resets the counter.
// Items with Uses 0 and items that invoke a skill are not consumed here.
void TQengPartyInfo::UseItem(int32_t id)
{
    const TQenItemItem& item = *DbItem->GetItemByID(id);
    const int32_t at = FindItemIndex(id);
    if (item.Uses == 0 || item.InvokesSkill || at < 0)
        return;
    uint8_t& uses = ItemUses[static_cast<size_t>(at)];
    uses = static_cast<uint8_t>(std::min(255, uses + 1));
    if (uses >= item.Uses)
        RemoveItem(id, 1);
}

int32_t TQengPartyInfo::GetItemCount(int32_t id) const
{
    const int32_t at = FindItemIndex(id);
    return at < 0 ? 0 : ItemCounts[static_cast<size_t>(at)];
}

// Counts slots, not members: someone with the same item in two of the five slots adds 2.
int32_t TQengPartyInfo::GetEquippedCount(int32_t id) const
{
    int32_t n = 0;
    for (int32_t i = 0; i < MemberCount; ++i)
        if (const TQengPlayerItem* member = GetMember(i))
            for (int32_t slot = 0; slot < 5; ++slot)
                n += member->GetEquipment(slot) == id ? 1 : 0;
    return n;
}

// Answers from the item's data and the current scene only; whether the party carries the item is
// not tested. Scene code 1 applies the field rules, 2 the battle rules, and other scenes allow
// nothing.
bool TQengPartyInfo::CanUseItemNow(int32_t id) const
{
    if (id == 0)
        return false;
    const TQenItemItem& item = *DbItem->GetItemByID(id);
    switch (CurrentSceneCode()) {
    case 1: {
        if (item.InvokesSkill) {
            // A scope outside 2..4 does not refuse the item; it goes on to the tests by kind
            // below.
            const uint8_t scope = DbSkill->GetItemByID(item.SkillId)->Scope;
            if (scope >= 2 && scope <= 4)
                return true;
        }
        if (item.Kind == TQenItemItem::ikMedicine || item.Kind == TQenItemItem::ikSkillBook ||
            item.Kind == TQenItemItem::ikParamRaise)
            return true;
        if (item.Kind == TQenItemItem::ikSwitchItem)
            return item.SwitchInField;
        if (item.Kind == TQenItemItem::ikSkillItem)
            return MenuSkillUsable(*DbSkill->GetItemByID(item.SkillId), item);
        return false;
    }
    case 2: {
        if (item.InvokesSkill)
            return true;
        if (item.Kind == TQenItemItem::ikMedicine)
            return !item.FieldOnly;
        if (item.Kind == TQenItemItem::ikSwitchItem)
            return item.SwitchInBattle;
        if (item.Kind == TQenItemItem::ikSkillItem) {
            const TQenSkillItem& skill = *DbSkill->GetItemByID(item.SkillId);
            // Skill kinds outside 1..3 pass in battle. Within that range only a switch skill
            // marked for battle does.
            return skill.Kind < 1 || skill.Kind > 3 || (skill.Kind == TQenSkillItem::skSwitch && skill.UsableInBattle);
        }
        return false;
    }
    default: return false;
    }
}

void TQengPartyInfo::GainGold(int32_t n)
{
    // Widened before adding, so no amount can overflow. A negative amount lowers the gold, down to
    // 0.
    Gold = ClampGold(int64_t{Gold} + n);
}

void TQengPartyInfo::LoseGold(int32_t n)
{
    Gold = ClampGold(int64_t{Gold} - n);
}

// Timers.

void TQengPartyInfo::SetTimer(int32_t timer, int32_t seconds)
{
    // The 59 extra frames make the full first second visible: 10 seconds give 659 frames, which
    // read as 10 and take 600 updates to fall to 59, where UpdateTimers stops. Large and negative
    // times are clamped.
    const int32_t frames =
        static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(seconds) * 60 + 59, 0, MaxTimerFrames));
    (timer == 0 ? Timer1Frames : Timer2Frames) = frames;
}

// Leaves the frames alone, so a stopped timer resumes with what it had left.
void TQengPartyInfo::StartTimer(int32_t timer, bool shown, bool runsInBattle)
{
    if (timer == 0) {
        Timer1Running = true;
        Timer1Shown = shown;
        Timer1InBattle = runsInBattle;
    } else {
        Timer2Running = true;
        Timer2Shown = shown;
        Timer2InBattle = runsInBattle;
    }
}

void TQengPartyInfo::StopTimer(int32_t timer)
{
    if (timer == 0)
        Timer1Running = Timer1Shown = Timer1InBattle = false;
    else
        Timer2Running = Timer2Shown = Timer2InBattle = false;
}

void TQengPartyInfo::UpdateTimers()
{
    for (int32_t timer = 0; timer < 2; ++timer) {
        int32_t& frames = timer == 0 ? Timer1Frames : Timer2Frames;
        const bool running = timer == 0 ? Timer1Running : Timer2Running;
        if (!running || frames <= 0)
            continue;
        --frames;
        // True when the whole-second value has just dropped, as from 600 to 599 frames, so event
        // pages are refreshed once a second rather than each frame.
        if (frames % 60 == 59)
            GameMap->Events->RefreshPages();
        // Follows the refresh, so at 59 frames the pages are evaluated with 0 seconds left while
        // the timer still counts as running.
        if (frames / 60 == 0)
            StopTimer(timer);
    }
}

// Tests for turn b and every a turns after it: a = 3, b = 2 matches turns 2, 5 and 8. With b = 5
// the first match is turn 5, not 2, because of the lower bound. An a of 0 allows turn b alone and
// avoids a modulo by zero.
bool TQengPartyInfo::TurnMatches(int32_t a, int32_t b) const
{
    if (a == 0)
        return Turns == b;
    return Turns >= b && Turns % a == b % a;
}

// Averages.

template <class Value>
int32_t TQengPartyInfo::MemberAverage(Value value) const
{
    // Returns early because the division below needs at least one member.
    if (MemberCount == 0)
        return 1;
    int32_t sum = 0;
    for (int32_t i = 0; i < MemberCount; ++i)
        if (const TQengPlayerItem* member = GetMember(i))
            sum += value(*member);
    // The division drops the fraction, so levels 3, 4 and 6 average 4.
    return std::max(1, sum / MemberCount);
}

int32_t TQengPartyInfo::GetAverageAgility() const
{
    return MemberAverage([](const TQengPlayerItem& member) { return member.GetAgility(); });
}

int32_t TQengPartyInfo::GetAverageLevel() const
{
    return MemberAverage([](const TQengPlayerItem& member) { return member.GetLevel(); });
}

// Gives the party's overall loss as 0..100, with HP weighing twice as much as SP. At HP 50 of 100
// and SP 10 of 40 the remainder is (0.5 * 2 + 0.25) * 100 / 3, about 41.7, rounded to 42, so the
// result is 58.
int32_t TQengPartyInfo::GetDamagePercent() const
{
    double hp = 0, maxHp = 0, sp = 0, maxSp = 0;
    for (int32_t i = 0; i < MemberCount; ++i) {
        if (const TQengPlayerItem* member = GetMember(i)) {
            hp += member->Hp;
            maxHp += member->GetMaxHp();
            sp += member->Sp;
            maxSp += member->GetMaxSp();
        }
    }
    // An empty party has nothing to lose.
    if (maxHp <= 0)
        return 0;
    // Kept within 0..100 for the HP and SP of a damaged save above their maxima.
    const double r = std::clamp((hp / maxHp * 2 + sp / (maxSp > 0 ? maxSp : 1)) * 100 / 3, 0.0, 100.0);
    return 100 - static_cast<int32_t>(std::nearbyint(r));
}
