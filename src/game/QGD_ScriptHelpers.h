// Small helpers shared by the interpreter's files: the message window's state, the event
// page refresh, variables, and the parameter patterns many commands share.
#pragma once

#include <algorithm>
#include <cstdint>

#include "data/QD_DataBase.h"
#include "data/QD_Event.h"
#include "data/QD_EventScript.h"
#include "game/QGD_Event.h"
#include "game/QGD_Links.h"
#include "game/QGD_Map.h"
#include "game/QGD_Scripter.h"
#include "game/QGD_System.h"

namespace script {

inline constexpr char StackOverflow[] = "Débordement de pile lors de l'appel d'un évènement.";

inline bool MessageShown()
{
    return MessageLink().IsShown();
}

// Every map event picks its page again.
inline void Refresh()
{
    GameMap->Events->RefreshPages();
}

// The character a subject id names (10005: the map event that owns the frame).
inline TQengCharacter& Subject(int32_t id, const TQengScriptData& frame)
{
    return *GameMap->FindCharacter(id == 10005 ? frame.EventId : id);
}

// The message face is cleared when a script starts or a page ends.
inline void ClearFace()
{
    GameSystem->FaceName.clear();
    GameSystem->LoadFaceGraphic();
}

inline int32_t Var(int32_t id)
{
    return GameSystem->GetVariable(id);
}

// Parameter value when parameter kind is 0, var[value] when it is 1, else 0.
inline int32_t ByVariable(const TQenEventScriptLine& line, int32_t kind, int32_t value)
{
    const int32_t k = line.GetParam(kind);
    return k == 0 ? line.GetParam(value) : k == 1 ? Var(line.GetParam(value)) : 0;
}

inline const TQenEventScriptList& CommonEventScript(int32_t id)
{
    return DbCommonEvent->GetItemByID(id)->Lines;
}

struct TCell {
    int32_t X, Y;
};

// A cell from (pa, pa + 1, pa + 2): the constants when pa is 0, else the variables they name.
inline TCell CellFrom(const TQenEventScriptLine& line, int32_t kind)
{
    const int32_t x = line.GetParam(kind + 1), y = line.GetParam(kind + 2);
    return line.GetParam(kind) == 0 ? TCell{x, y} : TCell{Var(x), Var(y)};
}

// A duration in tenths of a second as frames (six each), never negative.
inline int32_t TenthsToFrames(int32_t tenths)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{tenths} * 6, 0, INT32_MAX));
}

// The music a line names: its text, then fade-in, volume, tempo and balance from param first.
inline TQenMusic LineMusic(const TQenEventScriptLine& line, int32_t first)
{
    TQenMusic music;
    music.Name = line.Text;
    music.Fade = line.GetParam(first);
    music.Volume = line.GetParam(first + 1);
    music.Tempo = line.GetParam(first + 2);
    music.Balance = line.GetParam(first + 3);
    return music;
}

// The sound a line names: its text, then volume, tempo and balance from param first.
inline TQenSound LineSound(const TQenEventScriptLine& line, int32_t first)
{
    TQenSound sound;
    sound.Name = line.Text;
    sound.Volume = line.GetParam(first);
    sound.Tempo = line.GetParam(first + 1);
    sound.Balance = line.GetParam(first + 2);
    return sound;
}

}  // namespace script
