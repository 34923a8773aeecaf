// Local calibration: the equation coefficients of the development modes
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
    Pooled,               // one shop factor k for every mode: each A times k, the exponents kept; C per mode
    Constant,             // A (and C) of each mode alone, the exponents kept
    ConstantAndExponent,  // A and B (C and D) of each mode by least squares where there are enough projects
};

// The fewest projects of a mode for a fit of the constant alone, and for a
// fit of constant and exponent; with fewer the coefficients stay as they were.
// A shop factor needs as many projects as a constant, over all modes.
constexpr int kProjectsForConstant = 5;
constexpr int kProjectsForExponent = 10;
constexpr int kProjectsForShopFactor = 5;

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
    // How many times the starting estimates the fitted ones are, taken over
    // the mode's projects (the geometric mean of after / before): A' / A
    // where the exponent is kept, k for every mode of a pooled fit; 1 when
    // nothing was fitted.
    double scale = 1;
};

// The pooled fit: k = exp(median of ln(effort / starting estimate)) over the
// projects of every mode.
struct ShopFactor {
    bool fitted = false;  // false: fewer than kProjectsForShopFactor projects, or not a pooled fit
    int projects = 0;
    double k = 1;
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
    ShopFactor shopFactor;
    Table<ModeFit, 4> modes;
    Table<AccuracyFigures, 4> accuracy;      // of each mode's projects
    AccuracyFigures total;                   // of all projects
    std::vector<ProjectEstimates> projects;  // in the order given
};

// Fits the coefficients, starting from `base`:
// - effort, Pooled: the residual of a project is r = ln effort - ln A - B ln
//   KDSI - ln EAF with its mode's starting A and B; with at least
//   kProjectsForShopFactor projects k = exp(median of r) (the mean of the two
//   middle values for an even count), and every mode, those without projects
//   too, gets k × A and keeps B;
// - effort, Constant: per mode, ln A = mean of ln(effort / (EAF × KDSI^B))
//   with B kept; ConstantAndExponent: with at least kProjectsForExponent
//   projects, ln A and B by ordinary least squares of ln(effort / EAF) on
//   ln KDSI;
// - schedule, per mode on the projects with months: the same on ln months
//   against ln of the fitted effort estimate, for C (and D with
//   ConstantAndExponent);
// - leave-one-out: for each project the same fit (same thresholds) on the
//   other projects, per mode from running sums, pooled from the rank of its
//   residual among the sorted residuals.
// Every project must have a mode 1 to 4 and a positive size, EAF and effort.
// An estimate is exp(ln A + B ln KDSI + ln EAF): one out of the range of
// doubles comes out infinite or zero, never as not-a-number.
Calibration calibrate(const std::vector<CompletedProject>& projects, const ModeCoefficientTable& base, FitKind fit);

// The median of sorted values with the one at `rank` taken out (at least
// two values).
double medianWithout(const std::vector<double>& sorted, std::size_t rank);

// A project whose actual effort is more than `limit` times its estimate
// after the fit, or less than 1 / limit of it.
struct Outlier {
    std::size_t project = 0;  // index in the order given
    double ratio = 0;         // actual / estimate after
};
std::vector<Outlier> outliersOf(const std::vector<CompletedProject>& projects, const Calibration& c, double limit);

// |estimate - actual| / actual.
double relativeError(double estimate, double actual);
// MMRE, MdMRE (the mean of the two middle values for an even count) and
// PRED(25) of these relative errors; all zero for none.
Accuracy accuracyOf(std::vector<double> errors);

}  // namespace zanto
