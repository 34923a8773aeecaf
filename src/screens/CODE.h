// CODE: code-module sizing: the entry screens, the list editor, the work file records.
#pragma once

#include <string>

#include "core/code_module.h"
#include "screens/form.h"

namespace zanto {

struct Program;

// The screens' working values: their form's, the kind and the module being
// entered or edited, the record the list editor edits, and its two flags.
struct CodeScreenValues : FormValues {
    float kind = 1;
    CodeModule module;
    float recordNumber = 0;
    bool editMode = false;      // the list editor is running
    bool addingModule = false;  // a module added in the list editor is not stored yet
};

// requestCode 1 new modules, 2 adapted modules, 3 the list editor. moduleCount
// is the first record to write (1, 2) or the records in use (3) and comes back
// as the records in use. Unless actionWord is "QUICK", 1 and 2 show their
// instruction page first.
void enterCodeModules(Program& program, float requestCode, float& moduleCount, const std::string& actionWord);
// The same on working values that the caller keeps.
void enterCodeModules(Program& program, float requestCode, float& moduleCount, const std::string& actionWord,
                      CodeScreenValues& values);

// Before an entry pass that starts a new module list: when the session has
// modules, asks whether they may go. True when there are none or the answer
// is Y.
bool confirmNewModuleList(Program& program);

// The list editor's print-out: the new modules, then the adapted modules of
// records 1 to moduleCount, ended by a form feed.
void printModuleList(Program& program, float moduleCount);

}  // namespace zanto
