// The activity distribution: the phase efforts split over eight activities by
// the percentages of the project's size class.
#include "reports/activity.h"

#include "app/estimating.h"
#include "app/program.h"
#include "app/recovery.h"

namespace zanto {

namespace {

const char* const kActivityLabels[8] = {
    "RQMTS ANALYSIS", "PRODUCT DESIGN", "PROGRAMMING", "TEST PLANNING",
    "VERIFY & VALIDATE", "PROJECT OFFICE", "CM/QA", "MANUALS",
};

constexpr int kCellColumns[4] = {20, 33, 45, 58};

// Effort that activity phase k splits; DT&E takes no part.
float splitEffort(const SessionState& s, int k) {
    switch (k) {
        case 1: return s.phases(1).effort;
        case 2: return s.phases(2).effort;
        case 3: return s.phases(3).effort + s.phases(4).effort;
        default: return s.phases(5).effort;
    }
}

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

void coefficientNote(LineLayout& out, const SessionState& s) {
    if (s.coefficientSetName == "DEFAULT") return;
    out.printItem(s.coefficientSetName);
    out.printItem(" equation coefficients have been used.");
    out.endLine();
}

}  // namespace

void computeActivityDistribution(SessionState& state) {
    // The last test that holds wins.
    state.sizeClass = 13;
    if (state.kdsiNominal < 128) state.sizeClass = 9;
    if (state.kdsiNominal < 32) state.sizeClass = 5;
    if (state.kdsiNominal < 8) state.sizeClass = 1;

    for (int a = 1; a <= 8; ++a)
        for (int k = 1; k <= 4; ++k)
            state.activityEffort(a, k) = static_cast<float>(
                double(state.activityPercent(state.sizeClass + k - 1, a)) * splitEffort(state, k) / 100);
}

void showActivityDisplay(Program& program) {
    SessionState& s = program.state;
    Console& con = program.console;
    recomputeIfNeeded(program);
    computeActivityDistribution(s);

    con.clearScreen();
    con.printItem("ZANTO MODEL ACTIVITY DISTRIBUTION FOR ");
    con.printItem(s.sessionName);
    con.endLine();
    con.endLine();
    activityLines(con, s);
    coefficientNote(con, s);
}

void printActivitySection(Program& program) {
    SessionState& s = program.state;
    Printer& out = program.printer;
    recomputeIfNeeded(program);
    computeActivityDistribution(s);

    withRecovery(program, [&] {
        out.printItem("ZANTO MODEL ACTIVITY DISTRIBUTION FOR ");
        out.printItem(s.sessionName);
        out.endLine();
        out.endLine();
        activityLines(out, s);
        out.endLine();
        coefficientNote(out, s);
        out.endLine();
    });
}

}  // namespace zanto
