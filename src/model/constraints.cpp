// Placeholder until this module is built.
#include "model/constraints.h"
#include "shell/dialogue.h"
#include "shell/program.h"

namespace zanto {

namespace {
[[maybe_unused]] void notice(Program& program) {
    messageBox(program, 5);
    printAt(program, 8, 14, "This command is not available yet.");
}
}  // namespace

void removeConstraints(Program& program) { notice(program); }
void forceTotalSchedule(Program& program) { notice(program); }
void editPhaseTable(Program& program) { notice(program); }
void rateScheduleConstraint(Program&) {}

}  // namespace zanto
