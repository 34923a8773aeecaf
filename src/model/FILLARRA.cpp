// FILLARRA: the built-in model tables (coefficients, phase and activity
// percentages, multipliers, Ada weights, field positions) and the values a
// new session starts with.
#include "model/FILLARRA.h"

#include "core/session_state.h"
#include "model/figures.h"

namespace zanto {

namespace {

// Rows follow the mode numbers of modeCode: Ada, OR, SD, EB. The array counts from 0 and the
// session's table from 1, so mode 3, coefficient 2 is [2][1], 1.12.
constexpr float kModeCoefficients[4][4] = {
    {6.8f, 0.941f, 4.376f, 0.32f},
    {3.4644f, 1.05f, 3.65f, 0.38f},
    {3.97f, 1.12f, 3.8f, 0.35f},
    {3.312f, 1.2f, 4.376f, 0.32f},
};

// Row 1 splits effort, row 2 schedule. In both rows columns 2 to 5 add up to 100 (23 + 29 + 22 +
// 26 and 39 + 25 + 15 + 21); columns 1 and 6 come on top of that, so an edit to a middle column
// needs a matching change in another.
constexpr float kPhasePercent[2][6] = {
    {12, 23, 29, 22, 26, 22},
    {30, 39, 25, 15, 21, 28},
};

// Four blocks of four rows, one block per size class and one row per activity phase, each row
// adding up to 100. computeActivityDistribution stores the first row of a block as sizeClass: a
// nominal size of 20 gives class 5, and its third phase reads row 5 + 3 - 1 = 7.
constexpr float kActivityPercent[16][8] = {
    {50, 12, 2, 2, 6, 16, 5, 7}, {10, 42, 10, 4, 6, 15, 4, 9}, {3, 6, 55, 4, 8, 9, 8, 7},  {2, 4, 32, 3, 30, 10, 10, 9},
    {48, 13, 4, 3, 7, 14, 4, 7}, {10, 42, 11, 5, 7, 13, 3, 9}, {3, 6, 55, 5, 9, 8, 7, 7},  {2, 4, 36, 3, 28, 9, 9, 9},
    {46, 14, 6, 4, 8, 12, 4, 6}, {10, 42, 12, 6, 8, 11, 3, 8}, {3, 6, 55, 6, 10, 7, 7, 6}, {2, 4, 40, 4, 25, 8, 9, 8},
    {44, 15, 8, 5, 9, 10, 4, 5}, {10, 42, 13, 7, 9, 9, 3, 7},  {3, 6, 55, 7, 11, 6, 7, 5}, {2, 4, 44, 4, 23, 7, 9, 7},
};

// One row per factor in the order of kFactorNames, one column per rating in the order of
// kRatingCodes. Rows 1 to 17 hold 1.00 in column 3, the neutral rating; row 18 has its 1.00 in
// column 1 and rises from there.
constexpr float kDevelopmentMultiplier[20][7] = {
    {1.46f, 1.19f, 1.00f, 0.86f, 0.71f, 0.71f, 0.71f}, {1.42f, 1.17f, 1.00f, 0.86f, 0.70f, 0.70f, 0.70f},
    {1.29f, 1.13f, 1.00f, 0.91f, 0.82f, 0.82f, 0.82f}, {1.21f, 1.10f, 1.00f, 0.90f, 0.90f, 0.90f, 0.90f},
    {1.14f, 1.07f, 1.00f, 0.95f, 0.95f, 0.95f, 0.95f}, {1.00f, 1.00f, 1.00f, 1.11f, 1.30f, 1.66f, 1.66f},
    {1.00f, 1.00f, 1.00f, 1.06f, 1.21f, 1.56f, 1.56f}, {0.87f, 0.87f, 1.00f, 1.15f, 1.30f, 1.49f, 1.49f},
    {0.79f, 0.87f, 1.00f, 1.07f, 1.15f, 1.15f, 1.15f}, {0.91f, 0.91f, 1.00f, 1.19f, 1.38f, 1.62f, 1.62f},
    {0.75f, 0.88f, 1.00f, 1.15f, 1.40f, 1.40f, 1.40f}, {0.94f, 0.94f, 1.00f, 1.08f, 1.16f, 1.16f, 1.16f},
    {0.70f, 0.85f, 1.00f, 1.15f, 1.30f, 1.65f, 1.65f}, {1.00f, 1.00f, 1.00f, 1.10f, 1.30f, 1.50f, 1.50f},
    {1.24f, 1.10f, 1.00f, 0.91f, 0.82f, 0.82f, 0.82f}, {1.24f, 1.10f, 1.00f, 0.91f, 0.83f, 0.73f, 0.62f},
    {1.00f, 1.00f, 1.00f, 1.10f, 1.10f, 1.10f, 1.10f}, {1.00f, 1.20f, 1.40f, 1.60f, 1.80f, 2.00f, 2.50f},
    {1.23f, 1.08f, 1.00f, 1.04f, 1.10f, 1.10f, 1.10f}, {1.00f, 1.00f, 1.00f, 1.00f, 1.00f, 1.00f, 1.00f},
};

// Rows of the maintenance multipliers that differ from the development ones.
constexpr float kMaintenanceReliability[7] = {1.35f, 1.15f, 1.00f, 0.98f, 1.10f, 1.10f, 1.10f};
constexpr float kMaintenancePractices[7] = {1.35f, 1.16f, 1.00f, 0.86f, 0.74f, 0.74f, 0.74f};

// Row 4 rises from left to right while the others fall, so its largest weight stands in column 5
// instead of column 1.
constexpr float kAdaWeight[6][5] = {
    {0.04f, 0.03f, 0.02f, 0.01f, 0.00f}, {0.04f, 0.03f, 0.02f, 0.01f, 0.00f}, {0.04f, 0.03f, 0.02f, 0.01f, 0.00f},
    {0.00f, 0.01f, 0.02f, 0.03f, 0.04f}, {0.12f, 0.09f, 0.06f, 0.03f, 0.00f}, {0.04f, 0.03f, 0.02f, 0.01f, 0.00f},
};

const char* const kRatingCodes[7] = {"VL", "LO", "NM", "HI", "VH", "XH", "XX"};

// The first 20 names match the multiplier rows by position; the last six have no multiplier row.
// Reordering names alone would label the wrong multipliers.
const char* const kFactorNames[26] = {
    "Analyst Capability",
    "Programmer Capability",
    "Applications Experience",
    "Virtual Machine Experience",
    "Prog. Language Experience",
    "Execution Time Constraint",
    "Main Storage Constraint",
    "Virt. Machine Volatility",
    "Computer Turnaround Time",
    "Requirements Volatility",
    "Product Reliability",
    "Data Base Size",
    "Product Complexity",
    "Required Reuse",
    "Modern Programming Practices",
    "Use Of S/W Tools",
    "Required Security",
    "Mgmt Reserve For Risk",
    "Required Schedule",
    "Software Development Mode",
    "Ada Experience",
    "Design Thoroughness @ PDR",
    "Design Risk @ PDR",
    "Ada Requirements Volatility",
    "Ada Modern Programming Practices",
    "Ada Maintenance Procedures",
};

void copyCoefficients(SessionState& s) {
    for (int m = 1; m <= 4; ++m)
        for (int k = 1; k <= 4; ++k) s.modeCoefficients(m, k) = kModeCoefficients[m - 1][k - 1];
}

}  // namespace

// The two-letter codes carry a trailing blank so that every known mode gives three characters; any
// other number gives an empty text.
std::string modeCode(int mode) {
    switch (mode) {
        case 1: return "Ada";
        case 2: return "OR ";
        case 3: return "SD ";
        case 4: return "EB ";
        default: return "";
    }
}

void fillModelTables(SessionState& s, TableFill fill, std::string& coefficientSetName) {
    copyCoefficients(s);
    coefficientSetName = "DEFAULT";
    // Ratings, factor values and the other tables stay as they are when only the coefficients are
    // asked for.
    if (fill == TableFill::CoefficientsOnly) return;

    for (int r = 1; r <= 2; ++r)
        for (int k = 1; k <= 6; ++k) s.phasePercent(r, k) = kPhasePercent[r - 1][k - 1];
    for (int r = 1; r <= 16; ++r)
        for (int a = 1; a <= 8; ++a) s.activityPercent(r, a) = kActivityPercent[r - 1][a - 1];
    for (int i = 1; i <= 20; ++i)
        for (int r = 1; r <= 7; ++r) {
            s.developmentMultiplier(i, r) = kDevelopmentMultiplier[i - 1][r - 1];
            // Maintenance starts as a full copy of the development rows; rows 11 and 15 are
            // overwritten below, so that loop has to come after this one.
            s.maintenanceMultiplier(i, r) = kDevelopmentMultiplier[i - 1][r - 1];
        }
    for (int r = 1; r <= 7; ++r) {
        s.maintenanceMultiplier(11, r) = kMaintenanceReliability[r - 1];
        s.maintenanceMultiplier(15, r) = kMaintenancePractices[r - 1];
    }
    for (int r = 1; r <= 7; ++r) s.ratingCode(r) = kRatingCodes[r - 1];
    for (int i = 1; i <= 26; ++i) s.factorName(i) = kFactorNames[i - 1];

    for (int i = 1; i <= 17; ++i) {
        s.factorRating(i) = 3;
        // Read back from the table filled above, so this must follow the multiplier loop; column 3
        // gives 1.00 for each of these factors.
        s.factorValue(i) = s.developmentMultiplier(i, 3);
    }
    // Factor 18 is neutral at rating 1; rating 3 would start it at 1.40.
    s.factorRating(18) = 1;
    s.factorValue(18) = s.developmentMultiplier(18, 1);
    s.factorRating(19) = 3;
    s.factorValue(19) = 1.0f;
    // For factor 20 the rating is a development mode, so 4 means "EB " in modeCode, not the rating
    // code "HI".
    s.factorRating(20) = 4;
    s.factorValue(20) = 1.0f;

    for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 5; ++c) s.adaWeight(r, c) = kAdaWeight[r - 1][c - 1];
    s.adaWeightValue(1) = s.adaWeight(1, 1);
    s.adaWeightValue(2) = s.adaWeight(2, 1);
    s.adaWeightValue(3) = s.adaWeight(3, 1);
    // Column 5 because row 4 runs the other way; like its neighbours, this picks the row's largest
    // weight, 0.04.
    s.adaWeightValue(4) = s.adaWeight(4, 5);
    s.adaWeightValue(5) = s.adaWeight(5, 1);
    s.adaWeightValue(6) = s.adaWeight(6, 1);

    for (int y = 1; y <= 15; ++y) s.inflationPercent(y) = 0;
}

void initialiseSessionState(SessionState& s, Restart restart) {
    s.moduleCount = 0;
    s.hoursPerManMonth = 152;
    s.dollarsPerManHour = 73;
    s.recalcNeeded = kFalse;
    s.totalScheduleForced = kFalse;
    s.phaseScheduleForced = kFalse;
    s.phaseStaffForced = kFalse;

    s.factorRating(17) = 1;
    s.factorValue(17) = 1.0f;

    // Phase 6 is DT&E; the figures of the other phases are not cleared here.
    s.phases(6) = PhaseFigures{};
    s.annualChangeTraffic = 15;
    s.sysEngForced = kFalse;
    s.dteForced = kFalse;

    s.securityCode = securityCodeText(s.factorRating(17));
    for (int i = 1; i <= 5; ++i) s.commentLine(i) = "";

    // Restart keeps the tables and the reference values.
    if (restart == Restart::KeepTables) return;

    s.referenceHoursPerManMonth = 152;
    s.referenceDollarsPerManHour = 55;
    s.referenceAnnualChangeTraffic = 15;
    fillModelTables(s, TableFill::Whole, s.coefficientSetName);
    // The DT&E percentages come from the phase table, so they are taken only after the fill: 22
    // for effort and 28 for schedule.
    s.dteNominalPercent = s.phasePercent(1, 6);
    s.dteNominalSchedulePercent = s.phasePercent(2, 6);
    s.coefficientSetName = "DEFAULT";
}

}  // namespace zanto
