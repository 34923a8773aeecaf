// The running program: the session record, the dialogue and the devices it
// works with. Every procedure takes Program&; there are no mutable globals.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "text/clock.h"
#include "terminal/console.h"
#include "terminal/keys.h"
#include "text/printer.h"
#include "terminal/terminal.h"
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

// The dialogue with the user: the last key read, the last single-key answer
// and where the menu bar stands.
struct Dialogue {
    Key key = Key::Off;
    std::string rawKey;     // the last key as the keyboard gave it
    std::string answerKey;  // the last answer of askKey, upper-cased
    int menuIndex = 8;      // the title highlighted on the menu bar (8 is Begin)
    int menuItem = 1;       // the item highlighted in its menu
};

struct Program {
    Program(Terminal& terminal, Printer& printer, Clock& clock, std::filesystem::path folder);

    SessionState state;
    Dialogue dialogue;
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

// Waits for a key; stores it in the dialogue, raw and decoded, and returns it.
Key readKey(Program& program, KeyVariant variant = KeyVariant::Main);

}  // namespace zanto
