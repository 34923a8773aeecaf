// One fixed session for the display and report tests, and the lines its
// displays and reports are expected to hold.
#pragma once

#include <string>
#include <vector>

#include "core/session_state.h"
#include "model/activity.h"
#include "fixtures.h"

namespace zanto::test {

// Results as an estimation could have left them; the figures are chosen so
// that every cell can be worked out by hand. recalcNeeded stays clear, so the
// displays show exactly these.
inline void fixedSession(SessionState& s) {
    s.sessionName = "TEST RUN";
    s.kdsiNominal = 10;
    s.kdsiSigma = 1;
    s.hoursPerManMonth = 152;
    s.dollarsPerManHour = 73;
    s.phases(1) = PhaseFigures{12, 3, 4};
    s.phases(2) = PhaseFigures{24, 4, 6};
    s.phases(3) = PhaseFigures{29, 2.5f, 11.6f};
    s.phases(4) = PhaseFigures{22, 2, 11};
    s.phases(5) = PhaseFigures{26, 2, 13};
    s.phases(6) = PhaseFigures{22, 2.8f, 7.9f};
    s.effortNominal = 135;
    s.effortLow = 100;
    s.effortHigh = 180;
    s.phaseScheduleSum = 16.3f;
    s.totalSchedule = 16.3f;
    s.eaf = 1;
    s.recalcNeeded = kFalse;
    // The estimate ends with the split of the phase efforts over the activities.
    computeActivityDistribution(s);
}

// Lines of the fixed session's phase table, heading to TOTALS, as the layout
// leaves them (no padding).
inline std::vector<std::string> expectedPhaseTable() {
    auto phase = [](const char* label, int reviewColumn, const char* review, const char* effort, const char* schedule,
                    const char* staff, const char* cost) {
        return placed({{1, label},
                       {reviewColumn, review},
                       {25, right(11, effort)},
                       {38, right(7, schedule)},
                       {47, right(8, staff)},
                       {58, right(15, cost)}});
    };
    return {
        placed({{1, "PHASE & END REVIEW"}, {30, "EFFORT"}, {38, "SCHEDULE"}, {52, "FSP"}, {65, "COSTS"}}),
        placed({{31, "(mm)"}, {38, "(months)"}, {48, "(people)"}}),
        phase("SYSTEMS ENG", 18, "(SSR)", "12.0", "3.0", "4.0", "133,152"),
        phase("PRELIM. DESIGN", 18, "(PDR)*", "24.0", "4.0", "6.0", "266,304"),
        phase("CRITICAL DESIGN", 18, "(CDR)*", "29.0", "2.5", "11.6", "321,784"),
        phase("CODE & DEBUG", 18, "(TRR)*", "22.0", "2.0", "11.0", "244,112"),
        phase("INTEGRATE & TEST", 18, "(FQT)*", "26.0", "2.0", "13.0", "288,496"),
        phase("DEV TEST & INT", 17, "(DT&E)", "22.0", "2.8", "7.9", "244,112"),
        placed({{25, "___________"}, {38, "_______"}, {58, "_______________"}}),
        "",
        placed({{1, "TOTALS "}, {24, right(12, "135.0")}, {38, right(7, "16.3")}, {57, "$" + right(15, "1,497,960")}}),
    };
}

// The fixed session's results table, headings to the coefficient note.
inline std::vector<std::string> expectedResultsTable() {
    return {
        placed({{20, "-3 SIGMA"}, {41, "NOMINAL"}, {60, "+3 SIGMA"}}),
        placed({{1, "KDSI "}, {20, right(8, "7.0")}, {40, right(8, "10.0")}, {60, right(8, "13.0")}}),
        placed({{1, "MANMONTHS"}, {17, right(11, "100.0")}, {37, right(11, "135.0")}, {57, right(11, "180.0")}}),
        // 16.3 x 100 / 135 and 16.3 x 180 / 135
        placed({{1, "SCHEDULE"}, {21, right(7, "12.1")}, {41, right(7, "16.3")}, {61, right(7, "21.7")}}),
        placed({{1, "TOTAL HOURS"},
                {15, right(13, "15,200")},
                {35, right(13, "20,520") + " "},
                {55, right(13, "27,360") + " "}}),
        placed({{1, "TOTAL COSTS"},
                {14, "$" + right(13, "1,109,600")},
                {34, "$" + right(13, "1,497,960")},
                {54, "$" + right(13, "1,997,280")}}),
        "",
        "STANDARD DEVIATION =   1.000 KDSI",
        "",
    };
}

// The fixed session's activity grid (size class of 8 to 32 KDSI), headings to
// the notes.
inline std::vector<std::string> expectedActivityTable() {
    auto cells = [](const char* label, const char* a, const char* b, const char* c, const char* d) {
        return placed({{1, label}, {20, right(9, a)}, {33, right(9, b)}, {45, right(9, c)}, {58, right(9, d)}});
    };
    // Percentages 48/10/3/2 ... of 12, 24, 29 + 22 and 26 man-months.
    return {
        placed({{1, "ACTIVITY"}, {22, "SYS ENG "}, {33, "PRELIM DSGN"}, {47, "PROGR."}, {61, "I & T"}}),
        placed({{23, "(SRR)"}, {36, "(PDR)"}, {45, "(CDR & TRR)"}, {61, "(PQT)"}}),
        cells("RQMTS ANALYSIS", "5.76", "2.40", "1.53", "0.52"),
        cells("PRODUCT DESIGN", "1.56", "10.08", "3.06", "1.04"),
        cells("PROGRAMMING", "0.48", "2.64", "28.05", "9.36"),
        cells("TEST PLANNING", "0.36", "1.20", "2.55", "0.78"),
        cells("VERIFY & VALIDATE", "0.84", "1.68", "4.59", "7.28"),
        cells("PROJECT OFFICE", "1.68", "3.12", "4.08", "2.34"),
        cells("CM/QA", "0.48", "0.72", "3.57", "2.34"),
        cells("MANUALS", "0.84", "2.16", "3.57", "2.34"),
        "",
        "NOTES:  1.0 MM =  152  HOURS",
        "THE PROGRAMMING PHASE INCLUDES BOTH CRITICAL DESIGN",
        "AND SOFTWARE CODE & DEBUG.",
    };
}

// The fixed session's page estimates, heading to the closing note; the screen
// and the printer set the SDP line apart.
inline std::vector<std::string> expectedDocumentPages(const std::string& sdpLine) {
    return {
        "CDRL INITIAL PAGE ESTIMATES FOR DOD-STD-2167A/2168",
        "",
        "SSDD, SRS, STD, AND STR PAGES = 138  ea.",
        "IRS PAGES = 76 ",
        sdpLine,
        "SDD (PRELIMINARY) PAGES = 333 ",
        "SDD PAGES (FINAL, WITHOUT LISTINGS) = 1000 ",
        "STP, CSOM PAGES = 35  ea.",
        "IDD PAGES = 143 ",
        "SPS, SPM PAGES = 22  ea.",
        "SUM, CRISD PAGES = 17  ea.",
        "FSM PAGES = 13 ",
        "VDD PAGES APPROXIMATELY 10 PER FORMAL MEDIA RELEASE.",
        "",
        "S/W DEVELOPMENT FOLDER PAGES NOT INCLUDED HERE.",
        "",
        "Page counts are approximate for each document.  See DOD-STD-2167A for",
        "an explanation of the acronyms and a description of their content.",
    };
}

}  // namespace zanto::test
