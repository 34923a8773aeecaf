// zanto simulate SESSION.RDF: Monte Carlo runs of the whole estimate over the
// session's size spread (and, on request, rating spread); the mean, standard
// deviation and percentiles of the figures, the chance of meeting a target,
// and histograms, as text of at most 80 columns, JSON or CSV.
#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/output_forms.h"
#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/decisions.h"
#include "cli/estimate_inputs.h"
#include "cli/simulation_options.h"
#include "core/numbers.h"

namespace zanto::cli {

namespace {

// Floats stay single values, written in their shortest form.
using Json =
    nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

// Shared by the three output forms, so that they describe the same bins.
constexpr int kHistogramBins = 12;
// Only the text is limited to these three; JSON and CSV give the histogram of every figure in
// kSimFigureInfo.
constexpr SimFigure kHistogramFigures[] = {SimFigure::Effort, SimFigure::Schedule, SimFigure::Cost};
// The percentiles the histograms mark.
constexpr int kMarkedPercentiles[] = {10, 50, 80, 90};

// What the command line asked for. A target is optional so that a given 0 differs from none given;
// the format stays a text until readArguments has checked it at its end.
struct Request {
    std::string path;
    SimulationSettings settings;
    std::optional<double> targetMonths;
    std::optional<double> targetCost;
    int confidence = 80;
    std::string format = "text";
};

// Reads what is left after simulateCommand has taken the factors options and the estimate inputs
// out. A repeated option replaces the earlier value, while session files are collected so that a
// second one can be refused.
Request readArguments(const Arguments& args) {
    Request r;
    r.settings.runs = 10000;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        std::string value;
        bool inline_ = false;
        // Only an option is split, at its first '=': "--seed=5" becomes "--seed" and "5", while a
        // file name with '=' in it stays whole.
        if (std::size_t eq = a.find('='); isOption(a) && eq != std::string::npos) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
            inline_ = true;
        }
        // Gives the value of the current option, inline or from the next argument. In the second
        // case it moves `i` on, so the loop does not take the value for a file: with "--seed 5
        // A.RDF" it returns "5" and the loop goes on at "A.RDF". Call it once per option, as a
        // second call would consume another argument.
        auto next = [&](const char* what) {
            if (inline_) return value;
            if (i + 1 >= args.size()) throw UsageError{"'" + a + "' needs " + what};
            return args[++i];
        };
        if (a == "--runs") {
            r.settings.runs = runsOption(a, next("a number of runs"));
        } else if (a == "--seed") {
            r.settings.seed = seedOption(a, next("a whole number"));
        } else if (a == "--rating-spread") {
            r.settings.ratingSpread = numberOption(a, next("a probability"), 0, 1, "a probability from 0 to 1");
        } else if (a == "--target-months") {
            r.targetMonths = numberOption(a, next("a number of months"), 0, 1e9, "a number of months from 0 up");
        } else if (a == "--target-cost") {
            r.targetCost = numberOption(a, next("a cost in dollars"), 0, 1e15, "a cost in dollars from 0 up");
        } else if (a == "--confidence") {
            // The text is kept for the message below, which quotes what was typed.
            const std::string text = next("a percentage");
            const double confidence = numberOption(a, text, 1, 99, "a whole percentage from 1 to 99");
            // The range check lets fractions through, so 80.5 is refused here: its floor is 80.
            // After this the conversion to int loses nothing.
            if (confidence != std::floor(confidence))
                throw UsageError{"'" + a + "' needs a whole percentage from 1 to 99, not '" + text + "'"};
            r.confidence = static_cast<int>(confidence);
        } else if (a == "--threads") {
            r.settings.threads = threadsOption(a, next("a number of threads"));
        } else if (a == "--format" || a == "-f") {
            r.format = next("text, json or csv");
        } else if (isOption(a)) {
            throw UsageError{"unknown option '" + a + "'"};
        } else {
            files.push_back(a);
        }
    }
    // Checked after the loop, so only the last format counts: "-f xml -f json" is accepted as
    // JSON.
    if (r.format != "text" && r.format != "json" && r.format != "csv")
        throw UsageError{"unknown format '" + r.format + "'"};
    if (files.size() != 1) throw UsageError{"expects one session file"};
    r.path = files[0];
    return r;
}

// One simulation with what the outputs show of it.
struct Outcome {
    // The request and the session are referred to, not owned, and must outlive the outcome.
    // `estimate` holds the figures of the session itself, `result` those of the runs; `summaries`
    // and `commitment` are derived from these and filled in afterwards by simulateCommand.
    const Request& request;
    const SessionState& session;
    RunFigures estimate;
    SimulationResult result;
    std::array<FigureSummary, kSimFigureCount> summaries;
    Commitment commitment;
};

// These words are part of the JSON and CSV output, so changing one changes what a reading program
// has to expect. The return after the switch covers a value outside the enumerators.
const char* constraintKey(RunConstraint c) {
    switch (c) {
        case RunConstraint::None: return "none";
        case RunConstraint::TotalSchedule: return "totalSchedule";
        case RunConstraint::PhaseFigures: return "phaseFigures";
    }
    return "none";
}

// A line of text cut to the 80 columns (a long name or path).
std::string cut(std::string line) {
    if (line.size() > 80) line.resize(80);
    return line;
}

// Takes a share from 0 to 1: 0.825 is shown as 82.5 %.
std::string percentShown(double share) { return shown("###.#", 100 * share) + " %"; }

std::string grouped(long long n) { return shown("###,###,###,###", static_cast<double>(n)); }

// ---- Text

// Widths of the columns after the 14 of the row labels.
constexpr std::size_t kLabelWidth = 14;
// Indexed by the number of the SimFigure. With the label they make 14 + 10 + 13 + 10 + 12 + 18 =
// 77 columns, which leaves three of the 80.
constexpr std::size_t kColumnWidth[kSimFigureCount] = {10, 13, 10, 12, 18};

void tableLine(std::ostream& out, const std::string& label, const std::array<std::string, kSimFigureCount>& cells) {
    std::string line = padded(label, kLabelWidth);
    for (int f = 0; f < kSimFigureCount; ++f) line += rightAligned(cells[f], kColumnWidth[f]);
    out << withoutTrailingBlanks(line) << "\n";
}

// Builds one row by asking `value` for each figure, so the estimate, the mean and the percentiles
// share one layout. Cells are placed by the figure's number, not by its position in
// kSimFigureInfo, and so stay under the headings that writeText places in the same way.
void figureLine(std::ostream& out, const std::string& label, const std::function<double(SimFigure)>& value) {
    std::array<std::string, kSimFigureCount> cells;
    for (const SimFigureInfo& info : kSimFigureInfo)
        cells[static_cast<int>(info.figure)] = shownFigure(info, value(info.figure));
    tableLine(out, label, cells);
}

// Tells the reader how a forced figure shaped the runs. Each note ends with an empty line of its
// own, so an unconstrained session leaves no gap before the table.
void constraintNote(std::ostream& out, const Outcome& o) {
    const SimulationResult& r = o.result;
    if (r.constraint == RunConstraint::TotalSchedule) {
        out << "The total schedule is forced to " << shown("#,###.#", r.forcedSchedule)
            << " months: each run rates Required Schedule\n"
               "against its own calculated schedule and searches the phases that add up to it.\n";
        // For instance 2,500 such runs of 10,000 are given as 25 %. The test also keeps the
        // sentence away when no run fell short.
        if (r.shortRequests > 0)
            out << "In " << grouped(r.shortRequests) << " runs ("
                << percentShown(double(r.shortRequests) / double(r.runs))
                << ") that is under 75 % of the calculated schedule,\n"
                   "which the console refuses.\n";
        out << "\n";
    } else if (r.constraint == RunConstraint::PhaseFigures) {
        // The constraint covers forced staff and forced schedules alike, so the session has to
        // tell which it is. Staff is asked first, and with both forced only the staff note
        // appears.
        if (isSet(o.session.phaseStaffForced)) {
            out << "The staff by phase is forced: every run keeps the session's phase staff.\n\n";
        } else {
            out << "The schedule by phase is forced: every run keeps the session's phase schedules.\n\n";
        }
    }
}

// Draws one line a bin: its range, a bar, the number of runs and the percentiles that fall in it.
// A line takes 11 + 3 + 11 for the range, 2 + 24 for the bar and 9 for the runs, 60 columns in
// all; the four marks add 16 at most, which makes 76.
void histogramText(std::ostream& out, const Outcome& o, SimFigure figure) {
    const SimFigureInfo& info = infoOf(figure);
    const Histogram h = o.result.histogram(figure, kHistogramBins);
    // Starting from 1 keeps the division for the bar away from zero when no bin has runs.
    long long most = 1;
    for (const HistogramBin& b : h.bins) most = std::max(most, b.runs);
    const FigureSummary& s = o.summaries[static_cast<int>(figure)];

    // A figure without a unit has an empty text there, and then the separating blank is left out
    // too.
    std::string title = std::string(info.heading) + (*info.unit ? " " : "") + info.unit;
    out << padded(title, 52) << "RUNS\n";
    for (std::size_t i = 0; i < h.bins.size(); ++i) {
        const HistogramBin& b = h.bins[i];
        std::string line =
            rightAligned(shownFigure(info, b.from), 11) + " - " + rightAligned(shownFigure(info, b.to), 11);
        // Bars are scaled to the fullest bin, which gets all 24 marks. With 1,200 runs there, a
        // bin of 300 gets 6, and one of 10 gets none, as 0.2 rounds to 0; its number of runs is
        // still printed.
        const std::size_t bar = static_cast<std::size_t>(std::llround(24.0 * double(b.runs) / double(most)));
        line += " |" + padded(std::string(bar, '#'), 24) + rightAligned(grouped(b.runs), 9);
        // Several percentiles can fall in the same bin, and then the line carries a mark for each.
        // The bin is found by binOf, so the marks follow the histogram's own limits.
        for (int p : kMarkedPercentiles)
            if (h.binOf(s.at(p)) == i) line += " P" + std::to_string(p);
        out << withoutTrailingBlanks(line) << "\n";
    }
    out << "\n";
}

void writeText(std::ostream& out, const Outcome& o) {
    const Request& q = o.request;
    const SimulationResult& r = o.result;
    std::string name = utf8FromCp437(o.session.sessionName);
    out << cut("ZANTO SIMULATION" + (name.empty() ? "" : " FOR " + name)) << "\n";
    // Only the name of the file is shown here, to keep the line short; JSON and CSV give the path
    // as it was typed. The seed is printed because a run without --seed has one as well.
    out << cut(grouped(r.runs) + " runs of " + std::filesystem::path(q.path).filename().string() + ", seed " +
               std::to_string(q.settings.seed) + ", rating spread " +
               shortestDecimal(static_cast<float>(q.settings.ratingSpread)))
        << "\n\n";
    constraintNote(out, o);

    // Headings and units are gathered by figure number and printed as two rows with an empty
    // label, through the same tableLine as the figures below them.
    std::array<std::string, kSimFigureCount> headings, units;
    for (const SimFigureInfo& info : kSimFigureInfo) {
        headings[static_cast<int>(info.figure)] = info.heading;
        units[static_cast<int>(info.figure)] = info.unit;
    }
    tableLine(out, "", headings);
    tableLine(out, "", units);
    figureLine(out, "ESTIMATE", [&](SimFigure f) { return o.estimate[f]; });
    figureLine(out, "MEAN", [&](SimFigure f) { return o.summaries[static_cast<int>(f)].mean; });
    figureLine(out, "STD DEVIATION", [&](SimFigure f) { return o.summaries[static_cast<int>(f)].standardDeviation; });
    // `percentile` runs parallel to kPercentiles: the value at position p belongs to the
    // percentage at position p. figureObject and writeCsv rely on the same pairing.
    for (std::size_t p = 0; p < kPercentiles.size(); ++p)
        figureLine(out, "P" + std::to_string(kPercentiles[p]),
                   [&](SimFigure f) { return o.summaries[static_cast<int>(f)].percentile[p]; });
    out << "\n";

    // The tests ask whether a target was given, not whether it is above zero, so a target of 0
    // still gets its line. The closing empty line is written once, for one target or two.
    if (q.targetMonths || q.targetCost) {
        if (q.targetMonths)
            out << "Chance of a schedule of at most " << shown("#,###.#", *q.targetMonths)
                << " months: " << percentShown(r.shareAtMost(SimFigure::Schedule, *q.targetMonths)) << "\n";
        if (q.targetCost)
            out << "Chance of a cost of at most " << shownFigure(infoOf(SimFigure::Cost), *q.targetCost) << ": "
                << percentShown(r.shareAtMost(SimFigure::Cost, *q.targetCost)) << "\n";
        out << "\n";
    }
    for (const std::string& line : commitmentLines(o.commitment, r)) out << line << "\n";
    out << "\n";
    for (SimFigure f : kHistogramFigures) histogramText(out, o, f);
}

// ---- JSON

Json figureObject(const Outcome& o, SimFigure f) {
    // Means and deviations are cut down to single values so that they print in the short form of
    // the other figures and not with the digits of a double.
    const FigureSummary& s = o.summaries[static_cast<int>(f)];
    Json j = Json::object();
    j["estimate"] = o.estimate[f];
    j["mean"] = static_cast<float>(s.mean);
    j["standardDeviation"] = static_cast<float>(s.standardDeviation);
    for (std::size_t p = 0; p < kPercentiles.size(); ++p) j["p" + std::to_string(kPercentiles[p])] = s.percentile[p];
    j["min"] = s.min;
    j["max"] = s.max;
    return j;
}

void writeJson(std::ostream& out, const Outcome& o) {
    const Request& q = o.request;
    const SimulationResult& r = o.result;
    Json j = Json::object();
    j["file"] = q.path;
    j["sessionName"] = utf8FromCp437(o.session.sessionName);
    j["runs"] = static_cast<std::int64_t>(r.runs);
    j["seed"] = q.settings.seed;
    j["ratingSpread"] = static_cast<float>(q.settings.ratingSpread);
    j["constraint"] = constraintKey(r.constraint);
    // These two members exist only under a forced total schedule, so a reading program has to look
    // at "constraint" first.
    if (r.constraint == RunConstraint::TotalSchedule) {
        j["forcedSchedule"] = r.forcedSchedule;
        j["shortRequests"] = static_cast<std::int64_t>(r.shortRequests);
    }
    Json figures = Json::object();
    for (const SimFigureInfo& info : kSimFigureInfo) figures[info.key] = figureObject(o, info.figure);
    j["figures"] = figures;
    // Written even when no target was given, then as an empty object; the CSV leaves its targets
    // table out instead.
    Json targets = Json::object();
    if (q.targetMonths) {
        targets["months"] = static_cast<float>(*q.targetMonths);
        targets["scheduleProbability"] = static_cast<float>(r.shareAtMost(SimFigure::Schedule, *q.targetMonths));
    }
    if (q.targetCost) {
        targets["cost"] = static_cast<float>(*q.targetCost);
        targets["costProbability"] = static_cast<float>(r.shareAtMost(SimFigure::Cost, *q.targetCost));
    }
    j["targets"] = targets;
    const Commitment& c = o.commitment;
    Json commitment = Json::object();
    commitment["confidence"] = c.confidence;
    // The pairs hold pointers into the commitment, so nothing is copied and schedule and cost go
    // through the same code. The keys are also the names the CSV rows use.
    for (auto [key, figure] : {std::pair{"schedule", &c.schedule}, std::pair{"cost", &c.cost}}) {
        const std::optional<double> percent = figure->contingencyPercent();
        // A percentage that has no value becomes null here and an empty cell in the CSV, so it
        // cannot be mistaken for 0.
        commitment[key] = Json{{"estimate", figure->estimate},
                               {"committed", figure->committed},
                               {"contingency", static_cast<float>(figure->contingency())},
                               {"contingencyPercent", percent ? Json(static_cast<float>(*percent)) : Json(nullptr)}};
    }
    if (c.forcedScheduleFeasible) commitment["forcedScheduleFeasible"] = static_cast<float>(*c.forcedScheduleFeasible);
    j["commitment"] = commitment;
    Json histograms = Json::object();
    for (const SimFigureInfo& info : kSimFigureInfo) {
        Json bins = Json::array();
        for (const HistogramBin& b : r.histogram(info.figure, kHistogramBins).bins)
            bins.push_back(Json{{"from", static_cast<float>(b.from)},
                                {"to", static_cast<float>(b.to)},
                                {"runs", static_cast<std::int64_t>(b.runs)}});
        histograms[info.key] = bins;
    }
    j["histograms"] = histograms;
    out << j.dump(2) << "\n";
}

// ---- CSV

// The same digits as in JSON.
std::string csvNumber(double value) { return Json(static_cast<float>(value)).dump(); }

// Tables as `export` writes them: a header line beginning "section", the
// section's name first on every row, an empty line between tables.
void writeCsv(std::ostream& out, const Outcome& o) {
    // Writes up to five tables with different columns, told apart by the first cell of their rows.
    // The names of the first table match the JSON members, except that forcedScheduleFeasible
    // stands here and not with the commitment.
    const Request& q = o.request;
    const SimulationResult& r = o.result;
    out << "section,field,value\n";
    out << "simulation,file," << csvText(q.path) << "\n";
    out << "simulation,sessionName," << csvText(utf8FromCp437(o.session.sessionName)) << "\n";
    out << "simulation,runs," << r.runs << "\n";
    out << "simulation,seed," << q.settings.seed << "\n";
    out << "simulation,ratingSpread," << csvNumber(q.settings.ratingSpread) << "\n";
    out << "simulation,constraint," << csvText(constraintKey(r.constraint)) << "\n";
    if (r.constraint == RunConstraint::TotalSchedule) {
        out << "simulation,forcedSchedule," << csvNumber(r.forcedSchedule) << "\n";
        out << "simulation,shortRequests," << r.shortRequests << "\n";
        if (o.commitment.forcedScheduleFeasible)
            out << "simulation,forcedScheduleFeasible," << csvNumber(*o.commitment.forcedScheduleFeasible) << "\n";
    }

    out << "\nsection,figure,estimate,mean,standardDeviation";
    // The header takes its percentile columns from kPercentiles and the rows take theirs from
    // `percentile`, so both need the same length and order.
    for (int p : kPercentiles) out << ",p" << p;
    out << ",min,max\n";
    for (const SimFigureInfo& info : kSimFigureInfo) {
        const FigureSummary& s = o.summaries[static_cast<int>(info.figure)];
        out << "figures," << info.key << "," << csvNumber(o.estimate[info.figure]) << "," << csvNumber(s.mean) << ","
            << csvNumber(s.standardDeviation);
        for (float p : s.percentile) out << "," << csvNumber(p);
        out << "," << csvNumber(s.min) << "," << csvNumber(s.max) << "\n";
    }

    // The header depends on either target being there, so that it never stands without a row.
    if (q.targetMonths || q.targetCost) {
        out << "\nsection,figure,limit,probability\n";
        if (q.targetMonths)
            out << "targets,schedule," << csvNumber(*q.targetMonths) << ","
                << csvNumber(r.shareAtMost(SimFigure::Schedule, *q.targetMonths)) << "\n";
        if (q.targetCost)
            out << "targets,cost," << csvNumber(*q.targetCost) << ","
                << csvNumber(r.shareAtMost(SimFigure::Cost, *q.targetCost)) << "\n";
    }

    const Commitment& c = o.commitment;
    out << "\nsection,figure,confidence,estimate,committed,contingency,contingencyPercent\n";
    for (auto [key, figure] : {std::pair{"schedule", &c.schedule}, std::pair{"cost", &c.cost}}) {
        const std::optional<double> percent = figure->contingencyPercent();
        out << "commitment," << key << "," << c.confidence << "," << csvNumber(figure->estimate) << ","
            << csvNumber(figure->committed) << "," << csvNumber(figure->contingency()) << ","
            << (percent ? csvNumber(*percent) : "") << "\n";
    }

    // One row a bin, numbered from 1 within its figure: the twelve bins of a figure are rows 1 to
    // 12.
    out << "\nsection,figure,bin,from,to,runs\n";
    for (const SimFigureInfo& info : kSimFigureInfo) {
        const Histogram h = r.histogram(info.figure, kHistogramBins);
        for (std::size_t i = 0; i < h.bins.size(); ++i)
            out << "histograms," << info.key << "," << i + 1 << "," << csvNumber(h.bins[i].from) << ","
                << csvNumber(h.bins[i].to) << "," << h.bins[i].runs << "\n";
    }
}

}  // namespace

// Three readers share the arguments: the first two take their own options out of the copy, and
// readArguments refuses whatever option is left. The session is then loaded, simulated and summed
// up before the first byte is written, so a failure up to there leaves `out` empty.
int simulateCommand(const Arguments& arguments, std::ostream& out, std::ostream& /*err*/, Clock& /*clock*/) {
    Arguments args = arguments;
    const std::vector<std::string> factors = takeFactorsOptions(args);
    if (factors.size() > 1) throw UsageError{"expects one factors file"};
    const EstimateInputs inputs = takeEstimateInputs(args, FactorsOption::LeaveIt);
    const Request request = readArguments(args);
    CliSession session;
    for (const std::string& file : factors) session.takeFactorSettings(file);
    session.loadSession(request.path);
    // Has to come before the outcome is built, so that the estimate and the runs both start from
    // the session with these inputs in it.
    applyEstimateInputs(session, inputs);
    // The members are initialised from left to right, so the session's own estimate is taken
    // before the simulation gets the session. The last two start empty because they need `result`.
    Outcome o{request,
              session.state(),
              runFigures(session.state()),
              simulateSession(session, request.path, request.settings),
              {},
              {}};
    for (const SimFigureInfo& info : kSimFigureInfo)
        o.summaries[static_cast<int>(info.figure)] = o.result.summary(info.figure);
    // Needs the finished result and estimate, and feeds the commitment part of all three forms.
    o.commitment = commitmentAt(o.result, o.estimate, request.confidence);

    // Text needs no test of its own, as readArguments lets no fourth format through.
    if (request.format == "json") {
        writeJson(out, o);
    } else if (request.format == "csv") {
        writeCsv(out, o);
    } else {
        writeText(out, o);
    }
    // Flushed before the test, since a full disk or a closed pipe may show only when the buffer is
    // written out.
    out.flush();
    if (!out) throw CommandFailed{"cannot write the output"};
    return 0;
}

}  // namespace zanto::cli
