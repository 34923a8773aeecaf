// zanto plan SESSION.RDF: the estimate month by month from the start (the
// phases of each month, its full-time staff and effort, the cumulative
// effort and cost, the reviews), with --maintenance the fifteen maintenance
// years after it. Text of at most 80 columns, JSON or CSV.
#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/decisions.h"
#include "cli/output_forms.h"
#include "cli/simulation_options.h"
#include "model/figures.h"

namespace zanto::cli {

namespace {

// What the command line asked for, once the factors options have been taken out of it.
struct Request {
    std::string path;
    bool maintenance = false;
    OutputFormat format = OutputFormat::Text;
};

// Walks the arguments in any order, so the session file may stand before or after the options. A
// format is checked as soon as it is read, so a wrong one is refused even when a later -f would
// replace it.
Request readArguments(const Arguments& args) {
    Request r;
    std::vector<std::string> files;
    OptionWalk walk(args);
    while (walk.next()) {
        // A reference into the walk, which the next call of next() overwrites; a file name is
        // therefore copied into `files`.
        const std::string& a = walk.name();
        if (a == "--maintenance") {
            walk.noValue();
            r.maintenance = true;
        } else if (a == "--format" || a == "-f") {
            r.format = outputFormatOf(walk.value("text, json or csv"));
        } else if (walk.isOption()) {
            throw UsageError{"unknown option '" + a + "'"};
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 1) throw UsageError{"expects one session file"};
    r.path = files[0];
    return r;
}

// What the three writers share. It refers to the request and the session state without owning
// them, so both must outlive it; planCommand keeps them as locals until the output is written.
struct Outcome {
    const Request& request;
    const SessionState& session;
    std::vector<PlanMonth> months;
    std::vector<PlanYear> years;  // with --maintenance
};

std::string dollars(double value) { return shownFigure(infoOf(SimFigure::Cost), value); }

// ---- Text

// The month, two blanks and the phases; then the four figures.
constexpr std::size_t kMonthWidth = 5;
// The columns fill the 80 exactly: 5 + 2 + 31 for month, blanks and phases, then 8 + 9 + 12 + 13
// for the figures. Widening one means narrowing another.
constexpr std::size_t kPhasesWidth = 31;
constexpr std::size_t kFigureWidths[4] = {8, 9, 12, 13};

// The phases of a month, or the first of them and how many more when they
// do not fit the column.
std::string phasesCell(const std::vector<int>& phases) {
    // Phase numbers count from 1 and kPhaseLabels from 0, hence the "- 1" here and in the writers
    // below. Four phases whose names together pass 31 characters become the first name and " + 3
    // more". The test for an empty list keeps front() from being called on one.
    std::string names = phaseNames(phases);
    if (names.size() <= kPhasesWidth || phases.empty()) return names;
    return std::string(kPhaseLabels[phases.front() - 1].phase) + " + " + std::to_string(phases.size() - 1) + " more";
}

// Takes two to six cells, since only four figure widths exist; the first two must be there even
// when blank. A figure wider than its column is not cut but pushes the rest of the row to the
// right.
std::string line(const std::vector<std::string>& cells) {
    std::string text = rightAligned(cells[0], kMonthWidth) + "  " + padded(cells[1], kPhasesWidth);
    for (std::size_t c = 2; c < cells.size(); ++c) text += rightAligned(cells[c], kFigureWidths[c - 2]);
    return withoutTrailingBlanks(text);
}

void writeText(std::ostream& out, const Outcome& o) {
    const SessionState& s = o.session;
    const std::string name = utf8FromCp437(s.sessionName);
    std::string title = "ZANTO PLAN BY MONTH" + (name.empty() ? "" : " FOR " + name);
    if (title.size() > 80) title.resize(80);
    out << title << "\n";
    // The cost is worked out from the effort: 100 man-months of 150 hours at 40 dollars an hour
    // make 600,000 dollars. headObject uses the same product, so a change here belongs there too.
    out << shown("#,###.#", s.phaseScheduleSum) << " months, " << shown("##,###,###.#", s.effortNominal) << " mm, "
        << dollars(s.effortNominal * s.hoursPerManMonth * s.dollarsPerManHour);
    // Both notes can follow each other in the one sentence, which is why the full stop is written
    // only after them.
    if (isSet(s.totalScheduleForced) || isSet(s.phaseScheduleForced)) out << "; the schedule has been FORCED";
    if (isSet(s.phaseStaffForced)) out << "; personnel have been FORCED";
    out << ".\n\n";

    out << line({"MONTH", "PHASES", "STAFF", "EFFORT", "CUMULATIVE", "CUMULATIVE"}) << "\n";
    out << line({"", "", "(people)", "(mm)", "EFFORT (mm)", "COST"}) << "\n";
    for (const PlanMonth& m : o.months) {
        out << line({std::to_string(m.month), phasesCell(m.phases), shown("##,###.#", m.staff),
                     shown("#,###,###.#", m.effort), shown("##,###,###.#", m.cumulativeEffort),
                     dollars(m.cumulativeCost)})
            << "\n";
        // Seven blanks are the month column and its gap, so a review starts under the phases. It
        // gets lines of its own because the row has no column left for it.
        for (const PlanReview& r : m.reviews)
            out << "       " << kPhaseLabels[r.phase - 1].review << " at month " << shown("#,###.##", r.atMonth)
                << ", the end of " << kPhaseLabels[r.phase - 1].phase << "\n";
    }
    if (!o.request.maintenance) return;
    out << "\nMaintenance, annual change traffic " << shown("##.#", s.annualChangeTraffic)
        << " %, the cost with the inflation table:\n\n";
    out << line({"YEAR", "", "STAFF", "EFFORT", "CUMULATIVE", "CUMULATIVE"}) << "\n";
    out << line({"", "", "(people)", "(mm)", "EFFORT (mm)", "COST"}) << "\n";
    for (const PlanYear& y : o.years)
        out << line({std::to_string(y.year), "MAINTENANCE", shown("##,###.#", y.staff), shown("#,###,###.#", y.effort),
                     shown("##,###,###.#", y.cumulativeEffort), dollars(y.cumulativeCost)})
            << "\n";
}

// ---- JSON and CSV, the same fields

SingleJson monthObject(const PlanMonth& m, bool forCsv) {
    // The members keep the order in which they are added, and that order becomes the CSV columns.
    // A CSV cell holds one value, so phases and reviews are joined into a text there, while JSON
    // gets arrays and the month of each review as well.
    SingleJson j = SingleJson::object();
    j["month"] = m.month;
    if (forCsv) {
        j["phases"] = phaseNames(m.phases);
    } else {
        SingleJson phases = SingleJson::array();
        for (int k : m.phases) phases.push_back(kPhaseLabels[k - 1].phase);
        j["phases"] = phases;
    }
    j["staff"] = m.staff;
    j["effort"] = m.effort;
    j["cumulativeEffort"] = m.cumulativeEffort;
    j["cumulativeCost"] = m.cumulativeCost;
    if (forCsv) {
        j["reviews"] = reviewNames(m.reviews);
    } else {
        SingleJson reviews = SingleJson::array();
        for (const PlanReview& r : m.reviews)
            reviews.push_back(
                SingleJson{{"review", kPhaseLabels[r.phase - 1].review}, {"atMonth", static_cast<float>(r.atMonth)}});
        j["reviews"] = reviews;
    }
    return j;
}

// The cost of the single year appears only in JSON and CSV; the text table has room for the
// cumulative one alone.
SingleJson yearObject(const PlanYear& y) {
    return SingleJson{{"year", y.year},
                      {"staff", y.staff},
                      {"effort", y.effort},
                      {"cost", y.cost},
                      {"cumulativeEffort", y.cumulativeEffort},
                      {"cumulativeCost", y.cumulativeCost}};
}

// The head of both machine-readable forms: members at the top level in JSON, lines of the "plan"
// section in CSV. A member added here shows up in both.
SingleJson headObject(const Outcome& o) {
    const SessionState& s = o.session;
    SingleJson j = SingleJson::object();
    j["file"] = o.request.path;
    j["sessionName"] = utf8FromCp437(s.sessionName);
    j["schedule"] = s.phaseScheduleSum;
    j["effort"] = s.effortNominal;
    j["cost"] = s.effortNominal * s.hoursPerManMonth * s.dollarsPerManHour;
    return j;
}

void writeJson(std::ostream& out, const Outcome& o) {
    SingleJson j = headObject(o);
    SingleJson months = SingleJson::array();
    for (const PlanMonth& m : o.months) months.push_back(monthObject(m, false));
    j["months"] = months;
    // Without --maintenance the member is left out altogether, not written as an empty array.
    if (o.request.maintenance) {
        SingleJson years = SingleJson::array();
        for (const PlanYear& y : o.years) years.push_back(yearObject(y));
        j["maintenance"] = years;
    }
    out << j.dump(2) << "\n";
}

void writeCsv(std::ostream& out, const Outcome& o) {
    csvFields(out, "plan", headObject(o));
    std::vector<SingleJson> months, years;
    for (const PlanMonth& m : o.months) months.push_back(monthObject(m, true));
    csvTable(out, "months", months);
    if (o.request.maintenance) {
        for (const PlanYear& y : o.years) years.push_back(yearObject(y));
        csvTable(out, "maintenance", years);
    }
}

}  // namespace

// The factors options are taken out of the copied arguments first, as readArguments would refuse
// them as unknown. Mistakes in the arguments are thus reported before a file is read. Failures
// leave as exceptions, so 0 is returned only after writeOutput has found the stream in order.
int planCommand(const Arguments& arguments, std::ostream& out, std::ostream& err, Clock& /*clock*/) {
    Arguments args = arguments;
    const std::vector<std::string> factors = takeFactorsOptions(args);
    if (factors.size() > 1) throw UsageError{"expects one factors file"};
    const Request request = readArguments(args);
    CliSession session;
    for (const std::string& file : factors) session.takeFactorSettings(file);
    session.loadSession(request.path);
    // The note goes to `err`, so that JSON or CSV on `out` stays parseable.
    if (session.withoutSize()) noteWithoutSize(err, request.path);
    const SessionState& s = session.state();
    // Written as a negated comparison so that a schedule that is not a number is refused too:
    // every comparison with NaN is false. It must come before monthPlan, whose work it bounds.
    if (!(s.phaseScheduleSum <= kMaxPlanMonths))
        throw CommandFailed{"a schedule of " + shown("#,###,###,###.#", s.phaseScheduleSum) +
                            " months is too long for a plan by month"};
    Outcome o{request, s, monthPlan(s), {}};
    if (request.maintenance) o.years = maintenancePlan(s);
    // The writers stand in the order of OutputWriters: text, JSON, CSV. Inside the lambdas `s` is
    // the stream and hides the session state of the same name.
    writeOutput(out, request.format,
                {[&](std::ostream& s) { writeText(s, o); }, [&](std::ostream& s) { writeJson(s, o); },
                 [&](std::ostream& s) { writeCsv(s, o); }});
    return 0;
}

}  // namespace zanto::cli
