// What the session (.RDF), factors (.RFF) and coefficient (.RCF) files hold,
// line by line, and the readers that check a whole file before anything of it
// is used. Nothing here touches the disk or the screen.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/session_state.h"
#include "store/work_file.h"

namespace zanto {

class ItemReader;

// What a reader found: a good file, one of another version, a damaged one
// (it ends early, a number does not read, a value is out of range), or a
// session with a code module whose values no estimate can take, with the
// line where the fault is and what is wrong there.
struct FileCheck {
    enum Outcome {
        Good,
        OtherVersion,  // the first 11 characters of the version differ
        Damaged,
        UnusableModule,  // see usableModuleValues
    };
    Outcome outcome = Good;
    long long line = 0;
    std::string fault;
    std::string module;  // UnusableModule: `module 2 "NAME"`

    bool operator==(Outcome other) const { return outcome == other; }
    // "line 16: the data ends early", "line 25: module 2 "BIG": the total DSI ..."
    std::string reason() const {
        return "line " + std::to_string(line) + ": " + (module.empty() ? "" : module + ": ") + fault;
    }
};

using LineSink = std::function<void(const std::string& line)>;

// The first 11 characters of the version texts agree.
bool sameVersion(std::string_view fileVersion, std::string_view versionText);

// ---- Session data file

// Lines 1 to 23: version, comments, results, flags, factors, coefficients,
// moduleCount.
void writeSessionHead(SessionState& s, const LineSink& sink);
// The line of one code module (its name as the 16 characters of the record).
std::string moduleLine(const CodeModule& module);
// The same line added to the end of `out`.
void appendModuleLine(std::string& out, const CodeModule& module);

// Reads a whole session file. The saved fields go into `staged`, the modules,
// in order from record 1, to `storeModule`. Ratings must be 1 to 7 (the mode 1
// to 4), moduleCount a whole number from 0 to the module lines present, a
// module's kind 0, 1 or 2 and its values within the work file's range; a new
// or adapted module's values must be usable (usableModuleValues), or the file
// is refused as UnusableModule.
// Before the first module line `storeAll(offset, count)`, when given, may
// take all of them at once from the byte of the data where the next item
// would start (loadSavedModuleLines); when it gives false the module lines
// are read item by item, and given to `storeModule` from record 1 on.
FileCheck readSessionFile(ItemReader& in, SessionState& staged,
                          const std::function<void(long long record, const CodeModule&)>& storeModule,
                          const std::function<bool(long long offset, long long count)>& storeAll = {});
// Copies the fields a session file holds.
void takeSessionFields(SessionState& to, SessionState& from);

// ---- Factors file

// Lines 1 to 15; sets the rating of factor 19 (Required Schedule) to 3 just
// before line 7 is written.
void writeFactorsFile(SessionState& s, const LineSink& sink);
FileCheck readFactorsFile(ItemReader& in, SessionState& staged);
void takeFactorsFields(SessionState& to, SessionState& from);

// ---- Coefficient file

void writeCoefficientsFile(SessionState& s, const LineSink& sink);
FileCheck readCoefficientsFile(ItemReader& in, SessionState& staged);
void takeCoefficientsFields(SessionState& to, SessionState& from);

}  // namespace zanto
