#include "game/QGD_Scripter.h"

#include <algorithm>

#include "audio/Melisma.h"
#include "data/QD_ChipSet.h"
#include "data/QD_DataBase.h"
#include "data/QD_Event.h"
#include "data/QD_Item.h"
#include "data/QD_Map.h"
#include "data/QD_MonGroup.h"
#include "game/QGD_Hooks.h"
#include "game/QGD_Monster.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_Player.h"
#include "game/QGD_Random.h"
#include "game/QGD_System.h"
#include "graphics/MultiInput.h"
#include "platform/Keys.h"
#include "platform/Platform.h"

TQengScripter* MapScripter = nullptr;
TQengBattleScripter* BattleScripter = nullptr;

namespace {

constexpr char StackOverflow[] = "Débordement de pile lors de l'appel d'un évènement.";
constexpr char BadLine[] = "Fallo al insertar";
constexpr int64_t VariableLimit = 9999999;

// Command codes.
enum : int32_t {
    cmEnd = 0,
    cmCallCommon = 1005, cmFlee = 1006, cmRepeat = 1007, cmClass = 1008, cmBattleCommands = 1009,
    cmMessage = 10110, cmMessageOptions = 10120, cmFace = 10130, cmChoices = 10140, cmNumberInput = 10150,
    cmSwitches = 10210, cmVariables = 10220, cmTimer = 10230,
    cmGold = 10310, cmItems = 10320, cmParty = 10330,
    cmBattle = 10710, cmShop = 10720, cmInn = 10730, cmNameEntry = 10740,
    cmTransfer = 10810, cmTransferStored = 10830,
    cmEraseScreen = 11010, cmShowScreen = 11020,
    cmShowPicture = 11110, cmMovePicture = 11120, cmErasePicture = 11130,
    cmWaitMovement = 11340, cmWait = 11410, cmMovie = 11560, cmKeyInput = 11610,
    cmSaveMenu = 11910, cmMainMenu = 11950,
    cmBranch = 12010, cmLabel = 12110, cmJump = 12120, cmLoop = 12210, cmBreak = 12220,
    cmEndEvent = 12310, cmEraseEvent = 12320, cmCallEvent = 12330, cmComment = 12410,
    cmGameOver = 12420, cmTitle = 12510,
    cmBattleBranch = 13310,
    cmChoiceCase = 20140, cmVictory = 20710, cmEscape = 20711, cmDefeat = 20712,
    cmTraded = 20720, cmNotTraded = 20721, cmStay = 20730, cmLeave = 20731,
    cmElse = 22010, cmLoopEnd = 22210, cmCommentMore = 22410, cmBattleElse = 23310,
};

bool MessageShown()
{
    return ScriptHooks().MessageShown && ScriptHooks().MessageShown();
}

void Refresh()
{
    if (GameHooks().RefreshEventPages)
        GameHooks().RefreshEventPages();
}

int32_t Var(int32_t id)
{
    return GameSystem->GetVariable(id);
}

// The commands of pieces that live elsewhere: skipped, and reported through the hook.
bool IsElsewhere(int32_t code)
{
    switch (code) {
    case cmMessage: case cmMessageOptions: case cmFace: case cmChoices: case cmNumberInput:
    case cmBattle: case cmShop: case cmInn: case cmNameEntry: case cmSaveMenu: case cmMainMenu:
    case cmGameOver: case cmTitle: case cmCallCommon: case cmFlee: case cmBattleBranch:
        return true;
    default:
        break;
    }
    if (code == cmRepeat)
        return true;  // the battle's repeated strikes
    if ((code >= 10650 && code <= 10690) || (code >= 10810 && code <= 11960 && code != cmWait && code != cmKeyInput))
        return true;  // system, map, screen, picture and audio
    if (code >= 13110 && code <= 13410)
        return true;  // battle
    return false;
}

bool PassesMessageGate(int32_t code)
{
    switch (code) {
    case cmMessage: case cmMessageOptions: case cmFace: case cmChoices: case cmNumberInput:
        return !MessageShown() || (ScriptHooks().MessageContinues && ScriptHooks().MessageContinues());
    case cmBattle: case cmShop: case cmNameEntry: case cmTransfer: case cmTransferStored:
    case cmEraseScreen: case cmShowScreen: case cmShowPicture: case cmMovePicture: case cmErasePicture:
    case cmMovie: case cmSaveMenu: case cmMainMenu: case cmGameOver: case cmTitle:
        return !MessageShown();
    default:
        return true;
    }
}

const TQenEventScriptList& CommonEventScript(int32_t id)
{
    return DbCommonEvent->GetItemByID(id)->Lines;
}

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
    if (what >= 10 && what <= 14)
        return actor.GetEquipment(what - 10);
    return 0;
}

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

int32_t CharacterValue(int32_t subject, int32_t what)
{
    if (what < 0 || what > 5 || !ScriptHooks().CharacterValue)
        return 0;
    return ScriptHooks().CharacterValue(subject, what);
}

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

// The ids a switch or variable command targets: one, a range or one by variable.
template <class F>
void ForTargets(const TQenEventScriptLine& line, F&& f)
{
    switch (line.GetParam(0)) {
    case 0: f(line.GetParam(1)); break;
    case 1:
        for (int64_t id = line.GetParam(1); id <= line.GetParam(2); ++id)
            f(static_cast<int32_t>(id));
        break;
    case 2: f(Var(line.GetParam(1))); break;
    default: break;
    }
}

int32_t ByVariable(const TQenEventScriptLine& line, int32_t kind, int32_t value)
{
    const int32_t k = line.GetParam(kind);
    return k == 0 ? line.GetParam(value) : k == 1 ? Var(line.GetParam(value)) : 0;
}

}  // namespace

TQengScriptHooks& ScriptHooks()
{
    static TQengScriptHooks hooks;
    return hooks;
}

int32_t ApplyVariableOperation(int32_t value, int32_t operation, int32_t operand)
{
    int64_t v = value;
    int64_t o = operand;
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
    return static_cast<int32_t>(std::clamp(v, -VariableLimit, VariableLimit));
}

// --- frames ---

void TQengScriptData::DescribeField(int32_t id, TCatalogVarData& field, bool /*reading*/)
{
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
    const size_t size = std::min(ScriptBytes.size(), static_cast<size_t>(std::max(ScriptLength, 0)));
    Commands.ReadLines(ScriptBytes.data(), size);
    // A list always ends with its end line, so that a step never runs past it.
    const TQenEventScriptLine* last = Commands.GetLine(Commands.Count() - 1);
    if (!last || last->Code != cmEnd || last->Indent != 0)
        Commands.AddLine(cmEnd);
    NextLine = std::clamp(NextLine, 0, Commands.Count() - 1);
}

void TQengScriptData::LoadFromStream(TMemoryStream& stream)
{
    TCatalogItem::LoadFromStream(stream);
    BranchLength = std::clamp(BranchLength, 0, static_cast<int32_t>(BranchBytes.size()));
    BranchBytes.resize(static_cast<size_t>(BranchLength));
    DecodeScript();
}

void TQengScriptData::SaveToStream(TMemoryStream& stream) const
{
    auto& self = const_cast<TQengScriptData&>(*this);
    self.EncodeScript();
    self.BranchLength = static_cast<int32_t>(BranchBytes.size());
    TCatalogItem::SaveToStream(stream);
}

void TQengScriptData::EnsureBranchSlots(int32_t n)
{
    if (n > BranchLength) {
        BranchBytes.resize(static_cast<size_t>(n), 255);
        BranchLength = n;
    }
}

uint8_t& TQengScriptData::Branch(int32_t indent)
{
    const int32_t i = std::max(indent, 0);
    EnsureBranchSlots(i + 1);
    return BranchBytes[static_cast<size_t>(i)];
}

TQengScriptData* TQengScriptDataList::GetFrame(int32_t index) const
{
    TQengScriptData* frame = index >= 0 ? GetItem(index) : nullptr;
    if (!frame)
        throw Exception(msg::Event);
    return frame;
}

TQengScriptData* TQengScriptDataList::Push()
{
    if (Count() > TQengBaseScripter::MaxFrames)
        throw Exception(StackOverflow);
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
        // A boolean chunk over the variable id: only its low byte is stored.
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
    Clear();
    if (ScriptHooks().SaveCounterMatches && !ScriptHooks().SaveCounterMatches()) {
        // The saved scripts belong to another state of the map: read past them.
        TQengBaseScripter skipped;
        skipped.TCatalogBaseItem::LoadFromStream(stream);
        return;
    }
    TCatalogBaseItem::LoadFromStream(stream);
    KeyVariable = KeyVariableLow;
}

void TQengBaseScripter::SaveToStream(TMemoryStream& stream) const
{
    const_cast<TQengBaseScripter&>(*this).KeyVariableLow = static_cast<uint8_t>(KeyVariable);
    TCatalogBaseItem::SaveToStream(stream);
}

TQengScriptData* TQengBaseScripter::TopFrame() const
{
    return Frames.GetFrame(Frames.Count() - 1);
}

TQengScriptData* TQengBaseScripter::PushFrame(const TQenEventScriptList& commands, int32_t eventId)
{
    TQengScriptData* frame = Frames.Push();
    frame->Commands.CopyFrom(commands);
    if (frame->Commands.Count() == 0 || frame->Commands.GetLine(frame->Commands.Count() - 1)->Code != cmEnd)
        frame->Commands.AddLine(cmEnd);
    frame->EventId = eventId;
    return frame;
}

void TQengBaseScripter::Start(int32_t eventId, const TQenEventScriptList& commands)
{
    Clear();
    PushFrame(commands, eventId);
}

void TQengBaseScripter::PushCommonEvent(int32_t id)
{
    PushFrame(CommonEventScript(id), 0);
}

void TQengBaseScripter::EndScript()
{
    if (Frames.Count() == 1 && TopFrame()->EventId != 0) {
        const int32_t id = TopFrame()->EventId;
        if (ScriptHooks().EventExists && !ScriptHooks().EventExists(id))
            throw Exception(msg::Event);
        if (ScriptHooks().ReleaseEvent)
            ScriptHooks().ReleaseEvent(id);
        GameSystem->FaceName.clear();
        GameSystem->LoadFaceGraphic();
    }
    Frames.Pop();
    MessageWait = MovementWait = KeyInputWait = AnyKeyWait = MeasureTime = false;
    ElapsedCounter = 0;
    WaitCounter = 0;
}

int32_t TQengBaseScripter::PollKey(bool triggered) const
{
    if (!GameInput)
        return 0;
    const TMultiInput& in = *GameInput;
    const TButtonSet keys = triggered ? in.NewlyPressed : in.Pressed;
    auto on = [keys](int button) { return (keys & ButtonBit(button)) != 0; };
    int32_t result = 0;
    if (DirectionMask) {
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

void TQengBaseScripter::SkipToSameIndent(TQengScriptData& frame, const TQenEventScriptLine& line)
{
    // The list's own end line stops any search.
    const int32_t last = frame.Commands.Count() - 1;
    while (frame.NextLine < last && frame.Commands.GetLine(frame.NextLine)->Indent != line.Indent)
        ++frame.NextLine;
}

bool TQengBaseScripter::ExecuteNext()
{
    if (EndOnEscape) {
        EndOnEscape = false;
        if (ScriptHooks().LastBattleResult && ScriptHooks().LastBattleResult() == 1) {
            EndScript();
            return false;
        }
    }
    if (MovementWait) {
        if (ScriptHooks().MoveRoutesRunning && ScriptHooks().MoveRoutesRunning())
            return false;
        MovementWait = false;
    }
    if (KeyInputWait) {
        if (MessageShown())
            return false;
        const int32_t key = PollKey(true);
        GameSystem->SetVariable(KeyVariable, key);
        Refresh();
        if (key == 0)
            return false;
        KeyInputWait = false;
        if (MeasureTime)
            GameSystem->SetVariable(TimeVariable, ElapsedCounter / 6);
    }
    if (AnyKeyWait) {
        if (MessageShown())
            return false;
        const int32_t key = PollKey(true);
        if (!(GameInput && GameInput->NewlyPressed & ButtonBit(ButtonDecision)) && key == 0)
            return false;
        AnyKeyWait = false;
    }
    TQengScriptData& frame = *TopFrame();
    const TQenEventScriptLine* line = frame.Commands.GetLine(frame.NextLine);
    if (!line)
        throw Exception(BadLine);
    if (!PassesMessageGate(line->Code))
        return false;
    ++frame.NextLine;
    Dispatch(frame, *line);
    return true;
}

void TQengBaseScripter::Dispatch(TQengScriptData& frame, const TQenEventScriptLine& line)
{
    switch (line.Code) {
    case cmEnd: EndScript(); return;
    case cmSwitches: CmdSwitches(line); return;
    case cmVariables: CmdVariables(frame, line); return;
    case cmTimer: CmdTimer(line); return;
    case cmGold: CmdGold(line); return;
    case cmItems: CmdItems(line); return;
    case cmParty: CmdPartyMember(line); return;
    case cmBranch: Branch(frame, line, EvaluateCondition(frame, line)); return;
    case cmElse: case cmBattleElse: case cmEscape: case cmNotTraded: case cmLeave:
        RunCase(frame, line, 1);
        return;
    case cmVictory: case cmTraded: case cmStay: RunCase(frame, line, 0); return;
    case cmDefeat: RunCase(frame, line, 2); return;
    case cmChoiceCase: {
        // An index no byte can hold matches nothing (255 is the byte of a finished block).
        const int32_t index = line.GetParam(0);
        RunCase(frame, line, index >= 0 && index < 255 ? static_cast<uint8_t>(index) : 254);
        return;
    }
    case cmLabel: case cmLoop: return;
    case cmJump: CmdJumpToLabel(frame, line); return;
    case cmLoopEnd: CmdLoopEnd(frame, line); return;
    case cmBreak: CmdBreakLoop(frame); return;
    case cmEndEvent: EndScript(); return;
    case cmEraseEvent:
        if (frame.EventId != 0 && ScriptHooks().EraseEvent)
            ScriptHooks().EraseEvent(frame.EventId);
        return;
    case cmCallEvent: CmdCallEvent(frame, line); return;
    case cmComment:
        while (const TQenEventScriptLine* next = frame.Commands.GetLine(frame.NextLine)) {
            if (next->Code != cmCommentMore)
                break;
            ++frame.NextLine;
        }
        return;
    case cmWait: CmdWait(line); return;
    case cmKeyInput: CmdKeyInput(line); return;
    case cmWaitMovement: MovementWait = true; return;
    case 10410: case 10420: case 10430: case 10440: case 10450: case 10460: case 10470: case 10480:
    case 10490: case 10500: case cmClass: case cmBattleCommands:
        CmdActor(line);
        return;
    case 10610: case 10620: case 10630: case 10640: CmdActorLooks(line); return;
    default: break;
    }
    if (IsElsewhere(line.Code) && ScriptHooks().CommandNotAvailable)
        ScriptHooks().CommandNotAvailable(line.Code);
}

void TQengBaseScripter::RunCase(TQengScriptData& frame, const TQenEventScriptLine& line, uint8_t value)
{
    uint8_t& byte = frame.Branch(line.Indent);
    if (byte == value)
        byte = 255;
    else
        SkipToSameIndent(frame, line);
}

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

bool TQengBaseScripter::EvaluateCondition(const TQengScriptData& frame, const TQenEventScriptLine& line) const
{
    const int32_t p1 = line.GetParam(1), p2 = line.GetParam(2), p3 = line.GetParam(3);
    switch (line.GetParam(0)) {
    case 0: return (GameSystem->GetSwitch(p1) != 0) == (p2 == 0);
    case 1: return Compare(Var(p1), p2 == 0 ? p3 : Var(p3), line.GetParam(4));
    case 2: return p2 == 0 ? GamePartyInfo->GetTimer1Seconds() >= p1 : GamePartyInfo->GetTimer1Seconds() <= p1;
    case 3: return p2 == 0 ? GamePartyInfo->Gold >= p1 : GamePartyInfo->Gold <= p1;
    case 4: return GamePartyInfo->HasItem(p1) == (p2 == 0);
    case 5: {
        const TQengPlayerItem& actor = *GamePlayer->GetActor(p1);
        switch (p2) {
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
        if (p2 < 0 || p2 > 3 || !ScriptHooks().CharacterValue)
            return false;
        const int32_t subject = p1 == 10005 ? frame.EventId : p1;
        static constexpr int32_t Keypad[4] = {8, 6, 2, 4};
        return ScriptHooks().CharacterValue(subject, 3) == Keypad[p2];
    }
    case 7: return ScriptHooks().PartyAboard && ScriptHooks().PartyAboard(p1);
    case 8: return frame.StartedByActionKey;
    case 9: return MelismaHasLooped() != 0;
    case 10: return p2 == 0 ? GamePartyInfo->GetTimer2Seconds() >= p1 : GamePartyInfo->GetTimer2Seconds() <= p1;
    default: return false;
    }
}

int32_t TQengBaseScripter::Operand(const TQengScriptData& frame, const TQenEventScriptLine& line) const
{
    const int32_t p5 = line.GetParam(5), p6 = line.GetParam(6);
    switch (line.GetParam(4)) {
    case 0: return p5;
    case 1: return Var(p5);
    case 2: return Var(Var(p5));
    case 3: {
        const int64_t low = std::min(p5, p6), high = std::max(p5, p6);
        const int64_t span = high - low + 1;
        if (span > INT32_MAX)
            return static_cast<int32_t>(low + Random(INT32_MAX));
        return static_cast<int32_t>(low + Random(static_cast<int32_t>(span)));
    }
    case 4: return p6 == 0 ? GamePartyInfo->GetItemCount(p5) : p6 == 1 ? GamePartyInfo->GetEquippedCount(p5) : 0;
    case 5: return ActorValue(p5, p6);
    case 6: return CharacterValue(p5 == 10005 ? frame.EventId : p5, p6);
    case 7: return GameValue(p5);
    case 8: return EnemyValue(p5, p6);
    default: return 0;
    }
}

// --- data commands ---

void TQengBaseScripter::CmdSwitches(const TQenEventScriptLine& line)
{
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

void TQengBaseScripter::CmdVariables(const TQengScriptData& frame, const TQenEventScriptLine& line)
{
    ForTargets(line, [&](int32_t id) {
        const int32_t operand = Operand(frame, line);
        GameSystem->SetVariable(id, ApplyVariableOperation(Var(id), line.GetParam(3), operand));
    });
    Refresh();
}

void TQengBaseScripter::CmdTimer(const TQenEventScriptLine& line)
{
    const int32_t timer = line.GetParam(5) == 0 ? 0 : 1;
    switch (line.GetParam(0)) {
    case 0:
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

void TQengBaseScripter::CmdGold(const TQenEventScriptLine& line)
{
    const int32_t amount = ByVariable(line, 1, 2);
    if (line.GetParam(0) == 0)
        GamePartyInfo->GainGold(amount);
    else if (line.GetParam(0) == 1)
        GamePartyInfo->LoseGold(amount);
}

void TQengBaseScripter::CmdItems(const TQenEventScriptLine& line)
{
    const int32_t item = line.GetParam(1) == 0 ? line.GetParam(2) : Var(line.GetParam(2));
    const int32_t count = line.GetParam(3) == 0 ? line.GetParam(4) : Var(line.GetParam(4));
    if (line.GetParam(0) == 0)
        GamePartyInfo->AddItem(item, count);
    else if (line.GetParam(0) == 1)
        GamePartyInfo->RemoveItem(item, count);
    Refresh();
}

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

void TQengBaseScripter::CmdPartyMember(const TQenEventScriptLine& line)
{
    const TQengScriptHooks& hooks = ScriptHooks();
    std::array<int32_t, 5>* ready = hooks.BattleReadyList ? hooks.BattleReadyList() : nullptr;
    std::array<int32_t, 5> remembered{};
    remembered.fill(-1);
    if (ready)
        for (size_t i = 0; i < remembered.size(); ++i)
            if ((*ready)[i] >= 0 && (*ready)[i] < GamePartyInfo->MemberCount)
                remembered[i] = GamePartyInfo->GetMemberId((*ready)[i]);
    const int32_t before = GamePartyInfo->MemberCount;
    const int32_t actor = line.GetParam(1) == 0 ? line.GetParam(2) : Var(line.GetParam(2));
    const bool inBattle = GameSystem->SceneCode == 2;
    if (line.GetParam(0) == 0) {
        GamePartyInfo->AddMember(actor);
        if (inBattle && hooks.BattlePartyChanged)
            hooks.BattlePartyChanged(true);
    } else if (line.GetParam(0) == 1) {
        GamePartyInfo->RemoveMember(actor);
    }
    if (GameHooks().RefreshPartyGraphic)
        GameHooks().RefreshPartyGraphic();
    Refresh();
    if (GameSystem->SceneCode == 0 && hooks.CheckGameOver)
        hooks.CheckGameOver();
    if (inBattle && GamePartyInfo->MemberCount < before) {
        if (ready)
            RebuildReadyList(*ready, remembered);
        if (hooks.BattlePartyChanged)
            hooks.BattlePartyChanged(false);
    }
}

// --- actor commands ---

template <class F>
void TQengBaseScripter::ExecForTargetHeroes(const TQenEventScriptLine& line, F&& f)
{
    if (line.GetParam(0) == 0 && GamePartyInfo->MemberCount == 0)
        return;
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
    if (GameSystem->SceneCode == 0 && ScriptHooks().CheckGameOver)
        ScriptHooks().CheckGameOver();
}

void TQengBaseScripter::CmdActor(const TQenEventScriptLine& line)
{
    const int32_t p2 = line.GetParam(2), p3 = line.GetParam(3), p5 = line.GetParam(5);
    const bool gain = p2 == 0;
    ExecForTargetHeroes(line, [&](TQengPlayerItem& actor) {
        switch (line.Code) {
        case 10410: {
            const int32_t n = ByVariable(line, 3, 4);
            if (gain)
                actor.GainExp(n, p5 != 0);
            else if (p2 == 1)
                actor.LoseExp(n);
            break;
        }
        case 10420: {
            const int32_t n = ByVariable(line, 3, 4);
            if (gain)
                actor.RaiseLevel(n, p5 != 0);
            else if (p2 == 1)
                actor.LowerLevel(n);
            break;
        }
        case 10430: {
            const int32_t n = ByVariable(line, 4, 5);
            if (gain)
                actor.ChangeParameterBonus(p3, n);
            else if (p2 == 1)
                actor.LowerParameterBonus(p3, n);
            break;
        }
        case 10440: {
            const int32_t skill = ByVariable(line, 3, 4);
            if (gain)
                actor.LearnSkill(skill);
            else if (p2 == 1)
                actor.ForgetSkill(skill);
            break;
        }
        case 10450: CmdEquip(actor, line); break;
        case 10460: {
            const int32_t n = ByVariable(line, 3, 4);
            if (gain) {
                if (actor.Hp > 0)
                    actor.GainHp(n);
            } else if (p2 == 1) {
                actor.ApplyHpLoss(n, p5 != 0);
            }
            break;
        }
        case 10470: {
            const int32_t n = ByVariable(line, 3, 4);
            if (gain)
                actor.GainSp(n);
            else if (p2 == 1)
                actor.LoseSp(n);
            break;
        }
        case 10480:
            if (gain)
                actor.AddCondition(p3);
            else if (p2 == 1)
                actor.RemoveCondition(p3);
            break;
        case 10490: actor.RecoverAll(); break;
        case 10500: CmdDamage(actor, line); break;
        case cmClass: actor.ChangeJob(p2, p3, line.GetParam(4), p5, line.GetParam(6) != 0); break;
        case cmBattleCommands: actor.ChangeBattleCommand(p2, p3 != 0); break;
        default: break;
        }
    });
}

void TQengBaseScripter::CmdEquip(TQengPlayerItem& actor, const TQenEventScriptLine& line)
{
    if (line.GetParam(2) == 1) {
        const int32_t slot = line.GetParam(3);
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
    if (slot < 0)
        return;
    if (item.IsWeapon() && actor.TwoWeapons && actor.GetEquipment(0) != 0 && actor.GetEquipment(1) == 0) {
        const TQenItemItem* held = DbItem->FindItem(actor.GetEquipment(0));
        if (!item.IsTwoHandedWeapon() && !(held && held->IsTwoHandedWeapon()))
            slot = 1;
    }
    actor.ChangeEquipment(slot, itemId);
}

void TQengBaseScripter::CmdDamage(TQengPlayerItem& actor, const TQenEventScriptLine& line)
{
    int64_t damage = int64_t{line.GetParam(2)} - int64_t{line.GetParam(3)} * actor.GetDefense() / 400
        - int64_t{line.GetParam(4)} * actor.GetSpirit() / 800;
    damage = std::clamp<int64_t>(damage, 0, INT32_MAX / 2);
    const int32_t variance = line.GetParam(5);
    if (variance > 0) {
        const int64_t d = std::max<int64_t>(1, damage * variance / 10);
        damage += Random(static_cast<int32_t>(std::min<int64_t>(d + 1, INT32_MAX))) - d / 2;
    }
    const auto n = static_cast<int32_t>(std::clamp<int64_t>(damage, 0, INT32_MAX));
    if (line.GetParam(6) != 0)
        GameSystem->SetVariable(line.GetParam(7), n);
    actor.LoseHp(n, true);
}

void TQengBaseScripter::CmdActorLooks(const TQenEventScriptLine& line)
{
    TQengPlayerItem& actor = *GamePlayer->GetActor(line.GetParam(0));
    switch (line.Code) {
    case 10610: actor.SetName(line.Text); break;
    case 10620: actor.SetTitle(line.Text); break;
    case 10630:
        actor.SetCharset(line.Text, line.GetParam(1), line.GetParam(2) != 0);
        if (GameHooks().RefreshPartyGraphic)
            GameHooks().RefreshPartyGraphic();
        break;
    case 10640:
        actor.SetFace(line.Text, line.GetParam(1));
        for (int32_t i = 0; i < GamePartyInfo->MemberCount; ++i)
            if (GamePartyInfo->GetMemberId(i) == actor.ID)
                GamePartyInfo->LoadMemberFace(i);
        break;
    default: break;
    }
}

// --- flow commands ---

void TQengBaseScripter::CmdLoopEnd(TQengScriptData& frame, const TQenEventScriptLine& line)
{
    for (int32_t i = frame.NextLine - 1; i >= 0; --i) {
        const TQenEventScriptLine* l = frame.Commands.GetLine(i);
        if (l->Code == cmLoop && l->Indent == line.Indent) {
            frame.NextLine = i + 1;
            return;
        }
    }
}

void TQengBaseScripter::CmdBreakLoop(TQengScriptData& frame)
{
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
    for (int32_t i = 0; i < frame.Commands.Count(); ++i) {
        const TQenEventScriptLine* l = frame.Commands.GetLine(i);
        if (l->Code == cmLabel && l->GetParam(0) == line.GetParam(0)) {
            frame.NextLine = i + 1;
            return;
        }
    }
}

void TQengBaseScripter::CmdCallEvent(const TQengScriptData& frame, const TQenEventScriptLine& line)
{
    if (Frames.Count() > MaxFrames)
        throw Exception(StackOverflow);
    const int32_t kind = line.GetParam(0);
    if (kind == 0) {
        PushFrame(CommonEventScript(line.GetParam(1)), 0);
        return;
    }
    if (kind != 1 && kind != 2)
        return;
    int32_t eventId = kind == 1 ? line.GetParam(1) : Var(line.GetParam(1));
    const int32_t pageId = kind == 1 ? line.GetParam(2) : Var(line.GetParam(2));
    if (eventId == 10005)
        eventId = frame.EventId;
    if (!CurrentMap)
        throw Exception(msg::Event);
    const TQenEventPageItem* page = CurrentMap->Events->GetItemByID(eventId)->Pages->GetItemByID(pageId);
    PushFrame(page->Lines, eventId);
}

void TQengBaseScripter::CmdWait(const TQenEventScriptLine& line)
{
    if (line.ParamCount() >= 2 && line.GetParam(1) != 0) {
        AnyKeyWait = true;
        if (GameInput)
            GameInput->Update();
        return;
    }
    WaitCounter = static_cast<int32_t>(std::clamp<int64_t>(int64_t{line.GetParam(0)} * 6, 1, INT32_MAX));
}

void TQengBaseScripter::CmdKeyInput(const TQenEventScriptLine& line)
{
    auto p = [&line](int32_t i) { return line.GetParam(i) != 0; };
    KeyVariable = line.GetParam(0);
    DirectionMask = p(2);
    DecisionMask = p(3);
    CancelMask = p(4);
    DigitMask = OperatorMask = ShiftMask = DownMask = LeftMask = RightMask = UpMask = false;
    TimeVariable = 0;
    MeasureTime = false;
    const int32_t n = line.ParamCount();
    if (n >= 11) {
        DigitMask = p(5);
        OperatorMask = p(6);
        TimeVariable = line.GetParam(7);
        MeasureTime = p(8);
        DirectionMask = false;
        ShiftMask = p(9);
        DownMask = p(10);
        LeftMask = p(11);
        RightMask = p(12);
        UpMask = p(13);
    } else if (n == 10) {
        DirectionMask = false;
        ShiftMask = p(5);
        DownMask = p(6);
        LeftMask = p(7);
        RightMask = p(8);
        UpMask = p(9);
    } else if (n >= 6) {
        DigitMask = p(5);
        OperatorMask = p(6);
        TimeVariable = line.GetParam(7);
        MeasureTime = p(8);
    }
    if (n > 5 && DownMask && LeftMask && RightMask && UpMask) {
        DownMask = LeftMask = RightMask = UpMask = false;
        DirectionMask = true;
    }
    if (MeasureTime)
        ElapsedCounter = 0;
    if (p(1)) {
        KeyInputWait = true;
        if (GameInput)
            GameInput->Update();
    } else {
        GameSystem->SetVariable(KeyVariable, PollKey(false));
        Refresh();
    }
}

// --- runners ---

void TQengScripter::RunMapFrame()
{
    const TQengScriptHooks& hooks = ScriptHooks();
    if (hooks.EnemyGaugesEnabled && !hooks.EnemyGaugesEnabled())
        return;
    for (int32_t budget = StepBudget; budget > 0; --budget) {
        if (WaitCounter > 0) {
            --WaitCounter;
            return;
        }
        if (TestPlayMode && platform::Services().Host && platform::Services().Host->IsKeyDown(vk::F10)) {
            if (IsRunning()) {
                if (hooks.AbortPage)
                    hooks.AbortPage();
                EndScript();
            }
            return;
        }
        if (hooks.ShowPooledMessages && hooks.ShowPooledMessages(*this))
            return;
        if (!IsRunning() && hooks.StartPendingEvents)
            hooks.StartPendingEvents(*this);
        if (!IsRunning())
            return;
        if (MessageShown() && !(hooks.MessageClosing && hooks.MessageClosing()))
            return;
        if (hooks.PartyBusy && hooks.PartyBusy())
            return;
        if (MeasureTime)
            ++ElapsedCounter;
        if (!ExecuteNext())
            return;
        if (GameSystem->SceneCode != 0)
            return;
    }
}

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
    for (int32_t budget = StepBudget; budget > 0; --budget) {
        if (!IsRunning())
            return;
        if (WaitCounter > 0) {
            --WaitCounter;
            return;
        }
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
        if (eventId != 0 && ScriptHooks().EventActive && !ScriptHooks().EventActive(eventId))
            return;
        if (GameSystem->SceneCode != 0)
            return;
        if (Frames.Count() == 1 && TopFrame()->NextLine == 0)
            return;
    }
}

void TQengBattleScripter::Clear()
{
    TQengBaseScripter::Clear();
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
        if (ScriptHooks().ShowPooledMessages && ScriptHooks().ShowPooledMessages(*this))
            return;
        if (MessageWait && MessageShown())
            return;
        MessageWait = false;
        if (MeasureTime)
            ++ElapsedCounter;
        if (BattleMonsters && BattleMonsters->CountAlive() == 0)
            return;
        if (!ExecuteNext()) {
            if (ScriptHooks().DisableBattleEvents)
                ScriptHooks().DisableBattleEvents();
            return;
        }
    }
}

namespace {

bool HpPercentWithin(const TQengUnitItem& unit, int32_t low, int32_t high)
{
    const int32_t maxHp = unit.GetMaxHp();
    const int64_t percent = maxHp > 0 ? int64_t{unit.Hp} * 100 / maxHp : 0;
    return percent >= low && percent <= high;
}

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
        const TQengMonsterItem* enemy = BattleMonsters ? BattleMonsters->GetMonster(v[T::EnemyHPIndex]) : nullptr;
        if (!battler || !enemy || !HpPercentWithin(*enemy, v[T::EnemyHPMin], v[T::EnemyHPMax]))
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
        if (!battler || battler != GamePlayer->GetActor(hero) || !ScriptHooks().HeroLastCommand
            || ScriptHooks().HeroLastCommand(hero) != v[T::HeroCommandID])
            return false;
    }
    return true;
}

}  // namespace

void TQengBattleScripter::StartMatchingPage(int32_t troopId, int32_t mode, const TQengUnitItem* battler)
{
    using T = TQenBattleEventTrigger;
    const TQenMonGroupItem& troop = *DbMonGroup->GetItemByID(troopId);
    const int32_t n = std::min(troop.Pages->Count(), PageCount);
    for (int32_t id = 1; id <= n; ++id) {
        const TQenBattleEventPageItem* page = troop.Pages->FindItem(id);
        if (PageRun[static_cast<size_t>(id - 1)] || !page || page->Trigger->Flags == 0)
            continue;
        const uint16_t f = page->Trigger->Flags;
        if (mode == 1 && !(f & (T::trgPartyTurn | T::trgEnemyTurn | T::trgHeroTurn | T::trgHeroCommand)))
            continue;
        if (mode == 2 && !(f & (T::trgSwitchA | T::trgSwitchB | T::trgVariable | T::trgFatigue | T::trgEnemyHP | T::trgHeroHP)))
            continue;
        if (!PageMatches(*page->Trigger, battler))
            continue;
        PushFrame(page->Lines, 0);
        PageRun[static_cast<size_t>(id - 1)] = 1;
        return;
    }
}
