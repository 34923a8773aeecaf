/*
 * The constructor works out the calculated estimate once, on its own copy of the session; row()
 * copies that result and applies one requested schedule to the copy. rows() merges the calculated
 * schedule into the requests and calls row() for each. Since row() leaves calculated_ unchanged,
 * no row starts from another's result. The module source and the counters are held by reference
 * and pointer, so they must outlive the object.
 */
#include "model/tradeoff.h"

#include <algorithm>
#include <cmath>

#include "model/estimate.h"

namespace zanto {

namespace {

constexpr int kScheduleFactor = 19;
// About this many rows over the range from 75 % to twice the calculated schedule.
constexpr double kRowsOverRange = 20;

}  // namespace

ScheduleFigures scheduleFigures(const SessionState& s) {
    ScheduleFigures f;
    f.schedule = s.phaseScheduleSum;
    f.scedRating = s.factorRating(kScheduleFactor);
    f.scedMultiplier = s.factorValue(kScheduleFactor);
    f.effort = s.effortNominal;
    // In the order of the phase display's total: hours, then dollars.
    f.cost = s.effortNominal * s.hoursPerManMonth * s.dollarsPerManHour;
    // A schedule of 0 gives a staff of 0 rather than a division by zero.
    f.averageStaff = s.phaseScheduleSum == 0 ? 0.0f : s.effortNominal / s.phaseScheduleSum;
    for (int k = 1; k <= 6; ++k) f.peakStaff = std::max(f.peakStaff, s.phases(k).staff);
    return f;
}

float defaultTradeoffStep(float calculatedSchedule) {
    const double raw = (2 - kShortestScheduleShare) * double(calculatedSchedule) / kRowsOverRange;
    if (raw >= 1) return static_cast<float>(std::round(raw));
    // The factor 1.2 lets a step serve a raw value up to 20 % above it: 0.55 gives 0.5, while 0.7
    // passes 0.6 and falls through to 1.
    for (double step : {0.1, 0.2, 0.25, 0.5})
        if (raw <= step * 1.2) return static_cast<float>(step);
    return 1;
}

std::vector<float> tradeoffRange(float calculatedSchedule, float step) {
    std::vector<float> months;
    // The negated comparisons also turn away NaN, and an infinite schedule would leave the loop
    // below without an end.
    if (!(step > 0) || !(calculatedSchedule > 0) || !std::isfinite(calculatedSchedule)) return months;
    // Counting whole multiples keeps rounding errors from adding up. With a step of 1, a shortest
    // schedule of 7.5 and a calculated one of 10, k runs from 7 to 20.
    const double first = std::max(1.0, std::floor(double(shortestSchedule(calculatedSchedule)) / step));
    const double last = std::max(first, std::ceil(2.0 * calculatedSchedule / step));
    for (double k = first; k <= last; ++k) months.push_back(static_cast<float>(k * step));
    return months;
}

ScheduleTradeoff::ScheduleTradeoff(const SessionState& session, ModuleSource& modules, ModelCounters* counters)
    : modules_(modules), counters_(counters), calculated_(session) {
    // Both resets must come before the estimate, or the session's own constraints and schedule
    // rating would shape it.
    clearConstraintFlags(calculated_);
    nominalScheduleFactor(calculated_);
    sized_ = computeEstimate(calculated_, modules_, Sizing::ReadModules, counters_);
}

TradeoffRow ScheduleTradeoff::row(float requestedMonths) const {
    TradeoffRow r;
    r.requestedMonths = requestedMonths;
    // Exact equality is enough here, because rows() passes in this very value.
    r.calculated = requestedMonths == calculatedSchedule();
    // Every entry starts where the first step leaves the session: a copy of
    // it is that state, without summing the modules again.
    r.state = calculated_;
    // The outcome stays TooShort, so the row counts as not feasible.
    if (!sized_) return r;
    r.outcome = applyTotalSchedule(r.state, modules_, requestedMonths, counters_);
    return r;
}

std::vector<TradeoffRow> ScheduleTradeoff::rows(std::vector<float> requestedMonths) const {
    requestedMonths.push_back(calculatedSchedule());
    std::sort(requestedMonths.begin(), requestedMonths.end());
    // unique() drops only neighbouring equals, hence the sort first.
    requestedMonths.erase(std::unique(requestedMonths.begin(), requestedMonths.end()), requestedMonths.end());
    std::vector<TradeoffRow> out;
    out.reserve(requestedMonths.size());
    for (float months : requestedMonths) out.push_back(row(months));
    return out;
}

RowSpread simulateRow(const TradeoffRow& row, const SessionSimulation& sameModules,
                      const SimulationSettings& settings) {
    const SimulationResult result = SessionSimulation(row.state, sameModules).run(settings);
    const FigureSummary effort = result.summary(SimFigure::Effort);
    const FigureSummary cost = result.summary(SimFigure::Cost);
    RowSpread spread{effort.at(50), effort.at(80), cost.at(50), cost.at(80), 0};
    // Without runs the share stays 0; 50 short requests in 200 runs give 0.75.
    if (result.runs > 0) spread.feasibleShare = 1 - double(result.shortRequests) / double(result.runs);
    return spread;
}

}  // namespace zanto
