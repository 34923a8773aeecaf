// Size, effort, schedule and phase figures from the code modules, the factor
// ratings and the equation coefficients of the development mode.
#pragma once

namespace zanto {

struct Program;
struct SessionState;

// The full computation. Clears the screen first. When the size comes out zero
// it shows the no-code notice and unwinds to the menu loop (ReturnToMenu).
void computeEstimate(Program& program);
// Sums the work file into kdsiNominal and kdsiSigma.
void sumCodeModules(Program& program);
// eaf = product of factorValue 1 to 20.
void computeEaf(SessionState& state);
float effortEquation(const SessionState& state, float kdsi);
float scheduleEquation(const SessionState& state, float effort);

// Runs computeEstimate when recalcNeeded is set.
void recomputeIfNeeded(Program& program);

}  // namespace zanto
