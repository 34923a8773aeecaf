// MAINT: the maintenance display and its printed report.
#pragma once

#include "model/maintenance.h"

namespace zanto {

struct Program;
struct SessionState;

// The maintenance estimate on the screen or printed, then the notice to
// choose from the menu. Its inflation editor is an entry screen of its own
// (screens/inflation_editor.h), which the Misc menu runs.
enum class MaintenanceOutput { Display, Report };
void maintenance(Program& program, MaintenanceOutput output);

}  // namespace zanto
