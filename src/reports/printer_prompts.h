// The session-name prompt and the printer warning that come before printing,
// and the console's output for the printed sections.
#pragma once

#include "sections/sections.h"

namespace zanto {

struct Program;

void askSessionName(Program& program);
// True for F2 (go on), false for ESCAPE (cancel).
bool confirmPrinter(Program& program);
// The printer and clock of the program, with the recovery around each block
// of output and the progress line on row 8 of the frame.
SectionOutput consoleSectionOutput(Program& program);

}  // namespace zanto
