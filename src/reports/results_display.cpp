// The results (risk) display: size, effort, schedule, hours and costs at the
// low, nominal and high size.
#include "reports/results_display.h"

#include "app/estimating.h"
#include "reports/printer_prompts.h"
#include "sections/sections.h"
#include "app/program.h"

namespace zanto {

void showResultsDisplay(Program& program) {
    SessionState& s = program.state;
    Console& con = program.console;
    recomputeIfNeeded(program);

    con.clearScreen();
    con.printItem("ZANTO MODEL RESULTS FOR ");
    con.printItem(s.sessionName);
    con.endLine();
    con.endLine();
    resultsLines(con, s);
}

void printResultsSection(Program& program) {
    recomputeIfNeeded(program);
    writeResultsSection(consoleSectionOutput(program), program.state);
}

}  // namespace zanto
