// zanto calibrate HISTORY.csv: the coefficients of the development modes
// fitted to completed projects (one shop factor for all, or per mode), the
// accuracy before and after, the projects far off the fit, and on request a
// coefficient file (.RCF) with the fitted set. A history whose fit cannot be
// right is refused before anything is written.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/history.h"
#include "cli/input_file.h"
#include "core/errors.h"
#include "core/session_state.h"
#include "model/FILLARRA.h"
#include "model/calibration.h"
#include "store/file_layouts.h"
#include "store/line_format.h"

namespace zanto::cli {

namespace {

using Json = nlohmann::ordered_json;

// Width of the title field of the coefficient editor.
constexpr std::size_t kTitleWidth = 25;

// Both tables are indexed by the mode number less one: modes count from 1 to 4 here, so mode 2 is
// entry 1, Organic. The capitalised names go into the text report and the refusals, the lower-case
// words into the JSON.
const char* const kModeNames[4] = {"Ada", "Organic", "Semidetached", "Embedded"};
const char* const kModeWords[4] = {"ada", "organic", "semidetached", "embedded"};

// Estimates further from the starting ones than this factor, either way,
// come from a history whose sizes or efforts are not in the units asked for.
constexpr double kLikelyScale = 10;

// The command line once parsed by optionsOf(). An empty `base` means the built-in coefficients,
// and an empty `output` means that no coefficient file is written.
struct Options {
    std::string history;
    FitKind fit = FitKind::Pooled;
    // With 4, a project counts as an outlier when its actual effort is over 4 times, or under a
    // quarter of, the estimate after the fit.
    double outlierRatio = 4;
    bool force = false;
    std::string base;
    std::string output;
    std::string title;  // code page 437
    // Tells an empty --title, which is refused, from no --title at all, for which
    // calibrateCommand() uses defaultTitle().
    bool titleGiven = false;
    bool json = false;
};

// Takes the value of the option at `i` from either spelling. "--fit=ab" gives "ab" and leaves `i`
// alone; "--fit ab" moves `i` on to the value, so that the caller's loop does not read "ab" again
// as a history file. The next argument is taken whatever it looks like, even with a leading dash.
std::string valueOf(const Arguments& args, std::size_t& i, const std::string& option) {
    const std::string& a = args[i];
    // The size test comes first so that "--fit" itself is not compared as an "=" form. "--fit="
    // passes it and gives an empty value, which the caller has to judge.
    if (a.size() > option.size() && a.compare(0, option.size() + 1, option + "=") == 0)
        return a.substr(option.size() + 1);
    if (i + 1 >= args.size()) throw UsageError{"'" + option + "' needs a value"};
    return args[++i];
}

// Matches the whole name or the name followed by "=", so "--fitting" is not taken for --fit and
// ends as an unknown option. With position 0, rfind tests the prefix alone and does not search the
// rest.
bool isOptionNamed(const std::string& arg, const std::string& option) {
    return arg == option || arg.rfind(option + "=", 0) == 0;
}

// Reads the arguments from left to right, a repeated option replacing its earlier value. What
// depends on the complete line, one history file and a usable title, is checked after the loop.
// Any mistake leaves as a UsageError before a file is opened.
Options optionsOf(const Arguments& args) {
    Options o;
    std::vector<std::string> inputs;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (isOptionNamed(a, "--fit")) {
            std::string fit = valueOf(args, i, "--fit");
            if (fit == "pooled") {
                o.fit = FitKind::Pooled;
            } else if (fit == "a") {
                o.fit = FitKind::Constant;
            } else if (fit == "ab") {
                o.fit = FitKind::ConstantAndExponent;
            } else {
                throw UsageError{"--fit is pooled, a or ab, not '" + fit + "'"};
            }
        } else if (isOptionNamed(a, "--outlier-ratio")) {
            const std::string ratio = valueOf(args, i, "--outlier-ratio");
            double value = 0;
            auto [end, ec] = std::from_chars(ratio.data(), ratio.data() + ratio.size(), value);
            // The number has to fill the whole value: "4x" parses as 4 but stops before the end
            // and is refused. from_chars also accepts "inf" and "nan", hence the test for a finite
            // value. At 1 or below, the two limits would meet or overlap and flag nearly
            // everything.
            if (ratio.empty() || ec != std::errc() || end != ratio.data() + ratio.size() || !std::isfinite(value) ||
                !(value > 1))
                throw UsageError{"--outlier-ratio is a number above 1, not '" + ratio + "'"};
            o.outlierRatio = value;
        } else if (a == "--force") {
            o.force = true;
        } else if (isOptionNamed(a, "--base")) {
            o.base = valueOf(args, i, "--base");
        } else if (a == "-o" || isOptionNamed(a, "--output")) {
            o.output = valueOf(args, i, a == "-o" ? "-o" : "--output");
            // An empty name has to be refused here, because later an empty `output` stands for
            // writing no file and the request would be dropped silently.
            if (o.output.empty()) throw UsageError{"'" + a + "' needs a file name"};
        } else if (isOptionNamed(a, "--title")) {
            // Converted before its length is checked, so the limit counts code page characters and
            // not UTF-8 bytes: an "ü" takes one of the 25 places, not two. A character that the
            // code page lacks becomes "?".
            o.title = cp437FromUtf8(valueOf(args, i, "--title"));
            o.titleGiven = true;
        } else if (isOptionNamed(a, "--format")) {
            std::string format = valueOf(args, i, "--format");
            if (format != "text" && format != "json")
                throw UsageError{"--format is text or json, not '" + format + "'"};
            o.json = format == "json";
        } else if (isOption(a)) {
            // Tested after all known options, so what gets here is either a misspelt option or an
            // input name.
            throw UsageError{"unknown option '" + a + "'"};
        } else {
            inputs.push_back(a);
        }
    }
    if (inputs.size() != 1) throw UsageError{"expects one history file (CSV)"};
    o.history = inputs[0];
    if (o.titleGiven) {
        if (o.title.empty()) throw UsageError{"--title is empty"};
        if (o.title.size() > kTitleWidth)
            throw UsageError{"--title has " + std::to_string(o.title.size()) + " characters, at most " +
                             std::to_string(kTitleWidth) + " fit the title field"};
        // The phase display shows no note for the built-in set's name.
        if (o.title == "DEFAULT") throw UsageError{"--title DEFAULT is the name of the built-in coefficients"};
    }
    return o;
}

// The starting coefficients of a coefficient file, into `s`.
void takeBase(const std::string& path, SessionState& s) {
    InputFile file(path, kCoefficientsInput);
    ItemReader in(file.fill());
    // The file is read into a copy. `s` changes in the last line alone, after all the checks, so a
    // refused file leaves the starting session as it was.
    SessionState staged = s;
    FileCheck check = readCoefficientsFile(in, staged);
    if (check == FileCheck::OtherVersion)
        throw FileRefused{path, "refused: not a coefficient file of ZANTO " + s.versionText.substr(0, 11)};
    if (check == FileCheck::Damaged) throw FileRefused{path, "damaged: " + check.reason()};
    // A and C multiply the whole estimate, so zero or less could give no usable one to scale from.
    // The test is written as "not above zero" so that a NaN fails it too. Columns 1 to 4 of the
    // table are A, B, C and D; B and D are exponents and are not restricted here.
    for (int m = 1; m <= 4; ++m)
        for (int k : {1, 3})
            if (!(staged.modeCoefficients(m, k) > 0) || !std::isfinite(staged.modeCoefficients(m, k)))
                throw FileRefused{path, std::string("the ") + (k == 1 ? "A" : "C") + " of " + kModeNames[m - 1] +
                                            " is not above zero"};
    takeCoefficientsFields(s, staged);
}

// A coefficient of the session as the decimal that its files hold (3.4644,
// not the nearest single value 3.46440005...).
double decimalOf(float value) { return std::strtod(numberItem(value).c_str(), nullptr); }

// The fit starts from the decimals, not from the widened single values, so an unchanged
// coefficient comes out in the JSON as 3.4644 and not with the digits of its binary rounding.
ModeCoefficientTable coefficientsOf(const SessionState& s) {
    ModeCoefficientTable t;
    for (int m = 1; m <= 4; ++m)
        t(m) = Coefficients{decimalOf(s.modeCoefficients(m, 1)), decimalOf(s.modeCoefficients(m, 2)),
                            decimalOf(s.modeCoefficients(m, 3)), decimalOf(s.modeCoefficients(m, 4))};
    return t;
}

// ---- What the fit did, in words

std::string effortNote(const ModeFit& f, FitKind kind) {
    // The shop factor comes from the projects of all modes together, so here the shortage is one
    // of the whole history. The other kinds count the projects of each mode. The 5 and 10 are
    // plain text in these notes and have to agree with the limits that calibrate() applies.
    if (kind == FitKind::Pooled)
        return f.effort == Fitted::None ? "A, B kept (fewer than 5 projects in all)" : "A scaled by k, B kept";
    if (f.effort == Fitted::None) return "A, B kept (fewer than 5 projects)";
    if (f.effort == Fitted::ConstantAndExponent) return "A, B fitted";
    // With --fit a, keeping B was the request and needs no reason. This has to come before the two
    // lines below, which explain why B was kept although --fit ab asked for it.
    if (kind == FitKind::Constant) return "A fitted";
    if (f.exponentUndetermined) return "A fitted, B kept (sizes all alike)";
    return "A fitted, B kept (fewer than 10 projects)";
}

// C and D are judged by the projects that give months, a count that can be lower than that of the
// effort fit. They are fitted per mode under --fit pooled as well, and D is fitted under --fit ab
// alone, so the other two kinds end at "C fitted" without a reason.
std::string scheduleNote(const ModeFit& f, FitKind kind) {
    if (f.projectsWithMonths == 0) return "C, D kept (no months)";
    if (f.schedule == Fitted::None) return "C, D kept (fewer than 5 with months)";
    if (f.schedule == Fitted::ConstantAndExponent) return "C, D fitted";
    if (kind != FitKind::ConstantAndExponent) return "C fitted";
    if (f.scheduleExponentUndetermined) return "C fitted, D kept (efforts all alike)";
    return "C fitted, D kept (fewer than 10 with months)";
}

// The short codes of the JSON: "none", or the word passed for one or for both coefficients. The
// effort of a pooled fit passes "k" as its word for one.
std::string fitWord(Fitted f, const char* one, const char* both) {
    return f == Fitted::None ? "none" : f == Fitted::Constant ? one : both;
}

// The option value that optionsOf() reads back as the same kind.
const char* fitOption(FitKind kind) {
    return kind == FitKind::Pooled ? "pooled" : kind == FitKind::Constant ? "a" : "ab";
}

// ---- Figures

// The plain number form of a double, without blanks: up to `digits`
// significant digits (at most seven), no zero before the point, and the
// exponent form where more than seven digits would stand before or after
// the point (1E+300: a double's exponent may have three digits).
std::string plainFigure(double value, int digits = 7) {
    // Taken apart from the rest because zero has no leading digit to place; negative zero also
    // prints as "0".
    if (value == 0) return "0";
    if (!std::isfinite(value)) return "?";  // never shown: such results are refused
    // The digits rounded as the exact binary value has them, a tie to even:
    // "d.dddddde+xx".
    char scientific[40];
    // The precision of the scientific form counts the digits after the point, so one less than
    // `digits` gives `digits` in all. The sign is left out here and put back when `out` is
    // started.
    const auto [end, ec] = std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value),
                                         std::chars_format::scientific, digits - 1);
    *end = '\0';
    // Collects the digits without their point, then reads the exponent behind the "e". 1234.5
    // comes as "1.234500e+03", giving "12345" once the trailing zeros are gone, exponent 3 and
    // `point` 4, and so "1234.5".
    std::string significant;
    const char* p = scientific;
    for (; *p != 'e'; ++p)
        if (*p != '.') significant += *p;
    const int exponent = std::atoi(p + 1);
    while (significant.size() > 1 && significant.back() == '0') significant.pop_back();
    const int count = static_cast<int>(significant.size());
    const int point = exponent + 1;  // digits before the point
    std::string out = value < 0 ? "-" : "";
    // `count - point` is the number of decimals the plain form would need. 0.001234 needs 6 and
    // prints as ".001234"; 0.00001234 needs 8 and prints as "1.234E-05".
    if (point > 7 || count - point > 7) {
        out += significant[0];
        if (count > 1) out += "." + significant.substr(1);
        const int m = exponent < 0 ? -exponent : exponent;
        out += exponent < 0 ? "E-" : "E+";
        // The exponent has at least two digits, as in 1E+08; one of three digits is written in
        // full.
        if (m < 10) out += '0';
        out += std::to_string(m);
    } else if (point <= 0) {
        // A value below 1: `-point` zeros stand between the point and the first digit, two of them
        // for .001234.
        out += "." + std::string(static_cast<std::size_t>(-point), '0') + significant;
    } else if (count <= point) {
        // A whole number gets back the zeros that were trimmed: 12000 is held as "12" with `point`
        // 5, so three are added.
        out += significant + std::string(static_cast<std::size_t>(point - count), '0');
    } else {
        out += significant.substr(0, static_cast<std::size_t>(point)) + "." +
               significant.substr(static_cast<std::size_t>(point));
    }
    return out;
}

// A value of 0, or of a magnitude from 0.05 up to below 1E+15, with one
// decimal ("12.3", "0.2", "-0.0"): its tenths rounded as the exact binary
// value has them, a tie to even. Returns the end; 20 bytes of room.
char* oneDecimalChars(double value, char* out) {
    // The sign bit is read instead of comparing with zero, so that a negative zero keeps its sign.
    if (std::signbit(value)) *out++ = '-';
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t tenths = 0;
    // Within the permitted range a biased exponent of 0 can only belong to zero itself, for which
    // the tenths stay 0.
    if (biased != 0) {
        // value = mantissa × 2^-shift, with 3 <= shift <= 57 in this range;
        // ten times the mantissa stays below 2^57.
        const std::uint64_t tenfold = ((bits & ((1ULL << 52) - 1)) | (1ULL << 52)) * 10;
        // The exponent bias 1023 plus the 52 fraction bits gives 1075, so the value is the
        // mantissa divided by 2^shift. The range of the callers' values keeps the shift below 64
        // and above 0, which the shifts here and the `shift - 1` for the half need.
        const int shift = 1075 - biased;
        // The bits that the shift drops decide the rounding. 12.25 is 122.5 tenths, an exact half,
        // and 122 is even, so it prints as 12.2; 12.75 is 127.5 tenths, and the odd 127 goes up to
        // 128, so it prints as 12.8.
        const std::uint64_t rest = tenfold & ((1ULL << shift) - 1);
        const std::uint64_t half = 1ULL << (shift - 1);
        tenths = tenfold >> shift;
        if (rest > half || (rest == half && (tenths & 1) != 0)) ++tenths;
    }
    // Below 1E+15 the whole part has at most 16 digits, even when rounding carries it up to 1E+15.
    // With a sign, the point and the decimal that makes 19 characters. No terminating zero is
    // written; the returned end marks the length.
    out = std::to_chars(out, out + 17, tenths / 10).ptr;
    *out++ = '.';
    *out++ = static_cast<char>('0' + tenths % 10);
    return out;
}

// A figure for a column of `width` characters: with one decimal where that
// fits and shows it (not for a value that would round to 0.0), else in the
// plain form, with fewer digits where seven do not fit. "1E+300" fits every
// column.
std::string columnFigure(double value, std::size_t width) {
    const double magnitude = std::fabs(value);
    // This is the range that oneDecimalChars() can take. The lower limit keeps 0.04 from showing
    // as 0.0; it goes on to the plain form as ".04". A NaN fails both tests and also goes there.
    if (value == 0 || (magnitude >= 0.05 && magnitude < 1e15)) {
        char text[24];
        char* end = oneDecimalChars(value, text);
        // In a column of 8, 1234567.89 would need the nine characters of "1234567.9", so it falls
        // through to the plain form and shows as "1234568".
        if (static_cast<std::size_t>(end - text) <= width) return std::string(text, end);
    }
    std::string figure;
    // Drops one digit at a time until the figure fits: 0.0000123456 in a column of 8 ends at three
    // digits, "1.23E-05". If even one digit is too wide, the last figure is returned and the
    // column grows.
    for (int digits = 7; digits >= 1; --digits) {
        figure = plainFigure(value, digits);
        if (figure.size() <= width) break;
    }
    return figure;
}

// `text` right-aligned in `width` characters (or whole, when longer).
void appendRight(std::string& line, std::string_view text, std::size_t width) {
    if (text.size() < width) line.append(width - text.size(), ' ');
    line += text;
}

// k, with a zero before the point as the report's sentence has it.
std::string factorText(double k) {
    // plainFigure() writes .85 without the zero; in a sentence it becomes 0.85.
    const std::string text = plainFigure(k);
    return text.front() == '.' ? "0" + text : text;
}

// The fixed words take at most 15 characters, so the title fits the 25 of the title field for any
// count of up to ten digits.
std::string defaultTitle(std::size_t projects) {
    return "LOCAL " + std::to_string(projects) + (projects == 1 ? " PROJECT" : " PROJECTS");
}

// ---- Text

std::string printed(const char* format, auto... values) {
    // A line longer than 255 characters is cut, not overrun. The values go through C varargs, so
    // strings have to be passed as c_str() and must match the format.
    char line[256];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

// The coefficient as the file holds it: its single value in the plain form.
std::string coefficientText(double value) { return numberItem(static_cast<float>(value)); }

// The label part is 15 characters wide, two blanks, 12 for the label and one blank, to stand under
// the "%-15s" of the COEFFICIENTS heading. Change both formats together.
std::string coefficientLine(const char* label, const Coefficients& c) {
    return printed("  %-12s %13s %13s %13s %13s", label, coefficientText(c.a).c_str(), coefficientText(c.b).c_str(),
                   coefficientText(c.c).c_str(), coefficientText(c.d).c_str());
}

// The 13 and 18 characters of the first two columns add up to the 31 of the heading. `count` is
// false for the second and third line of a mode, which leaves the number of projects blank there.
std::string accuracyLine(const char* mode, const char* label, const Accuracy& a, bool count) {
    std::string projects = count ? std::to_string(a.projects) : std::string();
    return printed("%-13s%-18s%9s %10s %10s %10s", mode, label, projects.c_str(), columnFigure(a.mmre, 10).c_str(),
                   columnFigure(a.mdmre, 10).c_str(), columnFigure(a.pred25, 10).c_str());
}

// At most `width` characters of a UTF-8 text.
std::string cutUtf8(const std::string& text, std::size_t width) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes do not count as characters, and the cut is made where the next
        // character starts, so none is split: "Müller" cut to 2 gives the three bytes of "Mü".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars == width) return text.substr(0, i);
        ++chars;
    }
    return text;
}

// Used for labels in place of printf's "%-14s", which counts bytes and would shift the columns
// after an accented letter. The cut leaves at most `width` characters, so the subtraction cannot
// go below zero.
std::string padUtf8(const std::string& text, std::size_t width) {
    std::string cut = cutUtf8(text, width);
    std::size_t chars = 0;
    for (char c : cut)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
    return cut + std::string(width - chars, ' ');
}

const char* const kOutlierAdvice = "A project so far off usually has its size, effort or scope recorded differently.";

// Prints the report in one pass from results that are complete by now. A coefficient file is
// already in place when this runs, so the "Written" line is true. `history`, `c.projects` and the
// project numbers of the outliers share one order, that of the history.
void writeText(std::ostream& out, const Options& o, const std::string& baseTitle, const std::string& title,
               const std::vector<HistoryProject>& history, const Calibration& c, const std::vector<Outlier>& outliers) {
    out << "History: " << o.history << ", " << history.size() << (history.size() == 1 ? " project" : " projects")
        << "\n";
    out << "Fit: "
        << (o.fit == FitKind::Pooled     ? "one shop factor (--fit pooled)"
            : o.fit == FitKind::Constant ? "A per mode (--fit a)"
                                         : "A and B per mode (--fit ab)")
        << ", starting from " << utf8FromCp437(baseTitle) << "\n";
    if (o.fit == FitKind::Pooled) {
        const ShopFactor& k = c.shopFactor;
        // `projects` here counts over all modes, unlike the counts printed per mode below.
        if (k.fitted) {
            out << "A scaled by shop factor k = " << factorText(k.k) << ", median of " << k.projects << " projects\n";
        } else {
            out << "A, B kept: " << k.projects << (k.projects == 1 ? " project" : " projects") << ", fewer than the "
                << kProjectsForShopFactor << " a shop factor needs\n";
        }
    }
    if (!o.output.empty()) out << "Written: " << o.output << ", titled " << utf8FromCp437(title) << "\n";
    out << "\n";

    out << printed("%-15s%13s %13s %13s %13s", "COEFFICIENTS", "A", "B", "C", "D") << "\n";
    for (int m = 1; m <= 4; ++m) {
        const ModeFit& f = c.modes(m);
        out << kModeNames[m - 1] << ": " << f.projects << (f.projects == 1 ? " project" : " projects") << ", "
            << f.projectsWithMonths << " with months\n";
        // The coefficients are shown as the file would hold them, rounded to single values, while
        // the JSON gives the doubles of the fit.
        out << coefficientLine("before", f.before) << "\n";
        out << coefficientLine("after", f.after) << "\n";
        out << "  " << effortNote(f, o.fit) << "; " << scheduleNote(f, o.fit) << "\n";
    }
    out << "\n";

    out << printed("%-31s%9s%11s%11s%11s", "ACCURACY OF THE EFFORT", "PROJECTS", "MMRE %", "MdMRE %", "PRED(25) %")
        << "\n";
    auto figures = [&](const char* name, const AccuracyFigures& a) {
        out << accuracyLine(name, "before", a.before, true) << "\n";
        out << accuracyLine("", "after", a.after, false) << "\n";
        out << accuracyLine("", "leave-one-out", a.leaveOneOut, false) << "\n";
    };
    // A mode without projects has no accuracy to show and is left out; its coefficients were still
    // listed above.
    for (int m = 1; m <= 4; ++m)
        if (c.modes(m).projects > 0) figures(kModeNames[m - 1], c.accuracy(m));
    figures("Total", c.total);
    out << "\n";

    out << printed("%-14s %-4s%9s%10s%10s%10s%15s", "PROJECT", "MODE", "KDSI", "ACTUAL", "BEFORE", "AFTER",
                   "LEAVE-ONE-OUT")
        << "\n";
    std::string line;
    for (std::size_t i = 0; i < history.size(); ++i) {
        const CompletedProject& p = history[i].project;
        const ProjectEstimates& e = c.projects[i];
        // The mode code may be padded with blanks. They are trimmed and the code is filled up to
        // the four characters of its column again.
        std::string mode = modeCode(p.mode);
        while (!mode.empty() && mode.back() == ' ') mode.pop_back();
        line = padUtf8(history[i].label, 14);
        line += ' ';
        line += mode;
        if (mode.size() < 4) line.append(4 - mode.size(), ' ');
        // Each figure has a blank before it, so widths of 8, 9, 9, 9 and 14 match the 9, 10, 10,
        // 10 and 15 of the heading. Built by hand because a report line is written for each
        // project of the history.
        for (auto [value, width] : {std::pair{p.kdsi, 8}, std::pair{p.effort, 9}, std::pair{e.before, 9},
                                    std::pair{e.after, 9}, std::pair{e.leaveOneOut, 14}}) {
            line += ' ';
            appendRight(line, columnFigure(value, static_cast<std::size_t>(width)), static_cast<std::size_t>(width));
        }
        line += '\n';
        out << line;
    }
    out << "\n";

    const std::string limit = plainFigure(o.outlierRatio);
    // The same rule is worded for both outcomes; with the default it reads "over 4 times, or under
    // 1/4 of, the estimate after".
    const std::string rule = "actual effort over " + limit + " times, or under 1/" + limit + " of, the estimate after";
    if (outliers.empty()) {
        out << "No outliers (" << rule << ")\n";
        return;
    }
    out << "OUTLIERS: " << rule << "\n";
    out << printed("%-14s %14s", "PROJECT", "ACTUAL / AFTER") << "\n";
    std::string row;
    for (const Outlier& x : outliers) {
        row = padUtf8(history[x.project].label, 14);
        row += ' ';
        appendRight(row, columnFigure(x.ratio, 14), 14);
        row += '\n';
        out << row;
    }
    out << kOutlierAdvice << "\n";
}

// ---- JSON

Json coefficientsJson(const Coefficients& c) { return Json{{"A", c.a}, {"B", c.b}, {"C", c.c}, {"D", c.d}}; }

// Without projects the accuracy figures are null, so that a reader of the JSON does not take a
// mode nobody used for one with an error of 0.
Json accuracyJson(const Accuracy& a) {
    Json j{{"projects", a.projects}};
    for (auto [name, value] : {std::pair{"mmre", a.mmre}, std::pair{"mdmre", a.mdmre}, std::pair{"pred25", a.pred25}})
        j[name] = a.projects > 0 ? Json(value) : Json(nullptr);
    return j;
}

Json accuracyFiguresJson(const AccuracyFigures& a) {
    return Json{{"before", accuracyJson(a.before)},
                {"after", accuracyJson(a.after)},
                {"leaveOneOut", accuracyJson(a.leaveOneOut)}};
}

// The shortest text that reads back as the same double.
void appendNumber(std::string& out, double value) {
    // JSON has no notation for infinity or NaN, so null stands in their place.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    out.append(text, ec == std::errc() ? end : text);
}

// One line without indentation. File names and labels may hold bytes that are not UTF-8; they are
// replaced by the replacement character, where the library's default would throw in the middle of
// the output.
std::string dumped(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The outer object is laid out by hand, so that each mode, outlier and project takes one line. The
// values pass through dumped() or appendNumber(), which take care of quoting and of numbers
// without a JSON form.
void writeJson(std::ostream& out, const Options& o, const std::string& baseTitle, const std::string& title,
               const std::vector<HistoryProject>& history, const Calibration& c, const std::vector<Outlier>& outliers) {
    out << "{\n";
    out << "  \"history\": " << dumped(o.history) << ",\n";
    out << "  \"fit\": " << dumped(fitOption(o.fit)) << ",\n";
    out << "  \"base\": " << dumped(utf8FromCp437(baseTitle)) << ",\n";
    out << "  \"title\": " << dumped(utf8FromCp437(title)) << ",\n";
    out << "  \"output\": " << (o.output.empty() ? std::string("null") : dumped(o.output)) << ",\n";
    // Null both when another kind of fit was asked for and when a pooled fit had too few projects.
    out << "  \"shopFactor\": " << (c.shopFactor.fitted ? dumped(Json(c.shopFactor.k)) : std::string("null")) << ",\n";
    out << "  \"outlierRatio\": " << dumped(Json(o.outlierRatio)) << ",\n";
    out << "  \"modes\": [";
    for (int m = 1; m <= 4; ++m) {
        const ModeFit& f = c.modes(m);
        Json j{{"mode", m},
               {"name", kModeWords[m - 1]},
               {"projects", f.projects},
               {"projectsWithMonths", f.projectsWithMonths},
               {"effortFit", fitWord(f.effort, o.fit == FitKind::Pooled ? "k" : "a", "ab")},
               {"scheduleFit", fitWord(f.schedule, "c", "cd")},
               {"note", effortNote(f, o.fit) + "; " + scheduleNote(f, o.fit)},
               {"before", coefficientsJson(f.before)},
               {"after", coefficientsJson(f.after)},
               {"accuracy", accuracyFiguresJson(c.accuracy(m))}};
        // The separator goes before the item, so no comma is left behind the last one.
        out << (m == 1 ? "\n    " : ",\n    ") << dumped(j);
    }
    out << "\n  ],\n";
    out << "  \"total\": " << dumped(accuracyFiguresJson(c.total)) << ",\n";
    out << "  \"outliers\": [";
    for (std::size_t i = 0; i < outliers.size(); ++i) {
        const HistoryProject& h = history[outliers[i].project];
        Json j{{"project", h.label}, {"line", h.line}, {"ratio", outliers[i].ratio}};
        out << (i == 0 ? "\n    " : ",\n    ") << dumped(j);
    }
    // An empty list closes on its own line as "[]"; otherwise the bracket goes below the last
    // item.
    out << (outliers.empty() ? "],\n" : "\n  ],\n");
    // One line per project, written straight out: a history may hold many.
    out << "  \"projects\": [";
    std::string line;
    for (std::size_t i = 0; i < history.size(); ++i) {
        const HistoryProject& h = history[i];
        const CompletedProject& p = h.project;
        const ProjectEstimates& e = c.projects[i];
        line = i == 0 ? "\n    {\"project\":" : ",\n    {\"project\":";
        line += dumped(h.label);
        line += ",\"line\":" + std::to_string(h.line);
        line += ",\"mode\":\"";
        line += kModeWords[p.mode - 1];
        line += '"';
        // `name` brings its comma, quotes and colon along, so a new figure needs them in its text
        // too.
        auto number = [&](const char* name, double value) {
            line += name;
            appendNumber(line, value);
        };
        number(",\"kdsi\":", p.kdsi);
        number(",\"eaf\":", p.eaf);
        number(",\"actual\":", p.effort);
        // Months of 0 mean that the history gave none, which the JSON shows as null.
        if (p.months > 0) {
            number(",\"months\":", p.months);
        } else {
            line += ",\"months\":null";
        }
        number(",\"before\":", e.before);
        number(",\"after\":", e.after);
        number(",\"leaveOneOut\":", e.leaveOneOut);
        line += '}';
        out << line;
    }
    out << "\n  ]\n}\n";
}

// ---- Histories that cannot be right

const char* const kCoefficientNames[4] = {"A", "B", "C", "D"};

// "comes to 1.2E-315", or the words for a value beyond the range of numbers.
std::string comesTo(double value) {
    // NaN has to be asked for first, since it is not finite either and would get the wrong words.
    if (std::isnan(value)) return "is not a number";
    if (!std::isfinite(value)) return "is beyond the range of numbers";
    return "comes to " + plainFigure(value);
}

// Whether a coefficient file's single value holds the value as a finite
// number (above zero where asked).
bool holdsAsSingle(double value, bool aboveZero) {
    // Written as a negated "within the range" so that NaN fails as well as infinity. The range is
    // checked before the cast because converting a double beyond the range of float is undefined.
    if (!(std::fabs(value) <= std::numeric_limits<float>::max())) return false;
    // A tiny positive double such as 1E-60 turns into 0 as a single value, so the sign is tested
    // after the conversion.
    return !aboveZero || static_cast<float>(value) > 0;
}

// What makes the result unusable whatever the options, or nothing: a fitted
// coefficient that its single value in the file does not hold finite (A
// and C above zero), an estimate or a ratio that is not a finite number
// above zero, an accuracy figure beyond the range of numbers.
std::string unusable(const std::vector<HistoryProject>& history, const Calibration& c) {
    const char* const tooSmall = " (sizes far too large for the efforts?)";
    const char* const tooLarge = " (sizes far too small for the efforts?)";
    // The shop factor is looked at first: it scales the A of all modes, so the message should name
    // k as the cause. The loop below would blame the A of one mode.
    if (c.shopFactor.fitted) {
        const double k = c.shopFactor.k;
        for (int m = 1; m <= 4; ++m)
            if (!holdsAsSingle(c.modes(m).after.a, true))
                return "no fit: the shop factor k " + comesTo(k) + ", which makes an A that a coefficient file " +
                       "cannot hold" + (k < 1 ? tooSmall : tooLarge);
    }
    for (int m = 1; m <= 4; ++m) {
        const Coefficients& after = c.modes(m).after;
        const double values[4] = {after.a, after.b, after.c, after.d};
        for (int k = 0; k < 4; ++k) {
            if (holdsAsSingle(values[k], k == 0 || k == 2)) continue;
            // The hint about sizes is given for A alone. A is roughly the effort divided by a
            // power of the size, so sizes that are too large push it down and sizes that are too
            // small push it up.
            const char* const cause = k != 0 ? "" : values[k] < 1 ? tooSmall : tooLarge;
            return std::string("no fit: the ") + kCoefficientNames[k] + " of " + kModeNames[m - 1] + " " +
                   comesTo(values[k]) + ", which a coefficient file cannot hold" + cause;
        }
    }
    for (std::size_t i = 0; i < history.size(); ++i) {
        const CompletedProject& p = history[i].project;
        const ProjectEstimates& e = c.projects[i];
        // The last figure is the ratio of actual to estimate. It can overflow or fall to zero
        // although both numbers are finite, as 1E+200 over 1E-200 does, so it needs its own test.
        for (double figure : {e.before, e.after, e.leaveOneOut, p.effort / e.after}) {
            if (std::isfinite(figure) && figure > 0) continue;
            return "line " + std::to_string(history[i].line) +
                   ": an estimate of this project is beyond the range of numbers (KDSI " + plainFigure(p.kdsi) +
                   ", EAF " + plainFigure(p.eaf) + ", effort " + plainFigure(p.effort) + ")";
        }
    }
    // A mean of relative errors can overflow even when each estimate passed the loop above.
    auto finite = [](const AccuracyFigures& a) {
        for (const Accuracy* x : {&a.before, &a.after, &a.leaveOneOut})
            if (!std::isfinite(x->mmre) || !std::isfinite(x->mdmre)) return false;
        return true;
    };
    bool allFinite = finite(c.total);
    for (int m = 1; m <= 4; ++m) allFinite = allFinite && finite(c.accuracy(m));
    if (!allFinite) return "the relative errors are beyond the range of numbers (an estimate far off its effort)";
    // An empty text means that the result can be used; calibrateCommand() tests for just that.
    return {};
}

// Why the fitted estimates are too far from the starting ones to be right,
// or nothing: a history in other units than those asked for.
std::string unlikely(const Options& o, const Calibration& c) {
    for (int m = 1; m <= 4; ++m) {
        const ModeFit& f = c.modes(m);
        // Without a fit of the effort the starting A and B were kept, so there is no scale to
        // judge.
        if (f.effort == Fitted::None) continue;
        // A scale from 0.1 to 10 passes, both ends included. Sizes given in lines, 32000 where 32
        // was meant, make the starting estimates over a thousand times too large, so the scale
        // drops far below 0.1. The first mode outside the range supplies the message.
        const bool below = f.scale < 1 / kLikelyScale;
        if (!below && !(f.scale > kLikelyScale)) continue;
        const std::string what = o.fit == FitKind::Pooled
                                     ? "the shop factor k = " + factorText(f.scale) + " is"
                                     : std::string("the fit of ") + kModeNames[m - 1] + " makes its estimates " +
                                           factorText(f.scale) + " times the starting ones,";
        return what +
               (below ? " below 1/10: sizes look like lines, not thousands?"
                      : " above 10: sizes look like thousands, not lines, or efforts like hours, not "
                        "man-months?") +
               " (--force takes the fit)";
    }
    return {};
}

// ---- The coefficient file

void writeCoefficients(const std::string& path, SessionState& s) {
    // The whole file is put together in memory first, so that an error while making the lines
    // comes before the target is touched.
    std::string bytes;
    writeCoefficientsFile(s, [&](const std::string& line) { bytes += line; });
    replaceFileWith(path, bytes);
}

}  // namespace

// The order matters: options, starting coefficients, history, fit, refusals, coefficient file,
// report. All refusals stand before the first write, so a refused history leaves neither a file
// nor part of a report.
int calibrateCommand(const Arguments& args, std::ostream& out, std::ostream&, Clock&) {
    const Options o = optionsOf(args);

    // A session as start-up sets it up: the multiplier table, the ratings of
    // a new session, the built-in coefficients.
    SessionState s;
    initialiseSessionState(s);
    if (!o.base.empty()) takeBase(o.base, s);
    // Copied now because the session takes the new title before the file is written, while the
    // reports still name the set that the fit started from.
    const std::string baseTitle = s.coefficientSetName;

    const std::vector<HistoryProject> history = readHistory(o.history, s);
    // A conflict about the size of a project refuses the history and names its line; --force
    // accepts the project as it was read.
    if (!o.force)
        for (const HistoryProject& h : history)
            if (!h.sizeConflict.empty())
                throw FileRefused{o.history, "line " + std::to_string(h.line) + ": " + h.sizeConflict};
    std::vector<CompletedProject> projects;
    projects.reserve(history.size());
    // Kept in the order of the history, since the reports and unusable() use one index for a
    // project's label, its line and its estimates.
    for (const HistoryProject& h : history) projects.push_back(h.project);
    const Calibration c = calibrate(projects, coefficientsOf(s), o.fit);
    // --force does not help here: such coefficients or estimates could not be stored or printed.
    // It does get past the next check, which rests on likelihood alone.
    if (std::string reason = unusable(history, c); !reason.empty()) throw FileRefused{o.history, reason};
    if (std::string reason = unlikely(o, c); !o.force && !reason.empty()) throw FileRefused{o.history, reason};
    const std::vector<Outlier> outliers = outliersOf(projects, c, o.outlierRatio);

    const std::string title = o.titleGiven ? o.title : defaultTitle(history.size());
    if (!o.output.empty()) {
        for (int m = 1; m <= 4; ++m) {
            const Coefficients& after = c.modes(m).after;
            // unusable() has already made sure that these values fit a single and that A and C
            // stay above zero in it. The session serves as the carrier from which the file is
            // written.
            s.modeCoefficients(m, 1) = static_cast<float>(after.a);
            s.modeCoefficients(m, 2) = static_cast<float>(after.b);
            s.modeCoefficients(m, 3) = static_cast<float>(after.c);
            s.modeCoefficients(m, 4) = static_cast<float>(after.d);
        }
        s.coefficientSetName = title;
        writeCoefficients(o.output, s);
    }

    if (o.json) {
        writeJson(out, o, baseTitle, title, history, c, outliers);
    } else {
        writeText(out, o, baseTitle, title, history, c, outliers);
    }
    // A buffered stream may not notice a full disk until it is flushed, so the state is tested
    // after the flush.
    out.flush();
    if (!out) throw CommandFailed{"cannot write the output"};
    return 0;
}

}  // namespace zanto::cli
