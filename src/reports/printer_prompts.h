// The session-name prompt and the printer warning that come before printing.
#pragma once

#include <string_view>

namespace zanto {

struct Program;
class Clock;
class LineLayout;

void askSessionName(Program& program);
// True for F2 (go on), false for ESCAPE (cancel).
bool confirmPrinter(Program& program);
// The date, three blanks and the time, as report headings show them.
void printDateAndTime(Program& program);
// The same on any layout (the page-estimates screen shows it too).
void printDateAndTime(LineLayout& out, Clock& clock);

// "ZANTO MODEL RESULTS FOR   ", the name in the next print zone, then the date
// and time from column 50 (on a line of their own when the name is too long).
void printResultsHeading(LineLayout& out, Clock& clock, std::string_view sessionName);

}  // namespace zanto
