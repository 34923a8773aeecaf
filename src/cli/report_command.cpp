// zanto report KIND SESSION.RDF: the bytes the printer would receive for the
// report, written to standard output.
#include <string_view>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "reports/MAINT.h"
#include "reports/activity.h"
#include "reports/document_pages.h"
#include "reports/printed_reports.h"
#include "reports/results_display.h"
#include "app/program.h"
#include "app/recovery.h"

namespace zanto::cli {

namespace {

// The risk and activity displays have no report of their own in the console:
// their printed sections (as the full report prints them) end with a form feed.
void endWithFormFeed(Program& program) {
    withRecovery(program, [&] {
        program.printer.formFeed();
        program.printer.finish();
    });
}

void riskReport(Program& program) {
    printResultsSection(program);
    endWithFormFeed(program);
}

void activityReport(Program& program) {
    printActivitySection(program);
    endWithFormFeed(program);
}

void maintenanceReport(Program& program) {
    program.state.requestCode = 3;
    maintenance(program, 3);
}

struct ReportKind {
    std::string_view name;
    bool asksFirst;  // runs the session-name prompt and the printer warning
    void (*print)(Program&);
};

const ReportKind kKinds[] = {
    {"full", true, printFullReport},
    {"phase", true, printPhaseReport},
    {"risk", false, riskReport},
    {"activity", false, activityReport},
    {"maintenance", true, maintenanceReport},
    {"cdrl", true, printDocumentPageEstimates},
};

}  // namespace

int reportCommand(const Arguments& args, std::ostream& out, std::ostream& err, Clock& clock) {
    for (const std::string& a : args)
        if (isOption(a)) throw UsageError{"unknown option '" + a + "'"};
    if (args.size() != 2) throw UsageError{"expects a report kind and a session file"};
    const ReportKind* kind = nullptr;
    for (const ReportKind& k : kKinds)
        if (k.name == args[0]) kind = &k;
    if (!kind) throw UsageError{"unknown report kind '" + args[0] + "'"};

    PrivateProgram session(out, clock);
    session.loadSession(args[1]);
    if (session.withoutSize()) noteWithoutSize(err, args[1]);
    // RETURN keeps the session name of the file; F2 answers the printer warning.
    std::vector<std::string> keys;
    if (kind->asksFirst) keys = {"RETURN", "F2"};
    session.runWithKeys(keys, kind->print);
    out.flush();
    return out ? 0 : kExitFailure;
}

}  // namespace zanto::cli
