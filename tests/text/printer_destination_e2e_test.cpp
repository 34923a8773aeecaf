// Where printed reports go, as users set it: a file named with --printer, a
// print command after '|', and destinations that fail, which reach the
// printer case of the error recovery. The real binary under tmux.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "e2e.h"

namespace {

using namespace zanto::e2e;

using PrinterDestination = BinaryTest;
using zanto::test::readFile;

const std::string kNotice = "Please choose your next action from the menu";

bool noticeAndMenu(const PaneImage& p, const std::string& title) {
    return p.text(8, 14, static_cast<int>(kNotice.size())) == kNotice && p.rowTrimmed(23) == kMenuTitles &&
           p.highlightedRun(23) == title;
}

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Reports > CDRL page estimates or Reports > Phase report, with no session
// name and F2 at the printer warning; up to the warning when `confirm` is false.
testing::AssertionResult printReport(TmuxSession& s, char item, bool confirm = true) {
    s.type(std::string("R") + item);
    testing::AssertionResult prompt = until(
        s, [](const PaneImage& p) { return p.rowTrimmed(8) == "Enter a name for this session"; },
        "the session-name prompt");
    if (!prompt) return prompt;
    s.keys({"Enter"});
    testing::AssertionResult warning = until(
        s,
        [](const PaneImage& p) {
            return p.rowTrimmed(18) == "HIT 'F2' TO CONTINUE PRINTING OR 'ESCape'TO CANCEL PRINTING.";
        },
        "the printer warning");
    if (!warning || !confirm) return warning;
    s.keys({"F2"});
    return testing::AssertionSuccess();
}

const char* const kCdrlHeading = "CDRL INITIAL PAGE ESTIMATES FOR DOD-STD-2167A/2168\r\n";

TEST_F(PrinterDestination, FileNamedOnTheCommandLineTakesEveryReport) {
    zanto::test::TempFolder elsewhere;
    const std::filesystem::path target = elsewhere.path() / "reports.prn";
    Launch launch;
    launch.args = {"--printer", target.string()};
    TmuxSession s(launch);
    ASSERT_TRUE(showsTitle(s));

    ASSERT_TRUE(printReport(s, 'C'));
    ASSERT_TRUE(until(
        s, [](const PaneImage& p) { return noticeAndMenu(p, "Reports"); }, "the notice after printing"));
    std::string first = readFile(target);
    EXPECT_EQ(count(first, kCdrlHeading), 1) << first;
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first.substr(first.size() - 3), "\f\r\n");

    // A second report follows the first on the same paper.
    ASSERT_TRUE(printReport(s, 'P'));
    ASSERT_TRUE(until(
        s, [](const PaneImage& p) { return noticeAndMenu(p, "Reports"); }, "the notice after printing"));
    std::string both = readFile(target);
    EXPECT_EQ(both.substr(0, first.size()), first);
    EXPECT_NE(both.find("Environmental Factors for", first.size()), std::string::npos);
    EXPECT_EQ(count(both, "\f\r\n"), 2);
    EXPECT_FALSE(std::filesystem::exists(s.folder() / "ZANTO.PRN")) << "nothing goes to the default file";
}

TEST_F(PrinterDestination, PrintCommandGetsEachReportAsAJobOfItsOwn) {
    Launch launch;
    // Like lp: the command reads one report and says something on its way.
    launch.args = {"--printer", "|cat > job.txt; echo request id is ZANTO-1"};
    TmuxSession s(launch);
    ASSERT_TRUE(showsTitle(s));

    ASSERT_TRUE(printReport(s, 'C'));
    ASSERT_TRUE(until(
        s, [](const PaneImage& p) { return noticeAndMenu(p, "Reports"); }, "the notice after printing"));
    std::string job = readFile(s.folder() / "job.txt");
    EXPECT_EQ(job.rfind("ZANTO MODEL RESULTS FOR   ", 0), 0u) << job;
    EXPECT_EQ(count(job, kCdrlHeading), 1) << job;
    ASSERT_GE(job.size(), 3u);
    EXPECT_EQ(job.substr(job.size() - 3), "\f\r\n");
    // The command's own output must not land on the screen.
    for (int r : {1, 2, 3, 4, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 25})
        EXPECT_EQ(s.last().rowTrimmed(r), "") << "row " << r << ":\n" << s.last().dump();

    // The next report starts the command again, which writes a new job.txt.
    ASSERT_TRUE(printReport(s, 'P'));
    ASSERT_TRUE(until(
        s, [](const PaneImage& p) { return noticeAndMenu(p, "Reports"); }, "the notice after printing"));
    job = readFile(s.folder() / "job.txt");
    EXPECT_EQ(count(job, kCdrlHeading), 0) << job;
    EXPECT_NE(job.find("Environmental Factors for"), std::string::npos) << job;
    EXPECT_EQ(count(job, "\f\r\n"), 1);
    EXPECT_FALSE(std::filesystem::exists(s.folder() / "ZANTO.PRN"));
}

// A printer that cannot take the report: the two-line message over the menu
// rows, the rest of the screen as it was, and any key ends the program.
class PrinterFailure : public BinaryTestWithParam<const char*> {};

TEST_P(PrinterFailure, ReachesThePrinterCaseAndReturnsToTheMenu) {
    Launch launch;
    launch.args = {"--printer", GetParam()};
    TmuxSession s(launch);
    ASSERT_TRUE(showsTitle(s));
    ASSERT_TRUE(printReport(s, 'C'));
    ASSERT_TRUE(until(
        s,
        [](const PaneImage& p) {
            return p.rowTrimmed(23) == "YOU DID NOT FOLLOW THE INSTRUCTIONS - THE PRINTER IS NOT ON-LINE." &&
                   p.rowTrimmed(24) == "THE REPORT IS ABANDONED - HIT ANY KEY TO RETURN TO THE MENU.";
        },
        "the printer message on rows 23 and 24"));
    const PaneImage& p = s.last();
    EXPECT_TRUE(p.highlighted(23, 1, 65));
    EXPECT_EQ(p.rowTrimmed(15), "BE SURE YOUR PRINTER IS TURNED ON WITH THE PAPER POSITIONED AT THE TOP OF");
    EXPECT_EQ(p.rowTrimmed(18), "HIT 'F2' TO CONTINUE PRINTING OR 'ESCape'TO CANCEL PRINTING.");
    for (int r : {9, 10, 11, 12, 13, 14, 19, 20, 21, 22, 25}) EXPECT_EQ(p.rowTrimmed(r), "") << "row " << r;

    // The program waits for the key, then the menu bar is back and the
    // session goes on: Quit ends it normally.
    EXPECT_FALSE(s.waitForExit(0ms).has_value());
    s.keys({"Space"});
    ASSERT_TRUE(until(
        s, [](const PaneImage& p) { return p.rowTrimmed(23).find("Files Reports Environment") != std::string::npos; },
        "the menu bar"));
    EXPECT_FALSE(s.waitForExit(0ms).has_value());
    s.keys({"q", "Enter"});
    ASSERT_TRUE(exitsWith(s, 0));
    EXPECT_EQ(s.terminalProblems(), "");
    EXPECT_TRUE(std::filesystem::exists(s.folder() / "WORKLOC.CDE")) << "the work file stays";
}

INSTANTIATE_TEST_SUITE_P(PrinterDestination, PrinterFailure,
                         testing::Values("missing-folder/ZANTO.PRN", "|false", "|zanto-no-such-print-command"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             switch (info.index) {
                                 case 0: return std::string("FolderThatDoesNotExist");
                                 case 1: return std::string("CommandThatFails");
                                 default: return std::string("CommandThatIsNotThere");
                             }
                         });

}  // namespace
