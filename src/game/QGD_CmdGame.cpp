// The commands that hand the game to another scene or end it: the inn's question, the
// save menu, the game over and the return to the title.
#include <string>

#include "audio/Melisma.h"
#include "data/QD_DataBase.h"
#include "data/QD_Vocabulary.h"
#include "game/QGD_PartyInfo.h"
#include "game/QGD_ScriptHelpers.h"
#include "graphics/TesselDraw.h"

void TQengBaseScripter::CmdInn(TQengScriptData& frame, const TQenEventScriptLine& line)
{
    TQengMessageLink& message = MessageLink();
    const int32_t price = line.GetParam(1);
    const TQengBranchByte answer = frame.BranchByte(line.Indent);
    if (price == 0) {
        // A free inn asks nothing: the inn gate of the next step rests the party at once.
        message.SetInn(true, 0);
        message.SetChoiceResult(answer);
        answer.Write(0);
        return;
    }
    // A message set the vocabulary lacks shows the price and empty words.
    static const TQenVocabularyInn NoTerms;
    const TQenVocabularyInn* set = DbVocabulary->GetInnTerms(line.GetParam(0));
    const auto& terms = (set ? *set : NoTerms).Terms;
    GameSystem->MessageFromEvent = true;
    message.Open(false);
    // "\$" opens the gold window; byte 1 is the half space.
    message.AddLine("\\$" + terms[TQenVocabularyInn::Greeting1] + '\x01' + std::to_string(price) +
                    DbVocabulary->GetTerm(95) + terms[TQenVocabularyInn::Greeting2]);
    if (!terms[TQenVocabularyInn::Greeting3].empty())
        message.AddLine(terms[TQenVocabularyInn::Greeting3]);
    message.AddChoice((GamePartyInfo->Gold < price ? "\\C[3]" : "\\C[0]") + terms[TQenVocabularyInn::StayChoice]);
    message.AddChoice("\\C[0]" + terms[TQenVocabularyInn::LeaveChoice]);
    message.SetCancelValue(2);
    message.SetInn(true, price);
    MessageWait = true;
    message.SetChoiceResult(answer);
}

void TQengBaseScripter::CmdSaveMenu(TQengScriptData&, const TQenEventScriptLine&)
{
    SaveSceneLink().SetSaveMode(true);
    GameSystem->SceneCode = scSaveFile;
}

void TQengBaseScripter::CmdGameOver(TQengScriptData&, const TQenEventScriptLine&)
{
    GameSystem->PlayBgm(GameSystem->GetGameOverMe(), false);
    if (GameSystem->SceneCode == scBattle)
        BattleLink().FadeOut(3);
    else
        FieldLink().FadeOut(3);
    GameSystem->SceneCode = scGameOver;
}

void TQengBaseScripter::CmdReturnToTitle(TQengScriptData&, const TQenEventScriptLine&)
{
    MelismaStopMusic();
    MelismaStopSounds();
    // The reset unwinds to the display component's idle handler; the main loop then starts
    // again with a game reset.
    if (GameDraw)
        GameDraw->Reset();
    throw ETesselDrawReset();
}
