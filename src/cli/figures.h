// The figures the displays and reports derive from an estimate, worked out the
// way the reports work them out, for the export and the comparison.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "reports/MAINT.h"
#include "core/session_state.h"

namespace zanto::cli {

struct PhaseLabel {
    const char* phase;   // as on the phase display
    const char* review;  // end review
};
extern const PhaseLabel kPhaseLabels[6];
extern const char* const kActivityLabels[8];

// One column of the risk table.
struct RiskColumn {
    const char* column;  // "-3 SIGMA", "NOMINAL", "+3 SIGMA"
    float kdsi = 0;
    float effort = 0;
    float schedule = 0;
    float totalHours = 0;
    float totalCost = 0;
};

struct DocumentPages {
    const char* document;
    float pages = 0;
    bool each = false;  // a count for each of the documents named
};

struct ResultFigures {
    std::array<float, 6> phaseCost{};
    float directLaborHours = 0;
    float totalCost = 0;
    float developmentEffort = 0;
    float excludedActivityEffort = 0;
    float totalProductivity = 0;
    std::optional<float> adjustedProductivity;  // none without development effort
    std::array<RiskColumn, 3> risk{};
    std::array<DocumentPages, 10> documentPages{};
    MaintenanceFigures maintenance;
};

// Also brings the activity distribution of the state up to date.
ResultFigures deriveFigures(SessionState& state);

// Rating text as the environmental factors listing prints it.
std::string ratingText(const SessionState& state, int factor);
// "ADA", "ORGANIC", "SEMIDETACHED", "EMBEDDED".
const char* modeName(int mode);

}  // namespace zanto::cli
