/*
 * Holds the working session of a command: it loads a session file, takes in factors or
 * coefficients from other files, recomputes the estimate and walks the code modules. The session
 * fields live in `state_`, while the modules are reached through `active_`, which points either to
 * the private work file or to lines mapped from the input. Files are read into a staged copy and
 * checked before their fields are taken over. Failures of the runtime are turned into command
 * errors with a readable message. The rest are helpers for output: replacing a file, numbers for
 * JSON, quoting for CSV and conversion between code page 437 and UTF-8.
 */
#include "cli/cli_session.h"

#include "cli/input_file.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <nlohmann/json.hpp>

#include "text/cp437.h"
#include "core/numbers.h"
#include "core/errors.h"
#include "model/FILLARRA.h"
#include "model/estimate.h"
#include "model/figures.h"
#include "store/file_layouts.h"
#include "store/line_format.h"
#include "store/module_lines.h"
#include "store/replace_file.h"

namespace zanto::cli {

namespace {

// The error-code form does not throw when the configured folder does not exist; /tmp is used then.
std::filesystem::path temporaryFolder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : base;
}

// Writes one code point as one to four bytes. U+00FC gives 0xC0 | 3 and 0x80 | 0x3C, the bytes C3
// BC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

void StreamPrinterSink::write(const std::string& bytes) {
    if (!output_.put(bytes)) throw CommandFailed{"cannot write the output"};
}

// Errors of buffered bytes may show up only on the flush, so a caller has to finish before it
// reports success.
void StreamPrinterSink::finish() {
    if (!output_.flush()) throw CommandFailed{"cannot write the output"};
}

// The kind decides which values mean a size: `value4` for a new module, `value1` for an adapted
// one, whose equivalent size is computed from all four. Any other kind is counted as deleted and
// adds no size.
void ModuleTotals::add(const CodeModule& m) {
    if (m.kind == 1) {
        ++newModules;
        newSize += m.value4;
    } else if (m.kind == 2) {
        ++adaptedModules;
        adaptedSize += m.value1;
        adaptedEquivalent += adaptedEquivalentSize(m.value1, m.value2, m.value3, m.value4);
    } else {
        ++deletedRecords;
    }
}

CliSession::CliSession() : workFile_(WorkFile::PrivateIn{temporaryFolder()}), modules_(workFile_) {
    // Start-up without the title screen and the menu loop.
    initialiseSessionState(state_);
    // The work file is opened and closed once as a trial, so that an unusable temporary folder is
    // reported at the start and not halfway through a load.
    try {
        workFile_.open();
        workFile_.close();
    } catch (const RuntimeFailure& failure) {
        // A failure without a system error number has no text from strerror, so the runtime's own
        // text is used.
        throw CommandFailed{"cannot make a temporary work file in " + temporaryFolder().string() + ": " +
                            (failure.systemError ? std::strerror(failure.systemError) : errorText(failure.code))};
    }
}

// Writes the bytes to a replacement file and lets it take the place of `path` as the last step. A
// failure in any of the three steps leaves as CommandFailed, with words that tell which step it
// was.
void replaceFileWith(const std::string& path, std::string_view bytes) {
    auto step = [&](const char* what, auto&& action) {
        try {
            action();
        } catch (const RuntimeFailure& failure) {
            throw CommandFailed{std::string(what) + " " + path + ": " + std::strerror(failure.systemError)};
        }
    };
    // Declared outside the steps because all three work on the same replacement.
    std::unique_ptr<ReplacementFile> file;
    step("cannot create", [&] { file = std::make_unique<ReplacementFile>(path, 0644); });
    step("cannot write", [&] {
        file->write(bytes);
        // The bytes are forced to the disk before the commit, so that the name does not pass to a
        // file whose contents could still be lost.
        file->sync();
    });
    step("cannot replace", [&] { file->commit(); });
}

namespace {

// A factors or coefficient file read whole and checked, into `staged`.
template <typename Read>
void readSettingsFile(const std::string& path, const InputKind& input, const char* kind, SessionState& staged,
                      Read read, const std::string& versionText) {
    InputFile file(path, input);
    ItemReader in(file.fill());
    // `read` is the reader for the kind of file. `staged` may be partly filled when the check
    // fails, so callers pass a copy and drop it if this throws.
    const FileCheck check = read(in, staged);
    if (check == FileCheck::OtherVersion)
        throw FileRefused{path, std::string("refused: not a ") + kind + " file of ZANTO " + versionText.substr(0, 11)};
    if (check == FileCheck::Damaged) throw FileRefused{path, "damaged: " + check.reason()};
}

}  // namespace

// Takes four settings and leaves the ratings and multipliers of the session alone;
// takeFactorsFile() is the one that takes the whole file. The figures stay as they were until
// recompute().
void CliSession::takeFactorSettings(const std::string& path) {
    SessionState staged = state_;
    readSettingsFile(path, kFactorsInput, "factors", staged, readFactorsFile, state_.versionText);
    state_.annualChangeTraffic = staged.annualChangeTraffic;
    state_.dteNominalPercent = staged.dteNominalPercent;
    state_.adaWeightValue = staged.adaWeightValue;
    state_.inflationPercent = staged.inflationPercent;
}

void CliSession::loadSession(const std::string& givenPath) {
    const bool fromStandardInput = givenPath == "-";
    InputFile file = fromStandardInput ? InputFile::standardInput("standard input", kSessionInput)
                                       : InputFile(givenPath, kSessionInput);
    const std::string path = file.path();
    // Lines may be taken in bulk only from a file read from its start: the
    // bulk load reads at the places the item reader counted from there.
    const bool bulkLoad = !fromStandardInput || ::lseek(file.descriptor(), 0, SEEK_CUR) == 0;
    ItemReader in(file.fill());

    // The file is checked whole before any of it reaches the session; the
    // modules go into the (private) work file as they are read.
    SessionState staged = state_;
    // Everything that belongs to the modules of an earlier load is dropped first. `active_` goes
    // back to the work file together with the release of the mapping, so it cannot be left
    // pointing at freed lines.
    totals_ = ModuleTotals{};
    totalsToCount_ = 0;
    mapped_.reset();
    active_ = &modules_;
    FileCheck check;
    try {
        workFile_.recreate();
        long long bulk = 0;
        check = readSessionFile(
            in, staged,
            [&](long long record, const CodeModule& module) {
                workFile_.write(record, module);
                totals_.add(module);
                // Records that arrive singly are added to the totals at once. Clearing the bulk
                // count keeps them from being counted a second time in totals().
                bulk = 0;
            },
            [&](long long offset, long long count) {
                // Returning false declines the bulk load. Otherwise the mapping is tried first,
                // since it copies nothing, and the work file second.
                if (!bulkLoad) return false;
                // Lines all in the saved form stay where they are; the work
                // file takes any others.
                if ((mapped_ = MappedModuleLines::open(file.descriptor(), offset, count))) {
                    bulk = count;
                    return true;
                }
                if (!loadSavedModuleLines(file.descriptor(), offset, count, workFile_)) return false;
                bulk = count;
                return true;
            });
        workFile_.close();
        // Lines taken in bulk are counted from their records when the
        // totals are asked for: a record holds the very values read.
        if (check == FileCheck::Good) totalsToCount_ = bulk;
        // The mapped lines become the source of the modules only for a file that passed its check;
        // for any other the mapping is released again.
        if (check == FileCheck::Good && mapped_) active_ = mapped_.get();
        if (check != FileCheck::Good) mapped_.reset();
    } catch (const RuntimeFailure& failure) {
        throw CommandFailed{"temporary work file: " + errorText(failure.code)};
    }
    // Thrown outside the try block, after the work file is closed and the mapping settled, so a
    // refusal leaves the session fields unchanged.
    if (check == FileCheck::OtherVersion)
        throw FileRefused{path, "refused: not a data file of ZANTO " + state_.versionText.substr(0, 11)};
    if (check == FileCheck::Damaged) throw FileRefused{path, "damaged: " + check.reason()};
    if (check == FileCheck::UnusableModule) throw FileRefused{path, "refused: " + check.reason()};

    // From here on the session is the loaded one. The estimate needs both the fields and
    // `active_`, so it is computed last.
    takeSessionFields(state_, staged);
    // As in the console: with no size to compute, the loaded figures stay.
    withoutSize_ = !computeEstimate();
    // Figures beyond the largest single value would print as no number.
    if (const char* figure = nonFiniteFigure(state_))
        throw FileRefused{path, refusedOverflow(std::string("the ") + figure)};
}

std::string refusedOverflow(const std::string& figure) {
    return "refused: its estimate overflows (" + figure + " beyond the largest single value)";
}

void CliSession::takeFactorsFile(const std::string& path) {
    SessionState staged = state_;
    readSettingsFile(path, kFactorsInput, "factors", staged, readFactorsFile, state_.versionText);
    // As "Load factors," takes them: every item of the file, the multipliers
    // from the ratings.
    takeFactorsFields(state_, staged);
    // The multipliers are looked up from the ratings just taken, so this has to follow
    // takeFactorsFields().
    for (int i = 1; i <= 20; ++i) state_.factorValue(i) = state_.developmentMultiplier(i, state_.factorRating(i));
}

// Replaces the coefficients without recomputing; the figures match them after recompute().
void CliSession::takeCoefficientsFile(const std::string& path) {
    SessionState staged = state_;
    readSettingsFile(path, kCoefficientsInput, "coefficient", staged, readCoefficientsFile, state_.versionText);
    takeCoefficientsFields(state_, staged);
}

// To be called after factors, coefficients or modules were changed, none of which updates the
// figures by itself.
void CliSession::recompute() { withoutSize_ = !computeEstimate(); }

std::vector<CodeModule> CliSession::readModules() {
    std::vector<CodeModule> records;
    records.reserve(static_cast<std::size_t>(state_.moduleCount));
    forEachModule([&](long long, const CodeModule& module) { records.push_back(module); });
    return records;
}

// Writes the records, numbered from 1, into a fresh work file. The module count follows only when
// all are written.
void CliSession::storeModules(const std::vector<CodeModule>& records) {
    try {
        workFile_.recreate();
        for (std::size_t k = 0; k < records.size(); ++k) workFile_.write(static_cast<long long>(k + 1), records[k]);
        workFile_.close();
    } catch (const RuntimeFailure& failure) {
        throw CommandFailed{"temporary work file: " + errorText(failure.code)};
    }
    state_.moduleCount = static_cast<float>(records.size());
    // The mapped lines are those of the earlier modules, so reading goes back to the work file.
    mapped_.reset();
    active_ = &modules_;
}

// Modules loaded in bulk are counted on the first call, which spares the walk for commands that
// never ask. The pending count is cleared so that later calls return the sums without adding
// again.
const ModuleTotals& CliSession::totals() {
    if (totalsToCount_ > 0) {
        const long long count = totalsToCount_;
        totalsToCount_ = 0;
        try {
            active_->forEachModule(count, [&](long long, const CodeModule& module) { totals_.add(module); });
        } catch (const RuntimeFailure& failure) {
            throw CommandFailed{"temporary work file: " + errorText(failure.code)};
        }
    }
    return totals_;
}

bool CliSession::computeEstimate() {
    try {
        // The qualifier is needed: without it the name would mean this member function. False
        // means that the modules gave no size to compute with.
        return zanto::computeEstimate(state_, *active_);
    } catch (const RuntimeFailure& failure) {
        throw CommandFailed{"temporary work file: " + errorText(failure.code)};
    }
}

// Visits as many records as the session's module count says, from whichever source is active.
void CliSession::forEachModule(const std::function<void(long long, const CodeModule&)>& visit) {
    try {
        active_->forEachModule(static_cast<long long>(state_.moduleCount), visit);
    } catch (const RuntimeFailure& failure) {
        throw CommandFailed{"temporary work file: " + errorText(failure.code)};
    }
}

void CliSession::withSharedModuleReads(const std::function<void(const SharedModuleReads&, long long held)>& walk) {
    try {
        active_->withSharedReads(static_cast<long long>(state_.moduleCount), walk);
    } catch (const RuntimeFailure& failure) {
        throw CommandFailed{"temporary work file: " + errorText(failure.code)};
    }
}

// Writes the number without a terminating zero and returns its end; `out` needs kJsonNumberRoom
// bytes. Quick paths for common values come first, and the library is asked when no short decimal
// is found. The text is meant to equal the library's in each path.
char* jsonNumberChars(float value, char* out) {
    // Whole numbers below 1E+06, most values, as the library has them: the
    // digits and ".0".
    if (!std::signbit(value) && value < 1e6f) {
        // The limits tested before keep the conversion within range. Negative zero is left out by
        // its sign bit, as this path would lose the sign.
        const auto whole = static_cast<std::uint32_t>(value);
        if (static_cast<float>(whole) == value) {
            char* end = wholeDigitsAndBlanks(whole, out);
            std::memcpy(end, ".0", 2);
            return end + 2;
        }
    }
    // Values of one decimal from 1 up (percentages) likewise.
    std::uint32_t tenths = 0;
    if (value >= 1 && value < 1e6f && detail::oneDecimalDigits(value, tenths)) return decimalChars(tenths, 1, out);
    if (!std::isfinite(value)) {
        std::memcpy(out, "null", 4);
        return out + 4;
    }
    std::uint32_t whole;
    int exponent;
    // On success the value is `whole` times ten to `exponent`; 0.00125 may come as 125 and -5.
    if (!shortDecimal(std::fabs(value), whole, exponent))
        return nlohmann::detail::to_chars(out, out + kJsonNumberRoom, value);
    // The digits laid out as the library lays them out: plainly from 1E-04
    // up to below 1E+06, a point and a zero after a whole number; otherwise
    // with an exponent of at least two digits.
    char digits[12];
    const int k = static_cast<int>(std::to_chars(digits, digits + sizeof digits, whole).ptr - digits);
    // With 125 and -5, `k` is 3 and `n` is -2: two zeros follow "0." and then the digits, giving
    // 0.00125. With 15 and 6, `n` is 8, beyond the plain range, and the result is 1.5e+07.
    const int n = k + exponent;  // digits before the point
    auto put = [&](const char* from, int count) {
        std::memcpy(out, from, static_cast<std::size_t>(count));
        out += count;
    };
    if (std::signbit(value)) *out++ = '-';
    if (k <= n && n <= 6) {
        put(digits, k);
        std::memset(out, '0', static_cast<std::size_t>(n - k));
        out += n - k;
        put(".0", 2);
    } else if (0 < n && n <= 6) {
        out = decimalChars(whole, -exponent, out);
    } else if (-4 < n && n <= 0) {
        put("0.", 2);
        std::memset(out, '0', static_cast<std::size_t>(-n));
        out += -n;
        put(digits, k);
    } else {
        *out++ = digits[0];
        if (k > 1) {
            *out++ = '.';
            put(digits + 1, k - 1);
        }
        const int e = n - 1;
        put(e < 0 ? "e-" : "e+", 2);
        const int m = e < 0 ? -e : e;
        if (m >= 100) *out++ = static_cast<char>('0' + m / 100);
        *out++ = static_cast<char>('0' + m / 10 % 10);
        *out++ = static_cast<char>('0' + m % 10);
    }
    return out;
}

// ASCII passes unchanged. Each higher byte becomes several, so the result can be longer than the
// text, and widths have to be counted in characters.
std::string utf8FromCp437(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            appendUtf8(out, cp437::toUnicode(c));
        }
    }
    return out;
}

// The way back, one byte for each character. What cannot be converted becomes "?", so the text is
// never refused but may lose characters.
std::string cp437FromUtf8(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A continuation byte where a character should start gets length 0 and counts as invalid.
        int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        char32_t cp = length == 4 ? (c & 0x07) : length == 3 ? (c & 0x0F) : (c & 0x1F);
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Just one byte is skipped, so that a good character after a broken one survives: C3
        // followed by "A" gives "?A".
        if (!valid) {
            out += '?';
            ++i;
            continue;
        }
        int code = cp437::fromUnicode(cp);
        out += code < 0 ? '?' : static_cast<char>(code);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

// Quotes the field whether it needs it or not and doubles the quotes inside, so a comma, a quote
// or a line break stays within the field.
std::string csvText(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

void noteWithoutSize(std::ostream& err, const std::string& path) {
    err << "zanto: " << path << ": note: the code modules add up to no size; the figures are those of the file\n";
}

}  // namespace zanto::cli
