// The phase distribution display and its printed section.
#pragma once

namespace zanto {

struct Program;

void showPhaseDisplay(Program& program);
void printPhaseSection(Program& program);

}  // namespace zanto
