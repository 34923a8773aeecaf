/*
 * Runs the report displays on a scenario's screen and compares rows, colours and session state
 * with what is expected. Most tests go through Shown, which fills the session with fixed figures,
 * applies the test's own changes and then calls the display. Whole tables come from helpers, while
 * rows that depend on a changed field are spelled out in the test. The activity distribution is
 * also computed directly, without a display, to check its size classes and sums. Tests that set
 * recalcNeeded check that a display estimates first, or gives up when there is no code.
 */
#include <gtest/gtest.h>

#include "core/numbers.h"
#include "model/estimate.h"
#include "reports/activity.h"
#include "reports/document_pages.h"
#include "reports/phase_display.h"
#include "reports/results_display.h"
#include "reports_fixture.h"
#include "scenario.h"

using namespace zanto;
using namespace zanto::test;

namespace {

// Holds the scenario after one display has run, so that a test can read the screen and the state
// the display left behind.
struct Shown {
    Scenario s;
    // What s.call gave back: true when the display ran to its end, false when it was unwound.
    bool returned = false;

    // The order matters: change runs after fixedSession, so its values win, and before the
    // display, so they show on the screen.
    Shown(void (*display)(Program&), const std::function<void(SessionState&)>& change = {}) {
        s.initialise();
        fixedSession(s.state());
        if (change) change(s.state());
        returned = s.call({}, display);
    }
};

// Rows from `first` on hold these lines, and the row after them is empty.
void expectRows(const Scenario& s, int first, const std::vector<std::string>& lines) {
    // Line i belongs on row first + i, so the third line of a table begun on row 5 is row 7.
    // EXPECT_EQ goes on after a mismatch, so every wrong row is reported.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        int r = first + static_cast<int>(i);
        EXPECT_EQ(s.row(r), screenRow(lines[i])) << "row " << r;
    }
}

}  // namespace

TEST(PhaseDisplay, FixedSession) {
    Shown d(showPhaseDisplay);
    ASSERT_TRUE(d.returned);
    const Scenario& s = d.s;
    EXPECT_EQ(s.row(1), screenRow("ZANTO MODEL PHASE DISTRIBUTION FOR TEST RUN"));
    EXPECT_EQ(s.row(2), screenRow(""));
    EXPECT_EQ(s.row(3), screenRow("LOC to be developed is         10.0 KDSI (152 HRS/MM, $ 73.00 /HR)"));
    EXPECT_EQ(s.row(4), screenRow(""));
    expectRows(s, 5, expectedPhaseTable());
    EXPECT_EQ(s.row(16), screenRow(""));
    // 1000 x 10 / 101, and 1000 / (101 - 0.38 x 24 - 26) x 10
    EXPECT_EQ(s.row(17), screenRow("Total Productivity =   99.0 (  151.8) loc/mm"));
    EXPECT_EQ(s.row(18), screenRow("Environmental Modifier =  1.000 with a NM schedule"));
    EXPECT_EQ(s.row(19), screenRow("Total Direct Labor Hours =        20,520"));
    EXPECT_EQ(s.row(20), screenRow("EMBEDDED Software Development Mode "));
    EXPECT_EQ(s.row(21), screenRow("*  -  Items are included in Total Productivity calculation"));
    EXPECT_EQ(s.row(22), screenRow(""));
    EXPECT_EQ(s.fg(21, 1), 15);
    // No estimate was run: the display must show the session's figures as they stand.
    EXPECT_EQ(d.s.p().counters.estimates, 0);
}

// Without a name the title loses its "FOR" part and the empty row below it goes too: the LOC line
// moves from row 3 to 2 and the table from row 5 to 4.
TEST(PhaseDisplay, EmptySessionNameMovesEverythingUpOneRow) {
    Shown d(showPhaseDisplay, [](SessionState& s) { s.sessionName = ""; });
    EXPECT_EQ(d.s.row(1), screenRow("ZANTO MODEL PHASE DISTRIBUTION"));
    EXPECT_EQ(d.s.row(2), screenRow("LOC to be developed is         10.0 KDSI (152 HRS/MM, $ 73.00 /HR)"));
    EXPECT_EQ(d.s.row(4), screenRow(expectedPhaseTable()[0]));
}

TEST(PhaseDisplay, ModeLineAndForcedNotes) {
    struct Case {
        int mode;
        bool staff, total, phaseSchedule;
        std::string line1, line2;
    };
    // Forcing either schedule gives the same note. In the last case personnel and schedule are
    // both forced; the second note then takes row 21, where the footnote stands in the other
    // cases.
    const Case cases[] = {
        {2, false, false, false, "ORGANIC Software Development Mode ",
         "*  -  Items are included in Total Productivity calculation"},
        {3, true, false, false, "SEMIDETACHED Software Development Mode and Personnel have been FORCED",
         "*  -  Items are included in Total Productivity calculation"},
        {1, false, true, false, "ADA Software Development Mode and the schedule has been FORCED",
         "*  -  Items are included in Total Productivity calculation"},
        {4, false, false, true, "EMBEDDED Software Development Mode and the schedule has been FORCED",
         "*  -  Items are included in Total Productivity calculation"},
        {4, true, false, true, "EMBEDDED Software Development Mode and Personnel have been FORCED",
         "and the schedule has been FORCED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line1);
        Shown d(showPhaseDisplay, [&](SessionState& s) {
            // Rating 20 selects the mode: 1 is ADA, 2 ORGANIC, 3 SEMIDETACHED and 4 EMBEDDED.
            s.factorRating(20) = static_cast<float>(c.mode);
            s.phaseStaffForced = flagOf(c.staff);
            s.totalScheduleForced = flagOf(c.total);
            s.phaseScheduleForced = flagOf(c.phaseSchedule);
        });
        EXPECT_EQ(d.s.row(20), screenRow(c.line1));
        EXPECT_EQ(d.s.row(21), screenRow(c.line2));
    }
}

TEST(PhaseDisplay, CoefficientNoteInReverseAndTheFootnoteReachesRow23) {
    // Both forced notes fill rows 20 and 21, so the coefficient note goes to row 22 and the
    // footnote to row 23, the lowest it gets in these tests.
    Shown d(showPhaseDisplay, [](SessionState& s) {
        s.coefficientSetName = "MYSET";
        s.phaseStaffForced = kTrue;
        s.totalScheduleForced = kTrue;
        s.factorRating(19) = 1;
    });
    const Scenario& s = d.s;
    EXPECT_EQ(s.row(18), screenRow("Environmental Modifier =  1.000 with a VL schedule"));
    EXPECT_EQ(s.row(22), screenRow("MYSET equation coefficients have been used."));
    // The note is 43 characters long. Reverse video must cover just those, so column 44 is back to
    // background 0.
    EXPECT_TRUE(s.reverse(22, 1, 43));
    EXPECT_EQ(s.bg(22, 44), 0);
    EXPECT_EQ(s.row(23), screenRow("*  -  Items are included in Total Productivity calculation"));
    EXPECT_EQ(s.fg(23, 1), 15);
    EXPECT_EQ(s.bg(23, 1), 0);
    // The console's own colour must be back to 15 as well, or whatever is printed next would come
    // out in the note's colours.
    EXPECT_EQ(d.s.p().console.foreground(), 15);
}

TEST(PhaseDisplay, ProductivityWithoutDevelopmentEffort) {
    Shown d(showPhaseDisplay, [](SessionState& s) {
        // With every phase and the nominal effort at zero there is nothing to divide by. The line
        // then shows 0.0 and leaves out the second figure in brackets.
        for (int k = 1; k <= 6; ++k) s.phases(k) = PhaseFigures{};
        s.effortNominal = 0;
    });
    EXPECT_EQ(d.s.row(17), screenRow("Total Productivity =    0.0 loc/mm"));
}

// Works without Shown because it needs real module records instead of fixed figures, and two calls
// on the same scenario.
TEST(PhaseDisplay, RecomputesWhenNeededAndUnwindsWithoutCode) {
    Scenario s;
    s.initialise();
    s.writeModules({newModule("MAIN", 8000, 10000, 14000)});
    s.state().recalcNeeded = kTrue;
    ASSERT_TRUE(s.call({}, showPhaseDisplay));
    // The flag led to exactly one estimate before the screen was drawn.
    EXPECT_EQ(s.p().counters.estimates, 1);
    EXPECT_EQ(s.rowTrimmed(1), "ZANTO MODEL PHASE DISTRIBUTION");
    // With no constraint the TOTALS schedule is the total schedule.
    EXPECT_EQ(s.text(14, 38, 7), picturedNumber("#,###.#", s.state().totalSchedule));

    // Same scenario, now without modules: asked to estimate again, the display shows the notice
    // and the call returns false.
    s.state().moduleCount = 0;
    s.state().recalcNeeded = kTrue;
    EXPECT_FALSE(s.call({}, showPhaseDisplay));
    EXPECT_EQ(s.text(8, 14, 53), "You have not entered any new or adapted code modules.");
}

TEST(ResultsDisplay, FixedSession) {
    Shown d(showResultsDisplay);
    ASSERT_TRUE(d.returned);
    EXPECT_EQ(d.s.row(1), screenRow("ZANTO MODEL RESULTS FOR TEST RUN"));
    EXPECT_EQ(d.s.row(2), screenRow(""));
    expectRows(d.s, 3, expectedResultsTable());
    EXPECT_EQ(d.s.row(12), screenRow(""));
}

TEST(ResultsDisplay, CoefficientNoteNegativeLowSizeAndOverflow) {
    // Each change drives one field to an edge: a sigma that is large for the size, an effort too
    // wide for its column, and a low effort of 0.
    Shown d(showResultsDisplay, [](SessionState& s) {
        s.coefficientSetName = "MYSET";
        s.kdsiSigma = 4;
        s.effortNominal = 2e7f;
        s.effortLow = 0;
    });
    const Scenario& s = d.s;
    // The nominal size is 10 KDSI, and 10 - 3 x 4 = -2: a low size below zero is shown as it is,
    // not cut to 0.
    EXPECT_EQ(s.text(4, 20, 8), "    -2.0");
    EXPECT_EQ(s.text(5, 17, 11), "        0.0");
    // The number takes 12 characters, one more than the 11 of the low effort's field. It is
    // printed whole with a % in front, and nothing is cut off.
    EXPECT_EQ(s.text(5, 37, 13), "%20,000,000.0");
    EXPECT_EQ(s.text(6, 21, 7), "    0.0");
    // 2E7 x 152 x 73 = 221,920,000,000 does not fit its ten digits.
    EXPECT_EQ(s.text(8, 34, 17), "$%221,920,000,000");
    EXPECT_EQ(s.row(12), screenRow("MYSET equation coefficients have been used."));
    EXPECT_EQ(s.fg(12, 1), 15);
}

TEST(ResultsDisplay, BeforeAnyEstimateTheScaledSchedulesAreZero) {
    Shown d(showResultsDisplay, [](SessionState& s) {
        // With all efforts at 0, scaling a schedule by the ratio of two efforts would divide 0 by
        // 0. The row must show 0.0 in all three columns.
        s.effortNominal = 0;
        s.effortLow = 0;
        s.effortHigh = 0;
        s.totalSchedule = 0;
        s.kdsiSigma = 0;
    });
    EXPECT_EQ(d.s.row(6), screenRow(placed({{1, "SCHEDULE"}, {21, "    0.0"}, {41, "    0.0"}, {61, "    0.0"}})));
    EXPECT_EQ(d.s.row(10), screenRow("STANDARD DEVIATION =   0.000 KDSI"));
}

TEST(ActivityDisplay, FixedSession) {
    Shown d(showActivityDisplay);
    ASSERT_TRUE(d.returned);
    EXPECT_EQ(d.s.row(1), screenRow("ZANTO MODEL ACTIVITY DISTRIBUTION FOR TEST RUN"));
    EXPECT_EQ(d.s.row(2), screenRow(""));
    expectRows(d.s, 3, expectedActivityTable());
    EXPECT_EQ(d.s.row(17), screenRow(""));
    // The display leaves the class it chose in the state: 10 KDSI lies between 8 and 32, which is
    // class 5.
    EXPECT_FLOAT_EQ(d.s.state().sizeClass, 5);
}

TEST(ActivityDisplay, CoefficientNoteOnRow17) {
    Shown d(showActivityDisplay, [](SessionState& s) { s.coefficientSetName = "MYSET"; });
    // The same row is empty in the fixed session, so the note takes a free row and moves nothing.
    EXPECT_EQ(d.s.row(17), screenRow("MYSET equation coefficients have been used."));
    EXPECT_EQ(d.s.fg(17, 1), 15);
}

TEST(ActivityDistribution, SizeClassBoundaries) {
    // Each limit belongs to the class above it: 7.999 is still class 1 and 8 is already class 5.
    // From 128 up there is no further class.
    const std::pair<float, float> cases[] = {
        {0, 1}, {7.999f, 1}, {8, 5}, {31.999f, 5}, {32, 9}, {127.99f, 9}, {128, 13}, {5000, 13},
    };
    Scenario s;
    s.initialise();
    for (auto [kdsi, sizeClass] : cases) {
        SCOPED_TRACE(kdsi);
        s.state().kdsiNominal = kdsi;
        computeActivityDistribution(s.state());
        EXPECT_FLOAT_EQ(s.state().sizeClass, sizeClass);
    }
}

TEST(ActivityDistribution, EachPhaseSplitsItsWholeEffort) {
    Scenario s;
    s.initialise();
    fixedSession(s.state());
    // The efforts to be split, by phase of the distribution. The third adds two figures, 29 + 22 =
    // 51.
    const float splits[4] = {12, 24, 29 + 22, 26};
    // One size from each class, 1, 5, 9 and 13, so that every set of shares is added up.
    for (float kdsi : {4.0f, 10.0f, 50.0f, 200.0f}) {
        s.state().kdsiNominal = kdsi;
        computeActivityDistribution(s.state());
        for (int k = 1; k <= 4; ++k) {
            double sum = 0;
            for (int a = 1; a <= 8; ++a) sum += s.state().activityEffort(a, k);
            // The eight parts are floats, each rounded on its own, so their sum is only required
            // to come within 1e-4.
            EXPECT_NEAR(sum, splits[k - 1], 1e-4) << kdsi << " phase " << k;
        }
    }
    // The activities still hold the parts from the last size, so this also shows that a phase
    // without effort is set to exactly 0 and keeps no old values.
    s.state().phases(1).effort = 0;
    computeActivityDistribution(s.state());
    for (int a = 1; a <= 8; ++a) EXPECT_EQ(s.state().activityEffort(a, 1), 0.0f);
}

TEST(DocumentPages, FixedSessionScreen) {
    Shown d(showDocumentPageEstimates);
    ASSERT_TRUE(d.returned);
    const Scenario& s = d.s;
    std::vector<std::string> expected =
        concat({placed({{1, "ZANTO MODEL RESULTS FOR   "}, {29, "TEST RUN"}, {50, "12-22-2026   14:05:09"}})},
               expectedDocumentPages("SDP PAGES =  75 "));
    expected.push_back("");
    // Rows count from 1 and the vector from 0. The list must hold at least 20 lines for this loop.
    for (int r = 1; r <= 20; ++r) EXPECT_EQ(s.row(r), screenRow(expected[r - 1])) << "row " << r;
}

TEST(DocumentPages, CountsRoundDown) {
    struct Case {
        float kdsi;
        std::vector<std::string> counts;
    };
    // A size of 0 leaves only the fixed part of each count. In the second case rounding to the
    // nearest would give 7 for the first count, where 6 is expected.
    const Case cases[] = {
        {0, {"5", "10", "50", "0", "0", "10", "10", "10", "5", "3"}},
        // 149 / 75 + 5 = 6.98
        {0.149f, {"6", "10", "50", "4", "14", "10", "11", "10", "5", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kdsi);
        Shown d(showDocumentPageEstimates, [&](SessionState& s) { s.kdsiNominal = c.kdsi; });
        for (int i = 0; i < 10; ++i) {
            // The ten counts stand on rows 4 to 13. The number is what follows the equals sign up
            // to the next blank: "SDP PAGES =  75 " would give "75".
            std::string row = d.s.rowTrimmed(4 + i);
            std::size_t eq = row.find('=');
            ASSERT_NE(eq, std::string::npos);
            std::string number = row.substr(eq + 1);
            number = number.substr(number.find_first_not_of(' '));
            number = number.substr(0, number.find(' '));
            EXPECT_EQ(number, c.counts[i]) << "line " << i + 1;
        }
    }
}

TEST(DocumentPages, LongNamePushesTheDateToTheNextRow) {
    // 21 characters from column 29 end in column 49; one more reaches 50.
    Shown fits(showDocumentPageEstimates, [](SessionState& s) { s.sessionName = std::string(21, 'N'); });
    EXPECT_EQ(fits.s.row(1),
              screenRow(placed(
                  {{1, "ZANTO MODEL RESULTS FOR   "}, {29, std::string(21, 'N')}, {50, "12-22-2026   14:05:09"}})));
    Shown pushed(showDocumentPageEstimates, [](SessionState& s) { s.sessionName = std::string(22, 'N'); });
    EXPECT_EQ(pushed.s.row(1), screenRow(placed({{1, "ZANTO MODEL RESULTS FOR   "}, {29, std::string(22, 'N')}})));
    // The date keeps its column 50 and only changes rows; the heading after it then lands on row
    // 3.
    EXPECT_EQ(pushed.s.row(2), screenRow(placed({{50, "12-22-2026   14:05:09"}})));
    EXPECT_EQ(pushed.s.row(3), screenRow("CDRL INITIAL PAGE ESTIMATES FOR DOD-STD-2167A/2168"));
}

TEST(Displays, NoCodeNoticeUnwindsEveryDisplay) {
    // The phase display is not in this list, as its own test above covers the same case.
    for (auto display : {showResultsDisplay, showActivityDisplay, showDocumentPageEstimates}) {
        // A new scenario for each display, so that a notice left on the screen by one cannot pass
        // for the next one's.
        Scenario s;
        s.initialise();
        s.state().recalcNeeded = kTrue;
        EXPECT_FALSE(s.call({}, display));
        // The second line of the notice; the phase display's test checks the first, on row 8.
        EXPECT_EQ(s.text(9, 14, 55), "The program must have at least one entered to continue.");
    }
}
