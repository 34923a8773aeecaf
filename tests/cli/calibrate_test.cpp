// Local calibration: the fit and its accuracy figures, the history file, the
// coefficient file written from it, and that file in use in the console.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/subcommands.h"
#include "cli_fixture.h"
#include "text/clock.h"
#include "model/calibration.h"
#include "scenario.h"
#include "shell/session_file.h"
#include "store/file_layouts.h"
#include "store/line_format.h"

using namespace zanto;
using zanto::test::newModule;
using zanto::test::Scenario;
using zanto::test::TempFolder;

namespace {

using zanto::test::lines;

// ---- Runs of the command

using Outcome = test::CliOutcome;

Outcome run(const std::vector<std::string>& args) { return test::runCli(args); }

// Keeps the input and output files of one test in a temporary folder. put writes a file and
// returns its full path, so the call can stand directly in an argument list; path gives the full
// name of a file the command is still to write, or of one that is to be missing.
struct Files {
    TempFolder folder;
    std::string put(const std::string& name, const std::string& bytes) const {
        folder.write(name, bytes);
        return path(name);
    }
    std::string path(const std::string& name) const { return (folder.path() / name).string(); }
};

// Puts the subcommand in front of args and asks for JSON at the end. A failed run is recorded with
// its error text but does not stop the test, since EXPECT goes on; the empty object spares the
// parser an output that may not be JSON and lets a caller test for a key, as the console test
// does.
nlohmann::json calibrateJson(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"calibrate"};
    all.insert(all.end(), args.begin(), args.end());
    all.insert(all.end(), {"--format", "json"});
    Outcome o = run(all);
    EXPECT_EQ(o.status, 0) << o.err;
    return o.status == 0 ? nlohmann::json::parse(o.out) : nlohmann::json::object();
}

std::string fixturePath(const std::string& name) {
    return (std::filesystem::path(__FILE__).parent_path() / "fixtures" / name).string();
}

const std::string kHistory63 = fixturePath("history63.csv");

// The built-in coefficients of the model's table.
ModeCoefficientTable builtIn() {
    ModeCoefficientTable t;
    // The rows are Ada, Organic, Semidetached and Embedded, as modes 1 to 4; the columns are A and
    // B of effort = A × KDSI^B × EAF, then C and D of months = C × effort^D. Many expected figures
    // below are worked from these numbers, such as 3.4644 for Organic, so a change here has to be
    // followed there.
    t(1) = {6.8, 0.941, 4.376, 0.32};
    t(2) = {3.4644, 1.05, 3.65, 0.38};
    t(3) = {3.97, 1.12, 3.8, 0.35};
    t(4) = {3.312, 1.2, 4.376, 0.32};
    return t;
}

// Every project of `mode` on the line ln(effort / EAF) = ln a + b ln KDSI,
// times exp(d) for the deviation d of each.
std::vector<CompletedProject> onLine(int mode, double a, double b, const std::vector<double>& deviations) {
    std::vector<CompletedProject> out;
    for (std::size_t i = 0; i < deviations.size(); ++i) {
        CompletedProject p;
        p.mode = mode;
        // The sizes 3, 10, 17 and so on differ, which a slope needs, and the EAF runs from 0.7 to
        // 1.1 and starts again after five projects. The months stay unset, which the fit takes as
        // no schedule.
        p.kdsi = 3.0 + 7.0 * static_cast<double>(i);
        p.eaf = 0.7 + 0.1 * static_cast<double>(i % 5);
        // ln(effort / EAF) - b ln KDSI comes to ln a + d, so d is the residual of the project
        // about the line. With a = 3, b = 1.05, size 3, EAF 0.7 and d = 0.1 the effort is 3 × 3.17
        // × 0.7 × 1.105, about 7.36.
        p.effort = a * std::pow(p.kdsi, b) * p.eaf * std::exp(deviations[i]);
        out.push_back(p);
    }
    return out;
}

double meanOf(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s / static_cast<double>(v.size());
}

// Takes a copy because it sorts. An even count gives the mean of the two middle values: 0.1, 0.2,
// 0.4 and 0.5 give 0.3. The list must not be empty.
double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Percentage of the errors that are at most 0.25, the limit included. The errors are fractions, so
// 0.1, 0.25 and 0.3 give 66.7.
double withinQuarter(const std::vector<double>& v) {
    return 100.0 * static_cast<double>(std::count_if(v.begin(), v.end(), [](double e) { return e <= 0.25; })) /
           static_cast<double>(v.size());
}

// The errors are fractions, worked out by the caller in its own way, while Accuracy holds
// percentages: hence the factor 100, which withinQuarter has already applied. The last argument
// names the group in a failure.
void expectAccuracy(const Accuracy& a, const std::vector<double>& errors, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(a.projects, static_cast<int>(errors.size()));
    EXPECT_NEAR(a.mmre, 100 * meanOf(errors), 1e-9);
    EXPECT_NEAR(a.mdmre, 100 * medianOf(errors), 1e-9);
    EXPECT_NEAR(a.pred25, withinQuarter(errors), 1e-9);
}

}  // namespace

// ---- The fit on small histories worked out by hand

TEST(CalibrationFit, ConstantIsTheMeanLogResidualAndLeaveOneOutRefitsWithoutTheProject) {
    // Six projects at 3 × KDSI^1.05 × EAF, each off by exp(d); the d add up
    // to 0, so the fit gives A = 3. Without project i the mean of the other
    // five is -d/5, so its estimate is 3 e^(-d/5) against 3 e^d: an error of
    // |e^(-1.2 d) - 1|. In-sample the error is |e^(-d) - 1|; with the
    // starting A = 3.4644 it is |1.1548 e^(-d) - 1|.
    const std::vector<double> d = {0.1, -0.1, 0.2, -0.2, 0.3, -0.3};
    const std::vector<CompletedProject> projects = onLine(2, 3.0, 1.05, d);
    const Calibration c = calibrate(projects, builtIn(), FitKind::Constant);

    const ModeFit& organic = c.modes(2);
    EXPECT_EQ(organic.projects, 6);
    EXPECT_EQ(organic.effort, Fitted::Constant);
    EXPECT_NEAR(organic.after.a, 3.0, 1e-12);
    // Compared exactly: a coefficient that is not fitted has to be carried over unchanged, not
    // computed again to nearly the same value.
    EXPECT_EQ(organic.after.b, 1.05);
    EXPECT_EQ(organic.after.c, 3.65);  // no months: C and D stay
    EXPECT_EQ(organic.schedule, Fitted::None);

    std::vector<double> before, after, leftOut;
    for (double x : d) {
        before.push_back(std::fabs(3.4644 / 3.0 * std::exp(-x) - 1));
        after.push_back(std::fabs(std::exp(-x) - 1));
        leftOut.push_back(std::fabs(std::exp(-1.2 * x) - 1));
    }
    for (std::size_t i = 0; i < d.size(); ++i) {
        EXPECT_NEAR(c.projects[i].after, 3.0 * std::pow(projects[i].kdsi, 1.05) * projects[i].eaf, 1e-9);
        // For d = 0.3 the other five average -0.06, so the estimate is 3 e^(-0.06) against 3
        // e^0.3: a ratio of e^(-0.36), about 0.698. Dividing by the effort cancels size and EAF
        // and makes the tolerance relative.
        EXPECT_NEAR(c.projects[i].leaveOneOut / projects[i].effort, std::exp(-1.2 * d[i]), 1e-12);
    }
    expectAccuracy(c.accuracy(2).before, before, "before");
    expectAccuracy(c.accuracy(2).after, after, "after");
    expectAccuracy(c.accuracy(2).leaveOneOut, leftOut, "leave-one-out");
    // The errors after: .0952, .1052, .1813, .2214, .2592, .3499.
    EXPECT_NEAR(c.accuracy(2).after.mdmre, 100 * (0.1812692 + 0.2214028) / 2, 1e-5);
    // Four of the six errors listed are within 0.25, which gives 66.7; 0.2592 and 0.3499 are
    // beyond it.
    EXPECT_NEAR(c.accuracy(2).after.pred25, 100.0 * 4 / 6, 1e-9);
    // Only organic projects: the total is theirs.
    expectAccuracy(c.total.leaveOneOut, leftOut, "total");
}

TEST(CalibrationFit, TooFewProjectsKeepTheCoefficientsInTheFitAndWithoutTheProject) {
    const std::vector<double> d = {0.3, -0.1, 0.2, -0.25, 0.05, 0.1, -0.15, 0.2, -0.3, 0.1, 0.02};
    struct Case {
        std::size_t projects;
        FitKind kind;
        Fitted fitted;      // the whole mode
        Fitted withoutOne;  // the fit without a project
    };
    // A needs five projects of the mode and A with B needs ten; the fit without a project has one
    // fewer and is judged by its own count. Hence with five projects A is fitted but the four left
    // keep the starting set, and with ten B is fitted while the nine left give A alone.
    const Case cases[] = {
        {4, FitKind::Constant, Fitted::None, Fitted::None},
        {4, FitKind::ConstantAndExponent, Fitted::None, Fitted::None},
        {5, FitKind::Constant, Fitted::Constant, Fitted::None},
        {6, FitKind::Constant, Fitted::Constant, Fitted::Constant},
        {9, FitKind::ConstantAndExponent, Fitted::Constant, Fitted::Constant},
        {10, FitKind::ConstantAndExponent, Fitted::ConstantAndExponent, Fitted::Constant},
        {11, FitKind::ConstantAndExponent, Fitted::ConstantAndExponent, Fitted::ConstantAndExponent},
    };
    const ModeCoefficientTable base = builtIn();
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.projects) + " projects");
        std::vector<CompletedProject> projects =
            onLine(4, 2.5, 1.1, std::vector<double>(d.begin(), d.begin() + static_cast<long>(k.projects)));
        const Calibration c = calibrate(projects, base, k.kind);
        EXPECT_EQ(c.modes(4).effort, k.fitted);
        if (k.fitted == Fitted::None) {
            EXPECT_EQ(c.modes(4).after.a, base(4).a);
            EXPECT_EQ(c.modes(4).after.b, base(4).b);
        }
        // The fit without project 0, worked out plainly from the others.
        std::vector<double> x, y;
        for (std::size_t i = 1; i < projects.size(); ++i) {
            x.push_back(std::log(projects[i].kdsi));
            y.push_back(std::log(projects[i].effort / projects[i].eaf));
        }
        // With fewer than five projects left, lnA is worked out here as well, but the expected
        // value below is taken from the base set instead.
        double lnA = 0, b = base(4).b;
        if (k.withoutOne == Fitted::ConstantAndExponent) {
            const double mx = meanOf(x), my = meanOf(y);
            double sxy = 0, sxx = 0;
            for (std::size_t i = 0; i < x.size(); ++i) {
                sxy += (x[i] - mx) * (y[i] - my);
                sxx += (x[i] - mx) * (x[i] - mx);
            }
            // Least squares on the logarithms: the slope is the sum of products over the sum of
            // squares of x, and the line goes through the means, which gives ln A. Project 0 must
            // be outside the means too, or it would still act on its own estimate.
            b = sxy / sxx;
            lnA = my - b * mx;
        } else {
            std::vector<double> r;
            for (std::size_t i = 0; i < x.size(); ++i) r.push_back(y[i] - b * x[i]);
            lnA = meanOf(r);
        }
        const CompletedProject& p = projects[0];
        const double expected = k.withoutOne == Fitted::None ? base(4).a * std::pow(p.kdsi, base(4).b) * p.eaf
                                                             : std::exp(lnA) * std::pow(p.kdsi, b) * p.eaf;
        EXPECT_NEAR(c.projects[0].leaveOneOut / expected, 1.0, 1e-12);
        if (k.withoutOne == Fitted::None) {
            // Exact equality holds the fit to handing on the starting estimate itself; a way
            // through logarithms and back could differ in the last digits.
            EXPECT_EQ(c.projects[0].leaveOneOut, c.projects[0].before);
        }
    }
}

TEST(CalibrationFit, ExponentsComeBackFromProjectsOnALine) {
    // Ten embedded projects exactly on 2.5 × KDSI^1.1, with schedules exactly
    // on 2.8 × MM^0.35 of that effort; two more without months count for the
    // effort only.
    std::vector<CompletedProject> projects = onLine(4, 2.5, 1.1, std::vector<double>(12, 0.0));
    // The first ten get months, worked from their own efforts, and the last two keep none, so the
    // twelve efforts and the ten schedules are counted apart.
    for (std::size_t i = 0; i < 10; ++i) projects[i].months = 2.8 * std::pow(projects[i].effort, 0.35);

    const Calibration ab = calibrate(projects, builtIn(), FitKind::ConstantAndExponent);
    const ModeFit& f = ab.modes(4);
    EXPECT_EQ(f.effort, Fitted::ConstantAndExponent);
    EXPECT_NEAR(f.after.a, 2.5, 1e-9);
    EXPECT_NEAR(f.after.b, 1.1, 1e-12);
    EXPECT_EQ(f.projectsWithMonths, 10);
    EXPECT_EQ(f.schedule, Fitted::ConstantAndExponent);
    EXPECT_NEAR(f.after.c, 2.8, 1e-9);
    EXPECT_NEAR(f.after.d, 0.35, 1e-12);
    EXPECT_NEAR(ab.total.after.mmre, 0, 1e-9);
    EXPECT_NEAR(ab.total.leaveOneOut.mmre, 0, 1e-9);

    // The constant alone: ln C = mean of ln months - D ln(fitted effort), D kept.
    const Calibration a = calibrate(projects, builtIn(), FitKind::Constant);
    // The schedule is fitted on the fitted efforts, not on the actual ones. With the constant
    // alone B stays at 1.2 while the projects lie on 1.1, so the two differ, and using
    // projects[i].effort here would give another C.
    std::vector<double> r;
    for (std::size_t i = 0; i < 10; ++i)
        r.push_back(std::log(projects[i].months) - 0.32 * std::log(a.projects[i].after));
    EXPECT_EQ(a.modes(4).schedule, Fitted::Constant);
    EXPECT_NEAR(a.modes(4).after.c, std::exp(meanOf(r)), 1e-12);
    EXPECT_EQ(a.modes(4).after.d, 0.32);

    // With four schedules only, C and D stay.
    for (std::size_t i = 4; i < projects.size(); ++i) projects[i].months = 0;
    const Calibration few = calibrate(projects, builtIn(), FitKind::ConstantAndExponent);
    EXPECT_EQ(few.modes(4).projectsWithMonths, 4);
    EXPECT_EQ(few.modes(4).schedule, Fitted::None);
    EXPECT_EQ(few.modes(4).after.c, 4.376);
    EXPECT_EQ(few.modes(4).after.d, 0.32);
}

TEST(CalibrationFit, SizesAllAlikeGiveNoExponent) {
    std::vector<CompletedProject> projects =
        onLine(3, 3.0, 1.12, {0.1, -0.1, 0.2, -0.2, 0.3, -0.3, 0, 0.1, -0.1, 0.05});
    // Ten projects would be enough for an exponent, but with one common size the spread of ln KDSI
    // vanishes and the slope has nothing to divide by. The efforts keep their values from the
    // different sizes. The fit has to fall back on A alone, keep B at 1.12 and set the flag that
    // tells this case from too few projects.
    for (CompletedProject& p : projects) p.kdsi = 40;
    const Calibration c = calibrate(projects, builtIn(), FitKind::ConstantAndExponent);
    EXPECT_EQ(c.modes(3).effort, Fitted::Constant);
    EXPECT_TRUE(c.modes(3).exponentUndetermined);
    EXPECT_EQ(c.modes(3).after.b, 1.12);
    EXPECT_TRUE(std::isfinite(c.modes(3).after.a));
}

TEST(CalibrationFit, AccuracyMeasures) {
    struct Case {
        std::vector<double> errors;
        double mmre, mdmre, pred25;
    };
    const Case cases[] = {
        {{}, 0, 0, 0},
        {{0.3}, 30, 30, 0},
        {{0.25}, 25, 25, 100},  // 25 percent counts
        {{0.1, 0.5, 0.2}, 80.0 / 3, 20, 200.0 / 3},
        {{0.5, 0.1, 0.25, 0.2}, 26.25, 22.5, 75},  // an even count: the mean of the middle two
    };
    for (const Case& k : cases) {
        // In the last case the errors add up to 1.05, so their mean is 26.25 percent; sorted they
        // are 0.1, 0.2, 0.25 and 0.5, so the median is 22.5, and three of four are within a
        // quarter. An empty list gives zeros, not a division by zero.
        const Accuracy a = accuracyOf(k.errors);
        EXPECT_EQ(a.projects, static_cast<int>(k.errors.size()));
        EXPECT_NEAR(a.mmre, k.mmre, 1e-12);
        EXPECT_NEAR(a.mdmre, k.mdmre, 1e-12);
        EXPECT_NEAR(a.pred25, k.pred25, 1e-12);
    }
    // The second argument is the actual effort and the divisor; swapped, the first line would give
    // 1/3. Half too much and half too little count alike.
    EXPECT_DOUBLE_EQ(relativeError(150, 100), 0.5);
    EXPECT_DOUBLE_EQ(relativeError(50, 100), 0.5);
}

// ---- One shop factor for every mode

TEST(CalibrationFit, ShopFactorWorkedByHand) {
    // Efforts at the starting estimate times 0.5, 0.7, 0.9, 1.0, 1.25 and 2:
    // the residuals are the logarithms of those ratios, and the median of six
    // is the mean of the middle two, so k = sqrt(0.9 × 1.0) = 0.9486833.
    // Without a ratio of the lower half the middle value of the five others
    // is 1.0; without one of the upper half it is 0.9.
    struct Row {
        // ratio is the actual effort over the starting estimate. leftOutFactor is the median ratio
        // of the other five, the factor expected when this project is left out.
        int mode;
        double kdsi, eaf, ratio, leftOutFactor;
    };
    const Row rows[] = {
        {2, 1, 1, 0.5, 1.0}, {2, 1, 1, 0.9, 1.0}, {2, 1, 1, 2.0, 0.9},
        {3, 1, 1, 1.0, 0.9}, {4, 1, 1, 0.7, 1.0}, {4, 10, 1.5, 1.25, 0.9},
    };
    const ModeCoefficientTable base = builtIn();
    std::vector<CompletedProject> projects;
    for (const Row& r : rows) {
        CompletedProject p;
        p.mode = r.mode;
        p.kdsi = r.kdsi;
        p.eaf = r.eaf;
        // The starting estimate times the ratio, so the residual is ln ratio whatever the mode,
        // size or EAF. That is what lets projects of different modes share one median; the last
        // row, with 10 KDSI and EAF 1.5, shows that both cancel.
        p.effort = base(r.mode).a * std::pow(r.kdsi, base(r.mode).b) * r.eaf * r.ratio;
        projects.push_back(p);
    }
    const Calibration c = calibrate(projects, base, FitKind::Pooled);
    const double k = 0.9486833;
    EXPECT_TRUE(c.shopFactor.fitted);
    EXPECT_EQ(c.shopFactor.projects, 6);
    EXPECT_NEAR(c.shopFactor.k, k, 1e-7);
    // One k scales the four modes alike, so A of Ada becomes 0.9486833 × 6.8, about 6.451, though
    // no project is Ada. B and C stay, and scale reports the factor for the mode.
    for (int m = 1; m <= 4; ++m) {
        SCOPED_TRACE(m);
        EXPECT_NEAR(c.modes(m).after.a, k * base(m).a, 1e-6);  // Ada too, without projects
        EXPECT_EQ(c.modes(m).after.b, base(m).b);
        EXPECT_EQ(c.modes(m).after.c, base(m).c);  // no months
        EXPECT_EQ(c.modes(m).effort, Fitted::Constant);
        EXPECT_NEAR(c.modes(m).scale, k, 1e-7);
    }
    for (std::size_t i = 0; i < projects.size(); ++i) {
        SCOPED_TRACE(i);
        // Dividing the ratio out again gives back the starting estimate, by which the three
        // estimates are measured as plain factors: 1, k, and 0.9 or 1.0. The tolerance for k is
        // wider because the constant above is rounded to seven digits.
        const double before = projects[i].effort / rows[i].ratio;
        EXPECT_NEAR(c.projects[i].before / before, 1, 1e-12);
        EXPECT_NEAR(c.projects[i].after / before, k, 1e-7);
        EXPECT_NEAR(c.projects[i].leaveOneOut / before, rows[i].leftOutFactor, 1e-12);
    }
    // The relative errors are |factor / ratio - 1|.
    //   before (factor 1):       1, .1111111, .5, 0, .4285714, .2
    //   after (factor k):        .8973666, .0540926, .5256584, .0513167, .3552619, .2410534
    //   left out (1.0 or 0.9):   1, .1111111, .55, .1, .4285714, .28
    const Accuracy& before = c.total.before;
    // The mean is the sum of the row above over six. The median takes the two middle values of the
    // sorted row: 0, .111, .2, .429, .5 and 1 give the mean of .2 and .429, which is 31.4 percent,
    // and three of the six are within a quarter.
    EXPECT_NEAR(before.mmre, 100 * 2.2396825 / 6, 1e-5);
    EXPECT_NEAR(before.mdmre, 100 * (0.2 + 0.4285714) / 2, 1e-5);
    EXPECT_NEAR(before.pred25, 50, 1e-9);
    const Accuracy& after = c.total.after;
    EXPECT_NEAR(after.mmre, 100 * 2.1247494 / 6, 1e-5);
    EXPECT_NEAR(after.mdmre, 100 * (0.2410534 + 0.3552619) / 2, 1e-5);
    EXPECT_NEAR(after.pred25, 50, 1e-9);
    const Accuracy& leftOut = c.total.leaveOneOut;
    EXPECT_NEAR(leftOut.mmre, 100 * 2.4696825 / 6, 1e-5);
    EXPECT_NEAR(leftOut.mdmre, 100 * (0.28 + 0.4285714) / 2, 1e-5);
    EXPECT_NEAR(leftOut.pred25, 100.0 * 2 / 6, 1e-9);
    // Organic alone: its three projects' errors.
    EXPECT_NEAR(c.accuracy(2).leaveOneOut.mmre, 100 * 1.6611111 / 3, 1e-5);
    EXPECT_NEAR(c.accuracy(2).leaveOneOut.pred25, 100.0 / 3, 1e-9);
}

TEST(CalibrationFit, ShopFactorNeedsFiveProjectsAndFiveLeftWithoutOne) {
    const ModeCoefficientTable base = builtIn();
    const std::vector<double> d = {0.3, -0.2, 0.1, 0.4, -0.1};
    for (std::size_t n : {4u, 5u}) {
        SCOPED_TRACE(n);
        std::vector<CompletedProject> projects;
        for (std::size_t i = 0; i < n; ++i) {
            // Each project is made alone on the starting line of its mode, embedded for even i and
            // organic for odd, so its residual is just d[i]. As onLine counts from zero, one[0]
            // has 3 KDSI and EAF 0.7 each time; the shop factor needs no spread of sizes.
            std::vector<CompletedProject> one =
                onLine(i % 2 ? 2 : 4, i % 2 ? base(2).a : base(4).a, i % 2 ? base(2).b : base(4).b, {d[i]});
            projects.push_back(one[0]);
        }
        const Calibration c = calibrate(projects, base, FitKind::Pooled);
        // The five deviations sorted are -0.2, -0.1, 0.1, 0.3 and 0.4, so ln k is 0.1. The limit
        // of five holds for the projects of the modes together: three embedded and two organic are
        // enough here, though neither mode would fit an A of its own.
        EXPECT_EQ(c.shopFactor.fitted, n == 5);
        EXPECT_EQ(c.shopFactor.projects, static_cast<int>(n));
        // Five: k from the middle deviation, 0.1; four: nothing changes.
        EXPECT_NEAR(c.modes(3).after.a, n == 5 ? base(3).a * std::exp(0.1) : base(3).a, 1e-9);
        EXPECT_EQ(c.modes(4).effort, n == 5 ? Fitted::Constant : Fitted::None);
        for (std::size_t i = 0; i < n; ++i) {
            // Four remain without a project: too few, so its estimate is the starting one.
            EXPECT_EQ(c.projects[i].leaveOneOut, c.projects[i].before);
            if (n == 4) {
                EXPECT_EQ(c.projects[i].after, c.projects[i].before);
            }
        }
    }
}

TEST(CalibrationFit, MedianWithoutOneFromTheRankIsTheMedianOfTheOthers) {
    // Every count from 2 to 9 and every rank, ties included, against the
    // median of the values with that one taken out.
    for (std::size_t n = 2; n <= 9; ++n) {
        std::vector<double> sorted;
        // The values are 0, 1.5, 5, 2, 4, 6.5, 4, 3.5 and 5 for i from 0 to 8, so two 4s appear
        // from seven values on and two 5s at nine. They are whole and half numbers, whose means
        // are exact in binary, which allows the exact comparison below.
        for (std::size_t i = 0; i < n; ++i) sorted.push_back(static_cast<double>(i * i % 7) + (i == 3 ? 0 : 0.5 * i));
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t rank = 0; rank < n; ++rank) {
            std::vector<double> others = sorted;
            others.erase(others.begin() + static_cast<long>(rank));
            EXPECT_EQ(medianWithout(sorted, rank), medianOf(others)) << n << " values, rank " << rank;
        }
    }
}

// ---- The public data set of 63 completed projects

namespace {

// A row of the data set, read plainly: a mode, the product of the fifteen
// multipliers, the size and the actual effort.
struct DataRow {
    std::string num;
    int mode = 0;
    double eaf = 1;
    double kdsi = 0;
    double actual = 0;
};

// The data set's header and its rows of cells, comments left out.
struct DataTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

// Reads the fixture without the code under test. The first line that is neither blank nor a
// comment is the header, and the rows after it keep the order of the file. Cells are split at
// commas with no regard for quotes, and a trailing empty cell would be dropped, so the fixture
// must have plain, complete rows. If it cannot be opened the table is empty, which shows up as a
// wrong count of rows or a missing project.
DataTable readDataTable() {
    std::ifstream in(kHistory63);
    DataTable table;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::stringstream cellsIn(line);
        for (std::string cell; std::getline(cellsIn, cell, ',');) cells.push_back(cell);
        if (table.header.empty()) {
            table.header = cells;
        } else {
            table.rows.push_back(cells);
        }
    }
    return table;
}

std::vector<DataRow> readDataSet() {
    const DataTable table = readDataTable();
    const std::vector<std::string>& header = table.header;
    std::vector<DataRow> rows;
    const std::map<std::string, int> modes = {{"organic", 2}, {"semidetached", 3}, {"embedded", 4}};
    for (const std::vector<std::string>& cells : table.rows) {
        DataRow r;
        // Four columns are known by name, loc being in thousands of lines; a cell of any other
        // column counts as a multiplier and goes into the EAF. A new column of text would
        // therefore make stod throw, and one of numbers would change the EAF.
        for (std::size_t k = 0; k < cells.size(); ++k) {
            const std::string& h = header[k];
            if (h == "num")
                r.num = cells[k];
            else if (h == "dev_mode")
                r.mode = modes.at(cells[k]);
            else if (h == "loc")
                r.kdsi = std::stod(cells[k]);
            else if (h == "actual")
                r.actual = std::stod(cells[k]);
            else
                r.eaf *= std::stod(cells[k]);
        }
        rows.push_back(r);
    }
    return rows;
}

struct PlainFit {
    double a;
    double b;
};

// The fit of the rules, computed plainly on one set of rows.
PlainFit plainFit(const std::vector<const DataRow*>& rows, const Coefficients& base, bool exponent) {
    // The least numbers are five rows for A and ten for A and B, counted on the rows handed in. A
    // caller that leaves one project out passes the shorter list and gets the fit that this list
    // allows, down to the starting coefficients.
    if (rows.size() < 5) return {base.a, base.b};
    std::vector<double> x, y;
    for (const DataRow* r : rows) {
        x.push_back(std::log(r->kdsi));
        y.push_back(std::log(r->actual / r->eaf));
    }
    if (exponent && rows.size() >= 10) {
        const double mx = meanOf(x), my = meanOf(y);
        double sxy = 0, sxx = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            sxy += (x[i] - mx) * (y[i] - my);
            sxx += (x[i] - mx) * (x[i] - mx);
        }
        const double b = sxy / sxx;
        return {std::exp(my - b * mx), b};
    }
    std::vector<double> r;
    // With B held at the base value, what remains of a project's logarithm is its own estimate of
    // ln A; the mean of these is the least-squares answer.
    for (std::size_t i = 0; i < x.size(); ++i) r.push_back(y[i] - base.b * x[i]);
    return {std::exp(meanOf(r)), base.b};
}

double estimate(const PlainFit& f, const DataRow& r) { return f.a * std::pow(r.kdsi, f.b) * r.eaf; }

void expectMeasures(const nlohmann::json& j, const std::vector<double>& errors, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(j["projects"], errors.size());
    EXPECT_NEAR(j["mmre"].get<double>(), 100 * meanOf(errors), 1e-9);
    EXPECT_NEAR(j["mdmre"].get<double>(), 100 * medianOf(errors), 1e-9);
    EXPECT_NEAR(j["pred25"].get<double>(), withinQuarter(errors), 1e-9);
}

}  // namespace

TEST(CalibrateDataSet, FiguresAreThoseOfTheDefinitions) {
    const std::vector<DataRow> rows = readDataSet();
    ASSERT_EQ(rows.size(), 63u);
    const ModeCoefficientTable base = builtIn();

    for (bool exponent : {false, true}) {
        SCOPED_TRACE(exponent ? "--fit ab" : "--fit a");
        nlohmann::json j = calibrateJson({kHistory63, "--fit", exponent ? "ab" : "a"});
        ASSERT_EQ(j["projects"].size(), 63u);

        std::vector<double> allBefore, allAfter, allLeftOut;
        for (int mode = 2; mode <= 4; ++mode) {
            // members holds the rows of one mode and at their places in the file. The fit goes
            // mode by mode, but the command lists projects in file order, so at[k] finds the
            // project that belongs to members[k].
            std::vector<const DataRow*> members;
            std::vector<std::size_t> at;
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (rows[i].mode == mode) {
                    members.push_back(&rows[i]);
                    at.push_back(i);
                }
            const nlohmann::json& m = j["modes"][mode - 1];
            EXPECT_EQ(m["projects"], members.size());
            const PlainFit fit = plainFit(members, base(mode), exponent);
            EXPECT_NEAR(m["after"]["A"].get<double>(), fit.a, 1e-9 * fit.a);
            EXPECT_NEAR(m["after"]["B"].get<double>(), fit.b, 1e-12);

            std::vector<double> before, after, leftOut;
            for (std::size_t k = 0; k < members.size(); ++k) {
                const DataRow& r = *members[k];
                // Leave-one-out the long way: a fit on the others.
                std::vector<const DataRow*> others = members;
                others.erase(others.begin() + static_cast<long>(k));
                // e0, e1 and e2 are the estimates of the starting set, of the fit on the whole
                // mode and of the fit without this project. Their tolerances scale with the value.
                const double e0 = estimate({base(mode).a, base(mode).b}, r);
                const double e1 = estimate(fit, r);
                const double e2 = estimate(plainFit(others, base(mode), exponent), r);
                const nlohmann::json& p = j["projects"][at[k]];
                EXPECT_EQ(p["project"], r.num);
                EXPECT_NEAR(p["before"].get<double>(), e0, 1e-9 * e0);
                EXPECT_NEAR(p["after"].get<double>(), e1, 1e-9 * e1);
                EXPECT_NEAR(p["leaveOneOut"].get<double>(), e2, 1e-9 * e2);
                before.push_back(std::fabs(e0 - r.actual) / r.actual);
                after.push_back(std::fabs(e1 - r.actual) / r.actual);
                leftOut.push_back(std::fabs(e2 - r.actual) / r.actual);
            }
            const std::string name = m["name"];
            expectMeasures(m["accuracy"]["before"], before, name + " before");
            expectMeasures(m["accuracy"]["after"], after, name + " after");
            expectMeasures(m["accuracy"]["leaveOneOut"], leftOut, name + " leave-one-out");
            // The totals are taken over the 63 projects, not as means of the three modes' figures,
            // so a mode counts by its number of projects. The order differs from that of the file,
            // which matters to neither the mean nor the median beyond rounding.
            allBefore.insert(allBefore.end(), before.begin(), before.end());
            allAfter.insert(allAfter.end(), after.begin(), after.end());
            allLeftOut.insert(allLeftOut.end(), leftOut.begin(), leftOut.end());
        }
        expectMeasures(j["total"]["before"], allBefore, "total before");
        expectMeasures(j["total"]["after"], allAfter, "total after");
        expectMeasures(j["total"]["leaveOneOut"], allLeftOut, "total leave-one-out");
        // No Ada project: its coefficients stay.
        EXPECT_EQ(j["modes"][0]["projects"], 0);
        EXPECT_EQ(j["modes"][0]["effortFit"], "none");
        EXPECT_EQ(j["modes"][0]["after"]["A"], 6.8);
    }
}

TEST(CalibrateDataSet, RowsWorkedByHand) {
    nlohmann::json j = calibrateJson({kHistory63, "--fit", "a"});
    // Project 4, organic, 60 KDSI, 240 man-months; its fifteen multipliers
    // rely .75, data 1.16, cplx .7, virt .87, acap 1.19, aexp .91, pcap 1.42,
    // lexp .95, modp 1.24, sced 1.04 and five at 1.
    const double eaf4 = 0.75 * 1.16 * 0.7 * 0.87 * 1.19 * 0.91 * 1.42 * 0.95 * 1.24 * 1.04;
    const nlohmann::json& p4 = j["projects"][3];
    EXPECT_EQ(p4["project"], "4");
    EXPECT_NEAR(p4["eaf"].get<double>(), eaf4, 1e-12);
    // 60^1.05 is about 73.63; times 3.4644 and the EAF, about 0.998, it makes 254.61, against an
    // actual effort of 240.
    EXPECT_NEAR(p4["before"].get<double>(), 3.4644 * std::pow(60.0, 1.05) * eaf4, 1e-9);
    EXPECT_NEAR(p4["before"].get<double>(), 254.61, 0.01);
    // The fitted A of each mode and the total figures, as a separate
    // computation of the definitions gives them.
    EXPECT_NEAR(j["modes"][1]["after"]["A"].get<double>(), 3.0636800, 1e-7);
    EXPECT_NEAR(j["modes"][2]["after"]["A"].get<double>(), 2.7195781, 1e-7);
    EXPECT_NEAR(j["modes"][3]["after"]["A"].get<double>(), 2.8713431, 1e-7);
    const nlohmann::json& t = j["total"];
    // The mean error falls from 41.4 to 31.5 percent with the fit, and is 33.2 when each project
    // is left out of its own fit: a project pulls the fit towards itself, so the figure after the
    // fit flatters it.
    EXPECT_NEAR(t["before"]["mmre"].get<double>(), 41.397219, 1e-6);
    EXPECT_NEAR(t["after"]["mmre"].get<double>(), 31.450790, 1e-6);
    EXPECT_NEAR(t["leaveOneOut"]["mmre"].get<double>(), 33.174026, 1e-6);
    EXPECT_NEAR(t["before"]["mdmre"].get<double>(), 32.275148, 1e-6);
    EXPECT_NEAR(t["leaveOneOut"]["mdmre"].get<double>(), 20.824180, 1e-6);
    // PRED(25) is a count over 63, so it is written as one: 25 projects before, which is 39.7
    // percent, 35 after and 34 left out.
    EXPECT_NEAR(t["before"]["pred25"].get<double>(), 100.0 * 25 / 63, 1e-9);
    EXPECT_NEAR(t["after"]["pred25"].get<double>(), 100.0 * 35 / 63, 1e-9);
    EXPECT_NEAR(t["leaveOneOut"]["pred25"].get<double>(), 100.0 * 34 / 63, 1e-9);
}

namespace {

// The shop factor of the rules, computed plainly on one set of rows: the
// median of ln(actual / starting estimate), or 1 below five rows.
double plainShopFactor(const std::vector<const DataRow*>& rows, const ModeCoefficientTable& base) {
    // Rows of different modes go in together, as each is measured against the starting estimate of
    // its own mode. Fewer than five give the factor 1, which leaves the starting estimates as they
    // are.
    if (rows.size() < 5) return 1;
    std::vector<double> residuals;
    for (const DataRow* r : rows)
        residuals.push_back(std::log(r->actual / estimate({base(r->mode).a, base(r->mode).b}, *r)));
    return std::exp(medianOf(residuals));
}

}  // namespace

TEST(CalibrateDataSet, ShopFactorFiguresAreThoseOfTheDefinitions) {
    const std::vector<DataRow> rows = readDataSet();
    const ModeCoefficientTable base = builtIn();
    std::vector<const DataRow*> all;
    for (const DataRow& r : rows) all.push_back(&r);
    const double k = plainShopFactor(all, base);

    Files f;
    // No --fit is given, so this also pins pooled as the default. With -o the file is written in
    // the same run, and its bytes are compared at the end.
    nlohmann::json j = calibrateJson({kHistory63, "-o", f.path("LOCAL.RCF")});
    EXPECT_EQ(j["fit"], "pooled");
    EXPECT_NEAR(j["shopFactor"].get<double>(), k, 1e-12 * k);
    for (int m = 1; m <= 4; ++m) {
        EXPECT_NEAR(j["modes"][m - 1]["after"]["A"].get<double>(), k * base(m).a, 1e-12 * base(m).a);
        EXPECT_EQ(j["modes"][m - 1]["after"]["B"].get<double>(), base(m).b);
        EXPECT_EQ(j["modes"][m - 1]["effortFit"], "k");
    }

    std::vector<double> after, leftOut;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DataRow& r = rows[i];
        // Leave-one-out the long way: the median of the other 62.
        std::vector<const DataRow*> others = all;
        // Taking out row i can move the median, so the factor is worked out anew from the other
        // rows before it is put on row i's own starting estimate. Passing the whole list here
        // would give e1 again.
        others.erase(others.begin() + static_cast<long>(i));
        const double start = estimate({base(r.mode).a, base(r.mode).b}, r);
        const double e1 = k * start;
        const double e2 = plainShopFactor(others, base) * start;
        const nlohmann::json& p = j["projects"][i];
        EXPECT_NEAR(p["after"].get<double>(), e1, 1e-9 * e1);
        EXPECT_NEAR(p["leaveOneOut"].get<double>(), e2, 1e-9 * e2);
        after.push_back(std::fabs(e1 - r.actual) / r.actual);
        leftOut.push_back(std::fabs(e2 - r.actual) / r.actual);
    }
    expectMeasures(j["total"]["after"], after, "after");
    expectMeasures(j["total"]["leaveOneOut"], leftOut, "leave-one-out");

    // The figures themselves: k, and PRED(25) left out 35 of 63 against 34
    // of 63 for a fit of A per mode.
    EXPECT_NEAR(k, 0.8449573, 1e-7);
    EXPECT_NEAR(j["total"]["leaveOneOut"]["pred25"].get<double>(), 100.0 * 35 / 63, 1e-9);
    // The same data with A fitted per mode, as a yardstick: one project fewer is within a quarter
    // when left out. Both counts belong to this data set, not to the methods in general.
    EXPECT_NEAR(calibrateJson({kHistory63, "--fit", "a"})["total"]["leaveOneOut"]["pred25"].get<double>(),
                100.0 * 34 / 63, 1e-9);
    // No project is four times off its estimate.
    EXPECT_EQ(j["outlierRatio"], 4);
    EXPECT_EQ(j["outliers"], nlohmann::json::array());

    // The file holds k × A of every mode as single values.
    std::string expected = "\"Version 8.7.6 - 25 Oct 1989\"\r\n\"LOCAL 63 PROJECTS\"\r\n";
    // k × A is multiplied in double precision and narrowed once; narrowing the factors first could
    // change the last digit. numberItem writes the number as the file has it, for instance .941
    // without a leading zero.
    for (int m = 1; m <= 4; ++m)
        expected += numberItem(static_cast<float>(k * base(m).a)) + "," + numberItem(static_cast<float>(base(m).b)) +
                    "," + numberItem(static_cast<float>(base(m).c)) + "," + numberItem(static_cast<float>(base(m).d)) +
                    "\r\n";
    EXPECT_EQ(f.folder.read("LOCAL.RCF"), expected);
}

TEST(CalibrateDataSet, TextReportFitsEightyColumns) {
    struct Case {
        std::string fit;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a",
         {"Fit: A per mode (--fit a), starting from DEFAULT", "Organic: 24 projects, 0 with months",
          "  after              3.06368          1.05          3.65           .38", "  A fitted; C, D kept (no months)",
          "Ada: 0 projects, 0 with months", "  A, B kept (fewer than 5 projects); C, D kept (no months)",
          "Total        before                   63       41.4       32.3       39.7",
          "             leave-one-out                     33.2       20.8       54.0",
          "4              OR       60.0     240.0     254.6     225.2          224.5"}},
        {"pooled",
         {"Fit: one shop factor (--fit pooled), starting from DEFAULT",
          "A scaled by shop factor k = 0.8449573, median of 63 projects",
          // Ada has no projects and is scaled all the same.
          "  after              5.74571          .941         4.376           .32",
          "  after              2.92727          1.05          3.65           .38",
          "  A scaled by k, B kept; C, D kept (no months)",
          "Total        before                   63       41.4       32.3       39.7",
          "             leave-one-out                     32.9       21.6       55.6",
          "No outliers (actual effort over 4 times, or under 1/4 of, the estimate after)"}},
    };
    // The listed lines are looked for one by one, with their spacing but not their order. Their
    // figures tie in with the tests above: 39.7, 54.0 and 55.6 are 25, 34 and 35 of 63 projects,
    // and 5.74571 is 0.8449573 × 6.8.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fit);
        Outcome o = run({"calibrate", kHistory63, "--fit", k.fit});
        ASSERT_EQ(o.status, 0) << o.err;
        const std::vector<std::string> text = lines(o.out);
        // The history line carries the path of the fixture, whose length depends on where the
        // sources lie, so it is left out of the width check.
        for (const std::string& line : text)
            if (!line.starts_with("History: ")) {
                EXPECT_LE(line.size(), 80u) << line;
            }
        for (const std::string& line : k.lines)
            EXPECT_NE(std::find(text.begin(), text.end(), line), text.end()) << line;
        EXPECT_EQ(o.err, "");
    }
    // Without --fit, the shop factor.
    EXPECT_EQ(run({"calibrate", kHistory63}).out, run({"calibrate", kHistory63, "--fit", "pooled"}).out);
}

// ---- The history file

TEST(CalibrateHistory, ColumnsBySeveralNamesGiveTheSameProjects) {
    Files f;
    // Rating codes, empty cells and missing factors at their start-up ratings.
    const std::string byRatings = f.put("RATINGS.csv",
                                        "project,mode,kdsi,effort,acap,cplx,sced,notes\n"
                                        "P1,OR,12.5,40,hi,vh,,first\n"
                                        "P2,embedded,30,300,,L,1.1,\n"
                                        "P3,Sd,7,20,VL,n,vh\n");
    // Other spellings: lines, an EAF column, quoted cells, another order.
    const std::string byProduct = f.put("PRODUCT.csv",
                                        "Act_Effort,NAME,DEV_MODE,SLOC,EAF,Comment\n"
                                        "40,\"P1\",organic,12500,1.118,\"two, parts\"\n"
                                        "\"300\",P2,EB,30000,0.935,\n"
                                        "20,P3,semidetached,7000,1.606,\"say \"\"hi\"\"\"\n");
    // The files describe the same three projects in two ways. P1 has kdsi 12.5 in one and SLOC
    // 12500 in the other, and rating codes hi and vh against an EAF of 0.86 × 1.30 = 1.118. P2
    // mixes a code with a plain multiplier, 1.1 for sced. The columns notes and Comment, with the
    // quoted comma and quotes inside the latter, must not shift or add anything.
    nlohmann::json a = calibrateJson({byRatings});
    nlohmann::json b = calibrateJson({byProduct});
    ASSERT_EQ(a["projects"].size(), 3u);
    ASSERT_EQ(b["projects"].size(), 3u);
    // acap HI .86 × cplx VH 1.30; cplx LO .85 × 1.1; acap VL 1.46 × sced VH 1.10
    const double eaf[] = {0.86 * 1.30, 0.85 * 1.1, 1.46 * 1.10};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        for (const nlohmann::json* j : {&a, &b}) {
            const nlohmann::json& p = (*j)["projects"][i];
            EXPECT_EQ(p["project"], "P" + std::to_string(i + 1));
            EXPECT_NEAR(p["eaf"].get<double>(), eaf[i], 1e-6);
        }
        EXPECT_EQ(a["projects"][i]["mode"], b["projects"][i]["mode"]);
        EXPECT_DOUBLE_EQ(a["projects"][i]["kdsi"].get<double>(), b["projects"][i]["kdsi"].get<double>());
        EXPECT_EQ(a["projects"][i]["actual"], b["projects"][i]["actual"]);
    }
    EXPECT_EQ(a["projects"][2]["mode"], "semidetached");
    EXPECT_EQ(a["projects"][1]["kdsi"], 30);
}

TEST(CalibrateHistory, RatingCodesTakeTheMultipliersOfTheFactor) {
    // Use Of S/W Tools, the one factor whose XH and XX differ.
    const std::vector<std::pair<std::string, double>> codes = {{"vl", 1.24}, {"L", 1.10},  {"lo", 1.10}, {"n", 1.00},
                                                               {"NM", 1.00}, {"h", 0.91},  {"Hi", 0.91}, {"vh", 0.83},
                                                               {"xh", 0.73}, {"xX", 0.62}, {".5", 0.5},  {"", 1.00}};
    std::string csv = "mode,kdsi,effort,tool,eaf\n";
    // The last cell of these rows, the EAF, is left empty, so the factor column decides. In the
    // row added below, the EAF of 2 wins over vl, which would give 1.24.
    for (const auto& [code, multiplier] : codes) csv += "OR,10,30," + code + ",\n";
    csv += "OR,10,30,vl,2\n";  // an EAF of its own leaves the factors aside
    Files f;
    nlohmann::json j = calibrateJson({f.put("TOOLS.csv", csv)});
    ASSERT_EQ(j["projects"].size(), codes.size() + 1);
    for (std::size_t i = 0; i < codes.size(); ++i)
        EXPECT_NEAR(j["projects"][i]["eaf"].get<double>(), codes[i].second, 1e-6) << "'" << codes[i].first << "'";
    EXPECT_EQ(j["projects"][codes.size()]["eaf"], 2);
    EXPECT_EQ(j["projects"][0]["project"], "line 2");
}

TEST(CalibrateHistory, SessionColumnTakesModeSizeAndMultipliersFromTheSession) {
    // A session of 21 KDSI in two modules, Semidetached, analysts HI and
    // complexity VH.
    Scenario s;
    s.initialise();
    SessionState& st = s.state();
    // Rating 20 holds the mode, 3 being Semidetached. For the two factors both the rating and the
    // multiplier are set, and the EAF expected below is the product of the multipliers, 0.86 ×
    // 1.30 = 1.118.
    st.factorRating(20) = 3;
    st.factorRating(1) = 4;
    st.factorValue(1) = 0.86f;
    st.factorRating(13) = 5;
    st.factorValue(13) = 1.30f;
    const std::vector<CodeModule> modules = {newModule("A", 10000, 12000, 20000), newModule("B", 8000, 8000, 8000)};
    st.moduleCount = 2;
    std::string session;
    writeSessionHead(st, [&](const std::string& line) { session += line; });
    for (const CodeModule& m : modules) session += moduleLine(m);

    Files f;
    f.put("PLANT.RDF", session);
    // PLANT.RDF is named without a folder and lies beside HISTORY.csv, which is where it has to be
    // found. The first row leaves mode and kdsi empty and takes them from the session; the second
    // leaves session empty and gives its own.
    nlohmann::json j = calibrateJson({f.put("HISTORY.csv",
                                            "project,session,effort,months,mode,kdsi\n"
                                            "plant,PLANT.RDF,95,14,,\n"
                                            "other,,50,,OR,10\n")});
    ASSERT_EQ(j["projects"].size(), 2u);
    const nlohmann::json& p = j["projects"][0];
    EXPECT_EQ(p["mode"], "semidetached");
    // Module A counts as (lowest + 4 × likely + highest) / 6 = (10000 + 48000 + 20000) / 6 = 13000
    // lines, and B as 8000, together 21 KDSI.
    EXPECT_NEAR(p["kdsi"].get<double>(), (10000 + 48000 + 20000) / 6.0 / 1000 + 8, 1e-5);
    EXPECT_NEAR(p["eaf"].get<double>(), 0.86 * 1.30, 1e-6);
    EXPECT_EQ(p["actual"], 95);
    EXPECT_EQ(p["months"], 14);
    EXPECT_EQ(j["projects"][1]["mode"], "organic");

    // A session that is not there, or not a session.
    f.put("BROKEN.RDF", "\"Version 8.7.6 - 25 Oct 1989\"\r\n\"only a line\"\r\n");
    for (const auto& [file, reason] :
         {std::pair{std::string("NONE.RDF"), std::string("cannot open: No such file or directory")},
          std::pair{std::string("BROKEN.RDF"), std::string("damaged: line 3: the data ends early")}}) {
        const std::string history = f.put("BAD.csv", "session,effort\n" + file + ",10\n");
        Outcome o = run({"calibrate", history});
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, "zanto: " + history + ": line 2: session " + file + ": " + reason + "\n");
    }
}

TEST(CalibrateHistory, BadInputNamesTheLineAndWritesNothing) {
    struct Case {
        std::string csv;
        std::string reason;
    };
    const std::string head = "project,mode,kdsi,effort,acap\n";
    const Case cases[] = {
        {"", "line 1: no header line (the file is empty)"},
        {"1,organic,10,20\n", "line 1: no header line: it names none of the columns (mode, kdsi, effort, ...)"},
        {"mode,kdsi\nOR,10\n", "line 1: the header has no effort column (effort, actual or act_effort)"},
        {"mode,effort\nOR,10\n",
         "line 1: the header has no size column (kdsi, loc, kloc, ksloc, sloc or dsi), and no session column"},
        {head, "line 1: no projects after the header"},
        {head + "a,OR,,20\n", "line 2: no size (kdsi)"},
        {head + "a,OR,-3,20\n", "line 2: kdsi -3 is not above zero"},
        {head + "a,OR,10,0\n", "line 2: effort 0 is not above zero"},
        {head + "a,OR,10,\n", "line 2: no effort (effort)"},
        {head + "a,OR,10,2o\n", "line 2: effort \"2o\" is not a number"},
        {head + "a,XY,10,20\n",
         "line 2: unknown mode \"XY\" (ada, organic, semidetached or embedded, or Ada, OR, SD, EB)"},
        {head + "a,OR,10,20,good\n", "line 2: acap: unknown rating code \"good\" (vl, l, n, h, vh, xh, xx)"},
        {head + "a,OR,10,20,1.2.3\n", "line 2: acap \"1.2.3\" is not a number"},
        {head + "a,OR,10,20,0\n", "line 2: acap 0 is not above zero"},
        {head + "a,OR,10,20,n,extra\n", "line 2: 6 cells, but the header names 5 columns"},
        {head + "\"a,OR,10,20\n", "line 2: a quoted cell has no closing quote"},
        {"# where the figures come from\n\n" + head + "a,OR,10,20\nb,OR,x,20\n", "line 5: kdsi \"x\" is not a number"},
        {"mode,kdsi,effort,months\nOR,10,20,-1\n", "line 2: months -1 is not above zero"},
        {"mode,kdsi,effort,acap,ACAP\n", "line 1: two columns named acap"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.reason);
        Files f;
        const std::string history = f.put("H.csv", k.csv);
        // An output file is there beforehand, so the test can tell a refused run from one that
        // empties the file before it has read the history.
        const std::string output = f.put("OUT.RCF", "the old file");
        Outcome o = run({"calibrate", history, "-o", output});
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, "zanto: " + history + ": " + k.reason + "\n");
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(f.folder.read("OUT.RCF"), "the old file");
        // H.csv and OUT.RCF and nothing else: a temporary file left behind by a refused run would
        // make three.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.folder.path()), {}), 2);
    }
    Files f;
    Outcome missing = run({"calibrate", f.path("NONE.csv"), "-o", f.path("OUT.RCF")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "zanto: " + f.path("NONE.csv") + ": cannot open: No such file or directory\n");
    EXPECT_FALSE(f.folder.exists("OUT.RCF"));
}

namespace {

// A history of one row per project: mode, size, effort.
std::string historyOf(const std::string& header, const std::vector<std::string>& rows) {
    std::string csv = header + "\n";
    for (const std::string& r : rows) csv += r + "\n";
    return csv;
}

}  // namespace

TEST(CalibrateRefusals, FitsThatCannotBeRightAreRefusedAndNothingIsWritten) {
    // Six organic projects of 10 to 60 KDSI at about 3 man-months a KDSI.
    std::vector<std::string> lines, thousands, hours, normal;
    for (int i = 1; i <= 6; ++i) {
        const int effort = 30 * i + i * i;
        const std::string kdsi = std::to_string(10 * i);
        normal.push_back("OR," + kdsi + "," + std::to_string(effort));
        // 10 KDSI become 10000, whose starting estimate is 3.4644 × 10000^1.05, about 54900
        // man-months, against an effort of 31: a ratio near 0.0006, far below 1/10.
        lines.push_back("OR," + kdsi + "000," + std::to_string(effort));     // lines in a column of thousands
        // 31 man-months become 4712 against a starting estimate of about 38.9, some 120 times too
        // much.
        hours.push_back("OR," + kdsi + "," + std::to_string(152 * effort));  // hours, not man-months
    }
    std::vector<std::string> absurd(5, "OR,1E+300,10");  // the fit of these was A = 0
    // KDSI 1 makes the estimate equal to A, so k is 1E+50 / 3.4644 = 2.886503E+49 and k × A is
    // 1E+50, beyond the largest single-precision number, about 3.4E+38.
    std::vector<std::string> heavy(5, "OR,1,1E+50");     // an A beyond the single values
    std::vector<std::string> oneAbsurd = normal;
    oneAbsurd.push_back("OR,1E+300,10");
    struct Case {
        std::vector<std::string> rows;
        std::vector<std::string> options;
        std::string reasonStart;
        std::string reasonEnd;
        bool forced;  // --force writes it all the same
    };
    const Case cases[] = {
        {absurd,
         {},
         "no fit: the shop factor k comes to ",
         ", which makes an A that a coefficient file cannot hold (sizes far too large for the efforts?)",
         false},
        {absurd,
         {"--fit", "a"},
         "no fit: the A of Organic comes to ",
         ", which a coefficient file cannot hold (sizes far too large for the efforts?)",
         false},
        {absurd,
         {"--fit", "ab"},
         "no fit: the A of Organic comes to ",
         "(sizes far too large for the efforts?)",
         false},
        {heavy,
         {},
         "no fit: the shop factor k comes to 2.886503E+49",
         ", which makes an A that a coefficient file cannot hold (sizes far too small for the efforts?)",
         false},
        {oneAbsurd,
         {},
         "line 8: an estimate of this project is beyond the range of numbers",
         " (KDSI 1E+300, EAF 1, effort 10)",
         false},
        {lines,
         {},
         "the shop factor k = ",
         " is below 1/10: sizes look like lines, not thousands? (--force takes the fit)",
         true},
        {lines,
         {"--fit", "ab"},
         "the fit of Organic makes its estimates ",
         " times the starting ones, below 1/10: sizes look like lines, not thousands? (--force takes the fit)",
         true},
        {hours,
         {"--fit", "a"},
         "the fit of Organic makes its estimates ",
         " times the starting ones, above 10: sizes look like thousands, not lines, or efforts like hours, not "
         "man-months? (--force takes the fit)",
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.reasonStart + "..." + k.reasonEnd);
        // Each case runs without and with --force. The option lifts the limits on plausible
        // factors, but not the refusals of figures that cannot be computed or stored; those cases
        // must fail both times.
        for (bool force : {false, true}) {
            Files f;
            const std::string history = f.put("H.csv", historyOf("mode,kdsi,effort", k.rows));
            f.put("OUT.RCF", "the old file");
            std::vector<std::string> args = {"calibrate", history, "-o", f.path("OUT.RCF")};
            args.insert(args.end(), k.options.begin(), k.options.end());
            if (force) args.push_back("--force");
            Outcome o = run(args);
            if (force && k.forced) {
                EXPECT_EQ(o.status, 0) << o.err;
                EXPECT_NE(f.folder.read("OUT.RCF"), "the old file");
                continue;
            }
            EXPECT_EQ(o.status, 2);
            const std::string prefix = "zanto: " + history + ": " + k.reasonStart;
            EXPECT_TRUE(o.err.starts_with(prefix)) << o.err;
            EXPECT_TRUE(o.err.ends_with(k.reasonEnd + "\n")) << o.err;
            EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1);
            EXPECT_EQ(o.out, "");
            EXPECT_EQ(f.folder.read("OUT.RCF"), "the old file");
        }
    }
    // Sensible sizes fit without a word.
    Files f;
    EXPECT_EQ(run({"calibrate", f.put("H.csv", historyOf("mode,kdsi,effort", normal))}).status, 0);
}

TEST(CalibrateRefusals, TwoSizeColumnsMustAgree) {
    struct Case {
        std::string kdsi, sloc;
        std::string conflict;  // empty when they agree
    };
    // Two sizes agree if they fit within the rounding of the digits written or lie no more than 5
    // percent apart. 1 against 1.4 KDSI passes by rounding, 12 against 12.6 is 5 percent, and 12.0
    // against 12.7 is 5.8 percent and is refused.
    const Case cases[] = {
        {"12.5", "12534", ""},  // as rounded
        {"1", "1400", ""},      // a whole KDSI stands for 0.5 to 1.5
        {"12", "12600", ""},    // 5 percent
        {"", "12500", ""},      // one given
        {"12.0", "12700", "kdsi 12.0 and sloc 12700 disagree, 12 against 12.7 KDSI (--force takes kdsi)"},
        {"12.5", "12.5",
         "kdsi 12.5 and sloc 12.5 disagree, 12.5 against 0.0125 KDSI: one in lines, the other in thousands? "
         "(--force takes kdsi)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kdsi + " against " + k.sloc);
        std::vector<std::string> rows(5, "OR,20,20000,70");
        rows.insert(rows.begin() + 2, "OR," + k.kdsi + "," + k.sloc + ",40");
        Files f;
        const std::string history = f.put("H.csv", historyOf("mode,kdsi,sloc,effort", rows));
        Outcome o = run({"calibrate", history, "--format", "json"});
        if (k.conflict.empty()) {
            ASSERT_EQ(o.status, 0) << o.err;
            // With both columns given, kdsi is the one used, so 12 stays 12 and is not averaged
            // with 12.6; with kdsi empty, 12500 lines give 12.5.
            EXPECT_NEAR(nlohmann::json::parse(o.out)["projects"][2]["kdsi"].get<double>(),
                        k.kdsi.empty() ? 12.5 : std::stod(k.kdsi), 1e-12);
            continue;
        }
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, "zanto: " + history + ": line 4: " + k.conflict + "\n");
        Outcome forced = run({"calibrate", history, "--format", "json", "--force"});
        ASSERT_EQ(forced.status, 0) << forced.err;
        EXPECT_EQ(nlohmann::json::parse(forced.out)["projects"][2]["kdsi"].get<double>(), std::stod(k.kdsi));
    }
}

TEST(CalibrateReport, OutliersAreNamedInTextAndJson) {
    // Seven projects on the starting line and two far off it: one took ten
    // times its estimate, one a fifth.
    std::vector<std::string> rows;
    // KDSI 1 and no multipliers make the starting estimate equal to A, so the effort 3.4644 is
    // right on it. Of the nine logarithms seven are about zero, one is ln 10 and one -ln 5; the
    // median stays at zero, k is 1 and the two odd projects do not bend the fit they are measured
    // against.
    for (int i = 1; i <= 7; ++i) rows.push_back("p" + std::to_string(i) + ",OR,1," + numberItem(3.4644f));
    rows.push_back("ten times,OR,1," + numberItem(34.644f));
    rows.push_back("a fifth,EB,1," + numberItem(3.312f / 5));
    Files f;
    const std::string history = f.put("H.csv", historyOf("project,mode,kdsi,effort", rows));

    nlohmann::json j = calibrateJson({history});
    EXPECT_NEAR(j["shopFactor"].get<double>(), 1, 1e-6);
    ASSERT_EQ(j["outliers"].size(), 2u);
    EXPECT_EQ(j["outliers"][0]["project"], "ten times");
    EXPECT_EQ(j["outliers"][0]["line"], 9);
    EXPECT_NEAR(j["outliers"][0]["ratio"].get<double>(), 10, 1e-5);
    EXPECT_EQ(j["outliers"][1]["project"], "a fifth");
    EXPECT_NEAR(j["outliers"][1]["ratio"].get<double>(), 0.2, 1e-6);
    // Beyond 12 times, the second is not far enough off; beyond 6, the first isn't either.
    EXPECT_EQ(calibrateJson({history, "--outlier-ratio", "6"})["outliers"].size(), 1u);
    // 0.2 is not under 1/6 and 10 is not over 12. The value may follow the option as its own
    // argument or after an equals sign.
    EXPECT_EQ(calibrateJson({history, "--outlier-ratio=12"})["outliers"].size(), 0u);

    Outcome o = run({"calibrate", history, "--outlier-ratio", "4.5"});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string tail =
        "\nOUTLIERS: actual effort over 4.5 times, or under 1/4.5 of, the estimate after\n"
        "PROJECT        ACTUAL / AFTER\n"
        "ten times                10.0\n"
        "a fifth                   0.2\n"
        "A project so far off usually has its size, effort or scope recorded differently.\n";
    EXPECT_TRUE(o.out.ends_with(tail)) << o.out;
}

TEST(CalibrateReport, TooFewProjectsForAShopFactorChangeNothingAndSayWhy) {
    Files f;
    // Three modes and four projects in all, one short of the five for k. The run still succeeds:
    // the report gives the reason, shopFactor is null rather than 1, and the coefficients after
    // equal those before.
    const std::string history =
        f.put("H.csv", historyOf("mode,kdsi,effort", {"OR,10,30", "EB,20,90", "SD,5,12", "OR,3,8"}));
    Outcome o = run({"calibrate", history});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<std::string> text = lines(o.out);
    EXPECT_EQ(text[2], "A, B kept: 4 projects, fewer than the 5 a shop factor needs");
    EXPECT_NE(std::find(text.begin(), text.end(), "  A, B kept (fewer than 5 projects in all); C, D kept (no months)"),
              text.end());
    nlohmann::json j = calibrateJson({history});
    EXPECT_EQ(j["shopFactor"], nullptr);
    for (int m = 0; m < 4; ++m) EXPECT_EQ(j["modes"][m]["after"], j["modes"][m]["before"]);
}

TEST(CalibrateReport, TextColumnsHoldAnyFigure) {
    // Five ordinary projects, and figures of every size: one of 1E+200 KDSI
    // on the line, one of 1E-20, one whose estimate is 1E+112 times its effort.
    std::vector<std::string> rows;
    for (int i = 1; i <= 5; ++i) rows.push_back("p" + std::to_string(i) + ",OR,10," + std::to_string(36 + i));
    rows.insert(rows.end(), {"huge,OR,1E+200,1E+210", "tiny,EB,1E-20,1E-30", "off,SD,1E+100,1",
                             "a label longer than its column,OR,.5,1.5"});
    Files f;
    Outcome o = run({"calibrate", f.put("H.csv", historyOf("project,mode,kdsi,effort", rows))});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<std::string> text = lines(o.out);
    for (const std::string& line : text)
        if (!line.starts_with("History: ")) {
            EXPECT_LE(line.size(), 80u) << line;
        }
    // The first line that begins with `label`, or the last.
    auto row = [&](const std::string& label, bool last = false) {
        // A project that is also an outlier has a line in both tables. The first is wanted for the
        // project table, the last for the list of outliers.
        std::string found;
        for (const std::string& line : text)
            if (line.starts_with(label) && (found.empty() || last)) found = line;
        return found;
    };
    // The figures of the plain number form, with as many digits as the column holds.
    EXPECT_EQ(row("huge "), "huge           OR     1E+200    1E+210 3.46E+210  3.3E+210  3.341894E+210");
    EXPECT_EQ(row("tiny "), "tiny           EB      1E-20     1E-30 3.312E-24 3.153E-24   3.194883E-24");
    EXPECT_EQ(row("a label longe"), "a label longer OR        0.5       1.5       1.7       1.6            1.6");
    EXPECT_EQ(row("Total        before"), "Total        before                    9 4.411E+113        5.2       66.7");
    EXPECT_EQ(row("off ", true), "off              2.64628E-113");  // in the outliers
}

TEST(CalibrateReport, OneDecimalFiguresRoundTheValueAsItIsHeld) {
    // Sizes and efforts as the history has them: a tenth rounded from the
    // value held, so a half exactly held goes to the even tenth, and one
    // held a little above or below the half goes its own way; below 0.05 the
    // plain form.
    struct Case {
        const char* kdsi;
        const char* effort;
        const char* kdsiShown;
        const char* effortShown;
    };
    // 0.25, 2.25, 0.75 and 10.75 are held exactly in binary, so they go to the even tenth: 0.2,
    // 2.2, 0.8 and 10.8. 0.35 and 0.15 are held slightly below and go down to 0.3 and 0.1, while
    // 0.45 and 0.05 are held slightly above and go up to 0.5 and 0.1.
    const Case cases[] = {
        {".25", "2.25", "0.2", "2.2"},
        {"1.25", ".75", "1.2", "0.8"},
        {"2.5", "10.75", "2.5", "10.8"},
        {".35", ".45", "0.3", "0.5"},
        {".05", ".15", "0.1", "0.1"},
        {".04", "1E+6", ".04", "1000000.0"},
        {"9999.95", "1234567.25", "10000.0", "1234567.2"},
    };
    std::vector<std::string> rows;
    for (int i = 1; i <= 5; ++i) rows.push_back("p" + std::to_string(i) + ",OR,10," + std::to_string(36 + i));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        rows.push_back("t" + std::to_string(i) + ",OR," + cases[i].kdsi + "," + cases[i].effort);
    Files f;
    Outcome o = run({"calibrate", f.put("H.csv", historyOf("project,mode,kdsi,effort", rows)), "--force"});
    ASSERT_EQ(o.status, 0) << o.err;
    std::map<std::string, std::string> rowOf;
    // Rows of the project table are told from the other lines by the mode code at column 16; a
    // project listed as an outlier starts with the same label but lacks the code there. The key is
    // the label with its blanks up to 14 characters, so the lookup below pads its label too.
    for (const std::string& line : lines(o.out))
        if (line.size() > 40 && line[0] == 't' && line.substr(15, 4) == "OR  ") rowOf[line.substr(0, 14)] = line;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string label = "t" + std::to_string(i);
        label.resize(14, ' ');
        // For a missing row operator[] adds an empty string, which the ASSERT below catches before
        // it is cut up.
        const std::string& line = rowOf[label];
        SCOPED_TRACE(line);
        ASSERT_FALSE(line.empty());
        auto cell = [&](std::size_t from, std::size_t width) {
            std::string text = line.substr(from, width);
            return text.substr(text.find_first_not_of(' '));
        };
        EXPECT_EQ(cell(20, 8), cases[i].kdsiShown);
        EXPECT_EQ(cell(29, 9), cases[i].effortShown);
    }
}

TEST(CalibrateHistory, UsageErrorsExitWith64) {
    Files f;
    const std::string history = f.put("H.csv", "mode,kdsi,effort\nOR,10,20\n");
    // Limits are tried at their edge: a ratio of exactly 1 is refused, and a title of 26
    // characters is one too many. 4x and inf show that the whole value has to be a finite number.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "expects one history file (CSV)"},
        {{history, history}, "expects one history file (CSV)"},
        {{history, "--fit", "b"}, "--fit is pooled, a or ab, not 'b'"},
        {{history, "--outlier-ratio", "1"}, "--outlier-ratio is a number above 1, not '1'"},
        {{history, "--outlier-ratio=4x"}, "--outlier-ratio is a number above 1, not '4x'"},
        {{history, "--outlier-ratio", "inf"}, "--outlier-ratio is a number above 1, not 'inf'"},
        {{history, "--outlier-ratio"}, "'--outlier-ratio' needs a value"},
        {{history, "--fit"}, "'--fit' needs a value"},
        {{history, "--format", "csv"}, "--format is text or json, not 'csv'"},
        {{history, "--title", "A TITLE OF TWENTY-SIX CHAR"},
         "--title has 26 characters, at most 25 fit the title field"},
        {{history, "--title", ""}, "--title is empty"},
        {{history, "--title", "DEFAULT"}, "--title DEFAULT is the name of the built-in coefficients"},
        {{history, "-o"}, "'-o' needs a value"},
        {{history, "--wide"}, "unknown option '--wide'"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(message);
        std::vector<std::string> all = {"calibrate"};
        all.insert(all.end(), args.begin(), args.end());
        Outcome o = run(all);
        EXPECT_EQ(o.status, 64);
        EXPECT_TRUE(o.err.starts_with("zanto calibrate: " + message + "\nusage: ")) << o.err;
        EXPECT_EQ(o.out, "");
    }
}

// ---- The coefficient file

TEST(CalibrateOutput, WritesTheFittedSetUnderItsTitle) {
    // Six organic projects with A = 3 (see the first test) and months on
    // 2.5 × MM^.38 of that effort. Their residuals' median is that of the
    // deviations, 0: the shop factor is 3 / 3.4644, and every mode's A is
    // scaled by it.
    Files f;
    std::string csv = "project,mode,kdsi,effort,months\n";
    const std::vector<CompletedProject> projects = onLine(2, 3.0, 1.05, {0.1, -0.1, 0.2, -0.2, 0.3, -0.3});
    for (const CompletedProject& p : projects) {
        const double fitted = 3.0 * std::pow(p.kdsi, 1.05) * p.eaf;
        std::ostringstream row;
        // 17 significant digits bring a double through text and back unchanged; fewer could move
        // the fitted figures off the round numbers in the expected files.
        row.precision(17);
        // There is no EAF column, so the command takes an EAF of 1; the effort is divided by the
        // project's own EAF to stay on the line, and the months are worked from the fitted effort
        // without it as well.
        row << "p,OR," << p.kdsi << "," << p.effort / p.eaf << "," << 2.5 * std::pow(fitted / p.eaf, 0.38) << "\n";
        csv += row.str();
    }
    const std::string history = f.put("H.csv", csv);

    const double k = 3 / 3.4644;
    auto scaled = [&](double a) { return numberItem(static_cast<float>(k * a)); };
    // In this set Organic has A = 4, so the shop factor is 3 / 4 and the other modes become 7 ×
    // 0.75 = 5.25, 5 × 0.75 = 3.75 and 6 × 0.75 = 4.5. Organic ends at 3 from either starting set,
    // because the projects decide it.
    f.put("SHOP.RCF",
          "\"Version 8.7.6 - 25 Oct "
          "1989\"\r\n\"SHOP\"\r\n7,1,4,.3\r\n4,1.05,3,.38\r\n5,1.2,3.5,.33\r\n6,1.3,4.5,.31\r\n");
    const std::string head = "\"Version 8.7.6 - 25 Oct 1989\"\r\n";
    const std::string title = "\"LOCAL 6 PROJECTS\"\r\n";
    // Started from another set, the modes without projects keep its
    // coefficients with --fit a, and are scaled by the shop factor (there
    // 3 / 4) by default.
    const std::vector<std::pair<std::vector<std::string>, std::string>> runs = {
        {{},
         head + title + scaled(6.8) + ",.941,4.376,.32\r\n3,1.05,2.5,.38\r\n" + scaled(3.97) + ",1.12,3.8,.35\r\n" +
             scaled(3.312) + ",1.2,4.376,.32\r\n"},
        {{"--fit", "a"},
         head + title + "6.8,.941,4.376,.32\r\n3,1.05,2.5,.38\r\n3.97,1.12,3.8,.35\r\n3.312,1.2,4.376,.32\r\n"},
        {{"--base", f.path("SHOP.RCF")},
         head + title + "5.25,1,4,.3\r\n3,1.05,2.5,.38\r\n3.75,1.2,3.5,.33\r\n4.5,1.3,4.5,.31\r\n"},
        {{"--base", f.path("SHOP.RCF"), "--fit", "a", "--title", "Shop \"B\" 2026 \u00e9"},
         head + "\"Shop 'B' 2026 \x82\"\r\n7,1,4,.3\r\n3,1.05,2.5,.38\r\n5,1.2,3.5,.33\r\n6,1.3,4.5,.31\r\n"},
    };
    // Organic also gets C = 2.5 from its months in these runs, while the modes without projects
    // keep theirs. In the title of the last run the double quotes become single ones, since the
    // title stands between double quotes in the file, and é becomes its one byte in code page 437,
    // 82 hexadecimal.
    for (const auto& [options, file] : runs) {
        std::vector<std::string> args = {"calibrate", history, "-o", f.path("LOCAL.RCF")};
        args.insert(args.end(), options.begin(), options.end());
        SCOPED_TRACE(args.size());
        Outcome o = run(args);
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(f.folder.read("LOCAL.RCF"), file);
        if (options.empty()) {
            EXPECT_NE(o.out.find("Written: " + f.path("LOCAL.RCF") + ", titled LOCAL 6 PROJECTS\n"), std::string::npos);
        }
    }
    Outcome titled = run(
        {"calibrate", history, "--base", f.path("SHOP.RCF"), "--title", "Shop \"B\" 2026 \u00e9", "--format", "json"});
    ASSERT_EQ(titled.status, 0) << titled.err;
    nlohmann::json j = nlohmann::json::parse(titled.out);
    EXPECT_EQ(j["base"], "SHOP");
    EXPECT_EQ(j["title"], "Shop \"B\" 2026 \u00e9");
    EXPECT_EQ(j["modes"][1]["before"]["A"], 4);
    EXPECT_NEAR(j["projects"][0]["before"].get<double>(), 4 * std::pow(projects[0].kdsi, 1.05), 1e-9);

    // Without -o nothing is written.
    TempFolder quiet;
    std::filesystem::path here = std::filesystem::current_path();
    // The current folder belongs to the whole process. It is put back before the first check, so
    // that a failed check cannot leave later tests in the temporary folder.
    std::filesystem::current_path(quiet.path());
    Outcome plain = run({"calibrate", history});
    std::filesystem::current_path(here);
    EXPECT_EQ(plain.status, 0);
    EXPECT_TRUE(std::filesystem::is_empty(quiet.path()));

    // A base that is no coefficient file is refused.
    const std::string notBase = f.put("NOT.RCF", "\"Version 7\"\r\n");
    Outcome refused = run({"calibrate", history, "--base", notBase});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "zanto: " + notBase + ": refused: not a coefficient file of ZANTO Version 8.7\n");
}

// ---- The fitted set in the console and in the reports

namespace {

// Factors of the data set's columns.
const std::map<std::string, int> kFactorOfColumn = {
    {"acap", 1}, {"pcap", 2},  {"aexp", 3},  {"vexp", 4},  {"lexp", 5},  {"time", 6},  {"stor", 7}, {"virt", 8},
    {"turn", 9}, {"rely", 11}, {"data", 12}, {"cplx", 13}, {"modp", 15}, {"tool", 16}, {"sced", 19}};

// A session of one project of the data set: its size as one new-code module
// of that many lines, its mode and its fifteen multipliers.
std::string projectSession(const std::string& num) {
    // Builds the session from the raw cells, so that the console starts from the same size, mode
    // and multipliers as the command had from the history. Nothing is fitted here.
    const DataTable table = readDataTable();
    const std::vector<std::string>& header = table.header;
    for (const std::vector<std::string>& cells : table.rows) {
        if (cells[0] != num) continue;
        Scenario s;
        s.initialise();
        SessionState& st = s.state();
        float lines = 0;
        // Cell 0 is the project number. The actual effort matches none of the three branches and
        // is skipped, so the session holds just what an estimate is made from.
        for (std::size_t k = 1; k < cells.size(); ++k) {
            if (header[k] == "dev_mode") {
                st.factorRating(20) = cells[k] == "organic" ? 2 : cells[k] == "semidetached" ? 3 : 4;
            } else if (header[k] == "loc") {
                lines = std::stof(cells[k]) * 1000;
            } else if (kFactorOfColumn.count(header[k])) {
                st.factorValue(kFactorOfColumn.at(header[k])) = std::stof(cells[k]);
            }
        }
        st.moduleCount = 1;
        std::string bytes;
        writeSessionHead(st, [&](const std::string& l) { bytes += l; });
        // The same figure as lowest, likely and highest gives (x + 4x + x) / 6 = x, so the module
        // counts with the exact size.
        return bytes + moduleLine(newModule("PROJECT " + num, lines, lines, lines));
    }
    ADD_FAILURE() << "no project " << num;
    return {};
}

}  // namespace

TEST(CalibrateInConsole, TheLoadedSetShowsItsTitleAndGivesTheReportedEstimates) {
    Files f;
    nlohmann::json fit = calibrateJson({kHistory63, "-o", f.path("LOCAL.RCF")});
    ASSERT_TRUE(fit.contains("projects"));
    EXPECT_EQ(fit["fit"], "pooled");

    // Projects of the three modes whose Required Schedule is nominal (loading
    // a coefficient file removes the schedule constraints and with them any
    // schedule multiplier).
    for (const std::string num : {"5", "3", "2"}) {
        SCOPED_TRACE("project " + num);
        const double after = fit["projects"][std::stoi(num) - 1]["after"].get<double>();

        Scenario s;
        s.folder.write("PROJECT.RDF", projectSession(num));
        s.folder.write("LOCAL.RCF", f.folder.read("LOCAL.RCF"));
        // Files > Load data file, then Environment > Get Coefficient file,
        // each picking the only file of its kind.
        s.run({"F", "L", "RETURN", "E", "G", "RETURN"});
        const SessionState& st = s.state();
        ASSERT_EQ(st.coefficientSetName, "LOCAL 63 PROJECTS");

        // The phase display after the load, with the note in reverse video.
        const std::string note = "LOCAL 63 PROJECTS equation coefficients have been used.";
        // The row of the note is searched for, not fixed; zero means not found and stops the test,
        // since the check for reverse video needs a real row.
        int noteRow = 0;
        for (int r = 1; r <= 22; ++r)
            if (s.rowTrimmed(r) == note) noteRow = r;
        ASSERT_NE(noteRow, 0) << "no coefficient note on the phase display";
        EXPECT_EQ(s.rowTrimmed(1), "ZANTO MODEL PHASE DISTRIBUTION");
        EXPECT_TRUE(s.reverse(noteRow, 1, static_cast<int>(note.size())));

        // Development proper, phases 2 to 5, is the effort equation's estimate.
        double development = 0;
        for (int k = 2; k <= 5; ++k) development += st.phases(k).effort;
        // Compared as a ratio with 1E-6 of room: the console works from the coefficient file,
        // which holds A in single precision, while after is a double from the fit.
        EXPECT_NEAR(development / after, 1.0, 1e-6) << development << " against " << after;

        // Saved and reported from the command line.
        ASSERT_TRUE(s.call({"CALIB", "RETURN"}, saveSessionFile));
        const std::string saved = (s.folder.path() / "CALIB.RDF").string();
        Outcome exported = run({"export", saved});
        ASSERT_EQ(exported.status, 0) << exported.err;
        nlohmann::json e = nlohmann::json::parse(exported.out);
        EXPECT_EQ(e["session"]["coefficientSetName"], "LOCAL 63 PROJECTS");
        double reported = 0;
        for (int k = 2; k <= 5; ++k) reported += e["phases"][k - 1]["effort"].get<float>();
        EXPECT_NEAR(reported / after, 1.0, 1e-6);

        Outcome report = run({"report", "phase", saved});
        ASSERT_EQ(report.status, 0) << report.err;
        EXPECT_NE(report.out.find("\r\n" + note + "\r\n"), std::string::npos);
        // TOTALS: development plus 12 % System Engineering and 22 % DT&E, to a tenth.
        const std::size_t totals = report.out.find("TOTALS ");
        ASSERT_NE(totals, std::string::npos);
        std::string figure = report.out.substr(totals + 23, 12);  // columns 24 to 35
        // stod stops at a comma, so 1,234.5 would be read as 1; the thousands separators go first.
        figure.erase(std::remove(figure.begin(), figure.end(), ','), figure.end());
        // 1 + 0.12 + 0.22 = 1.34. The room of 0.05 covers the rounding of the printed figure to a
        // tenth, and the second part grows with the effort to cover single-precision arithmetic.
        EXPECT_NEAR(std::stod(figure), after * 1.34, 0.05 + 1e-5 * after);
    }
}
