// The commands that change switches, variables, timers, gold, items and the party, and
// those that steer the script (branches and cases, labels, loops, calls, ends).
#include <algorithm>

#include "data/QD_Map.h"
#include "game/QGD_Party.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_ScriptHelpers.h"

using script::ByVariable;
using script::Refresh;
using script::Var;

namespace {

// The ids a switch or variable command targets: one, a range or one by variable.
template <class F>
void ForTargets(const TQenEventScriptLine& line, F&& f)
{
    // The first parameter picks the form: 0 takes p1 as the id, 1 walks p1 to p2, 2 reads the id
    // from variable p1. Other values touch no target.
    switch (line.GetParam(0)) {
    case 0: f(line.GetParam(1)); break;
    case 1:
        // The counter is 64-bit so that a range ending at the largest 32-bit id still ends instead
        // of overflowing. Both ends are included: 3 to 5 visits 3, 4 and 5, while 5 to 3 visits
        // nothing.
        for (int64_t id = line.GetParam(1); id <= line.GetParam(2); ++id)
            f(static_cast<int32_t>(id));
        break;
    case 2: f(Var(line.GetParam(1))); break;
    default: break;
    }
}

}  // namespace

// The byte at the line's indent holds the result the block's cases compare against. The case that
// matches sets it to 255, which no case asks for, so the later cases of that block are passed
// over; a case that does not match jumps on to the next line at its own indent. With the byte at
// 1, case 0 is skipped, case 1 runs and case 2 then finds 255.
void TQengBaseScripter::RunCase(TQengScriptData& frame, const TQenEventScriptLine& line, uint8_t value)
{
    uint8_t& byte = frame.Branch(line.Indent);
    if (byte == value)
        byte = 255;
    else
        SkipToSameIndent(frame, line);
}

// Leaves the byte that the else line reads through RunCase with value 1. A true condition stores
// 255, so else is skipped once the body is done; a false one stores 1 and skips the body, so else
// matches.
void TQengBaseScripter::Branch(TQengScriptData& frame, const TQenEventScriptLine& line, bool condition)
{
    uint8_t& byte = frame.Branch(line.Indent);
    if (condition) {
        byte = 255;
    } else {
        byte = 1;
        SkipToSameIndent(frame, line);
    }
}

// The end line and the end of event processing.
void TQengBaseScripter::CmdEndEvent(TQengScriptData&, const TQenEventScriptLine&)
{
    EndScript();
}

// Loop starts, labels, and continuation lines reached on their own.
void TQengBaseScripter::CmdNothing(TQengScriptData&, const TQenEventScriptLine&) {}

// --- data commands ---

void TQengBaseScripter::CmdSwitches(TQengScriptData&, const TQenEventScriptLine& line)
{
    // 0 turns on, 1 turns off and 2 flips each target by its own state; other values change no
    // switch.
    const int32_t op = line.GetParam(3);
    ForTargets(line, [op](int32_t id) {
        if (op == 0)
            GameSystem->SetSwitch(id, 1);
        else if (op == 1)
            GameSystem->SetSwitch(id, 0);
        else if (op == 2)
            GameSystem->SetSwitch(id, GameSystem->GetSwitch(id) ? 0 : 1);
    });
    Refresh();
}

void TQengBaseScripter::CmdVariables(TQengScriptData& frame, const TQenEventScriptLine& line)
{
    ForTargets(line, [&](int32_t id) {
        // The operand is worked out again for each target, after the targets before it have been
        // written.
        const int32_t operand = Operand(frame, line);
        GameSystem->SetVariable(id, ApplyVariableOperation(Var(id), line.GetParam(3), operand));
    });
    Refresh();
}

void TQengBaseScripter::CmdTimer(TQengScriptData&, const TQenEventScriptLine& line)
{
    // Any non-zero p5 means the second timer.
    const int32_t timer = line.GetParam(5) == 0 ? 0 : 1;
    switch (line.GetParam(0)) {
    case 0:
        // p1 tells whether p2 is the value itself or the variable holding it.
        if (line.GetParam(1) == 0)
            GamePartyInfo->SetTimer(timer, line.GetParam(2));
        else if (line.GetParam(1) == 1)
            GamePartyInfo->SetTimer(timer, Var(line.GetParam(2)));
        break;
    case 1: GamePartyInfo->StartTimer(timer, line.GetParam(3) != 0, line.GetParam(4) != 0); break;
    case 2: GamePartyInfo->StopTimer(timer); break;
    default: break;
    }
    Refresh();
}

void TQengBaseScripter::CmdGold(TQengScriptData&, const TQenEventScriptLine& line)
{
    const int32_t amount = ByVariable(line, 1, 2);
    if (line.GetParam(0) == 0)
        GamePartyInfo->GainGold(amount);
    else if (line.GetParam(0) == 1)
        GamePartyInfo->LoseGold(amount);
}

void TQengBaseScripter::CmdItems(TQengScriptData&, const TQenEventScriptLine& line)
{
    // Item and count have separate selectors, so one may be fixed while the other comes from a
    // variable.
    const int32_t item = line.GetParam(1) == 0 ? line.GetParam(2) : Var(line.GetParam(2));
    const int32_t count = line.GetParam(3) == 0 ? line.GetParam(4) : Var(line.GetParam(4));
    if (line.GetParam(0) == 0)
        GamePartyInfo->AddItem(item, count);
    else if (line.GetParam(0) == 1)
        GamePartyInfo->RemoveItem(item, count);
    Refresh();
}

// Turns remembered actor ids back into party positions, keeping their order and closing the gaps.
// With ids 3, 5 and a party that is now 5, 7, actor 3 is dropped and the list becomes 0 followed
// by -1. Each of the five ids writes at most one entry, so k stays within the array.
void RebuildReadyList(std::array<int32_t, 5>& list, const std::array<int32_t, 5>& actorIds)
{
    size_t k = 0;
    list.fill(-1);
    for (const int32_t id : actorIds) {
        if (id < 0 || !GamePartyInfo->HasMember(id))
            continue;
        for (int32_t i = 0; i < GamePartyInfo->MemberCount; ++i)
            if (GamePartyInfo->GetMemberId(i) == id) {
                list[k++] = i;
                break;
            }
    }
}

void TQengBaseScripter::CmdPartyMember(TQengScriptData&, const TQenEventScriptLine& line)
{
    // The battle's ready list holds party positions, and a removal can shift those. The actor ids
    // behind them are therefore noted before the party changes; -1 marks an entry that had no
    // valid member.
    const bool inBattle = GameSystem->SceneCode == scBattle;
    std::array<int32_t, 5>* ready = inBattle ? &BattleLink().ReadyList() : nullptr;
    std::array<int32_t, 5> remembered{};
    remembered.fill(-1);
    if (ready)
        for (size_t i = 0; i < remembered.size(); ++i)
            if ((*ready)[i] >= 0 && (*ready)[i] < GamePartyInfo->MemberCount)
                remembered[i] = GamePartyInfo->GetMemberId((*ready)[i]);
    const int32_t before = GamePartyInfo->MemberCount;
    const int32_t actor = line.GetParam(1) == 0 ? line.GetParam(2) : Var(line.GetParam(2));
    if (line.GetParam(0) == 0) {
        GamePartyInfo->AddMember(actor);
        if (inBattle)
            BattleLink().PartyChanged(true);
    } else if (line.GetParam(0) == 1) {
        GamePartyInfo->RemoveMember(actor);
    }
    GameParty->RefreshGraphic();
    Refresh();
    if (GameSystem->SceneCode == scField)
        FieldLink().CheckGameOver();
    // The count is compared so that the list is rebuilt only when somebody really left. The ready
    // pointer is set only in battle, which this test also ensures, and the battle is told after
    // the list is right again.
    if (inBattle && GamePartyInfo->MemberCount < before) {
        RebuildReadyList(*ready, remembered);
        BattleLink().PartyChanged(false);
    }
}

// --- flow commands ---

void TQengBaseScripter::CmdBranch(TQengScriptData& frame, const TQenEventScriptLine& line)
{
    Branch(frame, line, EvaluateCondition(frame, line));
}

// The cases of a block run by the value at their indent: the victory, traded and stay
// cases by 0; else, the escape, not-traded and leave cases by 1; the defeat case by 2.
void TQengBaseScripter::CmdFirstCase(TQengScriptData& frame, const TQenEventScriptLine& line)
{
    RunCase(frame, line, 0);
}

void TQengBaseScripter::CmdSecondCase(TQengScriptData& frame, const TQenEventScriptLine& line)
{
    RunCase(frame, line, 1);
}

void TQengBaseScripter::CmdThirdCase(TQengScriptData& frame, const TQenEventScriptLine& line)
{
    RunCase(frame, line, 2);
}

void TQengBaseScripter::CmdChoiceCase(TQengScriptData& frame, const TQenEventScriptLine& line)
{
    // An index no byte can hold matches nothing (255 is the byte of a finished block).
    const int32_t index = line.GetParam(0);
    RunCase(frame, line, index >= 0 && index < 255 ? static_cast<uint8_t>(index) : 254);
}

void TQengBaseScripter::CmdLoopEnd(TQengScriptData& frame, const TQenEventScriptLine& line)
{
    // Scans back from the loop-end line itself to the nearest loop start at the same indent, so
    // inner loops, which sit deeper, are not taken for it. Execution goes on at the line after the
    // start; without a match it simply runs on past the loop end.
    for (int32_t i = frame.NextLine - 1; i >= 0; --i) {
        const TQenEventScriptLine* l = frame.Commands.GetLine(i);
        if (l->Code == cmLoop && l->Indent == line.Indent) {
            frame.NextLine = i + 1;
            return;
        }
    }
}

void TQengBaseScripter::CmdBreakLoop(TQengScriptData& frame, const TQenEventScriptLine&)
{
    // The position moves past a line before its code is tested, so the loop-end line is left
    // behind and cannot jump back. The script's end line is tested first and not passed, so it
    // still gets its turn.
    while (const TQenEventScriptLine* l = frame.Commands.GetLine(frame.NextLine)) {
        if (l->Code == cmEnd)
            return;
        ++frame.NextLine;
        if (l->Code == cmLoopEnd)
            return;
    }
}

void TQengBaseScripter::CmdJumpToLabel(TQengScriptData& frame, const TQenEventScriptLine& line)
{
    // The search covers the whole script from the top, so jumps go backward as well as forward and
    // the first of several equal labels wins. An unknown label leaves the position as it was.
    for (int32_t i = 0; i < frame.Commands.Count(); ++i) {
        const TQenEventScriptLine* l = frame.Commands.GetLine(i);
        if (l->Code == cmLabel && l->GetParam(0) == line.GetParam(0)) {
            frame.NextLine = i + 1;
            return;
        }
    }
}

void TQengBaseScripter::CmdCallEvent(TQengScriptData& frame, const TQenEventScriptLine& line)
{
    // The depth is tested before either kind of call pushes a frame, so scripts that call each
    // other endlessly end in an error.
    if (Frames.Count() > MaxFrames)
        throw Exception(script::StackOverflow);
    const int32_t kind = line.GetParam(0);
    if (kind == 0) {
        PushFrame(script::CommonEventScript(line.GetParam(1)), 0);
        return;
    }
    if (kind != 1 && kind != 2)
        return;
    // Kind 1 gives event and page directly, kind 2 through variables. The id 10005 stands for the
    // calling frame's own event and is replaced after the variable is read, so it works in both
    // forms.
    int32_t eventId = kind == 1 ? line.GetParam(1) : Var(line.GetParam(1));
    const int32_t pageId = kind == 1 ? line.GetParam(2) : Var(line.GetParam(2));
    if (eventId == 10005)
        eventId = frame.EventId;
    if (!CurrentMap)
        throw Exception(msg::Event);
    // The page is taken by its id alone; its conditions are not consulted.
    const TQenEventPageItem* page = CurrentMap->Events->GetItemByID(eventId)->Pages->GetItemByID(pageId);
    PushFrame(page->Lines, eventId);
}

void TQengBaseScripter::CmdEraseEvent(TQengScriptData& frame, const TQenEventScriptLine&)
{
    // An event id of 0 means the frame has no map event to erase. An erased event stays in the
    // list, but its Update and RequestStart do nothing while Active is false.
    if (frame.EventId != 0)
        GameMap->Events->FindById(frame.EventId)->Active = false;
}

void TQengBaseScripter::CmdComment(TQengScriptData& frame, const TQenEventScriptLine&)
{
    // Continuation lines are passed in one go, so a long comment costs a single command.
    while (const TQenEventScriptLine* next = frame.Commands.GetLine(frame.NextLine)) {
        if (next->Code != cmCommentMore)
            break;
        ++frame.NextLine;
    }
}

// Waits until every custom move route of the map has finished.
void TQengBaseScripter::CmdWaitMovement(TQengScriptData&, const TQenEventScriptLine&)
{
    MovementWait = true;
}
