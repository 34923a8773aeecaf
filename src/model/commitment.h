// What to commit to: the schedule and the cost that the simulated runs meet
// at a chosen confidence, and the contingency that adds to the estimate.
#pragma once

#include <optional>

#include "model/simulation.h"

namespace zanto {

struct CommittedFigure {
    float estimate = 0;   // the deterministic figure
    float committed = 0;  // the runs' percentile at the confidence
    double contingency() const { return double(committed) - estimate; }
    // Of the estimate, in per cent; none for an estimate of 0.
    std::optional<double> contingencyPercent() const;
};

struct Commitment {
    int confidence = 80;  // per cent of the runs that meet the figures
    CommittedFigure schedule;
    CommittedFigure cost;
    // With a forced total schedule: the share of the runs in which the
    // request stays above the shortest schedule allowed.
    std::optional<double> forcedScheduleFeasible;
};

// The nearest-rank percentile at `confidence` (1 to 100) of the runs'
// schedule and cost, the percentiles of the simulation's own summary.
Commitment commitmentAt(const SimulationResult& result, const RunFigures& estimate, int confidence);

}  // namespace zanto
