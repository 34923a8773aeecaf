// MAINT: the maintenance display and its printed report.
#pragma once

#include "model/maintenance.h"

namespace zanto {

struct Program;
struct SessionState;

// 2 maintenance display, 3 printed maintenance report; any other request
// returns at once. Request 1, the inflation editor, is an entry screen of its
// own (screens/inflation_editor.h), which the Misc menu runs.
void maintenance(Program& program, float requestCode);


}  // namespace zanto
