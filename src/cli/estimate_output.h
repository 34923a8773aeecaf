// What `estimate` writes: the headline figures of a computed session with
// their ranges at three standard deviations of the size, what they mean, and
// the factors that move them, as text, JSON or Markdown.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/estimate_session.h"

namespace zanto {
struct SessionState;
}

namespace zanto::cli {

class CliSession;

// A figure at the size three standard deviations below the nominal one, at
// the nominal size and three above.
struct FigureRange {
    double low = 0;
    double nominal = 0;
    double high = 0;
};

// A factor whose multiplier is not 1.00.
struct Driver {
    int factor = 0;
    std::string code;  // as the listing shows it ("VH", "CL")
    float value = 1;
};

struct EstimateSummary {
    FigureRange size;             // KDSI
    FigureRange effort;           // man-months of the session's hours
    FigureRange schedule;         // calendar months, the schedule in force
    FigureRange staff;            // average full-time staff
    FigureRange cost;             // dollars
    bool constrained = false;     // a schedule or staffing constraint holds
    std::vector<Driver> drivers;  // furthest from 1.00 first
};

// Size, effort and cost as the risk display has them; the schedule in force
// at the nominal size and, unless a constraint holds it, the schedule
// equation's exponent applied to the efforts at the other two; the staff
// effort / schedule.
EstimateSummary summarizeEstimate(SessionState& state);

// Where the sizes came from, for the outputs.
struct CountSource {
    std::string label;  // the paths, or "standard input"
    const CountedCode* code = nullptr;
    const CountOptions* options = nullptr;
};

void writeEstimateText(std::ostream& out, CliSession& session, const CountSource& source);
void writeEstimateMarkdown(std::ostream& out, CliSession& session, const CountSource& source);
void writeEstimateJson(std::ostream& out, CliSession& session, const CountSource& source);

}  // namespace zanto::cli
