// The values the interpreter reads: variable operands, conditional branches and the
// conditions of battle event pages.
#include <algorithm>

#include "audio/Melisma.h"
#include "data/QD_MonGroup.h"
#include "game/QGD_Monster.h"
#include "game/QGD_Party.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_Random.h"
#include "game/QGD_ScriptHelpers.h"

using script::Var;

namespace {

// Applies to both signs. It is 64 bits wide to match the type of the intermediate result it
// clamps.
constexpr int64_t VariableLimit = 9999999;

int32_t ActorValue(int32_t actorId, int32_t what)
{
    const TQengPlayerItem& actor = *GamePlayer->GetActor(actorId);
    switch (what) {
    case 0: return actor.GetLevel();
    case 1: return actor.GetExp();
    case 2: return actor.Hp;
    case 3: return actor.Sp;
    case 4: return actor.GetMaxHp();
    case 5: return actor.GetMaxSp();
    case 6: return actor.GetAttack();
    case 7: return actor.GetDefense();
    case 8: return actor.GetSpirit();
    case 9: return actor.GetAgility();
    default: break;
    }
    // Selectors 10 to 14 become equipment slots 0 to 4, so 12 reads slot 2.
    if (what >= 10 && what <= 14)
        return actor.GetEquipment(what - 10);
    return 0;
}

// Raises when there is no battle or the index has no enemy, while an unknown selector on an
// existing enemy just gives 0.
int32_t EnemyValue(int32_t index, int32_t what)
{
    const TQengMonsterItem* enemy = BattleMonsters ? BattleMonsters->GetMonster(index) : nullptr;
    if (!enemy)
        throw Exception(msg::Monster);
    switch (what) {
    case 0: return enemy->Hp;
    case 1: return enemy->Sp;
    case 2: return enemy->GetMaxHp();
    case 3: return enemy->GetMaxSp();
    case 4: return enemy->GetAttack();
    case 5: return enemy->GetDefense();
    case 6: return enemy->GetSpirit();
    case 7: return enemy->GetAgility();
    default: return 0;
    }
}

int32_t GameValue(int32_t what)
{
    switch (what) {
    case 0: return GamePartyInfo->Gold;
    case 1: return GamePartyInfo->GetTimer1Seconds();
    case 2: return GamePartyInfo->MemberCount;
    case 3: return GameSystem->SaveCount;
    case 4: return GamePartyInfo->Battles;
    case 5: return GamePartyInfo->Victories;
    case 6: return GamePartyInfo->Defeats;
    case 7: return GamePartyInfo->Escapes;
    case 8: return MelismaMusicPosition();
    case 9: return GamePartyInfo->GetTimer2Seconds();
    default: return 0;
    }
}

// The facing as a keypad digit: up 8, right 6, down 2, left 4.
constexpr int32_t Keypad[4] = {8, 6, 2, 4};

int32_t CharacterValue(const TQengCharacter& c, int32_t what)
{
    switch (what) {
    case 0: return c.MapId;
    case 1: return c.X;
    case 2: return c.Y;
    // The mask keeps the index inside the four entries of the table. A facing of 1, for example,
    // reads as 6.
    case 3: return Keypad[c.Facing & 3];
    case 4: return c.GetScreenX();
    case 5: return c.GetScreenY();
    default: return 0;
    }
}

// An operator outside 0 to 5 makes the comparison false whatever the two values are.
bool Compare(int32_t a, int32_t b, int32_t op)
{
    switch (op) {
    case 0: return a == b;
    case 1: return a >= b;
    case 2: return a <= b;
    case 3: return a > b;
    case 4: return a < b;
    case 5: return a != b;
    default: return false;
    }
}

}  // namespace

// Works in 64 bits so that a product is exact before it is limited: 9999999 times 9999999 does not
// fit an int32, but here it simply ends up as 9999999.
int32_t ApplyVariableOperation(int32_t value, int32_t operation, int32_t operand)
{
    int64_t v = value;
    int64_t o = operand;
    // A zero divisor is replaced by 1, so 7 divided by 0 stays 7 and the remainder of 7 by 0 is 0.
    // The first four operations keep a zero operand as it is.
    if (operation > 3 && o == 0)
        o = 1;
    switch (operation) {
    case 0: v = o; break;
    case 1: v += o; break;
    case 2: v -= o; break;
    case 3: v *= o; break;
    case 4: v /= o; break;
    case 5: v %= o; break;
    default: break;
    }
    // Also applies when the operation is unknown, so a value outside the range is still pulled
    // back to the limit.
    return static_cast<int32_t>(std::clamp(v, -VariableLimit, VariableLimit));
}

// Parameter 0 selects the kind of test and decides what the other parameters mean. An unknown
// kind, or an unknown actor test under kind 5, counts as not met.
bool TQengBaseScripter::EvaluateCondition(const TQengScriptData& frame, const TQenEventScriptLine& line) const
{
    const int32_t p1 = line.GetParam(1), p2 = line.GetParam(2), p3 = line.GetParam(3);
    switch (line.GetParam(0)) {
    // Comparing two booleans covers both wordings: p2 of 0 asks for the switch to be on, any other
    // value asks for off.
    case 0: return (GameSystem->GetSwitch(p1) != 0) == (p2 == 0);
    // Parameters 1, 5, 0, 100, 1 ask whether variable 5 is at least 100; with 1 in the third place
    // the right side would be variable 100.
    case 1: return Compare(Var(p1), p2 == 0 ? p3 : Var(p3), line.GetParam(4));
    // Both directions include the limit, so a timer standing at exactly p1 seconds passes either
    // test.
    case 2: return p2 == 0 ? GamePartyInfo->GetTimer1Seconds() >= p1 : GamePartyInfo->GetTimer1Seconds() <= p1;
    case 3: return p2 == 0 ? GamePartyInfo->Gold >= p1 : GamePartyInfo->Gold <= p1;
    case 4: return GamePartyInfo->HasItem(p1) == (p2 == 0);
    case 5: {
        const TQengPlayerItem& actor = *GamePlayer->GetActor(p1);
        switch (p2) {
        // Membership is asked about in this case alone; the tests below read the actor's own data
        // without checking for the party.
        case 0: return GamePartyInfo->HasMember(p1);
        case 1: return actor.GetName() == line.Text;
        case 2: return actor.GetLevel() >= p3;
        case 3: return actor.Hp >= p3;
        case 4: return actor.KnowsSkill(p3);
        case 5: return actor.IsEquipped(p3);
        case 6: return actor.HasCondition(p3);
        default: return false;
        }
    }
    case 6: {
        const TQengCharacter& c = script::Subject(p1, frame);
        // Compares the raw facing, 0 to 3, and not the keypad digit that CharacterValue returns
        // for the same character.
        return p2 >= 0 && p2 <= 3 && c.Facing == p2;
    }
    case 7: return GameParty->IsAboard(p1);
    case 8: return frame.StartedByActionKey;
    case 9: return MelismaHasLooped() != 0;
    case 10: return p2 == 0 ? GamePartyInfo->GetTimer2Seconds() >= p1 : GamePartyInfo->GetTimer2Seconds() <= p1;
    default: return false;
    }
}

// Parameter 4 selects the source and parameters 5 and 6 are its arguments. The frame is needed for
// a character operand, since subject 10005 stands for the event that owns the frame.
int32_t TQengBaseScripter::Operand(const TQengScriptData& frame, const TQenEventScriptLine& line) const
{
    const int32_t p5 = line.GetParam(5), p6 = line.GetParam(6);
    switch (line.GetParam(4)) {
    case 0: return p5;
    case 1: return Var(p5);
    case 2: return Var(Var(p5));
    // Reads through two variables: with p5 of 3 and variable 3 holding 7, the result is variable
    // 7.
    case 3: {
        // The bounds may come in either order. For 5 and 2, low is 2, high is 5 and the span is 4,
        // counting both ends.
        const int64_t low = std::min(p5, p6), high = std::max(p5, p6);
        const int64_t span = high - low + 1;
        // A range from the lowest to the highest int32 spans more than an int32 can hold, so the
        // span is computed in 64 bits and capped before it is passed on.
        if (span > INT32_MAX)
            return static_cast<int32_t>(low + Random(INT32_MAX));
        return static_cast<int32_t>(low + Random(static_cast<int32_t>(span)));
    }
    case 4: return p6 == 0 ? GamePartyInfo->GetItemCount(p5) : p6 == 1 ? GamePartyInfo->GetEquippedCount(p5) : 0;
    case 5: return ActorValue(p5, p6);
    case 6: return CharacterValue(script::Subject(p5, frame), p6);
    case 7: return GameValue(p5);
    case 8: return EnemyValue(p5, p6);
    default: return 0;
    }
}

namespace {

bool HpPercentWithin(const TQengUnitItem& unit, int32_t low, int32_t high)
{
    const int32_t maxHp = unit.GetMaxHp();
    // Multiplies before dividing, in 64 bits, and rounds down: 1 of 300 points is 0 percent. A
    // unit without a positive maximum also counts as 0.
    const int64_t percent = maxHp > 0 ? int64_t{unit.Hp} * 100 / maxHp : 0;
    return percent >= low && percent <= high;
}

// Every flag that is set must hold, and values of unset flags are ignored. A null battler fails
// the HP and hero command conditions, but lets turn conditions be judged on the turn alone.
bool PageMatches(const TQenBattleEventTrigger& t, const TQengUnitItem* battler)
{
    using T = TQenBattleEventTrigger;
    const auto& v = t.Values;
    const uint16_t f = t.Flags;
    if ((f & T::trgSwitchA) && !GameSystem->GetSwitch(v[T::SwitchA]))
        return false;
    if ((f & T::trgSwitchB) && !GameSystem->GetSwitch(v[T::SwitchB]))
        return false;
    if ((f & T::trgVariable) && GameSystem->GetVariable(v[T::VariableID]) < v[T::VariableValue])
        return false;
    if ((f & T::trgPartyTurn) && !GamePartyInfo->TurnMatches(v[T::PartyTurnA], v[T::PartyTurnB]))
        return false;
    if (f & T::trgFatigue) {
        const int32_t fatigue = GamePartyInfo->GetDamagePercent();
        if (fatigue < v[T::FatigueMin] || fatigue > v[T::FatigueMax])
            return false;
    }
    if (f & T::trgEnemyHP) {
        // Without a battler the page never starts, whatever enemy it names.
        if (!battler)
            return false;
        const TQengMonsterItem* enemy = BattleMonsters ? BattleMonsters->GetMonster(v[T::EnemyHPIndex]) : nullptr;
        if (!enemy || !HpPercentWithin(*enemy, v[T::EnemyHPMin], v[T::EnemyHPMax]))
            return false;
    }
    if (f & T::trgHeroHP) {
        const int32_t hero = v[T::HeroHPActor];
        if (!battler || !GamePartyInfo->HasMember(hero)
            || !HpPercentWithin(*GamePlayer->GetActor(hero), v[T::HeroHPMin], v[T::HeroHPMax]))
            return false;
    }
    if (f & T::trgEnemyTurn) {
        const TQengMonsterItem* enemy = BattleMonsters ? BattleMonsters->GetMonster(v[T::EnemyTurnIndex]) : nullptr;
        // With a battler given, the condition can hold just for that enemy; without one, the named
        // enemy's turn decides by itself.
        if (!enemy || (battler && battler != enemy) || !enemy->MatchesTurn(v[T::EnemyTurnA], v[T::EnemyTurnB]))
            return false;
    }
    if (f & T::trgHeroTurn) {
        const TQengPlayerItem* hero = GamePlayer->GetActor(v[T::HeroTurnActor]);
        if ((battler && battler != hero) || !hero->MatchesTurn(v[T::HeroTurnA], v[T::HeroTurnB]))
            return false;
    }
    if (f & T::trgHeroCommand) {
        const int32_t hero = v[T::HeroCommandActor];
        // Battlers are matched by address, so the hero named by the page has to be the very object
        // passed in, and its last command has to be the named one.
        if (!battler || battler != GamePlayer->GetActor(hero) ||
            GamePlayer->GetActor(hero)->LastCommand != v[T::HeroCommandID])
            return false;
    }
    return true;
}

}  // namespace

// Starts at most one page, the lowest id that qualifies, so further matches wait for another call.
// Mode 1 considers pages with a turn or command trigger, mode 2 those with a switch, variable,
// fatigue or HP trigger, and other modes consider both.
void TQengBattleScripter::StartMatchingPage(int32_t troopId, int32_t mode, const TQengUnitItem* battler)
{
    using T = TQenBattleEventTrigger;
    const TQenMonGroupItem& troop = *DbMonGroup->GetItemByID(troopId);
    // Page ids start at 1 and index PageRun at id - 1, so ids beyond PageCount are left out.
    const int32_t n = std::min(troop.Pages->Count(), PageCount);
    for (int32_t id = 1; id <= n; ++id) {
        const TQenBattleEventPageItem* page = troop.Pages->FindItem(id);
        // A page that has run stays out until the page flags are cleared. One without triggers is
        // passed over here because PageMatches would accept it at once.
        if (PageRun[static_cast<size_t>(id - 1)] || !page || page->Trigger->Flags == 0)
            continue;
        const uint16_t f = page->Trigger->Flags;
        // One trigger of the right kind is enough to be considered; PageMatches then tests all the
        // page's triggers, including those of the other kind.
        if (mode == 1 && !(f & (T::trgPartyTurn | T::trgEnemyTurn | T::trgHeroTurn | T::trgHeroCommand)))
            continue;
        if (mode == 2 && !(f & (T::trgSwitchA | T::trgSwitchB | T::trgVariable | T::trgFatigue | T::trgEnemyHP | T::trgHeroHP)))
            continue;
        if (!PageMatches(*page->Trigger, battler))
            continue;
        // Event id 0 marks a script without a map event, so ending it does not touch the map.
        PushFrame(page->Lines, 0);
        PageRun[static_cast<size_t>(id - 1)] = 1;
        return;
    }
}

