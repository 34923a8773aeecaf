// zanto compare A.RDF B.RDF: the inputs that differ, then effort, schedule,
// staff and cost per phase and in total for A, B, the difference and the
// percentage, as a plain text table of at most 80 columns, JSON or CSV. The
// difference is that of the values as they are shown.
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>
#include <cstdio>
#include <sstream>

#include "cli/output_forms.h"
#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/estimate_inputs.h"
#include "model/figures.h"
#include "core/numbers.h"

namespace zanto::cli {

namespace {

// The figure rows come to 17 + 13 + 3 x 16 = 78 columns and the input rows to 31 + 1 + 23 + 1 + 23
// = 79, so the limit mostly concerns long paths and session names.
constexpr std::size_t kWidth = 80;

// One loaded and computed session, as far as the comparison needs it.
struct Side {
    // Holds copies, because the CliSession and its work file are gone once loadSide returns.
    std::string path;
    SessionState state;
    ModuleTotals totals;
    ResultFigures figures;
};

Side loadSide(const std::string& path, const std::string* factors, const EstimateInputs* inputs, std::ostream& err) {
    CliSession session;
    if (factors) session.takeFactorSettings(*factors);
    session.loadSession(path);
    if (inputs) applyEstimateInputs(session, *inputs);
    if (session.withoutSize()) noteWithoutSize(err, path);
    Side side{path, session.state(), session.totals(), {}};
    side.figures = deriveFigures(side.state);
    return side;
}

std::string cut(std::string text, std::size_t width) {
    // The test matters: resize on a shorter text would lengthen it with null characters.
    if (text.size() > width) text.resize(width);
    return text;
}

// Cut to the width, or filled to it with blanks.
std::string cutOrPadded(std::string text, std::size_t width) {
    text = cut(std::move(text), width);
    text.resize(width, ' ');
    return text;
}

// Digits with thousands separators and a fixed number of decimals; on
// request a sign for every difference that is not zero.
std::string grouped(double value, int decimals, bool sign = false) {
    // Rounding comes before printing, so the tests for zero and for the sign see the value that is
    // shown.
    double factor = std::pow(10.0, decimals);
    double rounded = std::round(value * factor) / factor;
    if (rounded == 0) rounded = 0;  // no "-0.0"
    char digits[64];
    // Printing the absolute value keeps a minus sign out of the digit count used to place the
    // separators.
    std::snprintf(digits, sizeof digits, "%.*f", decimals, std::fabs(rounded));
    std::string text = digits;
    std::size_t point = text.find('.');
    std::size_t whole = point == std::string::npos ? text.size() : point;
    // Works from the right, so an insertion does not move the positions still to come. For 1234567
    // commas go in at 4 and then at 1, giving "1,234,567"; stopping at three digits avoids a
    // leading comma.
    for (std::size_t i = whole; i > 3; i -= 3) text.insert(i - 3, ",");
    // A difference too small to show keeps its sign: "+0.0".
    if (rounded < 0 || (sign && value < 0)) return "-" + text;
    if (sign && value > 0) return "+" + text;
    return text;
}

// ---- Inputs

struct InputRow {
    std::string label;
    std::string a;
    std::string b;
};

void compareValue(std::vector<InputRow>& rows, const std::string& label, const std::string& a, const std::string& b) {
    if (a != b) rows.push_back({label, a, b});
}

std::string numberShown(float value) { return shortestDecimal(value); }

// The value appears only while the flag is set, so percentages that differ under two cleared flags
// make no row. Without a unit the answer is a plain yes or no.
std::string flagShown(float flag, float percentOrValue, const char* unit) {
    if (!isSet(flag)) return "no";
    if (!unit) return "yes";
    return "yes, " + shortestDecimal(percentOrValue) + unit;
}

// While a total schedule is forced, totalSchedule keeps the calculated one:
// the forced schedule is the sum of the phase schedules, shown as the
// schedule rows of the table show it.
std::string forcedScheduleShown(const SessionState& s) {
    if (!isSet(s.totalScheduleForced)) return "no";
    return "yes, " + grouped(s.phaseScheduleSum, 1) + " months";
}

std::vector<InputRow> differingInputs(const Side& a, const Side& b) {
    const SessionState& x = a.state;
    const SessionState& y = b.state;
    std::vector<InputRow> rows;

    for (int i = 1; i <= 20; ++i) {
        auto shown = [&](const SessionState& s) {
            return factorRatingText(s, i) + "  " + picturedNumber("#.##", s.factorValue(i));
        };
        if (x.factorRating(i) != y.factorRating(i) || x.factorValue(i) != y.factorValue(i))
            rows.push_back({utf8FromCp437(x.factorName(i)), shown(x), shown(y)});
    }

    compareValue(rows, "Hours per man-month", numberShown(x.hoursPerManMonth), numberShown(y.hoursPerManMonth));
    compareValue(rows, "Dollars per man-hour", numberShown(x.dollarsPerManHour), numberShown(y.dollarsPerManHour));
    compareValue(rows, "Default DT&E percentage", numberShown(x.dteNominalPercent), numberShown(y.dteNominalPercent));
    compareValue(rows, "Annual change traffic", numberShown(x.annualChangeTraffic), numberShown(y.annualChangeTraffic));
    compareValue(rows, "Total schedule forced", forcedScheduleShown(x), forcedScheduleShown(y));
    compareValue(rows, "Schedule by phase forced", flagShown(x.phaseScheduleForced, 0, nullptr),
                 flagShown(y.phaseScheduleForced, 0, nullptr));
    compareValue(rows, "Manpower by phase forced", flagShown(x.phaseStaffForced, 0, nullptr),
                 flagShown(y.phaseStaffForced, 0, nullptr));
    compareValue(rows, "Sys Eng forced", flagShown(x.sysEngForced, x.sysEngPercent, " %"),
                 flagShown(y.sysEngForced, y.sysEngPercent, " %"));
    compareValue(rows, "DT&E forced", flagShown(x.dteForced, x.dtePercent, " %"),
                 flagShown(y.dteForced, y.dtePercent, " %"));

    compareValue(rows, "Coefficient set", utf8FromCp437(x.coefficientSetName), utf8FromCp437(y.coefficientSetName));
    for (int m = 1; m <= 4; ++m) {
        static const char* const letters[4] = {"A", "B", "C", "D"};
        for (int k = 1; k <= 4; ++k)
            compareValue(rows, std::string(modeName(m)) + " coefficient " + letters[k - 1],
                         numberShown(x.modeCoefficients(m, k)), numberShown(y.modeCoefficients(m, k)));
    }

    const ModuleTotals& p = a.totals;
    const ModuleTotals& q = b.totals;
    compareValue(rows, "New-code modules", grouped(double(p.newModules), 0), grouped(double(q.newModules), 0));
    compareValue(rows, "New code, expected DSI", grouped(p.newSize, 1), grouped(q.newSize, 1));
    compareValue(rows, "Adapted modules", grouped(double(p.adaptedModules), 0), grouped(double(q.adaptedModules), 0));
    compareValue(rows, "Adapted code, total DSI", grouped(p.adaptedSize, 1), grouped(q.adaptedSize, 1));
    compareValue(rows, "Adapted code, equivalent DSI", grouped(p.adaptedEquivalent, 1),
                 grouped(q.adaptedEquivalent, 1));
    compareValue(rows, "Size (KDSI)", grouped(x.kdsiNominal, 3), grouped(y.kdsiNominal, 3));
    compareValue(rows, "Standard deviation (KDSI)", grouped(x.kdsiSigma, 3), grouped(y.kdsiSigma, 3));
    return rows;
}

// ---- Figures

struct Figure {
    const char* label;
    int decimals;
};

// The order must match the values that phaseValues and totalValues fill in, since writeComparison
// pairs the two by index.
const Figure kFigures[4] = {{"EFFORT (mm)", 1}, {"SCHEDULE (mo)", 1}, {"STAFF (FSP)", 1}, {"COST ($)", 0}};

struct PhaseValues {
    double values[4];
};

// Expects k from 1 to 6. The phases of the state count from 1, the costs from 0, hence k - 1.
PhaseValues phaseValues(const Side& side, int k) {
    const PhaseFigures& p = side.state.phases(k);
    return {{p.effort, p.schedule, p.staff, side.figures.phaseCost[k - 1]}};
}

// The totals line of the phase display: all phases together; the staff is
// the average over the summed schedule.
PhaseValues totalValues(const Side& side) {
    const SessionState& s = side.state;
    // Effort divided by months gives the average staff: 60 man-months over 20 months is 3. A
    // schedule of zero gives a staff of zero instead of a division by zero.
    double staff = s.phaseScheduleSum == 0 ? 0.0 : double(s.effortNominal) / s.phaseScheduleSum;
    return {{s.effortNominal, s.phaseScheduleSum, staff, side.figures.totalCost}};
}

// A value rounded to the decimals it is shown with.
double shownValue(double value, int decimals) {
    const double factor = std::pow(10.0, decimals);
    const double rounded = std::round(value * factor) / factor;
    return rounded == 0 ? 0.0 : rounded;
}

// One row of the figures: A and B as shown, their difference and the
// difference as a percentage of A (none when A shows as zero).
struct FigureRow {
    std::string phase;
    const Figure* figure;
    double a;
    double b;
    double difference;
    std::optional<double> percent;
};

std::vector<FigureRow> figureRows(const Side& a, const Side& b) {
    std::vector<FigureRow> rows;
    for (int k = 1; k <= 7; ++k) {
        PhaseValues va = k <= 6 ? phaseValues(a, k) : totalValues(a);
        PhaseValues vb = k <= 6 ? phaseValues(b, k) : totalValues(b);
        std::string label = k <= 6 ? kPhaseLabels[k - 1].phase : "TOTAL";
        for (int f = 0; f < 4; ++f) {
            const int decimals = kFigures[f].decimals;
            FigureRow row{label, &kFigures[f], shownValue(va.values[f], decimals), shownValue(vb.values[f], decimals),
                          0,     std::nullopt};
            row.difference = shownValue(row.b - row.a, decimals);
            if (row.a != 0) row.percent = shownValue(100 * row.difference / row.a, 1);
            rows.push_back(row);
        }
    }
    return rows;
}

// Columns: label 1-16, figure 18-30, A ending at 44, B at 58, difference at
// 71, percentage at 80.
std::string figureLine(const FigureRow& row, bool first) {
    const int decimals = row.figure->decimals;
    std::string line = cutOrPadded(first ? row.phase : "", 17) + cutOrPadded(row.figure->label, 13);
    line += rightAligned(grouped(row.a, decimals), 14);
    line += rightAligned(grouped(row.b, decimals), 14);
    line += rightAligned(grouped(row.difference, decimals, true), 13);
    line += rightAligned(row.percent ? grouped(*row.percent, 1, true) + " %" : "-", 9);
    return line;
}

std::string sessionLabel(const Side& side) {
    std::string name = utf8FromCp437(side.state.sessionName);
    return name.empty() ? side.path : side.path + "  (" + name + ")";
}

void writeComparison(const Side& a, const Side& b, std::ostream& out) {
    auto line = [&](const std::string& text) { out << cut(withoutTrailingBlanks(text), kWidth) << "\n"; };

    line("ZANTO COMPARISON");
    line("A: " + sessionLabel(a));
    line("B: " + sessionLabel(b));
    line("");

    std::vector<InputRow> inputs = differingInputs(a, b);
    if (inputs.empty()) {
        line("The inputs do not differ.");
    } else {
        line(cutOrPadded("INPUTS THAT DIFFER", 31) + " " + cutOrPadded("A", 23) + " " + "B");
        for (const InputRow& r : inputs)
            line(cutOrPadded(r.label, 31) + " " + cutOrPadded(r.a, 23) + " " + cut(r.b, 23));
    }
    line("");

    line(cutOrPadded("PHASE", 17) + cutOrPadded("FIGURE", 13) + rightAligned("A", 14) + rightAligned("B", 14) +
         rightAligned("DIFFERENCE", 13) + rightAligned("%", 9));
    const std::vector<FigureRow> rows = figureRows(a, b);
    for (std::size_t r = 0; r < rows.size(); ++r) line(figureLine(rows[r], r % 4 == 0));
}

// The figure's name in JSON and CSV.
const char* figureKey(const Figure* figure) {
    static const char* const keys[4] = {"effort", "schedule", "staff", "cost"};
    return keys[figure - kFigures];
}

void writeJson(const Side& a, const Side& b, std::ostream& out) {
    using Json = nlohmann::ordered_json;
    Json j = Json::object();
    auto side = [](const Side& s) {
        return Json{{"file", s.path}, {"sessionName", utf8FromCp437(s.state.sessionName)}};
    };
    j["a"] = side(a);
    j["b"] = side(b);
    Json inputs = Json::array();
    for (const InputRow& r : differingInputs(a, b)) inputs.push_back(Json{{"input", r.label}, {"a", r.a}, {"b", r.b}});
    j["inputsThatDiffer"] = inputs;
    Json figures = Json::array();
    for (const FigureRow& r : figureRows(a, b))
        figures.push_back(Json{{"phase", r.phase},
                               {"figure", figureKey(r.figure)},
                               {"a", r.a},
                               {"b", r.b},
                               {"difference", r.difference},
                               {"percent", r.percent ? Json(*r.percent) : Json(nullptr)}});
    j["figures"] = figures;
    out << j.dump(2) << "\n";
}

std::string csvNumber(double value) { return nlohmann::json(value).dump(); }

// Tables as `export` writes them: a header line beginning "section", the
// section's name first on every row, an empty line between tables.
void writeCsv(const Side& a, const Side& b, std::ostream& out) {
    out << "section,side,file,sessionName\n";
    out << "sessions,A," << csvText(a.path) << "," << csvText(utf8FromCp437(a.state.sessionName)) << "\n";
    out << "sessions,B," << csvText(b.path) << "," << csvText(utf8FromCp437(b.state.sessionName)) << "\n";
    out << "\nsection,input,a,b\n";
    for (const InputRow& r : differingInputs(a, b))
        out << "inputsThatDiffer," << csvText(r.label) << "," << csvText(r.a) << "," << csvText(r.b) << "\n";
    out << "\nsection,phase,figure,a,b,difference,percent\n";
    for (const FigureRow& r : figureRows(a, b))
        out << "figures," << csvText(r.phase) << "," << figureKey(r.figure) << "," << csvNumber(r.a) << ","
            << csvNumber(r.b) << "," << csvNumber(r.difference) << "," << (r.percent ? csvNumber(*r.percent) : "")
            << "\n";
}

}  // namespace

int compareCommand(const Arguments& arguments, std::ostream& out, std::ostream& err, Clock& /*clock*/) {
    Arguments args = arguments;
    // One factors file serves both sessions; two, the first A and the second B.
    const std::vector<std::string> factors = takeFactorsOptions(args);
    if (factors.size() > 2) throw UsageError{"expects at most two factors files"};
    // The inputs given as options change B: a comparison of a session with
    // itself shows what they do.
    const EstimateInputs inputs = takeEstimateInputs(args, FactorsOption::LeaveIt);
    std::string format = "text";
    takeOptions(args, {"-f", "--format"}, {}, {},
                [&](const std::string&, const std::string& value) { format = value; });
    if (format != "text" && format != "json" && format != "csv")
        throw UsageError{"'--format' is text, json or csv, not '" + format + "'"};
    for (const std::string& a : args)
        if (isOption(a)) throw UsageError{"unknown option '" + a + "'"};
    if (args.size() != 2) throw UsageError{"expects two session files"};
    if (args[0] == "-" && args[1] == "-") throw UsageError{"only one of the two sessions can come from standard input"};
    const std::string* factorsA = factors.empty() ? nullptr : &factors.front();
    const std::string* factorsB = factors.empty() ? nullptr : &factors.back();
    Side a = loadSide(args[0], factorsA, nullptr, err);
    Side b = loadSide(args[1], factorsB, &inputs, err);
    if (format == "json") {
        writeJson(a, b, out);
    } else if (format == "csv") {
        writeCsv(a, b, out);
    } else {
        writeComparison(a, b, out);
    }
    out.flush();
    if (!out) throw CommandFailed{"cannot write the output"};
    return 0;
}

}  // namespace zanto::cli
