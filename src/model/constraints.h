// Schedule constraints in the model: the Required Schedule rating that a
// requested schedule implies, and the search for the development schedule
// whose phases add up to a requested total.
#pragma once

#include "core/code_module.h"

namespace zanto {

struct SessionState;

// The three constraint flags off.
void clearConstraintFlags(SessionState& state);
// Factor 19 (Required Schedule) back to the nominal rating, value 1.0.
void nominalScheduleFactor(SessionState& state);
// Rates factor 19 by the requested schedule against the calculated one and
// asks for a new computation.
void rateScheduleConstraint(SessionState& state);

// What became of a requested total schedule.
enum class ScheduleRequest {
    Met,          // the phases add up to it
    TooShort,     // not above 75 % of the calculated schedule: refused
    Unreachable,  // so long that the phases overflow the number range
};

// The total-schedule command after its nominal estimate (no constraint,
// Required Schedule nominal, just computed): takes `requested` as the forced
// total schedule, refuses it when it is not above 75 % of the calculated
// schedule, and searches the phases that add up to it.
ScheduleRequest requestTotalSchedule(SessionState& state, ModuleSource& modules, float requested,
                                     ModelCounters* counters = nullptr);

// With requestedSchedule set and the nominal estimate just made: searches
// the development schedule whose phases add up to the request, halving the
// remaining difference (a bounded number of steps). Returns false when the
// phases overflow the number range, so the request cannot be met.
bool searchTotalSchedule(SessionState& state, ModuleSource& modules, ModelCounters* counters = nullptr);
// The same search from a given development schedule: the request less the
// System Engineering and DT&E schedules is where the console starts; a
// schedule that already met the request for the same inputs ends it at once.
bool searchTotalScheduleFrom(SessionState& state, ModuleSource& modules, float developmentSchedule,
                             ModelCounters* counters = nullptr);

}  // namespace zanto
