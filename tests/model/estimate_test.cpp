/*
 * Checks the estimate against figures worked out independently in double precision, from module
 * records through size, effort and development time to the six phases. Most tests write modules to
 * the work file, adjust the session state and run one estimate, then compare the results left in
 * that state. The state carries both the inputs, such as ratings and forced flags, and the
 * outputs, so overrides must be in place before the estimate runs. The last tests follow the other
 * paths: reuse of a size, a session without code, the recalculation flag and failing reads.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "app/estimating.h"
#include "model/estimate.h"
#include "scenario.h"
#include "core/errors.h"

using namespace zanto;
using zanto::test::adaptedModule;
using zanto::test::asciiFrames;
using zanto::test::newModule;
using zanto::test::Scenario;

namespace {

// Relative comparison for figures stored in single precision.
#define EXPECT_CLOSE(actual, expected) EXPECT_NEAR((actual), (expected), 2e-6 * std::fabs(expected) + 1e-6)

// A fresh session with these modules in the work file, estimated once.
struct Estimated {
    Scenario s;
    // Stays false when the estimate did not run to its end, for example because it stopped at a
    // notice.
    bool returned = false;

    // The order matters: the adjustments come after initialising and writing the modules, so that
    // neither can undo them, and before the estimate that has to see them. The callback is
    // optional, and an empty one is skipped.
    explicit Estimated(const std::vector<CodeModule>& modules, const std::function<void(SessionState&)>& setUp = {}) {
        s.initialise();
        s.writeModules(modules);
        if (setUp) setUp(s.state());
        returned = s.call({}, runEstimate);
    }
    SessionState& st() { return s.state(); }
};

// Development effort in Embedded mode with all factors nominal, without System Engineering and
// DT&E; size in KDSI.
double embeddedEffort(double kdsi) { return 3.312 * std::pow(kdsi, 1.2); }

}  // namespace

TEST(Estimate, OneNewModuleInEmbeddedModeWithNominalFactors) {
    Estimated e({newModule("MAIN", 8000, 10000, 14000)});
    ASSERT_TRUE(e.returned);
    SessionState& s = e.st();

    // Weighted mean of the three sizes: (8000 + 4 x 10000 + 14000) / 6 = 10333 DSI, or 10.33 KDSI.
    // The spread is (14000 - 8000) / 6 = 1000 DSI, hence the 1.0 expected below.
    double kdsi = 62000.0 / 6 / 1000;
    EXPECT_CLOSE(s.kdsiNominal, kdsi);
    EXPECT_CLOSE(s.kdsiSigma, 1.0);
    EXPECT_FLOAT_EQ(s.eaf, 1.0f);
    EXPECT_FLOAT_EQ(s.coefA, 3.312f);
    EXPECT_FLOAT_EQ(s.coefD, 0.32f);

    double development = embeddedEffort(kdsi);
    double sysEng = 0.12 * development;
    double dte = 0.22 * development;
    EXPECT_CLOSE(s.effortNominal, development + sysEng + dte);
    // The high and low figures move the size by three times the spread, here 3 KDSI. System
    // Engineering and DT&E are added with their nominal amounts in both and are not recomputed for
    // the shifted size.
    EXPECT_CLOSE(s.effortHigh, embeddedEffort(kdsi + 3) + sysEng + dte);
    EXPECT_CLOSE(s.effortLow, embeddedEffort(kdsi - 3) + sysEng + dte);

    double tdev = 4.376 * std::pow(development, 0.32);
    EXPECT_CLOSE(s.tdev, tdev);

    // Phases 2 to 5 make up the development itself and add up to 100 percent in both rows. Phases
    // 1 and 6 come on top, which gives 134 percent of effort and 158 percent of schedule in all.
    const double effortPercent[6] = {12, 23, 29, 22, 26, 22};
    const double schedulePercent[6] = {30, 39, 25, 15, 21, 28};
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        double effort = effortPercent[k - 1] * development / 100;
        double schedule = schedulePercent[k - 1] * tdev / 100;
        EXPECT_CLOSE(s.phases(k).effort, effort);
        EXPECT_CLOSE(s.phases(k).schedule, schedule);
        EXPECT_CLOSE(s.phases(k).staff, effort / schedule);
    }
    EXPECT_CLOSE(s.phaseScheduleSum, 1.58 * tdev);
    // Without a constraint the calculated schedule follows the sum of the phases.
    EXPECT_FLOAT_EQ(s.totalSchedule, s.phaseScheduleSum);
    EXPECT_FALSE(isSet(s.recalcNeeded));
    EXPECT_EQ(e.s.p().counters.estimates, 1);
    EXPECT_EQ(e.s.p().counters.moduleListReads, 1);
}

TEST(Estimate, SizingOfAdaptedDeletedAndUnknownRecords) {
    struct Case {
        const char* name;
        std::vector<CodeModule> modules;
        double kdsi;
        double sigma;
    };
    CodeModule deleted = newModule("GONE", 1000, 50000, 90000);
    // A kind of 0 marks a deleted record. Its sizes are made large on purpose: counted by mistake,
    // it would add 48.5 KDSI to an expected 4.0.
    deleted.kind = 0;
    CodeModule unknown = newModule("ODD", 1000, 50000, 90000);
    unknown.kind = 3;
    // Spreads of several modules combine as the root of the sum of their squares, not by adding:
    // 1000 and 1333 DSI give 1667, so 1.667 KDSI. Module A is (1000 + 16000 + 7000) / 6 = 4000 DSI
    // with a spread of 1000.
    const Case cases[] = {
        // 20000 x (4 + 6 + 9) / 100 = 3800 DSI with a spread of 0.2 x 3800
        {"adapted", {adaptedModule("OLD", 20000, 10, 20, 30)}, 3.8, 0.76},
        {"two spreads",
         {newModule("A", 1000, 4000, 7000), newModule("B", 2000, 5000, 10000)},
         (4000.0 + 32000.0 / 6) / 1000,
         std::sqrt(1000.0 * 1000.0 + (8000.0 / 6) * (8000.0 / 6)) / 1000},
        {"deleted record adds nothing", {deleted, newModule("A", 1000, 4000, 7000)}, 4.0, 1.0},
        {"other kinds are skipped", {unknown, newModule("A", 1000, 4000, 7000), unknown}, 4.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Estimated e(c.modules);
        ASSERT_TRUE(e.returned);
        EXPECT_CLOSE(e.st().kdsiNominal, c.kdsi);
        EXPECT_CLOSE(e.st().kdsiSigma, c.sigma);
    }
}

TEST(Estimate, SeventySixHourManMonthsDoubleEveryEffortAndKeepTheSchedule) {
    Estimated standard({newModule("MAIN", 8000, 10000, 14000)});
    Estimated half({newModule("MAIN", 8000, 10000, 14000)}, [](SessionState& s) { s.hoursPerManMonth = 76; });
    const SessionState& a = standard.st();
    const SessionState& b = half.st();
    EXPECT_FLOAT_EQ(b.effortNominal, 2 * a.effortNominal);
    EXPECT_FLOAT_EQ(b.effortLow, 2 * a.effortLow);
    EXPECT_FLOAT_EQ(b.effortHigh, 2 * a.effortHigh);
    // The development time has to come from the effort before it is converted to the shorter
    // man-month. Taken from the doubled effort it would grow by a factor of 2^0.32, about 1.25.
    EXPECT_FLOAT_EQ(b.tdev, a.tdev);
    for (int k = 1; k <= 6; ++k) {
        EXPECT_FLOAT_EQ(b.phases(k).effort, 2 * a.phases(k).effort);
        EXPECT_FLOAT_EQ(b.phases(k).schedule, a.phases(k).schedule);
    }
}

TEST(Estimate, SystemEngineeringAtZeroPercentVanishesAfterTheScheduleSum) {
    Estimated e({newModule("MAIN", 8000, 10000, 14000)}, [](SessionState& s) {
        s.sysEngForced = kTrue;
        s.sysEngPercent = 0;
        // Must be set before the estimate: with the override on, this schedule is used as entered
        // and not derived from the development time.
        s.phases(1).schedule = 5;  // as entered on the System Engineering screen
    });
    const SessionState& s = e.st();
    double development = embeddedEffort(62000.0 / 6 / 1000);
    EXPECT_FLOAT_EQ(s.phases(1).effort, 0);
    EXPECT_FLOAT_EQ(s.phases(1).schedule, 0);
    EXPECT_FLOAT_EQ(s.phases(1).staff, 0);
    EXPECT_CLOSE(s.effortNominal, 1.22 * development);
    // The sum was taken while the entered schedule still stood.
    double tdev = 4.376 * std::pow(development, 0.32);
    // Phases 2 to 6 take 39 + 25 + 15 + 21 + 28 = 128 percent of the development time, and the 5
    // entered months are added although phase 1 reads 0 afterwards. Clearing the phase before
    // summing would lose them.
    EXPECT_CLOSE(s.phaseScheduleSum, 5 + 1.28 * tdev);
}

TEST(Estimate, ForcedDteKeepsItsScheduleAndUsesItsPercent) {
    Estimated e({newModule("MAIN", 8000, 10000, 14000)}, [](SessionState& s) {
        s.dteForced = kTrue;
        s.dtePercent = 10;
        s.phases(6).schedule = 4;
    });
    const SessionState& s = e.st();
    double development = embeddedEffort(62000.0 / 6 / 1000);
    EXPECT_CLOSE(s.phases(6).effort, 0.10 * development);
    EXPECT_FLOAT_EQ(s.phases(6).schedule, 4);
    EXPECT_CLOSE(s.phases(6).staff, 0.10 * development / 4);
    // Development plus 12 percent System Engineering plus the forced 10 percent. The match with
    // the 1.22 of the previous test is a coincidence of the chosen percentage.
    EXPECT_CLOSE(s.effortNominal, 1.22 * development);
}

TEST(Estimate, NegativeLowSizeLeavesOnlySystemEngineeringAndDte) {
    // Sigma 3 KDSI against a nominal size of 4 KDSI.
    Estimated e({newModule("WIDE", 0, 1000, 18000)});
    const SessionState& s = e.st();
    // Confirms that the module is wide enough: three spreads are 9 KDSI and the nominal size is
    // 22000 / 6 = 3667 DSI. The low size is thus negative, and a fractional power of it would not
    // be a number, so the low development effort must count as 0.
    ASSERT_LT(s.kdsiNominal, 3 * s.kdsiSigma);
    EXPECT_FLOAT_EQ(s.effortLow, s.phases(1).effort + s.phases(6).effort);
}

TEST(Estimate, AdaModeUsesItsCoefficientsAndNotTheAdaWeights) {
    auto ada = [](float weight) {
        // Captured by value, because the returned function is called after the outer one has
        // ended. Rating 1 of factor 20 selects the Ada mode.
        return [weight](SessionState& s) {
            s.factorRating(20) = 1;
            s.adaWeightValue(1) = weight;
        };
    };
    Estimated e({newModule("MAIN", 8000, 10000, 14000)}, ada(0));
    Estimated weighted({newModule("MAIN", 8000, 10000, 14000)}, ada(0.04f));
    const SessionState& s = e.st();
    EXPECT_FLOAT_EQ(s.coefA, 6.8f);
    EXPECT_FLOAT_EQ(s.coefB, 0.941f);
    EXPECT_FLOAT_EQ(s.coefC, 4.376f);
    EXPECT_FLOAT_EQ(s.coefD, 0.32f);
    double development = 6.8 * std::pow(62000.0 / 6 / 1000, 0.941);
    EXPECT_CLOSE(s.effortNominal, 1.34 * development);
    EXPECT_CLOSE(s.tdev, 4.376 * std::pow(development, 0.32));
    // A weight of 0.04 against 0 must make no difference to the effort.
    EXPECT_FLOAT_EQ(weighted.st().effortNominal, s.effortNominal);
}

TEST(Estimate, FactorMultipliersScaleTheEffortsBeforeTheSchedule) {
    Estimated e({newModule("MAIN", 8000, 10000, 14000)}, [](SessionState& s) {
        s.factorValue(1) = 1.46f;
        s.factorValue(13) = 0.5f;
    });
    const SessionState& s = e.st();
    // The multipliers are combined by multiplication: 1.46 x 0.5 = 0.73, with the other factors at
    // 1.
    EXPECT_CLOSE(s.eaf, 0.73);
    double development = 0.73 * embeddedEffort(62000.0 / 6 / 1000);
    EXPECT_CLOSE(s.effortNominal, 1.34 * development);
    // The development time uses the effort already scaled by 0.73, so it is shortened as well,
    // though by less than the effort.
    EXPECT_CLOSE(s.tdev, 4.376 * std::pow(development, 0.32));
}

TEST(Estimate, StaffForcedGivesScheduleFromStaffWithAZeroRule) {
    Estimated e({newModule("MAIN", 8000, 10000, 14000)}, [](SessionState& s) {
        s.phaseStaffForced = kTrue;
        s.tdev = 20;
        s.totalSchedule = 33;
        // Phase k gets k people, so a mix-up between phases would show. Phase 3 is then set to 0,
        // where dividing the effort by the staff is impossible and the schedule must become 0.
        for (int k = 1; k <= 6; ++k) s.phases(k).staff = static_cast<float>(k);
        s.phases(3).staff = 0;
    });
    const SessionState& s = e.st();
    EXPECT_FLOAT_EQ(s.tdev, 20);           // kept as the constraint set it
    EXPECT_FLOAT_EQ(s.totalSchedule, 33);  // likewise
    double sum = 0;
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        float expected = k == 3 ? 0.0f : s.phases(k).effort / static_cast<float>(k);
        EXPECT_FLOAT_EQ(s.phases(k).schedule, expected);
        EXPECT_FLOAT_EQ(s.phases(k).staff, k == 3 ? 0.0f : static_cast<float>(k));
        sum += s.phases(k).schedule;
    }
    EXPECT_CLOSE(s.phaseScheduleSum, sum);
}

TEST(Estimate, ScheduleForcedGivesStaffFromSchedule) {
    Estimated e({newModule("MAIN", 8000, 10000, 14000)}, [](SessionState& s) {
        s.phaseScheduleForced = kTrue;
        for (int k = 1; k <= 6; ++k) s.phases(k).schedule = 2;
        // The same rule in the other direction: a phase without any months gets no staff. The
        // remaining five phases of 2 months make the sum of 10.
        s.phases(4).schedule = 0;
    });
    const SessionState& s = e.st();
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(s.phases(k).schedule, k == 4 ? 0.0f : 2.0f);
        EXPECT_FLOAT_EQ(s.phases(k).staff, k == 4 ? 0.0f : s.phases(k).effort / 2);
    }
    EXPECT_FLOAT_EQ(s.phaseScheduleSum, 10);
}

TEST(Estimate, BothPhaseFlagsLeaveSchedulesAndStaffAlone) {
    Estimated e({newModule("MAIN", 8000, 10000, 14000)}, [](SessionState& s) {
        s.phaseScheduleForced = kTrue;
        s.phaseStaffForced = kTrue;
        // Filled in the order effort, schedule, staff. With both flags on, neither figure is
        // derived from the other, so the 3 and the 7 must come through unchanged; the effort is
        // left out of the checks.
        for (int k = 1; k <= 6; ++k) s.phases(k) = PhaseFigures{0, 3, 7};
    });
    for (int k = 1; k <= 6; ++k) {
        EXPECT_FLOAT_EQ(e.st().phases(k).schedule, 3);
        EXPECT_FLOAT_EQ(e.st().phases(k).staff, 7);
    }
}

TEST(Estimate, ReusingTheLastSizeReadsNoModulesAndReadingSumsThemEachTime) {
    Scenario s;
    s.initialise();
    s.writeModules({newModule("MAIN", 8000, 10000, 14000)});
    ASSERT_TRUE(s.call({}, runEstimate));
    ASSERT_TRUE(s.call({}, runEstimate));
    EXPECT_EQ(s.p().counters.moduleListReads, 2);
    const float effort = s.state().effortNominal;

    // The work file is gone: a computation on the last size must not touch it.
    s.p().workFile.removeFile();
    // A false count as well as the missing file: a computation that looked at either would fail
    // here.
    s.state().moduleCount = 5;
    WorkFileModules modules(s.p());
    ASSERT_TRUE(computeEstimate(s.state(), modules, Sizing::ReuseLast, &s.p().counters));
    ASSERT_TRUE(computeEstimate(s.state(), modules, Sizing::ReuseLast, &s.p().counters));
    EXPECT_FLOAT_EQ(s.state().effortNominal, effort);
    // Two full estimates and two on the last size all count as estimates, but just the first two
    // read the module list.
    EXPECT_EQ(s.p().counters.estimates, 4);
    EXPECT_EQ(s.p().counters.moduleListReads, 2);
}

TEST(Estimate, NoCodeShowsTheNoticeAndUnwindsWithTheResultsUntouched) {
    Scenario s;
    s.initialise();
    s.writeModules({newModule("MAIN", 8000, 10000, 14000)});
    // A good estimate first, so there are results that the failing run could damage.
    ASSERT_TRUE(s.call({}, runEstimate));
    float effort = s.state().effortNominal;
    float tdev = s.state().tdev;

    CodeModule deleted = newModule("GONE", 1, 2, 3);
    deleted.kind = 0;
    s.writeModules({deleted});
    EXPECT_FALSE(s.call({}, runEstimate));
    EXPECT_EQ(asciiFrames(s.rowTrimmed(5)), "          +" + std::string(60, '-') + "+");
    EXPECT_EQ(asciiFrames(s.rowTrimmed(12)), "          |" + std::string(60, ' ') + "|");
    EXPECT_EQ(asciiFrames(s.rowTrimmed(13)), "          +" + std::string(60, '-') + "+");
    EXPECT_EQ(s.text(8, 14, 53), "You have not entered any new or adapted code modules.");
    EXPECT_EQ(s.text(9, 14, 55), "The program must have at least one entered to continue.");
    // The size is already the new one, 0, when the notice appears, while effort and development
    // time still belong to the previous modules.
    EXPECT_FLOAT_EQ(s.state().kdsiNominal, 0);
    EXPECT_FLOAT_EQ(s.state().effortNominal, effort);
    EXPECT_FLOAT_EQ(s.state().tdev, tdev);
}

TEST(Estimate, RecomputeIfNeededRunsOnlyWhileTheFlagIsSet) {
    Scenario s;
    s.initialise();
    s.writeModules({newModule("MAIN", 8000, 10000, 14000)});
    // A fresh session has the flag clear, so nothing is computed although there are no results
    // yet.
    s.call({}, recomputeIfNeeded);
    EXPECT_EQ(s.p().counters.estimates, 0);
    s.state().recalcNeeded = kTrue;
    s.call({}, recomputeIfNeeded);
    EXPECT_EQ(s.p().counters.estimates, 1);
    EXPECT_FALSE(isSet(s.state().recalcNeeded));
    EXPECT_GT(s.state().effortNominal, 0);
}

TEST(Estimate, WorkFileShorterThanTheModuleCountIsFatal) {
    Scenario s;
    s.initialise();
    s.writeModules({newModule("MAIN", 8000, 10000, 14000)});
    // The count promises three records where the file has one, so the read runs past the end.
    s.state().moduleCount = 3;
    EXPECT_FALSE(s.call({}, runEstimate));
    EXPECT_EQ(s.rowTrimmed(23), "SIGH!   UNEXPECTED ERROR RENDERS THIS PROGRAM UNABLE TO PROCEED.");
    EXPECT_EQ(s.rowTrimmed(24), "ERROR = 62    AT LINE # 0        HIT ANY KEY TO QUIT.");
    // The message waits for a key, and the program must not end before it comes. The second call
    // supplies that key and gets exit status 1 along with the report.
    EXPECT_FALSE(s.exited);

    s.call({"x"}, runEstimate);
    EXPECT_TRUE(s.exited);
    EXPECT_EQ(s.exitStatus, 1);
    EXPECT_EQ(s.exitReport, errorText(62));
}

TEST(Estimate, DriveNotReadyWhileSizingRetriesTheRead) {
    Scenario s;
    s.initialise();
    s.writeModules({newModule("A", 1000, 4000, 7000), newModule("B", 2000, 5000, 8000)});
    // Exactly one read fails, so the repeated attempt after the key succeeds. The modules are 4000
    // and 5000 DSI, and a total of 9.0 shows that the retry neither skipped a record nor counted
    // one twice.
    s.p().faults.failNext(FaultPlace::WorkFileRead, 71, 1);
    EXPECT_TRUE(s.call({"x"}, runEstimate));
    EXPECT_CLOSE(s.state().kdsiNominal, 9.0);
}
