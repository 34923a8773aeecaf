// The constraint screens: Remove, the total-schedule prompt and the phase
// tables that force staff, schedules, System Engineering or DT&E.
#pragma once

#include "screens/form.h"

namespace zanto {

struct Program;

// The phase screens' working values: their form's, and whether a phase
// screen is open, which draws every field the highlight leaves bright.
struct PhaseScreenValues : FormValues {
    bool phaseScreenActive = false;
};

void removeConstraints(Program& program);
void forceTotalSchedule(Program& program);
// Runs the phase screen of state.phaseScreenKind (1 staff, 2 schedule,
// 3 System Engineering, 4 DT&E).
void editPhaseTable(Program& program);
// The same on working values that the caller keeps.
void editPhaseTable(Program& program, PhaseScreenValues& values);

// The fields of the phase screen of a kind: one per phase for kinds 1 and 2,
// percentage and months for kinds 3 and 4.
Form phaseTableForm(Program& program, int kind, PhaseScreenValues& values);

}  // namespace zanto
