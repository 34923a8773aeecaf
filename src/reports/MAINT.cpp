// Maintenance costs over fifteen years, their display and printed report.
#include "core/words.h"
#include "reports/MAINT.h"

#include <cmath>
#include <string>

#include "console/keys.h"
#include "help/HELP.h"
#include "reports/printer_prompts.h"
#include "app/dialogue.h"
#include "app/program.h"
#include "app/recovery.h"

namespace zanto {

MaintenanceFigures computeMaintenance(const SessionState& s) {
    MaintenanceFigures m;
    const float sizePower = static_cast<float>(std::pow(static_cast<double>(s.kdsiNominal), static_cast<double>(s.coefB)));
    m.maintenanceBaseEffort = s.coefA * sizePower;

    // The development mode (factor 20) has no maintenance multiplier.
    m.maintenanceEaf = 1;
    for (int i = 1; i <= 19; ++i) m.maintenanceEaf *= s.maintenanceMultiplier(i, s.factorRating(i));

    const float effort = m.maintenanceBaseEffort * m.maintenanceEaf;
    float index = 1;
    for (int y = 1; y <= 15; ++y) {
        // The first three years change more than the steady years from year 4 on.
        float k = y == 1 ? 1.5f : y == 2 ? 1.3f : y == 3 ? 1.15f : 1.0f;
        m.yearEffort(y) = s.annualChangeTraffic * effort * k / 100;
        m.yearStaff(y) = m.yearEffort(y) / 12;
        index *= s.inflationPercent(y) / 100 + 1;
        m.inflationIndex(y) = index;
        m.yearRate(y) = s.dollarsPerManHour * index;
        m.yearCost(y) = s.hoursPerManMonth * m.yearEffort(y) * m.yearRate(y);
        m.totalMaintenanceCost += m.yearCost(y);
    }
    return m;
}

namespace {

// --- Maintenance display and report -------------------------------------

// Screen and paper share the heading and the columns of the year lines.
void headingLine(LineLayout& out) {
    out.printRaw("YEAR");
    out.tab(12);
    out.printRaw("EFFORT (mm)");
    out.tab(31);
    out.printRaw("FSP");
    out.tab(37);
    out.printRaw("INFL");
    out.tab(48);
    out.printRaw("RATE");
    out.tab(65);
    out.printRaw("COST");
}

void yearValues(LineLayout& out, const SessionState& s, const MaintenanceFigures& m, int y) {
    out.tab(10);
    out.printUsing("###,###,###.#", m.yearEffort(y));
    out.tab(25);
    out.printUsing("###,###.#", m.yearStaff(y));
    out.tab(37);
    out.printUsing("##.#%", s.inflationPercent(y));
    out.tab(45);
    out.printUsing("$###.##", m.yearRate(y));
    out.tab(55);
    out.printUsing("$##,###,###,###", m.yearCost(y));
}

void drawMaintenanceDisplay(Program& program) {
    Console& con = program.console;
    const SessionState& s = program.state;
    MaintenanceFigures m = computeMaintenance(s);

    con.setColour(15, 0);
    con.clearScreen();
    con.locate(1, 1);
    headingLine(con);
    for (int y = 1; y <= 15; ++y) {
        con.locate(y + 2, 1);
        con.printNumber(static_cast<float>(y));
        yearValues(con, s, m, y);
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

void printMaintenanceLines(Program& program) {
    Printer& out = program.printer;
    const SessionState& s = program.state;
    MaintenanceFigures m = computeMaintenance(s);

    printDateAndTime(program);
    if (out.column() > 1) out.endLine();
    out.printItem("ZANTO MODEL MAINTENANCE COSTS FOR ");
    out.printItem(s.sessionName);
    out.endLine();
    headingLine(out);
    out.endLine();
    for (int y = 1; y <= 15; ++y) {
        out.printUsing("##", static_cast<float>(y));
        yearValues(out, s, m, y);
        out.endLine();
    }
    out.tab(55);
    out.printRaw("_______________");
    out.endLine();
    out.printUsing("Annual Change Traffic = ##.#", s.annualChangeTraffic);
    out.tab(40);
    out.printRaw("TOTAL COST");
    out.tab(55);
    // Paper has room for one digit more than the screen.
    out.printUsing("$###,###,###,###", m.totalMaintenanceCost);
    out.endLine();
    out.formFeed();
    out.finish();
}

// The printed report; false when the user cancelled at the printer warning.
bool printMaintenanceReport(Program& program) {
    program.console.clearScreen();
    askSessionName(program);
    if (!confirmPrinter(program)) return false;
    messageBox(program, 5);
    printAt(program, 8, 14, "PRINTING THE MAINTENANCE DISPLAY");
    withRecovery(program, [&] { printMaintenanceLines(program); });
    return true;
}

void showMaintenanceDisplay(Program& program) {
    drawMaintenanceDisplay(program);
    for (;;) {
        std::string key = readKey(program, KeyVariant::Maintenance);
        if (key == words::kEscape) return;
        if (key == words::kF1) {
            program.state.helpTopic = 34;
            showHelp(program, program.state.helpTopic);
            drawMaintenanceDisplay(program);
        } else if (key == words::kF2) {
            printMaintenanceReport(program);
            drawMaintenanceDisplay(program);
        }
    }
}

}  // namespace

void maintenance(Program& program, float requestCode) {
    if (requestCode == 2) {
        showMaintenanceDisplay(program);
    } else if (requestCode == 3) {
        printMaintenanceReport(program);
    } else {
        return;
    }
    showChooseNextAction(program);
}

}  // namespace zanto
