// The battle command with its backdrop rules, and the commands of a troop's battle event
// pages: common events, forced flights, the enemies' HP, SP, conditions and appearance,
// the backdrop, battle animations, the battle branch and the end of the battle.
#include <algorithm>
#include <string>

#include "data/QD_Animation.h"
#include "data/QD_Ground.h"
#include "game/QGD_Monster.h"
#include "game/QGD_Party.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_ScriptHelpers.h"

using script::ByVariable;
using script::Var;

namespace {

TQengMonsterItem& Enemy(int32_t index)
{
    return *BattleMonsters->GetMonster(index);
}

// p1 0 gains (inflicts), 1 loses (cures); other values do nothing.
template <class G, class F>
void GainOrLose(const TQenEventScriptLine& line, int32_t amount, G&& gain, F&& lose)
{
    if (line.GetParam(1) == 0)
        gain(amount);
    else if (line.GetParam(1) == 1)
        lose(amount);
}

// The party position of an actor; -1 when the actor is not in the party.
int32_t PartyPositionOf(int32_t actorId)
{
    for (int32_t k = 0; k < GamePartyInfo->MemberCount; ++k)
        if (GamePartyInfo->GetMemberId(k) == actorId)
            return k;
    return -1;
}

struct TBackdrop {
    std::string Name;
    int32_t Terrain = 0;
    int32_t Formation = 0;
};

// p2 0 the map's (the system state's override, else the party's terrain), 1 the picture the
// text names with formation p7, 2 terrain p8's picture. p7 and p8 read as 1 on a line of
// fewer than 8 parameters.
TBackdrop BattleBackdrop(const TQenEventScriptLine& line)
{
    const bool placed = line.ParamCount() >= 8;
    TBackdrop b;
    switch (line.GetParam(2)) {
    case 0:
        if (!GameSystem->BattleBackground.empty()) {
            b.Name = GameSystem->BattleBackground;
            b.Terrain = GameSystem->BattleBackgroundTerrain;
        } else {
            b.Terrain = GameParty->GetTerrainId();
            b.Name = DbGround->GetItemByID(b.Terrain)->Backdrop;
        }
        break;
    case 1:
        b.Name = line.Text;
        b.Formation = placed ? line.GetParam(7) : 1;
        break;
    case 2:
        b.Terrain = placed ? line.GetParam(8) : 1;
        b.Name = DbGround->GetItemByID(b.Terrain)->Backdrop;
        break;
    default: break;
    }
    return b;
}

}  // namespace

void TQengBaseScripter::CmdBattle(TQengScriptData& frame, const TQenEventScriptLine& line)
{
    const int32_t condition = line.ParamCount() >= 7 ? line.GetParam(6) : 0;
    const int32_t escape = std::max(line.GetParam(3), 0);
    const TBackdrop backdrop = BattleBackdrop(line);
    TQengBattleLink& battle = BattleLink();
    battle.SetupBattle(ByVariable(line, 0, 1), backdrop.Formation, condition, backdrop.Name, backdrop.Terrain, escape,
        line.GetParam(4) > 0 ? 1 : 0, line.GetParam(5) != 0, true);
    battle.SetResultRef(frame.BranchByte(line.Indent));
    FieldLink().StartBattle();
    // The start may have drawn a condition from the terrain; the command's own wins.
    battle.SetCondition(condition);
    EndOnEscape = escape == 1;
}

void TQengBaseScripter::CmdCallCommon(TQengScriptData&, const TQenEventScriptLine& line)
{
    PushCommonEvent(line.GetParam(0));
}

void TQengBaseScripter::CmdFlee(TQengScriptData&, const TQenEventScriptLine& line)
{
    TQengBattleLink& battle = BattleLink();
    if (!battle.EscapeIsAllowed())
        return;
    const bool holdWhenSurrounded = line.ParamCount() > 2 && line.GetParam(2) != 0;
    const int32_t condition = battle.Condition();
    switch (line.GetParam(0)) {
    case 0:
        if (holdWhenSurrounded && condition == 4)
            return;
        battle.SetEscapeChance(100);
        battle.SetEnemyGaugesEnabled(false);
        for (int32_t k = 0; k < GamePartyInfo->MemberCount; ++k)
            if (TQengPlayerItem& member = *GamePartyInfo->GetMember(k); !member.IsIncapacitated())
                battle.ForceEscape(member);
        break;
    case 1:
        if (holdWhenSurrounded && condition == 3)
            return;
        battle.SetEscapeChance(100);
        for (int32_t i = 0; i < BattleMonsters->Count(); ++i)
            if (TQengMonsterItem& enemy = *BattleMonsters->GetItem(i); enemy.IsAlive())
                battle.ForceEscape(enemy);
        break;
    case 2: {
        // One enemy stays in a surround whatever p2 says.
        if (condition == 3)
            return;
        battle.SetEscapeChance(100);
        TQengMonsterItem& enemy = Enemy(line.GetParam(1));
        if (enemy.IsAlive())
            battle.ForceEscape(enemy);
        break;
    }
    default: break;
    }
}

void TQengBaseScripter::CmdEnemyHp(TQengScriptData&, const TQenEventScriptLine& line)
{
    TQengMonsterItem& enemy = Enemy(line.GetParam(0));
    const int32_t p3 = line.GetParam(3);
    int32_t amount = 0;
    switch (line.GetParam(2)) {
    case 0: amount = p3; break;
    case 1: amount = Var(p3); break;
    case 2: amount = static_cast<int32_t>(std::max<int64_t>(1, int64_t{p3} * enemy.Hp / 100)); break;
    default: break;
    }
    const bool wasAlive = enemy.Hp >= 1;
    GainOrLose(line, amount, [&](int32_t n) { enemy.GainHp(n); },
        [&](int32_t n) { enemy.ApplyHpLoss(n, line.GetParam(4) != 0); });
    if (wasAlive && enemy.Hp == 0) {
        GameSystem->PlaySound(GameSystem->GetEnemyDefeatedSe());
        enemy.StartFadeOut();
    }
}

void TQengBaseScripter::CmdEnemySp(TQengScriptData&, const TQenEventScriptLine& line)
{
    TQengMonsterItem& enemy = Enemy(line.GetParam(0));
    GainOrLose(line, ByVariable(line, 2, 3), [&](int32_t n) { enemy.GainSp(n); }, [&](int32_t n) { enemy.LoseSp(n); });
}

void TQengBaseScripter::CmdEnemyCondition(TQengScriptData&, const TQenEventScriptLine& line)
{
    TQengMonsterItem& enemy = Enemy(line.GetParam(0));
    GainOrLose(line, line.GetParam(2), [&](int32_t id) { enemy.AddCondition(id); },
        [&](int32_t id) { enemy.RemoveCondition(id); });
}

void TQengBaseScripter::CmdRevealEnemy(TQengScriptData&, const TQenEventScriptLine& line)
{
    Enemy(line.GetParam(0)).Present = true;
}

void TQengBaseScripter::CmdBattleBackground(TQengScriptData&, const TQenEventScriptLine& line)
{
    BattleLink().ChangeBackdrop(line.Text);
}

void TQengBaseScripter::CmdBattleAnimation(TQengScriptData&, const TQenEventScriptLine& line)
{
    const int32_t animation = line.GetParam(0);
    int32_t target = line.GetParam(1);
    if (line.ParamCount() > 4 && line.GetParam(3) != 0) {
        // An actor id; an actor outside the party sees nothing and nobody waits.
        if (target >= 0 && (target = PartyPositionOf(target)) < 0)
            return;
        GamePlayer->PlayPartyAnimation(animation, false, target);
    } else {
        BattleMonsters->PlayAnimation(animation, false, target);
    }
    if (line.GetParam(2) != 0)
        WaitCounter = 2 * DbAnimation->GetItemByID(animation)->FrameCount();
}

void TQengBaseScripter::CmdBattleBranch(TQengScriptData& frame, const TQenEventScriptLine& line)
{
    const int32_t p1 = line.GetParam(1);
    bool holds = false;
    switch (line.GetParam(0)) {
    case 0:
    case 1: holds = EvaluateCondition(frame, line); break;  // the switch and variable tests of 12010
    case 2: holds = GamePlayer->GetActor(p1)->CanAcceptCommands(); break;
    case 3: holds = Enemy(p1).CanAcceptCommands(); break;
    case 4: {
        const TQengBattleLink::TLastAction last = BattleLink().LastAction();
        holds = (last.TargetMode == 3 || last.TargetMode == 4) && last.TargetIndex == p1;
        break;
    }
    case 5:
        holds = BattleLink().LastAction().ActorId == p1 && GamePlayer->GetActor(p1)->LastCommand == line.GetParam(2);
        break;
    default: break;
    }
    Branch(frame, line, holds);
}

void TQengBaseScripter::CmdEndBattle(TQengScriptData&, const TQenEventScriptLine&)
{
    BattleLink().AbortBattle();
}
