/*
 * Turns an estimate already computed in the session into the figures and texts of the reports, and
 * finds figures that went out of range. deriveFigures works from the stored efforts, schedules and
 * rates, so the estimate has to come first. nonFiniteFigure looks through the stored values, then
 * calls deriveFigures itself and looks through what it returns. The tables here are indexed from
 * 0, while phases, activities and factors in the session count from 1.
 */
#include "model/figures.h"

#include <cmath>
#include <initializer_list>

#include "core/numbers.h"
#include "core/session_state.h"
#include "model/activity.h"

namespace zanto {

const PhaseLabel kPhaseLabels[6] = {
    {"SYSTEMS ENG", "SSR"},  {"PRELIM. DESIGN", "PDR"},   {"CRITICAL DESIGN", "CDR"},
    {"CODE & DEBUG", "TRR"}, {"INTEGRATE & TEST", "FQT"}, {"DEV TEST & INT", "DT&E"},
};

const char* const kActivityLabels[8] = {
    "RQMTS ANALYSIS",    "PRODUCT DESIGN", "PROGRAMMING", "TEST PLANNING",
    "VERIFY & VALIDATE", "PROJECT OFFICE", "CM/QA",       "MANUALS",
};

const DocumentRule kDocumentRules[10] = {
    {"SSDD, SRS, STD, AND STR", 75, 5, true},
    {"IRS", 150, 10, false},
    {"SDP", 400, 50, false},
    {"SDD (PRELIMINARY)", 30, 0, false},
    {"SDD (FINAL, WITHOUT LISTINGS)", 10, 0, false},
    {"STP, CSOM", 400, 10, true},
    {"IDD", 75, 10, false},
    {"SPS, SPM", 800, 10, true},
    {"SUM, CRISD", 800, 5, true},
    {"FSM", 1000, 3, false},
};

// The fraction is dropped after the addend goes on: 32 KDSI under the first rule is 32000 / 75 + 5
// = 431.67, so 431 pages. `document` must be 0 to 9.
float documentPageCount(const SessionState& s, int document) {
    const DocumentRule& rule = kDocumentRules[document];
    float deliveredSourceInstructions = s.kdsiNominal * 1000;
    return intFloor(deliveredSourceInstructions / rule.divisor + rule.addend);
}

// Any mode other than 1 to 3 reads as embedded.
const char* modeName(int mode) {
    switch (mode) {
        case 1: return "ADA";
        case 2: return "ORGANIC";
        case 3: return "SEMIDETACHED";
        default: return "EMBEDDED";
    }
}

const char* securityCodeText(float rating) { return rating >= 4 ? "CL" : "UN"; }

// Ratings are stored as floats and rounded half to even before the lookup, so 2.5 counts as 2. A
// factor 20 rating outside 1 to 4 falls through to the general rating codes.
std::string factorRatingText(const SessionState& s, int factor) {
    int rating = static_cast<int>(roundHalfEven(s.factorRating(factor)));
    if (factor == 17) return securityCodeText(static_cast<float>(rating));
    if (factor == 20) {
        switch (rating) {
            case 1: return "ADA";
            case 2: return "OR";
            case 3: return "SD";
            case 4: return "EB";
            default: break;
        }
    }
    return s.ratingCode(rating);
}

// The arithmetic below is single precision in the order the reports use, so
// every figure is the value the reports print.
ResultFigures deriveFigures(const SessionState& s) {
    ResultFigures f;
    // Dollars are multiplied in before hours here, but after them in the total cost; the rounding
    // can differ, so the phase costs need not add up to the total exactly.
    for (int k = 1; k <= 6; ++k) f.phaseCost[k - 1] = s.phases(k).effort * s.dollarsPerManHour * s.hoursPerManMonth;
    f.directLaborHours = s.effortNominal * s.hoursPerManMonth;
    f.totalCost = f.directLaborHours * s.dollarsPerManHour;

    // computeEstimate added phases 1 and 6 on top of effortNominal; taking them off again restores
    // the base for both productivities, as 120 - 8 - 12 = 100.
    f.developmentEffort = s.effortNominal - s.phases(1).effort - s.phases(6).effort;
    f.excludedActivityEffort = s.activityEffort(1, 2) + s.activityEffort(6, 2) + s.activityEffort(7, 2) +
                               s.activityEffort(4, 2) + s.activityEffort(5, 2);
    // Without development effort both ratios would divide by zero, so they keep their initial
    // values.
    if (f.developmentEffort != 0) {
        f.totalProductivity = 1000 * s.kdsiNominal / f.developmentEffort;
        float divisor = f.developmentEffort - f.excludedActivityEffort - s.phases(5).effort;
        f.adjustedProductivity = 1000 / divisor * s.kdsiNominal;
    }

    float spread = 3 * s.kdsiSigma;
    // The low size is not cut off at zero: nominal 10 with sigma 4 gives -2, while effortLow then
    // holds just the efforts of phases 1 and 6.
    const float kdsi[3] = {s.kdsiNominal - spread, s.kdsiNominal, s.kdsiNominal + spread};
    const float effort[3] = {s.effortLow, s.effortNominal, s.effortHigh};
    const char* const names[3] = {"-3 SIGMA", "NOMINAL", "+3 SIGMA"};
    for (int c = 0; c < 3; ++c) {
        RiskColumn& r = f.risk[c];
        r.column = names[c];
        r.kdsi = kdsi[c];
        r.effort = effort[c];
        if (c == 1) {
            r.schedule = s.totalSchedule;
        } else {
            // Scales the schedule in proportion to effort, not by the schedule equation: 20 months
            // at effort 100 become 30 at effort 150.
            r.schedule = s.effortNominal == 0 ? 0.0f : s.totalSchedule * effort[c] / s.effortNominal;
        }
        r.totalHours = effort[c] * s.hoursPerManMonth;
        r.totalCost = effort[c] * s.hoursPerManMonth * s.dollarsPerManHour;
    }

    for (int i = 0; i < 10; ++i)
        f.documentPages[i] = {kDocumentRules[i].document, documentPageCount(s, i), kDocumentRules[i].each};

    f.maintenance = computeMaintenance(s);
    return f;
}

// Returns the name of the first group holding an infinity or not-a-number, or null when there is
// none. Inputs are tested before what is built on them, so the name points near the origin.
const char* nonFiniteFigure(const SessionState& state) {
    auto finite = [](std::initializer_list<float> values) {
        for (float v : values)
            if (!std::isfinite(v)) return false;
        return true;
    };
    const SessionState& s = state;
    if (!finite({s.kdsiNominal, s.kdsiSigma})) return "size";
    if (!finite({s.eaf})) return "environmental modifier";
    if (!finite({s.effortLow, s.effortNominal, s.effortHigh})) return "effort";
    if (!finite({s.tdev, s.phaseScheduleSum, s.totalSchedule})) return "schedule";
    for (int k = 1; k <= 6; ++k) {
        const PhaseFigures& p = s.phases(k);
        if (!finite({p.effort})) return "effort";
        if (!finite({p.schedule})) return "schedule";
        if (!finite({p.staff})) return "staff";
    }
    SessionState work = state;
    // Finite stored values can still overflow when multiplied, so the derived figures need their
    // own pass.
    const ResultFigures f = deriveFigures(work);
    for (float cost : f.phaseCost)
        if (!finite({cost})) return "cost";
    if (!finite({f.directLaborHours})) return "total direct labor hours";
    if (!finite({f.totalCost})) return "cost";
    if (!finite({f.developmentEffort, f.excludedActivityEffort})) return "effort";
    // An adjusted productivity that was never set counts as 0 and passes.
    if (!finite({f.totalProductivity, f.adjustedProductivity.value_or(0)})) return "productivity";
    for (const RiskColumn& r : f.risk) {
        if (!finite({r.kdsi, r.effort, r.schedule, r.totalHours, r.totalCost})) return "risk";
    }
    for (int a = 1; a <= 8; ++a)
        for (int p = 1; p <= 4; ++p)
            if (!finite({work.activityEffort(a, p)})) return "activity effort";
    for (const DocumentPages& d : f.documentPages)
        if (!finite({d.pages})) return "document pages";
    const MaintenanceFigures& m = f.maintenance;
    if (!finite({m.maintenanceEaf, m.maintenanceBaseEffort, m.totalMaintenanceCost})) return "maintenance";
    for (int y = 1; y <= 15; ++y)
        if (!finite({m.yearEffort(y), m.yearStaff(y), m.inflationIndex(y), m.yearRate(y), m.yearCost(y)}))
            return "maintenance";
    return nullptr;
}

}  // namespace zanto
