/*
 * Writes one estimate as wrapped text, as Markdown or as JSON. Each writer first calls
 * summarizeEstimate, then goes through the same table of rows for the figures and the same list of
 * sentences for the explanation, so the three forms agree. Text and Markdown round figures through
 * the rows' pictures, while JSON gives the numbers themselves. The session has to be computed
 * beforehand, because the summary reads its schedule and effort as they stand. Names kept in code
 * page 437 are converted to UTF-8 on their way out.
 */
#include "cli/output_forms.h"
#include "cli/estimate_output.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "cli/cli_session.h"
#include "cli/estimate_inputs.h"
#include "cli/simulation_options.h"
#include "core/numbers.h"
#include "core/session_state.h"
#include "model/estimate.h"
#include "model/figures.h"

namespace zanto::cli {

namespace {

// Floats stay single values, written in their shortest form.
using Json =
    nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

// Also the width of the figures table, which has four columns of 20.
constexpr std::size_t kWidth = 80;

// How the figures are shown: the pictures of the reports.
struct FigureRow {
    const char* label;     // text
    const char* markdown;  // Markdown table
    // The member's name under "figures"; programs that read the JSON depend on it.
    const char* key;       // JSON
    const char* picture;
    const char* smallPicture;  // while the nominal figure is below 10: a small change
    bool dollars;
    // A pointer to member lets one loop serve every row: e.*row.range is that row's low, nominal
    // and high.
    FigureRange EstimateSummary::*range;
};

// The order here is the order of the rows in all three forms. Cost has the same picture twice, so
// a small cost is still shown in whole dollars.
const FigureRow kRows[] = {
    {"SIZE (KDSI)", "Size (KDSI)", "size", "##,###,###.#", "#.###", false, &EstimateSummary::size},
    {"EFFORT (mm)", "Effort (man-months)", "effort", "#,###,###.#", "#.##", false, &EstimateSummary::effort},
    {"SCHEDULE (months)", "Schedule (months)", "schedule", "#,###.#", "#.#", false, &EstimateSummary::schedule},
    {"STAFF (full-time)", "Staff (full-time)", "staff", "##,###.#", "#.##", false, &EstimateSummary::staff},
    {"COST", "Cost", "cost", "###,###,###,###", "###,###,###,###", true, &EstimateSummary::cost},
};

// A figure through the row's picture: the finer one for the three columns
// when the nominal figure is small.
std::string figureText(const FigureRow& row, const FigureRange& range, double value) {
    // The nominal figure chooses the picture for all three columns, so a row keeps one number of
    // decimals: with an effort of 9.5 nominal and 12.25 high, both go through "#.##".
    std::string text = shown(std::fabs(range.nominal) < 10 ? row.smallPicture : row.picture, value);
    if (!row.dollars) return text;
    // A sign or "%" at the front stays there and the dollar sign follows it: -500 becomes -$500.
    if (!text.empty() && (text[0] == '-' || text[0] == '%')) return text.substr(0, 1) + "$" + text.substr(1);
    return "$" + text;
}

// Both tables are indexed by the mode less one and must keep the same order.
const char* const kModeWords[4] = {"Ada", "Organic", "Semidetached", "Embedded"};
const char* const kModeMeaning[4] = {
    "a project in Ada under the Ada process model, with equations of its own",
    "a small team in familiar surroundings, with few constraints",
    "between organic and embedded: a mix of experience and of constraints",
    "tight constraints of hardware, software and operations",
};

// The rating is stored as a float, so it is rounded and then held within 1 to 4; a rating of 0
// gives 1 and the tables are never read outside their four entries.
int modeOf(const SessionState& s) { return std::clamp(static_cast<int>(std::lround(s.factorRating(20))), 1, 4); }

std::string grouped(double n) { return shown("###,###,###,###", n); }

// A line of prose cut into lines of at most 80 columns at blanks, the
// continuation indented.
void writeWrapped(std::ostream& out, const std::string& text) {
    std::string line;
    std::size_t start = 0;
    const std::size_t indent = 2;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        // The 1 is the blank before the word: a line of 74 takes a word of 5 and is full at 80,
        // while a word of 6 starts a new line. A word longer than the width is not cut, and the
        // test for an empty line keeps such a word from leaving a blank line ahead of it. Lengths
        // are in bytes, so text with accented letters can break early.
        if (!line.empty() && line.size() + 1 + word.size() > kWidth) {
            out << line << "\n";
            line = std::string(indent, ' ') + word;
        } else {
            line += (line.empty() ? "" : " ") + word;
        }
        start = end + 1;
    }
    // The last line is still waiting when the loop ends; an empty text gives one empty line.
    out << line << "\n";
}

std::string dollarsShown(float value) { return "$" + shown("###,###.##", value); }

std::string driverText(const SessionState& s, const Driver& d) {
    return utf8FromCp437(s.factorName(d.factor)) + " " + d.code + " (x" + shown("#.##", d.value) + ")";
}

// One line each: what the figures are, the mode in plain words, the
// factors that move the estimate most.
std::vector<std::string> explanations(const SessionState& s, const EstimateSummary& e) {
    // The sentences carry no wrapping and no bullets, since each writer adds its own form.
    std::vector<std::string> lines;
    const std::string hours = shortestDecimal(s.hoursPerManMonth);
    lines.push_back("Effort is in man-months of " + hours +
                    " hours, all six phases from System Engineering to DT&E together.");
    std::string schedule = "Schedule is in calendar months from the start of System Engineering to the end of DT&E";
    // The forced total is tested first, because it sets e.constrained as well and would otherwise
    // be described as a constraint on the phases.
    if (isSet(s.totalScheduleForced)) {
        // Under a forced total, phaseScheduleSum is the schedule in force and totalSchedule
        // remains the calculated one, so the sentence can give both.
        schedule += ", forced to " + shown("#,###.#", s.phaseScheduleSum) + " (the calculated one is " +
                    shown("#,###.#", s.totalSchedule) + ").";
    } else if (e.constrained) {
        schedule += ", with the phases' " + std::string(isSet(s.phaseStaffForced) ? "staff" : "schedules") + " forced.";
    } else {
        schedule += ".";
    }
    lines.push_back(schedule);
    lines.push_back("Staff is the average number of full-time people: the effort over the schedule.");
    lines.push_back("Cost is the effort at " + hours + " hours a man-month and " + dollarsShown(s.dollarsPerManHour) +
                    " an hour.");
    lines.push_back("-3 and +3 SIGMA are the figures at a size three standard deviations (" +
                    shown("##,###.###", s.kdsiSigma) + " KDSI each) below and above the nominal size.");
    const int mode = modeOf(s);
    std::string equation = "effort = " + shortestDecimal(s.coefA) + " x KDSI^" + shortestDecimal(s.coefB) + " x " +
                           shown("###.###", s.eaf) + " (the factors' total multiplier)";
    // The set is named only when it is not the default one.
    if (s.coefficientSetName != "DEFAULT") equation += ", coefficients " + utf8FromCp437(s.coefficientSetName);
    lines.push_back("Mode: " + std::string(kModeWords[mode - 1]) + ", " + kModeMeaning[mode - 1] + "; " + equation +
                    ".");
    if (e.drivers.empty()) {
        lines.push_back("Every factor is nominal: none moves the estimate.");
    } else {
        std::string most = e.drivers.size() == 1 ? "The one factor that moves the estimate: "
                                                 : "The factors that move the estimate most: ";
        // The drivers arrive sorted by strength, so the first three are the strongest.
        for (std::size_t k = 0; k < e.drivers.size() && k < 3; ++k)
            most += (k > 0 ? ", " : "") + driverText(s, e.drivers[k]);
        lines.push_back(most + ".");
    }
    return lines;
}

// "1 file", "2 files".
std::string countOf(long long n, const char* thing) { return grouped(double(n)) + " " + thing + (n == 1 ? "" : "s"); }

std::string sourceLine(const CountSource& source) {
    const CountedCode& c = *source.code;
    const std::string files = countOf(c.files, "file");
    const std::string modules = countOf(static_cast<long long>(c.modules.size()), "module");
    if (c.counts.change) {
        const GitRange& g = *source.options->git;
        std::string line = "Change " + g.base + ".." + g.head + " counted by cloc: " + files + " in " + modules + "; " +
                           grouped(c.lines) + " code lines added (new code)";
        // A change with no lines in changed files has no adapted code, and the sentence then ends
        // after the added lines.
        if (c.base > 0)
            line += ", " + grouped(c.base) + " code lines of changed files, " + grouped(c.reworked) +
                    " of them modified or removed (adapted code)";
        return line + ".";
    }
    return "Counted by cloc: " + files + ", " + grouped(c.lines) + " code lines, in " + modules + ".";
}

std::string leftOutLine(const CountSource& source) {
    const LeftOut& l = source.code->leftOut;
    // Empty means that nothing was left out; the text and Markdown writers test for it and write
    // no line at all.
    if (l.folderFiles == 0 && l.languageFiles == 0) return {};
    std::string line = "Left out:";
    // With 3 and 1 files the line reads "Left out: 3 files in vendored or generated folders, 1
    // file of prose and data."; the comma appears only when both parts do.
    if (l.folderFiles > 0)
        line += " " + countOf(l.folderFiles, "file") + " in vendored or generated folders" +
                (l.languageFiles > 0 ? "," : "");
    if (l.languageFiles > 0) line += " " + countOf(l.languageFiles, "file") + " of prose and data";
    return line + ".";
}

// A record's name without the blanks that fill it.
std::string moduleName(const std::string& name) {
    std::string text = utf8FromCp437(name);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string title(const SessionState& s) {
    const std::string name = utf8FromCp437(s.sessionName);
    return name.empty() ? std::string("ZANTO ESTIMATE") : "ZANTO ESTIMATE FOR " + name;
}

}  // namespace

// Size, effort and cost are copied from the three risk columns of deriveFigures. Schedule and
// staff are worked out here from those efforts, in that order, because staff divides by the
// schedule of its own column.
EstimateSummary summarizeEstimate(SessionState& s) {
    EstimateSummary e;
    const ResultFigures f = deriveFigures(s);
    const RiskColumn& low = f.risk[0];
    const RiskColumn& nominal = f.risk[1];
    const RiskColumn& high = f.risk[2];
    e.size = {low.kdsi, nominal.kdsi, high.kdsi};
    e.effort = {low.effort, nominal.effort, high.effort};
    e.cost = {low.totalCost, nominal.totalCost, high.totalCost};
    // Any one of the three constraints is enough to hold the schedule fixed below.
    e.constrained = isSet(s.totalScheduleForced) || isSet(s.phaseScheduleForced) || isSet(s.phaseStaffForced);

    const double schedule = s.phaseScheduleSum;
    auto scheduleAt = [&](double effort) {
        // A constrained schedule does not move with the size, so all three columns show the same
        // months. The test for effort also keeps the division below from a zero.
        if (e.constrained || s.effortNominal <= 0) return schedule;
        // The schedule grows with effort to the power coefD. If coefD is 0.35 and a column has
        // twice the nominal effort, 10 months become about 12.7. At the nominal effort the ratio
        // is 1 and the schedule is unchanged.
        return schedule * std::pow(effort / s.effortNominal, double(s.coefD));
    };
    e.schedule = {scheduleAt(low.effort), schedule, scheduleAt(high.effort)};
    // Without a schedule the staff is given as 0 instead of dividing by zero.
    auto staff = [](double effort, double months) { return months > 0 ? effort / months : 0.0; };
    e.staff = {staff(e.effort.low, e.schedule.low), staff(e.effort.nominal, e.schedule.nominal),
               staff(e.effort.high, e.schedule.high)};

    // Factor 20 is left out because the mode is reported on its own. A factor counts by its
    // multiplier and not by its rating: one rated away from nominal whose multiplier is exactly 1
    // moves nothing and is not listed.
    for (int i = 1; i <= 19; ++i)
        if (s.factorValue(i) != 1.0f) e.drivers.push_back({i, factorRatingText(s, i), s.factorValue(i)});
    // The logarithm compares cuts and increases on equal terms: 0.5 and 2 are equally strong, and
    // 0.80 comes ahead of 1.20. The sort is stable, so factors of equal strength stay in the order
    // of their numbers.
    std::stable_sort(e.drivers.begin(), e.drivers.end(), [](const Driver& a, const Driver& b) {
        return std::fabs(std::log(a.value)) > std::fabs(std::log(b.value));
    });
    return e;
}

void writeEstimateText(std::ostream& out, CliSession& session, const CountSource& source) {
    SessionState& s = session.state();
    const EstimateSummary e = summarizeEstimate(s);
    writeWrapped(out, title(s));
    writeWrapped(out, sourceLine(source));
    if (std::string l = leftOutLine(source); !l.empty()) writeWrapped(out, l);
    out << "\n";
    // The headings use the same widths as the cells below; changing one of them means changing the
    // other.
    out << padded("", 20) << rightAligned("-3 SIGMA", 20) << rightAligned("NOMINAL", 20) << rightAligned("+3 SIGMA", 20)
        << "\n";
    for (const FigureRow& row : kRows) {
        const FigureRange& r = e.*row.range;
        out << padded(row.label, 20) << rightAligned(figureText(row, r, r.low), 20)
            << rightAligned(figureText(row, r, r.nominal), 20) << rightAligned(figureText(row, r, r.high), 20) << "\n";
    }
    out << "\n";
    for (const std::string& line : explanations(s, e)) writeWrapped(out, line);
}

void writeEstimateMarkdown(std::ostream& out, CliSession& session, const CountSource& source) {
    SessionState& s = session.state();
    const EstimateSummary e = summarizeEstimate(s);
    const std::string name = utf8FromCp437(s.sessionName);
    out << "### ZANTO estimate" << (name.empty() ? "" : ": " + name) << "\n\n";
    out << sourceLine(source) << "\n";
    if (std::string l = leftOutLine(source); !l.empty()) out << l << "\n";
    out << "\n| | -3σ | nominal | +3σ |\n|:--|--:|--:|--:|\n";
    for (const FigureRow& row : kRows) {
        const FigureRange& r = e.*row.range;
        out << "| " << row.markdown << " | " << figureText(row, r, r.low) << " | **" << figureText(row, r, r.nominal)
            << "** | " << figureText(row, r, r.high) << " |\n";
    }
    const int mode = modeOf(s);
    out << "\nMode: **" << kModeWords[mode - 1] << "**. Factors away from nominal: ";
    if (e.drivers.empty()) out << "none";
    // All the drivers are listed here by abbreviation, while the explanation below names at most
    // three of them in full.
    for (std::size_t k = 0; k < e.drivers.size(); ++k)
        out << (k > 0 ? ", " : "") << factorAbbreviation(e.drivers[k].factor) << " " << e.drivers[k].code << " x"
            << shown("#.##", e.drivers[k].value);
    out << ".\n\n";
    for (const std::string& line : explanations(s, e)) out << "- " << line << "\n";
}

void writeEstimateJson(std::ostream& out, CliSession& session, const CountSource& source) {
    SessionState& s = session.state();
    const EstimateSummary e = summarizeEstimate(s);
    const CountedCode& c = *source.code;
    // The object keeps the order of insertion, so the order of the assignments below is the order
    // of the members in the output.
    Json j = Json::object();
    // The library's dump throws on a string that is not valid UTF-8, so names from the session
    // must be converted first.
    j["sessionName"] = utf8FromCp437(s.sessionName);
    Json counted = Json::object();
    counted["source"] = source.label;
    counted["files"] = static_cast<std::int64_t>(c.files);
    counted["modules"] = static_cast<std::int64_t>(c.modules.size());
    // A change and a tree have different members: addedLines, changedFilesLines and
    // modifiedOrRemovedLines for the one, codeLines for the other. A reader can tell them apart by
    // which are present.
    if (c.counts.change) {
        counted["base"] = source.options->git->base;
        counted["head"] = source.options->git->head;
        counted["addedLines"] = static_cast<std::int64_t>(c.lines);
        counted["changedFilesLines"] = static_cast<std::int64_t>(c.base);
        counted["modifiedOrRemovedLines"] = static_cast<std::int64_t>(c.reworked);
    } else {
        counted["codeLines"] = static_cast<std::int64_t>(c.lines);
    }
    counted["leftOut"] = Json{{"folderFiles", static_cast<std::int64_t>(c.leftOut.folderFiles)},
                              {"languageFiles", static_cast<std::int64_t>(c.leftOut.languageFiles)}};
    j["counted"] = counted;
    const int mode = modeOf(s);
    j["mode"] = kModeWords[mode - 1];
    j["coefficientSetName"] = utf8FromCp437(s.coefficientSetName);
    j["hoursPerManMonth"] = s.hoursPerManMonth;
    j["dollarsPerManHour"] = s.dollarsPerManHour;
    Json figures = Json::object();
    for (const FigureRow& row : kRows) {
        const FigureRange& r = e.*row.range;
        // The figures are narrowed to float, the number type of this Json, and do not pass through
        // the pictures, so they can show more digits than the text form.
        figures[row.key] = Json{{"low", static_cast<float>(r.low)},
                                {"nominal", static_cast<float>(r.nominal)},
                                {"high", static_cast<float>(r.high)}};
    }
    j["figures"] = figures;
    // The schedule in force and the calculated one, each under its own name.
    j["schedule"] = s.phaseScheduleSum;
    j["calculatedSchedule"] = s.totalSchedule;
    // True for a forced total only. Forced phase schedules or staff leave it false and are
    // mentioned just in the explanation.
    j["scheduleForced"] = isSet(s.totalScheduleForced);
    Json drivers = Json::array();
    for (const Driver& d : e.drivers)
        drivers.push_back(Json{{"factor", d.factor},
                               {"abbreviation", factorAbbreviation(d.factor)},
                               {"name", utf8FromCp437(s.factorName(d.factor))},
                               {"rating", d.code},
                               {"value", d.value}});
    j["factorsAwayFromNominal"] = drivers;
    Json modules = Json::array();
    // The four values of a record change their meaning with its kind: sizes for new code, but a
    // size and three measures of modification for adapted code. Hence the separate member names; a
    // record of another kind is passed over.
    session.forEachModule([&](long long, const CodeModule& m) {
        if (m.kind == 1) {
            modules.push_back(Json{{"name", moduleName(m.name)},
                                   {"kind", "new"},
                                   {"low", m.value1},
                                   {"mostProbable", m.value2},
                                   {"high", m.value3},
                                   {"expected", m.value4}});
        } else if (m.kind == 2) {
            modules.push_back(Json{{"name", moduleName(m.name)},
                                   {"kind", "adapted"},
                                   {"size", m.value1},
                                   {"designModified", m.value2},
                                   {"codeModified", m.value3},
                                   {"integration", m.value4}});
        }
    });
    j["modules"] = modules;
    Json lines = Json::array();
    // One array element for each sentence, not wrapped to 80 columns.
    for (const std::string& line : explanations(s, e)) lines.push_back(line);
    j["explanation"] = lines;
    // The document is turned into text completely before it reaches the stream, so an exception
    // while building it leaves no half-written JSON.
    out << j.dump(2) << "\n";
}

}  // namespace zanto::cli
