// The commands that show, move and erase the pictures over the map.
#include "game/QGD_Picture.h"
#include "game/QGD_ScriptHelpers.h"

using script::CellFrom;

namespace {

// The picture a line names in p0; null for an id outside 1..50, whose line does nothing.
TQengPictureItem* LinePicture(const TQenEventScriptLine& line)
{
    const int32_t id = line.GetParam(0);
    return id >= 1 && id <= TQengPicture::PictureCount ? &GamePicture->GetPicture(id) : nullptr;
}

}  // namespace

void TQengBaseScripter::CmdShowPicture(TQengScriptData&, const TQenEventScriptLine& line)
{
    TQengPictureItem* picture = LinePicture(line);
    if (!picture)
        return;
    const script::TCell at = CellFrom(line, 1);
    // Lines of older games have no bottom transparency: the top one holds for both halves.
    const int32_t bottom = line.ParamCount() > 15 ? line.GetParam(14) : line.GetParam(6);
    picture->Show(line.Text, at.X, at.Y, line.GetParam(4) != 0, line.GetParam(5), line.GetParam(6), bottom,
                  line.GetParam(7) != 0, line.GetParam(8), line.GetParam(9), line.GetParam(10), line.GetParam(11),
                  line.GetParam(12), line.GetParam(13));
}

void TQengBaseScripter::CmdMovePicture(TQengScriptData&, const TQenEventScriptLine& line)
{
    TQengPictureItem* picture = LinePicture(line);
    if (!picture)
        return;
    const script::TCell at = CellFrom(line, 1);
    const int32_t bottom = line.ParamCount() > 16 ? line.GetParam(16) : line.GetParam(6);
    const int32_t frames = script::TenthsToFrames(line.GetParam(14));
    picture->Move(at.X, at.Y, line.GetParam(5), line.GetParam(6), bottom, line.GetParam(8), line.GetParam(9),
                  line.GetParam(10), line.GetParam(11), line.GetParam(12), line.GetParam(13), frames);
    WaitIf(line.GetParam(15) != 0, frames);
}

void TQengBaseScripter::CmdErasePicture(TQengScriptData&, const TQenEventScriptLine& line)
{
    if (TQengPictureItem* picture = LinePicture(line))
        picture->Erase();
}
