// Placeholder until this module is built.
#include "reports/phase_display.h"
#include "shell/dialogue.h"
#include "shell/program.h"

namespace zanto {

namespace {
[[maybe_unused]] void notice(Program& program) {
    messageBox(program, 5);
    printAt(program, 8, 14, "This command is not available yet.");
}
}  // namespace

void showPhaseDisplay(Program& program) { notice(program); }
void printPhaseSection(Program&) {}

}  // namespace zanto
