// The environmental factors screen.
#pragma once

namespace zanto {

struct Program;

// Runs until F2 (commit) or ESCAPE (discard); returns with the screen cleared.
void editEnvironmentalFactors(Program& program);

}  // namespace zanto
