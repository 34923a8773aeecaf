// Placeholder until this module is built.
#include "reports/printed_reports.h"
#include "shell/dialogue.h"
#include "shell/program.h"

namespace zanto {

namespace {
[[maybe_unused]] void notice(Program& program) {
    messageBox(program, 5);
    printAt(program, 8, 14, "This command is not available yet.");
}
}  // namespace

void printFullReport(Program& program) { notice(program); }
void printPhaseReport(Program& program) { notice(program); }
void printEnvironmentalFactorsSection(Program&) {}
void printCodeModuleListing(Program&) {}

}  // namespace zanto
