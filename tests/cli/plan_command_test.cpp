// The plan by month: the months of a hand-made estimate, and zanto plan
// against the phase table and the maintenance years of `export`.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "cli/simulation_options.h"
#include "cli_fixture.h"
#include "model/month_plan.h"

using namespace zanto;
using zanto::test::lines;
using zanto::test::runCli;

namespace {

using Files = test::SessionFiles;

// Phases of these schedules and efforts, staff = effort / schedule.
SessionState estimateOf(const std::vector<std::pair<float, float>>& phases) {
    SessionState s;
    s.hoursPerManMonth = 152;
    s.dollarsPerManHour = 100;
    double sum = 0, effort = 0;
    for (int k = 1; k <= 6; ++k) {
        PhaseFigures& p = s.phases(k);
        p.schedule = phases[k - 1].first;
        p.effort = phases[k - 1].second;
        p.staff = p.schedule == 0 ? 0 : p.effort / p.schedule;
        sum += p.schedule;
        effort += p.effort;
    }
    s.phaseScheduleSum = static_cast<float>(sum);
    s.effortNominal = static_cast<float>(effort);
    return s;
}

}  // namespace

TEST(MonthPlan, MonthsShareTheirPhasesByThePartEachHolds) {
    // A month of three phases, a phase with effort and no months (into the
    // month it stands at), a last month that the project holds in part.
    const SessionState s = estimateOf({{1.5f, 3}, {0.4f, 2}, {0.3f, 1.5f}, {0, 2}, {2, 8}, {0.6f, 1.2f}});
    const std::vector<PlanMonth> months = monthPlan(s);
    struct Expected {
        std::vector<int> phases;
        double staff, effort, cumulative;
        std::vector<int> reviews;
    };
    const Expected expected[] = {
        {{1}, 2, 2, 2, {}},    {{1, 2, 3}, 3.5, 3.5, 5.5, {1, 2}}, {{3, 4, 5}, 4.2, 6.2, 11.7, {3}},
        {{5}, 4, 4, 15.7, {}}, {{5, 6}, 2.5, 2, 17.7, {5, 6}},  // the staff of the 0.8 month the project runs
    };
    ASSERT_EQ(months.size(), std::size(expected));
    for (std::size_t i = 0; i < months.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const PlanMonth& m = months[i];
        EXPECT_EQ(m.month, static_cast<int>(i + 1));
        EXPECT_EQ(m.phases, expected[i].phases);
        EXPECT_NEAR(m.staff, expected[i].staff, 1e-5);
        EXPECT_NEAR(m.effort, expected[i].effort, 1e-5);
        EXPECT_NEAR(m.cumulativeEffort, expected[i].cumulative, 1e-5);
        EXPECT_NEAR(m.cumulativeCost, expected[i].cumulative * 15200, 0.5);
        std::vector<int> reviews;
        for (const PlanReview& r : m.reviews) reviews.push_back(r.phase);
        EXPECT_EQ(reviews, expected[i].reviews);
    }
    EXPECT_NEAR(months[4].reviews[1].atMonth, 4.8, 1e-6);

    // A whole number of months ends in its last month; no schedule, no months.
    const std::vector<PlanMonth> whole = monthPlan(estimateOf({{1, 1}, {1, 1}, {1, 1}, {0, 0}, {0, 0}, {0, 0}}));
    ASSERT_EQ(whole.size(), 3u);
    EXPECT_EQ(whole[2].reviews.size(), 1u);
    EXPECT_EQ(whole[2].phases, std::vector<int>{3});
    EXPECT_TRUE(monthPlan(estimateOf({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}})).empty());
}

TEST(PlanCommand, MonthsAddUpToThePhaseTable) {
    Files f;
    const std::string path = f.put("ORBIT.RDF", test::reportSession());
    const nlohmann::json plan = test::jsonOf({"plan", path, "--format", "json", "--maintenance"});
    const nlohmann::json exported = test::jsonOf({"export", path});
    const nlohmann::json& results = exported["results"];
    const float schedule = results["phaseScheduleSum"].get<float>();
    const nlohmann::json& months = plan["months"];
    ASSERT_EQ(months.size(), static_cast<std::size_t>(std::ceil(schedule)));

    // The end of each phase, and the month its review falls in.
    std::vector<double> ends;
    double end = 0;
    for (const nlohmann::json& phase : exported["phases"]) ends.push_back(end += phase["schedule"].get<double>());

    double effort = 0, lastCumulative = 0;
    std::vector<std::string> reviews;
    for (const nlohmann::json& m : months) {
        const int month = m["month"].get<int>();
        effort += m["effort"].get<double>();
        EXPECT_GE(m["cumulativeEffort"].get<double>(), lastCumulative);
        lastCumulative = m["cumulativeEffort"].get<double>();
        // Inside one phase a month has that phase's staff.
        if (m["phases"].size() == 1 && month < static_cast<int>(months.size())) {
            for (const nlohmann::json& phase : exported["phases"])
                if (phase["name"] == m["phases"][0]) {
                    EXPECT_FLOAT_EQ(m["staff"].get<float>(), phase["staff"].get<float>());
                }
        }
        for (const nlohmann::json& r : m["reviews"]) {
            reviews.push_back(r["review"].get<std::string>());
            const std::size_t phase = reviews.size() - 1;
            EXPECT_EQ(month, static_cast<int>(std::ceil(ends[phase])));
            EXPECT_NEAR(r["atMonth"].get<double>(), ends[phase], 1e-4);
        }
    }
    EXPECT_EQ(reviews, (std::vector<std::string>{"SSR", "PDR", "CDR", "TRR", "FQT", "DT&E"}));
    const float totalEffort = results["effortNominal"].get<float>();
    const float totalCost = results["totalCost"].get<float>();
    EXPECT_NEAR(effort, totalEffort, totalEffort * 1e-6);
    EXPECT_NEAR(months.back()["cumulativeEffort"].get<float>(), totalEffort, totalEffort * 1e-6);
    EXPECT_NEAR(months.back()["cumulativeCost"].get<float>(), totalCost, totalCost * 1e-6);
    EXPECT_EQ(plan["cost"].get<float>(), totalCost);

    // The maintenance years follow, their cumulative figures going on.
    const nlohmann::json& years = plan["maintenance"];
    ASSERT_EQ(years.size(), 15u);
    double cumulativeCost = totalCost;
    for (std::size_t y = 0; y < 15; ++y) {
        const nlohmann::json& year = exported["maintenanceYears"][y];
        EXPECT_EQ(years[y]["effort"], year["yearEffort"]);
        EXPECT_EQ(years[y]["staff"], year["yearStaff"]);
        EXPECT_EQ(years[y]["cost"], year["yearCost"]);
        cumulativeCost += year["yearCost"].get<double>();
        EXPECT_NEAR(years[y]["cumulativeCost"].get<double>(), cumulativeCost, cumulativeCost * 1e-6);
    }
}

TEST(PlanCommand, TextAndCsvCarryTheMonths) {
    Files f;
    const std::string path = f.put("ORBIT.RDF", test::reportSession());
    const nlohmann::json plan = test::jsonOf({"plan", path, "--format", "json"});
    EXPECT_FALSE(plan.contains("maintenance"));

    const test::CliOutcome text = runCli({"plan", path, "--maintenance"});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::vector<std::string> out = lines(text.out);
    EXPECT_EQ(out[0], "ZANTO PLAN BY MONTH FOR ORBIT PLANNER");
    EXPECT_NE(out[1].find("the schedule has been FORCED"), std::string::npos);
    // A month's line: the month right-aligned in five columns, then the phases.
    auto isMonth = [](const std::string& line) {
        return line.size() > 60 && std::isdigit(static_cast<unsigned char>(line[4])) &&
               line.find(" MAINTENANCE ") == std::string::npos;
    };
    std::size_t monthLines = 0, reviewLines = 0, yearLines = 0;
    std::string lastMonth;
    for (const std::string& line : out) {
        EXPECT_LE(line.size(), 80u) << line;
        if (line.find(" MAINTENANCE ") != std::string::npos) ++yearLines;
        if (line.find(" at month ") != std::string::npos) ++reviewLines;
        if (isMonth(line)) {
            ++monthLines;
            lastMonth = line;
        }
    }
    EXPECT_EQ(monthLines, plan["months"].size());
    EXPECT_EQ(reviewLines, 6u);
    EXPECT_EQ(yearLines, 15u);
    // The last month's cumulative cost as the phase display's total shows it.
    const std::string total = cli::shownFigure(cli::infoOf(SimFigure::Cost), plan["cost"].get<float>());
    EXPECT_TRUE(lastMonth.ends_with(" " + total)) << lastMonth;

    // One CSV row a month, with the JSON's numbers; phases and reviews joined.
    const test::CliOutcome csv = runCli({"plan", path, "--format", "csv"});
    std::size_t rows = 0;
    for (const std::string& line : lines(csv.out)) {
        if (!line.starts_with("months,")) continue;
        const nlohmann::json& m = plan["months"][rows++];
        const std::vector<std::string> cells = test::csvCells(line);
        ASSERT_EQ(cells.size(), 8u) << line;
        EXPECT_EQ(std::stoi(cells[1]), m["month"].get<int>());
        EXPECT_EQ(std::stof(cells[3]), m["staff"].get<float>());
        EXPECT_EQ(std::stof(cells[6]), m["cumulativeCost"].get<float>());
    }
    EXPECT_EQ(rows, plan["months"].size());
    EXPECT_NE(csv.out.find("\"SYSTEMS ENG/PRELIM. DESIGN\""), std::string::npos);
}

TEST(PlanCommand, BadInputIsRefused) {
    Files f;
    const std::string path = f.put("ORBIT.RDF", test::reportSession());
    // After the message, the synopsis of the command.
    const std::string usage = test::usageOf("plan");
    ASSERT_NE(usage.find("zanto plan SESSION.RDF|- [--maintenance]"), std::string::npos);
    struct Usage {
        std::vector<std::string> args;
        std::string message;
    };
    const Usage cases[] = {
        {{"plan"}, "expects one session file"},
        {{"plan", path, path}, "expects one session file"},
        {{"plan", path, "--maintenance=yes"}, "'--maintenance' takes no value"},
        {{"plan", path, "--format"}, "'--format' needs a value"},
        {{"plan", path, "--weeks"}, "unknown option '--weeks'"},
    };
    for (const Usage& c : cases) {
        SCOPED_TRACE(c.message);
        test::CliOutcome o = runCli(c.args);
        EXPECT_EQ(o.status, 64);
        EXPECT_EQ(o.err, "zanto plan: " + c.message + "\n" + usage);
    }
}
