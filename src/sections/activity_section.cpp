// The activity table: the phase efforts split over eight activities.
#include "text/printer.h"
#include "core/session_state.h"
#include "model/activity.h"
#include "model/figures.h"
#include "sections/sections.h"

namespace zanto {

namespace {

// Lays out the activity efforts as eight rows of four phase cells, then the notes on hours and
// phases. activityLines needs only a LineLayout and the session, while writeActivitySection runs
// it on the printer inside one output block, between a title and the coefficient note. It ends
// without a form feed, which the report that calls it supplies.
constexpr int kCellColumns[4] = {20, 33, 45, 58};

}  // namespace

// Rows 3 to 17 of the screen; the printed section has the same lines.
void activityLines(LineLayout& out, const SessionState& s) {
    out.printItem("ACTIVITY");
    out.tab(22);
    out.printItem("SYS ENG ");
    out.tab(33);
    out.printItem("PRELIM DSGN");
    out.tab(47);
    out.printItem("PROGR.");
    out.tab(61);
    out.printItem("I & T");
    out.endLine();
    out.tab(23);
    out.printItem("(SRR)");
    out.tab(36);
    out.printItem("(PDR)");
    out.tab(45);
    out.printItem("(CDR & TRR)");
    out.tab(61);
    out.printItem("(PQT)");
    out.endLine();
    for (int a = 1; a <= 8; ++a) {
        out.printItem(kActivityLabels[a - 1]);
        for (int k = 1; k <= 4; ++k) {
            out.tab(kCellColumns[k - 1]);
            // The picture is nine characters wide, so a cell at column 20 ends at 28, clear of the
            // next one at 33.
            out.printUsing("##,###.##", s.activityEffort(a, k));
        }
        out.endLine();
    }
    out.endLine();
    out.printItem("NOTES:  1.0 MM = ");
    out.printNumber(s.hoursPerManMonth);
    out.printItem(" HOURS");
    out.endLine();
    out.printLine("THE PROGRAMMING PHASE INCLUDES BOTH CRITICAL DESIGN");
    out.printLine("AND SOFTWARE CODE & DEBUG.");
}

void writeActivitySection(const SectionOutput& output, const SessionState& s) {
    Printer& out = output.out;
    output.block([&] {
        out.printItem("ZANTO MODEL ACTIVITY DISTRIBUTION FOR ");
        out.printItem(s.sessionName);
        out.endLine();
        out.endLine();
        activityLines(out, s);
        out.endLine();
        // Adds no line for the default coefficients, which leaves just the blank lines around it.
        coefficientNote(out, s);
        out.endLine();
    });
}

}  // namespace zanto
