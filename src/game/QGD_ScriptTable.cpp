/*
 * Turns the number on a script line into the member function that runs it and the message window
 * condition it has to meet first. The rows live in one constant array whose order is checked
 * during the build, and the lookup depends on that order because it is a binary search. The
 * interpreter looks up a row for the line it is about to run, tests the gate, and then calls the
 * handler through the member pointer. A code without a row yields null, which the interpreter
 * takes as a line to step over.
 */
#include "game/QGD_ScriptTable.h"

#include <algorithm>

#include "game/QGD_ScriptCodes.h"
#include "game/QGD_Scripter.h"

namespace {

// Requires strictly rising codes, so a duplicate fails as well as a misplaced row: 1008 followed
// by 1007 or by another 1008 gives false. It is constexpr so that the static_assert below can call
// it.
constexpr bool SortedByCode(const TQengCommandRow* rows, size_t n)
{
    // Starts at the second row because each pass looks back one; with no rows or a single row the
    // loop does nothing and the table counts as sorted.
    for (size_t i = 1; i < n; ++i)
        if (rows[i - 1].Code >= rows[i].Code)
            return false;
    return true;
}

}  // namespace

// The span refers to a static array, so it stays valid for the whole run and callers can keep it
// without copying the rows.
std::span<const TQengCommandRow> CommandRows()
{
    using S = TQengBaseScripter;
    using G = TQengMessageGate;
    // Short names keep a row on one line. The interpreter tests the gate before it moves past the
    // line, so a held command is tried again on a later step and is not lost.
    constexpr G None = G::None, Msg = G::MessageContinues, Hidden = G::WindowHidden;
    // Sorted by code. A null handler is a command whose part is not built yet.
    static constexpr TQengCommandRow Rows[] = {
        {cmEnd, &S::CmdEndEvent, None},
        {cmCallCommon, &S::CmdCallCommon, None},
        {cmFlee, &S::CmdFlee, None},
        {cmRepeat, &S::CmdRepeat, None},
        {cmClass, &S::CmdClass, None},
        {cmBattleCommands, &S::CmdBattleCommands, None},
        {cmMessage, &S::CmdMessage, Msg},
        {cmMessageOptions, &S::CmdMessageOptions, Msg},
        {cmFace, &S::CmdFace, Msg},
        {cmChoices, &S::CmdChoices, Msg},
        {cmNumberInput, &S::CmdNumberInput, Msg},
        {cmSwitches, &S::CmdSwitches, None},
        {cmVariables, &S::CmdVariables, None},
        {cmTimer, &S::CmdTimer, None},
        {cmGold, &S::CmdGold, None},
        {cmItems, &S::CmdItems, None},
        {cmParty, &S::CmdPartyMember, None},
        {cmExperience, &S::CmdExperience, None},
        {cmLevel, &S::CmdLevel, None},
        {cmParameters, &S::CmdParameters, None},
        {cmSkills, &S::CmdSkills, None},
        {cmEquipment, &S::CmdEquipment, None},
        {cmHp, &S::CmdHp, None},
        {cmSp, &S::CmdSp, None},
        {cmCondition, &S::CmdCondition, None},
        {cmRecoverAll, &S::CmdRecoverAll, None},
        {cmDamage, &S::CmdDamage, None},
        {cmActorName, &S::CmdActorName, None},
        {cmActorTitle, &S::CmdActorTitle, None},
        {cmActorCharset, &S::CmdActorCharset, None},
        {cmActorFace, &S::CmdActorFace, None},
        {cmVehicleGraphic, &S::CmdVehicleGraphic, None},
        {cmSystemMusic, &S::CmdSystemMusic, None},
        {cmSystemSounds, &S::CmdSystemSounds, None},
        {cmSystemGraphic, &S::CmdSystemGraphic, None},
        {cmTransitions, &S::CmdTransitions, None},
        {cmBattle, &S::CmdBattle, Hidden},
        {cmShop, &S::CmdShop, Hidden},
        {cmInn, &S::CmdInn, None},
        {cmNameEntry, &S::CmdNameEntry, Hidden},
        {cmTransfer, &S::CmdTransfer, Hidden},
        {cmStorePlace, &S::CmdStorePlace, None},
        {cmTransferStored, &S::CmdTransferStored, Hidden},
        {cmToggleVehicle, &S::CmdToggleVehicle, None},
        {cmVehiclePosition, &S::CmdVehiclePosition, None},
        {cmEventPosition, &S::CmdEventPosition, None},
        {cmSwapEvents, &S::CmdSwapEvents, None},
        {cmTerrainId, &S::CmdTerrainId, None},
        {cmEventId, &S::CmdEventId, None},
        {cmEraseScreen, &S::CmdEraseScreen, Hidden},
        {cmShowScreen, &S::CmdShowScreen, Hidden},
        {cmTint, &S::CmdTint, None},
        {cmFlash, &S::CmdFlash, None},
        {cmShake, &S::CmdShake, None},
        {cmPan, &S::CmdPan, None},
        {cmWeather, &S::CmdWeather, None},
        {cmShowPicture, &S::CmdShowPicture, Hidden},
        {cmMovePicture, &S::CmdMovePicture, Hidden},
        {cmErasePicture, &S::CmdErasePicture, Hidden},
        {cmMapAnimation, &S::CmdMapAnimation, None},
        {cmHeroTransparency, &S::CmdHeroTransparency, None},
        {cmFlashCharacter, &S::CmdFlashCharacter, None},
        {cmMoveRoute, &S::CmdMoveRoute, None},
        {cmWaitMovement, &S::CmdWaitMovement, None},
        {cmStopMovement, &S::CmdStopMovement, None},
        {cmWait, &S::CmdWait, None},
        {cmPlayMusic, &S::CmdPlayMusic, None},
        {cmFadeOutMusic, &S::CmdFadeOutMusic, None},
        {cmMemoriseMusic, &S::CmdMemoriseMusic, None},
        {cmPlayMemorisedMusic, &S::CmdPlayMemorisedMusic, None},
        {cmPlaySound, &S::CmdPlaySound, None},
        {cmMovie, &S::CmdMovie, Hidden},
        {cmKeyInput, &S::CmdKeyInput, None},
        {cmChipSet, &S::CmdChipSet, None},
        {cmPanorama, &S::CmdPanorama, None},
        {cmEncounterRate, &S::CmdEncounterRate, None},
        {cmReplaceTile, &S::CmdReplaceTile, None},
        {cmTeleportTargets, &S::CmdTeleportTargets, None},
        {cmTeleportPermission, &S::CmdTeleportPermission, None},
        {cmEscapeTarget, &S::CmdEscapeTarget, None},
        {cmEscapePermission, &S::CmdEscapePermission, None},
        {cmSaveMenu, &S::CmdSaveMenu, Hidden},
        {cmSavePermission, &S::CmdSavePermission, None},
        {cmMainMenu, &S::CmdMainMenu, Hidden},
        {cmMenuPermission, &S::CmdMenuPermission, None},
        {cmBranch, &S::CmdBranch, None},
        {cmLabel, &S::CmdNothing, None},
        {cmJump, &S::CmdJumpToLabel, None},
        {cmLoop, &S::CmdNothing, None},
        {cmBreak, &S::CmdBreakLoop, None},
        {cmEndEvent, &S::CmdEndEvent, None},
        {cmEraseEvent, &S::CmdEraseEvent, None},
        {cmCallEvent, &S::CmdCallEvent, None},
        {cmComment, &S::CmdComment, None},
        {cmGameOver, &S::CmdGameOver, Hidden},
        {cmTitle, &S::CmdReturnToTitle, Hidden},
        {cmEnemyHp, &S::CmdEnemyHp, None},
        {cmEnemySp, &S::CmdEnemySp, None},
        {cmEnemyCondition, &S::CmdEnemyCondition, None},
        {cmRevealEnemy, &S::CmdRevealEnemy, None},
        {cmBattleBackground, &S::CmdBattleBackground, None},
        {cmBattleAnimation, &S::CmdBattleAnimation, None},
        {cmBattleBranch, &S::CmdBattleBranch, None},
        {cmEndBattle, &S::CmdEndBattle, None},
        {cmMessageMore, &S::CmdNothing, None},
        {cmChoiceCase, &S::CmdChoiceCase, None},
        {cmVictory, &S::CmdFirstCase, None},
        {cmEscape, &S::CmdSecondCase, None},
        {cmDefeat, &S::CmdThirdCase, None},
        {cmTraded, &S::CmdFirstCase, None},
        {cmNotTraded, &S::CmdSecondCase, None},
        {cmStay, &S::CmdFirstCase, None},
        {cmLeave, &S::CmdSecondCase, None},
        {cmElse, &S::CmdSecondCase, None},
        {cmLoopEnd, &S::CmdLoopEnd, None},
        {cmCommentMore, &S::CmdNothing, None},
        {cmBattleElse, &S::CmdSecondCase, None},
    };
    // A row put in the wrong place stops the build here; otherwise the binary search could miss
    // codes that are in the table, and their lines would be skipped silently.
    static_assert(SortedByCode(Rows, std::size(Rows)), "command rows out of order");
    return Rows;
}

// Runs once for each line the interpreter is about to execute, which is why it searches by halves
// and does not scan the rows.
const TQengCommandRow* FindCommandRow(int32_t code)
{
    // Initialised on the first call and reused afterwards; the rows themselves are constant.
    static const std::span<const TQengCommandRow> rows = CommandRows();
    // Finds the first row whose code is not below the wanted one. For 10115 that is the row of
    // 10120, so a hit still has to be compared for equality.
    const auto row = std::lower_bound(rows.begin(), rows.end(), code,
        [](const TQengCommandRow& r, int32_t c) { return r.Code < c; });
    // The end test has to come first: a code above 23310, the last row, gives the end position,
    // which must not be dereferenced.
    return row != rows.end() && row->Code == code ? &*row : nullptr;
}

// Follows the table's order, so the result needs no sorting. Rows that deliberately do nothing,
// such as labels, still have a handler and are not listed; with a handler in every row the result
// is empty.
std::vector<int32_t> UnbuiltCommandCodes()
{
    std::vector<int32_t> codes;
    for (const TQengCommandRow& row : CommandRows())
        if (!row.Handler)
            codes.push_back(row.Code);
    return codes;
}
