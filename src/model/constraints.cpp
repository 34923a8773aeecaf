#include "model/constraints.h"

#include <cmath>

#include "core/session_state.h"
#include "core/words.h"
#include "model/estimate.h"

namespace zanto {

namespace {

constexpr int kScheduleFactor = 19;
// Each step leaves at most half of the difference, so a reachable request is met
// well within this many steps from anywhere in the single-precision range.
constexpr int kMaxSearchSteps = 200;

}  // namespace

void clearConstraintFlags(SessionState& s) {
    s.totalScheduleForced = kFalse;
    s.phaseScheduleForced = kFalse;
    s.phaseStaffForced = kFalse;
}

void nominalScheduleFactor(SessionState& s) {
    s.factorRating(kScheduleFactor) = 3;
    s.factorValue(kScheduleFactor) = 1.0f;
}

void rateScheduleConstraint(SessionState& s) {
    // Single-precision products, so that a ratio of exactly 0.85 or 1.6
    // compares equal and keeps the nominal rating.
    const float t = s.totalSchedule;
    const float r = s.requestedSchedule;
    s.recalcNeeded = kTrue;
    float rating = 3;
    if (t * 0.85f > r) rating = 1;
    if (t * 0.95f > r && t * 0.85f < r) rating = 2;
    if (t * 1.6f < r) rating = 5;
    if (t * 1.3f < r && t * 1.6f > r) rating = 4;
    s.factorRating(kScheduleFactor) = rating;
    s.factorValue(kScheduleFactor) = s.developmentMultiplier(kScheduleFactor, rating);
}

ScheduleRequest requestTotalSchedule(SessionState& s, ModuleSource& modules, float requested,
                                     ModelCounters* counters) {
    s.requestedSchedule = requested;
    s.totalScheduleForced = kTrue;
    s.phaseScheduleForced = kFalse;
    s.phaseStaffForced = kFalse;
    if (!(s.requestedSchedule > s.phaseScheduleSum * 0.75f)) return ScheduleRequest::TooShort;
    if (!searchTotalSchedule(s, modules, counters)) return ScheduleRequest::Unreachable;
    return ScheduleRequest::Met;
}

bool searchTotalSchedule(SessionState& s, ModuleSource& modules, ModelCounters* counters) {
    // Phases 1 and 6 come on top of the development schedule.
    return searchTotalScheduleFrom(s, modules, s.requestedSchedule - s.phases(1).schedule - s.phases(6).schedule,
                                   counters);
}

bool searchTotalScheduleFrom(SessionState& s, ModuleSource& modules, float developmentSchedule,
                             ModelCounters* counters) {
    float w = developmentSchedule;
    s.tdev = w;
    rateScheduleConstraint(s);
    // Nothing has changed the modules since the nominal estimate: the whole
    // search goes on with its size instead of reading them again.
    s.actionWord = words::kIterate;
    computeEstimate(s, modules, counters);

    // Halve the remaining difference until the phases add up to the request.
    // The steps are counted: for a request of many millions of months the
    // single-precision sum may never come within 0.1 month of it.
    for (int step = 0; step < kMaxSearchSteps && std::isfinite(s.phaseScheduleSum) &&
                       !(std::fabs(s.requestedSchedule - s.phaseScheduleSum) < 0.1f);
         ++step) {
        if (s.phaseScheduleSum > s.requestedSchedule) {
            w = w - (s.phaseScheduleSum - s.requestedSchedule) / 2;
        } else {
            w = w + (s.requestedSchedule - s.phaseScheduleSum) / 2;
        }
        s.tdev = w;
        computeEstimate(s, modules, counters);
    }
    return std::isfinite(s.phaseScheduleSum);
}

}  // namespace zanto
