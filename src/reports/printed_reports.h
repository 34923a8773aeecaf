// The full report and the phase report with their own sections.
#pragma once

#include <string>

namespace zanto {

struct Program;
struct SessionState;

void printFullReport(Program& program);
void printPhaseReport(Program& program);
void printEnvironmentalFactorsSection(Program& program);
void printCodeModuleListing(Program& program);
// Rating text of a factor as the listing shows it: "CL"/"UN" for security,
// "ADA", "OR", "SD", "EB" for the mode, the rating code otherwise.
std::string factorRatingText(const SessionState& state, int factor);

}  // namespace zanto
