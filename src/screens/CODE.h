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

// Which pass of code-module entry runs.
enum class CodeEntry {
    NewModules,      // a new list: the work file is made anew
    AdaptedModules,  // adapted modules after the ones in use
    ListEditor,      // Sloc > Edit Or Add
};
// Whether a pass of new or adapted modules shows its instruction page first
// (Begin does; the Sloc menu's passes do not).
enum class Instructions { Show, Skip };

// moduleCount is the first record to write (new and adapted modules) or the
// records in use (the list editor) and comes back as the records in use.
void enterCodeModules(Program& program, CodeEntry entry, float& moduleCount, Instructions instructions);
// The same on working values that the caller keeps.
void enterCodeModules(Program& program, CodeEntry entry, float& moduleCount, Instructions instructions,
                      CodeScreenValues& values);

// Before an entry pass that starts a new module list: when the session has
// modules, asks whether they may go. True when there are none or the answer
// is Y.
bool confirmNewModuleList(Program& program);

// The list editor's print-out: the new modules, then the adapted modules of
// records 1 to moduleCount, ended by a form feed.
void printModuleList(Program& program, float moduleCount);

}  // namespace zanto
