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

// The files this session was loaded from or last saved to, one of each kind:
// saving over one of them needs no question.
struct OwnFiles {
    std::string session;       // .RDF
    std::string factors;       // .RFF
    std::string coefficients;  // .RCF
    // The one of a file name's extension (".RDF", "*.RDF", ".RFF", ".RCF").
    std::string& of(std::string_view extension);
};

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
    OwnFiles ownFiles;
    // The session data file's head as the program started: a session still
    // like it has nothing to rescue.
    std::string untouchedSessionHead;

    std::filesystem::path pathOf(std::string_view fileName) const { return folder / fileName; }
};

// Shows the screen and waits for one key in the raw form.
std::string readRawKey(Program& program);

// Waits for a key; stores it in keyText (and its scan code in keyScanChar) and
// its name in actionWord, which it also returns.
std::string readKey(Program& program, KeyVariant variant = KeyVariant::Main);

}  // namespace zanto
