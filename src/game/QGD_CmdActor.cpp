// The commands that change actors: per target hero, and the single-actor ones.
#include <algorithm>

#include "data/QD_Item.h"
#include "game/QGD_Party.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_Random.h"
#include "game/QGD_ScriptHelpers.h"

using script::ByVariable;
using script::Var;

namespace {

// p2 0 gains (raises, learns, inflicts), 1 loses; other values do nothing.
template <class G, class F>
void GainOrLose(const TQenEventScriptLine& line, int32_t amount, G&& gain, F&& lose)
{
    // The amount is handed over unchanged, so a negative value read from a variable reaches gain
    // or lose with its sign.
    if (line.GetParam(2) == 0)
        gain(amount);
    else if (line.GetParam(2) == 1)
        lose(amount);
}

// Parameter p2 chooses the work: 0 puts on the item given by p3 and p4, 1 takes equipment off, and
// other values leave the actor alone.
void Equip(TQengPlayerItem& actor, const TQenEventScriptLine& line)
{
    if (line.GetParam(2) == 1) {
        const int32_t slot = line.GetParam(3);
        // Slot 5 stands for all five slots, 0 to 4; other values outside that range do nothing.
        if (slot == 5)
            for (int32_t s = 0; s < 5; ++s)
                actor.Unequip(s);
        else if (slot >= 0 && slot < 5)
            actor.Unequip(slot);
        return;
    }
    if (line.GetParam(2) != 0)
        return;
    const int32_t itemId = ByVariable(line, 3, 4);
    const TQenItemItem& item = *DbItem->GetItemByID(itemId);
    int32_t slot = item.EquipSlot();
    // A negative slot means the item cannot be worn, so the actor keeps what is on.
    if (slot < 0)
        return;
    // A second weapon goes to slot 1 only if slot 0 is filled and slot 1 is empty, and neither the
    // new nor the held weapon is two-handed. Otherwise the item goes to the slot that EquipSlot
    // gave.
    if (item.IsWeapon() && actor.TwoWeapons && actor.GetEquipment(0) != 0 && actor.GetEquipment(1) == 0) {
        const TQenItemItem* held = DbItem->FindItem(actor.GetEquipment(0));
        if (!item.IsTwoHandedWeapon() && !(held && held->IsTwoHandedWeapon()))
            slot = 1;
    }
    actor.ChangeEquipment(slot, itemId);
    // This test must follow ChangeEquipment because it reads the slots as they now stand. In
    // battle the graphics are reloaded only if slot 0 is filled or slot 1 holds a weapon.
    if (GameSystem->SceneCode == scBattle) {
        const TQenItemItem* second = DbItem->FindItem(actor.GetEquipment(1));
        if (actor.GetEquipment(0) != 0 || (second && second->IsWeapon()))
            actor.LoadBattleGraphics();
    }
}

void Damage(TQengPlayerItem& actor, const TQenEventScriptLine& line)
{
    // The products are 64-bit so that large parameters cannot overflow, and each division
    // truncates before the subtraction. With p2 100, p3 and p4 100, defense 80 and spirit 80, this
    // gives 100 - 20 - 10 = 70.
    int64_t damage = int64_t{line.GetParam(2)} - int64_t{line.GetParam(3)} * actor.GetDefense() / 400
        - int64_t{line.GetParam(4)} * actor.GetSpirit() / 800;
    // Strong defense brings the damage down to 0, never to a negative value that would heal. The
    // upper bound leaves room for the variance added below.
    damage = std::clamp<int64_t>(damage, 0, INT32_MAX / 2);
    const int32_t variance = line.GetParam(5);
    if (variance > 0) {
        // The spread is p5 tenths of the damage, at least 1. For 70 damage and p5 4, d is 28,
        // Random is called with 29 and 14 is taken off the roll. The min keeps the argument within
        // 32 bits for the cast.
        const int64_t d = std::max<int64_t>(1, damage * variance / 10);
        damage += Random(static_cast<int32_t>(std::min<int64_t>(d + 1, INT32_MAX))) - d / 2;
    }
    // Clamped again because a large p5 can push the sum below 0 or beyond 32 bits.
    const auto n = static_cast<int32_t>(std::clamp<int64_t>(damage, 0, INT32_MAX));
    // The variable gets the computed damage, not the HP really lost. With several targets each one
    // overwrites it, so the last target's value stays.
    if (line.GetParam(6) != 0)
        GameSystem->SetVariable(line.GetParam(7), n);
    actor.LoseHp(n, true);
}

}  // namespace

// --- per target hero ---

template <class F>
void TQengBaseScripter::ExecForTargetHeroes(const TQenEventScriptLine& line, F&& f)
{
    // An empty party leaves here, before the game-over check at the end.
    if (line.GetParam(0) == 0 && GamePartyInfo->MemberCount == 0)
        return;
    // p0 0 means the whole party and 1 the actor whose id is p1; any other value takes the id from
    // variable p1.
    switch (line.GetParam(0)) {
    case 0:
        // A handler may change the party (a death does not, but stay safe): ids first.
        {
            std::array<int32_t, 4> ids{};
            const int32_t n = std::min<int32_t>(GamePartyInfo->MemberCount, 4);
            for (int32_t i = 0; i < n; ++i)
                ids[static_cast<size_t>(i)] = GamePartyInfo->GetMemberId(i);
            for (int32_t i = 0; i < n; ++i)
                f(*GamePlayer->GetActor(ids[static_cast<size_t>(i)]));
        }
        break;
    case 1: f(*GamePlayer->GetActor(line.GetParam(1))); break;
    default: f(*GamePlayer->GetActor(Var(line.GetParam(1)))); break;
    }
    // Checked once after the last target, so every member has received the effect before the game
    // can end.
    if (GameSystem->SceneCode == 0)
        FieldLink().CheckGameOver();
}

void TQengBaseScripter::CmdExperience(TQengScriptData&, const TQenEventScriptLine& line)
{
    // The message flag reaches only the gain; losing experience takes no such flag.
    const bool messages = line.GetParam(5) != 0;
    ExecForTargetHeroes(line, [&](TQengPlayerItem& actor) {
        GainOrLose(line, ByVariable(line, 3, 4), [&](int32_t n) { actor.GainExp(n, messages); },
            [&](int32_t n) { actor.LoseExp(n); });
    });
}

void TQengBaseScripter::CmdLevel(TQengScriptData&, const TQenEventScriptLine& line)
{
    const bool messages = line.GetParam(5) != 0;
    ExecForTargetHeroes(line, [&](TQengPlayerItem& actor) {
        GainOrLose(line, ByVariable(line, 3, 4), [&](int32_t n) { actor.RaiseLevel(n, messages); },
            [&](int32_t n) { actor.LowerLevel(n); });
    });
}

void TQengBaseScripter::CmdParameters(TQengScriptData&, const TQenEventScriptLine& line)
{
    // p3 holds the parameter here, so the amount moves on to p4 and p5.
    const int32_t parameter = line.GetParam(3);
    ExecForTargetHeroes(line, [&](TQengPlayerItem& actor) {
        GainOrLose(line, ByVariable(line, 4, 5), [&](int32_t n) { actor.ChangeParameterBonus(parameter, n); },
            [&](int32_t n) { actor.LowerParameterBonus(parameter, n); });
    });
}

void TQengBaseScripter::CmdSkills(TQengScriptData&, const TQenEventScriptLine& line)
{
    ExecForTargetHeroes(line, [&](TQengPlayerItem& actor) {
        GainOrLose(line, ByVariable(line, 3, 4), [&](int32_t skill) { actor.LearnSkill(skill); },
            [&](int32_t skill) { actor.ForgetSkill(skill); });
    });
}

void TQengBaseScripter::CmdEquipment(TQengScriptData&, const TQenEventScriptLine& line)
{
    ExecForTargetHeroes(line, [&](TQengPlayerItem& actor) { Equip(actor, line); });
}

void TQengBaseScripter::CmdHp(TQengScriptData&, const TQenEventScriptLine& line)
{
    const bool mayKill = line.GetParam(5) != 0;
    ExecForTargetHeroes(line, [&](TQengPlayerItem& actor) {
        GainOrLose(line, ByVariable(line, 3, 4),
            [&](int32_t n) {
                // Actors at 0 HP are skipped, so this command cannot revive them by healing.
                if (actor.Hp > 0)
                    actor.GainHp(n);
            },
            [&](int32_t n) { actor.ApplyHpLoss(n, mayKill); });
    });
}

void TQengBaseScripter::CmdSp(TQengScriptData&, const TQenEventScriptLine& line)
{
    ExecForTargetHeroes(line, [&](TQengPlayerItem& actor) {
        GainOrLose(line, ByVariable(line, 3, 4), [&](int32_t n) { actor.GainSp(n); }, [&](int32_t n) { actor.LoseSp(n); });
    });
}

void TQengBaseScripter::CmdCondition(TQengScriptData&, const TQenEventScriptLine& line)
{
    ExecForTargetHeroes(line, [&](TQengPlayerItem& actor) {
        // The condition id is p3 itself, with no variable form.
        GainOrLose(line, line.GetParam(3), [&](int32_t id) { actor.AddCondition(id); },
            [&](int32_t id) { actor.RemoveCondition(id); });
    });
}

void TQengBaseScripter::CmdRecoverAll(TQengScriptData&, const TQenEventScriptLine& line)
{
    ExecForTargetHeroes(line, [](TQengPlayerItem& actor) { actor.RecoverAll(); });
}

void TQengBaseScripter::CmdDamage(TQengScriptData&, const TQenEventScriptLine& line)
{
    ExecForTargetHeroes(line, [&](TQengPlayerItem& actor) { Damage(actor, line); });
}

void TQengBaseScripter::CmdRepeat(TQengScriptData&, const TQenEventScriptLine& line)
{
    // Ids above the actor count are dropped before the lookup. p0 is always a plain id here, not a
    // target mode.
    if (line.GetParam(0) > GamePlayer->Count())
        return;
    TQengPlayerItem& actor = *GamePlayer->GetActor(line.GetParam(0));
    actor.RepeatCommand = line.GetParam(1);
    actor.RepeatFactor = line.GetParam(2);
}

void TQengBaseScripter::CmdClass(TQengScriptData&, const TQenEventScriptLine& line)
{
    ExecForTargetHeroes(line, [&](TQengPlayerItem& actor) {
        actor.ChangeJob(line.GetParam(2), line.GetParam(3), line.GetParam(4), line.GetParam(5), line.GetParam(6) != 0);
    });
}

void TQengBaseScripter::CmdBattleCommands(TQengScriptData&, const TQenEventScriptLine& line)
{
    ExecForTargetHeroes(line, [&](TQengPlayerItem& actor) { actor.ChangeBattleCommand(line.GetParam(2), line.GetParam(3) != 0); });
}

// --- one actor, p0 ---

void TQengBaseScripter::CmdActorName(TQengScriptData&, const TQenEventScriptLine& line)
{
    GamePlayer->GetActor(line.GetParam(0))->SetName(line.Text);
}

void TQengBaseScripter::CmdActorTitle(TQengScriptData&, const TQenEventScriptLine& line)
{
    GamePlayer->GetActor(line.GetParam(0))->SetTitle(line.Text);
}

void TQengBaseScripter::CmdActorCharset(TQengScriptData&, const TQenEventScriptLine& line)
{
    GamePlayer->GetActor(line.GetParam(0))->SetCharset(line.Text, line.GetParam(1), line.GetParam(2) != 0);
    // Refreshed after the new charset is set, whether or not the actor is in the party.
    GameParty->RefreshGraphic();
}

void TQengBaseScripter::CmdActorFace(TQengScriptData&, const TQenEventScriptLine& line)
{
    TQengPlayerItem& actor = *GamePlayer->GetActor(line.GetParam(0));
    actor.SetFace(line.Text, line.GetParam(1));
    // The face is loaded again only where this actor is a party member; for others just the stored
    // face changes.
    for (int32_t i = 0; i < GamePartyInfo->MemberCount; ++i)
        if (GamePartyInfo->GetMemberId(i) == actor.ID)
            GamePartyInfo->LoadMemberFace(i);
}
