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
// The phase screens: staff or schedule of each phase, or the System
// Engineering or DT&E phase.
enum class PhaseScreen { Staff = 1, Schedule = 2, SystemEngineering = 3, Dte = 4 };
void editPhaseTable(Program& program, PhaseScreen screen);
// The same on working values that the caller keeps.
void editPhaseTable(Program& program, PhaseScreen screen, PhaseScreenValues& values);

// The fields of a phase screen: one per phase for staff and schedule,
// percentage and months for System Engineering and DT&E.
Form phaseTableForm(Program& program, PhaseScreen screen, PhaseScreenValues& values);

}  // namespace zanto
