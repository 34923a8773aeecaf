// zanto tradeoff: each row against the console's Constraints > Total
// schedule for the same entry, the range and its forms, the simulated spread
// against `simulate` on the forced session, one sizing for all rows, and bad
// input.
#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "cli_fixture.h"
#include "model/tradeoff.h"

using namespace zanto;
using zanto::test::adaptedModule;
using zanto::test::ConsoleSession;
using zanto::test::lines;
using zanto::test::newModule;
using zanto::test::runCli;

namespace {

// Expected sizes that a session file holds exactly (a file keeps seven
// digits), so that the console's session and the loaded one are the same.
std::vector<CodeModule> spreadModules() {
    return {newModule("PARSER", 8000, 10000, 12000), adaptedModule("LEGACY IO", 20000, 10, 20, 30),
            newModule("UI", 2000, 3000, 4000)};
}

// Sizes with spread, two factors off nominal, dollars of its own.
struct SpreadSession : ConsoleSession {
    // The modules go to the base class, the rest is set on its state, and the estimate comes last
    // so that it takes the ratings and the dollars into account. Two objects of this type hold the
    // same session, which the tests use to force one and keep another free.
    SpreadSession() : ConsoleSession(spreadModules()) {
        test::rateFactor(state(), 1, 4);
        test::rateFactor(state(), 13, 5);
        state().dollarsPerManHour = 88;
        state().sessionName = "TRADE TEST";
        estimate();
    }
};

using Files = test::SessionFiles;

}  // namespace

TEST(TradeoffCommand, EveryRowIsWhatTheConsoleShowsForThatEntry) {
    // Saved with a total schedule of its own, which every row sets aside as
    // the command does.
    SpreadSession console;
    // The command has to ignore this constraint and start from the calculated schedule, which the
    // comparison with totalSchedule below checks.
    ASSERT_TRUE(console.forceShare(0.9));
    Files f;
    const std::string path = f.put("TRADE.RDF", console.file());
    const nlohmann::json t = test::jsonOf({"tradeoff", path, "--format", "json"});
    // Copied before the loop, which forces one schedule after another on this console.
    // phaseScheduleSum would not do here, as it follows the forced schedule.
    const float calculated = console.state().totalSchedule;
    EXPECT_EQ(t["calculatedSchedule"].get<float>(), calculated);

    std::set<std::string> ratings;
    int refused = 0, calculatedRows = 0;
    for (const nlohmann::json& row : t["rows"]) {
        const float months = row["requestedMonths"].get<float>();
        // One console takes all the entries in turn, each replacing the one before, while the
        // command worked out its rows from the saved file.
        SCOPED_TRACE(shortestDecimal(months));
        // The entry typed as the console reads it.
        const bool accepted = console.call({shortestDecimal(months), "RETURN"}, forceTotalSchedule);
        EXPECT_EQ(row["feasible"].get<bool>(), accepted);
        // After a refusal the state holds no figures for this entry, so the row is checked for its
        // nulls and the comparisons below are skipped.
        if (!accepted) {
            ++refused;
            EXPECT_EQ(console.rowTrimmed(10),
                      "You have selected a total schedule which is too short!  You must increase");
            EXPECT_TRUE(row["schedule"].is_null());
            EXPECT_TRUE(row["cost"].is_null());
            continue;
        }
        const SessionState& s = console.state();
        ASSERT_TRUE(isSet(s.totalScheduleForced));
        EXPECT_EQ(row["schedule"].get<float>(), s.phaseScheduleSum);
        // Factor 19 is the one the row reports as SCED. Forcing the schedule sets its rating, so
        // rating and multiplier have to match the console's before effort and cost can.
        EXPECT_EQ(row["scedRating"].get<std::string>(), s.ratingCode(s.factorRating(19)));
        EXPECT_EQ(row["scedMultiplier"].get<float>(), s.factorValue(19));
        EXPECT_EQ(row["effort"].get<float>(), s.effortNominal);
        // Effort in man-months times hours per man-month times dollars per hour. The comparison is
        // exact, so the order of the factors matters for the last digit.
        EXPECT_EQ(row["cost"].get<float>(), s.effortNominal * s.hoursPerManMonth * s.dollarsPerManHour);
        // An effort of 120 man-months over 20 months would be an average staff of 6.
        EXPECT_EQ(row["averageStaff"].get<float>(), s.effortNominal / s.phaseScheduleSum);
        float peak = 0;
        // The phases are numbered from 1, and the peak is the largest staff among the six.
        for (int k = 1; k <= 6; ++k) peak = std::max(peak, s.phases(k).staff);
        EXPECT_EQ(row["peakStaff"].get<float>(), peak);
        // The sum of the phases may differ a little from the months requested, so this one
        // comparison has a tolerance.
        EXPECT_LT(std::fabs(s.phaseScheduleSum - months), 0.1f);
        ratings.insert(row["scedRating"].get<std::string>());
        // Cost differences are measured from the calculated schedule, so its own row has to show
        // zero.
        if (row["calculated"].get<bool>()) {
            ++calculatedRows;
            EXPECT_EQ(months, calculated);
            EXPECT_EQ(row["costDifference"].get<float>(), 0.0f);
        }
    }
    // From 75 % to twice the calculated schedule every rating is reached.
    EXPECT_EQ(ratings, (std::set<std::string>{"VL", "LO", "NM", "HI", "VH"}));
    // The range begins with the last step at or below the shortest schedule allowed, and the next
    // row is already above it. Hence there is one refusal, no more and no fewer.
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(calculatedRows, 1);
}

TEST(TradeoffCommand, RangeStepsMonthsAndTheThreeFormsAgree) {
    SpreadSession console;
    Files f;
    const std::string path = f.put("TRADE.RDF", console.file());
    // No schedule is forced in this session, so the sum of the phases is the calculated schedule.
    const float calculated = console.state().phaseScheduleSum;

    // About twenty rows in increasing order, from the last step at or below
    // the shortest schedule allowed to twice the calculated one.
    const nlohmann::json range = test::jsonOf({"tradeoff", path, "--format", "json"});
    // A reference into `range`; the text and the CSV further down are compared with these rows as
    // well.
    const nlohmann::json& rows = range["rows"];
    EXPECT_GE(rows.size(), 18u);
    EXPECT_LE(rows.size(), 24u);
    const float step = range["step"].get<float>();
    EXPECT_FALSE(rows.front()["feasible"].get<bool>());
    // The two checks enclose the limit. With a shortest schedule of 18.3 months and a step of 1
    // the first row would be 18, as 18 is not above 18.3 and 19 is.
    EXPECT_LE(rows.front()["requestedMonths"].get<float>(), shortestSchedule(calculated));
    EXPECT_GT(rows.front()["requestedMonths"].get<float>() + step, shortestSchedule(calculated));
    EXPECT_GE(rows.back()["requestedMonths"].get<float>(), 2 * calculated);
    // Strictly increasing also means that no month appears twice, even where the calculated
    // schedule is added among the steps.
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_LT(rows[i - 1]["requestedMonths"].get<float>(), rows[i]["requestedMonths"].get<float>());

    // A step of its own; months one by one, the calculated schedule added.
    const nlohmann::json stepped = test::jsonOf({"tradeoff", path, "--step=5", "--format", "json"});
    for (const nlohmann::json& row : stepped["rows"]) {
        const float months = row["requestedMonths"].get<float>();
        // The calculated schedule is put in wherever it falls and need not be a multiple of the
        // step.
        if (!row["calculated"].get<bool>()) {
            EXPECT_EQ(std::fmod(months, 5.0f), 0.0f) << months;
        }
    }
    // The months are given out of order on purpose. The expected list has them sorted, with the
    // calculated schedule in its place between 25 and 40.
    const nlohmann::json listed = test::jsonOf({"tradeoff", path, "--months", "40,10,25", "--format", "json"});
    std::vector<float> months;
    for (const nlohmann::json& row : listed["rows"]) months.push_back(row["requestedMonths"].get<float>());
    EXPECT_EQ(months, (std::vector<float>{10, 25, calculated, 40}));
    // 10 months is below the shortest schedule allowed for this session; the row is kept and
    // marked instead of being dropped.
    EXPECT_FALSE(listed["rows"][0]["feasible"].get<bool>());
    EXPECT_FALSE(listed.contains("step"));

    // Text within 80 columns, a line a row; CSV with the JSON's figures.
    const test::CliOutcome text = runCli({"tradeoff", path});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::vector<std::string> out = lines(text.out);
    EXPECT_EQ(out[0], "ZANTO SCHEDULE TRADE-OFF FOR TRADE TEST");
    std::size_t rowLines = 0;
    for (const std::string& line : out) {
        EXPECT_LE(line.size(), 80u) << line;
        // A row shows either a cost with its dollar sign or the words "not feasible", so counting
        // the lines with one of them counts the rows, provided no other line has either.
        if (line.find("not feasible") != std::string::npos || line.find(" $") != std::string::npos) ++rowLines;
    }
    EXPECT_EQ(rowLines, rows.size());
    EXPECT_NE(text.out.find("  calculated\n"), std::string::npos);

    const test::CliOutcome csv = runCli({"tradeoff", path, "--format", "csv"});
    std::vector<std::string> header;
    std::size_t csvRows = 0;
    for (const std::string& line : lines(csv.out)) {
        const std::vector<std::string> cells = test::csvCells(line);
        // The header with the column names is kept, and its cells serve below as the keys of the
        // JSON row. The size check passes over section lines with three cells or fewer.
        if (cells[0] == "section" && cells.size() > 3) header = cells;
        if (cells[0] != "rows") continue;
        ASSERT_EQ(cells.size(), header.size());
        // CSV rows and JSON rows are paired by their order, so the first CSV row is compared with
        // rows[0] and so on.
        const nlohmann::json& row = rows[csvRows++];
        for (std::size_t c = 1; c < cells.size(); ++c) {
            const nlohmann::json& value = row[header[c]];
            // A figure that a refused row lacks is null in JSON and an empty cell in CSV. It has
            // to be caught before stof, which throws on an empty text.
            if (value.is_null()) {
                EXPECT_EQ(cells[c], "") << header[c];
            } else if (value.is_number()) {
                EXPECT_EQ(std::stof(cells[c]), value.get<float>()) << header[c];
            }
        }
    }
    EXPECT_EQ(csvRows, rows.size());
}

TEST(TradeoffCommand, SimulatedRowsAreTheSimulationOfTheForcedSession) {
    // The console forces each schedule and saves; `simulate` of that file
    // gives the row's percentiles for the same seed.
    SpreadSession base;
    Files f;
    const std::string path = f.put("TRADE.RDF", base.file());
    const float calculated = base.state().phaseScheduleSum;
    for (double share : {0.8, 1.45}) {
        // A new session for each share, so that nothing of the schedule forced in the pass before
        // remains.
        SpreadSession forced;
        ASSERT_TRUE(forced.forceShare(share));
        // The request is passed on as the console stored it, so that the row and the saved session
        // ask for the same number of months.
        const std::string months = shortestDecimal(forced.state().requestedSchedule);
        SCOPED_TRACE(months);
        const std::string forcedPath = f.put("FORCED.RDF", forced.file());
        const nlohmann::json t = test::jsonOf({"tradeoff", path, "--months", months, "--simulate", "1500", "--seed",
                                               "7", "--rating-spread", "0.1", "--format", "json"});
        const nlohmann::json s = test::jsonOf(
            {"simulate", forcedPath, "--runs", "1500", "--seed", "7", "--rating-spread", "0.1", "--format", "json"});
        nlohmann::json row;
        // The command adds a row for the calculated schedule to the one month listed. The row
        // wanted is the other one.
        for (const nlohmann::json& r : t["rows"])
            if (!r["calculated"].get<bool>()) row = r;
        ASSERT_TRUE(row["feasible"].get<bool>());
        EXPECT_EQ(row["effortP50"], s["figures"]["effort"]["p50"]);
        EXPECT_EQ(row["effortP80"], s["figures"]["effort"]["p80"]);
        EXPECT_EQ(row["costP50"], s["figures"]["cost"]["p50"]);
        EXPECT_EQ(row["costP80"], s["figures"]["cost"]["p80"]);
        // The row gives the share of runs in which the schedule stays feasible, `simulate` the
        // number in which it does not: 300 short runs of 1,500 would be a share of 0.8.
        EXPECT_EQ(row["feasibleRuns"].get<float>(), static_cast<float>(1 - s["shortRequests"].get<double>() / 1500));
        EXPECT_EQ(t["seed"], 7);
    }
    // A refused row has no spread.
    const nlohmann::json t = test::jsonOf(
        {"tradeoff", path, "--months", shortestDecimal(calculated * 0.7f), "--simulate", "100", "--format", "json"});
    EXPECT_TRUE(t["rows"][0]["costP80"].is_null());
}

// A source that counts its walks over the modules.
class CountedModules : public ModuleSource {
public:
    explicit CountedModules(std::vector<CodeModule> list) : list_(std::move(list)) {}
    // Both ways of reading the modules raise this count, so a walk cannot go unnoticed by taking
    // the other method.
    int walks = 0;
    // Adds to the sums of the caller without clearing them first. The first argument is not used,
    // as the list is always walked whole.
    void sumSizes(long long, SizeSums& sums) override {
        ++walks;
        for (const CodeModule& m : list_) sums.add({m.kind, m.value1, m.value2, m.value3, m.value4});
    }
    void forEachModule(long long, const std::function<void(long long, const CodeModule&)>& visit) override {
        ++walks;
        long long record = 0;
        // Records are numbered from 1, hence the increment before the call.
        for (const CodeModule& m : list_) visit(++record, m);
    }

private:
    std::vector<CodeModule> list_;
};

TEST(ScheduleTradeoff, TheModulesAreSummedOnceForAllRows) {
    SpreadSession console;
    CountedModules modules(spreadModules());
    ModelCounters counters;
    const ScheduleTradeoff tradeoff(console.state(), modules, &counters);
    ASSERT_TRUE(tradeoff.sized());
    const float calculated = tradeoff.calculatedSchedule();
    // The rows are asked for before the counts are checked, so a second walk made for them would
    // show.
    const std::vector<TradeoffRow> rows = tradeoff.rows(tradeoffRange(calculated, defaultTradeoffStep(calculated)));
    EXPECT_GE(rows.size(), 18u);
    EXPECT_EQ(modules.walks, 1);
    // The model's own counter has to agree with what the source saw.
    EXPECT_EQ(counters.moduleListReads, 1);
    // More estimates than rows show that the rows were really worked out, and that the single walk
    // is not due to a lack of work.
    EXPECT_GT(counters.estimates, static_cast<long long>(rows.size()));
}

TEST(TradeoffCommand, BadInputIsRefused) {
    Files f;
    SpreadSession good;
    const std::string path = f.put("GOOD.RDF", good.file());
    ConsoleSession empty({});
    const std::string noSize = f.put("EMPTY.RDF", empty.file());
    // After the message, the synopsis of the command.
    const std::string usage = test::usageOf("tradeoff");
    ASSERT_NE(usage.find("zanto tradeoff SESSION.RDF|- [--step MONTHS] [--months M1,M2,...]"), std::string::npos);
    struct Usage {
        std::vector<std::string> args;
        std::string message;
    };
    // A step of 0.001 is a valid number and is refused only for the rows it would give. For a list
    // the message quotes the piece at fault and not the whole list, so "12,,30" reports an empty
    // text. A seed without a simulation would have no effect and is refused too.
    const Usage cases[] = {
        {{"tradeoff"}, "expects one session file"},
        {{"tradeoff", path, "--step", "0"}, "'--step' needs a number of months above 0, not '0'"},
        {{"tradeoff", path, "--step", "0.001"}, "a step of 0.001 months gives more than 1000 rows"},
        {{"tradeoff", path, "--months", "12,,30"}, "'--months' needs months above 0 separated by commas, not ''"},
        {{"tradeoff", path, "--months", "12,-3"}, "'--months' needs months above 0 separated by commas, not '-3'"},
        {{"tradeoff", path, "--months", "12", "--step", "2"}, "'--step' and '--months' do not go together"},
        {{"tradeoff", path, "--seed", "3"}, "'--seed' needs '--simulate'"},
        {{"tradeoff", path, "--simulate", "0"},
         "'--simulate' needs a whole number of runs from 1 to 10000000, not '0'"},
        {{"tradeoff", path, "--format", "xml"}, "unknown format 'xml'"},
        {{"tradeoff", path, "--wide"}, "unknown option '--wide'"},
    };
    for (const Usage& c : cases) {
        SCOPED_TRACE(c.message);
        test::CliOutcome o = runCli(c.args);
        EXPECT_EQ(o.status, 64);
        EXPECT_EQ(o.err, "zanto tradeoff: " + c.message + "\n" + usage);
        EXPECT_EQ(o.out, "");
    }
    // The command line is right here and the session has no size, so the status is 2 and the
    // message names the file, without the synopsis.
    test::CliOutcome o = runCli({"tradeoff", noSize});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "zanto: " + noSize + ": the code modules add up to no size: nothing to trade off\n");
}
