// Maintenance costs over fifteen years and the inflation table.
#pragma once

namespace zanto {

struct Program;

// 1 inflation editor, 2 maintenance display, 3 printed maintenance report;
// any other request returns at once.
void maintenance(Program& program, float requestCode);

}  // namespace zanto
