// Placeholder until this module is built.
#include "model/estimate.h"
#include "shell/dialogue.h"
#include "shell/program.h"

namespace zanto {

namespace {
[[maybe_unused]] void notice(Program& program) {
    messageBox(program, 5);
    printAt(program, 8, 14, "This command is not available yet.");
}
}  // namespace

void computeEstimate(Program& program) { program.console.clearScreen(); program.state.recalcNeeded = kFalse; }
void sumCodeModules(Program&) {}
void computeEaf(SessionState& s) { s.eaf = 1; for (int i = 1; i <= 20; ++i) s.eaf *= s.factorValue(i); }
float effortEquation(const SessionState&, float) { return 0; }
float scheduleEquation(const SessionState&, float) { return 0; }
void recomputeIfNeeded(Program& program) { if (isSet(program.state.recalcNeeded)) computeEstimate(program); }

}  // namespace zanto
