// The editor of the fifteen yearly inflation percentages.
#pragma once

namespace zanto {

struct Program;

// Shows the percentages and lets the user change them; ESCAPE stores what the
// fields show and returns.
void editInflation(Program& program);

}  // namespace zanto
