// The phase distribution: effort, schedule, staff and cost of the six phases,
// with totals, productivity, the environmental modifier and the mode line.
#include <string>

#include "text/printer.h"
#include "core/numbers.h"
#include "core/session_state.h"
#include "model/activity.h"
#include "model/figures.h"
#include "sections/sections.h"

namespace zanto {

namespace {

// Prints the phase distribution from figures already held in the session; only costs, labour hours
// and productivity are worked out here. writePhaseSection sets the order: size line, table,
// productivity, closing lines and coefficient note, all in one output block. The helpers write to
// a LineLayout and some continue a line the caller began, so the order of calls matters.
struct PhaseRowLabel {
    const char* phase;
    int reviewColumn;
    const char* review;
};

const PhaseRowLabel kPhaseRows[6] = {
    {"SYSTEMS ENG", 18, "(SSR)"},   {"PRELIM. DESIGN", 18, "(PDR)*"},   {"CRITICAL DESIGN", 18, "(CDR)*"},
    {"CODE & DEBUG", 18, "(TRR)*"}, {"INTEGRATE & TEST", 18, "(FQT)*"}, {"DEV TEST & INT", 17, "(DT&E)"},
};

// Man-months times hours per man-month: 10 mm at 152 hours give 1,520 hours. The total cost and
// the closing lines both use it.
float directLaborHours(const SessionState& s) { return s.effortNominal * s.hoursPerManMonth; }

}  // namespace

void phaseLocLine(LineLayout& out, const SessionState& s) {
    out.printItem("LOC to be developed is ");
    // One picture takes the three values in order, so the list must match its number fields.
    out.printUsing("##,###,###.# KDSI (### HRS/MM, $###.## /HR)",
                   {s.kdsiNominal, s.hoursPerManMonth, s.dollarsPerManHour});
    out.endLine();
}

void phaseTable(LineLayout& out, const SessionState& s) {
    out.printItem("PHASE & END REVIEW");
    out.tab(30);
    out.printItem("EFFORT");
    out.tab(38);
    out.printItem("SCHEDULE");
    out.tab(52);
    out.printItem("FSP");
    out.tab(65);
    out.printItem("COSTS");
    out.endLine();
    out.tab(31);
    out.printItem("(mm)");
    out.tab(38);
    out.printItem("(months)");
    out.tab(48);
    out.printItem("(people)");
    out.endLine();

    for (int k = 1; k <= 6; ++k) {
        const PhaseRowLabel& label = kPhaseRows[k - 1];
        const PhaseFigures& p = s.phases(k);
        out.printItem(label.phase);
        out.tab(label.reviewColumn);
        out.printItem(label.review);
        out.tab(25);
        out.printUsing("#,###,###.#", p.effort);
        out.tab(38);
        out.printUsing("#,###.#", p.schedule);
        out.tab(47);
        out.printUsing("##,###.#", p.staff);
        out.tab(58);
        // Effort becomes hours and then money: 10 mm at 152 hours and $50 an hour cost 76,000.
        out.printUsing("###,###,###,###", p.effort * s.dollarsPerManHour * s.hoursPerManMonth);
        out.endLine();
    }

    out.tab(25);
    out.printItem("___________");
    out.tab(38);
    out.printItem("_______");
    out.tab(58);
    out.printItem("_______________");
    out.endLine();
    out.endLine();

    out.printItem("TOTALS ");
    // The total's picture is one character wider than the rows' and starts one column earlier, so
    // both end at column 35. The cost total does the same with its dollar sign, ending at column
    // 72.
    out.tab(24);
    out.printUsing("##,###,###.#", s.effortNominal);
    out.tab(38);
    out.printUsing("#,###.#", s.phaseScheduleSum);
    out.tab(57);
    // Taken from the nominal effort, not by adding the printed rows, so rounding in the rows does
    // not build up in it.
    out.printUsing("$###,###,###,###", directLaborHours(s) * s.dollarsPerManHour);
    out.endLine();
}

// The bracketed figure leaves out five support activities of Preliminary
// Design and all of Integrate & Test.
void productivityFigures(LineLayout& out, const SessionState& s) {
    // Systems engineering (phase 1) and the final test phase (6) do not count as development. With
    // 120 mm in all, 8 in phase 1 and 12 in phase 6, 100 remain.
    float developmentEffort = s.effortNominal - s.phases(1).effort - s.phases(6).effort;
    // With no development effort there is nothing to divide by, so a single zero is printed
    // without the bracketed figure.
    if (developmentEffort == 0) {
        out.printUsing("#,###.# loc/mm", 0.0);
        out.endLine();
        return;
    }
    // The second index, 2, is the Preliminary Design column of the activity table.
    float excludedActivityEffort = s.activityEffort(1, 2) + s.activityEffort(6, 2) + s.activityEffort(7, 2) +
                                   s.activityEffort(4, 2) + s.activityEffort(5, 2);
    // KDSI counts thousands, hence the factor 1000: 20 KDSI over 100 mm give 200.0 loc/mm.
    out.printUsing("#,###.# ", 1000 * s.kdsiNominal / developmentEffort);
    // Continuing with 5 mm of excluded activities and 20 mm in phase 5, the divisor is 75 and the
    // bracketed figure 266.7.
    float divisor = developmentEffort - excludedActivityEffort - s.phases(5).effort;
    out.printUsing("(#,###.#) loc/mm", 1000 / divisor * s.kdsiNominal);
    out.endLine();
}

void phaseClosingLines(LineLayout& out, const SessionState& s) {
    out.printItem("Environmental Modifier =");
    out.printUsing("###.###", s.eaf);
    out.printItem(" with a ");
    out.printItem(s.ratingCode(s.factorRating(19)));
    out.printItem(" schedule");
    out.endLine();

    out.printItem("Total Direct Labor Hours =");
    out.printUsing("##,###,###,###", directLaborHours(s));
    out.endLine();

    out.printItem(std::string(modeName(static_cast<int>(roundHalfEven(s.factorRating(20))))) +
                  " Software Development Mode ");
    // The mode text above leaves its line open. The first note printed completes that line, a
    // schedule note after a personnel note gets its own, and with neither the last branch ends the
    // line.
    bool personnelNote = isSet(s.phaseStaffForced);
    if (personnelNote) {
        out.printItem("and Personnel have been FORCED");
        out.endLine();
    }
    if (isSet(s.totalScheduleForced) || isSet(s.phaseScheduleForced)) {
        out.printItem("and the schedule has been FORCED");
        out.endLine();
    } else if (!personnelNote) {
        out.endLine();
    }
}

void writePhaseSection(const SectionOutput& output, const SessionState& s) {
    Printer& out = output.out;
    output.block([&] {
        printDateAndTime(out, output.clock);
        out.endLine();
        out.printItem("ZANTO MODEL RESULTS FOR   ");
        out.nextZone();
        out.printItem(s.sessionName);
        out.endLine();
        phaseLocLine(out, s);
        out.endLine();
        phaseTable(out, s);
        out.endLine();
        // Left open on purpose: productivityFigures writes its numbers after this label and ends
        // the line.
        out.printItem("Total Productivity = ");
        productivityFigures(out, s);
        phaseClosingLines(out, s);
        coefficientNote(out, s);
        for (int i = 0; i < 4; ++i) out.endLine();
    });
}

}  // namespace zanto
