// zanto tradeoff SESSION.RDF: the estimate at a range of required total
// schedules, each row as Constraints > Total schedule leaves it for that
// entry, with the cost against the calculated schedule; with --simulate the
// P50 and P80 of effort and cost at each feasible schedule. Text of at most
// 80 columns, JSON or CSV.
#include <optional>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/decisions.h"
#include "cli/output_forms.h"
#include "cli/simulation_options.h"
#include "core/numbers.h"

namespace zanto::cli {

namespace {

struct Request {
    std::string path;
    std::vector<float> months;  // none: the range
    float step = 0;             // 0: the default step
    // Set only when --simulate was given; the table and the writers go by its presence.
    std::optional<SimulationSettings> simulation;
    OutputFormat format = OutputFormat::Text;
};

// numberOption includes its lower bound, so zero has to be turned away separately, with the same
// wording.
float monthsOption(const std::string& option, const std::string& text, const char* range) {
    const double months = numberOption(option, text, 0, 1e9, range);
    if (months == 0) throw UsageError{"'" + option + "' needs " + range + ", not '" + text + "'"};
    return static_cast<float>(months);
}

// Walks the options once and leaves the checks that involve two of them until after the loop, so
// their order on the command line does not matter.
Request readArguments(const Arguments& args) {
    Request r;
    SimulationSettings settings;
    // 0 marks "no --simulate"; runsOption does not return less than 1, so the two cannot be
    // confused.
    settings.runs = 0;
    // simulationOptions keeps the names of options that mean something only with --simulate, so
    // that the error can name the first one given.
    std::vector<std::string> files, simulationOptions;
    bool stepGiven = false;
    OptionWalk walk(args);
    while (walk.next()) {
        const std::string& a = walk.name();
        if (a == "--step") {
            r.step = monthsOption(a, walk.value("a number of months"), "a number of months above 0");
            stepGiven = true;
        } else if (a == "--months") {
            const std::string list = walk.value("months separated by commas");
            std::size_t from = 0;
            // For "12,14.5" the first comma is at 2, giving "12"; `from` becomes 3, no comma is
            // left, and substr cuts the huge count down to the rest, "14.5". An empty item, as in
            // "12,,14", is refused by numberOption. A second --months adds to the list.
            for (;;) {
                const std::size_t comma = list.find(',', from);
                r.months.push_back(
                    monthsOption(a, list.substr(from, comma - from), "months above 0 separated by commas"));
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
            if (r.months.size() > kMaxTradeoffRows)
                throw UsageError{"'--months' takes at most " + std::to_string(kMaxTradeoffRows) + " months"};
        } else if (a == "--simulate") {
            settings.runs = runsOption(a, walk.value("a number of runs"));
        } else if (a == "--seed") {
            settings.seed = seedOption(a, walk.value("a whole number"));
            simulationOptions.push_back(a);
        } else if (a == "--rating-spread") {
            settings.ratingSpread = numberOption(a, walk.value("a probability"), 0, 1, "a probability from 0 to 1");
            simulationOptions.push_back(a);
        } else if (a == "--threads") {
            settings.threads = threadsOption(a, walk.value("a number of threads"));
            simulationOptions.push_back(a);
        } else if (a == "--format" || a == "-f") {
            r.format = outputFormatOf(walk.value("text, json or csv"));
        } else if (walk.isOption()) {
            throw UsageError{"unknown option '" + a + "'"};
        } else {
            files.push_back(a);
        }
    }
    if (stepGiven && !r.months.empty()) throw UsageError{"'--step' and '--months' do not go together"};
    // "--seed 5" alone ends in "'--seed' needs '--simulate'" rather than being ignored.
    if (settings.runs > 0) {
        r.simulation = settings;
    } else if (!simulationOptions.empty()) {
        throw UsageError{"'" + simulationOptions.front() + "' needs '--simulate'"};
    }
    if (files.size() != 1) throw UsageError{"expects one session file"};
    r.path = files[0];
    return r;
}

// What the writers need, by reference only: the request, the session and the table must outlive
// it, as the locals of tradeoffCommand do.
struct Outcome {
    const Request& request;
    const SessionState& session;  // as loaded
    const TradeoffTable& table;
};

// These words are part of the JSON and CSV output; scripts may compare them.
const char* outcomeKey(ScheduleOutcome o) {
    switch (o) {
        case ScheduleOutcome::Met: return "met";
        case ScheduleOutcome::TooShort: return "tooShort";
        case ScheduleOutcome::Unreachable: return "unreachable";
    }
    return "met";
}

// True if any one of the three constraints is set in the session as loaded. It only decides
// whether the text output mentions that they are set aside.
bool constraintInForce(const SessionState& s) {
    return isSet(s.totalScheduleForced) || isSet(s.phaseScheduleForced) || isSet(s.phaseStaffForced);
}

// Requested months show two decimals and the resulting schedule one, so an entry such as 12.25 can
// be recognised in its row.
const char* const kMonthsPicture = "#,###.##";
const char* const kSchedulePicture = "#,###.#";
const char* const kEffortPicture = "#,###,###.#";
const char* const kStaffPicture = "##,###.#";

std::string dollars(double value) { return shownFigure(infoOf(SimFigure::Cost), value); }

// shownFigure already writes the minus, so only the plus is added: 500 gives "+$500", -500 gives
// "-$500", and 0 stays without a sign.
std::string signedDollars(double value) { return (value > 0 ? "+" : "") + dollars(value); }

// Positive when the row costs more than the calculated schedule. The subtraction is done in double
// and rounded to float once, at the end.
float costDifference(const Outcome& o, const ScheduleFigures& f) {
    return static_cast<float>(double(f.cost) - o.table.calculatedRow().figures().cost);
}

// ---- Text

std::string columns(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths) {
    // `widths` needs at least as many entries as `cells`, since both are read with the same index.
    std::string line;
    for (std::size_t c = 0; c < cells.size(); ++c) line += rightAligned(cells[c], widths[c]);
    return withoutTrailingBlanks(line);
}

void writeText(std::ostream& out, const Outcome& o) {
    const TradeoffTable& t = o.table;
    const SessionState& calculated = t.calculated;
    const std::string name = utf8FromCp437(o.session.sessionName);
    std::string title = "ZANTO SCHEDULE TRADE-OFF" + (name.empty() ? "" : " FOR " + name);
    if (title.size() > 80) title.resize(80);
    out << title << "\n";
    out << "Calculated schedule " << shown(kSchedulePicture, calculated.phaseScheduleSum)
        << " months; feasible above 75 % of it, " << shown("#,###.##", shortestSchedule(calculated.phaseScheduleSum))
        << " months.\n";
    if (constraintInForce(o.session))
        out << "The session's own constraint is set aside: each row forces its total schedule.\n";
    out << "\n";

    // The widths add up to 80, the limit for the text output; widening one column means narrowing
    // another. Both header lines and the rows share them.
    const std::vector<std::size_t> widths = {9, 10, 5, 12, 9, 9, 14, 12};
    out << columns({"REQUESTED", "SCHEDULE", "SCED", "EFFORT", "AVERAGE", "PEAK", "COST", "DIFFERENCE"}, widths)
        << "\n";
    out << columns({"(months)", "(months)", "", "(mm)", "STAFF", "STAFF", "", ""}, widths) << "\n";
    for (const TradeoffRow& row : t.rows) {
        const std::string requested = shown(kMonthsPicture, row.requestedMonths);
        // A row that is not feasible keeps its requested months in the first column and gives the
        // reason in place of figures.
        if (!row.feasible()) {
            out << rightAligned(requested, widths[0])
                << (row.outcome == ScheduleOutcome::TooShort
                        ? "  not feasible: not above 75 % of the calculated schedule"
                        : "  not feasible: the phases pass the number range")
                << "\n";
            continue;
        }
        // Read after the feasibility test, so the text table shows figures of feasible rows only.
        const ScheduleFigures f = row.figures();
        out << columns({requested, shown(kSchedulePicture, f.schedule), ratingCodeOf(row.state, f.scedRating),
                        shown(kEffortPicture, f.effort), shown(kStaffPicture, f.averageStaff),
                        shown(kStaffPicture, f.peakStaff), dollars(f.cost),
                        row.calculated ? "calculated" : signedDollars(costDifference(o, f))},
                       widths)
            << "\n";
    }

    // Spreads are present only after a simulation, and the settings are dereferenced on that
    // ground: tradeoffTable gets them exactly when --simulate was given.
    if (!t.spreads.empty()) {
        const SimulationSettings& q = *o.request.simulation;
        out << "\nSimulated: " << shown("###,###,###", double(t.runs)) << " runs at each feasible schedule, seed "
            << q.seed << ", rating spread " << shortestDecimal(static_cast<float>(q.ratingSpread)) << ".\n\n";
        // These add up to 78, so this table also stays within 80 columns.
        const std::vector<std::size_t> spreadWidths = {9, 13, 13, 16, 16, 11};
        out << columns({"REQUESTED", "P50 EFFORT", "P80 EFFORT", "P50 COST", "P80 COST", "FEASIBLE"}, spreadWidths)
            << "\n";
        out << columns({"(months)", "(mm)", "(mm)", "", "", "RUNS"}, spreadWidths) << "\n";
        for (std::size_t i = 0; i < t.rows.size(); ++i) {
            // spreads runs parallel to rows, one optional for each. A row without a spread is left
            // out here, while JSON and CSV keep it with nulls.
            if (!t.spreads[i]) continue;
            const RowSpread& s = *t.spreads[i];
            out << columns({shown(kMonthsPicture, t.rows[i].requestedMonths), shown(kEffortPicture, s.effortP50),
                            shown(kEffortPicture, s.effortP80), dollars(s.costP50), dollars(s.costP80),
                            shown("###.#", 100 * s.feasibleShare) + " %"},
                           spreadWidths)
                << "\n";
        }
    }
}

// ---- JSON and CSV, the same fields

SingleJson rowObject(const Outcome& o, std::size_t i) {
    // Each row gets the same keys in the same order, whatever its outcome, so that the CSV table
    // has one set of columns; a missing value is null, not a missing key.
    const TradeoffRow& row = o.table.rows[i];
    SingleJson j = SingleJson::object();
    j["requestedMonths"] = row.requestedMonths;
    j["calculated"] = row.calculated;
    j["feasible"] = row.feasible();
    j["outcome"] = outcomeKey(row.outcome);
    const ScheduleFigures f = row.figures();
    // For a row that is not feasible the value passed in is dropped and null written, so a figure
    // cannot be mistaken for a result.
    auto figure = [&](const char* key, float value) {
        j[key] = row.feasible() ? SingleJson(value) : SingleJson(nullptr);
    };
    figure("schedule", f.schedule);
    j["scedRating"] = row.feasible() ? SingleJson(ratingCodeOf(row.state, f.scedRating)) : SingleJson(nullptr);
    figure("scedMultiplier", f.scedMultiplier);
    figure("effort", f.effort);
    figure("cost", f.cost);
    figure("averageStaff", f.averageStaff);
    figure("peakStaff", f.peakStaff);
    figure("costDifference", costDifference(o, f));
    if (!o.table.spreads.empty()) {
        const std::optional<RowSpread>& s = o.table.spreads[i];
        // Captures `s`, the optional of this row, and narrows the value to float, the precision of
        // the other figures.
        auto spread = [&](const char* key, double value) {
            j[key] = s ? SingleJson(static_cast<float>(value)) : SingleJson(nullptr);
        };
        // The argument is evaluated before the lambda looks at `s`, so the test is needed here as
        // well; the 0 itself is not written.
        spread("effortP50", s ? s->effortP50 : 0);
        spread("effortP80", s ? s->effortP80 : 0);
        spread("costP50", s ? s->costP50 : 0);
        spread("costP80", s ? s->costP80 : 0);
        spread("feasibleRuns", s ? s->feasibleShare : 0);
    }
    return j;
}

// The fields that hold for the whole table, used by JSON as the top of its object and by CSV as
// its first section.
SingleJson headObject(const Outcome& o) {
    const TradeoffTable& t = o.table;
    SingleJson j = SingleJson::object();
    j["file"] = o.request.path;
    j["sessionName"] = utf8FromCp437(o.session.sessionName);
    j["calculatedSchedule"] = t.calculated.phaseScheduleSum;
    j["shortestSchedule"] = shortestSchedule(t.calculated.phaseScheduleSum);
    j["calculatedEffort"] = t.calculated.effortNominal;
    j["calculatedCost"] = t.calculatedRow().figures().cost;
    // The step appears only when the table has one above 0.
    if (t.step > 0) j["step"] = t.step;
    // The settings are repeated in the output so that a reader can run the same simulation again.
    if (o.request.simulation) {
        j["runs"] = static_cast<std::int64_t>(o.request.simulation->runs);
        j["seed"] = o.request.simulation->seed;
        j["ratingSpread"] = static_cast<float>(o.request.simulation->ratingSpread);
    }
    return j;
}

void writeJson(std::ostream& out, const Outcome& o) {
    SingleJson j = headObject(o);
    SingleJson rows = SingleJson::array();
    for (std::size_t i = 0; i < o.table.rows.size(); ++i) rows.push_back(rowObject(o, i));
    j["rows"] = rows;
    out << j.dump(2) << "\n";
}

// Tables as `export` writes them: a header line beginning "section", the
// section's name first on every row, an empty line between tables.
void writeCsv(std::ostream& out, const Outcome& o) {
    // The head goes out as a section of its own named "tradeoff", before the rows; both are built
    // by the same functions as the JSON, so a field added there appears in both forms.
    csvFields(out, "tradeoff", headObject(o));
    std::vector<SingleJson> rows;
    for (std::size_t i = 0; i < o.table.rows.size(); ++i) rows.push_back(rowObject(o, i));
    csvTable(out, "rows", rows);
}

}  // namespace

int tradeoffCommand(const Arguments& arguments, std::ostream& out, std::ostream& /*err*/, Clock& /*clock*/) {
    // A copy, because takeFactorsOptions removes what it takes. It has to run before
    // readArguments, which does not know --factors and would refuse it as an unknown option.
    Arguments args = arguments;
    const std::vector<std::string> factors = takeFactorsOptions(args);
    if (factors.size() > 1) throw UsageError{"expects one factors file"};
    // Parsed before the session is opened, so wrong arguments are reported without reading any
    // file.
    const Request request = readArguments(args);
    CliSession session;
    // At most one file is left here. Its settings are handed over before the session is loaded.
    for (const std::string& file : factors) session.takeFactorSettings(file);
    session.loadSession(request.path);
    // The whole table is worked out before output starts, so a failure in it leaves no
    // half-written result. A null pointer stands for no simulation; otherwise it points into
    // `request`, which lives to the end of the function.
    const TradeoffTable table = tradeoffTable(session, request.path, request.months, request.step,
                                              request.simulation ? &*request.simulation : nullptr);
    const Outcome o{request, session.state(), table};
    // The writers are given in the order text, JSON, CSV.
    writeOutput(out, request.format,
                {[&](std::ostream& s) { writeText(s, o); }, [&](std::ostream& s) { writeJson(s, o); },
                 [&](std::ostream& s) { writeCsv(s, o); }});
    return 0;
}

}  // namespace zanto::cli
