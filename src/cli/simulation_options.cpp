/*
 * Turns option texts into checked numbers, formats simulated figures through the report pictures,
 * and runs a simulation over a loaded session. The option readers throw a UsageError that names
 * the option and quotes the text it was given. simulateSession refuses a session without size
 * before it draws anything, then checks what the runs returned, so a caller that gets a result
 * back holds finite figures. The figure table and the overflow texts both rely on the numeric
 * order of SimFigure.
 */
#include "cli/simulation_options.h"

#include <charconv>
#include <cmath>

#include "cli/cli_session.h"
#include "core/errors.h"
#include "core/numbers.h"

namespace zanto::cli {

// Entries must stand in the numeric order of SimFigure: infoOf uses the enum value as the index
// and does not compare the figure field.
const std::array<SimFigureInfo, kSimFigureCount> kSimFigureInfo = {{
    {SimFigure::Kdsi, "kdsi", "KDSI", "", "##,###,###.#", false},
    {SimFigure::Effort, "effort", "EFFORT", "(mm)", "#,###,###.#", false},
    {SimFigure::Schedule, "schedule", "SCHEDULE", "(months)", "#,###.#", false},
    {SimFigure::PeakStaff, "peakStaff", "PEAK STAFF", "(people)", "##,###.#", false},
    {SimFigure::Cost, "cost", "COST", "", "###,###,###,###", true},
}};

const SimFigureInfo& infoOf(SimFigure figure) { return kSimFigureInfo[static_cast<std::size_t>(figure)]; }

// "   12.5" comes back as "12.5"; a text of nothing but blanks is returned whole.
std::string shown(const char* picture, double value) {
    std::string text = picturedNumber(picture, value);
    std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? text : text.substr(first);
}

std::string shownFigure(const SimFigureInfo& info, double value) {
    std::string text = shown(info.picture, value);
    if (!info.dollars) return text;
    // "-$5" reads better than "$-5"; "%" (too wide) stays in front.
    if (!text.empty() && (text[0] == '-' || text[0] == '%')) return text.substr(0, 1) + "$" + text.substr(1);
    return "$" + text;
}

namespace {

// Accepts digits from end to end: "12x" stops early and fails, "" and "-1" are turned away first.
// The sign test matters for a signed T, where from_chars would take the minus. A value too large
// for T comes back as an error code, so it does not wrap.
template <typename T>
bool readWhole(const std::string& text, T& value) {
    if (text.empty() || text[0] == '+' || text[0] == '-') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

long long runsOption(const std::string& option, const std::string& text) {
    long long runs = 0;
    if (!readWhole(text, runs) || runs < 1 || runs > kMaxSimulationRuns)
        throw UsageError{"'" + option + "' needs a whole number of runs from 1 to 10000000, not '" + text + "'"};
    return runs;
}

std::uint64_t seedOption(const std::string& option, const std::string& text) {
    std::uint64_t seed = 0;
    if (!readWhole(text, seed))
        throw UsageError{"'" + option + "' needs a whole number from 0 to 18446744073709551615, not '" + text + "'"};
    return seed;
}

double numberOption(const std::string& option, const std::string& text, double low, double high,
                    const std::string& range) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    // from_chars also reads "inf" and "nan", and a NaN would slip through both range comparisons,
    // hence isfinite. Both bounds are inclusive.
    if (text.empty() || ec != std::errc() || stop != end || !std::isfinite(value) || value < low || value > high)
        throw UsageError{"'" + option + "' needs " + range + ", not '" + text + "'"};
    return value;
}

unsigned threadsOption(const std::string& option, const std::string& text) {
    unsigned threads = 0;
    if (!readWhole(text, threads) || threads < 1 || threads > 1024)
        throw UsageError{"'" + option + "' needs a number of threads from 1 to 1024, not '" + text + "'"};
    return threads;
}

SimulationResult simulateSession(CliSession& session, const std::string& path, const SimulationSettings& settings) {
    if (session.withoutSize()) throw FileRefused{path, "the code modules add up to no size: nothing to simulate"};
    SimulationResult result;
    try {
        SessionSimulation simulation(session.state(), session.modules());
        result = simulation.run(settings);
    } catch (const RuntimeFailure& failure) {
        throw CommandFailed{"temporary work file: " + errorText(failure.code)};
    }
    // A run draws sizes beyond the session's own: its figures may overflow
    // where the estimate's do not.
    static const char* const kOverflowing[kSimFigureCount] = {
        "the size of a run", "the effort of a run", "the schedule of a run", "the staff of a run", "the cost of a run"};
    // f selects both the value list and its message, so the first figure in enum order with a
    // non-finite value names the refusal.
    for (int f = 0; f < kSimFigureCount; ++f)
        for (float v : result.values[static_cast<std::size_t>(f)])
            if (!std::isfinite(v)) throw FileRefused{path, refusedOverflow(kOverflowing[f])};
    return result;
}

}  // namespace zanto::cli
