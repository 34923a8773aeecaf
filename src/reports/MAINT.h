// MAINT: the maintenance display, its printed report and the inflation table.
#pragma once

#include "model/maintenance.h"

namespace zanto {

struct Program;
struct SessionState;

// 1 inflation editor, 2 maintenance display, 3 printed maintenance report;
// any other request returns at once.
void maintenance(Program& program, float requestCode);


}  // namespace zanto
