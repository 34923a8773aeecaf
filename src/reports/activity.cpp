// The activity distribution display and the console's printed section.
#include "reports/activity.h"

#include "app/estimating.h"
#include "app/program.h"
#include "model/activity.h"
#include "reports/printer_prompts.h"
#include "sections/sections.h"

namespace zanto {

void showActivityDisplay(Program& program) {
    SessionState& s = program.state;
    Console& con = program.console;
    // This comes before any output because s refers to the program's own state, so the lines below
    // read the figures as they stand after the recomputation.
    recomputeIfNeeded(program);

    con.clearScreen();
    con.printItem("ZANTO MODEL ACTIVITY DISTRIBUTION FOR ");
    con.printItem(s.sessionName);
    con.endLine();
    con.endLine();
    activityLines(con, s);
    coefficientNote(con, s);
}

// Asks for neither a session name nor the printer; a caller that wants those prompts runs them
// first.
void printActivitySection(Program& program) {
    recomputeIfNeeded(program);
    writeActivitySection(consoleSectionOutput(program), program.state);
}

}  // namespace zanto
