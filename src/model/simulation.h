// Monte Carlo over a session's own uncertainty: each run draws the module
// sizes from their spread (and, on request, moves factor ratings a step),
// then makes the whole estimate with the session's constraints. The runs
// share the cores; a seed gives the same numbers whatever their number.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/code_module.h"
#include "core/session_state.h"

namespace zanto {

// A generator of the program's own (xoshiro256** seeded through splitmix64),
// so that a seed gives the same draws with every compiler and library. One
// stream per run: run k of a seed draws the same numbers on any thread.
class RandomStream {
public:
    RandomStream(std::uint64_t seed, std::uint64_t stream);
    std::uint64_t next();
    double uniform();              // [0, 1), 53 bits
    double normal();               // mean 0, standard deviation 1
    double gamma(double shape);    // shape > 0, scale 1
    double beta(double a, double b);

private:
    std::uint64_t s_[4];
    double spareNormal_ = 0;
    bool hasSpare_ = false;
};

// How one module's size is drawn, in DSI.
struct SizeDraw {
    enum Kind : std::uint8_t {
        Nothing,  // a deleted record: no size
        Fixed,    // no spread: always `mean`
        Beta,     // low + range × Beta(alpha, beta)
        Normal,   // mean + sd × N(0, 1), cut at zero
    };
    Kind kind = Nothing;
    double mean = 0;
    double sd = 0;
    double low = 0;
    double range = 0;
    double alpha = 0;
    double beta = 0;

    double draw(RandomStream& random) const;
};

// New code: the beta distribution on the low and high sizes whose mean and
// standard deviation are the program's own expected size (low + 4 × most
// probable + high) / 6 and spread (high − low) / 6. Where no such beta
// exists (a most probable size outside low and high), a normal distribution
// with that mean and spread, cut at zero. Adapted code: its equivalent size
// with the program's spread of 0.2 × the size, normal, cut at zero.
SizeDraw sizeDrawOf(const CodeModule& module);

// Moves each rating of factors 1 to 18 one step with probability `spread`,
// down or up alike; a rating at the end of its scale stays, Required
// Security has the two ratings UN (3) and CL (7), and the multiplier follows
// the rating. Required Schedule belongs to the schedule constraint and the
// development mode is no rating: neither moves.
void spreadRatings(SessionState& state, RandomStream& random, double spread);

// The figures a run gives, in the arithmetic of the reports (single values).
enum class SimFigure { Kdsi, Effort, Schedule, PeakStaff, Cost };
constexpr int kSimFigureCount = 5;

struct RunFigures {
    std::array<float, kSimFigureCount> values{};
    float operator[](SimFigure f) const { return values[static_cast<int>(f)]; }
};

// KDSI, total effort, the sum of the phase schedules, the largest phase staff
// and the total cost of a computed session.
RunFigures runFigures(const SessionState& state);

// How the session's constraint goes into every run.
enum class RunConstraint {
    None,           // the schedule equation
    TotalSchedule,  // the forced total: Required Schedule rated against the
                    // run's own calculated schedule, then the search
    PhaseFigures,   // forced staff or schedules by phase: kept, as every
                    // estimate keeps them while the constraint is in force
};
RunConstraint runConstraintOf(const SessionState& state);

struct SimulationSettings {
    long long runs = 1000;
    std::uint64_t seed = 1;
    // Probability that a factor rating moves one step; down and up are
    // equally likely, and a rating at the end of its scale stays.
    double ratingSpread = 0;
    unsigned threads = 0;  // 0: one per core
};

inline constexpr long long kMaxSimulationRuns = 10'000'000;
inline constexpr std::array<int, 5> kPercentiles = {10, 20, 50, 80, 90};

struct FigureSummary {
    double mean = 0;
    double standardDeviation = 0;  // of the runs (divided by n - 1)
    float min = 0;
    float max = 0;
    std::array<float, kPercentiles.size()> percentile{};  // in the order of kPercentiles
    float at(int percent) const;
};

struct HistogramBin {
    double from = 0;
    double to = 0;
    long long runs = 0;
};

// Equal bins from the smallest to the largest value; one bin when all runs
// agree.
struct Histogram {
    double min = 0;
    double width = 0;  // 0: one bin
    std::vector<HistogramBin> bins;
    // The bin that holds x (a value within the runs' range), as the counts
    // were made.
    std::size_t binOf(double x) const;
};

struct SimulationResult {
    long long runs = 0;
    RunConstraint constraint = RunConstraint::None;
    float forcedSchedule = 0;  // the total a TotalSchedule run is held to
    // Runs whose forced total is not above 75 % of their own calculated
    // schedule: a request the console refuses.
    long long shortRequests = 0;
    // One value a run, in run order, for each figure.
    std::array<std::vector<float>, kSimFigureCount> values;

    const std::vector<float>& of(SimFigure f) const { return values[static_cast<int>(f)]; }
    FigureSummary summary(SimFigure f) const;
    // Share of the runs whose figure is at most `limit` (taken as a single
    // value).
    double shareAtMost(SimFigure f, double limit) const;
    Histogram histogram(SimFigure f, int bins) const;
};

// Percentile p of a list by nearest rank (the value below which p % of the
// runs lie, one of the values itself): element ceil(p / 100 × n) of the
// sorted list. Reorders `values`.
float nearestRankPercentile(std::vector<float>& values, int percent);

class SessionSimulation {
public:
    // `session` is computed; its modules are read once, here.
    SessionSimulation(const SessionState& session, ModuleSource& modules);
    // Another computed state of the same session (a forced total schedule)
    // over the same modules' draws, which are not read again.
    SessionSimulation(const SessionState& session, const SessionSimulation& sameModules)
        : session_(session), draws_(sameModules.draws_) {}

    SimulationResult run(const SimulationSettings& settings) const;

    const SessionState& session() const { return session_; }
    const std::vector<SizeDraw>& draws() const { return draws_; }
    RunFigures estimate() const { return runFigures(session_); }

private:
    SessionState session_;
    std::vector<SizeDraw> draws_;
};

}  // namespace zanto
