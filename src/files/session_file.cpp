// Placeholder until this module is built.
#include "files/session_file.h"
#include "shell/dialogue.h"
#include "shell/program.h"

namespace zanto {

namespace {
[[maybe_unused]] void notice(Program& program) {
    messageBox(program, 5);
    printAt(program, 8, 14, "This command is not available yet.");
}
}  // namespace

void saveSessionFile(Program& program) { notice(program); }
void loadSessionFile(Program& program) { notice(program); program.state.fileResult = -1; }

}  // namespace zanto
