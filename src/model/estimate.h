// Size, effort, schedule and phase figures from the code modules, the factor
// ratings and the equation coefficients of the development mode. Pure: it
// reads the modules through a ModuleSource and draws nothing.
#pragma once

#include "core/code_module.h"

namespace zanto {

struct SessionState;

// Whether the computation sums the modules, or goes on with the size of the
// last one (a constraint search, whose modules do not change between steps).
enum class Sizing { ReadModules, ReuseLast };

// The full computation, down to the activity split of the phase efforts.
// Returns false, with the size and the split of the efforts as they stand
// stored and nothing else changed, when the modules add up to no size.
bool computeEstimate(SessionState& state, ModuleSource& modules, Sizing sizing = Sizing::ReadModules,
                     ModelCounters* counters = nullptr);
// Sums the modules into kdsiNominal and kdsiSigma.
void sumCodeModules(SessionState& state, ModuleSource& modules, ModelCounters* counters = nullptr);
// eaf = product of factorValue 1 to 20.
void computeEaf(SessionState& state);
float effortEquation(const SessionState& state, float kdsi);
float scheduleEquation(const SessionState& state, float effort);

}  // namespace zanto
