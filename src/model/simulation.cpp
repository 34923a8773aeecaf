#include "model/simulation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>

#include "core/numbers.h"
#include "model/constraints.h"
#include "model/estimate.h"

namespace zanto {

namespace {

constexpr int kSecurityFactor = 17;
constexpr int kLastRatedFactor = 18;  // 19 belongs to the schedule constraint, 20 is the mode
constexpr long long kRunsPerBlock = 64;

std::uint64_t splitmix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// The drawn sizes of one run, handed to the estimate as its module list.
class DrawnModules : public ModuleSource {
public:
    std::vector<double> sizes;  // DSI, the records in order

    void sumSizes(long long /*count*/, SizeSums& sums) override {
        // The list holds the records the session counts, so the count adds nothing.
        for (double size : sizes) sums.size += size;
    }
    void forEachModule(long long /*count*/,
                       const std::function<void(long long, const CodeModule&)>& visit) override {
        long long record = 0;
        for (double size : sizes) {
            float f = static_cast<float>(size);
            visit(++record, CodeModule{1, "", f, f, f, f});
        }
    }
};

// One step down or up within the factor's scale; Required Security has two
// ratings, UN (3) and CL (7).
void moveRating(SessionState& s, int factor, bool up) {
    const int rating = static_cast<int>(roundHalfEven(s.factorRating(factor)));
    int moved = rating;
    if (factor == kSecurityFactor) {
        moved = rating >= 4 ? (up ? rating : 3) : (up ? 7 : rating);
    } else {
        moved = std::clamp(rating + (up ? 1 : -1), 1, 7);
    }
    if (moved == rating) return;
    s.factorRating(factor) = static_cast<float>(moved);
    s.factorValue(factor) = s.developmentMultiplier(factor, moved);
}

struct RunOutcome {
    RunFigures figures;
    bool shortRequest = false;
};

// One run: the session with drawn sizes (and moved ratings) through the
// estimate, with its constraint as the console applies it.
RunOutcome simulateRun(const SessionState& session, RunConstraint constraint, const std::vector<SizeDraw>& draws,
                       double ratingSpread, RandomStream& random, SessionState& work, DrawnModules& modules) {
    RunOutcome outcome;
    work = session;
    if (ratingSpread > 0) spreadRatings(work, random, ratingSpread);
    modules.sizes.clear();
    for (const SizeDraw& d : draws)
        if (d.kind != SizeDraw::Nothing) modules.sizes.push_back(d.draw(random));

    if (constraint == RunConstraint::TotalSchedule) {
        // As the total-schedule command does it: the calculated schedule
        // first, then Required Schedule rated against it and the search.
        clearConstraintFlags(work);
        nominalScheduleFactor(work);
        if (!computeEstimate(work, modules)) return outcome;
        // The session's development schedule met the request for its own
        // sizes; from there a run of the same inputs needs no step at all.
        // A run whose request is too short is counted, and searched anyway.
        const ScheduleOutcome applied = applyTotalSchedule(
            work, modules, session.phaseScheduleSum, nullptr,
            {.startingSchedule = session.tdev, .searchWhenTooShort = true});
        outcome.shortRequest = applied == ScheduleOutcome::TooShort;
    } else {
        if (!computeEstimate(work, modules)) return outcome;
    }
    outcome.figures = runFigures(work);
    return outcome;
}

}  // namespace

// ---- Random numbers

RandomStream::RandomStream(std::uint64_t seed, std::uint64_t stream) {
    std::uint64_t mix = stream;
    std::uint64_t x = seed ^ splitmix64(mix);
    for (std::uint64_t& word : s_) word = splitmix64(x);
}

std::uint64_t RandomStream::next() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

double RandomStream::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

double RandomStream::normal() {
    // Marsaglia's polar method: two values a time.
    if (hasSpare_) {
        hasSpare_ = false;
        return spareNormal_;
    }
    double u, v, q;
    do {
        u = 2 * uniform() - 1;
        v = 2 * uniform() - 1;
        q = u * u + v * v;
    } while (q >= 1 || q == 0);
    const double m = std::sqrt(-2 * std::log(q) / q);
    spareNormal_ = v * m;
    hasSpare_ = true;
    return u * m;
}

double RandomStream::gamma(double shape) {
    // Marsaglia and Tsang; a shape below 1 through shape + 1 and a power of
    // a uniform value.
    if (shape < 1) return gamma(shape + 1) * std::pow(uniform(), 1 / shape);
    const double d = shape - 1.0 / 3;
    const double c = 1 / std::sqrt(9 * d);
    for (;;) {
        double x = normal();
        double v = 1 + c * x;
        if (v <= 0) continue;
        v = v * v * v;
        const double u = uniform();
        const double x2 = x * x;
        if (u < 1 - 0.0331 * x2 * x2) return d * v;
        if (std::log(u) < 0.5 * x2 + d * (1 - v + std::log(v))) return d * v;
    }
}

double RandomStream::beta(double a, double b) {
    const double x = gamma(a);
    const double y = gamma(b);
    return x + y == 0 ? a / (a + b) : x / (x + y);
}

// ---- Ratings and module sizes

void spreadRatings(SessionState& s, RandomStream& random, double spread) {
    for (int factor = 1; factor <= kLastRatedFactor; ++factor) {
        double u = random.uniform();
        if (u < spread) moveRating(s, factor, u >= spread / 2);
    }
}

double SizeDraw::draw(RandomStream& random) const {
    switch (kind) {
        case Nothing: return 0;
        case Fixed: return mean;
        case Beta: return low + range * random.beta(alpha, beta);
        case Normal: return std::max(0.0, mean + sd * random.normal());
    }
    return 0;
}

SizeDraw sizeDrawOf(const CodeModule& m) {
    SizeDraw d;
    if (m.kind == 1) {
        d.mean = m.value4;
        const double low = std::min(m.value1, m.value3);
        const double high = std::max(m.value1, m.value3);
        d.range = high - low;
        d.sd = d.range / 6;
        if (d.range == 0) {
            d.kind = SizeDraw::Fixed;
            return d;
        }
        // The beta on [low, high] with the mean u and standard deviation 1/6
        // of that interval: a + b = u (1 - u) / (1/6)² - 1.
        const double u = (d.mean - low) / d.range;
        const double shapes = 36 * u * (1 - u) - 1;
        if (u > 0 && u < 1 && shapes > 0) {
            d.kind = SizeDraw::Beta;
            d.low = low;
            d.alpha = u * shapes;
            d.beta = (1 - u) * shapes;
        } else {
            d.kind = SizeDraw::Normal;
        }
    } else if (m.kind == 2) {
        d.mean = adaptedEquivalentSize(m.value1, m.value2, m.value3, m.value4);
        d.sd = 0.2 * std::fabs(d.mean);
        d.kind = d.sd == 0 ? SizeDraw::Fixed : SizeDraw::Normal;
    }
    return d;
}

// ---- Figures of a run

RunFigures runFigures(const SessionState& s) {
    float peak = 0;
    for (int k = 1; k <= 6; ++k) peak = std::max(peak, s.phases(k).staff);
    RunFigures f;
    f.values = {s.kdsiNominal, s.effortNominal, s.phaseScheduleSum, peak,
                s.effortNominal * s.hoursPerManMonth * s.dollarsPerManHour};
    return f;
}

RunConstraint runConstraintOf(const SessionState& s) {
    if (isSet(s.phaseStaffForced) || isSet(s.phaseScheduleForced)) return RunConstraint::PhaseFigures;
    if (isSet(s.totalScheduleForced)) return RunConstraint::TotalSchedule;
    return RunConstraint::None;
}

// ---- Summaries

float nearestRankPercentile(std::vector<float>& values, int percent) {
    const long long n = static_cast<long long>(values.size());
    if (n == 0) return 0;
    const long long rank = std::max(1LL, (percent * n + 99) / 100);
    std::nth_element(values.begin(), values.begin() + (rank - 1), values.end());
    return values[static_cast<std::size_t>(rank - 1)];
}

float FigureSummary::at(int percent) const {
    for (std::size_t i = 0; i < kPercentiles.size(); ++i)
        if (kPercentiles[i] == percent) return percentile[i];
    return 0;
}

FigureSummary SimulationResult::summary(SimFigure f) const {
    const std::vector<float>& v = of(f);
    FigureSummary s;
    if (v.empty()) return s;
    // Sums in run order, so that the thread count cannot change a digit.
    double sum = 0;
    for (float x : v) sum += x;
    s.mean = sum / static_cast<double>(v.size());
    double squares = 0;
    for (float x : v) squares += (x - s.mean) * (x - s.mean);
    s.standardDeviation = v.size() > 1 ? std::sqrt(squares / static_cast<double>(v.size() - 1)) : 0.0;
    auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    s.min = *lo;
    s.max = *hi;
    // The ranks in increasing order, each selection on what lies above the last.
    std::vector<float> work = v;
    const long long n = static_cast<long long>(work.size());
    auto from = work.begin();
    for (std::size_t i = 0; i < kPercentiles.size(); ++i) {
        const long long rank = std::max(1LL, (kPercentiles[i] * n + 99) / 100);
        auto at = work.begin() + (rank - 1);
        if (at >= from) {
            std::nth_element(from, at, work.end());
            from = at;
        }
        s.percentile[i] = *at;
    }
    return s;
}

double SimulationResult::shareAtMost(SimFigure f, double limit) const {
    const std::vector<float>& v = of(f);
    if (v.empty()) return 0;
    // The limit as a single value, like every number the program reads: a
    // figure written out and read back as a limit counts itself.
    const float single = static_cast<float>(limit);
    long long count = 0;
    for (float x : v) count += x <= single ? 1 : 0;
    return static_cast<double>(count) / static_cast<double>(v.size());
}

std::size_t Histogram::binOf(double x) const {
    if (bins.empty() || width == 0) return 0;
    // Placed among the bins before it becomes a whole number: a place far
    // outside, or one that is no number, has no whole number to be.
    const double at = (x - min) / width;
    const std::size_t last = bins.size() - 1;
    if (!(at > 0)) return 0;
    if (at >= static_cast<double>(last)) return last;
    return static_cast<std::size_t>(at);
}

Histogram SimulationResult::histogram(SimFigure f, int bins) const {
    Histogram h;
    const std::vector<float>& v = of(f);
    if (v.empty() || bins < 1) return h;
    auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    h.min = *lo;
    const double max = *hi;
    if (!(max > h.min)) {
        h.bins = {HistogramBin{h.min, max, static_cast<long long>(v.size())}};
        return h;
    }
    h.width = (max - h.min) / bins;
    h.bins.resize(static_cast<std::size_t>(bins));
    for (int i = 0; i < bins; ++i) {
        h.bins[i].from = h.min + i * h.width;
        h.bins[i].to = i + 1 == bins ? max : h.min + (i + 1) * h.width;
    }
    for (float x : v) ++h.bins[h.binOf(x)].runs;
    return h;
}

// ---- The runs

SessionSimulation::SessionSimulation(const SessionState& session, ModuleSource& modules) : session_(session) {
    modules.forEachModule(static_cast<long long>(roundHalfEven(session.moduleCount)),
                          [&](long long, const CodeModule& m) { draws_.push_back(sizeDrawOf(m)); });
}

SimulationResult SessionSimulation::run(const SimulationSettings& settings) const {
    SimulationResult result;
    const long long runs = std::max(0LL, settings.runs);
    result.runs = runs;
    result.constraint = runConstraintOf(session_);
    result.forcedSchedule = result.constraint == RunConstraint::TotalSchedule ? session_.phaseScheduleSum : 0.0f;
    for (std::vector<float>& v : result.values) v.assign(static_cast<std::size_t>(runs), 0.0f);
    if (runs == 0) return result;

    unsigned threads = settings.threads != 0 ? settings.threads : std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<long long>(threads, (runs + kRunsPerBlock - 1) / kRunsPerBlock));

    // Blocks of runs go to whichever thread asks next; run k always draws
    // from stream k and writes slot k, so the order of the work is free.
    std::atomic<long long> nextRun{0};
    std::atomic<long long> shortRequests{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    auto worker = [&] {
        try {
            SessionState work = session_;
            DrawnModules modules;
            modules.sizes.reserve(draws_.size());
            long long shorts = 0;
            for (;;) {
                const long long first = nextRun.fetch_add(kRunsPerBlock, std::memory_order_relaxed);
                if (first >= runs) break;
                const long long last = std::min(runs, first + kRunsPerBlock);
                for (long long k = first; k < last; ++k) {
                    RandomStream random(settings.seed, static_cast<std::uint64_t>(k));
                    RunOutcome o =
                        simulateRun(session_, result.constraint, draws_, settings.ratingSpread, random, work, modules);
                    if (o.shortRequest) ++shorts;
                    for (int f = 0; f < kSimFigureCount; ++f)
                        result.values[f][static_cast<std::size_t>(k)] = o.figures.values[f];
                }
            }
            shortRequests += shorts;
        } catch (...) {
            std::lock_guard<std::mutex> lock(failureLock);
            if (!failure) failure = std::current_exception();
            nextRun = runs;
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
    result.shortRequests = shortRequests;
    return result;
}

}  // namespace zanto
