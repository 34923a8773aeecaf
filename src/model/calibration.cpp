// The fit of the coefficients to completed projects: one shop factor from
// the median of the residuals, or straight lines on the logarithms per mode,
// and the leave-one-out figures from the sorted residuals or the same
// running sums.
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

double medianWithout(const std::vector<double>& sorted, std::size_t rank) {
    const std::size_t n = sorted.size();
    if (n % 2 == 0) return rank < n / 2 ? sorted[n / 2] : sorted[n / 2 - 1];
    const std::size_t h = (n - 1) / 2;
    if (rank < h) return (sorted[h] + sorted[h + 1]) / 2;
    if (rank > h) return (sorted[h - 1] + sorted[h]) / 2;
    return (sorted[h - 1] + sorted[h + 1]) / 2;
}

namespace {

// A × KDSI^B × EAF, by its logarithm.
double estimateOf(const Coefficients& c, const CompletedProject& p) {
    return std::exp(std::log(c.a) + c.b * std::log(p.kdsi) + std::log(p.eaf));
}

// Each mode's A and B on its own projects, and each project's estimate by
// the fit without it.
void fitEachMode(const std::vector<CompletedProject>& projects, const std::vector<std::vector<std::size_t>>& ofMode,
                 FitKind fit, Calibration& result) {
    for (int mode = 1; mode <= 4; ++mode) {
        const std::vector<std::size_t>& members = ofMode[mode];
        ModeFit& mf = result.modes(mode);
        const Coefficients& start = mf.before;

        // ln(effort / EAF) against ln KDSI.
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

        for (std::size_t k = 0; k < members.size(); ++k) {
            const CompletedProject& p = projects[members[k]];
            ProjectEstimates& e = result.projects[members[k]];
            e.after = estimateOf(mf.after, p);
            // The same fit without this project: its point taken out of the sums.
            const double x = points[k].first - effort.x0;
            const double y = points[k].second - effort.y0;
            const Line without = fitLine(effort.sums.without(x, y), effort, start.b, fit);
            e.leaveOneOut = without.fitted == Fitted::None
                                ? e.before
                                : estimateOf(Coefficients{std::exp(without.intercept), without.slope}, p);
        }
    }
}

// One shop factor for every mode, from the median of the residuals; left
// out, each project's factor is the median of the others, found from its
// rank among the sorted residuals.
void fitShopFactor(const std::vector<CompletedProject>& projects, Calibration& result) {
    const std::size_t n = projects.size();
    ShopFactor& sf = result.shopFactor;
    sf.projects = static_cast<int>(n);
    for (std::size_t i = 0; i < n; ++i) {
        result.projects[i].after = result.projects[i].before;
        result.projects[i].leaveOneOut = result.projects[i].before;
    }
    if (n < static_cast<std::size_t>(kProjectsForShopFactor)) return;

    std::vector<double> residual(n);
    for (std::size_t i = 0; i < n; ++i) {
        const CompletedProject& p = projects[i];
        const Coefficients& start = result.modes(p.mode).before;
        residual[i] = std::log(p.effort) - std::log(start.a) - start.b * std::log(p.kdsi) - std::log(p.eaf);
    }
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return residual[x] < residual[y]; });
    std::vector<double> sorted(n);
    std::vector<std::size_t> rank(n);
    for (std::size_t j = 0; j < n; ++j) {
        sorted[j] = residual[order[j]];
        rank[order[j]] = j;
    }
    const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;

    sf.fitted = true;
    sf.k = std::exp(median);
    for (int mode = 1; mode <= 4; ++mode) {
        ModeFit& mf = result.modes(mode);
        mf.effort = Fitted::Constant;
        mf.after.a = sf.k * mf.before.a;
        mf.scale = sf.k;
    }
    const bool enoughWithoutOne = n - 1 >= static_cast<std::size_t>(kProjectsForShopFactor);
    for (std::size_t i = 0; i < n; ++i) {
        const CompletedProject& p = projects[i];
        ProjectEstimates& e = result.projects[i];
        // The residuals are those of the starting coefficients, so a factor
        // adds its logarithm to the starting estimate's.
        const double lnBefore = std::log(p.effort) - residual[i];
        e.after = std::exp(lnBefore + median);
        if (enoughWithoutOne) e.leaveOneOut = std::exp(lnBefore + medianWithout(sorted, rank[i]));
    }
}

}  // namespace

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
        ModeFit& mf = result.modes(mode);
        mf.projects = static_cast<int>(ofMode[mode].size());
        mf.before = base(mode);
        mf.after = base(mode);
    }
    for (std::size_t i = 0; i < projects.size(); ++i)
        result.projects[i].before = estimateOf(base(projects[i].mode), projects[i]);

    // Effort.
    if (fit == FitKind::Pooled) {
        fitShopFactor(projects, result);
    } else {
        fitEachMode(projects, ofMode, fit, result);
    }
    const FitKind scheduleFit = fit == FitKind::Pooled ? FitKind::Constant : fit;

    for (int mode = 1; mode <= 4; ++mode) {
        const std::vector<std::size_t>& members = ofMode[mode];
        ModeFit& mf = result.modes(mode);

        std::vector<double> errorsBefore, errorsAfter, errorsLeftOut;
        double lnScale = 0;
        for (std::size_t i : members) {
            const CompletedProject& p = projects[i];
            const ProjectEstimates& e = result.projects[i];
            errorsBefore.push_back(relativeError(e.before, p.effort));
            errorsAfter.push_back(relativeError(e.after, p.effort));
            errorsLeftOut.push_back(relativeError(e.leaveOneOut, p.effort));
            lnScale += std::log(mf.after.a / mf.before.a) + (mf.after.b - mf.before.b) * std::log(p.kdsi);
        }
        if (fit != FitKind::Pooled && mf.effort != Fitted::None)
            mf.scale = std::exp(lnScale / static_cast<double>(members.size()));
        AccuracyFigures& acc = result.accuracy(mode);
        acc.before = accuracyOf(errorsBefore);
        acc.after = accuracyOf(errorsAfter);
        acc.leaveOneOut = accuracyOf(errorsLeftOut);

        // Schedule: ln months against ln of the fitted effort estimate.
        std::vector<std::pair<double, double>> timed;
        for (std::size_t i : members) {
            const CompletedProject& p = projects[i];
            const double estimate = result.projects[i].after;
            if (p.months > 0 && estimate > 0 && std::isfinite(estimate))
                timed.emplace_back(std::log(estimate), std::log(p.months));
        }
        mf.projectsWithMonths = static_cast<int>(timed.size());
        const ModePoints schedule = collect(timed);
        const Line months = fitLine(schedule.sums, schedule, mf.before.d, scheduleFit);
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

std::vector<Outlier> outliersOf(const std::vector<CompletedProject>& projects, const Calibration& c, double limit) {
    std::vector<Outlier> out;
    for (std::size_t i = 0; i < projects.size(); ++i) {
        const double ratio = projects[i].effort / c.projects[i].after;
        if (ratio > limit || ratio < 1 / limit) out.push_back(Outlier{i, ratio});
    }
    return out;
}

}  // namespace zanto
