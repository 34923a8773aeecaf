// The fit of the coefficients to completed projects, straight lines on the
// logarithms, and the leave-one-out figures from the same running sums.
#include "model/calibration.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zanto {

namespace {

// Sums of the points of a straight-line fit y = p + q x. The points are
// taken relative to an origin near their mean, so that taking one out again
// loses no digits.
struct LineSums {
    double n = 0;
    double x = 0;
    double y = 0;
    double xx = 0;
    double xy = 0;

    void add(double px, double py) {
        n += 1;
        x += px;
        y += py;
        xx += px * px;
        xy += px * py;
    }
    LineSums without(double px, double py) const { return {n - 1, x - px, y - py, xx - px * px, xy - px * py}; }
};

// Points of one mode, with the origin the sums are taken from.
struct ModePoints {
    double x0 = 0;
    double y0 = 0;
    LineSums sums;
};

struct Line {
    Fitted fitted = Fitted::None;
    bool exponentUndetermined = false;
    double intercept = 0;  // ln A (ln C)
    double slope = 0;      // B (D)
};

// ln size values that differ by less than this (as a variance) give no exponent.
constexpr double kLeastSpread = 1e-12;

// The fit of the rules: nothing below kProjectsForConstant points; the
// intercept alone with the slope kept; both by least squares with
// kProjectsForExponent points or more when asked for.
Line fitLine(const LineSums& s, const ModePoints& origin, double keptSlope, FitKind kind) {
    Line line;
    if (s.n < kProjectsForConstant) return line;
    if (kind == FitKind::ConstantAndExponent && s.n >= kProjectsForExponent) {
        const double sxx = s.xx - s.x * s.x / s.n;
        const double sxy = s.xy - s.x * s.y / s.n;
        if (sxx > kLeastSpread * s.n) {
            line.fitted = Fitted::ConstantAndExponent;
            line.slope = sxy / sxx;
            line.intercept = (s.y - line.slope * s.x) / s.n + origin.y0 - line.slope * origin.x0;
            return line;
        }
        line.exponentUndetermined = true;
    }
    line.fitted = Fitted::Constant;
    line.slope = keptSlope;
    line.intercept = (s.y - keptSlope * s.x) / s.n + origin.y0 - keptSlope * origin.x0;
    return line;
}

double effortPoint(const CompletedProject& p) { return std::log(p.effort / p.eaf); }

// Origin at the mean of the points, then their sums.
template <typename Points>
ModePoints collect(const Points& points) {
    ModePoints m;
    double n = 0;
    for (auto [x, y] : points) {
        m.x0 += x;
        m.y0 += y;
        n += 1;
    }
    if (n > 0) {
        m.x0 /= n;
        m.y0 /= n;
    }
    for (auto [x, y] : points) m.sums.add(x - m.x0, y - m.y0);
    return m;
}

}  // namespace

double relativeError(double estimate, double actual) { return std::fabs(estimate - actual) / actual; }

Accuracy accuracyOf(std::vector<double> errors) {
    Accuracy a;
    a.projects = static_cast<int>(errors.size());
    if (errors.empty()) return a;
    const double n = static_cast<double>(errors.size());
    double sum = 0;
    double within = 0;
    for (double e : errors) {
        sum += e;
        if (e <= 0.25) within += 1;
    }
    a.mmre = 100 * sum / n;
    a.pred25 = 100 * within / n;
    // The median without a full sort: the upper middle value, and for an
    // even count the largest of the values below it.
    const std::size_t half = errors.size() / 2;
    std::nth_element(errors.begin(), errors.begin() + static_cast<std::ptrdiff_t>(half), errors.end());
    double median = errors[half];
    if (errors.size() % 2 == 0)
        median = (median + *std::max_element(errors.begin(), errors.begin() + static_cast<std::ptrdiff_t>(half))) / 2;
    a.mdmre = 100 * median;
    return a;
}

Calibration calibrate(const std::vector<CompletedProject>& projects, const ModeCoefficientTable& base, FitKind fit) {
    Calibration result;
    result.projects.resize(projects.size());

    std::vector<std::vector<std::size_t>> ofMode(5);
    for (std::size_t i = 0; i < projects.size(); ++i) {
        const int mode = projects[i].mode;
        if (mode < 1 || mode > 4) throw std::invalid_argument("a project without a development mode");
        ofMode[mode].push_back(i);
    }

    for (int mode = 1; mode <= 4; ++mode) {
        const std::vector<std::size_t>& members = ofMode[mode];
        const Coefficients& start = base(mode);
        ModeFit& mf = result.modes(mode);
        mf.projects = static_cast<int>(members.size());
        mf.before = start;
        mf.after = start;

        // Effort: ln(effort / EAF) against ln KDSI.
        std::vector<std::pair<double, double>> points;
        points.reserve(members.size());
        for (std::size_t i : members) points.emplace_back(std::log(projects[i].kdsi), effortPoint(projects[i]));
        const ModePoints effort = collect(points);
        const Line line = fitLine(effort.sums, effort, start.b, fit);
        mf.effort = line.fitted;
        mf.exponentUndetermined = line.exponentUndetermined;
        if (line.fitted != Fitted::None) {
            mf.after.a = std::exp(line.intercept);
            mf.after.b = line.slope;
        }

        std::vector<double> errorsBefore, errorsAfter, errorsLeftOut;
        for (std::size_t k = 0; k < members.size(); ++k) {
            const CompletedProject& p = projects[members[k]];
            ProjectEstimates& e = result.projects[members[k]];
            e.before = start.a * std::pow(p.kdsi, start.b) * p.eaf;
            e.after = mf.after.a * std::pow(p.kdsi, mf.after.b) * p.eaf;
            // The same fit without this project: its point taken out of the sums.
            const double x = points[k].first - effort.x0;
            const double y = points[k].second - effort.y0;
            const Line without = fitLine(effort.sums.without(x, y), effort, start.b, fit);
            e.leaveOneOut = without.fitted == Fitted::None
                                ? e.before
                                : std::exp(without.intercept) * std::pow(p.kdsi, without.slope) * p.eaf;
            errorsBefore.push_back(relativeError(e.before, p.effort));
            errorsAfter.push_back(relativeError(e.after, p.effort));
            errorsLeftOut.push_back(relativeError(e.leaveOneOut, p.effort));
        }
        AccuracyFigures& acc = result.accuracy(mode);
        acc.before = accuracyOf(errorsBefore);
        acc.after = accuracyOf(errorsAfter);
        acc.leaveOneOut = accuracyOf(errorsLeftOut);

        // Schedule: ln months against ln of the fitted effort estimate.
        std::vector<std::pair<double, double>> timed;
        for (std::size_t i : members) {
            const CompletedProject& p = projects[i];
            const double estimate = result.projects[i].after;
            if (p.months > 0 && estimate > 0) timed.emplace_back(std::log(estimate), std::log(p.months));
        }
        mf.projectsWithMonths = static_cast<int>(timed.size());
        const ModePoints schedule = collect(timed);
        const Line months = fitLine(schedule.sums, schedule, start.d, fit);
        mf.schedule = months.fitted;
        mf.scheduleExponentUndetermined = months.exponentUndetermined;
        if (months.fitted != Fitted::None) {
            mf.after.c = std::exp(months.intercept);
            mf.after.d = months.slope;
        }
    }

    std::vector<double> before, after, leftOut;
    for (std::size_t i = 0; i < projects.size(); ++i) {
        const ProjectEstimates& e = result.projects[i];
        before.push_back(relativeError(e.before, projects[i].effort));
        after.push_back(relativeError(e.after, projects[i].effort));
        leftOut.push_back(relativeError(e.leaveOneOut, projects[i].effort));
    }
    result.total.before = accuracyOf(std::move(before));
    result.total.after = accuracyOf(std::move(after));
    result.total.leaveOneOut = accuracyOf(std::move(leftOut));
    return result;
}

}  // namespace zanto
