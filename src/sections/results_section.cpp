// The results (risk) table: size, effort, schedule, hours and costs at the
// low, nominal and high size.
#include "text/printer.h"
#include "core/session_state.h"
#include "sections/sections.h"

namespace zanto {

namespace {

// The low and high schedules scale the nominal one by the efforts; with no
// estimate made yet there is nothing to scale.
float scaledSchedule(const SessionState& s, float effort) {
    if (s.effortNominal == 0) return 0;
    // A straight proportion: a 12 month schedule at 100 mm nominal becomes 9.6 months for a low
    // effort of 80 mm.
    return s.totalSchedule * effort / s.effortNominal;
}

// One row of the table, with a picture and a start column for each size. Wider pictures start
// further left, so the numbers of all rows end at columns 27, 47 and 67; changing a picture's
// width means moving its column too.
struct TableRow {
    const char* label;
    const char* pictures[3];
    int columns[3];
};

const TableRow kRows[5] = {
    {"KDSI ", {"##,###.#", "##,###.#", "##,###.#"}, {20, 40, 60}},
    {"MANMONTHS", {"#,###,###.#", "#,###,###.#", "#,###,###.#"}, {17, 37, 57}},
    {"SCHEDULE", {"#,###.#", "#,###.#", "#,###.#"}, {21, 41, 61}},
    {"TOTAL HOURS", {"#,###,###,###", "#,###,###,### ", "#,###,###,### "}, {15, 35, 55}},
    {"TOTAL COSTS", {"$#,###,###,###", "$#,###,###,###", "$#,###,###,###"}, {14, 34, 54}},
};

}  // namespace

void resultsLines(LineLayout& out, const SessionState& s) {
    out.tab(20);
    out.printItem("-3 SIGMA");
    out.tab(41);
    out.printItem("NOMINAL");
    out.tab(60);
    out.printItem("+3 SIGMA");
    out.endLine();

    // Three standard deviations either side: 20 KDSI with a sigma of 1.5 gives 15.5 and 24.5.
    float spread = 3 * s.kdsiSigma;
    const float efforts[3] = {s.effortLow, s.effortNominal, s.effortHigh};
    // The first index follows the order of kRows, so reordering one means reordering the other.
    float cells[5][3];
    cells[0][0] = s.kdsiNominal - spread;
    cells[0][1] = s.kdsiNominal;
    cells[0][2] = s.kdsiNominal + spread;
    for (int c = 0; c < 3; ++c) {
        cells[1][c] = efforts[c];
        cells[3][c] = efforts[c] * s.hoursPerManMonth;
        cells[4][c] = efforts[c] * s.hoursPerManMonth * s.dollarsPerManHour;
    }
    // Filled apart from the loop because the nominal schedule is printed as stored, without
    // scaling.
    cells[2][0] = scaledSchedule(s, s.effortLow);
    cells[2][1] = s.totalSchedule;
    cells[2][2] = scaledSchedule(s, s.effortHigh);

    for (int r = 0; r < 5; ++r) {
        out.printItem(kRows[r].label);
        for (int c = 0; c < 3; ++c) {
            out.tab(kRows[r].columns[c]);
            out.printUsing(kRows[r].pictures[c], cells[r][c]);
        }
        out.endLine();
    }
    out.endLine();
    out.printItem("STANDARD DEVIATION = ");
    out.printUsing("###.### KDSI", s.kdsiSigma);
    out.endLine();
    out.endLine();
    coefficientNote(out, s);
}

// Ends with blank lines only; the full report sends the form feed after it.
void writeResultsSection(const SectionOutput& output, const SessionState& s) {
    Printer& out = output.out;
    output.block([&] {
        printResultsHeading(out, output.clock, s.sessionName);
        resultsLines(out, s);
        for (int i = 0; i < 3; ++i) out.endLine();
    });
}

}  // namespace zanto
