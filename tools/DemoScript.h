// Event scripts for the demo game, written line by line with the nesting kept by the
// writer: In() opens the block of a branch or a case, Out() closes it.
#pragma once

#include <initializer_list>
#include <string>

#include "data/QD_EventScript.h"
#include "game/QGD_ScriptCodes.h"

// The switches, variables, items, skills and troops that the maps and the database share.
namespace demo {
enum : int32_t { swPromised = 1, swChestOpened = 2, swClock = 3, swGreeted = 4, swTent = 5, swGuardianBeaten = 6 };
enum : int32_t { varMap = 2, varX = 3, varY = 4 };
enum : int32_t {
    itPotion = 1, itEther = 2, itSword = 3, itBuckler = 4, itTunic = 5, itCap = 6, itRing = 7, itTent = 8,
    itReturnScroll = 9
};
enum : int32_t { skHeal = 1, skFire = 2, skReturn = 3 };
enum : int32_t { trSlimeAndBat = 1, trTwoSlimes = 2 };
enum : int32_t { mapMeadow = 1, mapHall = 2, mapShrine = 3, mapThicket = 4 };
// Faces of the sheet "Faces", by cell.
enum : int32_t { faceAria = 0, faceBram = 1, faceMira = 2, faceTomas = 3, faceSeer = 4, faceKeeper = 5 };
}  // namespace demo

class TDemoScript {
public:
    // Empties the list; the end line is added by End().
    explicit TDemoScript(TQenEventScriptList& lines) : Lines(lines) { Lines.Clear(); }

    TDemoScript& Add(int32_t code, std::initializer_list<int32_t> params = {})
    {
        Lines.AddLine(code, Indent, {}, params);
        return *this;
    }
    TDemoScript& Text(int32_t code, std::string text, std::initializer_list<int32_t> params = {})
    {
        Lines.AddLine(code, Indent, std::move(text), params);
        return *this;
    }
    // A message of up to four lines, the first on its own line and the rest as continuations.
    TDemoScript& Say(std::initializer_list<const char*> lines)
    {
        bool first = true;
        for (const char* line : lines) {
            Text(first ? cmMessage : cmMessageMore, line);
            first = false;
        }
        return *this;
    }
    TDemoScript& Face(const std::string& sheet, int32_t cell) { return Text(cmFace, sheet, {cell, 0, 0}); }
    TDemoScript& NoFace() { return Text(cmFace, {}, {0, 0, 0}); }
    TDemoScript& Switch(int32_t id, bool on) { return Add(cmSwitches, {0, id, id, on ? 0 : 1}); }
    TDemoScript& In()
    {
        ++Indent;
        return *this;
    }
    TDemoScript& Out()
    {
        --Indent;
        return *this;
    }
    void End() { Lines.AddLine(cmEnd, 0); }

private:
    TQenEventScriptList& Lines;
    int32_t Indent = 0;
};
