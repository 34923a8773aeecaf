// The activity distribution: computation, display and printed section.
#pragma once

namespace zanto {

struct Program;
struct SessionState;

void computeActivityDistribution(SessionState& state);
void showActivityDisplay(Program& program);
void printActivitySection(Program& program);

}  // namespace zanto
