// Maintenance over fifteen years: effort, staff and cost per year from the
// annual change traffic, the maintenance multipliers and the inflation table.
#pragma once

#include "core/table.h"

namespace zanto {

struct SessionState;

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
