// The results (risk) display: -3 sigma, nominal and +3 sigma columns.
#pragma once

namespace zanto {

struct Program;

void showResultsDisplay(Program& program);
void printResultsSection(Program& program);

}  // namespace zanto
