/*
 * Takes the schedule and cost percentiles separately, each from its own run values, so the two
 * need not come from the same run.
 */
#include "model/commitment.h"

namespace zanto {

std::optional<double> CommittedFigure::contingencyPercent() const {
    if (estimate == 0) return std::nullopt;
    return 100 * contingency() / estimate;
}

Commitment commitmentAt(const SimulationResult& result, const RunFigures& estimate, int confidence) {
    Commitment c;
    c.confidence = confidence;
    auto at = [&](SimFigure f) {
        std::vector<float> values = result.of(f);
        return CommittedFigure{estimate[f], nearestRankPercentile(values, confidence)};
    };
    c.schedule = at(SimFigure::Schedule);
    c.cost = at(SimFigure::Cost);
    // 30 short requests in 200 runs give 0.85; with no runs the share stays unset instead of
    // dividing by zero.
    if (result.constraint == RunConstraint::TotalSchedule && result.runs > 0)
        c.forcedScheduleFeasible = 1 - double(result.shortRequests) / double(result.runs);
    return c;
}

}  // namespace zanto
