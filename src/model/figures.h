// The figures the displays, reports and subcommands derive from an estimate,
// and the names and codes they show with them. The arithmetic is single
// precision in the order the reports use, so every figure is the value the
// reports print.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "model/maintenance.h"

namespace zanto {

struct SessionState;

struct PhaseLabel {
    const char* phase;   // as on the phase display
    const char* review;  // end review
};
extern const PhaseLabel kPhaseLabels[6];
extern const char* const kActivityLabels[8];

// "ADA", "ORGANIC", "SEMIDETACHED", "EMBEDDED" for modes 1 to 4.
const char* modeName(int mode);
// "CL" for a security rating of 4 and above, "UN" below.
const char* securityCodeText(float rating);
// Rating text of a factor as the listing shows it: the security code,
// "ADA", "OR", "SD", "EB" for the mode, the rating code otherwise.
std::string factorRatingText(const SessionState& state, int factor);

// One of the ten deliverable documents: pages = INT(DSI / divisor + addend).
struct DocumentRule {
    const char* document;
    float divisor;
    float addend;
    bool each;  // a count for each of the documents named
};
extern const DocumentRule kDocumentRules[10];
float documentPageCount(const SessionState& state, int document);  // 0 to 9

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
    bool each = false;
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
ResultFigures deriveFigures(const SessionState& state);

// The first figure of a computed session, or of those derived from it, that
// is no finite number (a value too large for a single, or one made of such
// values), by its name in the printed reports; nullptr when every one is.
const char* nonFiniteFigure(const SessionState& state);

}  // namespace zanto
