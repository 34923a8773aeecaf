// What `tradeoff`, `simulate --confidence`, `plan` and the HTML page share:
// the trade-off table over a loaded session, the lines that say what to
// commit to, and the names the rows carry.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/commitment.h"
#include "model/month_plan.h"
#include "model/tradeoff.h"

namespace zanto::cli {

class CliSession;

// Rows of a trade-off, at most this many.
inline constexpr std::size_t kMaxTradeoffRows = 1000;

struct TradeoffTable {
    SessionState calculated;  // the calculated estimate every row starts from
    float step = 0;           // the range's step; 0 for months given one by one
    std::vector<TradeoffRow> rows;
    // With a simulation, one for each row; none for a row that is not feasible.
    std::vector<std::optional<RowSpread>> spreads;
    long long runs = 0;  // runs of each simulated row

    const TradeoffRow& calculatedRow() const;
};

// The rows for `months`, or with none given the range of `step` (0: the
// default step) over the session as loaded; with `simulation` each feasible
// row simulated. A session whose modules add up to no size is refused, as
// is a step that gives more than kMaxTradeoffRows rows.
TradeoffTable tradeoffTable(CliSession& session, const std::string& path, const std::vector<float>& months, float step,
                            const SimulationSettings* simulation);

// "VL", "LO", "NM", "HI", "VH": the rating's code as the phase display shows it.
std::string ratingCodeOf(const SessionState& state, float rating);

// "Commitment at 80 % confidence: ..." and the contingency, each line
// within 80 columns; with a forced total schedule the share of the runs in
// which it stays feasible.
std::vector<std::string> commitmentLines(const Commitment& commitment, const SimulationResult& result);

// The phases' names joined by "/", the reviews' names likewise.
std::string phaseNames(const std::vector<int>& phases);
std::string reviewNames(const std::vector<PlanReview>& reviews);

}  // namespace zanto::cli
