// The schedule trade-off: the estimate at a range of required total
// schedules, each row exactly as Constraints > Total schedule leaves it for
// that entry, the modules summed once for all rows.
#pragma once

#include <vector>

#include "core/code_module.h"
#include "core/session_state.h"
#include "model/constraints.h"
#include "model/simulation.h"

namespace zanto {

// What a row shows of the estimate the command left.
struct ScheduleFigures {
    float schedule = 0;  // the phase schedules' sum the search reached
    float scedRating = 3;
    float scedMultiplier = 1;
    float effort = 0;
    float cost = 0;
    float averageStaff = 0;  // effort over the schedule
    float peakStaff = 0;     // the largest phase staff
};
ScheduleFigures scheduleFigures(const SessionState& state);

struct TradeoffRow {
    float requestedMonths = 0;
    bool calculated = false;  // the request of the calculated schedule itself
    ScheduleOutcome outcome = ScheduleOutcome::TooShort;
    // The session as the command leaves it; its figures count only for a
    // feasible row.
    SessionState state;

    bool feasible() const { return outcome == ScheduleOutcome::Met; }
    ScheduleFigures figures() const { return scheduleFigures(state); }
};

// Rows this far apart give about twenty over the range: whole months, or
// 0.1, 0.2, 0.25 or 0.5 of a month for a short schedule.
float defaultTradeoffStep(float calculatedSchedule);
// The range of the table: the multiples of `step` from the last one at or
// below the shortest schedule allowed (a refused row that shows the limit)
// to the first one at or above twice the calculated schedule; none of them 0.
std::vector<float> tradeoffRange(float calculatedSchedule, float step);

class ScheduleTradeoff {
public:
    // The command's first step, once for all rows: no constraint, nominal
    // Required Schedule and the calculated estimate, the modules summed.
    ScheduleTradeoff(const SessionState& session, ModuleSource& modules, ModelCounters* counters = nullptr);

    // False when the modules add up to no size: there is nothing to force.
    bool sized() const { return sized_; }
    const SessionState& calculated() const { return calculated_; }
    float calculatedSchedule() const { return calculated_.phaseScheduleSum; }

    // One entry, from the calculated estimate as the first step leaves it,
    // through the one total-schedule procedure on the size already summed.
    TradeoffRow row(float requestedMonths) const;
    // The entries in increasing order, each once, with the calculated
    // schedule among them.
    std::vector<TradeoffRow> rows(std::vector<float> requestedMonths) const;

private:
    ModuleSource& modules_;
    ModelCounters* counters_;
    SessionState calculated_;
    bool sized_ = false;
};

// The simulated runs at a feasible row's schedule: each run forces it as
// the simulation forces a session's total schedule.
struct RowSpread {
    float effortP50 = 0;
    float effortP80 = 0;
    float costP50 = 0;
    float costP80 = 0;
    // The share of the runs in which the request stays above the shortest
    // schedule allowed of the run's own calculated schedule.
    double feasibleShare = 0;
};
// Over the draws of `sameModules` (a simulation of the same session).
RowSpread simulateRow(const TradeoffRow& row, const SessionSimulation& sameModules, const SimulationSettings& settings);

}  // namespace zanto
