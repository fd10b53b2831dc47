// Event scripts for the interpreter tests, built line by line as the editor writes them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/QD_EventScript.h"
#include "game/QGD_ScriptCodes.h"

// One line: code, indent, parameters (and a text).
struct L {
    int32_t Code;
    int32_t Indent;
    std::vector<int32_t> Params;
    std::string Text = {};
};

// The lines, then the list's closing line of code 0.
inline TQenEventScriptList Script(std::initializer_list<L> lines)
{
    TQenEventScriptList list;
    for (const L& l : lines) {
        TQenEventScriptLine& line = list.AddLine(l.Code, l.Indent, l.Text);
        line.SetParamCount(static_cast<int32_t>(l.Params.size()));
        for (size_t i = 0; i < l.Params.size(); ++i)
            line.SetParam(static_cast<int32_t>(i), l.Params[i]);
    }
    list.AddLine(0);
    return list;
}
