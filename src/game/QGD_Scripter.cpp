/*
 * Runs event scripts as a stack of frames, each holding its own copy of a command list, the next
 * line and the branch bytes for its indent levels. A runner is called repeatedly and takes up to
 * StepBudget steps through ExecuteNext, which first settles pending waits and then runs the top
 * frame's next line through the command table. Waits and key settings belong to the interpreter
 * and not to a frame, so ending a frame resets the waits for whichever frame resumes. The map,
 * parallel and battle runners differ in what stops them and in what happens when a script ends.
 * Stack and waits can be saved, with command lists encoded to bytes just before writing and
 * decoded after reading.
 */
#include "game/QGD_Scripter.h"

#include <algorithm>
#include <string>

#include "data/QD_Map.h"
#include "game/QGD_CmnEvent.h"
#include "game/QGD_Links.h"
#include "game/QGD_Party.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Monster.h"
#include "game/QGD_ScriptHelpers.h"
#include "graphics/MultiInput.h"
#include "platform/Keys.h"
#include "platform/Platform.h"

TQengScripter* MapScripter = nullptr;
TQengBattleScripter* BattleScripter = nullptr;

using script::MessageShown;
using script::Refresh;

namespace {

constexpr char BadLine[] = "Fallo al insertar";

}  // namespace

// --- frames ---

void TQengScriptData::DescribeField(int32_t id, TCatalogVarData& field, bool /*reading*/)
{
    // Commands is not a field itself: it travels as a byte count and a block of bytes, so saving
    // has to encode it first and loading has to decode it afterwards.
    switch (id) {
    case 1: field.SetInteger(&ScriptLength, 0); break;
    case 2: field.SetHeap(&ScriptBytes); break;
    case 11: field.SetInteger(&NextLine, 0); break;
    case 12: field.SetInteger(&EventId, 0); break;
    case 13: field.SetBoolean(&StartedByActionKey, false); break;
    case 21: field.SetInteger(&BranchLength, 0); break;
    case 22: field.SetHeap(&BranchBytes); break;
    default: break;
    }
}

void TQengScriptData::Clear()
{
    Commands.Clear();
    ScriptLength = 0;
    ScriptBytes.clear();
    NextLine = 0;
    EventId = 0;
    StartedByActionKey = false;
    BranchLength = 0;
    BranchBytes.clear();
}

void TQengScriptData::EncodeScript()
{
    TMemoryStream bytes;
    Commands.WriteLines(bytes);
    ScriptBytes = bytes.Vector();
    ScriptLength = static_cast<int32_t>(ScriptBytes.size());
}

void TQengScriptData::DecodeScript()
{
    // Trusts neither the stored length nor the block alone: a length of 50 with 40 bytes reads 40,
    // and a negative length reads nothing.
    const size_t size = std::min(ScriptBytes.size(), static_cast<size_t>(std::max(ScriptLength, 0)));
    Commands.ReadLines(ScriptBytes.data(), size);
    // A list always ends with its end line, so that a step never runs past it.
    const TQenEventScriptLine* last = Commands.GetLine(Commands.Count() - 1);
    // An end code at a deeper indent does not count as the list's end, so another is added after
    // it.
    if (!last || last->Code != cmEnd || last->Indent != 0)
        Commands.AddLine(cmEnd);
    // Has to follow the end line check, which guarantees at least one line and so a valid upper
    // bound.
    NextLine = std::clamp(NextLine, 0, Commands.Count() - 1);
}

void TQengScriptData::LoadFromStream(TMemoryStream& stream)
{
    TCatalogItem::LoadFromStream(stream);
    // Brings length and bytes into agreement: a length of 5 with 3 bytes becomes 3, and surplus
    // bytes are cut off. Branch and EnsureBranchSlots rely on the two being equal.
    BranchLength = std::clamp(BranchLength, 0, static_cast<int32_t>(BranchBytes.size()));
    BranchBytes.resize(static_cast<size_t>(BranchLength));
    DecodeScript();
}

void TQengScriptData::SaveToStream(TMemoryStream& stream) const
{
    // Saving is const to callers, but the encoded script and branch length have to be refreshed
    // first; the commands and the position stay as they are.
    auto& self = const_cast<TQengScriptData&>(*this);
    self.EncodeScript();
    self.BranchLength = static_cast<int32_t>(BranchBytes.size());
    TCatalogItem::SaveToStream(stream);
}

// Grows and does not shrink, so deeper indents keep their bytes when a shallower one is used.
// Going from 2 slots to 5 fills slots 2, 3 and 4 with 255.
void TQengScriptData::EnsureBranchSlots(int32_t n)
{
    if (n > BranchLength) {
        BranchBytes.resize(static_cast<size_t>(n), 255);
        BranchLength = n;
    }
}

// The reference points into a vector that a deeper indent can enlarge, so use it before anything
// else asks for a slot. A negative indent uses slot 0.
uint8_t& TQengScriptData::Branch(int32_t indent)
{
    const int32_t i = std::max(indent, 0);
    EnsureBranchSlots(i + 1);
    return BranchBytes[static_cast<size_t>(i)];
}

// For an answer that arrives later: the handle carries the vector, an index and the frame's life
// token instead of a bare address, so growth of the vector does not leave it pointing at old
// memory.
TQengBranchByte TQengScriptData::BranchByte(int32_t indent)
{
    const int32_t i = std::max(indent, 0);
    EnsureBranchSlots(i + 1);
    return TQengBranchByte(Life.Token, BranchBytes, static_cast<size_t>(i));
}

// Counts from 0 at the bottom of the stack and raises instead of returning null, so callers can
// use the result directly.
TQengScriptData* TQengScriptDataList::GetFrame(int32_t index) const
{
    TQengScriptData* frame = index >= 0 ? GetItem(index) : nullptr;
    if (!frame)
        throw Exception(msg::Event);
    return frame;
}

TQengScriptData* TQengScriptDataList::Push()
{
    // A push is still accepted when the count equals MaxFrames; the one after it raises. This
    // stops scripts that call each other without end.
    if (Count() > TQengBaseScripter::MaxFrames)
        throw Exception(script::StackOverflow);
    // Item ids equal the depth, starting at 1, which lets Pop remove the top frame by using the
    // count as its id.
    return GetOrAddItem(Count() + 1);
}

void TQengScriptDataList::Pop()
{
    DeleteItem(Count());
}

// --- the interpreter core ---

void TQengBaseScripter::DescribeField(int32_t id, TCatalogVarData& field, bool reading)
{
    switch (id) {
    case 1: field.SetList(&Frames); break;
    case 4: field.SetBoolean(&MessageWait, false); break;
    case 11: field.SetBoolean(&EndOnEscape, false); break;
    case 13: field.SetBoolean(&MovementWait, false); break;
    case 21: field.SetBoolean(&KeyInputWait, false); break;
    case 22:
        // A boolean chunk over the variable id: only its low byte is stored (read by old
        // players); chunk 29 holds the whole id.
        if (reading)
            field.SetFixed(&KeyVariableLow, 1);
        else {
            field.Kind = fkBoolean;
            field.Data = &KeyVariableLow;
            field.Size = 1;
            field.DefaultBool = 0;
        }
        break;
    case 23: field.SetBoolean(&DirectionMask, false); break;
    case 24: field.SetBoolean(&DecisionMask, false); break;
    case 25: field.SetBoolean(&CancelMask, false); break;
    case 26: field.SetBoolean(&DigitMask, false); break;
    case 27: field.SetBoolean(&OperatorMask, false); break;
    case 28: field.SetBoolean(&ShiftMask, false); break;
    case 29:
        // The whole key variable id; preferred over the low byte of chunk 22 when present.
        field.SetInteger(&KeyVariable, 0);
        // Tells LoadFromStream that the whole id was present, so that the low byte does not
        // replace it.
        if (reading)
            KeyVariableWholeRead = true;
        break;
    case 31: field.SetInteger(&WaitCounter, 0); break;
    case 32: field.SetInteger(&TimeVariable, 0); break;
    case 35: field.SetBoolean(&DownMask, false); break;
    case 36: field.SetBoolean(&LeftMask, false); break;
    case 37: field.SetBoolean(&RightMask, false); break;
    case 38: field.SetBoolean(&UpMask, false); break;
    case 41: field.SetBoolean(&MeasureTime, false); break;
    case 42: field.SetBoolean(&AnyKeyWait, false); break;
    default: break;
    }
}

void TQengBaseScripter::Clear()
{
    Frames.Clear();
    MessageWait = EndOnEscape = MovementWait = KeyInputWait = false;
    KeyVariable = 0;
    KeyVariableLow = 0;
    KeyVariableWholeRead = false;
    DirectionMask = DecisionMask = CancelMask = false;
    WaitCounter = 0;
    AnyKeyWait = MeasureTime = false;
    TimeVariable = 0;
    ElapsedCounter = 0;
    DigitMask = OperatorMask = ShiftMask = false;
    DownMask = LeftMask = RightMask = UpMask = false;
}

void TQengBaseScripter::LoadFromStream(TMemoryStream& stream)
{
    // Clearing first gives fields absent from the stream their defaults and resets
    // KeyVariableWholeRead, which is tested after the read.
    Clear();
    if (!SavedMapStateIsCurrent()) {
        // The saved scripts belong to another state of the map: read past them.
        TQengBaseScripter skipped;
        // The temporary object consumes the data so that the stream stands at whatever follows,
        // while this interpreter stays empty. Calling the base reader directly avoids repeating
        // the map state check.
        skipped.TCatalogBaseItem::LoadFromStream(stream);
        return;
    }
    TCatalogBaseItem::LoadFromStream(stream);
    // Older saves hold only the low byte.
    if (!KeyVariableWholeRead)
        KeyVariable = KeyVariableLow;
}

void TQengBaseScripter::SaveToStream(TMemoryStream& stream) const
{
    // A variable id of 300 leaves 44 here; the full id is written separately in chunk 29.
    const_cast<TQengBaseScripter&>(*this).KeyVariableLow = static_cast<uint8_t>(KeyVariable);
    TCatalogBaseItem::SaveToStream(stream);
}

TQengScriptData* TQengBaseScripter::TopFrame() const
{
    return Frames.GetFrame(Frames.Count() - 1);
}

// The frame gets a copy of the commands, so it does not depend on the source list afterwards.
// Pushing on top of a running script suspends that script at its next line until this frame ends.
TQengScriptData* TQengBaseScripter::PushFrame(const TQenEventScriptList& commands, int32_t eventId)
{
    TQengScriptData* frame = Frames.Push();
    frame->Commands.CopyFrom(commands);
    if (frame->Commands.Count() == 0 || frame->Commands.GetLine(frame->Commands.Count() - 1)->Code != cmEnd)
        frame->Commands.AddLine(cmEnd);
    frame->EventId = eventId;
    return frame;
}

// Drops every running frame and wait before it pushes, unlike PushFrame, which nests.
void TQengBaseScripter::Start(int32_t eventId, const TQenEventScriptList& commands)
{
    Clear();
    PushFrame(commands, eventId);
}

void TQengBaseScripter::PushCommonEvent(int32_t id)
{
    // Tests the limit before the common event is looked up and copied; Push applies the same limit
    // again.
    if (Frames.Count() > MaxFrames)
        throw Exception(script::StackOverflow);
    PushFrame(script::CommonEventScript(id), 0);
}

// Ends just the top frame. The frame below, if there is one, goes on from its own next line.
void TQengBaseScripter::EndScript()
{
    // A map event is released when its outermost frame ends, not when a script called from it
    // does. This must come before the pop, while the top frame still names the event.
    if (Frames.Count() == 1 && TopFrame()->EventId != 0) {
        TQengEventItem& event = *GameMap->Events->FindById(TopFrame()->EventId);
        event.UpdateFacing();
        event.Halted = false;
        script::ClearFace();
    }
    Frames.Pop();
    // Left in place, a wait of the ended script would hold up the frame that resumes.
    MessageWait = MovementWait = KeyInputWait = AnyKeyWait = MeasureTime = false;
    ElapsedCounter = 0;
    WaitCounter = 0;
}

// Returns one code for the keys the masks allow, or 0. Later tests overwrite earlier ones, so with
// several keys down the cancel key beats the decision key, and a single direction mask beats both.
int32_t TQengBaseScripter::PollKey(bool triggered) const
{
    if (!GameInput)
        return 0;
    const TMultiInput& in = *GameInput;
    const TButtonSet keys = triggered ? in.Triggered : in.Pressed;
    auto on = [keys](int button) { return (keys & ButtonBit(button)) != 0; };
    int32_t result = 0;
    if (DirectionMask) {
        // Both ways give down 1, left 2, right 3 and up 4; held directions 2, 4, 6 and 8 are
        // simply halved.
        if (triggered)
            result = on(ButtonUp) ? 4 : on(ButtonRight) ? 3 : on(ButtonLeft) ? 2 : on(ButtonDown) ? 1 : 0;
        else
            result = in.Direction / 2;
    }
    if (DecisionMask && on(ButtonDecision))
        result = 5;
    if (CancelMask && on(ButtonCancel))
        result = 6;
    if (DigitMask)
        for (int d = 9; d >= 0; --d)
            if (on(ButtonDigit0 + d)) {
                // Digits give 10 to 19. Counting down from 9 makes the highest pressed digit win:
                // 3 and 7 together give 17.
                result = 10 + d;
                break;
            }
    if (OperatorMask)
        for (int k = 4; k >= 0; --k)
            if (on(ButtonPlus + k)) {
                result = 20 + k;
                break;
            }
    if (ShiftMask && on(ButtonShift))
        result = 7;
    if (DownMask && on(ButtonDown))
        result = 1;
    if (LeftMask && on(ButtonLeft))
        result = 2;
    if (RightMask && on(ButtonRight))
        result = 3;
    if (UpMask && on(ButtonUp))
        return 4;
    return result;
}

// Expects NextLine to be past the given line already, as it is inside a handler; otherwise the
// line would match itself. From an indent of 1, following lines at 2, 2 and 1 leave NextLine on
// the third.
void TQengBaseScripter::SkipToSameIndent(TQengScriptData& frame, const TQenEventScriptLine& line)
{
    // The list's own end line stops any search.
    const int32_t last = frame.Commands.Count() - 1;
    while (frame.NextLine < last && frame.Commands.GetLine(frame.NextLine)->Indent != line.Indent)
        ++frame.NextLine;
}

// Returns true when the runner may take another step at once and false when its turn is over,
// because something is still awaited or the script was ended. Waits are settled in a fixed order
// before a line is read.
bool TQengBaseScripter::ExecuteNext()
{
    if (EndOnEscape) {
        // The flag is good for one battle, so it is dropped whether or not the result ends the
        // script.
        EndOnEscape = false;
        if (BattleLink().LastResult() == 1) {
            EndScript();
            return false;
        }
    }
    // The inn's question: once its window is gone, a stay pays and rests. The answer goes
    // nowhere when the frame that asked has ended meanwhile.
    if (TQengMessageLink& message = MessageLink(); message.InnPending()) {
        if (message.IsShown())
            return false;
        const int32_t price = message.InnPrice();
        // A null answer counts as not staying. The price was read beforehand because the question
        // is cleared before the payment, which keeps it from being settled twice.
        const uint8_t* answer = message.ChoiceResult().Get();
        const bool stay = answer && *answer == 0;
        message.SetInn(false, price);
        if (stay) {
            GamePartyInfo->LoseGold(price);
            FieldLink().RestAtInn();
        }
    }
    if (MovementWait) {
        // One unfinished custom route on any character holds the script, not just a route this
        // script began.
        for (int32_t i = 0; i < GameMap->GetCharacterCount(); ++i)
            if (const TQengCharacter* c = GameMap->GetCharacter(i);
                c && c->CustomRouteRunning && !c->CustomRouteFinished)
                return false;
        MovementWait = false;
    }
    if (KeyInputWait) {
        if (MessageShown())
            return false;
        const int32_t key = PollKey(true);
        // The variable is written on each poll, so it reads 0 until a key arrives, and pages that
        // depend on it are picked again each time.
        GameSystem->SetVariable(KeyVariable, key);
        Refresh();
        if (key == 0)
            return false;
        KeyInputWait = false;
        // The counter rises once per waiting call, and six frames make a tenth of a second, so 90
        // is stored as 15.
        if (MeasureTime)
            GameSystem->SetVariable(TimeVariable, ElapsedCounter / 6);
    }
    if (AnyKeyWait) {
        if (MessageShown())
            return false;
        const int32_t key = PollKey(true);
        // The decision key ends this wait even when its mask is off; other keys count as far as
        // their masks allow.
        if (!(GameInput && GameInput->IsTriggered(ButtonDecision)) && key == 0)
            return false;
        AnyKeyWait = false;
    }
    TQengScriptData& frame = *TopFrame();
    const TQenEventScriptLine* line = frame.Commands.GetLine(frame.NextLine);
    if (!line)
        throw Exception(BadLine);
    const TQengCommandRow* row = FindCommandRow(line->Code);
    if (!row) {
        // A code no command has is skipped.
        ++frame.NextLine;
        return true;
    }
    // Must precede the advance of NextLine, so that a held line is run later and not passed over.
    if (!PassesMessageGate(row->Gate))
        return false;
    if (!row->Handler)
        throw ENotBuilt("Event command " + std::to_string(line->Code));
    // Advancing before the call lets handlers overwrite the position for jumps, and makes a called
    // script return to the line after its call.
    ++frame.NextLine;
    // Restores the earlier value even when the handler throws, and a nested step does not clear
    // the flag of the outer one.
    struct TExecuting {
        bool& Flag;
        bool Before;
        ~TExecuting() { Flag = Before; }
    } executing{Executing, Executing};
    // While this is set, RunMapFrame and RunParallel return at once, so a handler that leads back
    // into them cannot start a second step in the middle of its own.
    Executing = true;
    (this->*row->Handler)(frame, *line);
    return true;
}

bool TQengBaseScripter::PassesMessageGate(TQengMessageGate gate) const
{
    switch (gate) {
    case TQengMessageGate::MessageContinues:
        return !MessageShown() || MessageLink().Continues();
    case TQengMessageGate::WindowHidden: return !MessageShown();
    case TQengMessageGate::None: break;
    }
    return true;
}

// --- runners ---

bool TQengBaseScripter::ShowPooledMessages(bool strip)
{
    TQengMessageLink& message = MessageLink();
    // False lets the runner go on with its script; once there is pooled text the answer is true
    // and the runner's turn ends.
    if (message.PoolCount() == 0)
        return false;
    if (message.IsShown() && !message.CloseRequestedNow())
        return true;
    GameSystem->MessageFromEvent = false;
    message.Open(strip);
    const int32_t most = strip ? 1 : 4;
    // A blank line ends a page once it has text, and leading blanks are dropped. In the normal
    // window, a pool of blank, A, B, blank, C shows A and B and leaves C for the next page.
    while (message.PoolCount() > 0 && message.LineCount() < most) {
        const std::string line = message.TakePoolLine();
        if (!line.empty())
            message.AddLine(line);
        else if (message.LineCount() > 0)
            break;
    }
    // A pool of nothing but blanks leaves an empty window, which is closed again without making
    // the script wait.
    if (message.LineCount() > 0)
        MessageWait = true;
    else
        message.Close();
    return true;
}

// Pushes at most one common event and one map event. When both are ready the map event lands on
// top and runs first, with the common event following after it.
void TQengBaseScripter::StartPendingEvents()
{
    for (int32_t i = 0; i < GameCommonEvent->Count(); ++i) {
        const TQengCommonEventItem& common = *GameCommonEvent->GetItem(i);
        if (common.IsAutoStartReady()) {
            PushFrame(common.Record().Lines, 0);
            script::ClearFace();
            break;
        }
    }
    for (int32_t i = 0; i < GameMap->Events->Count(); ++i) {
        TQengEventItem& event = *GameMap->Events->GetItem(i);
        if (!event.StartRequested)
            continue;
        // The request is used up even when the event turns out to be inactive, so it does not
        // start later by surprise.
        event.StartRequested = false;
        if (!event.Active)
            continue;
        const TQenEventPageItem* page =
            CurrentMap->Events->GetItemByID(event.ID)->Pages->GetItemByID(event.CurrentPageId());
        PushFrame(page->Lines, event.ID)->StartedByActionKey = event.ActionKey;
        script::ClearFace();
        // Requests of the remaining events stay set for a later call.
        break;
    }
}

void TQengScripter::RunMapFrame()
{
    if (Executing || !BattleLink().EnemyGaugesEnabled())
        return;
    // The budget ends a turn even for a script that loops without waiting, so such a script cannot
    // stop the game from going on.
    for (int32_t budget = StepBudget; budget > 0; --budget) {
        // A counter of 3 makes three calls return, and the fourth goes on to the script.
        if (WaitCounter > 0) {
            --WaitCounter;
            return;
        }
        // In test play F10 breaks off the running script, closing the window and the party's route
        // with it. The turn ends even when nothing was running.
        if (TestPlayMode && platform::Services().Host && platform::Services().Host->IsKeyDown(vk::F10)) {
            if (IsRunning()) {
                MessageLink().Close();
                GameParty->EndMoveRoute();
                EndScript();
            }
            return;
        }
        if (ShowPooledMessages(false))
            return;
        // Events are started just when the stack is empty, so one that becomes ready meanwhile
        // waits for the current script to finish.
        if (!IsRunning())
            StartPendingEvents();
        if (!IsRunning())
            return;
        // A window already closing does not hold the script, which lets a following message
        // command be judged by its own gate.
        if (MessageShown() && !MessageLink().IsClosing())
            return;
        if (GameParty->IsBusy())
            return;
        if (MeasureTime)
            ++ElapsedCounter;
        if (!ExecuteNext())
            return;
        // A requested scene change ends the turn, so the remaining lines do not run before the
        // scene has had its chance.
        if (GameSystem->SceneCode != 0)
            return;
    }
}

// The outermost frame is rewound instead of removed, which makes a parallel script start over.
// Frames called from it end in the usual way.
void TQengRegularScripter::EndScript()
{
    if (Frames.Count() < 2) {
        if (Frames.Count() == 1)
            TopFrame()->NextLine = 0;
        return;
    }
    TQengBaseScripter::EndScript();
}

void TQengRegularScripter::RunParallel()
{
    if (Executing)
        return;
    for (int32_t budget = StepBudget; budget > 0; --budget) {
        if (!IsRunning())
            return;
        if (WaitCounter > 0) {
            --WaitCounter;
            return;
        }
        // A window holds this script when MessageWait is set; otherwise the script runs on beside
        // the window and leaves it to the gates.
        if (MessageWait && MessageShown())
            return;
        MessageWait = false;
        if (MeasureTime)
            ++ElapsedCounter;
        if (!ExecuteNext())
            return;
        if (!IsRunning())
            return;
        const int32_t eventId = TopFrame()->EventId;
        // An event made inactive by the step just taken gets no further steps in this turn. Id 0
        // has no event to ask.
        if (eventId != 0 && !GameMap->Events->FindById(eventId)->Active)
            return;
        if (GameSystem->SceneCode != 0)
            return;
        // Being back at the first line of the outermost frame means the script has come round, so
        // one turn does not run it twice.
        if (Frames.Count() == 1 && TopFrame()->NextLine == 0)
            return;
    }
}

void TQengBattleScripter::Clear()
{
    TQengBaseScripter::Clear();
    // Clears the record of pages already run, so they can start again.
    ClearPageFlags();
}

void TQengBattleScripter::EndScript()
{
    TQengBaseScripter::EndScript();
    if (GameInput)
        GameInput->Flush();
}

void TQengBattleScripter::RunBattleFrame()
{
    for (int32_t budget = StepBudget; budget > 0; --budget) {
        if (!IsRunning())
            return;
        if (WaitCounter > 0) {
            --WaitCounter;
            return;
        }
        if (ShowPooledMessages(true))
            return;
        if (MessageWait && MessageShown())
            return;
        MessageWait = false;
        if (MeasureTime)
            ++ElapsedCounter;
        // With no enemy left alive the script is left standing on its next line and not ended.
        if (BattleMonsters && BattleMonsters->CountAlive() == 0)
            return;
        // Battle events are disabled when a step is held up or ends the script this way; the waits
        // tested earlier in the loop return without doing so.
        if (!ExecuteNext()) {
            BattleLink().DisableBattleEvents();
            return;
        }
    }
}

