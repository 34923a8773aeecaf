// zanto estimate [PATH... | -]: counts the code with cloc (or reads cloc's
// counts from standard input), makes a session of it with the inputs given
// as options, and writes the estimate as text, JSON, Markdown or the HTML
// page; -o saves the session.
#include <algorithm>

#include "cli/cli_session.h"
#include "cli/cloc_run.h"
#include "cli/commands.h"
#include "cli/estimate_inputs.h"
#include "cli/estimate_output.h"
#include "cli/estimate_session.h"
#include "cli/html_report.h"
#include "core/errors.h"

namespace zanto::cli {

// Each taker removes its own options from the copy, so what is left in args at the end is either a
// path or an unknown option. The usage checks here all come before the count, so a mistyped option
// or a bad mix of paths is refused without counting the code. Every failure leaves as an
// exception; the only return value is 0.
int estimateCommand(const Arguments& arguments, std::ostream& out, std::ostream& err, Clock& clock) {
    Arguments args = arguments;
    EstimateInputs inputs = takeEstimateInputs(args, FactorsOption::WholeFile);
    const CountOptions counting = takeCountOptions(args, true);
    std::string format = "text";
    std::string output;
    takeOptions(
        args, {"--format", "-f", "-o", "--output"}, {}, {}, [&](const std::string& option, const std::string& value) {
            if (option == "--format" || option == "-f") {
                format = value;
            } else {
                if (value.empty() || value == "-")
                    throw UsageError{"'" + option +
                                     "' needs the name of a session file (.RDF); the estimate goes to standard output"};
                output = value;
            }
        });
    std::vector<std::string> paths;
    for (const std::string& a : args) {
        if (isOption(a)) throw UsageError{"unknown option '" + a + "'"};
        paths.push_back(a);
    }
    if (format != "text" && format != "json" && format != "md" && format != "html")
        throw UsageError{"'--format' is text, json, md or html, not '" + format + "'"};
    const bool fromInput = std::find(paths.begin(), paths.end(), "-") != paths.end();
    if (fromInput && paths.size() > 1) throw UsageError{"'-' (counts on standard input) stands alone, without paths"};
    if (counting.git && paths.size() > 1) throw UsageError{"'--git' counts the change below one path"};
    // The default comes after the checks on the number of paths, and it makes paths[0] exist for
    // --git and for the session name below.
    if (paths.empty()) paths.push_back(".");

    // The count.
    ClocCounts counts;
    std::string source;
    if (fromInput) {
        source = "standard input";
        try {
            counts = readClocCounts(readCountsFile("-"));
        } catch (const CountsError& e) {
            // The reason alone says nothing about where the counts came from, so the source is
            // added here.
            throw FileRefused{source, e.reason};
        }
        if (counting.git && !counts.change)
            throw FileRefused{source, "counts of a tree, not of a change (cloc --diff)"};
    } else if (counting.git) {
        source = paths[0];
        counts = countChange(paths[0], *counting.git, counting.rules);
    } else {
        for (const std::string& p : paths) source += (source.empty() ? "" : " ") + p;
        counts = countTree(paths, counting.rules);
    }
    const CountedCode code = countedCode(std::move(counts), counting, source);

    // The session.
    CliSession session;
    // The modules go in before the inputs: applyEstimateInputs rewrites their sizes for the spread
    // and then computes the estimate from them.
    storeCountedModules(session, code, counting);
    // Without --name the session is named after the first path alone, even when several were
    // counted. With --git main..HEAD the name ends in " main..HEAD". Counts from standard input
    // have no folder to name it by.
    if (!inputs.name && !fromInput) {
        std::string name = countedFolderName(paths[0]);
        if (counting.git) name += " " + counting.git->base + ".." + counting.git->head;
        session.state().sessionName = cp437FromUtf8(name);
    }
    // With the default filled in, a spread is set on every run, so applyEstimateInputs never takes
    // its early return and the new session is computed even without any option.
    if (!inputs.spread) inputs.spread = kCountSpread;
    applyEstimateInputs(session, inputs);
    noteTheCount(session, code, counting);
    // With --schedule given, applyEstimateInputs has already refused a session without size under
    // that option's name.
    if (session.withoutSize()) throw FileRefused{source, "the counted code adds up to no size"};

    // The session is saved before anything is written to out, so output that fails later does not
    // cost the user the session file.
    if (!output.empty()) replaceFileWith(output, sessionFileBytes(session));
    const CountSource counted{source, &code, &counting};
    try {
        if (format == "json") {
            writeEstimateJson(out, session, counted);
        } else if (format == "md") {
            writeEstimateMarkdown(out, session, counted);
        } else if (format == "html") {
            out << htmlPage(session, source, clock, nullptr);
        } else {
            writeEstimateText(out, session, counted);
        }
    } catch (const RuntimeFailure& failure) {
        throw CommandFailed{"temporary work file: " + errorText(failure.code)};
    }
    // A buffered stream may report a full disk or a closed pipe only when it is flushed, so the
    // state is tested after the flush.
    out.flush();
    if (!out) throw CommandFailed{"cannot write the output"};
    err.flush();
    return 0;
}

}  // namespace zanto::cli
