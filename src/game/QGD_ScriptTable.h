// The interpreter's command table: one row per command code, with its handler and the
// message-window gate a step of it must pass first.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class TQengBaseScripter;
class TQengScriptData;
class TQenEventScriptLine;

enum class TQengMessageGate : uint8_t {
    None,              // always runs
    MessageContinues,  // waits while a message is shown, unless it closes and continues
    WindowHidden,      // waits while the message window is shown in any state
};

using TQengCommandHandler = void (TQengBaseScripter::*)(TQengScriptData& frame, const TQenEventScriptLine& line);

struct TQengCommandRow {
    int32_t Code;
    // Null for a command of a part not built yet: reaching it raises ENotBuilt.
    TQengCommandHandler Handler;
    TQengMessageGate Gate;
};

// Every row, sorted by code.
std::span<const TQengCommandRow> CommandRows();
// The row of a code, or null for a code no command has (such a line is skipped).
const TQengCommandRow* FindCommandRow(int32_t code);
// The codes whose part is not built yet, ascending.
std::vector<int32_t> UnbuiltCommandCodes();
