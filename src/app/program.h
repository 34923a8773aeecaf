// The running program: the session record and the devices it works with.
// Every procedure takes Program&; there are no mutable globals.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "console/clock.h"
#include "console/console.h"
#include "console/keys.h"
#include "console/printer.h"
#include "console/terminal.h"
#include "core/code_module.h"
#include "core/faults.h"
#include "core/session_state.h"
#include "store/work_file.h"

namespace zanto {

struct Program {
    Program(Terminal& terminal, Printer& printer, Clock& clock, std::filesystem::path folder);

    SessionState state;
    Console console;
    Terminal& terminal;
    Printer& printer;
    Clock& clock;
    std::filesystem::path folder;  // the current folder: work file, printer file, data files
    FaultPlan faults;
    WorkFile workFile;
    ModelCounters counters;

    std::filesystem::path pathOf(std::string_view fileName) const { return folder / fileName; }
};

// Shows the screen and waits for one key in the raw form.
std::string readRawKey(Program& program);

// Waits for a key; stores it in keyText (and its scan code in keyScanChar) and
// its name in actionWord, which it also returns.
std::string readKey(Program& program, KeyVariant variant = KeyVariant::Main);

}  // namespace zanto
