// Schedule and staffing constraints: the Required Schedule rating, the total
// schedule search and the four phase screens, driven by scripted keys.
#include <gtest/gtest.h>

#include <cmath>

#include "model/constraints.h"
#include "screens/constraint_screens.h"
#include "core/numbers.h"
#include "app/estimating.h"
#include "scenario.h"

using namespace zanto;
using zanto::test::concat;
using zanto::test::Scenario;

namespace {

// One new module of 5861 DSI without spread: in the default Embedded mode
// with every factor nominal the phases add up to a nominal schedule of 20.0
// months.
struct Project : Scenario {
    // The size is 5.861 KDSI, giving an effort of 3.312 x 5.861^1.2, about 27.65, and a
    // development time of 4.376 x 27.65^0.32, about 12.66 months. The six phase schedules add up
    // to 158 percent of that, which is 20.0. Changing the module size shifts the ratios most tests
    // below rely on.
    Project() {
        initialise();
        writeModules({test::newModule("A", 5861, 5861, 5861)});
    }
    void estimate() { runEstimate(p()); }
    bool force(const std::vector<std::string>& keys) { return call(keys, forceTotalSchedule); }
    bool phaseTable(int kind, const std::vector<std::string>& keys) {
        // The number is cast straight to the screen type: 1 is staff, 2 schedule, 3 System
        // Engineering and 4 DT&E. The values belong to the fixture, so a second call on the same
        // project goes on with what the first one left in them.
        return call(keys, [this, kind](Program& p) { editPhaseTable(p, static_cast<PhaseScreen>(kind), phaseValues); });
    }
    PhaseScreenValues phaseValues;
    // System Engineering and DT&E overrides are deliberately not counted: they can outlive the
    // removal of the three constraints tested here.
    bool anyConstraint() {
        return isSet(state().totalScheduleForced) || isSet(state().phaseScheduleForced) ||
               isSet(state().phaseStaffForced);
    }
};

// An empty string sends just DOWN and leaves that field as it is. So "", ".1", "0" becomes DOWN,
// .1, DOWN, 0, DOWN: field 1 is untouched and the cursor ends on field 4.
std::vector<std::string> typed(std::initializer_list<const char*> values) {
    // One value per field, each followed by DOWN to the next field.
    std::vector<std::string> keys;
    for (const char* v : values) {
        if (*v) keys.push_back(v);
        keys.push_back("DOWN");
    }
    return keys;
}

}  // namespace

TEST(ScheduleRating, RatioOfRequestToCalculatedScheduleSetsRequiredSchedule) {
    struct Case {
        float total;
        float requested;
        float rating;
        float value;
    };
    // What counts is the requested schedule divided by the calculated one. 16 of 20 is 0.8 and
    // rates 1, 18 of 20 is 0.9 and rates 2, 30 of 20 is 1.5 and rates 4. The cases on 10 months
    // pin the limits: exactly 0.85 and exactly 1.6 rate 3, while 0.84 rates 1 and 1.61 rates 5.
    const std::vector<Case> cases = {
        {20, 16, 1, 1.23f},   {20, 17, 3, 1.00f}, {20, 18, 2, 1.08f},   {20, 19, 3, 1.00f},    {20, 20, 3, 1.00f},
        {20, 22, 3, 1.00f},   {20, 26, 3, 1.00f}, {20, 30, 4, 1.04f},   {20, 32, 3, 1.00f},    {20, 35, 5, 1.10f},
        {10, 8.5f, 3, 1.00f}, {10, 16, 3, 1.00f}, {10, 8.4f, 1, 1.23f}, {10, 16.1f, 5, 1.10f},
    };
    for (const auto& c : cases) {
        Scenario s;
        s.initialise();
        // The rating needs just these two figures, so they are set directly and no estimate is
        // run.
        s.state().totalSchedule = c.total;
        s.state().requestedSchedule = c.requested;
        rateScheduleConstraint(s.p().state);
        EXPECT_EQ(s.state().factorRating(19), c.rating) << c.requested << " of " << c.total;
        EXPECT_EQ(s.state().factorValue(19), c.value) << c.requested << " of " << c.total;
        // The flag is expected even where the rating comes out as the nominal 3.
        EXPECT_TRUE(isSet(s.state().recalcNeeded));
    }
}

TEST(TotalSchedule, PromptShowsTheNominalAndTheMinimumSchedule) {
    Project s;
    // No estimate was run beforehand, so the 20.0 months on the screen show that the command
    // computes the nominal schedule itself. The minimum shown lies slightly above 75 percent of
    // it, which is 15.0.
    s.force({});
    EXPECT_EQ(s.rowTrimmed(1), "This routine will allow you to force the program to accept a total");
    EXPECT_EQ(s.rowTrimmed(8), "total time for the job including all phases.");
    EXPECT_EQ(s.rowTrimmed(10), "The nominal calculated schedule is    20.0 months.");
    EXPECT_EQ(s.rowTrimmed(11), "The mininum allowed schedule is    15.05 months.");
    EXPECT_EQ(s.row(15).substr(0, 18), "Total schedule =  ");
}

TEST(TotalSchedule, SeventyFivePercentIsRefusedAndTheCommandStartsAgain) {
    Project s;
    s.force({"15", "RETURN"});
    EXPECT_EQ(s.rowTrimmed(10), "You have selected a total schedule which is too short!  You must increase");
    EXPECT_EQ(s.rowTrimmed(11), "the total schedule.  Push any key when ready.");

    Project t;
    // The keys between the two entries get past the notice, after which the entry is asked for
    // afresh. 15.1 lies just above the displayed minimum of 15.05 and is accepted.
    EXPECT_TRUE(t.force({"15", "RETURN", "ok", "RETURN", "15.1", "RETURN"}));
    EXPECT_TRUE(isSet(t.state().totalScheduleForced));
    EXPECT_EQ(t.state().requestedSchedule, 15.1f);
    EXPECT_LT(std::fabs(t.state().phaseScheduleSum - 15.1f), 0.1f);
}

TEST(TotalSchedule, SearchMeetsTheRequestReadingTheModulesOnce) {
    Project s;
    s.estimate();
    // Taken before the request, as the figures it is compared with are overwritten by the search.
    const float nominalEffort = s.state().effortNominal;
    const long long readsBefore = s.p().counters.moduleListReads;
    const long long estimatesBefore = s.p().counters.estimates;

    EXPECT_TRUE(s.force({"16", "RETURN"}));
    const SessionState& st = s.state();
    EXPECT_LT(std::fabs(st.phaseScheduleSum - 16), 0.1f);
    EXPECT_EQ(st.factorRating(19), 1);
    EXPECT_EQ(st.factorValue(19), 1.23f);
    // 16 of 20 months is a ratio of 0.8, charged with 1.23. The whole effort grows by that factor,
    // because System Engineering and DT&E are percentages of the development effort.
    EXPECT_NEAR(st.effortNominal / nominalEffort, 1.23f, 1e-4);
    EXPECT_NEAR(st.totalSchedule, 20.0f, 0.01f);  // the calculated schedule stays the measure
    EXPECT_TRUE(isSet(st.totalScheduleForced));
    // One read for the nominal estimate; the search of several steps reuses its size.
    EXPECT_EQ(s.p().counters.moduleListReads - readsBefore, 1);
    // This counter also advances for computations that reuse the last size, unlike the count of
    // module reads, so the two together show that the search repeated the computation but not the
    // reading.
    EXPECT_GE(s.p().counters.estimates - estimatesBefore, 4);
}

TEST(TotalSchedule, EmptyOrZeroEntryCancelsToTheNominalEstimate) {
    for (const std::vector<std::string>& keys : {std::vector<std::string>{"RETURN"}, {"0", "RETURN"}}) {
        Project s;
        // Starts from a charged rating, since a session already at nominal would pass the checks
        // below even if cancelling reset nothing.
        s.state().factorRating(19) = 1;
        s.state().factorValue(19) = 1.23f;
        EXPECT_TRUE(s.force(keys));
        EXPECT_FALSE(s.anyConstraint());
        EXPECT_EQ(s.state().factorRating(19), 3);
        EXPECT_EQ(s.state().factorValue(19), 1.0f);
        EXPECT_NEAR(s.state().phaseScheduleSum, 20.0f, 0.01f);
    }
}

TEST(RemoveConstraints, RestoresTheEquationScheduleButKeepsForcedSysEng) {
    Project s;
    // System Engineering at 20 percent over its nominal months, then a total
    // schedule of 30 months.
    s.estimate();
    ASSERT_TRUE(s.phaseTable(3, {"20", "F2"}));
    s.estimate();
    // The forced System Engineering does not enter this figure, which depends on the development
    // effort alone. It is the value the removal has to bring back.
    const float tdevNominal = s.state().tdev;
    ASSERT_TRUE(s.force({"30", "RETURN"}));
    ASSERT_EQ(s.state().factorRating(19), 4);
    // Makes sure that the request really moved the development time; without that, the comparison
    // after the removal would prove nothing.
    ASSERT_GT(std::fabs(s.state().tdev - tdevNominal), 1);

    removeConstraints(s.p());
    const SessionState& st = s.state();
    EXPECT_FALSE(s.anyConstraint());
    EXPECT_EQ(st.factorRating(19), 3);
    EXPECT_EQ(st.factorValue(19), 1.0f);
    EXPECT_FLOAT_EQ(st.tdev, tdevNominal);
    EXPECT_TRUE(isSet(st.sysEngForced));
    EXPECT_EQ(st.sysEngPercent, 20);
}

TEST(PhaseTable, StaffScreenShowsTheStaffOfEachPhase) {
    Project s;
    s.estimate();
    // With no keys the screen is left open, so its layout and the state during entry can be
    // examined. The staff flag is already set at this point, before F2 is pressed.
    s.phaseTable(1, {});
    EXPECT_EQ(s.rowTrimmed(1), "This routine will allow you to specify the number of full time");
    EXPECT_EQ(s.rowTrimmed(10), "this module and return to the nominal display.");
    EXPECT_EQ(s.row(23).substr(0, 77), " F2 - ENTER DATA                     ESC - CANCEL (return to nominal values) ");
    EXPECT_TRUE(s.reverse(23, 1, 77));
    EXPECT_EQ(s.text(14, 15, 20), "SYSTEM ENGINEERING =");
    EXPECT_EQ(s.text(19, 18, 17), "DEV TEST & EVAL =");
    for (int k = 1; k <= 6; ++k) {
        EXPECT_EQ(s.text(13 + k, 40, 6), picturedNumber("####.#", s.state().phases(k).staff)) << "phase " << k;
    }
    // The reversed field is 8 wide and starts one column before the 6-character number, leaving a
    // blank on both sides of it.
    EXPECT_TRUE(s.reverse(14, 39, 8));
    EXPECT_TRUE(isSet(s.state().phaseStaffForced));
    EXPECT_TRUE(s.phaseValues.phaseScreenActive);

    // UP from the first field goes to the last; column keys and F1 do nothing.
    s.phaseTable(1, {"UP", "RIGHT", "F1", "TAB"});
    EXPECT_EQ(s.phaseValues.currentField, 39);
    EXPECT_TRUE(s.reverse(19, 39, 8));
    // The field that was left must be back in normal colours, so there is one highlighted field at
    // a time.
    EXPECT_EQ(s.fg(14, 41), 15);
}

TEST(PhaseTable, EscapeOnTheStaffScreenLeavesNoConstraint) {
    Project s;
    s.state().factorRating(19) = 1;
    s.state().factorValue(19) = 1.23f;
    // Escape also discards the 5 already typed, and the sum of 20.0 shows that a nominal estimate
    // was computed on the way out.
    EXPECT_TRUE(s.phaseTable(1, {"5", "DOWN", "ESC"}));
    EXPECT_FALSE(s.anyConstraint());
    EXPECT_EQ(s.state().factorRating(19), 3);
    EXPECT_EQ(s.state().factorValue(19), 1.0f);
    EXPECT_FALSE(s.phaseValues.phaseScreenActive);
    EXPECT_NEAR(s.state().phaseScheduleSum, 20.0f, 0.01f);
}

TEST(PhaseTable, StaffGivenByPhaseSetsTheSchedules) {
    Project s;
    s.estimate();
    const float devEffort2 = s.state().phases(2).effort;
    const float staff3 = s.state().phases(3).staff;
    // A tenth of a person on phase 2; phase 3 reads 0 and keeps its staff.
    EXPECT_TRUE(s.phaseTable(1, concat(typed({"", ".1", "0"}), {"F2"})));
    const SessionState& st = s.state();
    EXPECT_TRUE(isSet(st.phaseStaffForced));
    EXPECT_EQ(st.phases(2).staff, 0.1f);
    EXPECT_FLOAT_EQ(st.phases(3).staff, staff3);
    EXPECT_NEAR(st.phases(2).schedule, st.phases(2).effort / 0.1f, 1e-3);
    // Far longer than calculated: rated 5, which the last computation charges.
    EXPECT_GT(st.requestedSchedule, 20 * 1.6f);
    EXPECT_EQ(st.factorRating(19), 5);
    EXPECT_NEAR(st.phases(2).effort, devEffort2 * 1.10f, 1e-3);
}

TEST(PhaseTable, TooManyPersonnelIsRefusedAndTheScreenStartsAgainWithTheValues) {
    Project s;
    s.estimate();
    // So many people shrink the phase schedules to almost nothing, far under the minimum share of
    // the nominal schedule.
    s.phaseTable(1, concat(typed({"9999", "9999", "9999", "9999", "9999", "9999"}), {"F2"}));
    EXPECT_EQ(s.text(7, 14, 51), "You have attempted to put too many personnel on the");
    EXPECT_EQ(s.text(10, 14, 45), "one or more phases.  Push any key when ready.");
    EXPECT_EQ(test::asciiFrames(s.rowTrimmed(13)), std::string(10, ' ') + "+" + std::string(60, '-') + "+");

    Project t;
    t.estimate();
    // The additional RETURN answers the notice. The entries and the staff flag must survive it, so
    // that the user can correct the figures; leaving with ESC is what clears them.
    t.phaseTable(1, concat(typed({"9999", "9999", "9999", "9999", "9999", "9999"}), {"F2", "RETURN"}));
    EXPECT_EQ(t.text(14, 40, 6), "9999.0");
    EXPECT_EQ(t.state().phases(3).staff, 9999);
    EXPECT_TRUE(isSet(t.state().phaseStaffForced));
    EXPECT_TRUE(t.phaseTable(1, {"ESC"}));
    EXPECT_FALSE(t.anyConstraint());
}

TEST(PhaseTable, ScheduleByPhaseKeepsPhasesThatReadZero) {
    Project s;
    s.estimate();
    const float schedule4 = s.state().phases(4).schedule;
    // Phase 4 reads 0 and keeps its schedule; a negative entry counts as positive.
    EXPECT_TRUE(s.phaseTable(2, concat(typed({"", "8", "-6", "0"}), {"F2"})));
    const SessionState& st = s.state();
    EXPECT_TRUE(isSet(st.phaseScheduleForced));
    EXPECT_EQ(st.phases(2).schedule, 8);
    EXPECT_EQ(st.phases(3).schedule, 6);
    EXPECT_FLOAT_EQ(st.phases(4).schedule, schedule4);
    EXPECT_NEAR(st.phases(2).staff, st.phases(2).effort / 8, 1e-4);

    // Too short a schedule is refused with its own notice.
    Project t;
    t.estimate();
    // Six phases of 0.1 month make 0.6 month in all, against a nominal 20.0.
    t.phaseTable(2, concat(typed({".1", ".1", ".1", ".1", ".1", ".1"}), {"F2"}));
    EXPECT_EQ(t.text(7, 14, 50), "You have attempted to make the schedule too short!");
    EXPECT_EQ(t.text(9, 14, 32), "phases.  Hit any key when ready.");
}

TEST(PhaseTable, SysEngScreen) {
    Project s;
    s.estimate();
    s.phaseTable(3, {});
    EXPECT_EQ(s.rowTrimmed(7), "with '0' for percentage will zero out the system engineering phase.");
    EXPECT_EQ(s.text(14, 10, 24), "Percentage of manpower =");
    EXPECT_EQ(s.text(14, 40, 5), " 12.0");
    EXPECT_EQ(s.text(15, 8, 26), "Extra months of schedule =");
    EXPECT_EQ(s.text(15, 40, 5), picturedNumber("###.#", s.state().phases(1).schedule));
    EXPECT_TRUE(s.reverse(14, 39, 7));

    // Zero percent removes the phase.
    EXPECT_TRUE(s.phaseTable(3, {"0", "F2"}));
    // A reference, not a copy: the checks after the later calls see the state as those calls left
    // it.
    const SessionState& st = s.state();
    EXPECT_TRUE(isSet(st.sysEngForced));
    EXPECT_EQ(st.sysEngPercent, 0);
    EXPECT_EQ(st.phases(1).effort, 0);
    EXPECT_EQ(st.phases(1).schedule, 0);
    EXPECT_EQ(st.phases(1).staff, 0);

    // A percentage with months sets both; ESC drops the override but keeps the percentage.
    EXPECT_TRUE(s.phaseTable(3, {"20", "DOWN", "5", "F2"}));
    EXPECT_EQ(st.sysEngPercent, 20);
    EXPECT_EQ(st.phases(1).schedule, 5);
    // Phase 4 is 22 percent of the development effort, so dividing by 22 and multiplying by 20
    // gives the expected share without computing that effort here.
    EXPECT_NEAR(st.phases(1).effort, st.phases(4).effort * 20 / 22, 1e-3);
    s.phaseTable(3, {});
    EXPECT_EQ(s.text(14, 40, 5), " 20.0");
    EXPECT_TRUE(s.phaseTable(3, {"UP", "HOME", "END", "ESC"}));
    EXPECT_FALSE(isSet(st.sysEngForced));
    // The kept percentage is shown again at the next visit but has no effect while the override is
    // off: the effort is back at the standard 12 percent.
    EXPECT_EQ(st.sysEngPercent, 20);
    EXPECT_NEAR(st.phases(1).effort, st.phases(4).effort * 12 / 22, 1e-3);
}

TEST(PhaseTable, DteScreen) {
    Project s;
    s.estimate();
    // Saved as a plain value before any override, because the nominal DT&E schedule is 28 percent
    // of it: about 3.54 of 12.66 months.
    const float tdev = s.state().tdev;
    const SessionState& st = s.state();

    EXPECT_TRUE(s.phaseTable(4, {"30", "DOWN", "3", "F2"}));
    EXPECT_TRUE(isSet(st.dteForced));
    EXPECT_EQ(st.dtePercent, 30);
    EXPECT_EQ(st.phases(6).schedule, 3);

    // A percentage with 0 months returns DT&E to its nominal 22 and 28 percent.
    EXPECT_TRUE(s.phaseTable(4, {"30", "DOWN", "0", "F2"}));
    EXPECT_FALSE(isSet(st.dteForced));
    EXPECT_EQ(st.dtePercent, 22);
    EXPECT_NEAR(st.phases(6).effort, st.phases(4).effort, 1e-3);  // both 22 percent
    EXPECT_NEAR(st.phases(6).schedule, 0.28f * tdev, 1e-3);

    // Zero percent is an override of its own and removes the phase, whereas a percentage with zero
    // months, as above, switches the override off.
    EXPECT_TRUE(s.phaseTable(4, {"0", "F2"}));
    EXPECT_TRUE(isSet(st.dteForced));
    EXPECT_EQ(st.phases(6).effort, 0);
    EXPECT_EQ(st.phases(6).schedule, 0);

    EXPECT_TRUE(s.phaseTable(4, {"ESC"}));
    EXPECT_FALSE(isSet(st.dteForced));
    // Unlike the System Engineering screen, ESC here also puts the percentage back to its standard
    // value.
    EXPECT_EQ(st.dtePercent, 22);
    EXPECT_NEAR(st.phases(6).schedule, 0.28f * tdev, 1e-3);
}

TEST(TotalSchedule, HugeRequestsEndTheSearch) {
    // Single precision cannot bring a sum of 123456789 months within 0.1 month
    // of the request: the search stops after its steps and keeps the schedule.
    Project s;
    EXPECT_TRUE(s.force({"123456789", "RETURN"}));
    EXPECT_TRUE(isSet(s.state().totalScheduleForced));
    // At this size neighbouring single precision numbers are 8 months apart, hence the wide
    // tolerance.
    EXPECT_NEAR(s.state().phaseScheduleSum, 123456789.0f, 100.0f);

    // A request whose phases overflow the number range is cancelled.
    Project t;
    // This is close to the largest single precision number, about 3.4E38. The outcome is the same
    // as for an empty entry: no constraint and the nominal estimate.
    EXPECT_TRUE(t.force({"3E38", "RETURN"}));
    EXPECT_FALSE(t.anyConstraint());
    EXPECT_EQ(t.state().factorRating(19), 3);
    EXPECT_NEAR(t.state().phaseScheduleSum, 20.0f, 0.01f);
}
