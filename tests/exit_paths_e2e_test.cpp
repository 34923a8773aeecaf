// How the real binary ends (tmux at 80 x 25): its exit status on each way
// out, and the terminal it leaves behind.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "e2e.h"

namespace {

using namespace zanto::e2e;

using EndToEnd = BinaryTest;

// Leaving takes two steps: Q only brings up the question on row 23, and Enter confirms it.
TEST_F(EndToEnd, QuitEndsWithStatusZeroAndRestoresTheTerminal) {
    TmuxSession s;
    ASSERT_TRUE(showsTitle(s));
    s.type("Q");
    EXPECT_TRUE(highlights(s, 23, "Hit Return Key to Exit Zanto or Esc Key to Resume"));
    s.keys({"Enter"});
    ASSERT_TRUE(exitsWith(s, 0));
    // The pane may lag behind the exit, so the test waits for the exit line before it checks that
    // the title and the question are gone.
    EXPECT_TRUE(s.waitFor([](const PaneImage& p) { return p.contains("ZANTO EXITED 0"); })) << s.last().dump();
    EXPECT_FALSE(s.last().contains("Z   A   N   T   O"));
    EXPECT_FALSE(s.last().contains("Hit Return Key"));
    EXPECT_EQ(s.terminalProblems(), "");
}

TEST_F(EndToEnd, HelpVersionAndNoTerminal) {
    std::string binary = binaryPath();
    ASSERT_FALSE(binary.empty()) << "ZANTO_BINARY is not set: run the tests through ctest";

    // TERM is empty here, so help and version must answer before anything asks for a terminal.
    CommandResult help = runCommand({binary, "--help"}, {{"TERM", ""}});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: zanto", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");

    CommandResult version = runCommand({binary, "--version"}, {{"TERM", ""}});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "zanto " ZANTO_VERSION " (data files: Version 8.7.6 - 25 Oct 1989)\n");

    // Without a terminal the program says so instead of drawing anything.
    CommandResult plain = runCommand({binary}, {{"TERM", "xterm"}});
    EXPECT_EQ(plain.status, 1);
    EXPECT_NE(plain.err.find("needs a terminal"), std::string::npos) << plain.err;
    EXPECT_EQ(plain.out, "");

    // An unknown option ends with 64, the customary status for wrong usage, distinct from the 1
    // for a missing terminal.
    CommandResult wrong = runCommand({binary, "--colour"});
    EXPECT_EQ(wrong.status, 64);
}

// The parameter is the number of the signal to send.
class StopSignal : public BinaryTestWithParam<int> {};

// The status follows the shell's convention: SIGTERM is 15 and gives 143, SIGHUP 129 and SIGINT
// 130.
TEST_P(StopSignal, RestoresTheTerminalAndEndsWith128PlusTheSignal) {
    TmuxSession s;
    ASSERT_TRUE(showsTitle(s));
    // The signal must go to the program's own process, so the test stops here if no process number
    // is found.
    std::optional<int> pid = s.programPid();
    ASSERT_TRUE(pid.has_value());
    ASSERT_EQ(kill(*pid, GetParam()), 0);
    ASSERT_TRUE(exitsWith(s, 128 + GetParam()));
    EXPECT_EQ(s.terminalProblems(), "");
    EXPECT_TRUE(s.waitFor([](const PaneImage& p) { return p.contains("ZANTO EXITED"); })) << s.last().dump();
    EXPECT_FALSE(s.last().contains("Z   A   N   T   O"));
    // The work file must still be in the session's folder after the stop.
    EXPECT_TRUE(std::filesystem::exists(s.folder() / "WORKLOC.CDE"));
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, StopSignal, testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                             // Gives each case the signal's name in the test list instead of an
                             // index.
                             switch (info.param) {
                                 case SIGTERM: return std::string("SIGTERM");
                                 case SIGHUP: return std::string("SIGHUP");
                                 default: return std::string("SIGINT");
                             }
                         });

}  // namespace
