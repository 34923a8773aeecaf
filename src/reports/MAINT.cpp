// MAINT: maintenance costs over fifteen years, their display and printed report.
#include "reports/MAINT.h"

#include <cmath>
#include <string>

#include "app/dialogue.h"
#include "app/program.h"
#include "app/recovery.h"
#include "terminal/keys.h"
#include "help/HELP.h"
#include "model/maintenance.h"
#include "reports/printer_prompts.h"
#include "sections/sections.h"

namespace zanto {

namespace {

// --- Maintenance display and report -------------------------------------

void drawMaintenanceDisplay(Program& program) {
    Console& con = program.console;
    const SessionState& s = program.state;
    // The figures are worked out anew on each draw and held only in this local, so a redraw after
    // help or printing needs nothing but the session state.
    MaintenanceFigures m = computeMaintenance(s);

    con.setColour(kNormal);
    con.clearScreen();
    con.locate(1, 1);
    maintenanceHeadingLine(con);
    for (int y = 1; y <= 15; ++y) {
        // Year y goes on row y + 2, so years 1 to 15 fill rows 3 to 17 and end just above the rule
        // on row 18. Another year would run into the rule and the total.
        con.locate(y + 2, 1);
        con.printNumber(static_cast<float>(y));
        maintenanceYearValues(con, s, m, y);
    }
    printAt(program, 18, 55, "_______________");
    con.locate(19, 1);
    con.printUsing("Annual Change Traffic = ##.#", s.annualChangeTraffic);
    con.tab(40);
    con.printRaw("TOTAL COST");
    con.tab(55);
    con.printUsing("$##,###,###,###", m.totalMaintenanceCost);

    showKeyLine(program, " F1 - Help                   F2 - Print                    ESC - Exit Screen ");
}

// The printed report; false when the user cancelled at the printer warning.
bool printMaintenanceReport(Program& program) {
    program.console.clearScreen();
    askSessionName(program);
    // The name prompt has already run, so a name typed there stays in the session even when
    // printing is cancelled here.
    if (!confirmPrinter(program)) return false;
    messageBox(program, 5);
    // Row 8, column 14 is also where the progress callback of consoleSectionOutput prints, so
    // progress text from the report lands on this line.
    printAt(program, 8, 14, "PRINTING THE MAINTENANCE DISPLAY");
    writeMaintenanceReport(consoleSectionOutput(program), program.state);
    return true;
}

// The help page of the maintenance display.
constexpr int kMaintenanceHelpTopic = 34;

// Runs until ESCAPE. Help and printing both take over the screen, so the display is drawn again
// after each; other keys leave it untouched.
void showMaintenanceDisplay(Program& program) {
    drawMaintenanceDisplay(program);
    for (;;) {
        const Key key = readKey(program, KeyVariant::Maintenance);
        if (key == Key::Escape) return;
        if (key == Key::F1) {
            showHelp(program, kMaintenanceHelpTopic);
            drawMaintenanceDisplay(program);
        } else if (key == Key::F2) {
            // The result is not needed: printed or cancelled, the user returns to the display.
            printMaintenanceReport(program);
            drawMaintenanceDisplay(program);
        }
    }
}

}  // namespace

void maintenance(Program& program, MaintenanceOutput output) {
    if (output == MaintenanceOutput::Display) {
        showMaintenanceDisplay(program);
    } else {
        printMaintenanceReport(program);
    }
    // Reached once the display is left with ESCAPE, and also after a report, even one cancelled at
    // the printer warning.
    showChooseNextAction(program);
}

}  // namespace zanto
