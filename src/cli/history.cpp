// The CSV history of zanto calibrate: a header line naming the columns, then
// one row per completed project. Blank lines and lines that begin with "#"
// are left out.
#include "cli/history.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string_view>

#include "cli/cli_session.h"
#include "cli/input_file.h"
#include "core/code_module.h"
#include "core/numbers.h"
#include "core/session_state.h"
#include "model/estimate.h"
#include "store/file_layouts.h"
#include "store/line_format.h"

namespace zanto::cli {

// The position is the factor number less one: columnsOf looks the names up in this order and
// multiplierOf takes entry factor - 1. A name moved here would pair its column with the
// multipliers of another factor.
const char* const kFactorColumns[19] = {"acap", "pcap", "aexp", "vexp", "lexp", "time", "stor", "virt", "turn", "rvol",
                                        "rely", "data", "cplx", "ruse", "modp", "tool", "secu", "rsrv", "sced"};

namespace {

// A reason about one line of the history.
struct LineError {
    // Holds no line number. readHistory keeps the count and puts "line N: " in front when it
    // catches the error.
    std::string reason;
};

// The cast to unsigned char is needed because tolower is undefined for a negative char, which any
// byte above 127 may be.
std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Returns a view into the caller's text, so it copies nothing and lives no longer than that text.
// The carriage return goes at the end only: readHistory splits at the newline, which leaves one on
// each line of a CRLF file.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The cells of one line: commas separate them; a cell in double quotes may
// hold commas, and "" stands for one quote inside it.
std::vector<std::string> cellsOf(std::string_view line) {
    // Each pass of the outer loop reads one cell and leaves i on the comma after it, or at npos
    // after the last. The line a, "x,""y""" gives the cells a and x,"y". A comma at the end of the
    // line gives one more, empty cell.
    std::vector<std::string> cells;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::string cell;
        if (i < line.size() && line[i] == '"') {
            ++i;
            for (;;) {
                // readHistory has already cut the text into lines, so a quoted cell that runs over
                // a line break ends here too.
                if (i >= line.size()) throw LineError{"a quoted cell has no closing quote"};
                if (line[i] == '"') {
                    // The doubled quote has to be looked for before the quote is taken as the
                    // closing one, or "" would end the cell early.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        cell += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell += line[i++];
            }
            std::size_t end = line.find(',', i);
            // Blanks may stand between the closing quote and the comma, as may the carriage return
            // at the end of a line. Blanks inside the quotes stay part of the cell.
            if (!trimmed(line.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i)).empty())
                throw LineError{"text after the closing quote of a cell"};
            i = end;
        } else {
            std::size_t end = line.find(',', i);
            cell =
                std::string(trimmed(line.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i)));
            i = end;
        }
        cells.push_back(std::move(cell));
        if (i == std::string_view::npos) return cells;
        ++i;  // the comma
    }
}

// A plain decimal number: an optional sign, digits with at most one point
// (at least one digit), an optional exponent.
std::optional<double> numberOf(std::string_view text) {
    // The form is checked by hand first because from_chars alone would also take "inf" and "nan",
    // and would stop quietly before trailing text such as the unit in "12 k". Digits on both sides
    // of the point go into one count, so ".5" and "5." both pass.
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    }
    // Refuses an empty text, a sign alone and a point alone. From here on the text has at least
    // one character, which front() below relies on.
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++exponent;
        if (exponent == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    // from_chars accepts a minus sign but not a plus.
    if (text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for a double, such as 1e999, comes back with an error code and counts as
    // no number.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string quotedText(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A number above zero: size, effort, months, a multiplier.
double positiveNumber(const std::string& column, const std::string& cell) {
    std::optional<double> value = numberOf(cell);
    if (!value) throw LineError{column + " " + quotedText(cell) + " is not a number"};
    if (!(*value > 0)) throw LineError{column + " " + cell + " is not above zero"};
    return *value;
}

// Case is ignored, so "Ada" and "SD" are found as well. The results are the numbers takeSession
// reads from a session as its rating 20, so both kinds of row store the mode alike.
int modeOf(const std::string& cell) {
    const std::string m = lowerCase(cell);
    if (m == "ada") return 1;
    if (m == "organic" || m == "or") return 2;
    if (m == "semidetached" || m == "sd") return 3;
    if (m == "embedded" || m == "eb") return 4;
    throw LineError{"unknown mode " + quotedText(cell) +
                    " (ada, organic, semidetached or embedded, or Ada, OR, SD, EB)"};
}

// Rating index of a code; 0 for none.
int ratingOf(const std::string& cell) {
    // No code has the index 0, which lets multiplierOf use the result directly as its condition.
    const std::string r = lowerCase(cell);
    if (r == "vl") return 1;
    if (r == "l" || r == "lo") return 2;
    if (r == "n" || r == "nm") return 3;
    if (r == "h" || r == "hi") return 4;
    if (r == "vh") return 5;
    if (r == "xh") return 6;
    if (r == "xx") return 7;
    return 0;
}

// The multiplier of a factor cell: a rating code, a number, or empty for
// the rating a new session starts with.
double multiplierOf(const SessionState& defaults, int factor, const std::string& cell) {
    const char* const column = kFactorColumns[factor - 1];
    // A factor whose column the header lacks comes here as an empty cell too, and so gets the
    // default rating.
    if (cell.empty()) return defaults.developmentMultiplier(factor, defaults.factorRating(factor));
    if (int rating = ratingOf(cell)) return defaults.developmentMultiplier(factor, rating);
    // The first character only picks the message: "1.x" is reported as not a number, "high" as an
    // unknown rating code.
    const char first = cell.front();
    if (std::isdigit(static_cast<unsigned char>(first)) || first == '.' || first == '+' || first == '-')
        return positiveNumber(column, cell);
    throw LineError{std::string(column) + ": unknown rating code " + quotedText(cell) + " (vl, l, n, h, vh, xh, xx)"};
}

// Mode, size and multipliers of a session file, as its estimate takes them.
void takeSession(const std::filesystem::path& file, const std::string& named, const SessionState& defaults,
                 CompletedProject& project) {
    // A copy, since all rows share the defaults: a session read into them would change the
    // multipliers of the rows after it.
    SessionState staged = defaults;
    SizeSums sums;
    FileCheck check;
    try {
        InputFile input(file.string(), kSessionInput);
        ItemReader in(input.fill());
        check = readSessionFile(in, staged, [&](long long, const CodeModule& m) {
            sums.add(ModuleSizes{m.kind, m.value1, m.value2, m.value3, m.value4});
        });
    } catch (const FileRefused& refused) {
        // Turned into a LineError so that the message names the history and the line that asked
        // for the session, not the session file alone.
        throw LineError{"session " + named + ": " + refused.reason};
    }
    if (check == FileCheck::OtherVersion)
        throw LineError{"session " + named + ": not a data file of ZANTO " + defaults.versionText.substr(0, 11)};
    if (check == FileCheck::Damaged) throw LineError{"session " + named + ": damaged: " + check.reason()};
    if (check == FileCheck::UnusableModule) throw LineError{"session " + named + ": refused: " + check.reason()};
    // As the estimate stores them: single values.
    const float kdsi = static_cast<float>(sums.size / 1000);
    // Written as a negated comparison so that a size that is not a number is refused along with
    // zero and below.
    if (!(kdsi > 0)) throw LineError{"session " + named + ": its code modules add up to no size"};
    // Works on the ratings just read, so it must come after readSessionFile and before staged.eaf
    // is looked at.
    computeEaf(staged);
    if (!(staged.eaf > 0)) throw LineError{"session " + named + ": its factor multipliers are not above zero"};
    if (!std::isfinite(staged.eaf)) throw LineError{"session " + named + ": its factor multipliers overflow"};
    project.mode = static_cast<int>(roundHalfEven(staged.factorRating(20)));
    project.kdsi = kdsi;
    project.eaf = staged.eaf;
}

// Half a unit of the last digit a number is written with: 0.05 for "12.5",
// 5 for "1.25E3".
double halfUnitOf(std::string_view text) {
    // For "1.25E3" there are 2 decimals and the exponent is 3, so the result is 0.5 * 10^(3 - 2) =
    // 5. "40" has neither point nor exponent and gives 0.5. The text must have passed numberOf, as
    // nothing is checked here.
    int decimals = 0;
    long exponent = 0;
    const std::size_t point = text.find('.');
    const std::size_t e = text.find_first_of("eE");
    if (point != std::string_view::npos)
        decimals = static_cast<int>((e == std::string_view::npos ? text.size() : e) - point - 1);
    if (e != std::string_view::npos) exponent = std::strtol(std::string(text.substr(e + 1)).c_str(), nullptr, 10);
    return 0.5 * std::pow(10.0, static_cast<double>(exponent - decimals));
}

// The shortest decimal that reads back as the double.
std::string shortest(double value) {
    // to_chars without a precision writes the shortest form that reads back exactly, and 32
    // characters hold any double in it.
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, ec == std::errc() ? end : text);
}

// Two sizes of a row agree when they differ by no more than 5 percent of
// the larger, or than the rounding of the digits either is written with.
bool sizesAgree(double kdsi1, double halfUnit1, double kdsi2, double halfUnit2) {
    // 12.5 and 12 differ by 0.5, within 5 percent of 12.5 (0.625), and agree. With kloc "1" and
    // sloc "1400" the difference of 0.4 is above 0.07, but within the rounding allowance of 0.5 +
    // 0.0005, so they agree as well.
    return std::fabs(kdsi1 - kdsi2) <= std::max({0.05 * std::max(kdsi1, kdsi2), halfUnit1 + halfUnit2});
}

// A size column: where it stands, and what its figures are divided by for KDSI.
struct SizeColumn {
    int at = -1;
    double scale = 1;  // 1000 for lines
};

// Where each column of the history stands; -1 for none.
struct Columns {
    int label = -1;
    int mode = -1;
    std::vector<SizeColumn> sizes;  // in the order of the names, thousands first
    int effort = -1;
    int months = -1;
    int eaf = -1;
    int session = -1;
    int factor[19] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<std::string> names;  // as lower-case texts
};

Columns columnsOf(const std::vector<std::string>& header) {
    Columns c;
    for (const std::string& cell : header) c.names.push_back(lowerCase(cell));
    bool anyKnown = false;
    // The first of the names present, in this order.
    auto find = [&](std::initializer_list<const char*> names) {
        for (const char* name : names) {
            // The whole header is searched even after a match, to catch a name that stands twice.
            // Two different names of one list are no error: with both effort and actual present,
            // effort is taken and actual is left alone.
            int at = -1;
            for (std::size_t k = 0; k < c.names.size(); ++k) {
                if (c.names[k] != name) continue;
                if (at >= 0) throw LineError{std::string("two columns named ") + name};
                at = static_cast<int>(k);
            }
            if (at >= 0) {
                anyKnown = true;
                return at;
            }
        }
        return -1;
    };
    c.label = find({"project", "num", "name"});
    c.mode = find({"mode", "dev_mode"});
    // One call of find for each name, so that every size column is kept and projectOf can compare
    // them. The order of the two loops decides which size a project gets.
    for (const char* name : {"kdsi", "loc", "kloc", "ksloc"})
        if (int at = find({name}); at >= 0) c.sizes.push_back({at, 1});
    for (const char* name : {"sloc", "dsi"})
        if (int at = find({name}); at >= 0) c.sizes.push_back({at, 1000});
    c.effort = find({"effort", "actual", "act_effort"});
    c.months = find({"months", "schedule"});
    c.eaf = find({"eaf"});
    c.session = find({"session"});
    for (int f = 0; f < 19; ++f) c.factor[f] = find({kFactorColumns[f]});

    // Checked before the missing columns, so that a file that starts straight with its figures is
    // told about the header and not about an effort column.
    if (!anyKnown) throw LineError{"no header line: it names none of the columns (mode, kdsi, effort, ...)"};
    if (c.effort < 0) throw LineError{"the header has no effort column (effort, actual or act_effort)"};
    // A session file brings mode and size with it, so with a session column the header may lack
    // both. projectOf then checks again for each row that names no session.
    if (c.session < 0) {
        if (c.mode < 0) throw LineError{"the header has no mode column (mode or dev_mode), and no session column"};
        if (c.sizes.empty())
            throw LineError{
                "the header has no size column (kdsi, loc, kloc, ksloc, sloc or dsi), and no session column"};
    }
    return c;
}

HistoryProject projectOf(const std::vector<std::string>& cells, const Columns& c, long long line,
                         const std::filesystem::path& folder, const SessionState& defaults) {
    // A row may have fewer cells than the header, and those missing count as empty. More cells are
    // refused: an unquoted 1,200 splits in two and would shift all the figures after it.
    if (cells.size() > c.names.size())
        throw LineError{std::to_string(cells.size()) + " cells, but the header names " +
                        std::to_string(c.names.size()) + " columns"};
    // The lambda returns a reference, so the empty text for a missing cell needs an object that
    // outlives the call.
    static const std::string none;
    auto cell = [&](int column) -> const std::string& {
        return column >= 0 && column < static_cast<int>(cells.size()) ? cells[column] : none;
    };
    // Does not check for -1, unlike cell. Call it only for a column that was found, which a cell
    // with text in it proves.
    auto name = [&](int column) -> const std::string& { return c.names[column]; };

    HistoryProject h;
    h.line = line;
    h.label = cell(c.label);
    if (h.label.empty()) h.label = "line " + std::to_string(line);
    CompletedProject& p = h.project;

    const std::string& session = cell(c.session);
    // A row with a session takes mode, size and multipliers from that file, and its own cells for
    // these are not read. Effort and months still come from the row.
    if (!session.empty()) {
        std::filesystem::path file(session);
        // Relative to the folder of the history, not the working directory, so a history and its
        // sessions can be moved together.
        if (file.is_relative()) file = folder / file;
        takeSession(file, session, defaults, p);
    } else {
        if (c.mode < 0) throw LineError{"no session file, and the header has no mode column"};
        if (c.sizes.empty()) throw LineError{"no session file, and the header has no size column"};
        const std::string& mode = cell(c.mode);
        if (mode.empty()) throw LineError{"no mode"};
        p.mode = modeOf(mode);
        // The first size given; any other must agree with it.
        const SizeColumn* taken = nullptr;
        // Empty size cells are passed over, so with kdsi blank and loc 12 the project has the size
        // of loc. Each further size is compared with the one taken, not with its neighbour.
        for (const SizeColumn& size : c.sizes) {
            const std::string& text = cell(size.at);
            if (text.empty()) continue;
            const double kdsi = positiveNumber(name(size.at), text) / size.scale;
            if (!taken) {
                taken = &size;
                p.kdsi = kdsi;
                continue;
            }
            const std::string& first = cell(taken->at);
            // Only the first conflict of a row is kept. The half units are divided by the scale
            // like the sizes themselves, so that both sides of the comparison are in KDSI.
            if (!h.sizeConflict.empty() ||
                sizesAgree(p.kdsi, halfUnitOf(first) / taken->scale, kdsi, halfUnitOf(text) / size.scale))
                continue;
            // Both sizes are above zero here, so the division is defined. The figure 12500 under
            // both kdsi and sloc gives 12500 against 12.5, a ratio of 1000, and the message then
            // asks about lines and thousands.
            const double ratio = std::max(p.kdsi, kdsi) / std::min(p.kdsi, kdsi);
            h.sizeConflict = name(taken->at) + " " + first + " and " + name(size.at) + " " + text + " disagree, " +
                             shortest(p.kdsi) + " against " + shortest(kdsi) + " KDSI" +
                             (ratio > 500 && ratio < 2000 ? ": one in lines, the other in thousands?" : "") +
                             " (--force takes " + name(taken->at) + ")";
        }
        if (!taken) {
            std::string names;
            for (const SizeColumn& size : c.sizes) names += (names.empty() ? "" : " or ") + name(size.at);
            throw LineError{"no size (" + names + ")"};
        }
        const std::string& eaf = cell(c.eaf);
        // An EAF given outright is used as it stands, and the factor cells of the row are not
        // read.
        if (!eaf.empty()) {
            p.eaf = positiveNumber(name(c.eaf), eaf);
        } else {
            // In factor order, as the estimate multiplies them.
            double product = 1;
            for (int f = 1; f <= 19; ++f) product *= multiplierOf(defaults, f, cell(c.factor[f - 1]));
            p.eaf = product;
        }
    }

    const std::string& effort = cell(c.effort);
    if (effort.empty()) throw LineError{"no effort (" + name(c.effort) + ")"};
    p.effort = positiveNumber(name(c.effort), effort);
    const std::string& months = cell(c.months);
    // Months are optional: an empty cell or a missing column leaves the field as CompletedProject
    // starts it.
    if (!months.empty()) p.months = positiveNumber(name(c.months), months);
    return h;
}

// Finds rows such as ",,," that are not blank as text but hold only empty cells.
bool blankRow(const std::vector<std::string>& cells) {
    for (const std::string& c : cells)
        if (!c.empty()) return false;
    return true;
}

}  // namespace

// The first line that is neither blank nor a comment is the header, and each later one a project.
// One bad row refuses the whole file, so a caller never gets part of a history.
std::vector<HistoryProject> readHistory(const std::string& path, const SessionState& defaults) {
    const std::string bytes = InputFile(path, kHistoryInput).readAll();
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();

    std::string_view rest(bytes);
    // Left in place, the mark would become part of the first column name, and that column would
    // not be found.
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);  // a byte-order mark of a spreadsheet's export
    long long line = 0;
    std::optional<Columns> columns;
    std::vector<HistoryProject> projects;
    try {
        while (!rest.empty()) {
            // Counts blank and comment lines too, so that the number in a message is the one an
            // editor shows. It goes up before the line is parsed, so the handler below has the
            // number of the failing line.
            ++line;
            std::size_t end = rest.find('\n');
            std::string_view text = rest.substr(0, end);
            // The last line may lack its newline; the rest is then used up whole, which ends the
            // loop.
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            // Blank lines, and comments such as a note of where the figures come from.
            if (trimmed(text).empty() || trimmed(text).front() == '#') continue;
            std::vector<std::string> cells = cellsOf(text);
            if (!columns) {
                columns = columnsOf(cells);
                continue;
            }
            // Tested only after the header: a first row of nothing but commas goes to columnsOf,
            // which refuses it.
            if (blankRow(cells)) continue;
            projects.push_back(projectOf(cells, *columns, line, folder, defaults));
        }
    } catch (const LineError& e) {
        throw FileRefused{path, "line " + std::to_string(line) + ": " + e.reason};
    }
    // Also reached when the file holds only blank lines and comments.
    if (!columns) throw FileRefused{path, "line 1: no header line (the file is empty)"};
    if (projects.empty()) throw FileRefused{path, "line " + std::to_string(line) + ": no projects after the header"};
    return projects;
}

}  // namespace zanto::cli
