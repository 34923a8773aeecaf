// zanto import-sloc COUNTS [-o SESSION.RDF]: a session file with one code
// module per top-level folder of a cloc count, and the inputs of an estimate
// that the options give.
#include "cli/import_sloc.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/cli_session.h"
#include "cli/input_file.h"
#include "cli/commands.h"
#include "cli/estimate_inputs.h"
#include "cli/estimate_session.h"
#include "store/file_layouts.h"
#include "core/errors.h"

namespace zanto::cli {

namespace {

// ---- cloc --by-file --json

// A file's count of code lines: a whole number from 0 to a billion (no file
// holds more); anything else is not a count cloc makes.
double checkedCount(double code, const std::string& where) {
    // Infinity and NaN, which strtod reads from CSV text without complaint, fail the first test;
    // -1, 2.5 and 1000000001 fail the later ones, and 0 for an empty file passes.
    constexpr double kMostLines = 1e9;
    if (!(std::isfinite(code) && code >= 0 && code <= kMostLines && code == std::floor(code))) {
        std::ostringstream shown;
        shown << code;
        throw CountsError{where + ": the code count " + shown.str() +
                          " is not a whole number of lines from 0 to 1,000,000,000"};
    }
    return code;
}

// cloc --diff --by-file --json: for each of "added", "same", "modified" and
// "removed" the code lines of every file that the change touched.
std::vector<CountedFile> readChange(const nlohmann::json& document) {
    // The same path can stand under several parts, say with 40 lines under "same" and 3 under
    // "modified"; keying by path merges them into one CountedFile with same 40 and modified 3.
    std::map<std::string, CountedFile> byPath;
    const std::pair<const char*, double CountedFile::*> parts[] = {
        {"added", &CountedFile::added},
        {"same", &CountedFile::same},
        {"modified", &CountedFile::modified},
        {"removed", &CountedFile::removed},
    };
    for (const auto& [part, field] : parts) {
        auto entries = document.find(part);
        if (entries == document.end()) continue;
        if (!entries->is_object()) throw CountsError{std::string("not cloc output: \"") + part + "\" is no object"};
        for (const auto& [key, entry] : entries->items()) {
            // An entry that is no object gets its own end iterator, so the test below refuses it
            // just as it refuses an object without "code", before is_number would follow an
            // iterator that points at nothing.
            auto code = entry.is_object() ? entry.find("code") : entry.end();
            if (code == entry.end() || !code->is_number())
                throw CountsError{std::string("not cloc output: \"") + part + "\" entry \"" + key +
                                  "\" has no code count"};
            CountedFile& file = byPath[key];
            file.path = key;
            file.*field = checkedCount(code->get<double>(), std::string("\"") + part + "\" entry \"" + key + "\"");
        }
    }
    std::vector<CountedFile> files;
    files.reserve(byPath.size());
    for (auto& [path, file] : byPath) files.push_back(std::move(file));
    return files;
}

ClocCounts readJson(std::string_view counts) {
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(counts);
    } catch (const nlohmann::json::parse_error& e) {
        // This handler must come before the general one, since parse_error derives from exception
        // and carries the byte position that the message gives.
        throw CountsError{"not cloc output: the JSON does not read (at byte " + std::to_string(e.byte) + ")"};
    } catch (const nlohmann::json::exception&) {
        // A number too large for a double, such as 1e999, is well-formed JSON but makes the
        // library throw out_of_range, which lands here.
        throw CountsError{"not cloc output: a number in the JSON is out of range"};
    }
    if (!document.is_object()) throw CountsError{"not cloc output: no JSON object"};
    // contains runs before the subscript because operator[] on a document that is not const would
    // insert a null "same" where there is none.
    if (document.contains("added") && document.contains("same") && document["same"].is_object())
        return ClocCounts{true, readChange(document)};
    std::vector<CountedFile> files;
    for (const auto& [key, entry] : document.items()) {
        // These two hold the tool's run data and the totals; taking SUM for a file would double
        // the size.
        if (key == "header" || key == "SUM") continue;
        if (!entry.is_object()) throw CountsError{"not cloc output: entry \"" + key + "\" is no object"};
        // Totals by language also have a "code" number and would pass as files named after
        // languages, so they are caught here by nFiles without a language.
        if (entry.contains("nFiles") && !entry.contains("language"))
            throw CountsError{"counts by language, not by file (run cloc with --by-file)"};
        auto code = entry.find("code");
        if (code == entry.end() || !code->is_number())
            throw CountsError{"not cloc output: entry \"" + key + "\" has no code count"};
        CountedFile file;
        file.path = key;
        if (auto language = entry.find("language"); language != entry.end() && language->is_string())
            file.language = language->get<std::string>();
        file.code = checkedCount(code->get<double>(), "entry \"" + key + "\"");
        files.push_back(std::move(file));
    }
    return ClocCounts{false, std::move(files)};
}

// ---- cloc --by-file --csv

std::vector<std::string> csvFields(std::string_view line) {
    // Starts with one empty field, so an empty line gives one empty field and not none; readCsv
    // depends on this when it reads fields[0].
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one: "a""b" gives a"b, and the extra step
            // of i passes over the second quote. A comma there is plain text, so "a,b.c" stays one
            // field.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c != '\r') {
            // With CRLF line ends the carriage return would otherwise stay on the last field, and
            // a header that ends in "code" would not match.
            fields.back() += c;
        }
    }
    return fields;
}

// Accepts text that strtod reads to its last character. Range and fractions are not judged here:
// "2.5" and "nan" pass and are refused later by checkedCount, while "12x" and an empty field fail
// at once.
bool wholeNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0';
}

std::vector<CountedFile> readCsv(std::string_view counts) {
    std::istringstream in{std::string(counts)};
    std::string line;
    int filenameColumn = -1;
    int codeColumn = -1;
    std::vector<CountedFile> files;
    long long lineNumber = 0;
    // Progress lines that cloc writes without --quiet come before the header.
    while (std::getline(in, line)) {
        ++lineNumber;
        std::vector<std::string> fields = csvFields(line);
        if (filenameColumn < 0) {
            if (fields.size() >= 2 && fields[0] == "files" && fields[1] == "language")
                throw CountsError{"counts by language, not by file (run cloc with --by-file)"};
            if (fields.size() >= 2 && fields[0] == "language" && fields[1] == "filename") {
                filenameColumn = 1;
                // With the header language,filename,blank,comment,code this gives 4, so the row
                // C,src/a.c,10,5,120 counts 120 lines.
                for (std::size_t c = 0; c < fields.size(); ++c)
                    if (fields[c] == "code") codeColumn = static_cast<int>(c);
                if (codeColumn < 0) throw CountsError{"not cloc output: the CSV header has no code column"};
            }
            continue;
        }
        if (fields.size() == 1 && fields[0].empty()) continue;
        if (fields[0] == "SUM") break;
        double code = 0;
        // The size is tested before the subscript. codeColumn is at least 2, as the first two
        // columns are taken, so a row long enough for it has a file name as well.
        if (static_cast<int>(fields.size()) <= codeColumn || !wholeNumber(fields[codeColumn], code))
            throw CountsError{"line " + std::to_string(lineNumber) + ": not cloc output: no code count"};
        CountedFile file;
        file.path = fields[filenameColumn];
        file.language = fields[0];
        file.code = checkedCount(code, "line " + std::to_string(lineNumber));
        files.push_back(std::move(file));
    }
    if (filenameColumn < 0) throw CountsError{"not cloc output: no CSV header \"language,filename,...\""};
    return files;
}

// ---- writing the session

// The whole counts file; "-" is standard input.
std::string readAll(const std::string& path) {
    if (path == "-") return InputFile::standardInput("-", kCountsInput).readAll();
    return InputFile(path, kCountsInput).readAll();
}

}  // namespace

std::string readCountsFile(const std::string& path) { return readAll(path); }

ClocCounts readClocCounts(std::string_view text, bool mayBeEmpty) {
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) throw CountsError{"not cloc output: the file is empty"};
    // The first character that is not white space picks the reader: { means JSON, and anything
    // else is tried as CSV, where a missing header refuses it.
    ClocCounts counts = text[first] == '{' ? readJson(text) : ClocCounts{false, readCsv(text)};
    if (counts.files.empty() && !mayBeEmpty) throw CountsError{"no counted files"};
    return counts;
}

std::vector<CountedModule> groupClocCounts(std::string_view counts) {
    return groupCounts(readClocCounts(counts), CountRules{});
}

int importSlocCommand(const Arguments& arguments, std::ostream& out, std::ostream& err, Clock& /*clock*/) {
    Arguments args = arguments;
    EstimateInputs inputs = takeEstimateInputs(args, FactorsOption::WholeFile);
    const CountOptions counting = takeCountOptions(args, false);
    std::string output;
    takeOptions(args, {"-o", "--output"}, {}, {},
                [&](const std::string&, const std::string& value) { output = value; });
    // What the three calls above leave in args is either an operand or an option this command does
    // not know.
    std::vector<std::string> inputFiles;
    for (const std::string& a : args) {
        if (isOption(a)) throw UsageError{"unknown option '" + a + "'"};
        inputFiles.push_back(a);
    }
    if (inputFiles.size() != 1) throw UsageError{"expects one file of cloc counts (or - for standard input)"};
    const std::string& countsPath = inputFiles[0];
    if (output == "-") output.clear();  // standard output, as without -o

    ClocCounts counts;
    // CountsError brings only the reason, so the path is added here for the message.
    try {
        counts = readClocCounts(readCountsFile(countsPath));
    } catch (const CountsError& e) {
        throw FileRefused{countsPath, e.reason};
    }
    const CountedCode code = countedCode(std::move(counts), counting, countsPath);

    // New code: the count is the most probable size, with the spread of a
    // count unless --spread says otherwise. Adapted code: the count as the
    // total size, with the rework the options give (none by default). The
    // results in the file are those of the new session, as a save after the
    // estimate would leave them.
    CliSession session;
    storeCountedModules(session, code, counting);
    // The default has to be in place before applyEstimateInputs reads the inputs.
    if (!inputs.spread) inputs.spread = kCountSpread;
    applyEstimateInputs(session, inputs);
    noteTheCount(session, code, counting);

    // The whole file is made in memory first, so an error up to here leaves an existing output
    // file as it was.
    const std::string bytes = sessionFileBytes(session);
    if (output.empty()) {
        out << bytes;
        // Flushed before the test, since a full disk or a closed pipe may show only when the
        // buffered bytes are written.
        out.flush();
        if (!out) throw CommandFailed{"cannot write the output"};
    } else {
        replaceFileWith(output, bytes);
    }
    err.flush();
    return 0;
}

}  // namespace zanto::cli
