// Schedule and staffing constraints and the phase tables that take them.
#pragma once

namespace zanto {

struct Program;

void removeConstraints(Program& program);
void forceTotalSchedule(Program& program);
// Runs the phase screen of state.phaseScreenKind (1 staff, 2 schedule,
// 3 System Engineering, 4 DT&E).
void editPhaseTable(Program& program);
void rateScheduleConstraint(Program& program);

}  // namespace zanto
