/*
 * Turns the output of a line count into session modules in stages that feed one another. The
 * command's options are parsed and cross-checked first, giving the grouping rules and rework
 * percentages; the counts are then grouped by those rules and totalled; the groups become module
 * records in the session; a comment line can record where the sizes came from; and the session is
 * written out as file bytes. The same options object must go to the grouping and the storing,
 * since its rules shape the modules and its percentages fill their records.
 */
#include "cli/estimate_session.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "cli/cli_session.h"
#include "cli/estimate_inputs.h"
#include "cli/simulation_options.h"
#include "store/file_layouts.h"

namespace zanto::cli {

namespace {

// Empty items are dropped, so "a,,b," gives a and b, while "" or "," leaves nothing and throws.
// Blanks around a name are kept as part of it.
std::vector<std::string> commaItems(const std::string& option, const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    // The test is <= so that a text ending in a comma gets one last pass with an empty item; start
    // then moves past the size and ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (items.empty()) throw UsageError{"'" + option + "' needs one name or more, separated by commas"};
    return items;
}

// A name already in the list is not added again, which keeps repeated options harmless.
void add(std::vector<std::string>& names, const std::string& name, bool anyCase) {
    for (const std::string& n : names)
        if (anyCase ? sameLetters(n, name) : n == name) return;
    names.push_back(name);
}

void remove(std::vector<std::string>& names, const std::string& name, bool anyCase) {
    std::erase_if(names, [&](const std::string& n) { return anyCase ? sameLetters(n, name) : n == name; });
}

// "file", "dir" or "dir:DEPTH".
void byOption(const std::string& text, CountRules& rules) {
    if (text == "file") {
        rules.byFile = true;
        return;
    }
    int depth = 1;
    bool good = text == "dir";
    // "dir:3" gives depth 3. The number must run to the end of the text, so "dir:", "dir:3x" and
    // "dir:0" are all refused.
    if (text.rfind("dir:", 0) == 0) {
        const char* end = text.data() + text.size();
        auto [stop, ec] = std::from_chars(text.data() + 4, end, depth);
        good = ec == std::errc() && stop == end && depth >= 1 && depth <= 99;
    }
    if (!good) throw UsageError{"'--by' is file, dir or dir:DEPTH (1 to 99), not '" + text + "'"};
    // Resets an earlier "file", so a later "dir" takes effect.
    rules.byFile = false;
    rules.depth = depth;
}

// One trailing percent sign is optional: "25%" and "25" are read alike.
double percentOption(const std::string& option, const std::string& text) {
    std::string number = text;
    if (!number.empty() && number.back() == '%') number.pop_back();
    return numberOption(option, number, 0, 100, "a percentage from 0 to 100");
}

std::string whole(double n) { return shown("###,###,###,###", n); }

}  // namespace

CountOptions takeCountOptions(Arguments& args, bool gitAllowed) {
    CountOptions o;
    std::vector<std::string> valued = {"--by",           "--exclude-dir",     "--include-dir",   "--exclude-lang",
                                       "--include-lang", "--design-modified", "--code-modified", "--integration"};
    if (gitAllowed) valued.push_back("--git");
    takeOptions(args, valued, {"--adapted"}, {"--exclude-dir", "--include-dir", "--exclude-lang", "--include-lang"},
                [&](const std::string& option, const std::string& value) {
                    if (option == "--by") {
                        byOption(value, o.rules);
                    } else if (option == "--exclude-dir") {
                        for (const std::string& n : commaItems(option, value)) add(o.rules.excludedFolders, n, false);
                    } else if (option == "--include-dir") {
                        // Including only takes names off the exclusion list; it does not limit the
                        // count to them. Excluding and then including the same name leaves it
                        // counted. Folder names must match exactly, language names by their
                        // letters.
                        for (const std::string& n : commaItems(option, value))
                            remove(o.rules.excludedFolders, n, false);
                    } else if (option == "--exclude-lang") {
                        for (const std::string& n : commaItems(option, value)) add(o.rules.excludedLanguages, n, true);
                    } else if (option == "--include-lang") {
                        for (const std::string& n : commaItems(option, value))
                            remove(o.rules.excludedLanguages, n, true);
                    } else if (option == "--adapted") {
                        o.adapted = true;
                    } else if (option == "--design-modified") {
                        o.designModified = percentOption(option, value);
                    } else if (option == "--code-modified") {
                        o.codeModified = percentOption(option, value);
                    } else if (option == "--integration") {
                        o.integration = percentOption(option, value);
                    } else if (option == "--git") {
                        o.git = gitRange(value);
                    }
                });
    // These checks wait until every option is read, so the order on the command line does not
    // matter.
    if (o.git && o.adapted) throw UsageError{"'--adapted' and '--git' do not go together: a change has both kinds"};
    if (o.git && o.codeModified) throw UsageError{"'--code-modified' follows from the change with '--git'"};
    if (!o.git && !o.adapted) {
        // Tests whether an option was given, not its value: a percentage of 0 without '--adapted'
        // or '--git' is refused too. The message names the first one found.
        const char* rework = o.designModified ? "--design-modified"
                             : o.codeModified ? "--code-modified"
                             : o.integration  ? "--integration"
                                              : nullptr;
        if (rework) throw UsageError{"'" + std::string(rework) + "' goes with '--adapted' or '--git'"};
    }
    return o;
}

CountedCode countedCode(ClocCounts counts, const CountOptions& options, const std::string& source) {
    CountedCode code;
    // Grouping must come before the move below, which gives the counts away; from there on they
    // are read through code.counts.
    code.modules = groupCounts(counts, options.rules, &code.leftOut);
    code.counts = std::move(counts);
    for (const CountedModule& m : code.modules) {
        code.files += m.files;
        code.lines += m.lines;
        code.base += m.base;
        code.reworked += m.reworked;
    }
    if (code.modules.empty()) {
        throw FileRefused{source, code.counts.change ? "the change adds or changes no code that counts"
                                                     : "no file counts (all are in folders or languages left out)"};
    }
    return code;
}

void storeCountedModules(CliSession& session, const CountedCode& code, const CountOptions& o) {
    std::vector<CodeModule> records;
    for (const CountedModule& m : code.modules) {
        if (code.counts.change) {
            // A changed module can yield two records of the same name, one for added lines and one
            // for earlier code, or none when both are zero.
            if (m.added > 0) records.push_back(newCodeModule(m.name, m.added, {}));
            if (m.base > 0) {
                // With 400 lines before the change and 100 of them reworked, this is 25. The test
                // on m.base also keeps the division from a zero divisor.
                const float cm = static_cast<float>(100 * m.reworked / m.base);
                // Design modified defaults to 0, but integration not given follows the code
                // modified percentage.
                records.push_back(asSaved(CodeModule{2, m.name, static_cast<float>(m.base),
                                                     static_cast<float>(o.designModified.value_or(0)), cm,
                                                     o.integration ? static_cast<float>(*o.integration) : cm}));
            }
        } else if (o.adapted) {
            // Here a percentage not given counts as 0, integration included.
            records.push_back(asSaved(CodeModule{
                2, m.name, static_cast<float>(m.lines), static_cast<float>(o.designModified.value_or(0)),
                static_cast<float>(o.codeModified.value_or(0)), static_cast<float>(o.integration.value_or(0))}));
        } else {
            records.push_back(newCodeModule(m.name, m.lines, {}));
        }
    }
    session.storeModules(records);
}

void noteTheCount(CliSession& session, const CountedCode& code, const CountOptions& o) {
    SessionState& s = session.state();
    std::string note = "Code sizes counted by cloc: " + whole(double(code.files)) + " files in " +
                       whole(double(code.modules.size())) + " modules";
    if (o.git)
        note = "Change " + o.git->base + ".." + o.git->head + " counted by cloc: " + whole(double(code.files)) +
               " files in " + whole(double(code.modules.size())) + " modules";
    // A line of blanks counts as empty. When all five lines are in use the note is dropped, so the
    // user's own comments are never overwritten.
    for (int k = 1; k <= 5; ++k) {
        const std::string& line = s.commentLine(k);
        if (line.find_first_not_of(' ') == std::string::npos) {
            s.commentLine(k) = cp437FromUtf8(note);
            return;
        }
    }
}

std::string sessionFileBytes(CliSession& session) {
    std::string bytes;
    // The head must be complete before the module lines follow it; the pieces are joined with no
    // separator added here.
    writeSessionHead(session.state(), [&](const std::string& line) { bytes += line; });
    session.forEachModule([&](long long, const CodeModule& m) { appendModuleLine(bytes, m); });
    return bytes;
}

}  // namespace zanto::cli
