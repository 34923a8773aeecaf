// zanto calibrate HISTORY.csv: the coefficients of each development mode
// fitted to completed projects, the accuracy before and after, and on
// request a coefficient file (.RCF) with the fitted set.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

const char* const kModeNames[4] = {"Ada", "Organic", "Semidetached", "Embedded"};
const char* const kModeWords[4] = {"ada", "organic", "semidetached", "embedded"};

struct Options {
    std::string history;
    FitKind fit = FitKind::Constant;
    std::string base;
    std::string output;
    std::string title;  // code page 437
    bool titleGiven = false;
    bool json = false;
};

std::string valueOf(const Arguments& args, std::size_t& i, const std::string& option) {
    const std::string& a = args[i];
    if (a.size() > option.size() && a.compare(0, option.size() + 1, option + "=") == 0)
        return a.substr(option.size() + 1);
    if (i + 1 >= args.size()) throw UsageError{"'" + option + "' needs a value"};
    return args[++i];
}

bool isOptionNamed(const std::string& arg, const std::string& option) {
    return arg == option || arg.rfind(option + "=", 0) == 0;
}

Options optionsOf(const Arguments& args) {
    Options o;
    std::vector<std::string> inputs;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (isOptionNamed(a, "--fit")) {
            std::string fit = valueOf(args, i, "--fit");
            if (fit == "a") {
                o.fit = FitKind::Constant;
            } else if (fit == "ab") {
                o.fit = FitKind::ConstantAndExponent;
            } else {
                throw UsageError{"--fit is a or ab, not '" + fit + "'"};
            }
        } else if (isOptionNamed(a, "--base")) {
            o.base = valueOf(args, i, "--base");
        } else if (a == "-o" || isOptionNamed(a, "--output")) {
            o.output = valueOf(args, i, a == "-o" ? "-o" : "--output");
            if (o.output.empty()) throw UsageError{"'" + a + "' needs a file name"};
        } else if (isOptionNamed(a, "--title")) {
            o.title = cp437FromUtf8(valueOf(args, i, "--title"));
            o.titleGiven = true;
        } else if (isOptionNamed(a, "--format")) {
            std::string format = valueOf(args, i, "--format");
            if (format != "text" && format != "json") throw UsageError{"--format is text or json, not '" + format + "'"};
            o.json = format == "json";
        } else if (isOption(a)) {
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
    SessionState staged = s;
    FileCheck check = readCoefficientsFile(in, staged);
    if (check == FileCheck::OtherVersion)
        throw FileRefused{path, "refused: not a coefficient file of ZANTO " + s.versionText.substr(0, 11)};
    if (check == FileCheck::Damaged) throw FileRefused{path, "damaged: " + check.reason()};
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

ModeCoefficientTable coefficientsOf(const SessionState& s) {
    ModeCoefficientTable t;
    for (int m = 1; m <= 4; ++m)
        t(m) = Coefficients{decimalOf(s.modeCoefficients(m, 1)), decimalOf(s.modeCoefficients(m, 2)),
                            decimalOf(s.modeCoefficients(m, 3)), decimalOf(s.modeCoefficients(m, 4))};
    return t;
}

// ---- What the fit did, in words

std::string effortNote(const ModeFit& f, FitKind kind) {
    if (f.effort == Fitted::None) return "A, B kept (fewer than 5 projects)";
    if (f.effort == Fitted::ConstantAndExponent) return "A, B fitted";
    if (kind == FitKind::Constant) return "A fitted";
    if (f.exponentUndetermined) return "A fitted, B kept (sizes all alike)";
    return "A fitted, B kept (fewer than 10 projects)";
}

std::string scheduleNote(const ModeFit& f, FitKind kind) {
    if (f.projectsWithMonths == 0) return "C, D kept (no months)";
    if (f.schedule == Fitted::None) return "C, D kept (fewer than 5 with months)";
    if (f.schedule == Fitted::ConstantAndExponent) return "C, D fitted";
    if (kind == FitKind::Constant) return "C fitted";
    if (f.scheduleExponentUndetermined) return "C fitted, D kept (efforts all alike)";
    return "C fitted, D kept (fewer than 10 with months)";
}

std::string fitWord(Fitted f, const char* one, const char* both) {
    return f == Fitted::None ? "none" : f == Fitted::Constant ? one : both;
}

std::string defaultTitle(std::size_t projects) {
    return "LOCAL " + std::to_string(projects) + (projects == 1 ? " PROJECT" : " PROJECTS");
}

// ---- Text

std::string printed(const char* format, auto... values) {
    char line[256];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

// The coefficient as the file holds it: its single value in the plain form.
std::string coefficientText(double value) { return numberItem(static_cast<float>(value)); }

std::string coefficientLine(const char* label, const Coefficients& c) {
    return printed("  %-12s %12s %12s %12s %12s", label, coefficientText(c.a).c_str(), coefficientText(c.b).c_str(),
                   coefficientText(c.c).c_str(), coefficientText(c.d).c_str());
}

std::string accuracyLine(const char* mode, const char* label, const Accuracy& a, bool count) {
    std::string projects = count ? std::to_string(a.projects) : std::string();
    return printed("%-13s%-18s%9s%11.1f%11.1f%11.1f", mode, label, projects.c_str(), a.mmre, a.mdmre, a.pred25);
}

// At most `width` characters of a UTF-8 text.
std::string cutUtf8(const std::string& text, std::size_t width) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars == width) return text.substr(0, i);
        ++chars;
    }
    return text;
}

std::string padUtf8(const std::string& text, std::size_t width) {
    std::string cut = cutUtf8(text, width);
    std::size_t chars = 0;
    for (char c : cut)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
    return cut + std::string(width - chars, ' ');
}

void writeText(std::ostream& out, const Options& o, const std::string& baseTitle, const std::string& title,
               const std::vector<HistoryProject>& history, const Calibration& c) {
    out << "History: " << o.history << ", " << history.size() << (history.size() == 1 ? " project" : " projects")
        << "\n";
    out << "Fit: " << (o.fit == FitKind::Constant ? "A per mode (--fit a)" : "A and B per mode (--fit ab)")
        << ", starting from " << utf8FromCp437(baseTitle) << "\n";
    if (!o.output.empty()) out << "Written: " << o.output << ", titled " << utf8FromCp437(title) << "\n";
    out << "\n";

    out << printed("%-15s%12s %12s %12s %12s", "COEFFICIENTS", "A", "B", "C", "D") << "\n";
    for (int m = 1; m <= 4; ++m) {
        const ModeFit& f = c.modes(m);
        out << kModeNames[m - 1] << ": " << f.projects << (f.projects == 1 ? " project" : " projects") << ", "
            << f.projectsWithMonths << " with months\n";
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
    for (int m = 1; m <= 4; ++m)
        if (c.modes(m).projects > 0) figures(kModeNames[m - 1], c.accuracy(m));
    figures("Total", c.total);
    out << "\n";

    out << printed("%-14s %-4s%9s%10s%10s%10s%15s", "PROJECT", "MODE", "KDSI", "ACTUAL", "BEFORE", "AFTER",
                   "LEAVE-ONE-OUT")
        << "\n";
    for (std::size_t i = 0; i < history.size(); ++i) {
        const CompletedProject& p = history[i].project;
        const ProjectEstimates& e = c.projects[i];
        std::string mode = modeCode(p.mode);
        while (!mode.empty() && mode.back() == ' ') mode.pop_back();
        out << padUtf8(history[i].label, 14)
            << printed(" %-4s%9.1f%10.1f%10.1f%10.1f%15.1f", mode.c_str(), p.kdsi, p.effort, e.before, e.after,
                       e.leaveOneOut)
            << "\n";
    }
}

// ---- JSON

Json coefficientsJson(const Coefficients& c) { return Json{{"A", c.a}, {"B", c.b}, {"C", c.c}, {"D", c.d}}; }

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
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    out.append(text, ec == std::errc() ? end : text);
}

std::string dumped(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

void writeJson(std::ostream& out, const Options& o, const std::string& baseTitle, const std::string& title,
               const std::vector<HistoryProject>& history, const Calibration& c) {
    out << "{\n";
    out << "  \"history\": " << dumped(o.history) << ",\n";
    out << "  \"fit\": " << dumped(o.fit == FitKind::Constant ? "a" : "ab") << ",\n";
    out << "  \"base\": " << dumped(utf8FromCp437(baseTitle)) << ",\n";
    out << "  \"title\": " << dumped(utf8FromCp437(title)) << ",\n";
    out << "  \"output\": " << (o.output.empty() ? std::string("null") : dumped(o.output)) << ",\n";
    out << "  \"modes\": [";
    for (int m = 1; m <= 4; ++m) {
        const ModeFit& f = c.modes(m);
        Json j{{"mode", m},
               {"name", kModeWords[m - 1]},
               {"projects", f.projects},
               {"projectsWithMonths", f.projectsWithMonths},
               {"effortFit", fitWord(f.effort, "a", "ab")},
               {"scheduleFit", fitWord(f.schedule, "c", "cd")},
               {"note", effortNote(f, o.fit) + "; " + scheduleNote(f, o.fit)},
               {"before", coefficientsJson(f.before)},
               {"after", coefficientsJson(f.after)},
               {"accuracy", accuracyFiguresJson(c.accuracy(m))}};
        out << (m == 1 ? "\n    " : ",\n    ") << dumped(j);
    }
    out << "\n  ],\n";
    out << "  \"total\": " << dumped(accuracyFiguresJson(c.total)) << ",\n";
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
        auto number = [&](const char* name, double value) {
            line += name;
            appendNumber(line, value);
        };
        number(",\"kdsi\":", p.kdsi);
        number(",\"eaf\":", p.eaf);
        number(",\"actual\":", p.effort);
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

// ---- The coefficient file

void writeCoefficients(const std::string& path, SessionState& s) {
    std::string bytes;
    writeCoefficientsFile(s, [&](const std::string& line) { bytes += line; });
    replaceFileWith(path, bytes);
}

}  // namespace

int calibrateCommand(const Arguments& args, std::ostream& out, std::ostream&, Clock&) {
    const Options o = optionsOf(args);

    // A session as start-up sets it up: the multiplier table, the ratings of
    // a new session, the built-in coefficients.
    SessionState s;
    initialiseSessionState(s);
    if (!o.base.empty()) takeBase(o.base, s);
    const std::string baseTitle = s.coefficientSetName;

    const std::vector<HistoryProject> history = readHistory(o.history, s);
    std::vector<CompletedProject> projects;
    projects.reserve(history.size());
    for (const HistoryProject& h : history) projects.push_back(h.project);
    const Calibration c = calibrate(projects, coefficientsOf(s), o.fit);

    const std::string title = o.titleGiven ? o.title : defaultTitle(history.size());
    if (!o.output.empty()) {
        for (int m = 1; m <= 4; ++m) {
            const Coefficients& after = c.modes(m).after;
            s.modeCoefficients(m, 1) = static_cast<float>(after.a);
            s.modeCoefficients(m, 2) = static_cast<float>(after.b);
            s.modeCoefficients(m, 3) = static_cast<float>(after.c);
            s.modeCoefficients(m, 4) = static_cast<float>(after.d);
        }
        s.coefficientSetName = title;
        writeCoefficients(o.output, s);
    }

    if (o.json) {
        writeJson(out, o, baseTitle, title, history, c);
    } else {
        writeText(out, o, baseTitle, title, history, c);
    }
    out.flush();
    if (!out) throw CommandFailed{"cannot write the output"};
    return 0;
}

}  // namespace zanto::cli
