// Monte Carlo over a session's own uncertainty: each run draws the module
// sizes from their spread (and, on request, moves factor ratings a step),
// then makes the whole estimate with the session's constraints. The runs,
// and the draws of a long module list within a run, share the cores; a seed
// gives the same numbers whatever their number.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/code_module.h"
#include "core/session_state.h"

namespace zanto {

// A generator of the program's own (xoshiro256** seeded through splitmix64),
// so that a seed gives the same draws with every compiler and library. The
// streams of a seed are numbered in two parts: the runs draw from their own
// streams (see SessionSimulation), so a run draws the same numbers on any
// thread.
class RandomStream {
public:
    RandomStream(std::uint64_t seed, std::uint64_t stream, std::uint64_t part = 0);
    std::uint64_t next();
    double uniform();            // [0, 1), 53 bits
    double normal();             // mean 0, standard deviation 1
    double gamma(double shape);  // shape > 0, scale 1
    double beta(double a, double b);

    // What a gamma draw of one shape needs, worked out once for many draws.
    struct GammaShape {
        double d = 0;  // of the shape, or of the shape + 1 below 1
        double c = 0;
        double power = 0;  // 1 / shape below 1, else 0
        static GammaShape of(double shape);
    };
    double gamma(const GammaShape& shape);

private:
    double normalTail(bool negative);
    double openUniform();  // (0, 1)

    std::uint64_t s_[4];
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
    RandomStream::GammaShape alphaShape;  // of alpha and beta, for the draws
    RandomStream::GammaShape betaShape;

    double draw(RandomStream& random) const;
};

// New code: the beta distribution on the low and high sizes whose mean and
// standard deviation are the program's own expected size (low + 4 × most
// probable + high) / 6 and spread (high − low) / 6. Where no such beta
// exists (a most probable size outside low and high), a normal distribution
// with that mean and spread, cut at zero. Adapted code: its equivalent size
// with the program's spread of 0.2 × the size, normal, cut at zero.
SizeDraw sizeDrawOf(const CodeModule& module);
SizeDraw sizeDrawOf(float kind, float value1, float value2, float value3, float value4);

// The records whose sizes a run draws from one stream: run k draws its
// rating moves from part 0 of stream k, and the sizes of block b, records
// b × kRecordsPerStream + 1 to (b + 1) × kRecordsPerStream (deleted ones
// counted), from part b + 1, adding them up in record order; its size is the
// sum of the blocks' sums in block order. The blocks of a long list are so
// drawn side by side, and the numbers stay the same.
inline constexpr long long kRecordsPerStream = 1024;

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
    // `session` is computed. A list of up to kHeldRecords records is read
    // here once; a longer one from `modules` in each run(), a block of
    // records at a time on any thread, so that the memory in use stays the
    // same whatever its length. A source without shared reads is read here
    // whatever its length, its draws held (about 100 bytes a record).
    // `modules` must outlive the simulation.
    SessionSimulation(const SessionState& session, ModuleSource& modules);
    // Another computed state of the same session (a forced total schedule)
    // over the same modules: draws held are not read again, and a long list
    // is read in each run as the other's is.
    SessionSimulation(const SessionState& session, const SessionSimulation& sameModules)
        : session_(session),
          modules_(sameModules.modules_),
          records_(sameModules.records_),
          readInRuns_(sameModules.readInRuns_),
          draws_(sameModules.draws_) {}

    SimulationResult run(const SimulationSettings& settings) const;

    const SessionState& session() const { return session_; }
    RunFigures estimate() const { return runFigures(session_); }

    static constexpr long long kHeldRecords = 16 * kRecordsPerStream;

private:
    // The draws of block b of the records; `room` may hold them.
    using BlockDraws = std::function<std::span<const SizeDraw>(long long b, std::vector<SizeDraw>& room)>;
    void drawRuns(const SimulationSettings& settings, SimulationResult& result, const BlockDraws& blockDraws) const;

    SessionState session_;
    ModuleSource& modules_;
    long long records_ = 0;
    bool readInRuns_ = false;
    std::vector<SizeDraw> draws_;  // every record's, when read here
};

}  // namespace zanto
