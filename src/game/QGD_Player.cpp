/*
 * Keeps the changeable state of the actors: names, graphics, level, skills, equipment and battle
 * commands, laid over the fixed records of the database. Where a field holds its neutral value,
 * the getters fall back to the database record, and a class above 0 takes the actor's place as the
 * source of curves, ranks and learning lists. Clear builds the starting state and LoadFromStream
 * restores a saved one. Changes to experience, bonuses or class end by cutting HP and SP to the
 * new maxima. In battle, DecideAction rates skills and attacks against the targets and fills in
 * Action.
 */
#include "game/QGD_Player.h"

#include <algorithm>
#include <vector>

#include "data/QD_DataBase.h"
#include "game/QGD_Links.h"
#include "game/QGD_Monster.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_System.h"
#include "game/QGD_Random.h"
#include "game/QGD_Screen.h"
#include "graphics/GR_Animation.h"
#include "graphics/TesselSheet.h"
#include "game/QGD_Words.h"

TQengPlayer* GamePlayer = nullptr;

// Stands for "take the text from the database". A one-character marker is used instead of an empty
// string, so that an actor can really be given an empty name or title.
const std::string TQengPlayerItem::DatabaseMarker(1, '\x01');

namespace {

// Highest experience an actor can hold. GetExpForLevel returns one more than this for a level out
// of reach, which no Exp value can match.
constexpr int32_t MaxExp = 9999999;
// A default that no value matches, so that the chunk is always written.
constexpr int32_t Always = INT32_MIN;

// Dereferences the lookup at once, so DbPlayer must be loaded and the id must belong to a record.
const TQenPlayerItem& DbActor(int32_t id)
{
    return *DbPlayer->GetItemByID(id);
}

// Mode 1 means that armour puts its flagged conditions on the wearer. With mode 0 the same flags
// are read as resistances, in GetConditionResistance.
bool GrantsConditions(const TQenItemItem& item)
{
    return item.IsArmor() && item.ConditionMode == 1;
}

}  // namespace

TQengPlayerItem::TQengPlayerItem(int32_t id) : TQengUnitItem(id)
{
    Clear();
}

// One table of field numbers serves reading and writing alike, which is why the direction is
// ignored. The numbers are the keys of the stored data: renumbering a case would cut it off from
// what was saved under the old number.
void TQengPlayerItem::DescribeField(int32_t id, TCatalogVarData& field, bool /*reading*/)
{
    switch (id) {
    case 1: field.SetString(&ActorName, false); break;
    case 2: field.SetString(&ActorTitle, false); break;
    case 11: field.SetString(&CharSetName, true); break;
    case 12: field.SetInteger(&CharSetIndex, 0); break;
    case 13: field.SetInteger(&CharSetFlags, 0); break;
    case 21: field.SetString(&FaceName, true); break;
    case 22: field.SetInteger(&FaceIndex, 0); break;
    case 31: field.SetInteger(&Level, Always); break;
    case 32: field.SetInteger(&Exp, Always); break;
    case 33: field.SetInteger(&HpBonus, Always); break;
    case 34: field.SetInteger(&SpBonus, Always); break;
    case 41: field.SetInteger(&AttackBonus, 0); break;
    case 42: field.SetInteger(&DefenseBonus, 0); break;
    case 43: field.SetInteger(&SpiritBonus, 0); break;
    case 44: field.SetInteger(&AgilityBonus, 0); break;
    case 51: field.SetInteger(&SkillCount, Always); break;
    case 52: field.SetHeap(&Skills); break;
    // The array is stored as one raw block, so its length and element type are part of the stored
    // layout.
    case 61: field.SetFixed(Equipment.data(), sizeof(Equipment)); break;
    case 71: field.SetInteger(&Hp, Always); break;
    case 72: field.SetInteger(&Sp, Always); break;
    case 80: field.SetFixed(BattleCommands.data(), sizeof(BattleCommands)); break;
    case 81: field.SetInteger(&ConditionCount, 0); break;
    case 82: field.SetHeap(&ConditionCounters); break;
    case 83: field.SetBoolean(&CustomCommands, false); break;
    // Both -1 and 0 mean that the actor has no class; Template tests for values above 0.
    case 90: field.SetInteger(&JobId, -1); break;
    case 91: field.SetInteger(&Row, 0); break;
    case 92: field.SetBoolean(&TwoWeapons, false); break;
    case 93: field.SetBoolean(&LockEquipment, false); break;
    case 94: field.SetBoolean(&AutoBattle, false); break;
    case 95: field.SetBoolean(&StrongDefense, false); break;
    case 96: field.SetInteger(&BattleGraphic, 0); break;
    default: break;
    }
}

// The base class fills in the fields, then the lists are brought in line with their separately
// stored counts, and the numbers are forced into the ranges the rest of the class relies on.
void TQengPlayerItem::LoadFromStream(TMemoryStream& stream)
{
    TQengUnitItem::LoadFromStream(stream);
    FitWords(Skills, SkillCount);
    FitWords(ConditionCounters, ConditionCount);
    // Counters of conditions the database no longer has are dropped.
    if (DbStatus && ConditionCount > DbStatus->Count()) {
        ConditionCount = DbStatus->Count();
        FitWords(ConditionCounters, ConditionCount);
    }
    Level = std::clamp(Level, 1, 99);
    Exp = std::clamp(Exp, 0, MaxExp);
    // Only the lower bound is applied here. The upper one depends on curve, class and bonuses, and
    // LimitHpSp enforces it at the next change of experience or bonus.
    Hp = std::max(Hp, 0);
    Sp = std::max(Sp, 0);
    HpBonus = std::clamp(HpBonus, -9999, 9999);
    // The same limits as in ChangeParameterBonus: 9999 either way for HP, 999 for the others.
    for (int32_t* bonus : {&SpBonus, &AttackBonus, &DefenseBonus, &SpiritBonus, &AgilityBonus})
        *bonus = std::clamp(*bonus, -999, 999);
}

// Sets neutral values first and then overlays the database record. Without a loaded database or a
// record for this ID it stops at the neutral values. The order of the second half matters: Exp is
// derived from Level, and CanEquip needs TwoWeapons to judge slot 1.
void TQengPlayerItem::Clear()
{
    TQengUnitItem::Clear();
    ActorName = DatabaseMarker;
    ActorTitle = DatabaseMarker;
    CharSetName.clear();
    CharSetIndex = CharSetFlags = 0;
    FaceName.clear();
    FaceIndex = 0;
    HpBonus = SpBonus = AttackBonus = DefenseBonus = SpiritBonus = AgilityBonus = 0;
    SkillCount = 0;
    Skills.clear();
    SavedSkills.clear();
    Equipment.fill(0);
    BattleGraphic = 0;
    CustomCommands = false;
    // -1 marks an empty place in the command list. While CustomCommands is false, GetBattleCommand
    // reads the database list instead of this one.
    BattleCommands.fill(-1);
    ClassChanging = false;
    WeaponSlot = 0;
    FlightFrames = 20;
    RepeatFactor = 1;
    PoseAnimationId = PoseAnimationTicks = 0;
    PoseAnimationState = 18;
    if (!DbPlayer)
        return;
    TQenPlayerItem* actor = DbPlayer->FindItem(ID);
    if (!actor)
        return;
    Level = std::clamp(actor->InitialLevel, 1, 99);
    // Starts exactly on the threshold of the level, so that the next loss or gain is measured from
    // there; level 1 gives 0.
    Exp = GetExpForLevel(Level);
    Hp = actor->GetParam(0, Level);
    Sp = actor->GetParam(1, Level);
    TwoWeapons = actor->TwoWeapons;
    LockEquipment = actor->FixedEquipment;
    AutoBattle = actor->AutoBattle;
    StrongDefense = actor->StrongDefense;
    // Gives the skills up to and including the starting level: an actor starting at level 5 knows
    // the entries for levels 1 to 5, but not one for level 6.
    for (int32_t i = 0; i < actor->Learning.Count(); ++i) {
        const TQenPlayerLearningItem* entry = actor->Learning.GetItem(i);
        if (entry->Level <= Level)
            LearnSkill(entry->SkillId);
    }
    // Two hands where one holds a two-handed weapon: the database record itself gives up
    // its second item, so that later clears agree.
    const int32_t first = actor->GetInitialEquipment(0), second = actor->GetInitialEquipment(1);
    if (first != 0 && second != 0 && DbItem) {
        const TQenItemItem* a = DbItem->FindItem(first);
        const TQenItemItem* b = DbItem->FindItem(second);
        if ((a && a->IsTwoHandedWeapon()) || (b && b->IsTwoHandedWeapon()))
            actor->SetInitialEquipment(1, 0);
    }
    // The starting items are written straight into the slots, without taking anything from the
    // party's bag. Items that the actor may not use or that do not fit the slot are left out.
    for (int32_t slot = 0; slot < 5; ++slot) {
        const int32_t item = actor->GetInitialEquipment(slot);
        if (item == 0 || !CanEquip(slot, item))
            continue;
        Equipment[static_cast<size_t>(slot)] = static_cast<uint16_t>(item);
        const TQenItemItem& record = *DbItem->GetItemByID(item);
        // Outside battle, just the conditions of kind 1 are put on; the others wait for a call
        // with the flag set.
        if (GrantsConditions(record))
            InflictArmourConditions(record, CurrentSceneCode() == scBattle);
    }
}

// Names and graphics.

std::string TQengPlayerItem::GetName() const
{
    return ActorName == DatabaseMarker ? DbActor(ID).Name : ActorName;
}

void TQengPlayerItem::SetName(const std::string& name)
{
    // Storing the marker for an unchanged name keeps the actor tied to the database, so a later
    // change of the record still shows.
    ActorName = name == DbActor(ID).Name ? DatabaseMarker : name;
}

std::string TQengPlayerItem::GetTitle() const
{
    return ActorTitle == DatabaseMarker ? DbActor(ID).Title : ActorTitle;
}

void TQengPlayerItem::SetTitle(const std::string& title)
{
    ActorTitle = title == DbActor(ID).Title ? DatabaseMarker : title;
}

std::string TQengPlayerItem::GetCharsetName() const
{
    return CharSetName.empty() ? DbActor(ID).CharSetName : CharSetName;
}

int32_t TQengPlayerItem::GetCharsetIndex() const
{
    // The override's name decides for the index too. An index stored without a name has no effect,
    // so the pair cannot be mixed from two sources.
    return CharSetName.empty() ? DbActor(ID).CharSetIndex : CharSetIndex;
}

int32_t TQengPlayerItem::GetCharsetFlags() const
{
    if (!CharSetName.empty())
        return CharSetFlags;
    return DbActor(ID).CharSetTransparent ? 3 : 0;
}

void TQengPlayerItem::SetCharset(const std::string& name, int32_t index, bool transparent)
{
    const TQenPlayerItem& actor = DbActor(ID);
    // All three values must match before the override is dropped. The same sheet with another
    // index is stored in full, name included.
    if (name == actor.CharSetName && index == actor.CharSetIndex && transparent == actor.CharSetTransparent) {
        CharSetName.clear();
        CharSetIndex = CharSetFlags = 0;
        return;
    }
    CharSetName = name;
    CharSetIndex = index;
    CharSetFlags = transparent ? 3 : 0;
}

std::string TQengPlayerItem::GetFaceName() const
{
    return FaceName.empty() ? DbActor(ID).FaceName : FaceName;
}

int32_t TQengPlayerItem::GetFaceIndex() const
{
    return FaceName.empty() ? DbActor(ID).FaceIndex : FaceIndex;
}

void TQengPlayerItem::SetFace(const std::string& name, int32_t index)
{
    const TQenPlayerItem& actor = DbActor(ID);
    if (name == actor.FaceName && index == actor.FaceIndex) {
        FaceName.clear();
        FaceIndex = 0;
        return;
    }
    FaceName = name;
    FaceIndex = index;
}

int32_t TQengPlayerItem::GetBattleGraphicId() const
{
    return BattleGraphic != 0 ? BattleGraphic : DbActor(ID).BattleGraphic;
}

// Level and experience.

const TQenBattlerTemplate& TQengPlayerItem::Template() const
{
    // With a class, its record supplies the curves, experience, ranks and attribute data; without
    // one, the actor's own record does.
    if (JobId > 0)
        return *DbJob->GetItemByID(JobId);
    return DbActor(ID);
}

// Returns the total experience needed to stand at a level, not the step from the level before.
// Levels below 2 cost nothing, and a level beyond the cap gives MaxExp + 1, which callers can
// compare without a special case.
int32_t TQengPlayerItem::GetExpForLevel(int32_t level) const
{
    if (level < 2)
        return 0;
    const TQenBattlerTemplate& curve = Template();
    const int64_t base = curve.ExpBase, increase = curve.ExpIncrease, correction = curve.ExpCorrection;
    int64_t value = 0;
    // Each level's requirement in turn; the first one past the cap ends the climb.
    for (int64_t k = 2; k <= level; ++k) {
        // Each pass replaces the value rather than adding to it. With base 30, increase 30 and
        // correction 0, level 2 needs 30 + 30 * 1 = 60 and level 3 needs 60 + 30 * 3 = 150. The
        // 64-bit arithmetic keeps large curve values from overflowing before the cap is tested.
        value = (k - 1) * base + (k - 1) * correction + increase * ((k - 1) * k / 2);
        if (value > MaxExp)
            return MaxExp + 1;
    }
    return static_cast<int32_t>(value);
}

int32_t TQengPlayerItem::GetMaxLevel() const
{
    // Searches downwards from the record's final level, at most 99, for one whose threshold can be
    // held. Level 1 costs 0, so the search ends there at the latest; a final level below 1 also
    // gives 1.
    for (int32_t level = std::min(DbActor(ID).FinalLevel, 99); level >= 1; --level)
        if (GetExpForLevel(level) <= MaxExp)
            return level;
    return 1;
}

// The old level is excluded and the new one included: going from 5 to 7 teaches the entries of 6
// and 7. During a change of class the entries of level 1 are added, since a climb that starts at
// level 1 would otherwise skip them.
void TQengPlayerItem::LearnFromList(int32_t oldLevel, int32_t newLevel, bool show)
{
    const bool fromClass = JobId > 0;
    // The two lists have different types, so both are cast to their common base to let one loop
    // serve either.
    const TCatalog& list = fromClass ? static_cast<const TCatalog&>(DbJob->GetItemByID(JobId)->Learning)
                                     : static_cast<const TCatalog&>(DbActor(ID).Learning);
    for (int32_t i = 0; i < list.Count(); ++i) {
        const auto* entry = static_cast<const TQenPlayerLearningItem*>(list.GetItem(i));
        const bool inRange = oldLevel < entry->Level && entry->Level <= newLevel;
        if (!inRange && !(ClassChanging && fromClass && entry->Level == 1))
            continue;
        LearnSkill(entry->SkillId);
        if (show)
            MessageLink().AddPoolLine(DbSkill->GetItemByID(entry->SkillId)->Name + DbVocabulary->GetTerm(37));
    }
}

// Adds experience, climbs as many levels as it pays for, then teaches the whole span in one call.
// A negative amount lowers Exp but leaves the level alone; LoseExp is the one that takes levels
// away.
void TQengPlayerItem::GainExp(int32_t n, bool show)
{
    // The sum is formed in 64 bits, so a huge amount is clamped instead of wrapping around.
    Exp = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(Exp) + n, 0, MaxExp));
    const int32_t oldLevel = Level;
    const int32_t maxLevel = GetMaxLevel();
    while (GetExpForLevel(Level + 1) <= Exp && Level < maxLevel)
        ++Level;
    // ClassChanging lets the learning run even if no level was gained, so that an actor who was at
    // level 1 still gets the first skills of the new class.
    if (Level > oldLevel || ClassChanging) {
        if (show)
            MessageLink().AddPoolLine(GetName() + " " + DbVocabulary->GetTerm(123) + " " + std::to_string(Level) +
                                      '\x01' + DbVocabulary->GetTerm(36));
        LearnFromList(oldLevel, Level, show);
        if (show)
            MessageLink().AddPoolLine("");
    }
    LimitHpSp();
}

// Drops levels until the threshold fits again; skills already learned stay. With thresholds 60 and
// 150, an actor at level 3 with 150 who loses 100 has 50 left and falls to level 1.
void TQengPlayerItem::LoseExp(int32_t n)
{
    Exp = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(Exp) - n, 0, MaxExp));
    while (Level > 1 && GetExpForLevel(Level) > Exp)
        --Level;
    LimitHpSp();
}

void TQengPlayerItem::RaiseLevel(int32_t by, bool show)
{
    // Pays exactly the difference to the threshold of the wanted level: from level 2 with 100
    // experience to level 3 at 150, that is 50. If the wanted level is out of reach, Exp is
    // clamped at the cap and GainExp stops at the highest possible level.
    GainExp(GetExpForLevel(Level + by) - Exp, show);
}

void TQengPlayerItem::LowerLevel(int32_t by)
{
    // A target below level 2 has the threshold 0, so a large step simply takes all experience
    // away. Progress within the old level is lost as well.
    LoseExp(Exp - GetExpForLevel(Level - by));
}

// Cuts down to the maxima and never refills: raising a maximum leaves the current HP and SP as
// they are.
void TQengPlayerItem::LimitHpSp()
{
    Hp = std::min(Hp, GetMaxHp());
    Sp = std::min(Sp, GetMaxSp());
}

// Parameters.

int32_t TQengPlayerItem::Curve(int32_t p) const
{
    // Parameter numbers as used throughout: 0 HP, 1 SP, 2 attack, 3 defense, 4 spirit, 5 agility.
    return Template().GetParam(p, Level);
}

// An empty slot and a slot number out of range both give null, so the loops over slots need just
// one test.
const TQenItemItem* TQengPlayerItem::ItemIn(int32_t slot) const
{
    if (slot < 0 || slot > 4 || Equipment[static_cast<size_t>(slot)] == 0)
        return nullptr;
    return DbItem->GetItemByID(Equipment[static_cast<size_t>(slot)]);
}

// WeaponSlot tells which hand is striking. A shield or nothing in that hand gives null, which the
// callers treat as bare hands.
const TQenItemItem* TQengPlayerItem::WeaponInUse() const
{
    const TQenItemItem* item = ItemIn(WeaponSlot);
    return item && item->IsWeapon() ? item : nullptr;
}

// Adds up all five slots, so both weapons of a two-weapon actor count. Meant for parameters 2 to
// 5; any other number is read as agility.
int32_t TQengPlayerItem::EquipmentSum(int32_t p) const
{
    int32_t sum = 0;
    for (int32_t slot = 0; slot < 5; ++slot) {
        const TQenItemItem* item = ItemIn(slot);
        if (!item)
            continue;
        sum += p == 2 ? item->AttackBonus : p == 3 ? item->DefenseBonus : p == 4 ? item->SpiritBonus : item->AgilityBonus;
    }
    return sum;
}

int32_t TQengPlayerItem::GetMaxHp() const
{
    // The lower limit of 1 keeps a negative bonus from producing a maximum of 0, which would also
    // break the divisions by maximum HP in the ratings.
    return std::clamp(Curve(0) + HpBonus, 1, 9999);
}

int32_t TQengPlayerItem::GetMaxSp() const
{
    return std::clamp(Curve(1) + SpBonus, 0, 999);
}

int32_t TQengPlayerItem::GetBaseAttack() const
{
    return std::clamp(Curve(2) + AttackBonus + EquipmentSum(2), 1, 999);
}

int32_t TQengPlayerItem::GetBaseDefense() const
{
    return std::clamp(Curve(3) + DefenseBonus + EquipmentSum(3), 1, 999);
}

int32_t TQengPlayerItem::GetBaseSpirit() const
{
    return std::clamp(Curve(4) + SpiritBonus + EquipmentSum(4), 1, 999);
}

int32_t TQengPlayerItem::GetBaseAgility() const
{
    return std::clamp(Curve(5) + AgilityBonus + EquipmentSum(5), 1, 999);
}

namespace {

// The sum of parameter p over the items of slots 2..4 and the armour of slots 0..1.
template <class Actor>
int32_t OffHandSum(const Actor& actor, int32_t p, int32_t (*value)(const TQenItemItem&, int32_t))
{
    int32_t sum = 0;
    for (int32_t slot = 0; slot < 5; ++slot) {
        const int32_t id = actor.GetEquipment(slot);
        if (id == 0)
            continue;
        const TQenItemItem& item = *DbItem->GetItemByID(id);
        // Weapons in the hands are skipped because the caller adds the striking one itself.
        // Without this test, a blow with one hand would also carry the bonus of the other.
        if (slot >= 2 || !item.IsWeapon())
            sum += value(item, p);
    }
    return sum;
}

int32_t ItemParam(const TQenItemItem& item, int32_t p)
{
    return p == 2 ? item.AttackBonus : item.AgilityBonus;
}

}  // namespace

int32_t TQengPlayerItem::GetBattleAttack() const
{
    const TQenItemItem* weapon = WeaponInUse();
    // Unlike GetBaseAttack, just the striking hand counts. With a curve value of 50, weapons of
    // +20 and +10 and nothing else, the base attack is 80, while a blow from the first hand works
    // with 70.
    const int32_t v = Curve(2) + AttackModifier + AttackBonus + OffHandSum(*this, 2, ItemParam) +
                (weapon ? weapon->AttackBonus : 0);
    // Conditions scale the complete sum, and the limit is applied last; it is 9999 here against
    // 999 for the base value.
    return std::clamp(ScaleByConditions(2, v), 1, 9999);
}

int32_t TQengPlayerItem::ComputeAttackDamage(const TQengUnitItem& target) const
{
    // The attack value and the attribute test both look at the weapon in use, so each hand strikes
    // with its own strength and its own attributes.
    return AttackDamageWith(GetBattleAttack(), target, [this](int32_t id) { return WeaponInUseHasAttribute(id); });
}

// Built like the battle attack, with the striking weapon alone, but without scaling by conditions
// and with the limit of 999.
int32_t TQengPlayerItem::GetRawAgility() const
{
    const TQenItemItem* weapon = WeaponInUse();
    return std::clamp(Curve(5) + AgilityModifier + AgilityBonus + OffHandSum(*this, 5, ItemParam) +
                          (weapon ? weapon->AgilityBonus : 0),
        1, 999);
}

// Equipment raises the rank by one step at most, however many pieces carry the attribute: from
// rank 2, two such pieces give 3, not 4. Weapons are left out because their attributes belong to
// the attack.
int32_t TQengPlayerItem::GetAttributeRank(int32_t attributeId) const
{
    int32_t rank = Template().GetAttributeRank(attributeId);
    for (int32_t slot = 0; slot < 5; ++slot) {
        const TQenItemItem* item = ItemIn(slot);
        if (item && !item->IsWeapon() && item->GetAttributeFlag(attributeId)) {
            ++rank;
            break;
        }
    }
    return std::clamp(rank, 0, 4);
}

int32_t TQengPlayerItem::GetConditionRankCount() const
{
    return Template().ConditionRanks.Size();
}

int32_t TQengPlayerItem::GetConditionRank(int32_t conditionId) const
{
    // A condition beyond the end of the rank list counts as rank 2, so a list shorter than the
    // condition database needs no filling up.
    if (conditionId < 1 || conditionId > GetConditionRankCount())
        return 2;
    return Template().GetConditionRank(conditionId);
}

// HP is handled inside the switch because its range is wider; the other bonuses share the clamp
// below through the pointer. An unknown parameter changes nothing. HP and SP are cut afterwards,
// since their maxima may have shrunk.
void TQengPlayerItem::ChangeParameterBonus(int32_t p, int32_t delta)
{
    int32_t* bonus = nullptr;
    switch (p) {
    case 0: HpBonus = std::clamp(HpBonus + delta, -9999, 9999); break;
    case 1: bonus = &SpBonus; break;
    case 2: bonus = &AttackBonus; break;
    case 3: bonus = &DefenseBonus; break;
    case 4: bonus = &SpiritBonus; break;
    case 5: bonus = &AgilityBonus; break;
    default: return;
    }
    if (bonus)
        *bonus = std::clamp(*bonus + delta, -999, 999);
    LimitHpSp();
}

// Skills.

int32_t TQengPlayerItem::GetSkillAt(int32_t position) const
{
    // The count and the word list are stored as separate fields, so both are checked. 0 means that
    // there is no skill at this position.
    if (position < 0 || position >= SkillCount || position >= WordCount(Skills))
        return 0;
    return GetWord(Skills, position);
}

// Keeps the list in ascending order and free of duplicates. Ids must fit the 16-bit words they are
// stored in; others are ignored.
void TQengPlayerItem::LearnSkill(int32_t id)
{
    if (id <= 0 || id > 0xFFFF || KnowsSkill(id))
        return;
    FitWords(Skills, SkillCount);
    int32_t at = 0;
    // Finds the first entry that is not smaller: for 5 in the list 3, 7, 9 that is position 1, and
    // the list becomes 3, 5, 7, 9.
    while (at < SkillCount && GetWord(Skills, at) < id)
        ++at;
    InsertWord(Skills, at, id);
    ++SkillCount;
}

void TQengPlayerItem::ForgetSkill(int32_t id)
{
    FitWords(Skills, SkillCount);
    for (int32_t i = 0; i < SkillCount; ++i) {
        if (GetWord(Skills, i) == id) {
            EraseWord(Skills, i);
            --SkillCount;
            // Stopping at the first match is enough, because LearnSkill never stores an id twice.
            return;
        }
    }
}

bool TQengPlayerItem::KnowsSkill(int32_t id) const
{
    for (int32_t i = 0; i < SkillCount && i < WordCount(Skills); ++i)
        if (GetWord(Skills, i) == id)
            return true;
    return false;
}

// Equipment.

int32_t TQengPlayerItem::GetEquipment(int32_t slot) const
{
    return slot >= 0 && slot <= 4 ? Equipment[static_cast<size_t>(slot)] : 0;
}

bool TQengPlayerItem::UsableByMe(const TQenItemItem& item) const
{
    // The class flags are asked one place higher than the class number, so class 3 looks at flag
    // 4. Flags by actor use the ID unshifted.
    if (DbSystem && DbSystem->PermissionsByClass != 0)
        return item.IsUsableByClass(GetJobId() + 1) != 0;
    return item.IsUsableByActor(ID) != 0;
}

bool TQengPlayerItem::FitsSlot(int32_t slot, const TQenItemItem& item) const
{
    switch (slot) {
    case 0: return item.Kind == TQenItemItem::ikWeapon;
    // For an actor with two weapons, the second hand takes a weapon instead of a shield, never
    // either of the two.
    case 1: return item.Kind == (TwoWeapons ? TQenItemItem::ikWeapon : TQenItemItem::ikShield);
    case 2: return item.Kind == TQenItemItem::ikArmor;
    case 3: return item.Kind == TQenItemItem::ikHelmet;
    case 4: return item.Kind == TQenItemItem::ikAccessory;
    default: return false;
    }
}

bool TQengPlayerItem::CanEquip(int32_t slot, int32_t itemId) const
{
    if (slot < 0 || slot > 4)
        return false;
    // Item 0 means an empty slot and is accepted for each valid slot, which is what lets
    // ChangeEquipment take things off.
    if (itemId == 0)
        return true;
    if (itemId < 0 || itemId > DbItem->Count())
        return false;
    const TQenItemItem& item = *DbItem->GetItemByID(itemId);
    return UsableByMe(item) && FitsSlot(slot, item);
}

bool TQengPlayerItem::IsEquipped(int32_t itemId) const
{
    return std::find(Equipment.begin(), Equipment.end(), itemId) != Equipment.end();
}

namespace {

// A two-handed weapon in either hand clashes with anything in the other; one empty hand is never a
// clash.
bool HandsClash(const TQengPlayerItem& actor)
{
    const int32_t first = actor.GetEquipment(0), second = actor.GetEquipment(1);
    if (first == 0 || second == 0)
        return false;
    return DbItem->GetItemByID(first)->IsTwoHandedWeapon() || DbItem->GetItemByID(second)->IsTwoHandedWeapon();
}

}  // namespace

// Sets a slot without asking CanEquip, without moving items to or from the party and without
// touching conditions. The one rule it keeps is that of the hands: the newly set item stays and
// the other hand is emptied.
void TQengPlayerItem::SetEquipmentDirect(int32_t slot, int32_t itemId)
{
    if (slot < 0 || slot > 4)
        return;
    Equipment[static_cast<size_t>(slot)] = static_cast<uint16_t>(itemId);
    if ((slot == 0 || slot == 1) && HandsClash(*this))
        Equipment[slot == 0 ? 1 : 0] = 0;
}

// Puts the flagged conditions of a piece on the actor. With all set, each flagged condition
// counts; otherwise just those of kind 1, which hold outside battle too.
void TQengPlayerItem::InflictArmourConditions(const TQenItemItem& item, bool all)
{
    const int32_t count = DbStatus->Count();
    for (int32_t id = 1; id <= count; ++id)
        if (item.GetConditionFlag(id) && (all || DbStatus->GetItemByID(id)->Kind == 1))
            AddCondition(id);
}

// The full exchange: the old item goes to the party, the new one comes out of it, and the
// conditions follow. If the item does not suit the slot or is already there, nothing is moved.
void TQengPlayerItem::ChangeEquipment(int32_t slot, int32_t itemId)
{
    if (slot < 0 || slot > 4)
        return;
    const int32_t old = Equipment[static_cast<size_t>(slot)];
    if (CanEquip(slot, itemId) && itemId != old) {
        if (slot == 0 || slot == 1) {
            // A cursed two-handed weapon holds both hands.
            const TQenItemItem* other = ItemIn(slot == 0 ? 1 : 0);
            if (other && other->Cursed && other->IsTwoHandedWeapon())
                return;
        }
        if (GamePartyInfo) {
            GamePartyInfo->AddItem(old, 1);
            GamePartyInfo->RemoveItem(itemId, 1);
        }
        // The slot is changed before the conditions of the old item are removed, so that
        // KeepsConditionFromEquipment, if asked meanwhile, no longer finds the old piece in it.
        Equipment[static_cast<size_t>(slot)] = static_cast<uint16_t>(itemId);
        if (old != 0) {
            const TQenItemItem& record = *DbItem->GetItemByID(old);
            if (GrantsConditions(record)) {
                const int32_t count = DbStatus->Count();
                for (int32_t id = 1; id <= count; ++id)
                    if (record.GetConditionFlag(id))
                        RemoveCondition(id);
            }
        }
        // The new item's conditions come after the removal. In the other order, a condition
        // granted by both pieces would be put on and then taken off again.
        if (itemId != 0) {
            const TQenItemItem& record = *DbItem->GetItemByID(itemId);
            if (GrantsConditions(record))
                InflictArmourConditions(record, CurrentSceneCode() == scBattle);
        }
    }
    // The item just put on wins, and the other hand has to give way: a two-handed sword in slot 0
    // pushes a shield out of slot 1.
    if ((slot == 0 || slot == 1) && HandsClash(*this))
        Unequip(slot == 0 ? 1 : 0);
}

bool TQengPlayerItem::IsEquipChoice(int32_t slot, int32_t itemId) const
{
    // Uses the lookup that may return null, so an id in the bag that the database does not know is
    // just no choice.
    const TQenItemItem* item = DbItem->FindItem(itemId);
    return item && UsableByMe(*item) && FitsSlot(slot, *item);
}

int32_t TQengPlayerItem::CountEquipChoices(int32_t slot) const
{
    // Starts at 1 to count the choice of wearing nothing. With three fitting items the count is 4.
    int32_t n = 1;
    if (GamePartyInfo)
        for (int32_t i = 0; i < GamePartyInfo->ItemCount; ++i)
            n += IsEquipChoice(slot, GamePartyInfo->GetItemIdAt(i)) ? 1 : 0;
    return n;
}

int32_t TQengPlayerItem::GetEquipChoice(int32_t slot, int32_t n) const
{
    if (!GamePartyInfo || slot < 0 || slot > 4 || n < 0)
        return 0;
    for (int32_t i = 0; i < GamePartyInfo->ItemCount; ++i) {
        const int32_t id = GamePartyInfo->GetItemIdAt(i);
        // The counter goes down just for fitting items, since the right side runs only if the left
        // one holds. With three fitting items, n from 0 to 2 gives an item and 3 falls through to
        // 0, the choice of wearing nothing.
        if (IsEquipChoice(slot, id) && n-- == 0)
            return id;
    }
    return 0;
}

void TQengPlayerItem::ApplyEquipmentConditions()
{
    // Starts at slot 1 because FitsSlot admits nothing but weapons to slot 0, and weapons grant no
    // conditions this way.
    for (int32_t slot = 1; slot <= 4; ++slot) {
        const TQenItemItem* item = ItemIn(slot);
        if (item && GrantsConditions(*item))
            InflictArmourConditions(*item, true);
    }
    PickIdlePose();
}

// Tells whether worn armour holds a condition in place. Conditions of other kinds than 1 are held
// only during battle, matching the rule by which ChangeEquipment puts them on.
bool TQengPlayerItem::KeepsConditionFromEquipment(int32_t conditionId) const
{
    const TQenStatusItem* status = DbStatus->FindItem(conditionId);
    if (!status)
        return false;
    if (status->Kind != 1 && CurrentSceneCode() != scBattle)
        return false;
    for (int32_t slot = 1; slot <= 4; ++slot) {
        const TQenItemItem* item = ItemIn(slot);
        if (item && GrantsConditions(*item) && item->GetConditionFlag(conditionId))
            return true;
    }
    return false;
}

void TQengPlayerItem::RecoverAll()
{
    TQengUnitItem::RecoverAll();
    // Runs after the general recovery, so that conditions belonging to worn armour are in place
    // again at the end.
    ApplyEquipmentConditions();
}

// Class and battle commands.

void TQengPlayerItem::ChangeJob(int32_t jobId, int32_t levelMode, int32_t skillMode, int32_t parameterMode, bool show)
{
    // The steps depend on each other: save the skills, take off the equipment, measure the old
    // parameters, switch the class, rebuild level and skills, and finally work out the bonuses.
    // Measuring after the switch would read the new curves.
    const int32_t oldJob = JobId;
    const int32_t oldLevel = Level;
    FitWords(Skills, SkillCount);
    SavedSkills = Skills;
    ClassChanging = jobId != oldJob;
    if (ClassChanging) {
        // With the slots emptied before the measuring, the equipment bonuses are missing from both
        // the old and the new values and do not slip into the permanent bonuses.
        for (int32_t slot = 0; slot < 5; ++slot)
            Unequip(slot);
        Skills.clear();
        SkillCount = 0;
    }
    const int32_t oldHp = Hp, oldSp = Sp, oldMaxHp = GetMaxHp(), oldMaxSp = GetMaxSp();
    const int32_t oldAttack = GetAttack(), oldDefense = GetDefense(), oldSpirit = GetSpirit(), oldAgility = GetAgility();

    const TQenBattlerTemplate& source =
        jobId > 0 ? static_cast<const TQenBattlerTemplate&>(*DbJob->GetItemByID(jobId)) : DbActor(ID);
    JobId = jobId;
    TwoWeapons = source.TwoWeapons;
    LockEquipment = source.FixedEquipment;
    AutoBattle = source.AutoBattle;
    StrongDefense = source.StrongDefense;
    BattleGraphic = source.BattleGraphic;
    for (int32_t i = 0; i < 7; ++i)
        BattleCommands[static_cast<size_t>(i)] = source.BattleCommands.Ids[i];
    // From here on the copied list counts, even when the actor returns to no class.
    CustomCommands = true;

    // Goes down to level 1, this time by the new curve, because JobId is already set. The climb
    // that follows can then teach the new class's skills from the beginning.
    LowerLevel(98);
    const bool changed = jobId != oldJob;
    if (levelMode == 0) {
        // From level 1, an actor who was at level 10 climbs 9 levels. Experience ends on the
        // threshold of the level, and the new curve may stop the climb earlier.
        RaiseLevel(oldLevel - 1, show && skillMode > 0 && changed);
    } else if (skillMode > 0 && changed && jobId > 0) {
        // The level stays at 1 in this branch, so GainExp does not run and the skills of level 1
        // are handed out here.
        const TQenJobLearning& list = DbJob->GetItemByID(jobId)->Learning;
        for (int32_t i = 0; i < list.Count(); ++i) {
            const TQenJobLearningItem* entry = list.GetItem(i);
            if (entry->Level != 1)
                continue;
            LearnSkill(entry->SkillId);
            if (show)
                MessageLink().AddPoolLine(DbSkill->GetItemByID(entry->SkillId)->Name + DbVocabulary->GetTerm(37));
        }
    }
    // Mode 0 brings back the old skills and drops those learned during the climb, mode 2 merges
    // both, and any other mode leaves what the steps above produced.
    if (skillMode == 0) {
        Skills = SavedSkills;
        SkillCount = WordCount(Skills);
    } else if (skillMode == 2) {
        for (int32_t i = 0; i < WordCount(SavedSkills); ++i)
            LearnSkill(GetWord(SavedSkills, i));
    }

    // The old bonuses are dropped before current() reads the parameters, so the differences below
    // are taken against the bare values of the new class.
    HpBonus = SpBonus = AttackBonus = DefenseBonus = SpiritBonus = AgilityBonus = 0;
    const std::array<int32_t, 6> remembered{oldMaxHp, oldMaxSp, oldAttack, oldDefense, oldSpirit, oldAgility};
    const auto current = [this](int32_t p) {
        switch (p) {
        case 0: return GetMaxHp();
        case 1: return GetMaxSp();
        case 2: return GetAttack();
        case 3: return GetDefense();
        case 4: return GetSpirit();
        default: return GetAgility();
        }
    };
    std::array<int32_t, 6> bonus{};
    if (parameterMode == 0 || parameterMode == 1) {
        for (int32_t p = 0; p < 6; ++p) {
            const int32_t target = parameterMode == 0 ? remembered[static_cast<size_t>(p)] : remembered[static_cast<size_t>(p)] / 2;
            // With an old attack of 80 and 60 from the new class, keeping the value takes a bonus
            // of 20, while halving it takes 40 - 60 = -20.
            bonus[static_cast<size_t>(p)] = target - current(p);
        }
    } else if (parameterMode == 2 && jobId > 0) {
        // Class 0 has no class curve: the bonuses stay 0.
        const TQenJobItem& job = *DbJob->GetItemByID(jobId);
        // Pulls each parameter back to its value at level 1: with 30 at level 1 and 75 at the
        // current level, the bonus is -45.
        for (int32_t p = 0; p < 6; ++p)
            bonus[static_cast<size_t>(p)] = job.GetParam(p, 1) - job.GetParam(p, Level);
    }
    HpBonus = bonus[0];
    SpBonus = bonus[1];
    AttackBonus = bonus[2];
    DefenseBonus = bonus[3];
    SpiritBonus = bonus[4];
    AgilityBonus = bonus[5];
    // A dead actor stays at 0 HP; only a living one at 0 is brought to 1.
    Hp = std::clamp(oldHp, HasCondition(1) ? 0 : 1, GetMaxHp());
    Sp = std::clamp(oldSp, 0, GetMaxSp());
    // Must be lowered again; otherwise each later gain of experience would teach the level 1
    // skills of the class once more.
    ClassChanging = false;
}

int32_t TQengPlayerItem::GetBattleCommand(int32_t position) const
{
    // The arrays hold seven entries, but only the first six can be asked for. -1 means no command.
    if (position < 0 || position > 5)
        return -1;
    if (CustomCommands)
        return BattleCommands[static_cast<size_t>(position)];
    return DbActor(ID).GetBattleCommand(position);
}

// Writes to the actor's own list, which GetBattleCommand reads only while CustomCommands is set.
void TQengPlayerItem::SetBattleCommandAt(int32_t position, int32_t id)
{
    if (position >= 0 && position < 6)
        BattleCommands[static_cast<size_t>(position)] = id;
}

// The first change copies the database list, so that the edit starts from what the player has seen
// so far. Adding skips a command already present and does nothing when no place is free.
void TQengPlayerItem::ChangeBattleCommand(int32_t id, bool add)
{
    if (DbBattle && id > DbBattle->Commands.Count())
        return;
    if (!CustomCommands) {
        for (int32_t i = 0; i < 7; ++i)
            BattleCommands[static_cast<size_t>(i)] = DbActor(ID).BattleCommands.Ids[i];
        CustomCommands = true;
    }
    if (add) {
        for (int32_t i = 0; i < 6; ++i)
            if (BattleCommands[static_cast<size_t>(i)] == id)
                return;
        for (int32_t i = 0; i < 6; ++i) {
            // Takes the first place below 1 and moves the 0 behind it: adding 5 to 1, 2, 0, -1,
            // -1, -1 gives 1, 2, 5, 0, -1, -1.
            if (BattleCommands[static_cast<size_t>(i)] < 1) {
                BattleCommands[static_cast<size_t>(i)] = id;
                if (i + 1 < 6)
                    BattleCommands[static_cast<size_t>(i + 1)] = 0;
                return;
            }
        }
        return;
    }
    // Removing command 0 means removing everything: a single 0 is left at the front.
    if (id == 0) {
        std::fill(BattleCommands.begin(), BattleCommands.begin() + 6, -1);
        BattleCommands[0] = 0;
        return;
    }
    for (int32_t i = 0; i < 6; ++i) {
        if (BattleCommands[static_cast<size_t>(i)] != id)
            continue;
        // Closes the gap so that the list stays without holes: removing 2 from 1, 2, 5, 0, -1, -1
        // gives 1, 5, 0, -1, -1, -1.
        for (int32_t j = i; j < 5; ++j)
            BattleCommands[static_cast<size_t>(j)] = BattleCommands[static_cast<size_t>(j + 1)];
        BattleCommands[5] = -1;
        return;
    }
}

// Other.

bool TQengPlayerItem::CanUseItem(int32_t itemId) const
{
    if (itemId == 0)
        return false;
    const TQenItemItem& item = *DbItem->GetItemByID(itemId);
    // Medicine is open to each actor; other kinds must be permitted to this actor or class. The
    // party then decides whether the item can be used at this moment.
    if (item.Kind != TQenItemItem::ikMedicine && !UsableByMe(item))
        return false;
    return GamePartyInfo && GamePartyInfo->CanUseItemNow(itemId);
}

void TQengPlayerItem::ApplyStepEffects()
{
    const int32_t steps = GamePartyInfo ? GamePartyInfo->Steps : 0;
    const auto flash = [] {
        GameScreen->FlashScreen(31, 10, 10, 20, 6, 0);
    };
    for (int32_t id = 1; id <= ConditionCount; ++id) {
        if (!HasCondition(id))
            continue;
        const TQenStatusItem& s = *DbStatus->GetItemByID(id);
        // A condition with 5 steps acts when the party's step count is 5, 10, 15 and so on. The
        // test for above 0 also protects the modulo from a division by zero.
        if (s.FieldHPSteps > 0 && steps % s.FieldHPSteps == 0) {
            // Direction 1 restores and 0 drains with a flash of the screen; any other value does
            // nothing. SP follows the same pattern below.
            if (s.HPDirection == 1) {
                GainHp(s.FieldHPAmount);
            } else if (s.HPDirection == 0) {
                LoseHp(s.FieldHPAmount, false);
                flash();
            }
        }
        if (s.FieldSPSteps > 0 && steps % s.FieldSPSteps == 0) {
            if (s.SPDirection == 1) {
                GainSp(s.FieldSPAmount);
            } else if (s.SPDirection == 0) {
                LoseSp(s.FieldSPAmount);
                flash();
            }
        }
    }
}

// Battle properties from the equipment.

bool TQengPlayerItem::HasAttackAttribute(int32_t attributeId) const
{
    // Asks both hands, while WeaponInUseHasAttribute asks just the one that is striking.
    for (int32_t slot = 0; slot < 2; ++slot) {
        const TQenItemItem* item = ItemIn(slot);
        if (item && item->IsWeapon() && item->GetAttributeFlag(attributeId))
            return true;
    }
    return false;
}

bool TQengPlayerItem::WeaponInUseHasAttribute(int32_t attributeId) const
{
    const TQenItemItem* weapon = WeaponInUse();
    return weapon && weapon->GetAttributeFlag(attributeId);
}

int32_t TQengPlayerItem::GetAttackConditionChance(int32_t conditionId) const
{
    int32_t chance = 0;
    for (int32_t slot = 0; slot < 2; ++slot) {
        const TQenItemItem* item = ItemIn(slot);
        if (item && item->IsWeapon() && item->GetConditionFlag(conditionId))
            chance = std::max(chance, item->ConditionChance);
    }
    return chance;
}

int32_t TQengPlayerItem::GetConditionResistance(int32_t conditionId) const
{
    int32_t chance = 0;
    for (int32_t slot = 0; slot < 5; ++slot) {
        const TQenItemItem* item = ItemIn(slot);
        // The counterpart of GrantsConditions: armour with mode 0 protects. Here too the highest
        // chance wins, without adding up.
        if (item && item->IsArmor() && item->ConditionMode == 0 && item->GetConditionFlag(conditionId))
            chance = std::max(chance, item->ConditionChance);
    }
    return chance;
}

double TQengPlayerItem::GetCriticalRate() const
{
    const TQenPlayerItem& actor = DbActor(ID);
    // The record gives one hit in so many, and this turns it into percent: 1 in 30 is about 3.3,
    // and a weapon bonus of 10 makes it 13.3. The actor's record is used even when a class is set.
    double rate = actor.CriticalHits ? 100.0 / std::max(1, actor.CriticalChance) : 0.0;
    if (const TQenItemItem* weapon = WeaponInUse())
        rate += weapon->CriticalBonus;
    return rate;
}

int32_t TQengPlayerItem::GetHitRate() const
{
    const TQenItemItem* weapon = WeaponInUse();
    // Bare hands and a weapon with -1, meaning no rate of its own, both hit at 90.
    if (!weapon || weapon->HitRate == -1)
        return 90;
    return weapon->HitRate;
}

namespace {

// For properties that count wherever the item is worn. Those that belong to a single blow, such as
// AttacksTwice, ask WeaponInUse instead.
template <class Pred>
bool AnyEquipped(const TQengPlayerItem& actor, Pred pred)
{
    for (int32_t slot = 0; slot < 5; ++slot) {
        const int32_t id = actor.GetEquipment(slot);
        if (id != 0 && pred(*DbItem->GetItemByID(id)))
            return true;
    }
    return false;
}

}  // namespace

bool TQengPlayerItem::HasPreemptive() const
{
    return AnyEquipped(*this, [](const TQenItemItem& i) { return i.IsWeapon() && i.Preemptive; });
}

bool TQengPlayerItem::AttacksTwice() const
{
    const TQenItemItem* weapon = WeaponInUse();
    return weapon && weapon->AttacksTwice;
}

bool TQengPlayerItem::AttacksAllEnemies() const
{
    return AnyEquipped(*this, [](const TQenItemItem& i) { return i.IsWeapon() && i.AttacksAll; });
}

bool TQengPlayerItem::IgnoresEvasion() const
{
    const TQenItemItem* weapon = WeaponInUse();
    return weapon && weapon->IgnoresEvasion;
}

bool TQengPlayerItem::PreventsCritical() const
{
    return AnyEquipped(*this, [](const TQenItemItem& i) { return i.IsArmor() && i.PreventsCriticals; });
}

bool TQengPlayerItem::HasRaisedEvasion() const
{
    return AnyEquipped(*this, [](const TQenItemItem& i) { return i.IsArmor() && i.RaisesEvasion; });
}

bool TQengPlayerItem::HasHalfSpCost() const
{
    return AnyEquipped(*this, [](const TQenItemItem& i) { return i.IsArmor() && i.HalvesSpCost; });
}

bool TQengPlayerItem::PreventsTerrainDamage() const
{
    return AnyEquipped(*this, [](const TQenItemItem& i) { return i.IsArmor() && i.NoTerrainDamage; });
}

int32_t TQengPlayerItem::GetAttackSpCost() const
{
    const TQenItemItem* weapon = WeaponInUse();
    return weapon ? weapon->AttackSpCost : 0;
}

// Picks the action for an actor who is not commanded by the player. The action is cleared first,
// so an actor who cannot act leaves with an empty one. Berserk and confused actors attack at
// random, enemies or their own party, before any rating takes place.
void TQengPlayerItem::DecideAction()
{
    Action->Clear();
    if (!CanAct())
        return;
    const int32_t troopSize = BattleMonsters ? BattleMonsters->Count() : 0;
    if (IsBerserk()) {
        Action->Kind = TQengUnitActItem::akBasic;
        Action->Basic = TQengUnitActItem::baAttack;
        Action->TargetMode = TQengUnitActItem::tmOneEnemy;
        Action->TargetIndex = Random(troopSize);
        return;
    }
    if (IsConfused()) {
        Action->Kind = TQengUnitActItem::akBasic;
        Action->Basic = TQengUnitActItem::baAttack;
        Action->TargetMode = TQengUnitActItem::tmOneActor;
        Action->TargetIndex = Random(GamePartyInfo ? GamePartyInfo->MemberCount : 0);
        return;
    }
    const TQenSkillItem* chosen = nullptr;
    double best = 0;
    // The ratings are kept because RateSkill contains a random part: asking a second time would
    // give other numbers, and the exact comparison with best could fail.
    std::vector<double> ratings;
    for (int32_t i = 0; i < SkillCount; ++i) {
        ratings.push_back(RateSkill(GetSkillAt(i)));
        best = std::max(best, ratings.back());
    }
    // A skill must beat the attack strictly. If no skill is of use, best stays 0 and the attack is
    // taken.
    if (RateBestAttack() < best) {
        for (int32_t i = 0; i < SkillCount && !chosen; ++i)
            if (ratings[static_cast<size_t>(i)] == best)
                chosen = DbSkill->GetItemByID(GetSkillAt(i));
    }
    if (chosen) {
        Action->Kind = TQengUnitActItem::akSkill;
        Action->SkillId = chosen->ID;
        switch (chosen->Scope) {
        case 0:
            Action->TargetMode = TQengUnitActItem::tmOneEnemy;
            // RateSkillOnTarget has no random part, so this search finds the same target that gave
            // the skill its rating.
            Action->TargetIndex = BestTarget(true, [&](const TQengUnitItem& t) { return RateSkillOnTarget(*chosen, t); });
            break;
        case 1: Action->TargetMode = TQengUnitActItem::tmAllEnemies; break;
        case 2:
            Action->TargetMode = TQengUnitActItem::tmOneActor;
            Action->TargetIndex = PartyPosition();
            break;
        case 3:
            Action->TargetMode = TQengUnitActItem::tmOneActor;
            Action->TargetIndex = BestTarget(false, [&](const TQengUnitItem& t) { return RateSkillOnTarget(*chosen, t); });
            break;
        case 4: Action->TargetMode = TQengUnitActItem::tmAllActors; break;
        default: break;
        }
        return;
    }
    Action->Kind = TQengUnitActItem::akBasic;
    Action->Basic = TQengUnitActItem::baAttack;
    if (AttacksAllEnemies()) {
        Action->TargetMode = TQengUnitActItem::tmAllEnemies;
        return;
    }
    Action->TargetMode = TQengUnitActItem::tmOneEnemy;
    // Attack ratings contain a random part and are rolled afresh here, so the target need not be
    // the one that rated best in RateBestAttack.
    Action->TargetIndex = BestTarget(true, [this](const TQengUnitItem& t) { return RateAttackOnTarget(t); });
}

// Ratings of the automatic choice.

namespace {

int32_t SideCount(bool enemies)
{
    // A side that does not exist counts 0 members, which keeps the loops from reaching SideMember
    // with a null catalog.
    if (enemies)
        return BattleMonsters ? BattleMonsters->Count() : 0;
    return GamePartyInfo ? GamePartyInfo->MemberCount : 0;
}

const TQengUnitItem* SideMember(bool enemies, int32_t position)
{
    if (enemies)
        return BattleMonsters->GetItem(position);
    return GamePartyInfo->GetMember(position);
}

bool IsFirstLivingEnemy(const TQengUnitItem& target)
{
    for (int32_t i = 0; i < SideCount(true); ++i)
        if (const TQengUnitItem* enemy = SideMember(true, i); enemy->IsAlive())
            return enemy == &target;
    return false;
}

}  // namespace

int32_t TQengPlayerItem::PartyPosition() const
{
    for (int32_t i = 0; i < SideCount(false); ++i)
        if (GamePartyInfo->GetMemberId(i) == ID)
            return i;
    // An actor who is not in the party gets position 0 as well.
    return 0;
}

int32_t TQengPlayerItem::BestTarget(bool enemies, const std::function<double(const TQengUnitItem&)>& rate) const
{
    int32_t position = 0;
    double best = 0;
    for (int32_t i = 0; i < SideCount(enemies); ++i) {
        const TQengUnitItem* target = SideMember(enemies, i);
        if (!target)
            continue;
        const double r = rate(*target);
        // Strictly greater, so the first of equally good targets wins, and position 0 is returned
        // when no target rates above 0.
        if (r > best) {
            best = r;
            position = i;
        }
    }
    return position;
}

double TQengPlayerItem::RateSkill(int32_t skillId) const
{
    if (!CanUseSkill(skillId))
        return 0;
    const TQenSkillItem& skill = *DbSkill->GetItemByID(skillId);
    if (!skill.IsNormalKind())
        return 0;
    double r = 0;
    const auto over = [&](bool enemies, bool sum) {
        for (int32_t i = 0; i < SideCount(enemies); ++i)
            if (const TQengUnitItem* target = SideMember(enemies, i)) {
                const double v = RateSkillOnTarget(skill, *target);
                // Skills for a whole side add up their targets, single-target skills count their
                // best one; a skill that helps against many thus gains with each target.
                r = sum ? r + v : std::max(r, v);
            }
    };
    switch (skill.Scope) {
    case 0: over(true, false); break;
    case 1: over(true, true); break;
    case 2: r = RateSkillOnTarget(skill, *this); break;
    case 3: over(false, false); break;
    case 4: over(false, true); break;
    default: return 0;
    }
    // The random part is added just to ratings above 0, so that chance can never lift a useless or
    // unusable skill into the choice.
    if (r > 0)
        r += Random(100) / 100.0;
    return r;
}

double TQengPlayerItem::RateSkillOnTarget(const TQenSkillItem& skill, const TQengUnitItem& target) const
{
    const int32_t maxSp = GetMaxSp();
    const double cost = skill.SpCostInPercent == 1 ? maxSp * skill.SpCostPercent / 100 : skill.SpCost;
    if (skill.Scope == 0 || skill.Scope == 1) {
        if (!target.IsAlive() || !skill.AffectsHp)
            return 0;
        // Rates the share of the target's remaining HP, counting no more than is left. For 40
        // damage to 80 HP the share is 0.5; a cost of 10 from 100 SP takes off 0.025; for the
        // first living enemy 0.475 * 1.5 + 0.5 gives 1.2125. A killing blow counts 1.5 instead of
        // 1.
        double r = static_cast<double>(std::min(ComputeSkillEffect(skill.ID, target), target.Hp)) / target.Hp;
        if (r == 1)
            r = 1.5;
        if (maxSp > 0)
            r = std::max(r - cost / maxSp * 0.25, 0.0);
        if (IsFirstLivingEnemy(target))
            r = r * 1.5 + 0.5;
        return r;
    }
    // For a fallen ally, only a skill flagged for condition 1 is of use. Its rating starts at 1,
    // above any healing of the living: power 500 gives 1.5.
    if (target.Hp == 0)
        return skill.GetConditionFlag(1) ? skill.Power / 1000.0 + 1 : 0;
    if (!skill.AffectsHp)
        return 0;
    const int32_t maxHp = target.GetMaxHp();
    // Counts the HP that are really missing: healing 80 for someone at 150 of 200 restores 50, a
    // rating of 0.25, and full HP rates 0. The SP cost weighs half as much as for attacking
    // skills.
    double r = static_cast<double>(std::min(ComputeSkillEffect(skill.ID, target), maxHp - target.Hp)) / maxHp;
    if (maxSp > 0)
        r = std::max(r - cost / maxSp * 0.125, 0.0);
    return r;
}

double TQengPlayerItem::RateAttackOnTarget(const TQengUnitItem& target) const
{
    if (!target.IsAlive())
        return 0;
    // The qualified call bypasses this class's own ComputeAttackDamage and its look at the weapon
    // in use, so the base class's estimate is what gets rated.
    double r = static_cast<double>(std::min(TQengUnitItem::ComputeAttackDamage(target), target.Hp)) / target.Hp;
    if (r == 1)
        r = 1.5;
    if (IsFirstLivingEnemy(target))
        r = r * 1.5 + 0.5;
    // The factor gives a useful attack a lead over a skill of equal effect: a share of 0.25 on the
    // first living enemy becomes 0.875, then 1.3125 plus the random part.
    if (r > 0)
        r = Random(100) / 100.0 + r * 1.5;
    return r;
}

double TQengPlayerItem::RateBestAttack() const
{
    double best = 0;
    for (int32_t i = 0; i < SideCount(true); ++i)
        best = std::max(best, RateAttackOnTarget(*SideMember(true, i)));
    return best;
}

// The catalog.

void TQengPlayer::Reset()
{
    if (!DbPlayer) {
        Clear();
        return;
    }
    const int32_t n = DbPlayer->Count();
    // Creates actors that do not exist yet and resets the others in place, so existing objects are
    // reused.
    for (int32_t id = 1; id <= n; ++id)
        GetOrAddItem(id)->Clear();
}

void TQengPlayer::LoadFromStream(TMemoryStream& stream)
{
    TCatalog::LoadFromStream(stream);
    const int32_t n = DbPlayer ? DbPlayer->Count() : 0;
    // A saved state may hold fewer actors than the database. Those missing are added in their
    // starting state, and the loaded ones are left as they are.
    for (int32_t id = 1; id <= n; ++id)
        if (!FindItem(id))
            GetOrAddItem(id)->Clear();
}

// Turns a missing actor into an exception, so callers need no test for null. GetActorAt does the
// same for a position counted from 0.
TQengPlayerItem* TQengPlayer::GetActor(int32_t id) const
{
    TQengPlayerItem* actor = FindItem(id);
    if (!actor)
        throw Exception(msg::Player);
    return actor;
}

TQengPlayerItem* TQengPlayer::GetActorAt(int32_t position) const
{
    TQengPlayerItem* actor = position >= 0 ? GetItem(position) : nullptr;
    if (!actor)
        throw Exception(msg::Player);
    return actor;
}

// Builds the list of items for battle: a copy of the party's bag plus one of each worn item that
// invokes a skill. Two in the bag and one worn make a count of 3. GamePartyInfo must exist.
void TQengPlayerItem::CollectBattleItems()
{
    BattleItemIds.clear();
    BattleItemCounts.clear();
    for (int32_t i = 0; i < GamePartyInfo->ItemCount; ++i)
        AddBattleItem(GamePartyInfo->GetItemIdAt(i), GamePartyInfo->GetItemCountAt(i));
    for (int32_t slot = 0; slot < 5; ++slot)
        if (const TQenItemItem* item = ItemIn(slot); item && item->InvokesSkill)
            AddBattleItem(item->ID, 1);
}

// Ids and counts lie in two parallel lists, sorted by id. Each insertion must hit the same index
// in both, or counts would move to other items.
void TQengPlayerItem::AddBattleItem(int32_t id, int32_t n)
{
    if (id <= 0 || id > 0xFFFF || n <= 0)
        return;
    // The binary search relies on the ascending order: 5 in the list 3, 8 gives index 1, which is
    // either the match or the place to insert.
    const auto at = std::lower_bound(BattleItemIds.begin(), BattleItemIds.end(), static_cast<uint16_t>(id));
    const auto index = static_cast<size_t>(at - BattleItemIds.begin());
    if (at != BattleItemIds.end() && *at == id) {
        // The cap of 99 is applied before the cast, so the sum always fits the 8-bit count.
        BattleItemCounts[index] = static_cast<uint8_t>(std::min(99, BattleItemCounts[index] + n));
        return;
    }
    BattleItemIds.insert(at, static_cast<uint16_t>(id));
    BattleItemCounts.insert(BattleItemCounts.begin() + static_cast<std::ptrdiff_t>(index),
        static_cast<uint8_t>(std::min(n, 99)));
}

int32_t TQengPlayerItem::GetBattleItemIdAt(int32_t position) const
{
    // A position out of range gives 0, an id that AddBattleItem never stores.
    return position >= 0 && position < GetBattleItemCount() ? BattleItemIds[static_cast<size_t>(position)] : 0;
}

int32_t TQengPlayerItem::GetBattleItemCountAt(int32_t position) const
{
    return position >= 0 && position < GetBattleItemCount() ? BattleItemCounts[static_cast<size_t>(position)] : 0;
}
