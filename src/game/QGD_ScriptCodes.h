// The command codes of event scripts, by name. A line's code is a plain int32; these
// convert to it implicitly.
#pragma once

#include <cstdint>

// Command numbers compared with the Code of a script line, so renumbering one changes what
// existing lines run or makes them skipped. A code takes effect through its row in the command
// table, which is ordered by number and not by the groups used here. Lines that continue or divide
// a command start at the command's number plus 10000, such as 22010 for the else of 12010.
enum TQengCommandCode : int32_t {
    // PushFrame and DecodeScript append this code when a list does not end with it, because
    // stepping and indent searches rely on a final end line.
    cmEnd = 0,

    // Messages, choices, number input, waits and key input.
    cmMessage = 10110, cmMessageMore = 20110, cmMessageOptions = 10120, cmFace = 10130,
    // Waits are held up by different means: message commands by a gate in their table row,
    // cmKeyInput by a flag that ExecuteNext checks before it reads a line.
    cmChoices = 10140, cmChoiceCase = 20140, cmNumberInput = 10150, cmWait = 11410,
    cmKeyInput = 11610,

    // Switches, variables, inventory and flow control.
    cmSwitches = 10210, cmVariables = 10220, cmTimer = 10230,
    cmGold = 10310, cmItems = 10320, cmParty = 10330,
    cmBranch = 12010, cmElse = 22010, cmLabel = 12110, cmJump = 12120,
    // The opening line of a loop does nothing when reached; cmLoopEnd and cmBreak have handlers of
    // their own.
    cmLoop = 12210, cmLoopEnd = 22210, cmBreak = 12220,
    cmEndEvent = 12310, cmEraseEvent = 12320, cmCallEvent = 12330,
    cmComment = 12410, cmCommentMore = 22410,

    // Actors.
    cmExperience = 10410, cmLevel = 10420, cmParameters = 10430, cmSkills = 10440,
    cmEquipment = 10450, cmHp = 10460, cmSp = 10470, cmCondition = 10480,
    cmRecoverAll = 10490, cmDamage = 10500, cmClass = 1008, cmBattleCommands = 1009,
    cmActorName = 10610, cmActorTitle = 10620, cmActorCharset = 10630, cmActorFace = 10640,
    cmRepeat = 1007,

    // System settings, map, screen, pictures and audio.
    cmVehicleGraphic = 10650, cmSystemMusic = 10660, cmSystemSounds = 10670,
    cmSystemGraphic = 10680, cmTransitions = 10690,
    cmTransfer = 10810, cmStorePlace = 10820, cmTransferStored = 10830,
    cmToggleVehicle = 10840, cmVehiclePosition = 10850, cmEventPosition = 10860,
    cmSwapEvents = 10870, cmTerrainId = 10910, cmEventId = 10920,
    cmEraseScreen = 11010, cmShowScreen = 11020, cmTint = 11030, cmFlash = 11040,
    cmShake = 11050, cmPan = 11060, cmWeather = 11070,
    cmShowPicture = 11110, cmMovePicture = 11120, cmErasePicture = 11130,
    cmMapAnimation = 11210, cmHeroTransparency = 11310, cmFlashCharacter = 11320,
    cmMoveRoute = 11330, cmWaitMovement = 11340, cmStopMovement = 11350,
    cmPlayMusic = 11510, cmFadeOutMusic = 11520, cmMemoriseMusic = 11530,
    cmPlayMemorisedMusic = 11540, cmPlaySound = 11550, cmMovie = 11560,
    cmChipSet = 11710, cmPanorama = 11720, cmEncounterRate = 11740, cmReplaceTile = 11750,
    cmTeleportTargets = 11810, cmTeleportPermission = 11820, cmEscapeTarget = 11830,
    cmEscapePermission = 11840, cmSavePermission = 11930, cmMenuPermission = 11960,

    // Scene changes and battle-only commands.
    cmBattle = 10710, cmVictory = 20710, cmEscape = 20711, cmDefeat = 20712,
    // The case lines of battles, shops and inns share handlers by position, so 20710, 20720 and
    // 20730 are each a first case.
    cmShop = 10720, cmTraded = 20720, cmNotTraded = 20721,
    cmInn = 10730, cmStay = 20730, cmLeave = 20731, cmNameEntry = 10740,
    cmSaveMenu = 11910, cmMainMenu = 11950, cmGameOver = 12420, cmTitle = 12510,
    cmCallCommon = 1005, cmFlee = 1006,
    cmEnemyHp = 13110, cmEnemySp = 13120, cmEnemyCondition = 13130, cmRevealEnemy = 13150,
    cmBattleBackground = 13210, cmBattleAnimation = 13260,
    cmBattleBranch = 13310, cmBattleElse = 23310, cmEndBattle = 13410,
};
