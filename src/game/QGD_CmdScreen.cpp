// The commands of the screen: erasing and showing it, tint, flash, shake and weather, a
// battle animation on the map, and the characters' visibility, flashes and move routes.
#include <vector>

#include "data/QD_Animation.h"
#include "game/QGD_Party.h"
#include "game/QGD_Screen.h"
#include "game/QGD_ScriptHelpers.h"
#include "graphics/TesselBoard.h"
#include "graphics/TesselDraw.h"

using script::TenthsToFrames;

namespace {

// Erased: the screen board is at brightness 0.
bool ScreenErased()
{
    // Without a draw component or board the screen counts as not erased, so an erase still goes
    // through.
    return GameDraw && GameDraw->Board && GameDraw->Board->Brightness <= 0;
}

}  // namespace

// Commands that start a timed effect call this after starting it. With set false, WaitCounter
// keeps its value and the script goes on while the effect runs.
void TQengBaseScripter::WaitIf(bool set, int32_t frames)
{
    // An effect of 0 frames still waits for a count of 1.
    if (set)
        WaitCounter = std::max(1, frames);
}

void TQengBaseScripter::CmdEraseScreen(TQengScriptData&, const TQenEventScriptLine& line)
{
    // -1 selects the transition the system holds for teleports; other values are passed on as they
    // are.
    const int32_t type = line.GetParam(0) == -1 ? GameSystem->GetTeleportEraseTransition() : line.GetParam(0);
    MessageLink().Close();
    // A screen already at brightness 0 is not erased a second time, but the message window has
    // been closed by then all the same.
    if (!ScreenErased())
        FieldLink().EraseScreen(type);
}

void TQengBaseScripter::CmdShowScreen(TQengScriptData&, const TQenEventScriptLine& line)
{
    const int32_t type = line.GetParam(0) == -1 ? GameSystem->GetTeleportShowTransition() : line.GetParam(0);
    MessageLink().Close();
    FieldLink().ShowScreen(type);
}

void TQengBaseScripter::CmdTint(TQengScriptData&, const TQenEventScriptLine& line)
{
    const int32_t frames = TenthsToFrames(line.GetParam(4));
    GameScreen->TintScreen(line.GetParam(0), line.GetParam(1), line.GetParam(2), line.GetParam(3), frames);
    WaitIf(line.GetParam(5) != 0, frames);
}

// p6 chooses between a single flash (0), a repeating one (1) and stopping it (2). Only the single
// flash looks at the wait flag p5.
void TQengBaseScripter::CmdFlash(TQengScriptData&, const TQenEventScriptLine& line)
{
    const int32_t frames = TenthsToFrames(line.GetParam(4));
    switch (line.GetParam(6)) {
    case 0:
        GameScreen->FlashScreen(line.GetParam(0), line.GetParam(1), line.GetParam(2), line.GetParam(3), frames, 0);
        WaitIf(line.GetParam(5) != 0, frames);
        break;
    case 1:
        // Repeats until stopped, so it is never waited for.
        GameScreen->FlashScreen(line.GetParam(0), line.GetParam(1), line.GetParam(2), line.GetParam(3), frames, 1);
        break;
    case 2: GameScreen->StopFlash(); break;
    default: break;
    }
}

void TQengBaseScripter::CmdShake(TQengScriptData&, const TQenEventScriptLine& line)
{
    const int32_t frames = TenthsToFrames(line.GetParam(2));
    switch (line.GetParam(4)) {
    case 0:
        GameScreen->ShakeScreen(line.GetParam(0), line.GetParam(1), frames, 0);
        WaitIf(line.GetParam(3) != 0, frames);
        break;
    // The continuous shake gets a fixed length of 65535 instead of p2, and the wait flag p3 is
    // ignored, so the script isn't held up for that long.
    case 1: GameScreen->ShakeScreen(line.GetParam(0), line.GetParam(1), 65535, 1); break;
    case 2: GameScreen->StopShake(); break;
    default: break;
    }
}

// Locking (0) and releasing (1) the camera return at once, as they have no duration to wait for;
// only the two scrolls reach the wait test below.
void TQengBaseScripter::CmdPan(TQengScriptData&, const TQenEventScriptLine& line)
{
    switch (line.GetParam(0)) {
    case 0: GameParty->CameraFollows = false; return;
    case 1: GameParty->CameraFollows = true; return;
    case 2: GameParty->ScrollScreen(line.GetParam(1), line.GetParam(2), line.GetParam(3)); break;
    case 3: GameParty->ReturnScroll(line.GetParam(3)); break;
    default: return;
    }
    // The scroll has to be started first, because the wait is read back from the party's remaining
    // scroll frames rather than worked out from the line.
    if (line.GetParam(4) != 0)
        WaitCounter = GameParty->GetScrollFramesLeft();
}

void TQengBaseScripter::CmdWeather(TQengScriptData&, const TQenEventScriptLine& line)
{
    GameScreen->SetWeather(line.GetParam(0), line.GetParam(1));
}

void TQengBaseScripter::CmdMapAnimation(TQengScriptData& frame, const TQenEventScriptLine& line)
{
    const int32_t id = line.GetParam(0);
    // 10005 stands for the event this frame runs for; other ids are passed on unchanged.
    const int32_t target = line.GetParam(1) == 10005 ? frame.EventId : line.GetParam(1);
    GameScreen->ShowAnimation(id, false, target, line.GetParam(3) != 0);
    // The wait is two counts per animation frame: 15 frames give 30.
    if (line.GetParam(2) != 0)
        WaitCounter = 2 * DbAnimation->GetItemByID(id)->FrameCount();
}

void TQengBaseScripter::CmdHeroTransparency(TQengScriptData&, const TQenEventScriptLine& line)
{
    // The parameter is inverted: 0 hides the party, other values show it.
    GameParty->SetHidden(line.GetParam(0) == 0);
}

void TQengBaseScripter::CmdFlashCharacter(TQengScriptData& frame, const TQenEventScriptLine& line)
{
    const int32_t frames = TenthsToFrames(line.GetParam(5));
    script::Subject(line.GetParam(0), frame)
        .Flash(line.GetParam(1), line.GetParam(2), line.GetParam(3), line.GetParam(4), frames);
    WaitIf(line.GetParam(6) != 0, frames);
}

void TQengBaseScripter::CmdMoveRoute(TQengScriptData& frame, const TQenEventScriptLine& line)
{
    // Subjects 10002 to 10004 are the vehicles 0 to 2, so 10003 asks whether the party is aboard
    // vehicle 1.
    const int32_t subject = line.GetParam(0);
    // A route for the vehicle the party is aboard moves the party.
    const bool aboard = subject >= 10002 && subject <= 10004 && GameParty->IsAboard(subject - 10002);
    TQengCharacter& c = aboard ? *GameParty : script::Subject(subject, frame);
    // The route is stored one byte per parameter from p4 on: a line of 7 parameters gives 3 bytes,
    // one of 4 or fewer an empty route. The cast keeps only the low 8 bits of each.
    std::vector<uint8_t> bytes;
    for (int32_t i = 4; i < line.ParamCount(); ++i)
        bytes.push_back(static_cast<uint8_t>(line.GetParam(i)));
    c.SetMoveRoute(bytes.data(), bytes.size(), line.GetParam(1), line.GetParam(2) != 0, line.GetParam(3) != 0);
}

void TQengBaseScripter::CmdStopMovement(TQengScriptData&, const TQenEventScriptLine&)
{
    // Character slots can be null and are skipped.
    for (int32_t i = 0; i < GameMap->GetCharacterCount(); ++i)
        if (TQengCharacter* c = GameMap->GetCharacter(i))
            c->EndMoveRoute();
}
