// The Monte Carlo runs: size draws against the program's own mean and
// spread, the runs against the estimate, the ratings' spread, percentiles
// and histograms, and the same numbers whatever the thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "app/estimating.h"
#include "core/numbers.h"
#include "model/simulation.h"
#include "screens/constraint_screens.h"
#include "store/work_file.h"
#include "scenario.h"

using namespace zanto;
using zanto::test::adaptedModule;
using zanto::test::newModule;
using zanto::test::Scenario;

namespace {

void rate(SessionState& st, int factor, int rating) {
    st.factorRating(factor) = static_cast<float>(rating);
    st.factorValue(factor) = st.developmentMultiplier(factor, rating);
}

// A console session with these modules, estimated.
struct Session : Scenario {
    explicit Session(const std::vector<CodeModule>& modules) {
        initialise();
        writeModules(modules);
        estimate();
    }
    void estimate() { runEstimate(p()); }
    // Through the console's module list, read once.
    SimulationResult simulate(long long runs, double ratingSpread = 0, unsigned threads = 0, std::uint64_t seed = 7) {
        WorkFileModules modules(p());
        return simulateFrom(modules, runs, ratingSpread, threads, seed);
    }
    // Through the work file's shared reads: a list longer than
    // SessionSimulation::kHeldRecords read in the runs, a block at a time.
    SimulationResult simulateReadInRuns(long long runs, double ratingSpread, unsigned threads) {
        WorkFileSource modules(p().workFile);
        return simulateFrom(modules, runs, ratingSpread, threads, 7);
    }
    SimulationResult simulateFrom(ModuleSource& modules, long long runs, double ratingSpread, unsigned threads,
                                  std::uint64_t seed) {
        SessionSimulation simulation(state(), modules);
        SimulationSettings settings;
        settings.runs = runs;
        settings.seed = seed;
        settings.ratingSpread = ratingSpread;
        settings.threads = threads;
        return simulation.run(settings);
    }
};

// The total-schedule command with this share of the calculated schedule
// typed in.
void forceShare(Session& s, double share) {
    const float months = static_cast<float>(std::round(s.state().totalSchedule * share * 10) / 10);
    ASSERT_TRUE(s.call({shortestDecimal(months), "RETURN"}, forceTotalSchedule));
    ASSERT_TRUE(isSet(s.state().totalScheduleForced));
}

struct Moments {
    double mean = 0;
    double sd = 0;
    double kurtosis = 3;  // fourth central moment over sd^4
};

// The fourth moment of the beta the draw uses, for the standard error of the
// simulated standard deviation.
double betaKurtosis(double a, double b) {
    double excess = 6 * ((a - b) * (a - b) * (a + b + 1) - a * b * (a + b + 2)) / (a * b * (a + b + 2) * (a + b + 3));
    return 3 + excess;
}

// Mean within three standard errors sd / sqrt(n); standard deviation within
// three standard errors sd * sqrt((kurtosis - 1) / 4n).
void expectMoments(const FigureSummary& s, const Moments& m, long long n) {
    const double meanError = m.sd / std::sqrt(double(n));
    const double sdError = m.sd * std::sqrt((m.kurtosis - 1) / (4.0 * double(n)));
    EXPECT_NEAR(s.mean, m.mean, 3 * meanError);
    EXPECT_NEAR(s.standardDeviation, m.sd, 3 * sdError);
}

}  // namespace

TEST(SimulationSizes, NewCodeDrawsHaveThePertMeanAndSpread) {
    struct Case {
        float low, mostProbable, high;
    };
    // Symmetric, skewed either way, the most probable at an end, and one
    // outside its low and high sizes (no beta fits: a normal with the same
    // mean and spread).
    const Case cases[] = {{8000, 10000, 14000}, {9000, 10000, 11000}, {1000, 1200, 5000},
                          {1000, 4600, 5000},   {2000, 2000, 8000},   {5000, 1000, 2000}};
    const long long runs = 100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + " " + std::to_string(c.mostProbable) + " " + std::to_string(c.high));
        CodeModule module = newModule("A", c.low, c.mostProbable, c.high);
        Session s({module});
        SimulationResult r = s.simulate(runs);

        SizeDraw draw = sizeDrawOf(module);
        Moments m;
        m.mean = (c.low + 4.0 * c.mostProbable + c.high) / 6 / 1000;
        m.sd = std::fabs(c.high - c.low) / 6 / 1000;
        const bool inside = c.mostProbable >= std::min(c.low, c.high) && c.mostProbable <= std::max(c.low, c.high);
        EXPECT_EQ(draw.kind, inside ? SizeDraw::Beta : SizeDraw::Normal);
        if (inside) m.kurtosis = betaKurtosis(draw.alpha, draw.beta);
        FigureSummary kdsi = r.summary(SimFigure::Kdsi);
        expectMoments(kdsi, m, runs);
        if (inside) {
            EXPECT_GE(kdsi.min, std::min(c.low, c.high) / 1000 * (1 - 1e-6));
            EXPECT_LE(kdsi.max, std::max(c.low, c.high) / 1000 * (1 + 1e-6));
        }
    }
}

TEST(SimulationSizes, AdaptedCodeIsNormalWithTheProgramsSpreadAndNeverNegative) {
    const long long runs = 100000;
    // 20000 DSI at 10, 20, 30 % is worth 3800 DSI, spread 760.
    Session s({adaptedModule("OLD", 20000, 10, 20, 30)});
    expectMoments(s.simulate(runs).summary(SimFigure::Kdsi), Moments{3.8, 0.76, 3}, runs);

    // A size cut at zero: a deleted record beside it adds nothing.
    SizeDraw wide;
    wide.kind = SizeDraw::Normal;
    wide.mean = 100;
    wide.sd = 1000;
    RandomStream random(3, 0);
    for (int i = 0; i < 1000; ++i) EXPECT_GE(wide.draw(random), 0);
    EXPECT_EQ(sizeDrawOf(CodeModule{0, "GONE", 1, 2, 3, 4}).kind, SizeDraw::Nothing);
}

TEST(SimulationRuns, MedianEffortIsTheEffortEquationAtTheMedianSize) {
    Session s({newModule("A", 8000, 10000, 14000)});
    SessionState& st = s.state();
    rate(st, 1, 4);
    rate(st, 13, 5);
    st.hoursPerManMonth = 160;
    s.estimate();
    SimulationResult r = s.simulate(100000);

    // Effort grows with the size, so the median run of the one is the median
    // run of the other; System Engineering (12 %) and DT&E (22 %) on top, in
    // man-months of 160 hours.
    const double median = r.summary(SimFigure::Kdsi).at(50);
    const double expected = 3.312 * std::pow(median, 1.2) * st.eaf * 1.34 * 152 / 160;
    EXPECT_NEAR(r.summary(SimFigure::Effort).at(50), expected, 1e-5 * expected);
    EXPECT_NE(st.eaf, 1.0f);
}

TEST(SimulationRuns, WithoutSpreadEveryRunIsTheEstimate) {
    struct Case {
        const char* name;
        std::function<void(Session&)> constrain;
        RunConstraint constraint;
    };
    auto typedStaff = [](Session& s) {
        s.call({"2", "DOWN", "3", "DOWN", "4", "DOWN", "5", "DOWN", "4", "DOWN", "2", "F2"},
               [](Program& p) { editPhaseTable(p, PhaseScreen::Staff); });
    };
    const Case cases[] = {
        {"no constraint", [](Session&) {}, RunConstraint::None},
        {"total schedule forced", [](Session& s) { forceShare(s, 0.8); }, RunConstraint::TotalSchedule},
        {"total schedule forced, Sys Eng forced",
         [](Session& s) {
             s.state().sysEngForced = kTrue;
             s.state().sysEngPercent = 20;
             s.state().phases(1).schedule = 4;
             s.estimate();
             forceShare(s, 1.4);
         },
         RunConstraint::TotalSchedule},
        {"staff by phase forced", typedStaff, RunConstraint::PhaseFigures},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sizes without spread; a deleted record between them.
        Session s(
            {newModule("A", 5861, 5861, 5861), CodeModule{0, "GONE", 9, 9, 9, 9}, newModule("B", 12000, 12000, 12000)});
        c.constrain(s);
        ASSERT_EQ(runConstraintOf(s.state()), c.constraint);
        const RunFigures estimate = runFigures(s.state());
        SimulationResult r = s.simulate(300);
        for (int f = 0; f < kSimFigureCount; ++f)
            for (float v : r.values[f]) ASSERT_EQ(v, estimate.values[f]) << "figure " << f;
        EXPECT_EQ(r.shortRequests, 0);
    }
}

TEST(SimulationRuns, ForcedTotalScheduleHoldsInEveryRunAndChargesItsOwnCompression) {
    Session s({newModule("A", 4000, 5861, 9000)});
    forceShare(s, 0.9);
    const float forced = s.state().phaseScheduleSum;
    SimulationResult r = s.simulate(2000);
    ASSERT_EQ(r.constraint, RunConstraint::TotalSchedule);
    EXPECT_EQ(r.forcedSchedule, forced);
    // Each run meets the forced total, and pays for the compression against
    // its own calculated schedule: small runs not at all, large ones 8 or
    // 23 % (the ratings 3, 2 and 1 of Required Schedule).
    std::set<int> penalties;
    for (long long k = 0; k < r.runs; ++k) {
        ASSERT_LT(std::fabs(r.of(SimFigure::Schedule)[k] - forced), 0.1f);
        const double kdsi = r.of(SimFigure::Kdsi)[k];
        const double eaf = r.of(SimFigure::Effort)[k] / (3.312 * std::pow(kdsi, 1.2) * 1.34);
        penalties.insert(static_cast<int>(std::lround(eaf * 100)));
    }
    EXPECT_EQ(penalties, (std::set<int>{100, 108, 123}));

    // Where a run's calculated schedule is long, the forced total is under
    // 75 % of it: a request the console refuses, counted.
    EXPECT_EQ(r.shortRequests, 0);
    Session big({newModule("A", 2000, 5861, 30000)});
    forceShare(big, 0.8);
    const long long shortRuns = big.simulate(2000).shortRequests;
    EXPECT_GT(shortRuns, 0);
    EXPECT_LT(shortRuns, 2000);
}

TEST(SimulationRuns, SameSeedGivesTheSameRunsWhateverTheThreads) {
    Session s(
        {newModule("A", 4000, 5000, 9000), adaptedModule("B", 20000, 10, 20, 30), newModule("C", 1000, 3000, 4000)});
    forceShare(s, 0.85);
    SimulationResult one = s.simulate(1000, 0.3, 1);
    for (unsigned threads : {2u, 15u}) {
        SimulationResult many = s.simulate(1000, 0.3, threads);
        EXPECT_EQ(many.values, one.values) << threads << " threads";
        EXPECT_EQ(many.shortRequests, one.shortRequests);
    }
    EXPECT_NE(s.simulate(1000, 0.3, 1, 8).values, one.values);
}

TEST(SimulationRuns, LongListsDrawTheirBlocksSideBySideWithTheSameNumbers) {
    // More records than a simulation holds, in several blocks of a stream
    // each: new modules of one size spread and adapted ones, every seventh
    // deleted, the last block short.
    const long long n = SessionSimulation::kHeldRecords + 2 * kRecordsPerStream + 321;
    std::vector<CodeModule> modules;
    for (long long k = 0; k < n; ++k) {
        if (k % 7 == 3) {
            modules.push_back(CodeModule{0, "GONE", 9, 9, 9, 9});
        } else if (k % 3 == 0) {
            modules.push_back(adaptedModule("OLD", 2000, 10, 20, 30));  // 380 DSI, spread 76
        } else {
            modules.push_back(newModule("NEW", 800, 1000, 1400));  // 1033.3 DSI, spread 100
        }
    }
    Session s(modules);
    // Read once or block by block, on one thread or many: the same runs.
    const SimulationResult one = s.simulate(60, 0.2, 1);
    for (unsigned threads : {1u, 2u, 15u}) {
        EXPECT_EQ(s.simulateReadInRuns(60, 0.2, threads).values, one.values) << threads << " threads";
        if (threads > 1) {
            EXPECT_EQ(s.simulate(60, 0.2, threads).values, one.values) << threads << " threads";
        }
    }

    // Every block drawn once, from streams of its own: the run sizes have
    // the mean and spread of the modules' sum.
    double mean = 0, variance = 0;
    for (const CodeModule& m : modules) {
        const SizeDraw d = sizeDrawOf(m);
        if (d.kind == SizeDraw::Nothing) continue;
        mean += d.mean / 1000;
        variance += d.sd * d.sd / 1e6;
    }
    const long long runs = 4000;
    expectMoments(s.simulateReadInRuns(runs, 0, 0).summary(SimFigure::Kdsi), Moments{mean, std::sqrt(variance), 3},
                  runs);
}

TEST(SimulationRandom, NormalDrawsFollowTheCurveIntoBothTails) {
    // The share of draws below each point against the normal curve's, within
    // four standard errors; points in the middle, at the edges of layers and
    // out in both tails.
    const double points[] = {-4.5, -3.7, -3.2, -2, -1, -0.3, 0, 0.2153, 0.5, 1.5, 2.5, 3.65, 4.2};
    const long long n = 2000000;
    std::vector<long long> below(std::size(points));
    RandomStream random(5, 0);
    for (long long i = 0; i < n; ++i) {
        const double z = random.normal();
        for (std::size_t p = 0; p < std::size(points); ++p) below[p] += z < points[p];
    }
    for (std::size_t p = 0; p < std::size(points); ++p) {
        const double expected = 0.5 * std::erfc(-points[p] / std::sqrt(2.0));
        const double error = std::sqrt(expected * (1 - expected) / double(n));
        EXPECT_NEAR(double(below[p]) / double(n), expected, 4 * error) << "below " << points[p];
    }
}

TEST(SimulationRatings, EachRatingMovesOneStepWithinItsScale) {
    Scenario s;
    s.initialise();
    SessionState base = s.state();
    rate(base, 1, 1);   // VL: only up
    rate(base, 2, 7);   // XX: only down
    rate(base, 17, 7);  // CL: only down, to UN
    base.factorRating(19) = 1;
    base.factorValue(19) = 1.23f;

    RandomStream random(11, 0);
    const int draws = 20000;
    std::array<int, 21> up{}, down{};
    for (int i = 0; i < draws; ++i) {
        SessionState st = base;
        spreadRatings(st, random, 1.0);
        for (int f = 1; f <= 20; ++f) {
            const float before = base.factorRating(f);
            const float after = st.factorRating(f);
            if (after == before) {
                ASSERT_EQ(st.factorValue(f), base.factorValue(f)) << f;
                continue;
            }
            ASSERT_EQ(st.factorValue(f), st.developmentMultiplier(f, after)) << f;
            if (f == 17) {
                ASSERT_EQ(after, 3) << "security goes from CL to UN";
            } else {
                ASSERT_EQ(std::fabs(after - before), 1) << f;
            }
            (after > before ? up : down)[f]++;
        }
    }
    // Half the draws move down, half up; the ends of the scales stay; the
    // schedule factor and the mode never move.
    const double tolerance = 3 * std::sqrt(draws * 0.25);
    EXPECT_NEAR(up[5], draws / 2, tolerance);
    EXPECT_NEAR(down[5], draws / 2, tolerance);
    EXPECT_EQ(down[1], 0);
    EXPECT_NEAR(up[1], draws / 2, tolerance);
    EXPECT_EQ(up[2], 0);
    EXPECT_EQ(up[17], 0);
    EXPECT_NEAR(down[17], draws / 2, tolerance);
    EXPECT_EQ(up[19] + down[19] + up[20] + down[20], 0);

    // A spread of 0.2 moves a fifth of the ratings.
    int moved = 0;
    for (int i = 0; i < draws; ++i) {
        SessionState st = base;
        spreadRatings(st, random, 0.2);
        moved += st.factorRating(8) != base.factorRating(8);
    }
    EXPECT_NEAR(moved, 0.2 * draws, 3 * std::sqrt(draws * 0.2 * 0.8));
}

TEST(SimulationRuns, RatingSpreadWidensTheBandOfFixedSizes) {
    Session s({newModule("A", 20000, 20000, 20000)});
    EXPECT_EQ(s.simulate(500).summary(SimFigure::Effort).standardDeviation, 0);
    const FigureSummary spread = s.simulate(500, 0.5).summary(SimFigure::Effort);
    EXPECT_GT(spread.standardDeviation, 0.05 * spread.mean);
    EXPECT_EQ(s.simulate(500, 0.5).summary(SimFigure::Kdsi).standardDeviation, 0);
}

TEST(SimulationSummary, NearestRankPercentilesAndHistogramBins) {
    struct Case {
        std::vector<float> values;
        int percent;
        float expected;
    };
    const Case cases[] = {
        {{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 10, 1},
        {{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 50, 5},
        {{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 90, 9},
        {{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 91, 10},
        {{3, 1, 2}, 50, 2},
        {{4}, 10, 4},
        {{1, 2, 3, 4}, 50, 2},
        {{1, 2, 3, 4}, 80, 4},
    };
    for (const Case& c : cases) {
        std::vector<float> v = c.values;
        EXPECT_EQ(nearestRankPercentile(v, c.percent), c.expected) << c.percent << " of " << c.values.size();
    }

    SimulationResult r;
    r.runs = 10;
    r.values[0] = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    const FigureSummary s = r.summary(SimFigure::Kdsi);
    EXPECT_EQ(s.percentile, (std::array<float, 5>{1, 2, 5, 8, 9}));
    EXPECT_EQ(s.mean, 5.5);
    EXPECT_NEAR(s.standardDeviation, std::sqrt(82.5 / 9), 1e-12);
    EXPECT_EQ(r.shareAtMost(SimFigure::Kdsi, 3.5), 0.3);

    const Histogram h = r.histogram(SimFigure::Kdsi, 3);
    ASSERT_EQ(h.bins.size(), 3u);
    EXPECT_EQ(h.bins[0].from, 1);
    EXPECT_EQ(h.bins[2].to, 10);
    EXPECT_EQ(h.bins[0].runs + h.bins[1].runs + h.bins[2].runs, 10);
    EXPECT_EQ(h.bins[0].runs, 3);  // 1, 2, 3 below 4
    EXPECT_EQ(h.binOf(10), 2u);    // the largest value in the last bin

    r.values[0].assign(10, 4.5f);
    const Histogram flat = r.histogram(SimFigure::Kdsi, 3);
    ASSERT_EQ(flat.bins.size(), 1u);
    EXPECT_EQ(flat.bins[0].runs, 10);
}
