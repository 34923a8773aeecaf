// zanto report KIND SESSION.RDF: the bytes the printer would receive for the
// report, written to standard output.
#include <string_view>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/estimate_inputs.h"
#include "cli/html_report.h"
#include "text/printer.h"
#include "core/errors.h"
#include "sections/sections.h"

namespace zanto::cli {

namespace {

// The risk and activity displays have no report of their own in the console:
// their printed sections (as the full report prints them) end with a form feed.
void riskReport(const SectionOutput& out, CliSession& session) {
    writeResultsSection(out, session.state());
    endWithFormFeed(out);
}

void activityReport(const SectionOutput& out, CliSession& session) {
    writeActivitySection(out, session.state());
    endWithFormFeed(out);
}

struct ReportKind {
    std::string_view name;
    void (*print)(const SectionOutput&, CliSession&);
};

// The console's reports as the Reports menu prints them, RETURN keeping the
// session name of the file and F2 answering the printer warning.
const ReportKind kKinds[] = {
    {"full", [](const SectionOutput& out, CliSession& s) { writeFullReport(out, s.state(), s.modules()); }},
    {"phase", [](const SectionOutput& out, CliSession& s) { writePhaseReport(out, s.state()); }},
    {"risk", riskReport},
    {"activity", activityReport},
    {"maintenance", [](const SectionOutput& out, CliSession& s) { writeMaintenanceReport(out, s.state()); }},
    {"cdrl", [](const SectionOutput& out, CliSession& s) { writePageEstimateReport(out, s.state()); }},
};

}  // namespace

int reportCommand(const Arguments& arguments, std::ostream& out, std::ostream& err, Clock& clock) {
    if (!arguments.empty() && arguments[0] == "html")
        return htmlReportCommand({arguments.begin() + 1, arguments.end()}, out, err, clock);
    Arguments args = arguments;
    const std::vector<std::string> factors = takeFactorsOptions(args);
    if (factors.size() > 1) throw UsageError{"expects one factors file"};
    const EstimateInputs inputs = takeEstimateInputs(args, FactorsOption::LeaveIt);
    for (const std::string& a : args)
        if (isOption(a)) throw UsageError{"unknown option '" + a + "'"};
    if (args.size() != 2) throw UsageError{"expects a report kind and a session file"};
    const ReportKind* kind = nullptr;
    for (const ReportKind& k : kKinds)
        if (k.name == args[0]) kind = &k;
    if (!kind) throw UsageError{"unknown report kind '" + args[0] + "'"};

    CliSession session;
    for (const std::string& file : factors) session.takeFactorSettings(file);
    session.loadSession(args[1]);
    applyEstimateInputs(session, inputs);
    if (session.withoutSize()) noteWithoutSize(err, args[1]);
    StreamPrinterSink sink(out);
    Printer printer(sink);
    try {
        kind->print(SectionOutput{printer, clock, {}, {}}, session);
    } catch (const RuntimeFailure& failure) {
        throw CommandFailed{"temporary work file: " + errorText(failure.code)};
    }
    out.flush();
    return out ? 0 : kExitFailure;
}

}  // namespace zanto::cli
