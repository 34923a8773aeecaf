// The session-name prompt and the printer warning that come before printing.
#pragma once

namespace zanto {

struct Program;

void askSessionName(Program& program);
// True for F2 (go on), false for ESCAPE (cancel).
bool confirmPrinter(Program& program);
// The date, three blanks and the time, as report headings show them.
void printDateAndTime(Program& program);

}  // namespace zanto
