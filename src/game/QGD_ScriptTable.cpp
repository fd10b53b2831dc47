#include "game/QGD_ScriptTable.h"

#include <algorithm>

#include "game/QGD_ScriptCodes.h"
#include "game/QGD_Scripter.h"

namespace {

constexpr bool SortedByCode(const TQengCommandRow* rows, size_t n)
{
    for (size_t i = 1; i < n; ++i)
        if (rows[i - 1].Code >= rows[i].Code)
            return false;
    return true;
}

}  // namespace

std::span<const TQengCommandRow> CommandRows()
{
    using S = TQengBaseScripter;
    using G = TQengMessageGate;
    constexpr G None = G::None, Msg = G::MessageContinues, Hidden = G::WindowHidden;
    // Sorted by code. A null handler is a command whose part is not built yet.
    static constexpr TQengCommandRow Rows[] = {
        {cmEnd, &S::CmdEndEvent, None},
        {cmCallCommon, nullptr, None},
        {cmFlee, nullptr, None},
        {cmRepeat, &S::CmdRepeat, None},
        {cmClass, &S::CmdClass, None},
        {cmBattleCommands, &S::CmdBattleCommands, None},
        {cmMessage, nullptr, Msg},
        {cmMessageOptions, nullptr, Msg},
        {cmFace, nullptr, Msg},
        {cmChoices, nullptr, Msg},
        {cmNumberInput, nullptr, Msg},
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
        {cmVehicleGraphic, nullptr, None},
        {cmSystemMusic, nullptr, None},
        {cmSystemSounds, nullptr, None},
        {cmSystemGraphic, nullptr, None},
        {cmTransitions, nullptr, None},
        {cmBattle, nullptr, Hidden},
        {cmShop, nullptr, Hidden},
        {cmInn, nullptr, None},
        {cmNameEntry, nullptr, Hidden},
        {cmTransfer, nullptr, Hidden},
        {cmStorePlace, nullptr, None},
        {cmTransferStored, nullptr, Hidden},
        {cmToggleVehicle, nullptr, None},
        {cmVehiclePosition, nullptr, None},
        {cmEventPosition, nullptr, None},
        {cmSwapEvents, nullptr, None},
        {cmTerrainId, nullptr, None},
        {cmEventId, nullptr, None},
        {cmEraseScreen, nullptr, Hidden},
        {cmShowScreen, nullptr, Hidden},
        {cmTint, nullptr, None},
        {cmFlash, nullptr, None},
        {cmShake, nullptr, None},
        {cmPan, nullptr, None},
        {cmWeather, nullptr, None},
        {cmShowPicture, nullptr, Hidden},
        {cmMovePicture, nullptr, Hidden},
        {cmErasePicture, nullptr, Hidden},
        {cmMapAnimation, nullptr, None},
        {cmHeroTransparency, nullptr, None},
        {cmFlashCharacter, nullptr, None},
        {cmMoveRoute, nullptr, None},
        {cmWaitMovement, &S::CmdWaitMovement, None},
        {cmStopMovement, nullptr, None},
        {cmWait, &S::CmdWait, None},
        {cmPlayMusic, nullptr, None},
        {cmFadeOutMusic, nullptr, None},
        {cmMemoriseMusic, nullptr, None},
        {cmPlayMemorisedMusic, nullptr, None},
        {cmPlaySound, nullptr, None},
        {cmMovie, nullptr, Hidden},
        {cmKeyInput, &S::CmdKeyInput, None},
        {cmChipSet, nullptr, None},
        {cmPanorama, nullptr, None},
        {cmEncounterRate, nullptr, None},
        {cmReplaceTile, nullptr, None},
        {cmTeleportTargets, nullptr, None},
        {cmTeleportPermission, nullptr, None},
        {cmEscapeTarget, nullptr, None},
        {cmEscapePermission, nullptr, None},
        {cmSaveMenu, nullptr, Hidden},
        {cmSavePermission, nullptr, None},
        {cmMainMenu, nullptr, Hidden},
        {cmMenuPermission, nullptr, None},
        {cmBranch, &S::CmdBranch, None},
        {cmLabel, &S::CmdNothing, None},
        {cmJump, &S::CmdJumpToLabel, None},
        {cmLoop, &S::CmdNothing, None},
        {cmBreak, &S::CmdBreakLoop, None},
        {cmEndEvent, &S::CmdEndEvent, None},
        {cmEraseEvent, &S::CmdEraseEvent, None},
        {cmCallEvent, &S::CmdCallEvent, None},
        {cmComment, &S::CmdComment, None},
        {cmGameOver, nullptr, Hidden},
        {cmTitle, nullptr, Hidden},
        {cmEnemyHp, nullptr, None},
        {cmEnemySp, nullptr, None},
        {cmEnemyCondition, nullptr, None},
        {cmRevealEnemy, nullptr, None},
        {cmBattleBackground, nullptr, None},
        {cmBattleAnimation, nullptr, None},
        {cmBattleBranch, nullptr, None},
        {cmEndBattle, nullptr, None},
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
    static_assert(SortedByCode(Rows, std::size(Rows)), "command rows out of order");
    return Rows;
}

const TQengCommandRow* FindCommandRow(int32_t code)
{
    static const std::span<const TQengCommandRow> rows = CommandRows();
    const auto row = std::lower_bound(rows.begin(), rows.end(), code,
        [](const TQengCommandRow& r, int32_t c) { return r.Code < c; });
    return row != rows.end() && row->Code == code ? &*row : nullptr;
}

std::vector<int32_t> UnbuiltCommandCodes()
{
    std::vector<int32_t> codes;
    for (const TQengCommandRow& row : CommandRows())
        if (!row.Handler)
            codes.push_back(row.Code);
    return codes;
}
