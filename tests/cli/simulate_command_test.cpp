// zanto simulate: its three forms, targets, repeatable runs and bad input.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/simulation_options.h"
#include "cli_fixture.h"

using namespace zanto;
using zanto::test::adaptedModule;
using zanto::test::ConsoleSession;
using zanto::test::newModule;
using zanto::test::runCli;
using zanto::test::TempFolder;

namespace {

using zanto::test::lines;

// A line always gives at least one cell, since the list starts with one empty string and each
// separator opens another. So "a,,b" gives three cells with the middle one empty, a closing comma
// gives an empty last cell, and an empty line gives a single empty cell, which lets callers read
// cell 0 without a check. Quotes have no special meaning here.
std::vector<std::string> split(const std::string& line, char by) {
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == by) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// Sizes with spread, one adapted module, two factors off nominal.
std::string spreadSession() {
    ConsoleSession s({newModule("PARSER", 8000, 10000, 14000), adaptedModule("LEGACY IO", 20000, 10, 20, 30),
                      newModule("UI", 2000, 3000, 5000)});
    // The ratings and the name go into the state before the estimate and the saving, so that the
    // file's bytes are taken from a session that already has them.
    test::rateFactor(s.state(), 1, 4);
    test::rateFactor(s.state(), 13, 5);
    s.state().sessionName = "SIM TEST";
    s.estimate();
    return s.file();
}

struct Files {
    TempFolder folder;
    // Writes the bytes under the name in the temporary folder and returns the full path as a
    // string, the form in which the argument lists of runCli take it.
    std::string put(const std::string& name, const std::string& bytes) const {
        folder.write(name, bytes);
        return (folder.path() / name).string();
    }
};

}  // namespace

TEST(SimulateCommand, TextFitsEightyColumnsAndRepeatsWithItsSeed) {
    Files f;
    const std::string path = f.put("SIM.RDF", spreadSession());
    // No seed is given, so the second line of the output shows the one used by default, 1. The
    // runs further down repeat these arguments and are compared with this output.
    test::CliOutcome o = runCli({"simulate", path, "--runs", "3000", "--target-months", "24"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const std::vector<std::string> text = lines(o.out);
    EXPECT_EQ(text[0], "ZANTO SIMULATION FOR SIM TEST");
    EXPECT_EQ(text[1], "3,000 runs of SIM.RDF, seed 1, rating spread 0");
    for (const std::string& line : text) EXPECT_LE(line.size(), 80u) << line;

    // The table has the session's estimate, then the statistics in order;
    // every histogram's counts add up to the runs.
    std::vector<std::string> labels;
    for (const std::string& line : text) {
        // The first 14 columns hold the label, wide enough for "STD DEVIATION" with its 13
        // characters. On a blank label find_last_not_of gives npos, and npos + 1 wraps to 0, so
        // the whole label is erased and matches nothing below.
        std::string label = line.substr(0, 14);
        label.erase(label.find_last_not_of(' ') + 1);
        if (label == "ESTIMATE" || label == "MEAN" || label == "STD DEVIATION" || label.starts_with("P"))
            labels.push_back(label);
    }
    EXPECT_EQ(labels,
              (std::vector<std::string>{"ESTIMATE", "MEAN", "STD DEVIATION", "P10", "P20", "P50", "P80", "P90"}));
    int histograms = 0;
    long long counted = 0;
    for (const std::string& line : text) {
        // A line ending in RUNS heads a histogram, and the bins after it are summed until the next
        // heading. The sum is therefore checked one heading late: the first heading has nothing
        // before it to check, and the last histogram is checked after the loop.
        if (line.ends_with("RUNS")) {
            if (histograms++ > 0) {
                EXPECT_EQ(counted, 3000);
            }
            counted = 0;
        } else if (line.find(" |") != std::string::npos) {
            // The count stands in a field of 9 characters that starts 26 places after the blank
            // before the bar. Its thousands separators have to go first, because stoll stops at a
            // comma and would read "1,234" as 1; the blanks that pad the field on the left it
            // skips by itself.
            std::string count = line.substr(line.find(" |") + 26, 9);
            count.erase(std::remove(count.begin(), count.end(), ','), count.end());
            counted += std::stoll(count);
        }
    }
    EXPECT_EQ(histograms, 3);
    EXPECT_EQ(counted, 3000);
    EXPECT_NE(o.out.find("Chance of a schedule of at most 24.0 months: "), std::string::npos);

    // The same seed gives the same output on any number of threads; another
    // seed other numbers.
    for (const char* threads : {"1", "2", "15"})
        EXPECT_EQ(runCli({"simulate", path, "--runs", "3000", "--target-months", "24", "--threads", threads}).out,
                  o.out)
            << threads << " threads";
    EXPECT_NE(runCli({"simulate", path, "--runs", "3000", "--target-months", "24", "--seed", "2"}).out, o.out);
}

TEST(SimulateCommand, ALongSessionGivesTheSameOutputOnAnyNumberOfThreads) {
    // Enough modules to be read block by block in the runs, few runs: the
    // draws of each run are shared among the threads.
    std::vector<CodeModule> modules;
    // Every fourth module is adapted, 5,000 of the 20,000. The remainders vary the sizes of the
    // new ones but keep their order: the first value is at most 449, the second lies from 500 to
    // 569 and the third from 900 to 989.
    for (int k = 0; k < 20000; ++k)
        modules.push_back(k % 4 == 1 ? adaptedModule("OLD", 3000, 10, 20, 30)
                                     : newModule("NEW", 400.0f + k % 50, 500.0f + k % 70, 900.0f + k % 90));
    ConsoleSession s(modules);
    s.estimate();
    // The share is taken of the calculated schedule, so the estimate has to come first. A refused
    // entry ends the test here, as the file would then hold no forced schedule.
    ASSERT_TRUE(s.forceShare(0.95));
    Files f;
    const std::string path = f.put("LONG.RDF", s.file());
    const std::vector<std::string> args = {"simulate",        path,  "--runs",   "40",
                                           "--rating-spread", "0.1", "--format", "csv"};
    std::vector<std::string> outputs;
    for (const char* threads : {"1", "2", "15"}) {
        // Each pass starts from a fresh copy of the arguments, so that a command line carries one
        // --threads only.
        std::vector<std::string> withThreads = args;
        withThreads.insert(withThreads.end(), {"--threads", threads});
        const test::CliOutcome o = runCli(withThreads);
        ASSERT_EQ(o.status, 0) << o.err;
        outputs.push_back(o.out);
    }
    // All three outputs exist at this point, since a failed ASSERT in the loop leaves the test.
    EXPECT_EQ(outputs[1], outputs[0]);
    EXPECT_EQ(outputs[2], outputs[0]);
    // Three empty outputs would be equal too; this line makes sure that figures were written.
    EXPECT_NE(outputs[0].find("figures,kdsi,"), std::string::npos);
}

TEST(SimulateCommand, JsonAndCsvCarryTheSameFigures) {
    Files f;
    const std::string path = f.put("SIM.RDF", spreadSession());
    // Both commands get the same runs, seed, spread and target, so their figures come from the
    // same draws. The format is given once as a separate word and once with an equals sign, which
    // covers both spellings.
    test::CliOutcome json = runCli({"simulate", path, "--runs", "2000", "--format", "json", "--seed", "5",
                                    "--rating-spread", "0.2", "--target-cost", "1500000"});
    test::CliOutcome csv = runCli({"simulate", path, "--runs", "2000", "--format=csv", "--seed", "5", "--rating-spread",
                                   "0.2", "--target-cost", "1500000"});
    ASSERT_EQ(json.status, 0) << json.err;
    ASSERT_EQ(csv.status, 0) << csv.err;
    const nlohmann::json j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["runs"], 2000);
    EXPECT_EQ(j["seed"], 5);
    EXPECT_EQ(j["constraint"], "none");

    int rows = 0;
    long long histogramRuns = 0;
    for (const std::string& line : lines(csv.out)) {
        std::vector<std::string> cells = split(line, ',');
        if (cells[0] == "figures") {
            ++rows;
            const nlohmann::json& figure = j["figures"][cells[1]];
            // The order is that of the CSV columns. Cell 0 is the section and cell 1 the figure,
            // so the ten numbers start at cell 2: "p10", name 3, is compared with cell 5.
            const char* names[] = {"estimate", "mean", "standardDeviation", "p10", "p20", "p50", "p80", "p90",
                                   "min",      "max"};
            // Twelve cells are the section, the figure and its ten numbers. The loop below indexes
            // up to cell 11, so a row of another length has to stop the test before it.
            ASSERT_EQ(cells.size(), 12u);
            // Both sides are brought to float, which allows an exact comparison instead of a
            // tolerance.
            for (int c = 0; c < 10; ++c)
                EXPECT_EQ(std::stof(cells[c + 2]), figure[names[c]].get<float>()) << cells[1] << " " << names[c];
            EXPECT_LE(figure["min"].get<double>(), figure["p10"].get<double>());
            EXPECT_LE(figure["p90"].get<double>(), figure["max"].get<double>());
        } else if (cells[0] == "targets") {
            // Only a cost target was asked for, so a row for the schedule here would be wrong.
            EXPECT_EQ(cells[1], "cost");
            EXPECT_EQ(std::stof(cells[3]), j["targets"]["costProbability"].get<float>());
        } else if (cells[0] == "histograms" && cells[1] == "cost") {
            histogramRuns += std::stoll(cells[5]);
        }
    }
    // One row for each of kdsi, effort, schedule, peakStaff and cost.
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(histogramRuns, 2000);
    long long jsonRuns = 0;
    // Every run falls into one bin of a histogram, so the bins add up to the runs in this format
    // as well.
    for (const auto& bin : j["histograms"]["cost"]) jsonRuns += bin["runs"].get<long long>();
    EXPECT_EQ(jsonRuns, 2000);
}

TEST(SimulateCommand, SizesWithoutSpreadGiveTheEstimateOfTheFileInEveryRun) {
    // Saved by the console, loaded by the subcommand: with no size spread
    // every run is the estimate that `export` shows, constraint or not.
    struct Case {
        const char* name;
        double forced;  // share of the calculated schedule; 0 for none
        const char* constraint;
    };
    // The three cases are no constraint, a schedule shorter than the calculated one and a longer
    // one. Both forced cases have to be reported as the same constraint.
    for (const Case& c : {Case{"free", 0, "none"}, Case{"compressed", 0.8, "totalSchedule"},
                          Case{"stretched", 1.45, "totalSchedule"}}) {
        SCOPED_TRACE(c.name);
        // The three sizes of each module are equal, which leaves nothing for a run to draw.
        ConsoleSession s({newModule("A", 12000, 12000, 12000), newModule("B", 30000, 30000, 30000)});
        s.estimate();
        if (c.forced > 0) {
            ASSERT_TRUE(s.forceShare(c.forced));
        }
        Files f;
        const std::string path = f.put("FIXED.RDF", s.file());

        // A refused command writes nothing to its output, and parsing an empty text throws, so a
        // failure of either command shows here without a check of its status.
        const nlohmann::json sim =
            nlohmann::json::parse(runCli({"simulate", path, "--runs", "200", "--format", "json"}).out);
        const nlohmann::json exported = nlohmann::json::parse(runCli({"export", path}).out);
        EXPECT_EQ(sim["constraint"], c.constraint);
        const nlohmann::json& results = exported["results"];
        // The values are compared as they stand in the two JSON texts, without rounding, so both
        // commands have to arrive at the same number.
        EXPECT_EQ(sim["figures"]["effort"]["estimate"], results["effortNominal"]);
        EXPECT_EQ(sim["figures"]["schedule"]["estimate"], results["phaseScheduleSum"]);
        for (const char* figure : {"kdsi", "effort", "schedule", "peakStaff", "cost"}) {
            const nlohmann::json& fig = sim["figures"][figure];
            // With the smallest and the largest run both equal to the estimate, no run in between
            // can differ from it.
            EXPECT_EQ(fig["min"], fig["estimate"]) << figure;
            EXPECT_EQ(fig["max"], fig["estimate"]) << figure;
        }
    }
}

TEST(SimulateCommand, TargetsGiveTheShareOfRunsThatMeetThem) {
    Files f;
    const std::string path = f.put("SIM.RDF", spreadSession());
    // The percentiles come from this first call. The calls in the loop keep its number of runs and
    // its default seed, so they draw the same runs and the target is a value of that very sample.
    const nlohmann::json j =
        nlohmann::json::parse(runCli({"simulate", path, "--runs", "4000", "--format", "json"}).out);
    // By nearest rank at least 80 % of the runs lie at or below P80.
    for (const char* p : {"p10", "p50", "p80", "p90"}) {
        // The number is written back with enough digits to read as the same value. A rounded
        // target could fall just below the percentile and lose the run that lies on it.
        const std::string months = nlohmann::json(j["figures"]["schedule"][p]).dump();
        const std::string cost = nlohmann::json(j["figures"]["cost"][p]).dump();
        const nlohmann::json t = nlohmann::json::parse(runCli({"simulate", path, "--runs", "4000", "--format", "json",
                                                               "--target-months", months, "--target-cost", cost})
                                                           .out)["targets"];
        // Dropping the "p" leaves the percentage: "p80" gives 80 and a share of 0.8.
        const double share = std::stoi(std::string(p).substr(1)) / 100.0;
        EXPECT_GE(t["scheduleProbability"].get<double>(), share) << p;
        // The margin leaves room for runs that tie with the percentile. For P80 of 4,000 runs at
        // least 3,200 have to meet the target and fewer than 3,240 may.
        EXPECT_LT(t["scheduleProbability"].get<double>(), share + 0.01) << p;
        EXPECT_GE(t["costProbability"].get<double>(), share) << p;
        EXPECT_LT(t["costProbability"].get<double>(), share + 0.01) << p;
    }
}

TEST(SimulateCommand, BadInputIsRefused) {
    Files f;
    const std::string good = f.put("GOOD.RDF", spreadSession());
    ConsoleSession empty({});
    const std::string noSize = f.put("EMPTY.RDF", empty.file());
    // Nothing is written under this name, so opening it fails.
    const std::string missing = (f.folder.path() / "MISSING.RDF").string();
    const std::string usage = test::usageOf("simulate");
    ASSERT_NE(usage.find("zanto simulate SESSION.RDF|- [--runs N]"), std::string::npos);

    struct Usage {
        std::vector<std::string> args;
        std::string message;
    };
    // The numbers of runs 0 and 10000001 lie just outside the two ends of the range. "1e4" would
    // be a whole number in value, but is refused for its form, and "nan" has a case of its own
    // because it compares false with both ends of a range.
    const Usage usageCases[] = {
        {{"simulate"}, "expects one session file"},
        {{"simulate", good, good}, "expects one session file"},
        {{"simulate", good, "--runs", "0"}, "'--runs' needs a whole number of runs from 1 to 10000000, not '0'"},
        {{"simulate", good, "--runs", "-5"}, "'--runs' needs a whole number of runs from 1 to 10000000, not '-5'"},
        {{"simulate", good, "--runs", "10000001"},
         "'--runs' needs a whole number of runs from 1 to 10000000, not '10000001'"},
        {{"simulate", good, "--runs", "1e4"}, "'--runs' needs a whole number of runs from 1 to 10000000, not '1e4'"},
        {{"simulate", good, "--runs"}, "'--runs' needs a value"},
        {{"simulate", good, "--seed", "-1"}, "'--seed' needs a whole number from 0 to 18446744073709551615, not '-1'"},
        {{"simulate", good, "--rating-spread", "1.5"}, "'--rating-spread' needs a probability from 0 to 1, not '1.5'"},
        {{"simulate", good, "--rating-spread", "nan"}, "'--rating-spread' needs a probability from 0 to 1, not 'nan'"},
        {{"simulate", good, "--target-months", "-2"}, "'--target-months' needs a number of months from 0 up, not '-2'"},
        {{"simulate", good, "--target-cost", "lots"}, "'--target-cost' needs a cost in dollars from 0 up, not 'lots'"},
        {{"simulate", good, "--threads", "0"}, "'--threads' needs a number of threads from 1 to 1024, not '0'"},
        {{"simulate", good, "--format", "xml"}, "unknown format 'xml'"},
        {{"simulate", good, "--wide"}, "unknown option '--wide'"},
    };
    for (const Usage& c : usageCases) {
        SCOPED_TRACE(c.message);
        test::CliOutcome o = runCli(c.args);
        EXPECT_EQ(o.status, 64);
        // The whole error text is compared: the message, then the synopsis. A wrong command line
        // gives status 64 and leaves the output empty, so that a script never reads half a result.
        EXPECT_EQ(o.err, "zanto simulate: " + c.message + "\n" + usage);
        EXPECT_EQ(o.out, "");
    }

    struct Refused {
        std::string path;
        std::string reason;
    };
    // Here the command line is right and the session is at fault. The status is therefore 2, the
    // message names the path instead of the subcommand, and no synopsis follows.
    for (const Refused& c : {Refused{missing, "cannot open: No such file or directory"},
                             Refused{noSize, "the code modules add up to no size: nothing to simulate"}}) {
        test::CliOutcome o = runCli({"simulate", c.path});
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, "zanto: " + c.path + ": " + c.reason + "\n");
        EXPECT_EQ(o.out, "");
    }
}

TEST(SimulateCommand, TheCommitmentIsThePercentileAtTheConfidence) {
    Files f;
    const std::string path = f.put("SIM.RDF", spreadSession());
    for (const char* confidence : {"80", "50", "90"}) {
        SCOPED_TRACE(confidence);
        std::vector<std::string> args = {"simulate", path, "--runs", "3000", "--seed", "11", "--format", "json"};
        // For 80 the option is left out, which checks that it is the default confidence.
        if (std::string(confidence) != "80") args.insert(args.end(), {"--confidence", confidence});
        const nlohmann::json j = nlohmann::json::parse(runCli(args).out);
        const nlohmann::json& c = j["commitment"];
        EXPECT_EQ(c["confidence"], std::stoi(confidence));
        // The confidences tried are those that also have a percentile among the figures, so the
        // commitment can be compared with "p50", "p80" or "p90" of the same output.
        const std::string p = std::string("p") + confidence;
        for (const char* figure : {"schedule", "cost"}) {
            const nlohmann::json& committed = c[figure];
            EXPECT_EQ(committed["committed"], j["figures"][figure][p]) << figure;
            EXPECT_EQ(committed["estimate"], j["figures"][figure]["estimate"]) << figure;
            // The difference is formed in double and rounded to float once, at the end; the exact
            // comparison depends on that order. With 30 months committed and 24 estimated the
            // contingency is 6 months, or 25 percent.
            const float contingency =
                static_cast<float>(double(committed["committed"].get<float>()) - committed["estimate"].get<float>());
            EXPECT_EQ(committed["contingency"].get<float>(), contingency) << figure;
            EXPECT_NEAR(committed["contingencyPercent"].get<double>(),
                        100 * contingency / committed["estimate"].get<double>(), 1e-3)
                << figure;
        }
        // This session forces no total schedule, so there is no share of feasible runs to report.
        EXPECT_FALSE(c.contains("forcedScheduleFeasible"));
    }

    // In text the two lines, the figures as the table shows them.
    const std::string text = runCli({"simulate", path, "--runs", "3000", "--seed", "11"}).out;
    const nlohmann::json j =
        nlohmann::json::parse(runCli({"simulate", path, "--runs", "3000", "--seed", "11", "--format", "json"}).out);
    // The JSON of the same runs and seed supplies the P80, which is then formatted as the command
    // formats it, so the text can be searched for the exact words.
    const std::string cost = cli::shownFigure(cli::infoOf(SimFigure::Cost), j["figures"]["cost"]["p80"].get<float>());
    EXPECT_NE(text.find("Commitment at 80 % confidence: " +
                        cli::shown("#,###.#", j["figures"]["schedule"]["p80"].get<float>()) + " months and " + cost +
                        ".\nContingency over the estimate: "),
              std::string::npos)
        << text;

    // A forced total schedule: the share of the runs in which it stays feasible.
    ConsoleSession forced({newModule("PARSER", 8000, 10000, 14000), newModule("UI", 2000, 3000, 9000)});
    forced.estimate();
    ASSERT_TRUE(forced.forceShare(0.78));
    const std::string forcedPath = f.put("FORCED.RDF", forced.file());
    const nlohmann::json fj =
        nlohmann::json::parse(runCli({"simulate", forcedPath, "--runs", "2000", "--format", "json"}).out);
    // shortRequests counts the runs for which the forced schedule is too short: 500 of 2,000 would
    // give a share of 0.75. The bounds below require runs of both kinds, otherwise a constant 0 or
    // 1 would pass the comparison.
    const double share = 1 - fj["shortRequests"].get<double>() / 2000;
    EXPECT_GT(share, 0.0);
    EXPECT_LT(share, 1.0);
    EXPECT_EQ(fj["commitment"]["forcedScheduleFeasible"].get<float>(), static_cast<float>(share));
    const std::string forcedText = runCli({"simulate", forcedPath, "--runs", "2000"}).out;
    EXPECT_NE(forcedText.find("months stays feasible in " + cli::shown("###.#", 100 * share) + " % of the runs."),
              std::string::npos)
        << forcedText;

    // 0 and 100 lie just outside the range, "12.5" is inside it but not whole, and "high" is no
    // number. Only the start of the message is compared, as more text may follow it.
    for (const char* bad : {"0", "100", "12.5", "high"}) {
        const test::CliOutcome o = runCli({"simulate", path, "--confidence", bad});
        EXPECT_EQ(o.status, 64) << bad;
        EXPECT_TRUE(o.err.starts_with("zanto simulate: '--confidence' needs a whole percentage from 1 to 99, not '" +
                                      std::string(bad) + "'"))
            << o.err;
    }
}
