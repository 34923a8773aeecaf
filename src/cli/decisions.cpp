/*
 * Builds the table of schedule trade-offs for a session, and words commitments, phases and reviews
 * as text. tradeoffTable takes the requested schedules or derives a range from the calculated one,
 * computes the rows, and on request simulates the feasible ones. The remaining functions only
 * format results they are handed.
 */
#include "cli/decisions.h"

#include <cmath>

#include "cli/cli_session.h"
#include "cli/simulation_options.h"
#include "core/errors.h"
#include "model/figures.h"

namespace zanto::cli {

// Falls back to the first row when none is marked as calculated, so the table must have at least
// one row.
const TradeoffRow& TradeoffTable::calculatedRow() const {
    for (const TradeoffRow& r : rows)
        if (r.calculated) return r;
    return rows.front();
}

TradeoffTable tradeoffTable(CliSession& session, const std::string& path, const std::vector<float>& months, float step,
                            const SimulationSettings* simulation) {
    if (session.withoutSize()) throw FileRefused{path, "the code modules add up to no size: nothing to trade off"};
    try {
        const ScheduleTradeoff tradeoff(session.state(), session.modules());
        TradeoffTable t;
        t.calculated = tradeoff.calculated();
        std::vector<float> requests = months;
        // Months that are given win, and the step is then not used. Without them, a step of zero
        // or less selects the default step.
        if (requests.empty()) {
            const float calculated = tradeoff.calculatedSchedule();
            t.step = step > 0 ? step : defaultTradeoffStep(calculated);
            const double rows = (2 - kShortestScheduleShare) * double(calculated) / t.step + 3;
            // Checked before the range is built, so a tiny step cannot ask for a huge list.
            // Written as a negated comparison, it also refuses a count that is not a number.
            if (!(rows <= double(kMaxTradeoffRows)))
                throw UsageError{"a step of " + shown("#,###.###", t.step) + " months gives more than " +
                                 std::to_string(kMaxTradeoffRows) + " rows"};
            requests = tradeoffRange(calculated, t.step);
        }
        t.rows = tradeoff.rows(requests);
        if (simulation) {
            // The modules' draws are made once; each row runs on them.
            const SessionSimulation draws(t.calculated, session.modules());
            // An infeasible row gets an empty entry, which keeps spreads[i] the spread of rows[i].
            // Without a simulation nothing is added to spreads.
            for (const TradeoffRow& row : t.rows)
                t.spreads.push_back(row.feasible() ? std::optional(simulateRow(row, draws, *simulation))
                                                   : std::nullopt);
            t.runs = simulation->runs;
        }
        return t;
    } catch (const RuntimeFailure& failure) {
        throw CommandFailed{"temporary work file: " + errorText(failure.code)};
    }
}

std::string ratingCodeOf(const SessionState& state, float rating) { return state.ratingCode(rating); }

namespace {

// The leading blank belongs to this text, so a sentence closes up when there is no percentage.
std::string percentText(std::optional<double> percent) {
    return percent ? " (" + shown("#,###.#", *percent) + " %)" : "";
}

}  // namespace

std::vector<std::string> commitmentLines(const Commitment& c, const SimulationResult& result) {
    const SimFigureInfo& cost = infoOf(SimFigure::Cost);
    std::vector<std::string> lines;
    lines.push_back("Commitment at " + std::to_string(c.confidence) +
                    " % confidence: " + shown("#,###.#", c.schedule.committed) + " months and " +
                    shownFigure(cost, c.cost.committed) + ".");
    lines.push_back("Contingency over the estimate: " + shown("#,###.#", c.schedule.contingency()) + " months" +
                    percentText(c.schedule.contingencyPercent()) + " and " + shownFigure(cost, c.cost.contingency()) +
                    percentText(c.cost.contingencyPercent()) + ".");
    // This line appears only when the commitment carries a share of feasible runs. It is a
    // fraction, shown as a percentage: 0.625 becomes 62.5.
    if (c.forcedScheduleFeasible)
        lines.push_back("The forced total schedule of " + shown("#,###.#", result.forcedSchedule) +
                        " months stays feasible in " + shown("###.#", 100 * *c.forcedScheduleFeasible) +
                        " % of the runs.");
    return lines;
}

std::string phaseNames(const std::vector<int>& phases) {
    std::string names;
    // Phases count from 1 and the label table from 0. A number outside the table would read past
    // it; an empty list gives an empty text.
    for (int k : phases) names += (names.empty() ? "" : "/") + std::string(kPhaseLabels[k - 1].phase);
    return names;
}

std::string reviewNames(const std::vector<PlanReview>& reviews) {
    std::string names;
    // Each review is named through its phase, in the order given, and repeated ones are not
    // merged.
    for (const PlanReview& r : reviews)
        names += (names.empty() ? "" : "/") + std::string(kPhaseLabels[r.phase - 1].review);
    return names;
}

}  // namespace zanto::cli
