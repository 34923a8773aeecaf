#include "model/simulation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <span>

#include "core/numbers.h"
#include "model/constraints.h"
#include "model/estimate.h"
#include "parallel/shared_items.h"

namespace zanto {

namespace {

constexpr int kSecurityFactor = 17;
constexpr int kLastRatedFactor = 18;  // 19 belongs to the schedule constraint, 20 is the mode
// The sums of the blocks of records that the runs of one wave keep (1 MiB);
// a wave's runs draw their blocks side by side, then make their estimates.
constexpr long long kWaveSums = 1 << 17;
constexpr long long kRunsPerBlock = 64;  // estimates handed out at a time

std::uint64_t splitmix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// The normal curve exp(-x² / 2) cut into 256 layers of equal area: the
// bottom one holds the tail beyond kTailStart, each other one the rectangle
// from the curve at x[i] up to the curve at x[i + 1]. A draw picks a layer
// and a point across it; most points lie under the curve whatever their
// height, and only the few at a layer's edge need the curve itself.
constexpr double kTailStart = 3.6541528853610088;
constexpr double kLayerArea = 4.92867323399e-3;

struct NormalLayers {
    double x[257];      // half-widths; x[0] that of the bottom layer with its tail as a rectangle
    double below[256];  // x[i + 1] / x[i]: a point closer in lies under the curve
    double curve[257];  // exp(-x[i]² / 2)
};

NormalLayers makeNormalLayers() {
    NormalLayers t{};
    auto curve = [](double x) { return std::exp(-0.5 * x * x); };
    t.x[0] = kLayerArea / curve(kTailStart);
    t.x[1] = kTailStart;
    for (int i = 2; i < 256; ++i) t.x[i] = std::sqrt(-2 * std::log(kLayerArea / t.x[i - 1] + curve(t.x[i - 1])));
    t.x[256] = 0;
    for (int i = 0; i <= 256; ++i) t.curve[i] = curve(t.x[i]);
    for (int i = 0; i < 256; ++i) t.below[i] = t.x[i + 1] / t.x[i];
    return t;
}

const NormalLayers kNormalLayers = makeNormalLayers();

// The size a run draws for its modules, handed to the estimate as its module
// list; the estimate reads nothing of a list but its sums.
class DrawnSize : public ModuleSource {
public:
    double size = 0;  // DSI

    void sumSizes(long long /*count*/, SizeSums& sums) override { sums.size += size; }
    void forEachModule(long long /*count*/, const std::function<void(long long, const CodeModule&)>& visit) override {
        // The modules as one of the size they add up to.
        const float f = static_cast<float>(size);
        visit(1, CodeModule{1, "", f, f, f, f});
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

// One run: the session with its drawn size (and moved ratings) through the
// estimate, with its constraint as the console applies it.
RunOutcome simulateRun(const SessionState& session, RunConstraint constraint, double ratingSpread,
                       RandomStream& ratings, SessionState& work, DrawnSize& modules) {
    RunOutcome outcome;
    work = session;
    if (ratingSpread > 0) spreadRatings(work, ratings, ratingSpread);

    if (constraint == RunConstraint::TotalSchedule) {
        // As the total-schedule command does it: the calculated schedule
        // first, then Required Schedule rated against it and the search.
        clearConstraintFlags(work);
        nominalScheduleFactor(work);
        if (!computeEstimate(work, modules)) return outcome;
        // The session's development schedule met the request for its own
        // sizes; from there a run of the same inputs needs no step at all.
        // A run whose request is too short is counted, and searched anyway.
        const ScheduleOutcome applied =
            applyTotalSchedule(work, modules, session.phaseScheduleSum, nullptr,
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

RandomStream::RandomStream(std::uint64_t seed, std::uint64_t stream, std::uint64_t part) {
    std::uint64_t streamMix = stream;
    std::uint64_t partMix = part;
    std::uint64_t x = seed ^ splitmix64(streamMix);
    x = splitmix64(x) ^ splitmix64(partMix);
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

double RandomStream::openUniform() { return (static_cast<double>(next() >> 11) + 0.5) * 0x1.0p-53; }

double RandomStream::normal() {
    const NormalLayers& t = kNormalLayers;
    for (;;) {
        // The layer from the low 8 bits, the point across it, from -1 to
        // 1, from the top 53.
        const std::uint64_t bits = next();
        const unsigned layer = static_cast<unsigned>(bits & 0xFF);
        const double across = static_cast<double>(static_cast<std::int64_t>(bits) >> 11) * 0x1.0p-52;
        if (std::fabs(across) < t.below[layer]) return across * t.x[layer];
        if (layer == 0) return normalTail(across < 0);
        // Near the layer's edge: under the curve, or another point.
        const double x = across * t.x[layer];
        const double height = t.curve[layer] + uniform() * (t.curve[layer + 1] - t.curve[layer]);
        if (height < std::exp(-0.5 * x * x)) return x;
    }
}

double RandomStream::normalTail(bool negative) {
    // Beyond kTailStart: an exponential step out, kept with the chance the
    // curve gives it.
    for (;;) {
        const double step = -std::log(openUniform()) / kTailStart;
        const double keep = -std::log(openUniform());
        if (keep + keep > step * step) return negative ? -(kTailStart + step) : kTailStart + step;
    }
}

RandomStream::GammaShape RandomStream::GammaShape::of(double shape) {
    // Marsaglia and Tsang; a shape below 1 through shape + 1 and a power of
    // a uniform value.
    GammaShape g;
    if (shape < 1) {
        g.power = 1 / shape;
        shape += 1;
    }
    g.d = shape - 1.0 / 3;
    g.c = 1 / std::sqrt(9 * g.d);
    return g;
}

double RandomStream::gamma(const GammaShape& g) {
    double value = 0;
    for (;;) {
        const double x = normal();
        double v = 1 + g.c * x;
        if (v <= 0) continue;
        v = v * v * v;
        const double u = uniform();
        const double x2 = x * x;
        if (u < 1 - 0.0331 * x2 * x2 || std::log(u) < 0.5 * x2 + g.d * (1 - v + std::log(v))) {
            value = g.d * v;
            break;
        }
    }
    if (g.power != 0) value *= std::pow(uniform(), g.power);
    return value;
}

double RandomStream::gamma(double shape) { return gamma(GammaShape::of(shape)); }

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
        case Beta: {
            const double x = random.gamma(alphaShape);
            const double y = random.gamma(betaShape);
            return low + range * (x + y == 0 ? alpha / (alpha + beta) : x / (x + y));
        }
        case Normal: return std::max(0.0, mean + sd * random.normal());
    }
    return 0;
}

SizeDraw sizeDrawOf(const CodeModule& m) { return sizeDrawOf(m.kind, m.value1, m.value2, m.value3, m.value4); }

SizeDraw sizeDrawOf(float kind, float value1, float value2, float value3, float value4) {
    SizeDraw d;
    if (kind == 1) {
        d.mean = value4;
        const double low = std::min(value1, value3);
        const double high = std::max(value1, value3);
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
            d.alphaShape = RandomStream::GammaShape::of(d.alpha);
            d.betaShape = RandomStream::GammaShape::of(d.beta);
        } else {
            d.kind = SizeDraw::Normal;
        }
    } else if (kind == 2) {
        d.mean = adaptedEquivalentSize(value1, value2, value3, value4);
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

SessionSimulation::SessionSimulation(const SessionState& session, ModuleSource& modules)
    : session_(session),
      modules_(modules),
      records_(std::max(0LL, static_cast<long long>(roundHalfEven(session.moduleCount)))) {
    if (records_ > kHeldRecords)
        readInRuns_ = modules.withSharedReads(records_, [](const SharedModuleReads&, long long) {});
    if (!readInRuns_) {
        draws_.reserve(static_cast<std::size_t>(records_));
        modules.forEachModule(records_, [&](long long, const CodeModule& m) { draws_.push_back(sizeDrawOf(m)); });
    }
}

SimulationResult SessionSimulation::run(const SimulationSettings& settings) const {
    SimulationResult result;
    const long long runs = std::max(0LL, settings.runs);
    result.runs = runs;
    result.constraint = runConstraintOf(session_);
    result.forcedSchedule = result.constraint == RunConstraint::TotalSchedule ? session_.phaseScheduleSum : 0.0f;
    for (std::vector<float>& v : result.values) v.assign(static_cast<std::size_t>(runs), 0.0f);
    if (runs == 0) return result;
    if (readInRuns_) {
        modules_.withSharedReads(records_, [&](const SharedModuleReads& reads, long long held) {
            // A list shorter than the session's count fails once the walk is done.
            if (held < records_) return;
            drawRuns(settings, result, [&](long long b, std::vector<SizeDraw>& room) {
                const long long first = b * kRecordsPerStream;
                room.clear();
                reads.readRuns(first + 1, std::min(kRecordsPerStream, records_ - first), nullptr,
                               [&](std::span<const ModuleView> run) {
                                   for (const ModuleView& v : run)
                                       room.push_back(sizeDrawOf(v.kind, v.value1, v.value2, v.value3, v.value4));
                               });
                return std::span<const SizeDraw>(room);
            });
        });
    } else {
        drawRuns(settings, result, [&](long long b, std::vector<SizeDraw>&) {
            const std::size_t first = static_cast<std::size_t>(b * kRecordsPerStream);
            const std::size_t n = std::min<std::size_t>(kRecordsPerStream, draws_.size() - first);
            return std::span<const SizeDraw>(draws_).subspan(first, n);
        });
    }
    return result;
}

void SessionSimulation::drawRuns(const SimulationSettings& settings, SimulationResult& result,
                                 const BlockDraws& blockDraws) const {
    const long long runs = result.runs;
    const long long blocks = (records_ + kRecordsPerStream - 1) / kRecordsPerStream;
    const unsigned threads = threadsFor(settings.threads);
    const long long wave = std::clamp(kWaveSums / std::max(1LL, blocks), 1LL, runs);
    std::vector<double> sums(static_cast<std::size_t>(wave * blocks));
    std::atomic<long long> shortRequests{0};

    for (long long firstRun = 0; firstRun < runs; firstRun += wave) {
        const long long waveRuns = std::min(wave, runs - firstRun);
        // The wave's runs cut into pieces, enough for some eight items a
        // thread, an item being one block drawn for a piece of runs (the
        // block read once). Pieces and threads decide who draws what, never
        // the numbers.
        const long long pieces =
            std::clamp((8 * static_cast<long long>(threads) + blocks - 1) / std::max(1LL, blocks), 1LL, waveRuns);
        const long long piece = (waveRuns + pieces - 1) / pieces;
        const long long piecesNow = (waveRuns + piece - 1) / piece;
        shareItems(threads, blocks * piecesNow, 1, [&](ItemBlocks& items) {
            std::vector<SizeDraw> room;
            room.reserve(kRecordsPerStream);
            long long first = 0, last = 0;
            while (items.next(first, last)) {
                for (long long item = first; item < last; ++item) {
                    const long long b = item / piecesNow;
                    const long long from = firstRun + (item % piecesNow) * piece;
                    const long long to = std::min(firstRun + waveRuns, from + piece);
                    const std::span<const SizeDraw> block = blockDraws(b, room);
                    for (long long k = from; k < to; ++k) {
                        RandomStream random(settings.seed, static_cast<std::uint64_t>(k),
                                            static_cast<std::uint64_t>(b + 1));
                        double sum = 0;
                        for (const SizeDraw& d : block)
                            if (d.kind != SizeDraw::Nothing) sum += d.draw(random);
                        sums[static_cast<std::size_t>((k - firstRun) * blocks + b)] = sum;
                    }
                }
            }
        });
        // The estimates, each of its run's sums added in block order.
        shareItems(threads, waveRuns, kRunsPerBlock, [&](ItemBlocks& items) {
            SessionState work = session_;
            DrawnSize modules;
            long long first = 0, last = 0, found = 0;
            while (items.next(first, last)) {
                for (long long i = first; i < last; ++i) {
                    const long long k = firstRun + i;
                    const double* own = sums.data() + i * blocks;
                    modules.size = 0;
                    for (long long b = 0; b < blocks; ++b) modules.size += own[b];
                    RandomStream ratings(settings.seed, static_cast<std::uint64_t>(k), 0);
                    const RunOutcome o =
                        simulateRun(session_, result.constraint, settings.ratingSpread, ratings, work, modules);
                    if (o.shortRequest) ++found;
                    for (int f = 0; f < kSimFigureCount; ++f)
                        result.values[f][static_cast<std::size_t>(k)] = o.figures.values[f];
                }
            }
            shortRequests += found;
        });
    }
    result.shortRequests = shortRequests;
}

}  // namespace zanto
