// Local calibration: the equation coefficients of each development mode
// refitted to completed projects, and how well the estimates meet the actual
// efforts before and after, in-sample and by leave-one-out. Pure arithmetic,
// in double; the coefficients go back into the session as single values.
#pragma once

#include <vector>

#include "core/table.h"

namespace zanto {

// A, B, C, D of one development mode: MM = A × KDSI^B, TDEV = C × MM^D.
struct Coefficients {
    double a = 0;
    double b = 0;
    double c = 0;
    double d = 0;
};

// Indexed by the mode: 1 Ada, 2 Organic, 3 Semidetached, 4 Embedded.
using ModeCoefficientTable = Table<Coefficients, 4>;

// One completed project as the fit sees it.
struct CompletedProject {
    int mode = 4;
    double kdsi = 0;    // delivered size, thousands of source instructions
    double eaf = 1;     // product of the factor multipliers
    double effort = 0;  // actual effort, man-months of 152 hours, design through integration and test
    double months = 0;  // actual schedule of those phases; 0 when not known
};

enum class FitKind {
    Constant,             // A (and C) alone, the exponents kept
    ConstantAndExponent,  // A and B (C and D) by least squares where there are enough projects
};

// The fewest projects of a mode for a fit of the constant alone, and for a
// fit of constant and exponent; with fewer the coefficients stay as they were.
constexpr int kProjectsForConstant = 5;
constexpr int kProjectsForExponent = 10;

enum class Fitted {
    None,                 // kept: too few projects
    Constant,             // A (or C) fitted, the exponent kept
    ConstantAndExponent,  // both fitted
};

// What the fit did for one mode.
struct ModeFit {
    int projects = 0;
    int projectsWithMonths = 0;
    Fitted effort = Fitted::None;    // A, B
    Fitted schedule = Fitted::None;  // C, D
    // An exponent was asked for and there were enough projects, but their
    // sizes (or, for D, their efforts) were all alike, so it stayed.
    bool exponentUndetermined = false;
    bool scheduleExponentUndetermined = false;
    Coefficients before;
    Coefficients after;
};

// The field's measures of one set of estimates, in percent.
struct Accuracy {
    int projects = 0;
    double mmre = 0;    // mean magnitude of relative error
    double mdmre = 0;   // its median
    double pred25 = 0;  // share of projects with a relative error of at most 25 percent
};

struct AccuracyFigures {
    Accuracy before;       // the starting coefficients
    Accuracy after;        // the fitted ones, on the projects they were fitted to
    Accuracy leaveOneOut;  // each project by a fit made without it
};

// Effort estimates of one project (A × KDSI^B × EAF, 152-hour man-months).
struct ProjectEstimates {
    double before = 0;
    double after = 0;
    double leaveOneOut = 0;
};

struct Calibration {
    Table<ModeFit, 4> modes;
    Table<AccuracyFigures, 4> accuracy;  // of each mode's projects
    AccuracyFigures total;               // of all projects
    std::vector<ProjectEstimates> projects;  // in the order given
};

// Fits the coefficients of each mode, starting from `base`:
// - effort: ln A = mean of ln(effort / (EAF × KDSI^B)) with B kept; with
//   ConstantAndExponent and at least kProjectsForExponent projects, ln A and B
//   by ordinary least squares of ln(effort / EAF) on ln KDSI;
// - schedule, on the projects with months: the same on ln months against
//   ln of the fitted effort estimate, for C and D;
// - leave-one-out: for each project the same fit (same thresholds) on the
//   other projects of its mode, taken from running sums.
// Every project must have a mode 1 to 4 and a positive size, EAF and effort.
Calibration calibrate(const std::vector<CompletedProject>& projects, const ModeCoefficientTable& base, FitKind fit);

// |estimate - actual| / actual.
double relativeError(double estimate, double actual);
// MMRE, MdMRE (the mean of the two middle values for an even count) and
// PRED(25) of these relative errors; all zero for none.
Accuracy accuracyOf(std::vector<double> errors);

}  // namespace zanto
