// The maintenance years: the lines the display and the report share, and the
// printed report.
#include "text/printer.h"
#include "core/session_state.h"
#include "model/maintenance.h"
#include "sections/sections.h"

namespace zanto {

// Screen and paper share the heading and the columns of the year lines.
void maintenanceHeadingLine(LineLayout& out) {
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

void maintenanceYearValues(LineLayout& out, const SessionState& s, const MaintenanceFigures& m, int y) {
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

namespace {

void writeMaintenanceLines(Printer& out, Clock& clock, const SessionState& s) {
    MaintenanceFigures m = computeMaintenance(s);

    printDateAndTime(out, clock);
    if (out.column() > 1) out.endLine();
    out.printItem("ZANTO MODEL MAINTENANCE COSTS FOR ");
    out.printItem(s.sessionName);
    out.endLine();
    maintenanceHeadingLine(out);
    out.endLine();
    for (int y = 1; y <= 15; ++y) {
        out.printUsing("##", static_cast<float>(y));
        maintenanceYearValues(out, s, m, y);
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

}  // namespace

void writeMaintenanceReport(const SectionOutput& output, const SessionState& s) {
    output.block([&] { writeMaintenanceLines(output.out, output.clock, s); });
}

}  // namespace zanto
