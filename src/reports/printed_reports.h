// The full report and the phase report with their own sections.
#pragma once

namespace zanto {

struct Program;

void printFullReport(Program& program);
void printPhaseReport(Program& program);
void printEnvironmentalFactorsSection(Program& program);
void printCodeModuleListing(Program& program);

}  // namespace zanto
