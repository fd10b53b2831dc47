// The commands of music, sound effects and movies.
#include "audio/Melisma.h"
#include "data/Folders.h"
#include "game/QGD_ScriptHelpers.h"
#include "graphics/MultiInput.h"
#include "graphics/TesselDraw.h"

namespace {

// The wave output comes back after a movie, with the interface sounds loaded again.
void ReopenWave()
{
    MelismaOpenWave();
    GameSystem->PreloadInterfaceSounds();
}

}  // namespace

void TQengBaseScripter::CmdPlayMusic(TQengScriptData&, const TQenEventScriptLine& line)
{
    GameSystem->PlayBgm(script::LineMusic(line, 0), false);
}

void TQengBaseScripter::CmdFadeOutMusic(TQengScriptData&, const TQenEventScriptLine& line)
{
    GameSystem->FadeOutBgm(line.GetParam(0));
}

void TQengBaseScripter::CmdMemoriseMusic(TQengScriptData&, const TQenEventScriptLine&)
{
    GameSystem->MemorisedMusic.Assign(GameSystem->CurrentMusic);
}

void TQengBaseScripter::CmdPlayMemorisedMusic(TQengScriptData&, const TQenEventScriptLine&)
{
    GameSystem->MemorisedMusic.Fade = 0;
    GameSystem->PlayBgm(GameSystem->MemorisedMusic, false);
}

void TQengBaseScripter::CmdPlaySound(TQengScriptData&, const TQenEventScriptLine& line)
{
    if (line.Text == "(OFF)")
        MelismaStopSounds();
    else
        GameSystem->PlaySound(script::LineSound(line, 0));
}

void TQengBaseScripter::CmdMovie(TQengScriptData&, const TQenEventScriptLine& line)
{
    // Wave music would go on under the movie with the wave output closed: it stops at once.
    if (IsRiffFile(TQengSystem::GetMusicFilePath(GameSystem->CurrentMusic.Name)))
        GameSystem->FadeOutBgm(0);
    MelismaCloseWave();
    const script::TCell at = script::CellFrom(line, 0);
    try {
        if (GameDraw)
            GameDraw->PlayMovie(FindResourceFile(line.Text, "Movie", MovieExtensions), at.X, at.Y, line.GetParam(3),
                                line.GetParam(4));
        if (GameInput)
            GameInput->Update();
    } catch (...) {
        // A movie that cannot play still leaves the sound as it found it; the error goes on
        // to the error handler.
        ReopenWave();
        throw;
    }
    ReopenWave();
    GameSystem->CurrentMusic.Fade = 0;
    TQenMusic music;
    music.Assign(GameSystem->CurrentMusic);
    GameSystem->PlayBgm(music, false);
}
