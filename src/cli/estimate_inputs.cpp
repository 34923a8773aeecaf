/*
 * Turns the text of options into typed inputs and then applies those inputs to a session.
 * takeOptions walks the arguments once and hands each option it knows to a callback;
 * takeEstimateInputs supplies that callback and checks every value, so applyEstimateInputs gets
 * ratings and numbers already in range. The two steps share factor numbers from 1 to 20, which
 * index the tables here less one. Applying has a fixed order: single values overwrite what the
 * files loaded, the estimate is computed next, and a forced schedule comes last because it is
 * judged against the calculated one.
 */
#include "cli/estimate_inputs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "cli/cli_session.h"
#include "cli/simulation_options.h"
#include "core/numbers.h"
#include "core/session_state.h"
#include "model/FILLARRA.h"
#include "model/constraints.h"
#include "store/line_format.h"

namespace zanto::cli {

namespace {

// The factors with rules of their own: 17 has two codes instead of seven, 19 cannot be given as a
// rating, and 20 holds the development mode as a rating from 1 to 4.
constexpr int kSecurityFactor = 17;
constexpr int kScheduleFactor = 19;
constexpr int kModeFactor = 20;

// Indexed by factor number less one, so the order must stay that of the model's factors: CPLX is
// factor 13.
const char* const kAbbreviations[20] = {"ACAP", "PCAP", "AEXP", "VEXP", "LEXP", "TIME", "STOR", "VIRT", "TURN", "RVOL",
                                        "RELY", "DATA", "CPLX", "RUSE", "MODP", "TOOL", "SECU", "RISK", "SCED", "MODE"};

// The rating codes as the factors screen shows them, rating by rating; the
// screen cycles every rated factor through all seven.
const char* const kRatingCodes[7] = {"VL", "LO", "NM", "HI", "VH", "XH", "XX"};
// In the order of the mode ratings, so that ada is 1 and embedded is 4.
const char* const kModeWords[4] = {"ada", "organic", "semidetached", "embedded"};

// Letters and digits only, upper-cased: "Use Of S/W Tools" is USEOFSWTOOLS.
std::string folded(std::string_view text) {
    std::string out;
    for (char c : text)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Unlike folded, this keeps blanks and punctuation, so a code has to match exactly but for its
// case.
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Factor names of a new session (they are the model's, the same in every one).
const SessionState& modelTables() {
    // Built at the first call and kept for the whole run, so looking up names does not set up a
    // session state each time.
    static const SessionState tables = [] {
        SessionState s;
        initialiseSessionState(s);
        return s;
    }();
    return tables;
}

// Takes either the abbreviation or the full name, whatever its case and punctuation. 0 means that
// no factor matches, which is free to use because factors count from 1.
int factorNamed(const std::string& given) {
    const std::string wanted = folded(given);
    // A name of punctuation alone folds to nothing and must not be compared with the names.
    if (wanted.empty()) return 0;
    for (int i = 1; i <= 20; ++i)
        if (wanted == kAbbreviations[i - 1] || wanted == folded(modelTables().factorName(i))) return i;
    return 0;
}

// Used for the error message only; it has to list the same codes that ratingOf accepts.
std::string codesOf(int factor) {
    if (factor == kSecurityFactor) return "UN, CL";
    if (factor == kModeFactor) return "Ada, OR, SD, EB";
    return "VL, LO, NM, HI, VH, XH, XX";
}

// The rating a code gives the factor, or 0 for a code it does not have.
int ratingOf(int factor, const std::string& code) {
    const std::string c = upper(code);
    // The two codes sit on the common scale of seven: UN takes the place of NM at 3, CL that of XX
    // at 7.
    if (factor == kSecurityFactor) return c == "UN" ? 3 : c == "CL" ? 7 : 0;
    if (factor == kModeFactor) {
        for (int m = 1; m <= 4; ++m)
            if (c == folded(modeCode(m))) return m;
        return 0;
    }
    for (int r = 1; r <= 7; ++r)
        if (c == kRatingCodes[r - 1]) return r;
    return 0;
}

// "cplx=hi" gives factor 13 and rating 4. The split is at the first "=", and since takeOptions
// also splits at the first one, "--rating=CPLX=HI" arrives here as "CPLX=HI".
FactorRating ratingOption(const std::string& text) {
    const std::string shown = "'--rating " + text + "'";
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos) throw UsageError{shown + " needs NAME=CODE, such as CPLX=HI"};
    const std::string name = text.substr(0, eq);
    const std::string code = text.substr(eq + 1);
    const int factor = factorNamed(name);
    if (factor == 0)
        throw UsageError{shown + ": no factor '" + name + "' (ACAP, PCAP, AEXP, VEXP, LEXP, TIME, STOR, VIRT, TURN, " +
                         "RVOL, RELY, DATA, CPLX, RUSE, MODP, TOOL, SECU, RISK, MODE or a factor's name)"};
    const std::string factorName = modelTables().factorName(factor);
    // The schedule factor is refused by name rather than as unknown, so that the user is pointed
    // to the option that does move it.
    if (factor == kScheduleFactor)
        throw UsageError{shown + ": " + factorName + " follows from the schedule; force one with --schedule MONTHS"};
    const int rating = ratingOf(factor, code);
    if (rating == 0)
        throw UsageError{shown + ": " + factorName + " has no code '" + code + "' (it has " + codesOf(factor) + ")"};
    return {factor, rating};
}

int modeOption(const std::string& text) {
    // Folding lets "Semi-Detached" match semidetached.
    const std::string wanted = folded(text);
    for (int m = 1; m <= 4; ++m)
        if (wanted == upper(kModeWords[m - 1])) return m;
    throw UsageError{"'--mode' is ada, organic, semidetached or embedded, not '" + text + "'"};
}

// A percentage with or without its sign.
bool percentage(std::string text, double& value) {
    // At most one sign is removed. The upper limit of 1e9 is only a wide bound; the real limits
    // are checked in spreadOption, which can then quote the whole option in its message.
    if (!text.empty() && text.back() == '%') text.pop_back();
    try {
        value = numberOption("", text, 0, 1e9, "");
    } catch (const UsageError&) {
        return false;
    }
    return true;
}

// The whole text is first tried as one percentage, and only zero is accepted in that form; "50"
// goes on to fail for want of a comma. Zero returns the default of 100 and 100, with which low,
// most probable and high size are all the count.
SizeSpread spreadOption(const std::string& text) {
    SizeSpread spread;
    double low = 0;
    if (percentage(text, low) && low == 0) return spread;  // --spread 0: none
    const std::size_t comma = text.find(',');
    double high = 0;
    // The order of these conditions matters: the comma is tested before it is used to cut the
    // text, and both calls fill in low and high before the range is checked.
    if (comma == std::string::npos || !percentage(text.substr(0, comma), low) ||
        !percentage(text.substr(comma + 1), high) || low > 100 || high < 100 || high > 1000)
        throw UsageError{"'--spread' needs LOW%,HIGH% (LOW from 0 to 100, HIGH from 100 to 1000) or 0, not '" + text +
                         "'"};
    return {low, high};
}

// Control characters are looked for in the text as given, but the length is taken after the
// conversion, where a character is one byte: an "é" counts once, although UTF-8 needs two bytes
// for it.
std::string nameOption(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20) throw UsageError{"'--name' holds a control character"};
    std::string name = cp437FromUtf8(text);
    if (name.size() > 255) throw UsageError{"'--name' has more than 255 characters"};
    return name;
}

// 75 % of the schedule and the 0.05 the console adds to show it.
// The least schedule as the total-schedule prompt shows it.
std::string leastSchedule(const SessionState& s) {
    return shown("#####.##", shortestSchedule(s.totalSchedule) + 0.05f);
}

}  // namespace

// Decides whether applyEstimateInputs removes the constraints and computes again. A lone --name
// must not count, or renaming a loaded session would drop its forced schedule. A new input that
// moves a figure has to be added here.
bool EstimateInputs::changesTheEstimate() const {
    return !factorsFile.empty() || !coefficientsFile.empty() || mode || !ratings.empty() || hoursPerManMonth ||
           dollarsPerManHour || spread || schedule;
}

void takeOptions(Arguments& args, const std::vector<std::string>& valued, const std::vector<std::string>& flags,
                 const std::vector<std::string>& repeatable,
                 const std::function<void(const std::string& option, const std::string& value)>& take) {
    auto among = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    Arguments rest;
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string option = a;
        std::optional<std::string> inlineValue;
        // Only arguments that begin with "--" are split, so "-o=x" is not taken as "-o" and stays
        // among the arguments.
        if (std::size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            option = a.substr(0, eq);
            inlineValue = a.substr(eq + 1);
        }
        const bool withValue = among(valued, option);
        if (!withValue && !among(flags, option)) {
            rest.push_back(a);
            continue;
        }
        std::string value;
        if (!withValue) {
            if (inlineValue) throw UsageError{"'" + option + "' takes no value"};
        } else if (inlineValue) {
            value = *inlineValue;
        } else {
            if (i + 1 >= args.size()) throw UsageError{"'" + option + "' needs a value"};
            // The next argument is taken as the value whatever it looks like, even when it begins
            // with "-"; the step of i keeps it from being read again as an option.
            value = args[++i];
        }
        if (!among(repeatable, option)) {
            if (among(seen, option)) throw UsageError{"'" + option + "' is given twice"};
            seen.push_back(option);
        }
        take(option, value);
    }
    // The arguments are replaced only at the end, so they are still complete if a check or the
    // callback throws.
    args = std::move(rest);
}

EstimateInputs takeEstimateInputs(Arguments& args, FactorsOption factors) {
    EstimateInputs in;
    std::vector<std::string> valued = {"--coefficients",     "--mode",   "--rating",  "--name", "--hours-per-month",
                                       "--dollars-per-hour", "--spread", "--schedule"};
    // With LeaveIt the option stays in the arguments for the subcommand to find.
    if (factors == FactorsOption::WholeFile) valued.push_back("--factors");
    takeOptions(args, valued, {}, {"--rating"}, [&](const std::string& option, const std::string& value) {
        if (option == "--factors") {
            // An empty file name means "not given" to applyEstimateInputs, so "--factors=" would
            // otherwise be ignored without a word.
            if (value.empty()) throw UsageError{"'--factors' needs a factors file (.RFF)"};
            in.factorsFile = value;
        } else if (option == "--coefficients") {
            if (value.empty()) throw UsageError{"'--coefficients' needs a coefficient file (.RCF)"};
            in.coefficientsFile = value;
        } else if (option == "--mode") {
            in.mode = modeOption(value);
        } else if (option == "--rating") {
            in.ratings.push_back(ratingOption(value));
        } else if (option == "--name") {
            in.name = nameOption(value);
        } else if (option == "--hours-per-month") {
            // The factors screen's limits: a value above 0, at most 248.
            double hours = numberOption(option, value, 0, 248, "hours from above 0 to 248");
            // The range passed above includes its lower end, so zero has to be refused separately;
            // dollars and months are handled the same way.
            if (hours == 0)
                throw UsageError{"'--hours-per-month' needs hours from above 0 to 248, not '" + value + "'"};
            in.hoursPerManMonth = static_cast<float>(hours);
        } else if (option == "--dollars-per-hour") {
            double dollars = numberOption(option, value, 0, 999.99, "dollars from above 0 to 999.99");
            if (dollars == 0)
                throw UsageError{"'--dollars-per-hour' needs dollars from above 0 to 999.99, not '" + value + "'"};
            in.dollarsPerManHour = static_cast<float>(dollars);
        } else if (option == "--spread") {
            in.spread = spreadOption(value);
        } else if (option == "--schedule") {
            double months = numberOption(option, value, 0, 1e6, "months from above 0 to 1000000");
            if (months == 0) throw UsageError{"'--schedule' needs months from above 0 to 1000000, not '" + value + "'"};
            in.schedule = static_cast<float>(months);
        }
    });
    return in;
}

CodeModule asSaved(CodeModule m) {
    // Each value makes the trip through its text form, which rounds it as the file would. The loop
    // works on the function's own copy, so the caller's module is unchanged.
    for (float* v : {&m.value1, &m.value2, &m.value3, &m.value4}) *v = textToNumber(numberItem(*v));
    return m;
}

CodeModule newCodeModule(const std::string& name, double count, SizeSpread spread) {
    const float most = textToNumber(numberItem(static_cast<float>(count)));
    const float low = textToNumber(numberItem(static_cast<float>(count * spread.low / 100)));
    const float high = textToNumber(numberItem(static_cast<float>(count * spread.high / 100)));
    // The expected size is computed from the three rounded sizes and then rounded itself. 1000
    // lines at 80 and 125 % give 800, 1000 and 1250, and (800 + 4000 + 1250) / 6, about 1008.33.
    return asSaved(CodeModule{1, name, low, most, high, (low + 4.0f * most + high) / 6.0f});
}

void applyEstimateInputs(CliSession& session, const EstimateInputs& in) {
    SessionState& s = session.state();
    // The files come first, so that a mode or rating given as an option replaces the one from the
    // file.
    if (!in.factorsFile.empty()) session.takeFactorsFile(in.factorsFile);
    if (!in.coefficientsFile.empty()) session.takeCoefficientsFile(in.coefficientsFile);
    if (in.mode) {
        // The mode is kept as factor 20's rating. The ratings follow, so "--rating MODE=..." wins
        // over --mode, and of two ratings for one factor the later stays.
        s.factorRating(kModeFactor) = static_cast<float>(*in.mode);
        s.factorValue(kModeFactor) = s.developmentMultiplier(kModeFactor, *in.mode);
    }
    for (const FactorRating& r : in.ratings) {
        s.factorRating(r.factor) = static_cast<float>(r.rating);
        // Rating and multiplier are stored separately and must be changed together, or the
        // estimate would not match the rating shown.
        s.factorValue(r.factor) = s.developmentMultiplier(r.factor, r.rating);
    }
    if (in.name) s.sessionName = *in.name;
    if (in.hoursPerManMonth) s.hoursPerManMonth = *in.hoursPerManMonth;
    if (in.dollarsPerManHour) s.dollarsPerManHour = *in.dollarsPerManHour;
    if (in.spread) {
        // The most probable size stays; low and high follow from it.
        std::vector<CodeModule> records = session.readModules();
        for (CodeModule& m : records)
            if (m.kind == 1) m = newCodeModule(m.name, m.value2, *in.spread);
        session.storeModules(records);
    }
    if (!in.changesTheEstimate()) return;

    // As after the factors screen, a coefficient file or new sizes: no
    // schedule constraint, the nominal estimate.
    clearConstraintFlags(s);
    nominalScheduleFactor(s);
    // The calculated schedule must be up to date before the forced one is applied, since the
    // refusal below quotes it.
    session.recompute();
    if (!in.schedule) return;

    char months[32];
    // %g drops trailing zeros, so the messages show "--schedule 12" and not 12.000000.
    std::snprintf(months, sizeof months, "%g", double(*in.schedule));
    const std::string what = "--schedule " + std::string(months);
    if (session.withoutSize()) throw FileRefused{what, "the code modules add up to no size"};
    const ScheduleOutcome outcome = applyTotalSchedule(s, session.modules(), *in.schedule);
    if (outcome == ScheduleOutcome::TooShort)
        throw FileRefused{what, "too short: the calculated schedule is " + shown("#####.#", s.totalSchedule) +
                                    " months, the least allowed " + leastSchedule(s)};
    if (outcome == ScheduleOutcome::Unreachable) throw FileRefused{what, "too long for the phases to add up to it"};
}

// The factor must be from 1 to 20; it is not checked here.
const char* factorAbbreviation(int factor) { return kAbbreviations[factor - 1]; }

}  // namespace zanto::cli
