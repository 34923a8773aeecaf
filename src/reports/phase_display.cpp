// The phase distribution: effort, schedule, staff and cost of the six phases,
// with totals, productivity, the environmental modifier and the mode line.
#include "reports/phase_display.h"

#include "core/numbers.h"
#include "app/estimating.h"
#include "reports/printer_prompts.h"
#include "sections/sections.h"
#include "app/program.h"
#include "app/recovery.h"

namespace zanto {

void showPhaseDisplay(Program& program) {
    SessionState& s = program.state;
    Console& con = program.console;
    recomputeIfNeeded(program);

    con.clearScreen();
    con.printItem("ZANTO MODEL PHASE DISTRIBUTION");
    // With a name, a blank line follows the heading; without one, the word FOR and the blank line
    // are both left out, so everything below sits one row higher.
    if (!s.sessionName.empty()) {
        con.printItem(" FOR ");
        con.printItem(s.sessionName);
        con.endLine();
        con.endLine();
    } else {
        con.endLine();
    }
    phaseLocLine(con, s);
    con.endLine();
    phaseTable(con, s);
    con.endLine();
    // No line end follows the label, so the figures continue on its row.
    con.printItem("Total Productivity =");
    productivityFigures(con, s);
    phaseClosingLines(con, s);
    // The comparison is exact: any other spelling, such as "Default", brings up the note. The
    // colour goes back to normal before the closing footnote is printed.
    if (s.coefficientSetName != "DEFAULT") {
        con.setColour(kReverse);
        con.printItem(s.coefficientSetName);
        con.printItem(" equation coefficients have been used.");
        con.setColour(kNormal);
        con.endLine();
    }
    con.printLine("*  -  Items are included in Total Productivity calculation");
}

// Unlike the display, this does not call recomputeIfNeeded, so the figures in the state must be
// current before the call.
void printPhaseSection(Program& program) { writePhaseSection(consoleSectionOutput(program), program.state); }

}  // namespace zanto
