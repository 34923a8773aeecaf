/*
 * Builds the whole HTML report of one estimate as a single string, with the style sheet inline and
 * the charts as SVG in the markup. The command at the end reads the options, loads the session,
 * may simulate it, and then has the page built before it writes anything. Page carries the
 * session, its state, the derived figures and the optional simulation through one function per
 * section, which returns its markup as text. A section usually fills chart data and an HtmlTable
 * from the same figures, so that both show the same estimate. Text must be escaped before it
 * enters a table, caption or note, because the helpers that assemble the markup insert it as it
 * stands.
 */
#include "cli/html_report.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <functional>
#include <numeric>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/decisions.h"
#include "cli/estimate_inputs.h"
#include "cli/html_charts.h"
#include "cli/simulation_options.h"
#include "cli/svg.h"
#include "text/clock.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "model/figures.h"

namespace zanto::cli {

namespace {

// ---- The style sheet: light and dark colours, phone widths, paper

const char* const kStyle = R"css(
:root {
  color-scheme: light dark;
  --bg: #ffffff; --fg: #1d232b; --muted: #5d6773; --line: #d5dbe2; --card: #f4f6f8; --warn: #a4262c;
  --staff-a: #3b7dd8; --staff-b: #8fb5ea; --staff-line: #163f7a;
  --phase: #2a9d8f;
  --part1: #e69f00; --part2: #56b4e9; --part3: #009e73; --part4: #f0e442;
  --part5: #0072b2; --part6: #d55e00; --part7: #cc79a7; --part8: #8c8c8c;
  --below: #1a9850; --above: #d73027;
  --maint: #8e6bbf;
  --hist: #4f7cac; --marker: #c2185b;
  --scurve: #6b9a3a; --scurve-line: #35561a;
  --trade: #a34712; --band: #f3c89e; --infeasible: #eedcdc;
  --shade: rgba(0, 0, 0, .2);
}
@media (prefers-color-scheme: dark) {
  :root {
    --bg: #15181c; --fg: #e3e7ec; --muted: #9ba5b0; --line: #3a424c; --card: #1f2328; --warn: #ff9b8f;
    --staff-a: #5b9bf0; --staff-b: #2d5c9c; --staff-line: #b8d3f8;
    --phase: #3cc4b4;
    --part1: #f5b335; --part2: #7cc6f0; --part3: #2cc296; --part4: #f3ea6c;
    --part5: #3b9be0; --part6: #f07a2e; --part7: #e19ac3; --part8: #a7a7a7;
    --below: #4cc27a; --above: #f0625a;
    --maint: #b294e0;
    --hist: #78a6d8; --marker: #ff5c9a;
    --scurve: #7fb24a; --scurve-line: #cde8ae;
    --trade: #f2915a; --band: #6e4b2b; --infeasible: #43292d;
    --shade: rgba(255, 255, 255, .2);
  }
}
* { box-sizing: border-box; }
html { -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }
body { margin: 0; background: var(--bg); color: var(--fg);
  font: 15px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif; }
main, header.top, footer { max-width: 1120px; margin: 0 auto; padding: 0 20px; }
header.top { padding-top: 24px; }
.kicker { margin: 0; color: var(--muted); font-size: 13px; letter-spacing: .08em; text-transform: uppercase; }
h1 { margin: 2px 0 4px; font-size: 28px; line-height: 1.2; overflow-wrap: anywhere; }
.meta { margin: 0 0 16px; color: var(--muted); }
.headline { display: grid; grid-template-columns: repeat(3, minmax(0, 1fr)); gap: 10px; margin: 0; max-width: 860px; }
.headline div { background: var(--card); border-radius: 8px; padding: 10px 12px; min-width: 0; }
.headline dt { color: var(--muted); font-size: 13px; }
.headline dd { margin: 0; font-size: 21px; font-weight: 600; font-variant-numeric: tabular-nums;
  white-space: nowrap; }
.headline dd span { display: block; font-size: 13px; font-weight: 400; color: var(--muted); }
/* A long figure takes the whole row; only one longer than any row may break. */
.headline .longer { grid-column: 1 / -1; }
.headline .longest dd { white-space: normal; overflow-wrap: anywhere; }
section { margin: 28px 0; padding-top: 8px; border-top: 1px solid var(--line); }
h2 { font-size: 20px; margin: 10px 0 6px; }
h3 { font-size: 16px; margin: 18px 0 6px; }
.note { color: var(--muted); margin: 4px 0 10px; }
.forced { color: var(--warn); font-weight: 600; }
.pair { display: grid; grid-template-columns: minmax(0, 1fr) minmax(0, 1fr); gap: 28px; align-items: start; }
.pair.wide { grid-template-columns: minmax(0, 2fr) minmax(0, 3fr); }
.trio { display: grid; grid-template-columns: repeat(3, minmax(0, 1fr)); gap: 20px; align-items: start; }
figure { margin: 0; }
figcaption { color: var(--muted); font-size: 13px; margin-top: 4px; }
svg { display: block; width: 100%; max-width: 620px; height: auto; }
#drivers svg { max-width: 460px; }
svg text { font-family: system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif;
  font-size: 12.5px; fill: var(--fg); }
svg .tick, svg .value { font-size: 11px; fill: var(--muted); }
svg .value { font-size: 11.5px; }
svg .review, svg .marker-label { font-size: 11px; font-weight: 700; }
svg .marker-label { fill: var(--marker); }
svg .grid { stroke: var(--line); stroke-width: 1; }
svg .axis { stroke: var(--muted); stroke-width: 1; }
svg .boundary { stroke: var(--muted); stroke-width: 1; stroke-dasharray: 3 3; }
svg .staff-a { fill: var(--staff-a); } svg .staff-b { fill: var(--staff-b); }
svg .staff-line { fill: none; stroke: var(--staff-line); stroke-width: 2; }
svg .phase { fill: var(--phase); }
svg .part1 { fill: var(--part1); } svg .part2 { fill: var(--part2); } svg .part3 { fill: var(--part3); }
svg .part4 { fill: var(--part4); } svg .part5 { fill: var(--part5); } svg .part6 { fill: var(--part6); }
svg .part7 { fill: var(--part7); } svg .part8 { fill: var(--part8); }
svg .below { fill: var(--below); } svg .above { fill: var(--above); }
svg .maint { fill: var(--maint); }
svg .hist { fill: var(--hist); }
svg .marker { stroke: var(--marker); stroke-width: 2; stroke-dasharray: 4 2; }
svg .scurve { fill: var(--scurve); } svg .scurve-line { fill: none; stroke: var(--scurve-line); stroke-width: 2; }
svg .infeasible { fill: var(--infeasible); } svg .band { fill: var(--band); }
svg .trade-line { fill: none; stroke: var(--trade); stroke-width: 2; }
svg .trade-p80 { fill: none; stroke: var(--trade); stroke-width: 1; stroke-dasharray: 4 3; }
svg .trade-point { fill: var(--trade); }
svg .trade-calc { fill: var(--bg); stroke: var(--trade); stroke-width: 2; }
.commitment { font-weight: 600; }
.legend { list-style: none; padding: 0; margin: 8px 0 0; display: flex; flex-wrap: wrap; gap: 4px 16px;
  font-size: 13px; }
.legend span { display: inline-block; width: 12px; height: 12px; border-radius: 2px; margin-right: 6px;
  vertical-align: -1px; }
.legend .part1 { background: var(--part1); } .legend .part2 { background: var(--part2); }
.legend .part3 { background: var(--part3); } .legend .part4 { background: var(--part4); }
.legend .part5 { background: var(--part5); } .legend .part6 { background: var(--part6); }
.legend .part7 { background: var(--part7); } .legend .part8 { background: var(--part8); }
/* A table wider than its box scrolls inside it; a shade at the edge says
   that more of it lies there. */
.table-wrap { overflow-x: auto;
  background: linear-gradient(to right, var(--bg) 30%, transparent) left / 24px 100% no-repeat local,
    linear-gradient(to left, var(--bg) 30%, transparent) right / 24px 100% no-repeat local,
    radial-gradient(farthest-side at 0 50%, var(--shade), transparent) left / 10px 100% no-repeat scroll,
    radial-gradient(farthest-side at 100% 50%, var(--shade), transparent) right / 10px 100% no-repeat scroll; }
figure + .table-wrap { margin-top: 14px; }
.table-wrap.tall { max-height: 30em; overflow-y: auto; }
table { border-collapse: collapse; font-size: 14px; font-variant-numeric: tabular-nums; }
.name { white-space: nowrap; }
caption { text-align: left; color: var(--muted); font-size: 13px; padding-bottom: 4px; }
th, td { padding: 4px 10px 4px 0; border-bottom: 1px solid var(--line); vertical-align: top; }
th { text-align: left; font-weight: 600; }
tbody th, tfoot th { white-space: nowrap; }
thead th { color: var(--muted); font-size: 13px; }
td.n, th.n { text-align: right; white-space: nowrap; }
thead th.n { white-space: normal; }
tfoot th, tfoot td { font-weight: 700; border-bottom: none; }
details summary { cursor: pointer; color: var(--muted); font-size: 13px; margin-top: 6px; }
footer { color: var(--muted); font-size: 13px; padding-bottom: 32px; }
@media (max-width: 820px) {
  .pair, .pair.wide, .trio { grid-template-columns: minmax(0, 1fr); gap: 14px; }
}
@media (max-width: 480px) {
  main, header.top, footer { padding: 0 12px; }
  h1 { font-size: 23px; }
  .headline { grid-template-columns: repeat(2, minmax(0, 1fr)); grid-auto-flow: row dense; }
  .headline dd { font-size: 19px; }
  .headline .long dd { font-size: 16px; }
  #drivers svg text.label { font-size: 15px; }
  table { font-size: 12px; }
  th, td { padding: 4px 5px 4px 0; }
  thead th { font-size: 11.5px; }
  tbody th, tfoot th { white-space: normal; }
  .opt { display: none; }
}
@media print {
  :root {
    --bg: #ffffff; --fg: #000000; --muted: #444b53; --line: #c9ced4; --card: #f1f3f5; --warn: #a4262c;
    --staff-a: #3b7dd8; --staff-b: #8fb5ea; --staff-line: #163f7a; --phase: #2a9d8f;
    --part1: #e69f00; --part2: #56b4e9; --part3: #009e73; --part4: #f0e442;
    --part5: #0072b2; --part6: #d55e00; --part7: #cc79a7; --part8: #8c8c8c;
    --below: #1a9850; --above: #d73027; --maint: #8e6bbf; --hist: #4f7cac; --marker: #c2185b;
    --scurve: #6b9a3a; --scurve-line: #35561a; --trade: #a34712; --band: #f3c89e; --infeasible: #eedcdc;
  }
  @page { margin: 14mm 12mm; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  body { font-size: 10pt; }
  main, header.top, footer { max-width: none; padding: 0; }
  section { margin: 14px 0; }
  h2, h3 { break-after: avoid-page; }
  figure, .table-wrap, .trio > div { break-inside: avoid-page; }
  .pair, .pair.wide { grid-template-columns: minmax(0, 1fr); gap: 8px; }
  .trio { grid-template-columns: repeat(3, minmax(0, 1fr)); gap: 12px; }
  svg { max-width: 125mm; }
  .trio svg { max-width: 100%; }
  .table-wrap, .table-wrap.tall { overflow: visible; max-height: none; background: none; }
  table { font-size: 9pt; }
  details summary { display: none; }
}
)css";

// ---- Text

std::string html(std::string_view text) { return escapeMarkup(text); }
// A text of the program (code page 437) for the page.
std::string programText(std::string_view text) { return escapeMarkup(utf8FromCp437(text)); }

// Puts the dollar sign behind a leading minus or percent sign of the pictured number, so that
// "-1,250" becomes "-$1,250" and not "$-1,250". The test looks at the first character alone, so a
// blank in front of the sign would put the dollar sign before the blank.
std::string dollars(const char* picture, double value) {
    std::string text = shown(picture, value);
    if (!text.empty() && (text[0] == '-' || text[0] == '%')) return text.substr(0, 1) + "$" + text.substr(1);
    return "$" + text;
}

// A text of nothing but blanks comes out empty: the first search finds no position, which erases
// everything, and the second then adds one to npos, which wraps to 0 and erases from the start of
// an empty string. Other white space, such as tabs, stays.
std::string trimmed(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// A table built row by row: headings, body rows, an optional foot.
class HtmlTable {
public:
    // Name and caption are copied into strings, so the views passed in need not outlive the call.
    // The name is escaped when the table is written, but the caption is inserted as markup, so a
    // caller with foreign text in it escapes it first.
    HtmlTable(std::string_view name, std::string_view caption) : name_(name), caption_(caption) {}
    // Columns; a heading may start with '~', a column that phones leave out,
    // and then with '#', a number column (right-aligned).
    void columns(const std::vector<std::string>& headings) {
        // Each heading is taken by value because its marks are cut off before it is stored. Call
        // this before adding rows: a row reads the column classes at the moment it is added, and a
        // row added earlier would get none.
        for (std::string h : headings) {
            std::string cls;
            // The tilde is tested before the number sign, so the marks work in that order alone.
            // "~#Effort" loses both and gets the classes "opt n"; in "#~Effort" the tilde would
            // stay in the visible heading.
            if (!h.empty() && h[0] == '~') {
                cls = "opt";
                h.erase(0, 1);
            }
            if (!h.empty() && h[0] == '#') {
                cls += cls.empty() ? "n" : " n";
                h.erase(0, 1);
            }
            // The class is kept as a finished attribute with its leading blank, or as an empty
            // string, so that headings and cells can append it directly after the tag name without
            // a further test.
            classes_.push_back(cls.empty() ? std::string() : " class=\"" + cls + "\"");
            headings_.push_back(h);
        }
    }
    // Cells are inserted as markup, which lets callers pass emphasis or a name span; plain text
    // must be escaped by the caller. The finished row goes at once to the body or the foot, so
    // rows appear in the order of the calls, and foot rows come after the body whenever they were
    // added.
    void row(const std::vector<std::string>& cells, bool foot = false) {
        std::string r = "<tr>";
        for (std::size_t c = 0; c < cells.size(); ++c) {
            // A row may be longer or shorter than the headings. A cell past the last column gets
            // no class instead of reading beyond the vector, and missing cells are not filled in,
            // so callers pass empty strings to keep the columns aligned.
            const std::string& cls = c < classes_.size() ? classes_[c] : kNoClass;
            // The first cell names the row.
            if (c == 0) {
                r += "<th scope=\"row\"" + cls + ">" + cells[c] + "</th>";
            } else {
                r += "<td" + cls + ">" + cells[c] + "</td>";
            }
        }
        r += "</tr>\n";
        (foot ? foot_ : body_) += r;
    }
    // A long table scrolls inside a box of its own height.
    void scrolls() { tall_ = true; }
    // Assembles the table from the stored pieces without changing them, so it can be called again
    // or after more rows. The wrapper around the table is what scrolls sideways on a narrow
    // screen; caption and foot are left out entirely when they are empty.
    std::string markup() const {
        std::string t = std::string("<div class=\"table-wrap") + (tall_ ? " tall" : "") + "\"><table data-table=\"" +
                        html(name_) + "\">\n";
        if (!caption_.empty()) t += "<caption>" + caption_ + "</caption>\n";
        t += "<thead><tr>";
        // Relies on headings and classes having the same length, which holds because both grow
        // together in columns().
        for (std::size_t c = 0; c < headings_.size(); ++c)
            t += "<th scope=\"col\"" + classes_[c] + ">" + headings_[c] + "</th>";
        t += "</tr></thead>\n<tbody>\n" + body_ + "</tbody>\n";
        if (!foot_.empty()) t += "<tfoot>\n" + foot_ + "</tfoot>\n";
        return t + "</table></div>\n";
    }

private:
    std::string name_;
    std::string caption_;
    // Must be an object that outlives the call: row() binds a reference to either a stored class
    // or this empty one, so no string is copied for a cell.
    static inline const std::string kNoClass;
    std::vector<std::string> headings_;
    // Parallel to the headings: the entry at an index is the class attribute of the column at that
    // index.
    std::vector<std::string> classes_;
    // Rows already turned into markup, not cells, so a class or a cell cannot be changed after its
    // row was added.
    std::string body_;
    std::string foot_;
    bool tall_ = false;
};

// The name is escaped as an attribute value, while the drawing and the caption are inserted as
// they stand. That is how a caption can carry a legend list, and why captions made from session
// values pass through html() at the caller.
std::string figure(std::string_view name, const std::string& svg, std::string_view caption) {
    return "<figure data-chart=\"" + html(name) + "\">\n" + svg + "\n<figcaption>" + std::string(caption) +
           "</figcaption>\n</figure>\n";
}

// The id serves twice: on the section itself and, with "-title" added, on its heading, which
// aria-labelledby points to. It must therefore be unique on the page. The style sheet also
// addresses "drivers" by its id, so renaming that one changes how its chart is drawn. Title and
// body are taken as markup.
std::string section(std::string_view id, std::string_view title, const std::string& body) {
    return "<section id=\"" + html(id) + "\" aria-labelledby=\"" + html(id) + "-title\">\n<h2 id=\"" + html(id) +
           "-title\">" + std::string(title) + "</h2>\n" + body + "</section>\n";
}

// Two equal columns, which the style sheet stacks below 821 pixels of width and on paper. Left
// comes first in the markup, so it also stands on top when stacked.
std::string pair(const std::string& left, const std::string& right) {
    return "<div class=\"pair\">\n" + left + right + "</div>\n";
}

// A chart beside a table that needs the larger share of the width.
std::string widePair(const std::string& left, const std::string& right) {
    return "<div class=\"pair wide\">\n" + left + right + "</div>\n";
}

// ---- The page's parts

struct Page {
    // A reference, like the state and the clock below: all three must outlive the page's
    // construction. The sections that walk the module records or try other schedules need the
    // session itself, the rest manage with the state.
    CliSession& session;
    SessionState& s;
    // Derived once from the state when the page is set up. The sections read these copies, so the
    // state must not change between that moment and the last section, or the figures would no
    // longer belong to it.
    ResultFigures figures;
    // The bare file name for display. It is raw text and is escaped wherever it enters the page.
    std::string fileName;
    Clock& clock;
    // Null when no runs were asked for. The risk and trade-off sections test it and leave out
    // their simulated parts; simulatedFigure() follows it without a test.
    const SimulationResult* simulation;
};

// Shared pictures keep a kind of figure in the same form in every place that uses them, so that a
// cost in a chart's tip reads like the same cost in the table next to it.
const char* const kPhasePicture = "#,###,###.#";  // effort of a phase
const char* const kSchedulePicture = "#,###.#";
const char* const kStaffPicture = "##,###.#";
const char* const kCostPicture = "###,###,###,###";

// Total effort over total months, so 120 man-months in 12 months give 10 people. A schedule of
// zero gives 0 instead of a division by zero, which would put an infinity or a NaN on the page.
float averageStaff(const SessionState& s) {
    return s.phaseScheduleSum == 0 ? 0.0f : s.effortNominal / s.phaseScheduleSum;
}

// The largest staff of the six phases. The search starts from 0, so an estimate whose phases have
// no staff shows 0.
float peakStaff(const SessionState& s) {
    float peak = 0;
    for (int k = 1; k <= 6; ++k) peak = std::max(peak, s.phases(k).staff);
    return peak;
}

// Phases count from 1 and the label table from 0. Callers pass 1 to 6; a 0 would read in front of
// the table.
std::string phaseName(int k) { return kPhaseLabels[k - 1].phase; }
std::string reviewName(int k) { return kPhaseLabels[k - 1].review; }

// Both branches return escaped markup, but by different ways: the session's name is in code page
// 437 and is converted first, the file name is escaped without conversion. Use the result as it
// is, since escaping it again would show the entities as text.
std::string sessionTitle(const Page& p) {
    return p.s.sessionName.empty() ? html(p.fileName) : programText(p.s.sessionName);
}

// The notes of the phase display's mode line.
std::vector<std::string> forcedNotes(const SessionState& s) {
    // The notes are markup, with the ampersand in DT&E already escaped, and the caller joins them
    // without escaping. Several can apply together, but the two ways of forcing a schedule share
    // one note, so it does not appear twice.
    std::vector<std::string> notes;
    if (isSet(s.phaseStaffForced)) notes.push_back("Personnel have been FORCED");
    if (isSet(s.totalScheduleForced) || isSet(s.phaseScheduleForced)) notes.push_back("The schedule has been FORCED");
    if (isSet(s.sysEngForced))
        notes.push_back("System Engineering is set to " + shown("###.#", s.sysEngPercent) + " % of the effort");
    if (isSet(s.dteForced)) notes.push_back("DT&amp;E is set to " + shown("###.#", s.dtePercent) + " % of the effort");
    return notes;
}

std::string headline(const Page& p) {
    const SessionState& s = p.s;
    // Factor 20 holds the development mode, not a cost multiplier; the drivers section stops at 19
    // for that reason. The rating is stored as a floating-point number and is rounded to a whole
    // one before it selects the mode's name.
    const int mode = static_cast<int>(roundHalfEven(s.factorRating(20)));
    std::string out =
        "<header class=\"top\">\n<p class=\"kicker\">ZANTO estimate</p>\n<h1>" + sessionTitle(p) + "</h1>\n";
    out += "<p class=\"meta\">" + html(p.clock.dateText() + "   " + p.clock.timeText()) + " &middot; " +
           html(modeName(mode)) + " mode &middot; " + programText(s.coefficientSetName) +
           " equation coefficients &middot; " + html(p.fileName) + "</p>\n";
    // On a phone a long figure takes a smaller type, a longer one the whole
    // row: a figure does not break.
    auto item = [](std::string_view term, const std::string& value, const std::string& unit) {
        // The classes build on each other with the length in characters: from 11 the type shrinks
        // on a phone, from 15 the figure also takes a whole row, from 31 it may break.
        // "$123,456,789" has 12 characters and gets the smaller type alone. The unit is not
        // counted, because it stands on a line of its own.
        const char* size = value.size() > 30   ? " class=\"long longer longest\""
                           : value.size() > 14 ? " class=\"long longer\""
                           : value.size() > 10 ? " class=\"long\""
                                               : "";
        return "<div" + std::string(size) + "><dt>" + std::string(term) + "</dt><dd>" + value +
               (unit.empty() ? "" : " <span>" + unit + "</span>") + "</dd></div>\n";
    };
    out += "<dl class=\"headline\" data-table=\"headline\">\n";
    out += item("Size", shown("##,###,###.#", s.kdsiNominal), "KDSI &plusmn; " + shown("###.###", s.kdsiSigma));
    out += item("Effort", shown("##,###,###.#", s.effortNominal), "man-months");
    // Either way of forcing the schedule counts here, whether the total was set or the single
    // phases. Forced staff does not, and is told in the staffing section's note.
    const bool forced = isSet(s.totalScheduleForced) || isSet(s.phaseScheduleForced);
    out += item("Schedule", shown(kSchedulePicture, s.phaseScheduleSum), forced ? "months, forced" : "months");
    out += item("Average staff", shown(kStaffPicture, averageStaff(s)), "full-time");
    out += item("Peak staff", shown(kStaffPicture, peakStaff(s)), "full-time");
    out += item("Cost", dollars(kCostPicture, p.figures.totalCost), "");
    out += "</dl>\n";
    return out + "</header>\n";
}

// Turns the six phase lengths into positions on a time line. The running start is used for both
// the chart and the table, so a step in the drawing and its row agree.
std::string staffingSection(const Page& p) {
    const SessionState& s = p.s;
    std::vector<StaffStep> steps;
    HtmlTable table("staffing", "Full-time staff (FSP) of each phase, in calendar months from the start");
    table.columns({"Phase", "~Review", "#From month", "#To month", "#Months", "#Staff"});
    // Sum of the phases already passed. With phases of 2 and 3.5 months, the first runs from 0 to
    // 2, the second from 2 to 5.5, and the third starts at 5.5.
    double start = 0;
    for (int k = 1; k <= 6; ++k) {
        const PhaseFigures& f = s.phases(k);
        steps.push_back({phaseName(k), reviewName(k), start, f.schedule, f.staff});
        table.row({html(phaseName(k)), html(reviewName(k)), shown(kSchedulePicture, start),
                   shown(kSchedulePicture, start + f.schedule), shown(kSchedulePicture, f.schedule),
                   shown(kStaffPicture, f.staff)});
        // Has to come after the step and the row, which both need the start of the current phase
        // and not its end.
        start += f.schedule;
    }
    // The last cell is the average over the whole schedule and not a sum: adding the staff of
    // phases that follow one another would count the same people repeatedly. The from and to cells
    // stay empty to keep the months in their column.
    table.row({"Total", "", "", "", shown(kSchedulePicture, s.phaseScheduleSum), shown(kStaffPicture, averageStaff(s))},
              true);
    std::string body;
    std::vector<std::string> notes = forcedNotes(s);
    if (!notes.empty()) {
        body += "<p class=\"note forced\">";
        // The separator goes in front of every note but the first, and the full stop follows after
        // the loop, so one note and several both read as a sentence.
        for (std::size_t i = 0; i < notes.size(); ++i) body += (i ? "; " : "") + notes[i];
        body += ".</p>\n";
    }
    body += widePair(figure("staffing", staffingChart(steps, "Staffing profile: full-time staff by month and phase"),
                            "Staff month by month; each phase ends at the review named above it. The total row "
                            "gives the average staff."),
                     table.markup());
    return section("staffing", "Staffing profile", body);
}

// The months of the estimate: the cumulative cost (the curve a project is
// tracked against) with the reviews, and the plan by month beside it.
std::string planSection(const Page& p) {
    const SessionState& s = p.s;
    // An empty plan ends the section here with a sentence, which keeps the chart and the table
    // below from being made without a month. The section itself stays on the page with its id.
    const std::vector<PlanMonth> months = monthPlan(s);
    if (months.empty())
        return section("plan", "Month by month", "<p class=\"note\">The schedule has no months to show.</p>\n");
    // Starts at the origin because the plan's figures stand for the ends of months: without this
    // point the curve would begin at the end of the first month with that month's cost already
    // spent.
    std::vector<CurvePoint> points = {{0, 0}};
    std::vector<Marker> reviews;
    HtmlTable table("plan", "Staff, effort and the cumulative effort and cost of each month from the start");
    table.columns({"#Month", "Phases", "#Staff", "~#Effort<br>(mm)", "~#Cumulative<br>effort (mm)",
                   "#Cumulative<br>cost", "Reviews"});
    table.scrolls();
    // One pass feeds the curve, the review markers and the table. The curve's x is capped at the
    // schedule: for a schedule of 14.3 months, plan month 15 is drawn at 14.3, since its
    // cumulative cost is reached there and not at 15.
    for (const PlanMonth& m : months) {
        // The last month ends with the schedule.
        points.push_back({std::min<double>(m.month, s.phaseScheduleSum), m.cumulativeCost});
        std::string reviewText;
        for (const PlanReview& r : m.reviews) {
            // A review goes to the chart at its exact time and to the table under the month that
            // contains it. A short phase can put more than one review into a month, and these are
            // then listed with commas between them.
            reviews.push_back({kPhaseLabels[r.phase - 1].review, r.atMonth});
            reviewText += (reviewText.empty() ? "" : ", ") + html(kPhaseLabels[r.phase - 1].review) + " at " +
                          shown("#,###.#", r.atMonth);
        }
        std::string phases;
        // A month in which one phase ends and the next begins names both. The break opportunity
        // after the slash lets the cell wrap between the names instead of widening the column.
        for (int k : m.phases) phases += (phases.empty() ? "" : " /<wbr> ") + html(phaseName(k));
        table.row({std::to_string(m.month), phases, shown(kStaffPicture, m.staff), shown(kPhasePicture, m.effort),
                   shown("##,###,###.#", m.cumulativeEffort), dollars(kCostPicture, m.cumulativeCost), reviewText});
    }
    std::string body =
        widePair(figure("plan", cumulativeChart(points, reviews, "Cumulative cost by month, with the reviews"),
                        "The cost spent by the end of each month, each phase's effort spread evenly over its months; "
                        "the reviews at the end of their phases. The last month ends at " +
                            html(shown(kSchedulePicture, s.phaseScheduleSum)) + " months with the total cost of " +
                            html(dollars(kCostPicture, p.figures.totalCost)) + "."),
                 table.markup());
    return section("plan", "Month by month", body);
}

// Shows effort as bar length and adds the cost as text at the bar's end, so the chart needs a
// single scale. The table repeats both with schedule and staff from the same phase record.
std::string phaseSection(Page& p) {
    const SessionState& s = p.s;
    std::vector<Bar> bars;
    HtmlTable table("phases", "Effort, schedule, staff and cost of the six phases, as the phase display shows them");
    table.columns({"Phase", "~Review", "#Effort<br>(mm)", "#Schedule<br>(months)", "#FSP<br>(people)", "#Cost"});
    for (int k = 1; k <= 6; ++k) {
        const PhaseFigures& f = s.phases(k);
        // The derived costs are an array from 0, while the phases count from 1, hence the shift by
        // one.
        const float cost = p.figures.phaseCost[k - 1];
        // The label goes to the chart as plain text, while the table cells below are escaped here,
        // because HtmlTable takes markup. The order of the values must follow the fields of Bar:
        // label, value, text at the end, tip.
        bars.push_back({phaseName(k) + " (" + reviewName(k) + ")", f.effort,
                        shown(kPhasePicture, f.effort) + " mm \u00b7 " + dollars(kCostPicture, cost), ""});
        table.row({html(phaseName(k)), html(reviewName(k)), shown(kPhasePicture, f.effort),
                   shown(kSchedulePicture, f.schedule), shown(kStaffPicture, f.staff), dollars(kCostPicture, cost)});
    }
    // The totals come from the state and the derived figures, not from adding the rounded rows, so
    // they can differ from the sum of the printed figures in the last digit. The staff cell is
    // empty because staff of successive phases does not add up.
    table.row({"Totals", "", shown("##,###,###.#", s.effortNominal), shown(kSchedulePicture, s.phaseScheduleSum), "",
               dollars("###,###,###,###", p.figures.totalCost)},
              true);
    std::string productivity = "Total productivity " + shown("#,###.#", p.figures.totalProductivity) + " loc/mm";
    // An optional figure: the bracket appears when it has a value, and the sentence is complete
    // without it.
    if (p.figures.adjustedProductivity)
        productivity += " (" + shown("#,###.#", *p.figures.adjustedProductivity) + " loc/mm without support)";
    std::string body =
        widePair(figure("phases", barChart(bars, "phase", "Effort and cost by phase"),
                        "Effort of each phase; the cost is the effort at " + html(shown("###", s.hoursPerManMonth)) +
                            " hours a man-month and " + html(dollars("###.##", s.dollarsPerManHour)) + " an hour."),
                 table.markup());
    body += "<p class=\"note\">" + html(productivity) + "; total direct labor hours " +
            shown("##,###,###,###", p.figures.directLaborHours) + ".</p>\n";
    return section("phases", "Effort and cost by phase", body);
}

// Reads an eight by four matrix of effort in two directions: by phase for the stacked bars, where
// an activity is a part, and by activity for the table, where it is a row. In activityEffort() the
// activity is the first index and the phase the second, both from 1.
std::string activitySection(const Page& p) {
    const SessionState& s = p.s;
    // The same four phases twice, in the same order: these headings are markup with line breaks
    // and escaped ampersands, the bar names below are plain text for the chart. A change to one
    // list has to be made in the other.
    static const char* const kColumns[4] = {"SYS ENG<br>(SRR)", "PRELIM DSGN<br>(PDR)", "PROGR.<br>(CDR &amp; TRR)",
                                            "I &amp; T<br>(PQT)"};
    static const char* const kBarNames[4] = {"SYS ENG (SRR)", "PRELIM DSGN (PDR)", "PROGR. (CDR & TRR)", "I & T (PQT)"};
    std::vector<StackedBar> bars;
    for (int k = 1; k <= 4; ++k) {
        StackedBar bar{kBarNames[k - 1], {}, {}, ""};
        double total = 0;
        for (int a = 1; a <= 8; ++a) {
            bar.parts.push_back(s.activityEffort(a, k));
            bar.tips.push_back(std::string(kBarNames[k - 1]) + ", " + kActivityLabels[a - 1] + ": " +
                               shown("##,###.##", s.activityEffort(a, k)) + " mm");
            // Adds the unrounded efforts, so the text at the bar's end is rounded once. Three
            // parts of 0.004 each print as 0.00 but add 0.012 to the total, which prints as 0.01.
            total += s.activityEffort(a, k);
        }
        bar.valueText = shown("##,###.##", total) + " mm";
        bars.push_back(bar);
    }
    HtmlTable table("activities", "Effort (mm) of each activity in the four activity phases");
    table.columns({"Activity", std::string("#") + kColumns[0], std::string("#") + kColumns[1],
                   std::string("#") + kColumns[2], std::string("#") + kColumns[3]});
    // Indexed from 0 while the phases count from 1. The braces set all four sums to zero, which
    // the additions below depend on.
    std::array<double, 4> totals{};
    for (int a = 1; a <= 8; ++a) {
        std::vector<std::string> cells = {html(kActivityLabels[a - 1])};
        for (int k = 1; k <= 4; ++k) {
            cells.push_back(shown("##,###.##", s.activityEffort(a, k)));
            totals[k - 1] += s.activityEffort(a, k);
        }
        table.row(cells);
    }
    table.row({"Total", shown("##,###.##", totals[0]), shown("##,###.##", totals[1]), shown("##,###.##", totals[2]),
               shown("##,###.##", totals[3])},
              true);
    // The list item's number gives the colour class, the same number the chart gives a part by its
    // place, so both must go through the activities in the same order. The list is hidden from
    // screen readers, and the table beside the chart names the activities for them.
    std::string legend = "<ul class=\"legend\" aria-hidden=\"true\">";
    for (int a = 1; a <= 8; ++a)
        legend += "<li><span class=\"part" + std::to_string(a) + "\"></span>" + html(kActivityLabels[a - 1]) + "</li>";
    legend += "</ul>\n";
    std::string body = widePair(figure("activities", stackedBarChart(bars, "Effort by activity in each activity phase"),
                                       "Each activity phase split over the eight activities." + legend),
                                table.markup());
    body += "<p class=\"note\">1.0 MM = " + html(trimmed(plainNumber(s.hoursPerManMonth))) +
            " hours. The programming phase includes both critical design and software code &amp; debug.</p>\n";
    return section("activities", "Effort by activity", body);
}

// The runs' histogram of one figure, with its percentiles marked.
std::string simulatedFigure(const Page& p, SimFigure f) {
    // Requires a simulation: the pointer is followed without a test, and riskSection() calls this
    // inside its own test for one. The chart and the folded table below it are made from the same
    // histogram of 16 bins, so they show the same counts.
    const SimulationResult& r = *p.simulation;
    const SimFigureInfo& info = infoOf(f);
    const FigureSummary sum = r.summary(f);
    const Histogram h = r.histogram(f, 16);
    std::vector<Marker> markers;
    for (int percent : {10, 50, 80, 90}) markers.push_back({"P" + std::to_string(percent), sum.at(percent)});
    // A step of 0 stands for a single value and not a tick, and is then written like the figure
    // elsewhere on the page. Otherwise the step decides the decimals, so that neighbouring ticks
    // do not print alike. The lambda keeps a reference to the figure's description, which must
    // live as long as it is used.
    TickText ticks = [&info](double value, double step) {
        return step == 0 ? shownFigure(info, value) : plainTicks(info.dollars)(value, step);
    };
    // The blank is added when the unit has text, so a figure without one gets a title with no
    // blank at its end.
    std::string title = std::string(info.heading) + (*info.unit ? " " : "") + info.unit;
    std::string name = info.key;
    HtmlTable bins("histogram-" + name, "Runs by " + html(title));
    bins.columns({"From", "To", "#Runs"});
    for (const HistogramBin& b : h.bins)
        bins.row({shownFigure(info, b.from), shownFigure(info, b.to), shown("###,###,###", double(b.runs))});
    return "<div>\n<h3>" + html(title) + "</h3>\n" +
           figure("histogram-" + name, histogramChart(h, markers, ticks, "Simulated " + title),
                  "P10 " + html(shownFigure(info, sum.at(10))) + ", P50 " + html(shownFigure(info, sum.at(50))) +
                      ", P80 " + html(shownFigure(info, sum.at(80))) + ", P90 " + html(shownFigure(info, sum.at(90))) +
                      ".") +
           "<details><summary>Runs by bin</summary>\n" + bins.markup() + "</details>\n</div>\n";
}

std::string riskSection(const Page& p) {
    const SessionState& s = p.s;
    HtmlTable table("risk",
                    "The risk display: the estimate at three standard deviations below and above the nominal size");
    table.columns({"", "#-3 SIGMA", "#NOMINAL", "#+3 SIGMA"});
    const auto& risk = p.figures.risk;
    // The getter is a generic parameter because every row passes a different lambda type. Each
    // call walks the risk columns in their stored order, which has to match the headings: low,
    // nominal, high.
    auto row = [&](const char* label, auto value, const char* picture, bool money) {
        std::vector<std::string> cells = {label};
        for (const RiskColumn& c : risk) cells.push_back(money ? dollars(picture, value(c)) : shown(picture, value(c)));
        table.row(cells);
    };
    row(
        "KDSI", [](const RiskColumn& c) { return c.kdsi; }, "##,###.#", false);
    row(
        "Effort (mm)", [](const RiskColumn& c) { return c.effort; }, "#,###,###.#", false);
    row(
        "Schedule (months)", [](const RiskColumn& c) { return c.schedule; }, "#,###.#", false);
    row(
        "Total hours", [](const RiskColumn& c) { return c.totalHours; }, "#,###,###,###", false);
    row(
        "Total costs", [](const RiskColumn& c) { return c.totalCost; }, "#,###,###,###", true);
    std::string body = "<p class=\"note\">Standard deviation of the size " + shown("###.###", s.kdsiSigma) + " KDSI.";
    // Forced staff counts here too, unlike in the headline, since the sentence speaks of
    // constraints as a whole and not of the schedule alone.
    if (isSet(s.totalScheduleForced) || isSet(s.phaseScheduleForced) || isSet(s.phaseStaffForced))
        body +=
            " While a constraint is in force the schedules of this table scale the calculated schedule, as the "
            "risk display does.";
    body += "</p>\n" + table.markup();

    // Everything in this branch comes from one set of runs, so the table, the commitment sentence
    // and the histograms fit together. Without runs the section still explains how to get them.
    if (p.simulation) {
        const SimulationResult& r = *p.simulation;
        body += "<h3>Simulated: " + shown("###,###,###", double(r.runs)) + " runs</h3>\n";
        body +=
            "<p class=\"note\">Each run draws every module's size from its spread (new code from the beta "
            "distribution on its low, most probable and high sizes, adapted code from a normal distribution "
            "of 20 % spread) and makes the whole estimate again";
        // The sentence on the method was left open above, so that the constraint the runs were
        // made under can be added to it; the full stop follows after this choice. Unconstrained
        // runs add nothing. The count of short requests belongs to a forced total schedule alone.
        if (r.constraint == RunConstraint::TotalSchedule) {
            body += ", with the total schedule forced to " + shown(kSchedulePicture, r.forcedSchedule) +
                    " months and Required Schedule rated against each run's own calculated schedule";
            if (r.shortRequests > 0)
                body += " (in " + shown("###,###,###", double(r.shortRequests)) +
                        " runs that is under 75 % of the calculated schedule, which the console refuses)";
        } else if (r.constraint == RunConstraint::PhaseFigures) {
            body += ", keeping the forced phase figures of the session";
        }
        body += ".</p>\n";
        HtmlTable sim("simulation", "The estimate and the simulated runs");
        sim.columns({"", "#KDSI", "#Effort<br>(mm)", "#Schedule<br>(months)", "#Peak<br>staff", "#Cost"});
        // Filled by the number of the figure and not by its place in the list of descriptions. The
        // statistic rows below use the same number, so cells stay with their headings even if that
        // list is ordered differently. Computing the summaries once here spares doing it for every
        // row.
        std::array<FigureSummary, kSimFigureCount> sums;
        for (const SimFigureInfo& info : kSimFigureInfo) sums[static_cast<int>(info.figure)] = r.summary(info.figure);
        const RunFigures estimate = runFigures(s);
        // Writes one row: the function passed in is asked for the value of each figure by its
        // number, and the figure's own description decides the form. The headings above are
        // written by hand and must follow the order of those descriptions.
        auto statistic = [&](const std::string& label, const std::function<double(int)>& value) {
            std::vector<std::string> cells = {label};
            for (const SimFigureInfo& info : kSimFigureInfo)
                cells.push_back(shownFigure(info, value(static_cast<int>(info.figure))));
            sim.row(cells);
        };
        statistic("Estimate", [&](int f) { return estimate.values[f]; });
        statistic("Mean", [&](int f) { return sums[f].mean; });
        statistic("Std dev", [&](int f) { return sums[f].standardDeviation; });
        // The percentile values of a summary stand in the same order as the list of percentiles,
        // so one index serves for both the label and the value.
        for (std::size_t k = 0; k < kPercentiles.size(); ++k)
            statistic("P" + std::to_string(kPercentiles[k]), [&](int f) { return sums[f].percentile[k]; });
        body += sim.markup();
        body += "<p class=\"commitment\">";
        for (const std::string& line : commitmentLines(commitmentAt(r, estimate, 80), r)) body += html(line) + " ";
        body += "</p>\n";
        body += "<div class=\"trio\">\n";
        // Three of the figures get a histogram, to fill the three columns of the row; the spread
        // of size and peak staff is given in the table above.
        for (SimFigure f : {SimFigure::Effort, SimFigure::Schedule, SimFigure::Cost}) body += simulatedFigure(p, f);
        body += "</div>\n";
    } else {
        body +=
            "<p class=\"note\">Made with <code>--simulate N</code>, this section adds the spread of N simulated "
            "runs.</p>\n";
    }
    return section("risk", "Risk", body);
}

// Required total schedules from the shortest allowed to twice the
// calculated one, each as Constraints > Total schedule leaves it.
std::string tradeoffSection(const Page& p) {
    // Must come first: the table of schedules below is built around the calculated schedule, and a
    // session whose modules add up to no size has none.
    if (p.session.withoutSize())
        return section("tradeoff", "Schedule trade-off",
                       "<p class=\"note\">The code modules add up to no size: there is no schedule to trade.</p>\n");
    // The band needs fewer runs than the risk section's spread, and fewer
    // still over a long module list: all its rows draw about as many sizes
    // as kHtmlTradeoffDraws.
    SimulationSettings settings;
    // Without a simulation the settings stay untouched and are not passed on, and the table is
    // made without a band.
    if (p.simulation) {
        // A run costs more the more modules it draws, so the cost of one grows with their number:
        // 50 modules give 1,200. The floor of one module keeps the divisor above zero for a
        // session that counts none.
        const double perRun = 24.0 * std::max(1.0f, p.s.moduleCount);
        const long long affordable = std::max(100LL, static_cast<long long>(kHtmlTradeoffDraws / perRun));
        // The smallest of three limits: never more runs than the user asked for, never more than
        // the fixed ceiling, and no more than the module count allows. The last limit does not
        // fall below 100, so a request for 40 runs gives 40, but a very long module list still
        // gets up to 100.
        settings.runs = std::min({p.simulation->runs, kHtmlTradeoffRuns, affordable});
    }
    const TradeoffTable t = tradeoffTable(p.session, p.fileName, {}, 0, p.simulation ? &settings : nullptr);
    // The base of the difference column. It is taken from the calculated row of this table and not
    // from the session, whose own schedule may be forced and would then give another cost.
    const float calculatedCost = t.calculatedRow().figures().cost;
    std::vector<TradeoffPoint> points;
    HtmlTable table("tradeoff", "The estimate at each required total schedule");
    std::vector<std::string> headings = {"#Requested<br>(months)", "#Schedule<br>(months)", "SCED",  "#Effort<br>(mm)",
                                         "~#Average<br>staff",     "~#Peak<br>staff",       "#Cost", "#Difference"};
    // The P80 column exists when the table brought spreads. Every row below makes the same test,
    // so headings and cells stay equal in number with and without a simulation.
    if (!t.spreads.empty()) headings.push_back("#P80<br>cost");
    table.columns(headings);
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const TradeoffRow& row = t.rows[i];
        const std::string requested = shown("#,###.##", row.requestedMonths);
        // Starts with a cost of 0 and a P80 of -1, the mark for no band. An infeasible point goes
        // to the chart in this state, so that it still takes its place on the axis of months.
        TradeoffPoint point{row.requestedMonths, row.feasible(), row.calculated, 0, -1, ""};
        // Infeasible rows leave the loop here, before any figures are asked for. Their cells are
        // filled up with empty strings to the eight columns, or nine with the P80, so that the
        // lines of the table run through to the edge.
        if (!row.feasible()) {
            std::vector<std::string> cells = {requested, "not feasible", "", "", "", "", "", ""};
            if (!t.spreads.empty()) cells.push_back("");
            table.row(cells);
            points.push_back(point);
            continue;
        }
        const ScheduleFigures f = row.figures();
        // Widened to double before subtracting, so the subtraction itself adds no single-precision
        // rounding. A schedule costing 1,200,000 against a calculated 1,000,000 gives 200,000,
        // shown below as "+$200,000"; a cheaper one shows its own minus sign.
        const double difference = double(f.cost) - calculatedCost;
        point.cost = f.cost;
        point.tip = requested + " months: " + dollars(kCostPicture, f.cost) + ", " + shown(kPhasePicture, f.effort) +
                    " mm, " + ratingCodeOf(row.state, f.scedRating) + " schedule";
        // Eight cells in the order of the headings. The calculated row is picked out twice, by a
        // bold month figure and by the word "calculated" in place of a difference that would be
        // zero.
        std::vector<std::string> cells = {
            row.calculated ? "<strong>" + requested + "</strong>" : requested,
            shown(kSchedulePicture, f.schedule),
            html(ratingCodeOf(row.state, f.scedRating)),
            shown(kPhasePicture, f.effort),
            shown(kStaffPicture, f.averageStaff),
            shown(kStaffPicture, f.peakStaff),
            dollars(kCostPicture, f.cost),
            row.calculated ? "calculated" : (difference > 0 ? "+" : "") + dollars(kCostPicture, difference)};
        // The spreads run parallel to the rows, and the entry is followed without a test. This
        // works because infeasible rows have already left the loop; a feasible row is expected to
        // have its spread whenever the list is not empty.
        if (!t.spreads.empty()) {
            point.p80 = t.spreads[i]->costP80;
            point.tip += "; P80 " + dollars(kCostPicture, point.p80);
            cells.push_back(dollars(kCostPicture, point.p80));
        }
        table.row(cells);
        points.push_back(point);
    }
    // The calculated state and not the session's, so the marked schedule and the shaded limit hold
    // even when the session has a constraint of its own. The cost of a man-month ties the two axes
    // together: at 160 hours and $50 an hour it is $8,000, so $800,000 on the left stands level
    // with 100 man-months on the right.
    const SessionState& c = t.calculated;
    const double costPerManMonth = double(c.hoursPerManMonth) * c.dollarsPerManHour;
    std::string caption =
        "Cost (left) and effort (right) of each requested total schedule; the calculated "
        "schedule of " +
        shown(kSchedulePicture, c.phaseScheduleSum) +
        " months marked. Up to 75 % of it the console refuses the request (shaded).";
    // The band is explained when there is one. The number of runs is the one used for this table,
    // which can be smaller than the number in the risk section.
    if (!t.spreads.empty())
        caption += " The band rises to the P80 cost of " + shown("###,###,###", double(t.runs)) +
                   " simulated runs at each schedule.";
    std::string body =
        "<p class=\"note\">Each row is the estimate that Constraints &gt; Total schedule gives for "
        "that entry: Required Schedule rated against the calculated schedule, then the phases "
        "searched that add up to it.";
    if (isSet(p.s.totalScheduleForced) || isSet(p.s.phaseScheduleForced) || isSet(p.s.phaseStaffForced))
        body += " The session's own constraint is set aside.";
    // The table is as wide as the page: it stands below its chart.
    body += "</p>\n" +
            figure("tradeoff",
                   tradeoffChart(points, shortestSchedule(c.phaseScheduleSum), costPerManMonth,
                                 "Cost and effort against the total schedule required"),
                   caption) +
            table.markup();
    return section("tradeoff", "Schedule trade-off", body);
}

// Ranks the nineteen multipliers by how far they pull the effort from its neutral value, and lists
// them in that one order in both the chart and the table.
std::string driversSection(const Page& p) {
    const SessionState& s = p.s;
    std::vector<int> order(19);
    // Numbers the factors from 1 to 19, the numbering that the state's accessors take. Sorting
    // these numbers instead of the values keeps name, rating and multiplier together.
    std::iota(order.begin(), order.end(), 1);
    // The distance counts, not the direction: 0.70 lies 0.30 from 1 and comes before 1.15, which
    // lies 0.15 from it. The sort is stable, so equal distances, above all the many factors left
    // at 1.00, keep the order of their numbers and the page does not vary from run to run.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return std::fabs(s.factorValue(a) - 1.0f) > std::fabs(s.factorValue(b) - 1.0f);
    });
    std::vector<TornadoBar> bars;
    HtmlTable table("drivers", "The factor multipliers in force, furthest from 1.00 first");
    table.columns({"Factor", "Rating", "#Multiplier"});
    for (int i : order) {
        // Converted from code page 437 but not yet escaped: the chart takes the plain text, and
        // the table cell escapes it itself.
        const std::string name = utf8FromCp437(s.factorName(i));
        bars.push_back({name, s.factorValue(i), picturedNumber("#.##", s.factorValue(i))});
        table.row({html(name), html(factorRatingText(s, i)), picturedNumber("#.##", s.factorValue(i))});
    }
    // The modifier in the foot comes from the state and is not multiplied up from the rounded
    // figures above it, so a product of the printed multipliers can differ slightly.
    table.row({"Environmental modifier", "", trimmed(picturedNumber("###.###", s.eaf))}, true);
    std::string body = pair(figure("drivers", tornadoChart(bars, "Factor multipliers about 1.00"),
                                   "Left of the line a factor lowers the effort, right of it raises it."),
                            table.markup());
    return section("drivers", "What drives the estimate", body);
}

std::string maintenanceSection(const Page& p) {
    const SessionState& s = p.s;
    const MaintenanceFigures& m = p.figures.maintenance;
    std::vector<Column> columns;
    HtmlTable table("maintenance", "Maintenance over fifteen years, as the maintenance report shows it");
    table.columns({"#Year", "#Effort (mm)", "#FSP", "#Inflation", "#Rate", "#Cost"});
    // The fifteen years are fixed and count from 1 in every accessor used here. Chart and table
    // read the same yearly cost, so a column and its row agree.
    for (int y = 1; y <= 15; ++y) {
        columns.push_back({std::to_string(y), m.yearCost(y),
                           "Year " + std::to_string(y) + ": " + dollars("##,###,###,###", m.yearCost(y))});
        table.row({std::to_string(y), shown("###,###,###.#", m.yearEffort(y)), shown("###,###.#", m.yearStaff(y)),
                   shown("##.#%", s.inflationPercent(y)), dollars("###.##", m.yearRate(y)),
                   dollars("##,###,###,###", m.yearCost(y))});
    }
    // The total is taken as derived and not added up from the rows. The cells between stay empty
    // because rates, staff and inflation of different years have no meaningful sum.
    table.row({"Total", "", "", "", "", dollars("###,###,###,###", m.totalMaintenanceCost)}, true);
    std::string body =
        "<p class=\"note\">Annual change traffic " + shown("##.#", s.annualChangeTraffic) + " %; total cost " +
        dollars("###,###,###,###", m.totalMaintenanceCost) + ".</p>\n" +
        pair(figure("maintenance", columnChart(columns, plainTicks(true), "maint", "Maintenance cost by year"),
                    "Cost of each year of maintenance."),
             table.markup());
    return section("maintenance", "Maintenance", body);
}

// Sorts the module records into two tables in one pass, up to a limit on the rows, while still
// counting all of them. It needs a Page that is not const, like the phase section, although it
// changes no field of it.
std::string modulesSection(Page& p) {
    HtmlTable fresh("new-modules", "New code (DSI)");
    fresh.columns({"#Index", "Name", "#Low", "#Most probable", "#High", "#Expected"});
    HtmlTable adapted("adapted-modules", "Adapted code (DSI, percentages to redo)");
    adapted.columns({"#Index", "Name", "#ADSI", "#DM %", "#CM %", "#IM %", "#Equivalent"});
    // The two kind counters cover every module of the two kinds, listed or not; shownRows and left
    // split that same total. With a limit of 500 and 620 modules, 500 are listed and 120 are left.
    long long shownRows = 0, left = 0, newCount = 0, adaptedCount = 0;
    auto number = [](float v) { return trimmed(plainNumber(v)); };
    p.session.forEachModule([&](long long record, const CodeModule& m) {
        // Records of any other kind are skipped before they are counted, so they neither appear in
        // the sentence below nor use up rows.
        if (m.kind != 1 && m.kind != 2) return;
        (m.kind == 1 ? newCount : adaptedCount)++;
        // One limit for both tables together, in the order of the records. If the first records
        // are all new code and reach the limit, the adapted table stays empty although its count
        // does not. The walk goes on past the limit because the counts need every record.
        if (shownRows >= kHtmlModuleRows) {
            ++left;
            return;
        }
        ++shownRows;
        const std::string name = "<span class=\"name\">" + programText(trimmed(m.name)) + "</span>";
        // The meaning of the four values depends on the kind. New code stores its expected size as
        // the fourth value and prints it directly; adapted code has a percentage there, so its
        // equivalent size is worked out from all four.
        if (m.kind == 1) {
            fresh.row({std::to_string(record), name, number(m.value1), number(m.value2), number(m.value3),
                       shown("##,###,###", m.value4)});
        } else {
            adapted.row({std::to_string(record), name, number(m.value1), number(m.value2), number(m.value3),
                         number(m.value4),
                         shown("##,###,###", adaptedEquivalentSize(m.value1, m.value2, m.value3, m.value4))});
        }
    });
    std::string body = "<p class=\"note\">" + shown("###,###,###", double(newCount)) + " new-code and " +
                       shown("###,###,###", double(adaptedCount)) + " adapted modules.";
    // Appears when rows were left out. The limit is then also the number of rows listed, which is
    // why the constant can be printed as it stands.
    if (left > 0)
        body += " The first " + shown("###,###", double(kHtmlModuleRows)) + " are listed; " +
                shown("###,###,###", double(left)) + " more are in <code>zanto export</code>.";
    body += "</p>\n<div class=\"pair\">\n" + fresh.markup() + adapted.markup() + "</div>\n";
    return section("modules", "Code modules", body);
}

// A table without a chart. The pages come from the derived figures, and the last column tells
// apart a count that applies to each document of its kind from one for the whole.
std::string documentsSection(const Page& p) {
    HtmlTable table("documents", "Initial page estimates for DOD-STD-2167A/2168");
    table.columns({"Document", "#Pages", "Each"});
    for (const DocumentPages& d : p.figures.documentPages)
        table.row({html(d.document), trimmed(plainNumber(d.pages)), d.each ? "each" : ""});
    std::string body = table.markup() +
                       "<p class=\"note\">VDD pages approximately 10 per formal media release. S/W development "
                       "folder pages not included here. Page counts are approximate for each document.</p>\n";
    return section("documents", "Document page estimates", body);
}

}  // namespace

std::string htmlPage(CliSession& session, const std::string& fileName, Clock& clock,
                     const SimulationResult* simulation) {
    // The values must follow the order of the fields in Page. The figures are derived here once,
    // from the session as it stands, so all inputs have to be applied before this function is
    // called.
    Page p{session, session.state(), deriveFigures(session.state()), fileName, clock, simulation};
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta name=\"color-scheme\" content=\"light dark\">\n<title>ZANTO estimate: " +
        sessionTitle(p) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
    // The headline closes its own header element, and the main part begins after it. The calls
    // below fix the order of the sections on the page; none of them uses the text of another, but
    // they share the Page. The trade-off and module sections also work on the session itself, and
    // a failure there leaves by exception without a page.
    page += headline(p);
    page += "<main>\n";
    page += staffingSection(p);
    page += planSection(p);
    page += phaseSection(p);
    page += activitySection(p);
    page += riskSection(p);
    page += tradeoffSection(p);
    page += driversSection(p);
    page += maintenanceSection(p);
    page += modulesSection(p);
    page += documentsSection(p);
    page += "</main>\n<footer><p>Made by ZANTO from " + html(fileName) +
            ". Numbers are rounded as the printed "
            "reports round them.</p></footer>\n</body>\n</html>\n";
    return page;
}

int htmlReportCommand(const Arguments& arguments, std::ostream& out, std::ostream& err, Clock& clock) {
    // A working copy, because the options shared with other commands are taken out of the list
    // first. The loop below then sees what remains and can refuse any option it does not know.
    Arguments args = arguments;
    const std::vector<std::string> factors = takeFactorsOptions(args);
    if (factors.size() > 1) throw UsageError{"expects one factors file"};
    const EstimateInputs inputs = takeEstimateInputs(args, FactorsOption::LeaveIt);
    std::string output;
    long long runs = 0;
    std::vector<std::string> files;
    // Options and the file name may come in any order. An option given twice keeps its last value.
    // File names are collected and counted afterwards, so that too many and too few meet the same
    // message.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-o" || a == "--output") {
            if (i + 1 >= args.size()) throw UsageError{"'" + a + "' needs a file name"};
            // Steps over the value, so it is not read again as a file name or an option. This also
            // lets "-" through as a value here.
            output = args[++i];
        } else if (a.rfind("--output=", 0) == 0) {
            // Cuts off the nine characters of "--output=". Nothing after the equals sign leaves
            // the name empty, which means standard output.
            output = a.substr(9);
        } else if (a == "--simulate") {
            if (i + 1 >= args.size()) throw UsageError{"'" + a + "' needs a number of runs"};
            // The option's text is a reference to the earlier element, so it still names the
            // option in a message although the index has moved on to the value.
            runs = runsOption(a, args[++i]);
        } else if (a.rfind("--simulate=", 0) == 0) {
            runs = runsOption("--simulate", a.substr(11));
        } else if (isOption(a)) {
            throw UsageError{"unknown option '" + a + "'"};
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 1) throw UsageError{"expects a report kind and a session file"};
    // A dash and no option at all mean the same, and from here on an empty name alone stands for
    // standard output.
    if (output == "-") output.clear();

    CliSession session;
    // The order matters: factor settings are taken before the session is loaded, and the inputs of
    // the command line are applied to the loaded session, so that they act on its values and not
    // on those of an empty one.
    for (const std::string& file : factors) session.takeFactorSettings(file);
    session.loadSession(files[0]);
    applyEstimateInputs(session, inputs);
    if (session.withoutSize() && runs == 0) noteWithoutSize(err, files[0]);
    // Stays null without runs, which is what the page's sections test for. The runs are made after
    // the inputs were applied, so they spread the same estimate that the page shows.
    std::unique_ptr<SimulationResult> simulation;
    if (runs > 0) {
        SimulationSettings settings;
        settings.runs = runs;
        simulation = std::make_unique<SimulationResult>(simulateSession(session, files[0], settings));
    }
    std::string page;
    // The page is built complete in memory before any output is touched. If a section fails, the
    // user gets an error and neither half a page nor a damaged earlier report.
    try {
        // The page shows the last part of the path alone, so "work/alpha.ses" appears as
        // "alpha.ses" and the folders of the user's machine stay out of a report that is passed
        // on.
        page = htmlPage(session, std::filesystem::path(files[0]).filename().string(), clock, simulation.get());
    } catch (const RuntimeFailure& failure) {
        throw CommandFailed{"temporary work file: " + errorText(failure.code)};
    }

    if (output.empty()) {
        out << page;
        // A stream can hold text back, so a full disk or a closed pipe may show up no earlier than
        // at the flush. Testing before it could report success for a page that was not written.
        out.flush();
        if (!out) throw CommandFailed{"cannot write the output"};
        return 0;
    }
    replaceFileWith(output, page);
    return 0;
}

}  // namespace zanto::cli
