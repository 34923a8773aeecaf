// The real binary in a real terminal (tmux at 80 x 25): screen, keys, exit
// paths and terminal types.
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "e2e.h"

namespace {

using namespace zanto::e2e;

// Appends the whole string each time, so a multi-byte UTF-8 character such as a frame bar stays
// intact, which the count-and-char constructor of std::string could not do. Zero or negative times
// gives an empty string.
std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// showsTitle polls until the title is up. The checks after it read that one stored image through
// s.last() without capturing again, so they all judge the same moment.
TEST(EndToEnd, TitleScreenInARealTerminal) {
    TmuxSession s;
    ASSERT_TRUE(showsTitle(s));
    const PaneImage& p = s.last();
    // Ten blanks put the corner in column 11, the 60 bars fill columns 12 to 71, and the right
    // corner lands in column 72, the same columns the side bars are checked in.
    EXPECT_EQ(p.rowTrimmed(5), std::string(10, ' ') + "╔" + repeated("═", 60) + "╗");
    for (int r = 6; r <= 19; ++r) {
        EXPECT_EQ(p.text(r, 11, 1), "║") << "row " << r;
        EXPECT_EQ(p.text(r, 72, 1), "║") << "row " << r;
    }
    EXPECT_EQ(p.rowTrimmed(20), std::string(10, ' ') + "╚" + repeated("═", 60) + "╝");
    // The title text takes the 19 cells from column 32 to 50, so columns 31 and 51 are its direct
    // neighbours: the highlight must not spill over either end.
    EXPECT_FALSE(p.highlighted(9, 31, 1));
    EXPECT_FALSE(p.highlighted(9, 51, 1));
    EXPECT_EQ(p.text(15, 30, 27), "Version 8.7.6 - 25 Oct 1989");
    EXPECT_EQ(p.rowTrimmed(23), kMenuTitles);
    EXPECT_EQ(p.rowTrimmed(24), " Hit Return Key To Start");
    // This fixes the place, columns 59 to 63, but would also hold for a longer bar. The run
    // compared next fixes the extent.
    EXPECT_TRUE(p.highlighted(23, 59, 5));
    EXPECT_EQ(p.highlightedRun(23), "Begin");
    // Bright white on black for text, black on bright white for the highlight.
    EXPECT_EQ(p.cell(15, 30).fg, 15);
    EXPECT_EQ(p.cell(15, 30).bg, 0);
    EXPECT_EQ(p.cell(9, 33).fg, 0);
    EXPECT_EQ(p.cell(9, 33).bg, 15);
    EXPECT_TRUE(std::filesystem::exists(s.folder() / "WORKLOC.CDE"));
}

// Each key is followed by a wait for its effect, so a failure points at the one key that went
// wrong. Sending keys ahead of the display is left to the next test.
TEST(EndToEnd, MenuBarMovesWrapsAndOpens) {
    TmuxSession s;
    ASSERT_TRUE(showsTitle(s));
    s.keys({"Right"});
    EXPECT_TRUE(highlights(s, 23, "Quit"));
    s.keys({"Right"});
    EXPECT_TRUE(highlights(s, 23, "Files"));
    s.keys({"Left"});
    EXPECT_TRUE(highlights(s, 23, "Quit"));
    s.keys({"Tab"});
    EXPECT_TRUE(highlights(s, 23, "Files"));
    EXPECT_EQ(s.last().rowTrimmed(24), " Save data file, Load data file, Restart");

    // Opening a menu moves its item line from row 24, where it was a preview for the highlighted
    // title, up to row 23 and leaves row 24 blank.
    s.keys({"Enter"});
    EXPECT_TRUE(highlights(s, 23, "Save data file,"));
    EXPECT_EQ(s.last().rowTrimmed(23), " Save data file, Load data file, Restart");
    EXPECT_EQ(s.last().rowTrimmed(24), "");
    s.keys({"Right"});
    EXPECT_TRUE(highlights(s, 23, "Load data file,"));

    // Escape returns to the title the menu was opened from, although the bar inside the menu had
    // moved on to the second item, and the preview comes back on row 24.
    s.keys({"Escape"});
    EXPECT_TRUE(highlights(s, 23, "Files"));
    EXPECT_EQ(s.last().rowTrimmed(23), kMenuTitles);
    EXPECT_EQ(s.last().rowTrimmed(24), " Save data file, Load data file, Restart");
}

TEST(EndToEnd, KeysTypedAheadAllArriveInOrder) {
    TmuxSession s;
    ASSERT_TRUE(showsTitle(s));
    // The titles form a ring of nine, so 13 steps are one full turn plus 4: Quit, Files, Reports,
    // Environment. Five steps back from there pass Begin and end on Sloc, its left neighbour. One
    // lost or swapped key would end on another title.
    std::vector<std::string> burst(13, "Right");
    burst.insert(burst.end(), 5, "Left");
    s.keys(burst);  // from Begin 13 to the right is Environment, 5 back is Sloc
    EXPECT_TRUE(highlights(s, 23, "Sloc"));
    s.type("Dx");  // Displays, then an item that does not exist: bell and first item
    EXPECT_TRUE(highlights(s, 23, "Phase,"));
    // The bell leaves no mark in the pane's text, so it is read from tmux's own window flag, and
    // polled because tmux handles the output in its own time.
    EXPECT_TRUE(s.waitForFormat("#{window_bell_flag}", "1"));
}

TEST(EndToEnd, AdaUseNoticeFromTheEnvironmentMenu) {
    TmuxSession s;
    ASSERT_TRUE(showsTitle(s));
    // A letter picks the entry that starts with it: E opens the Environment menu with the bar on
    // its first item, and A then runs the Ada item without Enter.
    s.type("E");
    EXPECT_TRUE(highlights(s, 23, "Edit factors,"));
    s.type("A");
    EXPECT_TRUE(shows(s, 8, 14, "Ada is implemented as another mode similar to Organic,"));
    EXPECT_TRUE(shows(s, 9, 14, "Semidetached, and Embedded.  Use the environmental"));
    EXPECT_TRUE(shows(s, 10, 14, "factors screen to select the Ada mode."));
    EXPECT_EQ(s.last().text(5, 11, 1), "╔");
    // After the notice the bar is back on the menu titles, at the one the item was chosen from,
    // and not inside the opened menu.
    EXPECT_TRUE(highlights(s, 23, "Environment"));
}

TEST(EndToEnd, QuitEndsWithStatusZeroAndRestoresTheTerminal) {
    TmuxSession s;
    ASSERT_TRUE(showsTitle(s));
    s.type("Q");
    EXPECT_TRUE(highlights(s, 23, "Hit Return Key to Exit Zanto or Esc Key to Resume"));
    s.keys({"Enter"});
    // The exit has to be confirmed before terminalProblems is called, because the modes after the
    // run are recorded only once the program has ended.
    ASSERT_TRUE(exitsWith(s, 0));
    // The pane outlives the program. Waiting for this line brings a fresh image into last();
    // without it the two checks for absent text could read the screen from before the exit.
    EXPECT_TRUE(s.waitFor([](const PaneImage& p) { return p.contains("ZANTO EXITED 0"); })) << s.last().dump();
    EXPECT_FALSE(s.last().contains("Z   A   N   T   O"));
    EXPECT_FALSE(s.last().contains("Hit Return Key"));
    EXPECT_EQ(s.terminalProblems(), "");
}

TEST(EndToEnd, HelpVersionAndNoTerminal) {
    std::string binary = binaryPath();
    ASSERT_FALSE(binary.empty()) << "ZANTO_BINARY is not set: run the tests through ctest";

    // The empty value removes TERM from the child's environment, so help and version must work
    // with no terminal type at all.
    CommandResult help = runCommand({binary, "--help"}, {{"TERM", ""}});
    EXPECT_EQ(help.status, 0);
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test,
    // and the rest of the help text may change freely.
    EXPECT_EQ(help.out.rfind("usage: zanto", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");

    CommandResult version = runCommand({binary, "--version"}, {{"TERM", ""}});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "zanto " ZANTO_VERSION " (data files: Version 8.7.6 - 25 Oct 1989)\n");

    // Without a terminal the program says so instead of drawing anything.
    CommandResult plain = runCommand({binary}, {{"TERM", "xterm"}});
    // TERM is set here, so the refusal must come from the missing terminal and not from an unknown
    // type. The message belongs on standard error, with standard output left empty.
    EXPECT_EQ(plain.status, 1);
    EXPECT_NE(plain.err.find("needs a terminal"), std::string::npos) << plain.err;
    EXPECT_EQ(plain.out, "");

    CommandResult wrong = runCommand({binary, "--colour"});
    // A wrong option has a status of its own, distinct from the 1 given when there is no terminal.
    EXPECT_EQ(wrong.status, 64);
}

class StopSignal : public testing::TestWithParam<int> {};

// The signal goes straight to the program's process, not to tmux or the wrapper script, which must
// survive to record the status: 143 for SIGTERM (15), 129 for SIGHUP (1), 130 for SIGINT (2).
TEST_P(StopSignal, RestoresTheTerminalAndEndsWith128PlusTheSignal) {
    TmuxSession s;
    ASSERT_TRUE(showsTitle(s));
    std::optional<int> pid = s.programPid();
    ASSERT_TRUE(pid.has_value());
    ASSERT_EQ(kill(*pid, GetParam()), 0);
    ASSERT_TRUE(exitsWith(s, 128 + GetParam()));
    EXPECT_EQ(s.terminalProblems(), "");
    EXPECT_TRUE(s.waitFor([](const PaneImage& p) { return p.contains("ZANTO EXITED"); })) << s.last().dump();
    EXPECT_FALSE(s.last().contains("Z   A   N   T   O"));
    EXPECT_TRUE(std::filesystem::exists(s.folder() / "WORKLOC.CDE"));
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, StopSignal, testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                             // A signal added to the list needs a case here: the default would
                             // name it SIGINT a second time, and GoogleTest rejects duplicate test
                             // names.
                             switch (info.param) {
                                 case SIGTERM: return std::string("SIGTERM");
                                 case SIGHUP: return std::string("SIGHUP");
                                 default: return std::string("SIGINT");
                             }
                         });

class TerminalType : public testing::TestWithParam<std::string> {};

TEST_P(TerminalType, DrawsTheTitleDecodesKeysAndRunsAFactorsScreenRound) {
    Launch launch;
    launch.term = GetParam();
    TmuxSession s(launch);
    ASSERT_TRUE(showsTitle(s));
    EXPECT_EQ(s.last().text(5, 11, 1), "╔");
    EXPECT_EQ(s.last().text(20, 72, 1), "╝");
    EXPECT_EQ(s.last().text(15, 30, 27), "Version 8.7.6 - 25 Oct 1989");
    EXPECT_TRUE(highlights(s, 23, "Begin"));
    s.keys({"Right"});
    EXPECT_TRUE(highlights(s, 23, "Quit"));
    s.keys({"Left"});
    EXPECT_TRUE(highlights(s, 23, "Begin"));
    s.keys({"Left"});
    EXPECT_TRUE(highlights(s, 23, "Sloc"));
    s.keys({"Tab"});
    EXPECT_TRUE(highlights(s, 23, "Begin"));
    // F1 on the menu bar leaves the title screen for help.
    s.keys({"F1"});
    // Help is recognised by the title's absence from its 19 cells, so this holds whatever the help
    // page says.
    EXPECT_TRUE(s.waitFor([](const PaneImage& p) { return p.text(9, 32, 19) != kTitle; })) << s.last().dump();

    // One round on the factors screen: moves, a space-bar cycle, F2.
    s.type("ee");
    ASSERT_TRUE(shows(s, 1, 1, "Environmental Factor"));
    EXPECT_TRUE(highlights(s, 2, " NM "));
    // Down goes from the first field on row 2 to row 3, and Space steps its rating to HI. The one
    // change must show in three places: the rating, its factor 0.86, and 0.860 on row 12.
    s.keys({"Down", "Space"});
    EXPECT_TRUE(shows(s, 3, 29, "HI"));
    EXPECT_TRUE(shows(s, 3, 34, "0.86"));
    EXPECT_TRUE(shows(s, 12, 40, "  0.860"));
    s.keys({"End"});
    EXPECT_TRUE(highlights(s, 16, " 15.0 "));
    s.keys({"BTab"});  // from annual change traffic across to dollars per man-hour
    EXPECT_TRUE(highlights(s, 16, "  73.00 "));
    // Both keys go out together and only the end position is checked: Home must bring the bar back
    // to the first field from wherever NPage left it.
    s.keys({"NPage", "Home"});
    EXPECT_TRUE(highlights(s, 2, " NM "));
    s.keys({"F2"});
    // Committed: the estimate runs and, with no code modules, says so.
    EXPECT_TRUE(shows(s, 8, 14, "You have not entered any new or adapted code modules."));
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, TerminalType,
                         testing::Values("xterm", "xterm-256color", "screen", "screen-256color", "tmux-256color",
                                         "linux"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "xterm-256color" becomes "xterm_256color". Two types that
                             // differ only in punctuation would collide. The cast is needed
                             // because isalnum is undefined for negative char values.
                             for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(EndToEnd, EscapeThenAKeyAltDigitsAndUnknownSequences) {
    TmuxSession s;
    ASSERT_TRUE(showsTitle(s));
    s.keys({"Right", "Right"});
    EXPECT_TRUE(highlights(s, 23, "Files"));
    s.keys({"Enter"});
    EXPECT_TRUE(highlights(s, 23, "Save data file,"));
    // Escape with a key right behind it: both arrive, in order.
    s.keys({"Escape", "Right"});
    // Escape closes the menu back to Files and Right moves on to Reports. Had Escape been lost,
    // Right would have moved to "Load data file," inside the menu instead.
    EXPECT_TRUE(highlights(s, 23, "Reports"));

    // Sequences no terminal description knows mean nothing: no Escape, and
    // none of their characters searches the menu ("Q" would open Quit).
    s.sendBytes({0x1B, '[', '9', '9', '~'});
    s.sendBytes({0x1B, '[', '1', ';', '5', 'Q'});
    s.sendBytes({0x1B, '[', ';', ';', 'x'});
    s.sendBytes({0x1B, 'O', 'z'});
    // This key is the probe: input arrives in order, so ending exactly one step right of Reports
    // shows that the four sequences before it moved nothing and opened nothing.
    s.keys({"Right"});
    EXPECT_TRUE(highlights(s, 23, "Environment"));
    EXPECT_EQ(s.last().rowTrimmed(23), kMenuTitles);

    // Alt+2 arrives as Escape and 2: the equations short-cut leaves the title.
    s.keys({"M-2"});
    EXPECT_TRUE(s.waitFor([](const PaneImage& p) { return p.text(9, 32, 19) != kTitle; })) << s.last().dump();
}

TEST(EndToEnd, TooSmallTerminalIsToldSoUntilLargeEnough) {
    TmuxSession s;
    ASSERT_TRUE(showsTitle(s));
    ASSERT_TRUE(s.resize(70, 20));
    EXPECT_TRUE(shows(s, 1, 1, "ZANTO needs a terminal of at least 80 x 25 - now 70 x 20."));
    s.keys({"Right"});  // dropped: the menu bar cannot be seen
    // Wide enough but one row short: both dimensions have to fit, and the message must follow the
    // new size.
    ASSERT_TRUE(s.resize(100, 24));
    EXPECT_TRUE(shows(s, 1, 1, "ZANTO needs a terminal of at least 80 x 25 - now 100 x 24."));
    ASSERT_TRUE(s.resize(80, 25));
    EXPECT_TRUE(s.waitFor(titleShown)) << s.last().dump();
    EXPECT_EQ(s.last().rowTrimmed(5), std::string(10, ' ') + "╔" + repeated("═", 60) + "╗");
    EXPECT_EQ(s.last().rowTrimmed(23), kMenuTitles);
    // Still Begin, so the Right pressed while the terminal was too small was neither acted on nor
    // kept for later. The next Right then moves one step, to Quit, not two.
    EXPECT_TRUE(highlights(s, 23, "Begin"));
    EXPECT_EQ(s.last().rowTrimmed(1), "");
    s.keys({"Right"});
    EXPECT_TRUE(highlights(s, 23, "Quit"));
}

TEST(EndToEnd, TooSmallFromTheStart) {
    Launch launch;
    launch.columns = 79;
    TmuxSession s(launch);
    // The title cannot be waited for at 79 columns, one short of the minimum, so a session that
    // failed to start is caught here with its reason.
    ASSERT_TRUE(s.error().empty()) << s.error();
    EXPECT_TRUE(shows(s, 1, 1, "ZANTO needs a terminal of at least 80 x 25 - now 79 x 25."));
    ASSERT_TRUE(s.resize(80, 25));
    EXPECT_TRUE(s.waitFor(titleShown)) << s.last().dump();
    EXPECT_EQ(s.last().rowTrimmed(23), kMenuTitles);
}

TEST(EndToEnd, PlainLocaleDrawsFramesWithLineCharacters) {
    Launch launch;
    launch.lang = "C";
    TmuxSession s(launch);
    ASSERT_TRUE(showsTitle(s));
    const PaneImage& p = s.last();
    auto oneOf = [](const std::string& shown, std::initializer_list<const char*> choices) {
        for (const char* c : choices)
            if (shown == c) return true;
        return false;
    };
    EXPECT_TRUE(oneOf(p.text(5, 11, 1), {"┌", "+"})) << p.dump();
    EXPECT_TRUE(oneOf(p.text(5, 12, 1), {"─", "-"})) << p.dump();
    EXPECT_TRUE(oneOf(p.text(5, 72, 1), {"┐", "+"})) << p.dump();
    EXPECT_TRUE(oneOf(p.text(12, 11, 1), {"│", "|"})) << p.dump();
    EXPECT_TRUE(oneOf(p.text(20, 72, 1), {"┘", "+"})) << p.dump();
    EXPECT_EQ(p.text(15, 30, 27), "Version 8.7.6 - 25 Oct 1989");
    EXPECT_EQ(p.highlightedRun(23), "Begin");
}

// A UTF-8 locale that is not installed still gets the double-line frame.
TEST(EndToEnd, MissingUtf8LocaleKeepsUnicodeFrames) {
    Launch launch;
    launch.lang = "xx_ZZ.UTF-8";
    TmuxSession s(launch);
    ASSERT_TRUE(showsTitle(s));
    // The whole top edge is compared, so falling back to the single lines or plus signs accepted
    // under the C locale would fail here.
    EXPECT_EQ(s.last().rowTrimmed(5), std::string(10, ' ') + "╔" + repeated("═", 60) + "╗");
}

}  // namespace
