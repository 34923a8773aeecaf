// Schedule constraints in the model: the shortest schedule allowed, the
// Required Schedule rating that a requested schedule implies, and the search
// for the development schedule whose phases add up to a requested total.
#pragma once

#include <optional>

#include "core/code_module.h"
#include "core/session_state.h"

namespace zanto {

// No schedule may be forced below this share of the calculated one.
constexpr float kShortestScheduleShare = 0.75f;
inline float shortestSchedule(float calculatedSchedule) { return calculatedSchedule * kShortestScheduleShare; }

// With the staff or schedules of the phases forced and the estimate made
// on them: true when their schedules add up to less than the shortest
// schedule allowed (the calculated schedule stays in totalSchedule while a
// constraint holds).
inline bool phaseScheduleTooShort(const SessionState& state);

// The three constraint flags off.
void clearConstraintFlags(SessionState& state);
// Factor 19 (Required Schedule) back to the nominal rating, value 1.0.
void nominalScheduleFactor(SessionState& state);
// Rates factor 19 by the requested schedule against the calculated one and
// asks for a new computation.
void rateScheduleConstraint(SessionState& state);

enum class ScheduleOutcome {
    Met,          // the phases add up to the request
    TooShort,     // not above the shortest schedule allowed
    Unreachable,  // the phases overflow the number range on the way
};

// How the search for a forced total schedule goes.
struct TotalScheduleSearch {
    // The development schedule it starts from; by default the request less
    // the System Engineering and DT&E schedules, where the console starts. A
    // schedule that already met the request for the same inputs ends it at
    // once.
    std::optional<float> startingSchedule;
    // A request that is too short is searched all the same (the simulation
    // counts such runs rather than refusing them).
    bool searchWhenTooShort = false;
};

// Forces a total schedule of `requested` months, with the calculated
// estimate just made and no constraint in force: the request is set and
// flagged, then refused when it is not above the shortest schedule allowed;
// otherwise Required Schedule is rated against the calculated schedule and
// the development schedule searched whose phases add up to the request,
// halving the remaining difference (a bounded number of steps) on the size
// already summed.
ScheduleOutcome applyTotalSchedule(SessionState& state, ModuleSource& modules, float requested,
                                   ModelCounters* counters = nullptr, TotalScheduleSearch search = {});

inline bool phaseScheduleTooShort(const SessionState& state) {
    return shortestSchedule(state.totalSchedule) > state.phaseScheduleSum;
}

}  // namespace zanto
