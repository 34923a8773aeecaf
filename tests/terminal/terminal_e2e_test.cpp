// The real binary in a real terminal (tmux at 80 x 25): what it draws, under
// each terminal type and locale, and how it lives with the terminal's size.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "e2e.h"

namespace {

using namespace zanto::e2e;

using EndToEnd = BinaryTest;
using TerminalEdges = BinaryTest;

// Repeats a string rather than a char, because a frame character such as ═ takes three bytes in
// UTF-8. Zero times gives an empty string.
std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// The frame spans columns 11 to 72: ten blanks, a corner, 60 bars and a corner make 10 + 1 + 60 +
// 1 = 72. The sides are checked on each row between the corners, 6 to 19.
TEST_F(EndToEnd, TitleScreenInARealTerminal) {
    TmuxSession s;
    ASSERT_TRUE(showsTitle(s));
    // The screen reaches the pane in several writes: the last rows say it is all there.
    ASSERT_TRUE(
        screenShows(s, {{20, std::string(10, ' ') + "╚" + repeated("═", 60) + "╝"}, {24, " Hit Return Key To Start"}}));
    const PaneImage& p = s.last();
    EXPECT_EQ(p.rowTrimmed(5), std::string(10, ' ') + "╔" + repeated("═", 60) + "╗");
    for (int r = 6; r <= 19; ++r) {
        EXPECT_EQ(p.text(r, 11, 1), "║") << "row " << r;
        EXPECT_EQ(p.text(r, 72, 1), "║") << "row " << r;
    }
    EXPECT_EQ(p.rowTrimmed(20), std::string(10, ' ') + "╚" + repeated("═", 60) + "╝");
    // The title is 19 characters from column 32 to 50, its outer blanks included, so 31 and 51 are
    // the cells just outside its highlight.
    EXPECT_FALSE(p.highlighted(9, 31, 1));
    EXPECT_FALSE(p.highlighted(9, 51, 1));
    EXPECT_EQ(p.text(15, 30, 27), "Version 8.7.6 - 25 Oct 1989");
    EXPECT_EQ(p.rowTrimmed(23), kMenuTitles);
    EXPECT_EQ(p.rowTrimmed(24), " Hit Return Key To Start");
    // Counting the menu titles with one blank before each puts Begin at columns 59 to 63.
    EXPECT_TRUE(p.highlighted(23, 59, 5));
    EXPECT_EQ(p.highlightedRun(23), "Begin");
    // Bright white on black for text, black on bright white for the highlight.
    EXPECT_EQ(p.cell(15, 30).fg, 15);
    EXPECT_EQ(p.cell(15, 30).bg, 0);
    // Column 33 is the Z, as the title begins with a blank at 32.
    EXPECT_EQ(p.cell(9, 33).fg, 0);
    EXPECT_EQ(p.cell(9, 33).bg, 15);
    // The work file is there once the title shows, before any key is sent.
    EXPECT_TRUE(std::filesystem::exists(s.folder() / "WORKLOC.CDE"));
}

// The bar starts on Begin, the last title but one. Right twice goes over Quit and wraps to Files,
// Left wraps back, and Tab moves on as Right does.
TEST_F(EndToEnd, MenuBarMovesWrapsAndOpens) {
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

    // Opening a menu moves its command line from row 24 up to row 23, where the titles were, and
    // leaves row 24 empty.
    s.keys({"Enter"});
    EXPECT_TRUE(highlights(s, 23, "Save data file,"));
    EXPECT_EQ(s.last().rowTrimmed(23), " Save data file, Load data file, Restart");
    EXPECT_EQ(s.last().rowTrimmed(24), "");
    s.keys({"Right"});
    EXPECT_TRUE(highlights(s, 23, "Load data file,"));

    // The bar returns on Files, whose menu was open, and not on Begin where the program started;
    // row 24 shows the commands again.
    s.keys({"Escape"});
    EXPECT_TRUE(highlights(s, 23, "Files"));
    EXPECT_EQ(s.last().rowTrimmed(23), kMenuTitles);
    EXPECT_EQ(s.last().rowTrimmed(24), " Save data file, Load data file, Restart");
}

TEST_F(EndToEnd, AdaUseNoticeFromTheEnvironmentMenu) {
    TmuxSession s;
    ASSERT_TRUE(showsTitle(s));
    // Letters act without RETURN: E opens the Environment menu on its first command, and A runs
    // the one that shows the notice.
    s.type("E");
    EXPECT_TRUE(highlights(s, 23, "Edit factors,"));
    s.type("A");
    EXPECT_TRUE(shows(s, 8, 14, "Ada is implemented as another mode similar to Organic,"));
    EXPECT_TRUE(shows(s, 9, 14, "Semidetached, and Embedded.  Use the environmental"));
    EXPECT_TRUE(shows(s, 10, 14, "factors screen to select the Ada mode."));
    EXPECT_EQ(s.last().text(5, 11, 1), "╔");
    // The bar stays on the menu the command came from.
    EXPECT_TRUE(highlights(s, 23, "Environment"));
}

class TerminalType : public BinaryTestWithParam<std::string> {};

// Terminal types differ in the bytes they use for keys and drawing, so one round with arrows, Tab,
// F1, F2, End, back-tab and Home is repeated for each value listed in the suite below.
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
    // Only the title's disappearance from row 9 is checked, not the help text. It has to be waited
    // for, since the old screen may still stand just after the key.
    EXPECT_TRUE(s.waitFor([](const PaneImage& p) { return p.text(9, 32, 19) != kTitle; })) << s.last().dump();

    // One round on the factors screen: moves, a space-bar cycle, F2.
    s.type("ee");
    ASSERT_TRUE(shows(s, 1, 1, "Environmental Factor"));
    EXPECT_TRUE(highlights(s, 2, " NM "));
    // Down goes to the field on row 3 and Space changes its rating to HI with the factor 0.86,
    // which the figure on row 12 must follow.
    s.keys({"Down", "Space"});
    EXPECT_TRUE(shows(s, 3, 29, "HI"));
    EXPECT_TRUE(shows(s, 3, 34, "0.86"));
    EXPECT_TRUE(shows(s, 12, 40, "  0.860"));
    s.keys({"End"});
    EXPECT_TRUE(highlights(s, 16, " 15.0 "));
    s.keys({"BTab"});  // from annual change traffic across to dollars per man-hour
    EXPECT_TRUE(highlights(s, 16, "  73.00 "));
    // Home is pressed last, so the highlight must be back on the first field wherever the page key
    // took it.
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
                             // GoogleTest allows only letters, digits and underscores in these
                             // names and wants each to be unique: xterm-256color becomes
                             // xterm_256color. The cast is needed because isalnum is undefined for
                             // negative char values.
                             std::string name;
                             for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST_F(EndToEnd, PlainLocaleDrawsFramesWithLineCharacters) {
    Launch launch;
    launch.lang = "C";
    TmuxSession s(launch);
    ASSERT_TRUE(showsTitle(s));
    const PaneImage& p = s.last();
    // shown is a std::string, so == compares the characters and not two pointers.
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
TEST_F(EndToEnd, MissingUtf8LocaleKeepsUnicodeFrames) {
    Launch launch;
    // Only the ending of this name tells the character set.
    launch.lang = "xx_ZZ.UTF-8";
    TmuxSession s(launch);
    ASSERT_TRUE(showsTitle(s));
    EXPECT_EQ(s.last().rowTrimmed(5), std::string(10, ' ') + "╔" + repeated("═", 60) + "╗");
}

// Shrinks the terminal, changes it to another size that is still too small, then restores it. The
// title screen must come back whole, with the menu bar where it was and taking keys again.
TEST_F(EndToEnd, TooSmallTerminalIsToldSoUntilLargeEnough) {
    TmuxSession s;
    ASSERT_TRUE(showsTitle(s));
    ASSERT_TRUE(s.resize(70, 20));
    EXPECT_TRUE(shows(s, 1, 1, "ZANTO needs a terminal of at least 80 x 25 - now 70 x 20."));
    s.keys({"Right"});  // dropped: the menu bar cannot be seen
    // Wide enough but one row short: the notice has to stay and show the new numbers.
    ASSERT_TRUE(s.resize(100, 24));
    EXPECT_TRUE(shows(s, 1, 1, "ZANTO needs a terminal of at least 80 x 25 - now 100 x 24."));
    ASSERT_TRUE(s.resize(80, 25));
    EXPECT_TRUE(s.waitFor(titleShown)) << s.last().dump();
    EXPECT_EQ(s.last().rowTrimmed(5), std::string(10, ' ') + "╔" + repeated("═", 60) + "╗");
    EXPECT_EQ(s.last().rowTrimmed(23), kMenuTitles);
    // Had the Right sent under the notice been kept, the bar would stand on Quit here.
    EXPECT_TRUE(highlights(s, 23, "Begin"));
    // Row 1 is blank on the title screen, so remains of the notice would show up here.
    EXPECT_EQ(s.last().rowTrimmed(1), "");
    s.keys({"Right"});
    EXPECT_TRUE(highlights(s, 23, "Quit"));
}

TEST_F(EndToEnd, TooSmallFromTheStart) {
    Launch launch;
    // One column short while the height is enough, so the width alone must bring up the notice.
    launch.columns = 79;
    TmuxSession s(launch);
    // The title is not drawn yet, so the usual wait for it cannot tell whether the session
    // started; the error text does.
    ASSERT_TRUE(s.error().empty()) << s.error();
    EXPECT_TRUE(shows(s, 1, 1, "ZANTO needs a terminal of at least 80 x 25 - now 79 x 25."));
    ASSERT_TRUE(s.resize(80, 25));
    EXPECT_TRUE(s.waitFor(titleShown)) << s.last().dump();
    EXPECT_EQ(s.last().rowTrimmed(23), kMenuTitles);
}

TEST_F(TerminalEdges, FactorsScreenComesBackExactlyAfterAResize) {
    TmuxSession s;
    ASSERT_TRUE(openFactorsScreen(s));
    // Edits that live only on the screen until F2: cycled ratings, a number
    // being typed into the annual change traffic.
    s.keys({"Space", "Right", "Down", "Space", "End"});
    ASSERT_TRUE(shows(s, 3, 70, "HI   1.08"));
    s.type("12.5");
    // Waits for the typed text and the highlight together. The picture taken next is the reference
    // for all the comparisons, so it must not be half drawn.
    ASSERT_TRUE(until(
        s, [](const PaneImage& p) { return p.text(16, 69, 4) == "12.5" && p.highlighted(16, 68, 6); },
        "12.5 typed into the annual change traffic"));
    // Held by value, so it stays the same while later pictures are taken.
    const PaneImage before = s.last();

    ASSERT_TRUE(s.resize(60, 20));
    ASSERT_TRUE(shows(s, 1, 1, "ZANTO needs a terminal of at least 80 x 25 - now 60 x 20."));
    ASSERT_TRUE(s.resize(80, 25));
    EXPECT_TRUE(looksLike(s, before, "the factors screen after shrinking and growing back"));

    // Larger than needed: the same screen in the top left corner.
    ASSERT_TRUE(s.resize(100, 30));
    EXPECT_TRUE(looksLike(s, before, "the factors screen in a larger terminal"));
    ASSERT_TRUE(s.resize(80, 25));
    EXPECT_TRUE(looksLike(s, before, "the factors screen at 80 x 25 again"));

    // The typing goes on where it was: the next key ends it and the value stays.
    s.keys({"Up"});
    // Up has to light the field on row 15 and also clear row 16; the second condition shows that
    // the number entry was really left.
    ASSERT_TRUE(until(
        s, [](const PaneImage& p) { return p.highlighted(15, 68, 6) && !p.highlighted(16, 68, 1); },
        "the highlight on field 23"));
    EXPECT_EQ(s.last().text(16, 69, 4), "12.5");
    EXPECT_EQ(s.last().cell(16, 69).fg, 15) << "a value off its reference shows bright";
    EXPECT_EQ(s.last().text(2, 29, 2), "HI");
}

TEST_F(TerminalEdges, LineEntryKeepsItsTextThroughAResize) {
    TmuxSession s;
    ASSERT_TRUE(showsTitle(s));
    s.type("FS");  // Files > Save data file, the name entry
    ASSERT_TRUE(until(
        s, [](const PaneImage& p) { return p.text(15, 20, 2) == "? "; }, "the name entry"));
    s.type("ABC");
    ASSERT_TRUE(shows(s, 15, 20, "? ABC"));
    // tmux counts the cursor from 0. The prompt takes columns 20 and 21 and ABC 22 to 24, so the
    // cursor is at column 25 of row 15, which reads 24,14; the closing 1 means it is visible.
    const std::string cursor = s.format("#{cursor_x},#{cursor_y},#{cursor_flag}");
    EXPECT_EQ(cursor, "24,14,1") << "the cursor stands after the typed text";
    ASSERT_TRUE(s.resize(70, 22));
    ASSERT_TRUE(shows(s, 1, 1, "ZANTO needs a terminal of at least 80 x 25 - now 70 x 22."));
    ASSERT_TRUE(s.resize(80, 25));
    ASSERT_TRUE(shows(s, 15, 20, "? ABC"));
    // Waited for apart from the text, as the row can be redrawn before the cursor is back in its
    // place.
    ASSERT_TRUE(s.waitForFormat("#{cursor_x},#{cursor_y},#{cursor_flag}", cursor))
        << "cursor at " << s.format("#{cursor_x},#{cursor_y}");
    // One more letter shows that the entry itself kept ABC, not just the screen: the file must be
    // named ABCD.RDF.
    s.type("D");
    s.keys({"Enter"});
    // Enter is handled in another process, so the next message is awaited before the folder is
    // looked at.
    ASSERT_TRUE(shows(s, 8, 14, "Please choose your next action from the menu"));
    EXPECT_TRUE(std::filesystem::exists(s.folder() / "ABCD.RDF"));
}

}  // namespace
