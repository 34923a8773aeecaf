// Session files whose values no estimate can take, through every subcommand:
// a module beyond any real size, an estimate whose figures overflow, runs of
// a simulation that overflow where the estimate does not. Each is refused
// with one line (exit status 2); no output ever holds inf or nan.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "fixtures.h"
#include "model/simulation.h"

namespace {

using namespace zanto;
using test::adaptedModule;
using test::ConsoleSession;
using test::newModule;
using test::runCli;

// "inf" or "nan" as a word of its own, as printf writes a number that is none.
bool holdsNoNumber(const std::string& text) {
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    for (const char* word : {"inf", "nan"}) {
        for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
            const bool before = at > 0 && letter(text[at - 1]);
            const bool after = at + 3 < text.size() && letter(text[at + 3]);
            if (!before && !after) return true;
        }
    }
    return false;
}

struct Files {
    test::TempFolder folder;
    std::string put(const std::string& name, const std::string& bytes) const {
        folder.write(name, bytes);
        return (folder.path() / name).string();
    }
};

std::string goodSession() {
    ConsoleSession s({newModule("FLIGHT", 8000, 11000, 16000)});
    s.estimate();
    return s.file();
}

// Every subcommand on the session at `path` (and, for a file refused as it
// is read, calibrate on a history that names it: calibrate takes a session's
// size and multipliers, not its estimate): refused with `reason`, nothing on
// standard output.
void expectRefusedEverywhere(const Files& f, const std::string& path, const std::string& reason, bool byTheReader) {
    const std::string good = f.put("GOOD.RDF", goodSession());
    const std::string refused = "zanto: " + path + ": " + reason + "\n";
    const std::string history = f.put("CELL.csv", "project,session,effort\nsized by a session," + path + ",30\n");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    std::vector<Case> cases;
    for (const char* kind : {"full", "phase", "risk", "activity", "maintenance", "cdrl", "html"})
        cases.push_back({{"report", kind, path}, refused});
    cases.push_back({{"report", "html", path, "--simulate", "100"}, refused});
    cases.push_back({{"export", path}, refused});
    cases.push_back({{"export", path, "--format", "csv"}, refused});
    cases.push_back({{"compare", path, good}, refused});
    cases.push_back({{"compare", good, path}, refused});
    for (const char* format : {"text", "json", "csv"})
        cases.push_back({{"simulate", path, "--runs", "100", "--format", format}, refused});
    if (byTheReader)
        cases.push_back(
            {{"calibrate", history}, "zanto: " + history + ": line 2: session " + path + ": " + reason + "\n"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args.back());
        test::CliOutcome o = runCli(c.args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, c.err);
        EXPECT_EQ(o.out, "");
        EXPECT_FALSE(holdsNoNumber(o.out + o.err));
    }
}

TEST(ImpossibleSessions, AModuleOfSizesNoEstimateTakesIsRefusedByEverySubcommand) {
    Files f;
    ConsoleSession s({newModule("FLIGHT", 8000, 11000, 16000), adaptedModule("HUGE", 1e38f, 100, 100, 100)});
    const std::string path = f.put("HUGE.RDF", s.file());
    expectRefusedEverywhere(f, path, "refused: line 25: module 2 \"HUGE\": the total DSI 1E+38 is above 1E+10 DSI",
                            true);
}

// Each value of a module against its limit, named as the console's form names it.
TEST(ImpossibleSessions, EachValueOfAModuleIsCheckedAndNamed) {
    Files f;
    const float largest = static_cast<float>(kLargestModuleSize);
    struct Case {
        CodeModule module;
        std::string fault;
    } cases[] = {
        {newModule("LOW", -5, 10, 20), "the low estimate -5 is below zero"},
        {CodeModule{1, "HIGH", 10, 20, 2e10f, 20}, "the high estimate 2E+10 is above 1E+10 DSI"},
        {CodeModule{1, "EXPECTED", 10, 20, 30, 1e11f}, "the expected size 1E+11 is above 1E+10 DSI"},
        {adaptedModule("RETEST", 5000, 10, 20, -30), "the % of retest -30 is below zero"},
        {adaptedModule("REWORK", largest, 100, 100, 500), "the equivalent size 2.2E+10 is above 1E+10 DSI"},
    };
    for (const Case& c : cases) {
        ConsoleSession s({newModule("FIRST", 1, 2, 3), c.module});
        test::CliOutcome o = runCli({"report", "phase", f.put("BAD.RDF", s.file())});
        EXPECT_EQ(o.status, 2) << c.fault;
        EXPECT_EQ(o.err, "zanto: " + (f.folder.path() / "BAD.RDF").string() + ": refused: line 25: module 2 \"" +
                             c.module.name + "\": " + c.fault + "\n");
    }
    // At the limits, and in a deleted record anything, the file is taken.
    ConsoleSession edge({newModule("ALL", largest, largest, largest), adaptedModule("ADAPTED", largest, 100, 100, 100),
                         CodeModule{0, "GONE", -1e30f, 1e30f, 0, 0}});
    test::CliOutcome o = runCli({"export", f.put("EDGE.RDF", edge.file())});
    EXPECT_EQ(o.status, 0) << o.err;
}

// Sizes the console takes, with coefficients it takes too (B up to 9.99):
// the effort is beyond a single value.
TEST(ImpossibleSessions, AnEstimateThatOverflowsIsRefusedByEverySubcommand) {
    Files f;
    ConsoleSession s({newModule("BIG", 9999999, 9999999, 9999999)});
    for (int mode = 1; mode <= 4; ++mode) s.state().modeCoefficients(mode, 2) = 9.9f;
    const std::string path = f.put("STEEP.RDF", s.file());
    expectRefusedEverywhere(f, path, "refused: its estimate overflows (the effort beyond the largest single value)",
                            false);
}

// The estimate fits, but drawn sizes near the high estimate make an effort
// whose cost does not: simulate and the page's simulation refuse it, the
// reports of the estimate do not.
TEST(ImpossibleSessions, RunsOfASimulationThatOverflowAreRefused) {
    Files f;
    ConsoleSession s({newModule("WIDE", 3e6f, 5e6f, 9e6f)});
    for (int mode = 1; mode <= 4; ++mode) {
        s.state().modeCoefficients(mode, 2) = 8.64f;
        s.state().modeCoefficients(mode, 3) = 1;
        s.state().modeCoefficients(mode, 4) = 0;
    }
    const std::string path = f.put("RUNS.RDF", s.file());
    const std::string refused =
        "zanto: " + path + ": refused: its estimate overflows (the cost of a run beyond the largest single value)\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"simulate", path},
          std::vector<std::string>{"report", "html", path, "--simulate", "10000"}}) {
        test::CliOutcome o = runCli(args);
        EXPECT_EQ(o.status, 2) << args[0];
        EXPECT_EQ(o.err, refused);
        EXPECT_EQ(o.out, "");
    }
    for (const char* kind : {"full", "html"}) {
        test::CliOutcome o = runCli({"report", kind, path});
        EXPECT_EQ(o.status, 0) << kind << ": " << o.err;
        EXPECT_FALSE(holdsNoNumber(o.out)) << kind;
    }
}

// The console stores a low estimate above the high one as typed
// (CodeModules.NewModuleStoredWithDefaultRules): such a file is taken, and
// the range runs between the two whichever comes first.
TEST(ImpossibleSessions, ALowAboveTheHighIsTheSameRangeTheOtherWayRound) {
    Files f;
    ConsoleSession turned({newModule("TURNED", 9000, 5000, 1000)});
    ConsoleSession straight({newModule("TURNED", 1000, 5000, 9000)});
    const test::CliOutcome a = runCli({"simulate", f.put("A.RDF", turned.file()), "--format", "csv"});
    const test::CliOutcome b = runCli({"simulate", f.put("B.RDF", straight.file()), "--format", "csv"});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    auto figures = [](const std::string& out) { return out.substr(out.find("section,figure,estimate")); };
    EXPECT_EQ(figures(a.out), figures(b.out));
    EXPECT_NE(a.out.find("\nfigures,kdsi,5.0,"), std::string::npos) << a.out;
}

// The bin of a value as a double before it becomes a whole number: no value,
// however far outside the runs' range or none at all, is cast out of range.
TEST(ImpossibleSessions, EveryValueHasABinOfTheHistogram) {
    Histogram h;
    h.min = 10;
    h.width = 1;
    h.bins.resize(12);
    EXPECT_EQ(h.binOf(10), 0u);
    EXPECT_EQ(h.binOf(15.5), 5u);
    EXPECT_EQ(h.binOf(22), 11u);
    EXPECT_EQ(h.binOf(1e300), 11u);
    EXPECT_EQ(h.binOf(-1e300), 0u);
    EXPECT_EQ(h.binOf(std::numeric_limits<double>::quiet_NaN()), 0u);
    EXPECT_EQ(h.binOf(std::numeric_limits<double>::infinity()), 11u);
}

}  // namespace
