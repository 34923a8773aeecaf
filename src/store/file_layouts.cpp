#include "store/file_layouts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/code_module.h"
#include "store/line_format.h"
#include "store/module_lines.h"

namespace zanto {

namespace {

// What a number item must hold to be used.
enum class Rule {
    Any,
    Rating,  // a factor's rating: 1 to 7
    Mode,    // the development mode (the rating of factor 20): 1 to 4
    Hours,   // hours per man-month: every effort is divided by them
};

// One item of a line: a text or a number field of the session.
struct ItemRef {
    std::string* text = nullptr;
    float* number = nullptr;
    bool blankWhenEmpty = false;  // comment lines: an empty one is written as " "
    Rule rule = Rule::Any;
    int factor = 0;  // Rule::Rating
};
using Line = std::vector<ItemRef>;
using Lines = std::vector<Line>;

ItemRef textOf(std::string& s) { return {&s, nullptr, false}; }
ItemRef commentOf(std::string& s) { return {&s, nullptr, true}; }
ItemRef numberOf(float& f, Rule rule = Rule::Any) { return {nullptr, &f, false, rule}; }

void addFives(Lines& lines, Table<float, 20>& table) {
    for (int group = 0; group < 4; ++group) {
        Line line;
        for (int k = 1; k <= 5; ++k) line.push_back(numberOf(table(group * 5 + k)));
        lines.push_back(line);
    }
}

// The ratings index the multiplier table; the rating of factor 20 is the mode.
void addRatings(Lines& lines, Table<float, 20>& ratings) {
    for (int group = 0; group < 4; ++group) {
        Line line;
        for (int k = 1; k <= 5; ++k) {
            const int factor = group * 5 + k;
            ItemRef item = numberOf(ratings(factor), factor == 20 ? Rule::Mode : Rule::Rating);
            item.factor = factor;
            line.push_back(item);
        }
        lines.push_back(line);
    }
}

void addModeCoefficients(Lines& lines, SessionState& s) {
    for (int mode = 1; mode <= 4; ++mode) {
        Line line;
        for (int k = 1; k <= 4; ++k) line.push_back(numberOf(s.modeCoefficients(mode, k)));
        lines.push_back(line);
    }
}

// Lines 2 to 23 of a session file.
Lines sessionLines(SessionState& s) {
    Lines lines;
    for (int i = 1; i <= 5; ++i) lines.push_back({commentOf(s.commentLine(i))});
    lines.push_back({textOf(s.sessionName), numberOf(s.phaseScheduleSum), numberOf(s.totalSchedule),
                     numberOf(s.effortNominal), numberOf(s.effortHigh), numberOf(s.effortLow), numberOf(s.kdsiNominal),
                     numberOf(s.kdsiSigma), numberOf(s.dollarsPerManHour)});
    lines.push_back({numberOf(s.hoursPerManMonth, Rule::Hours), numberOf(s.totalScheduleForced),
                     numberOf(s.phaseScheduleForced), numberOf(s.phaseStaffForced), numberOf(s.sysEngForced),
                     numberOf(s.dteForced)});
    lines.push_back({numberOf(s.sysEngPercent), numberOf(s.dtePercent), numberOf(s.tdev),
                     numberOf(s.phases(1).schedule), numberOf(s.phases(6).schedule)});
    addRatings(lines, s.factorRating);
    addFives(lines, s.factorValue);
    lines.push_back({textOf(s.coefficientSetName)});
    addModeCoefficients(lines, s);
    lines.push_back({numberOf(s.moduleCount)});
    return lines;
}

// Lines 2 to 15 of a factors file.
Lines factorsLines(SessionState& s) {
    Lines lines;
    lines.push_back({numberOf(s.annualChangeTraffic), numberOf(s.hoursPerManMonth, Rule::Hours),
                     numberOf(s.dteNominalPercent), numberOf(s.dollarsPerManHour)});
    Line weights;
    for (int i = 1; i <= 6; ++i) weights.push_back(numberOf(s.adaWeightValue(i)));
    lines.push_back(weights);
    addRatings(lines, s.factorRating);
    for (int group = 0; group < 3; ++group) {
        Line line;
        for (int k = 1; k <= 5; ++k) line.push_back(numberOf(s.inflationPercent(group * 5 + k)));
        lines.push_back(line);
    }
    for (int i = 1; i <= 5; ++i) lines.push_back({commentOf(s.commentLine(i))});
    return lines;
}

// Lines 2 to 6 of a coefficient file.
Lines coefficientsLines(SessionState& s) {
    Lines lines;
    lines.push_back({textOf(s.coefficientSetName)});
    addModeCoefficients(lines, s);
    return lines;
}

void writeVersion(SessionState& s, const LineSink& sink) { sink(LineBuilder().text(s.versionText).finish()); }

void writeLine(const Line& line, const LineSink& sink) {
    LineBuilder builder;
    for (const ItemRef& item : line) {
        if (item.text) {
            builder.text(item.blankWhenEmpty && item.text->empty() ? std::string(" ") : *item.text);
        } else {
            builder.number(*item.number);
        }
    }
    sink(builder.finish());
}

// A fault found in a file: where it is and what is wrong.
struct Damage {
    long long line;
    std::string fault;
};

std::string formatFault(const FormatError& error) {
    switch (error.kind) {
        case FormatError::EndOfData: return "the data ends early";
        case FormatError::NotANumber: return "an item is not a number";
        case FormatError::TooLong: return "an item is too long";
    }
    return "an item does not read";
}

FileCheck damaged(long long line, std::string fault) {
    return FileCheck{FileCheck::Damaged, line, std::move(fault), {}};
}

// Empty when the value may stand.
std::string ruleFault(const ItemRef& item, float v) {
    switch (item.rule) {
        case Rule::Any: break;
        case Rule::Rating:
            if (!(v >= 1 && v <= 7))
                return "factor " + std::to_string(item.factor) + " has a rating that is not 1 to 7";
            break;
        case Rule::Mode:
            if (!(v >= 1 && v <= 4)) return "the development mode is not 1 to 4";
            break;
        case Rule::Hours:
            // The factors screen never stores a man-month without hours.
            if (!(v > 0) || !std::isfinite(v)) return "the hours per man-month are not above zero";
            break;
    }
    return {};
}

void readLines(ItemReader& in, const Lines& lines) {
    for (const Line& line : lines) {
        for (const ItemRef& item : line) {
            if (item.text) {
                *item.text = in.text();
            } else {
                *item.number = in.number();
                if (item.rule == Rule::Any) continue;
                std::string fault = ruleFault(item, *item.number);
                if (!fault.empty()) throw Damage{in.line(), std::move(fault)};
            }
        }
    }
}

void copyLines(const Lines& to, const Lines& from) {
    for (std::size_t l = 0; l < to.size(); ++l) {
        for (std::size_t i = 0; i < to[l].size(); ++i) {
            if (to[l][i].text) {
                *to[l][i].text = *from[l][i].text;
            } else {
                *to[l][i].number = *from[l][i].number;
            }
        }
    }
}

// The largest single value a work-file record holds, and its written form
// read back: a value saved from a record must load again.
constexpr float kRecordMax = 0x1.fffffep126f;
constexpr float kRecordMaxWritten = 1.701412e38f;

// A value just past the limit is the limit as written and read back.
void fitRecord(float& v) {
    if (std::fabs(v) > kRecordMax && std::fabs(v) <= kRecordMaxWritten) v = std::copysign(kRecordMax, v);
}

// A module line as every save writes it - kind, name in quotes, four values,
// nothing else between them - read in one pass where it lies in the
// reader's buffer. Gives what the item reader gives for the same line; false,
// with nothing read, for a line in any other form or one that runs past the
// buffer.
bool readSavedModuleLine(ItemReader& in, CodeModule& m) {
    const std::string_view line = in.ahead();
    const char* p = line.data();
    const char* end = p + line.size();
    float values[5];
    if (!plainNumberAt(p, end, values[0]) || p == end || *p++ != ',') return false;
    if (p == end || *p++ != '"') return false;
    const char* name = p;
    const char* limit = std::min(end, name + 64);
    while (p < limit && *p != '"') {
        if (*p == '\r' || *p == '\n') return false;
        ++p;
    }
    if (p == limit) return false;
    const char* nameEnd = p++;
    if (p == end || *p++ != ',') return false;
    for (int i = 1; i <= 4; ++i) {
        if (!plainNumberAt(p, end, values[i]) || p == end) return false;
        const char after = *p;
        if (i < 4 ? after != ',' : after != '\r' && after != '\n') return false;
        if (i < 4) ++p;  // the line end stays for the next item to skip
    }
    m.kind = values[0];
    m.name.assign(name, static_cast<std::size_t>(nameEnd - name));
    m.value1 = values[1];
    m.value2 = values[2];
    m.value3 = values[3];
    m.value4 = values[4];
    in.skip(static_cast<std::size_t>(p - line.data()));
    return true;
}

// Why a module's values are not usable (usableModuleValues), in the words of
// its form on the console.
std::string moduleFault(const CodeModule& m) {
    static const char* const kNewValues[4] = {"low estimate", "most probable size", "high estimate", "expected size"};
    static const char* const kAdaptedValues[4] = {"total DSI", "% of design modified", "% of code modified",
                                                  "% of retest"};
    const float values[4] = {m.value1, m.value2, m.value3, m.value4};
    const char* const* names = m.kind == 1 ? kNewValues : kAdaptedValues;
    const std::string largest = numberItem(static_cast<float>(kLargestModuleSize));
    for (int i = 0; i < 4; ++i) {
        const std::string what = std::string("the ") + names[i] + " " + numberItem(values[i]);
        if (values[i] < 0) return what + " is below zero";
        const bool size = m.kind == 1 || i == 0;
        if (size && values[i] > kLargestModuleSize) return what + " is above " + largest + " DSI";
    }
    const double equivalent = adaptedEquivalentSize(m.value1, m.value2, m.value3, m.value4);
    return "the equivalent size " + numberItem(static_cast<float>(equivalent)) + " is above " + largest + " DSI";
}

FileCheck unusableModule(long long line, long long record, const CodeModule& m) {
    std::string name = m.name;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return FileCheck{FileCheck::UnusableModule, line, moduleFault(m),
                     "module " + std::to_string(record) + " \"" + name + "\""};
}

// The first item must be a version text of this program.
FileCheck checkVersion(ItemReader& in, SessionState& staged) {
    return sameVersion(in.text(), staged.versionText) ? FileCheck{} : FileCheck{FileCheck::OtherVersion, 0, {}, {}};
}

}  // namespace

bool sameVersion(std::string_view fileVersion, std::string_view versionText) {
    return fileVersion.substr(0, 11) == versionText.substr(0, 11);
}

void writeSessionHead(SessionState& s, const LineSink& sink) {
    writeVersion(s, sink);
    for (const Line& line : sessionLines(s)) writeLine(line, sink);
}

std::string moduleLine(const CodeModule& m) {
    std::string line;
    appendModuleLine(line, m);
    return line;
}

// Built on the stack: a save writes one of these for every module.
void appendModuleLine(std::string& out, const CodeModule& m) {
    constexpr std::size_t kNameLength = 16;
    char line[6 * kNumberCharsRoom + kNameLength + 8];
    char* o = numberChars(m.kind, line);
    *o++ = ',';
    *o++ = '"';
    std::size_t n = std::min(m.name.size(), kNameLength);
    for (std::size_t i = 0; i < n; ++i) {
        char c = m.name[i];
        if (c == '"') c = '\'';
        if (c == '\r' || c == '\n') c = ' ';
        *o++ = c;
    }
    for (; n < kNameLength; ++n) *o++ = ' ';
    *o++ = '"';
    for (float v : {m.value1, m.value2, m.value3, m.value4}) {
        *o++ = ',';
        o = numberChars(v, o);
    }
    *o++ = '\r';
    *o++ = '\n';
    out.append(line, o);
}

FileCheck readSessionFile(ItemReader& in, SessionState& staged,
                          const std::function<void(long long, const CodeModule&)>& storeModule,
                          const std::function<bool(long long, long long)>& storeAll) {
    try {
        FileCheck version = checkVersion(in, staged);
        if (version != FileCheck::Good) return version;
        readLines(in, sessionLines(staged));
        float count = staged.moduleCount;
        // A count beyond 1E+18 could never be matched by lines of a file.
        if (!(count >= 0 && count <= 1e18f) || count != std::floor(count))
            return damaged(in.line(), "the module count is not a whole number from 0 up");
        const long long n = static_cast<long long>(count);
        // Lines in the saved form are taken in bulk; the item reader goes on
        // from here with anything else.
        if (n > 0 && storeAll && storeAll(in.offset(), n)) return {};
        CodeModule m;  // one for all lines: the name keeps its storage
        for (long long k = 1; k <= n; ++k) {
            long long line = 0;
            if (readSavedModuleLine(in, m)) {
                line = in.line();  // its line end is still to come
            } else {
                m.kind = in.number();
                line = in.line();
                in.text(m.name);
                m.value1 = in.number();
                m.value2 = in.number();
                m.value3 = in.number();
                m.value4 = in.number();
            }
            if (m.kind != 0 && m.kind != 1 && m.kind != 2)
                return damaged(line, "the kind of a module is not 0, 1 or 2");
            for (float* v : {&m.value1, &m.value2, &m.value3, &m.value4}) {
                fitRecord(*v);
                if (std::fabs(*v) > kRecordMax) return damaged(line, "a module value is too large for a record");
            }
            if (!usableModuleValues(m.kind, m.value1, m.value2, m.value3, m.value4)) return unusableModule(line, k, m);
            storeModule(k, m);
        }
    } catch (const FormatError& error) {
        return damaged(in.line(), formatFault(error));
    } catch (const Damage& damage) {
        return damaged(damage.line, damage.fault);
    }
    return {};
}

void takeSessionFields(SessionState& to, SessionState& from) { copyLines(sessionLines(to), sessionLines(from)); }

void writeFactorsFile(SessionState& s, const LineSink& sink) {
    writeVersion(s, sink);
    Lines lines = factorsLines(s);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        // Line 7 holds factors 16 to 20; a saved set never carries a schedule
        // constraint, so Required Schedule goes in at its nominal rating.
        if (l == 5) s.factorRating(19) = 3;
        writeLine(lines[l], sink);
    }
}

FileCheck readFactorsFile(ItemReader& in, SessionState& staged) {
    try {
        FileCheck version = checkVersion(in, staged);
        if (version != FileCheck::Good) return version;
        readLines(in, factorsLines(staged));
    } catch (const FormatError& error) {
        return damaged(in.line(), formatFault(error));
    } catch (const Damage& damage) {
        return damaged(damage.line, damage.fault);
    }
    return {};
}

void takeFactorsFields(SessionState& to, SessionState& from) { copyLines(factorsLines(to), factorsLines(from)); }

void writeCoefficientsFile(SessionState& s, const LineSink& sink) {
    writeVersion(s, sink);
    for (const Line& line : coefficientsLines(s)) writeLine(line, sink);
}

FileCheck readCoefficientsFile(ItemReader& in, SessionState& staged) {
    try {
        FileCheck version = checkVersion(in, staged);
        if (version != FileCheck::Good) return version;
        readLines(in, coefficientsLines(staged));
    } catch (const FormatError& error) {
        return damaged(in.line(), formatFault(error));
    }
    return {};
}

void takeCoefficientsFields(SessionState& to, SessionState& from) {
    copyLines(coefficientsLines(to), coefficientsLines(from));
}

}  // namespace zanto
