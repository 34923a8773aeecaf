// zanto import-sloc COUNTS [--adapted] [-o SESSION.RDF]: a session file with
// default factors and one code module per top-level folder of a cloc count.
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
#include "store/file_layouts.h"
#include "core/errors.h"

namespace zanto::cli {

namespace {

constexpr std::size_t kNameLength = 16;

struct FileCount {
    std::vector<std::string> folders;
    double code = 0;
};

std::vector<std::string> foldersOf(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".") parts.emplace_back(part);
        start = end + 1;
    }
    if (!parts.empty()) parts.pop_back();  // the file's own name
    return parts;
}

// ---- cloc --by-file --json

// A file's count of code lines: a whole number from 0 to a billion (no file
// holds more); anything else is not a count cloc makes.
double checkedCount(double code, const std::string& where) {
    constexpr double kMostLines = 1e9;
    if (!(std::isfinite(code) && code >= 0 && code <= kMostLines && code == std::floor(code))) {
        std::ostringstream shown;
        shown << code;
        throw CountsError{where + ": the code count " + shown.str() +
                          " is not a whole number of lines from 0 to 1,000,000,000"};
    }
    return code;
}

std::vector<FileCount> readJson(std::string_view counts) {
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(counts);
    } catch (const nlohmann::json::parse_error& e) {
        throw CountsError{"not cloc output: the JSON does not read (at byte " + std::to_string(e.byte) + ")"};
    } catch (const nlohmann::json::exception&) {
        throw CountsError{"not cloc output: a number in the JSON is out of range"};
    }
    if (!document.is_object()) throw CountsError{"not cloc output: no JSON object"};
    std::vector<FileCount> files;
    for (const auto& [key, entry] : document.items()) {
        if (key == "header" || key == "SUM") continue;
        if (!entry.is_object()) throw CountsError{"not cloc output: entry \"" + key + "\" is no object"};
        if (entry.contains("nFiles") && !entry.contains("language"))
            throw CountsError{"counts by language, not by file (run cloc with --by-file)"};
        auto code = entry.find("code");
        if (code == entry.end() || !code->is_number())
            throw CountsError{"not cloc output: entry \"" + key + "\" has no code count"};
        files.push_back({foldersOf(key), checkedCount(code->get<double>(), "entry \"" + key + "\"")});
    }
    return files;
}

// ---- cloc --by-file --csv

std::vector<std::string> csvFields(std::string_view line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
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
            fields.back() += c;
        }
    }
    return fields;
}

bool wholeNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0';
}

std::vector<FileCount> readCsv(std::string_view counts) {
    std::istringstream in{std::string(counts)};
    std::string line;
    int filenameColumn = -1;
    int codeColumn = -1;
    std::vector<FileCount> files;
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
                for (std::size_t c = 0; c < fields.size(); ++c)
                    if (fields[c] == "code") codeColumn = static_cast<int>(c);
                if (codeColumn < 0) throw CountsError{"not cloc output: the CSV header has no code column"};
            }
            continue;
        }
        if (fields.size() == 1 && fields[0].empty()) continue;
        if (fields[0] == "SUM") break;
        double code = 0;
        if (static_cast<int>(fields.size()) <= codeColumn || !wholeNumber(fields[codeColumn], code))
            throw CountsError{"line " + std::to_string(lineNumber) + ": not cloc output: no code count"};
        files.push_back({foldersOf(fields[filenameColumn]), checkedCount(code, "line " + std::to_string(lineNumber))});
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

std::vector<CountedModule> groupClocCounts(std::string_view counts) {
    std::size_t first = counts.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) throw CountsError{"not cloc output: the file is empty"};
    std::vector<FileCount> files = counts[first] == '{' ? readJson(counts) : readCsv(counts);
    if (files.empty()) throw CountsError{"no counted files"};

    std::size_t common = files.front().folders.size();
    for (const FileCount& f : files) {
        std::size_t k = 0;
        while (k < common && k < f.folders.size() && f.folders[k] == files.front().folders[k]) ++k;
        common = k;
    }

    std::map<std::string, CountedModule> groups;
    for (const FileCount& f : files) {
        std::string folder = f.folders.size() > common ? f.folders[common] : std::string(kTopLevelModule);
        CountedModule& m = groups[folder];
        if (m.files == 0) m.name = cp437FromUtf8(folder).substr(0, kNameLength);
        m.lines += f.code;
        ++m.files;
    }
    std::vector<CountedModule> modules;
    for (auto& [folder, m] : groups) modules.push_back(m);
    return modules;
}

int importSlocCommand(const Arguments& args, std::ostream& out, std::ostream& err, Clock& /*clock*/) {
    bool adapted = false;
    std::string output;
    std::vector<std::string> inputs;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--adapted") {
            adapted = true;
        } else if (a == "-o" || a == "--output") {
            if (i + 1 >= args.size()) throw UsageError{"'" + a + "' needs a file name"};
            output = args[++i];
        } else if (a.rfind("--output=", 0) == 0) {
            output = a.substr(9);
        } else if (isOption(a)) {
            throw UsageError{"unknown option '" + a + "'"};
        } else {
            inputs.push_back(a);
        }
    }
    if (inputs.size() != 1) throw UsageError{"expects one file of cloc counts (or - for standard input)"};
    const std::string& countsPath = inputs[0];
    if (output == "-") output.clear();  // standard output, as without -o

    std::vector<CountedModule> modules;
    try {
        modules = groupClocCounts(readAll(countsPath));
    } catch (const CountsError& e) {
        throw FileRefused{countsPath, e.reason};
    }

    CliSession session;
    SessionState& s = session.state();
    long long files = 0;
    for (const CountedModule& m : modules) files += m.files;
    s.commentLine(1) = "Code sizes counted by cloc: " + std::to_string(files) + " files in " +
                       std::to_string(modules.size()) + " modules";

    // New code: the count is low, most probable and high alike (the analyst
    // widens the range later). Adapted code: the count as the total size, no
    // rework yet.
    std::vector<CodeModule> records;
    for (const CountedModule& m : modules) {
        float lines = static_cast<float>(m.lines);
        if (adapted) {
            records.push_back(CodeModule{2, m.name, lines, 0, 0, 0});
        } else {
            records.push_back(CodeModule{1, m.name, lines, lines, lines, (4.0f * lines + lines + lines) / 6.0f});
        }
    }
    session.storeModules(records);
    // The results in the file are those of the new session, as a save after
    // the estimate would leave them; adapted code without rework has no size.
    session.computeEstimate();

    std::string bytes;
    writeSessionHead(s, [&](const std::string& line) { bytes += line; });
    for (const CodeModule& m : records) bytes += moduleLine(m);

    if (output.empty()) {
        out << bytes;
        out.flush();
        if (!out) throw CommandFailed{"cannot write the output"};
    } else {
        replaceFileWith(output, bytes);
    }
    err.flush();
    return 0;
}

}  // namespace zanto::cli
