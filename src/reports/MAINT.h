// Maintenance costs over fifteen years: the figures, their display and report.
#pragma once

#include "core/table.h"

namespace zanto {

struct Program;
struct SessionState;

// 2 maintenance display, 3 printed maintenance report; any other request
// returns at once. Request 1, the inflation editor, is an entry screen of its
// own (screens/inflation_editor.h), which the Misc menu runs.
void maintenance(Program& program, float requestCode);

// The fifteen maintenance years as they follow from the session's values as
// they stand (the estimation is not run again).
struct MaintenanceFigures {
    float maintenanceEaf = 0;
    float maintenanceBaseEffort = 0;
    Table<float, 15> yearEffort;
    Table<float, 15> yearStaff;
    Table<float, 15> inflationIndex;
    Table<float, 15> yearRate;
    Table<float, 15> yearCost;
    float totalMaintenanceCost = 0;
};

MaintenanceFigures computeMaintenance(const SessionState& state);

}  // namespace zanto
