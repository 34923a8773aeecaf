// The full report and the phase report with their own sections.
#pragma once

#include "model/figures.h"

namespace zanto {

struct Program;
struct SessionState;

void printFullReport(Program& program);
void printPhaseReport(Program& program);
void printEnvironmentalFactorsSection(Program& program);
void printCodeModuleListing(Program& program);

}  // namespace zanto
