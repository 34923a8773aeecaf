// Placeholder until this module is built.
#include "reports/printer_prompts.h"
#include "shell/dialogue.h"
#include "shell/program.h"

namespace zanto {

namespace {
[[maybe_unused]] void notice(Program& program) {
    messageBox(program, 5);
    printAt(program, 8, 14, "This command is not available yet.");
}
}  // namespace

void askSessionName(Program&) {}
bool confirmPrinter(Program&) { return false; }
void printDateAndTime(Program&) {}

}  // namespace zanto
