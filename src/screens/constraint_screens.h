// The constraint screens: Remove, the total-schedule prompt and the phase
// tables that force staff, schedules, System Engineering or DT&E.
#pragma once

namespace zanto {

struct Program;

void removeConstraints(Program& program);
void forceTotalSchedule(Program& program);
// Runs the phase screen of state.phaseScreenKind (1 staff, 2 schedule,
// 3 System Engineering, 4 DT&E).
void editPhaseTable(Program& program);

}  // namespace zanto
