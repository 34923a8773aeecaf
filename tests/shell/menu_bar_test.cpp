/*
 * Drives the menu bar with scripted keys and checks which menu and item it remembers, what rows 23
 * and 24 show and what is highlighted. In title mode row 23 lists the menus and row 24 previews
 * the items of the highlighted one; in item mode row 23 lists the items and row 24 is blank. A run
 * starts the program on Begin, menu 8, and goes on until the keys run out or the program exits.
 * Some tests then push more keys and enter the bar again, to see what the same session kept. The
 * last tests check the values set by Restart and by start-up.
 */
#include <gtest/gtest.h>

#include "scenario.h"
#include "shell/command_table.h"
#include "shell/ZANTO.h"
#include "core/errors.h"
#include "core/session_state.h"

using zanto::test::asciiFrames;
using zanto::test::Scenario;

namespace {

// Column where the title of menu i starts on row 23.
int titleColumn(int menu) {
    // Each title has one blank before it. For menu 2 the loop adds 1 + 5 for Files, giving 7, and
    // the title starts one further on, in column 8.
    int col = 1;
    for (int i = 1; i < menu; ++i) col += 1 + static_cast<int>(zanto::menuTitleText(i).size());
    return col + 1;
}

// Tests the title's own cells, not the blanks around it.
bool titleHighlighted(Scenario& s, int menu) {
    const std::string title = zanto::menuTitleText(menu);
    return s.reverse(23, titleColumn(menu), static_cast<int>(title.size()));
}

}  // namespace

TEST(MenuBar, ArrowsAndTabWrapAround) {
    struct Case {
        std::vector<std::string> keys;
        int menu;
    };
    // Counting starts from Begin: RIGHT alone reaches Quit, menu 9. RETURN opens Begin, and ESC
    // then goes to Files rather than back to Begin.
    const std::vector<Case> cases = {
        {{"RETURN", "ESC"}, 1},                   // Escape in item mode: Files
        {{"RETURN", "ESC", "LEFT"}, 9},           // Files, LEFT wraps to Quit
        {{"RETURN", "ESC", "LEFT", "RIGHT"}, 1},  // Quit, RIGHT wraps to Files
        {{"RIGHT"}, 9},
        {{"RIGHT", "TAB"}, 1},                  // TAB from Quit wraps too
        {{"UP", "DOWN", "F5", "ESC", "{"}, 8},  // keys without meaning change nothing
        {{"1"}, 1},                             // a digit begins no title: Files
    };
    for (const auto& c : cases) {
        Scenario s;
        s.run(c.keys);
        EXPECT_EQ(s.p().dialogue.menuIndex, c.menu);
        EXPECT_TRUE(titleHighlighted(s, c.menu));
        // Exactly one title may be highlighted, so a move must also clear the old one.
        for (int m = 1; m <= 9; ++m) {
            if (m != c.menu) {
                EXPECT_FALSE(titleHighlighted(s, m)) << m;
            }
        }
        EXPECT_EQ(s.rowTrimmed(23), " Files Reports Environment Constraints Misc Displays Sloc Begin Quit");
    }
}

TEST(MenuBar, TitleModePreviewsItemsOfHighlightedMenu) {
    Scenario s;
    // RETURN and ESC lead to Files, and two steps right to Environment.
    s.run({"RETURN", "ESC", "RIGHT", "RIGHT"});
    EXPECT_EQ(s.rowTrimmed(24), " Edit factors, Load factors, Save factors, Get Coefficient file, Ada use");
}

TEST(MenuBar, ItemModeHighlightsItemAndMovesWithWrap) {
    Scenario s;
    s.run({"RETURN", "ESC", "RETURN"});  // Files opened with item 1
    EXPECT_EQ(s.rowTrimmed(23), " Save data file, Load data file, Restart");
    // The highlight takes in the comma: "Save data file," is 15 characters from column 2.
    EXPECT_TRUE(s.reverse(23, 2, 15));
    EXPECT_EQ(s.rowTrimmed(24), "");

    Scenario t;
    t.run({"RETURN", "ESC", "RETURN", "LEFT"});
    EXPECT_EQ(t.p().dialogue.menuItem, 3);
    EXPECT_TRUE(t.reverse(23, 34, 7));  // "Restart"

    Scenario u;
    // From item 1, LEFT wraps to 3, RIGHT wraps back to 1 and TAB moves on to 2.
    u.run({"RETURN", "ESC", "RETURN", "LEFT", "RIGHT", "TAB"});
    EXPECT_EQ(u.p().dialogue.menuItem, 2);
}

TEST(MenuBar, LetterSearch) {
    {
        Scenario s;  // "c" opens Constraints, never the CDRL item
        s.run({"c"});
        EXPECT_EQ(s.p().dialogue.menuIndex, 4);
        EXPECT_EQ(s.rowTrimmed(23), " Remove constraints, Total schedule, Manpower by phase, Schedule by phase");
    }
    {
        Scenario s;  // a letter that begins no title: bell and Files
        s.run({"z"});
        EXPECT_EQ(s.p().dialogue.menuIndex, 1);
        EXPECT_EQ(s.terminal.bells(), 1);
        EXPECT_TRUE(titleHighlighted(s, 1));
    }
    {
        Scenario s;  // "x" in item mode: bell and the first item
        // The two RIGHT keys first move to item 3, so ending on item 1 is the work of the unknown
        // letter.
        s.run({"d", "RIGHT", "RIGHT", "x"});
        EXPECT_EQ(s.p().dialogue.menuIndex, 6);
        EXPECT_EQ(s.p().dialogue.menuItem, 1);
        EXPECT_EQ(s.terminal.bells(), 1);
        EXPECT_TRUE(s.reverse(23, 2, 6));  // "Phase,"
    }
    {
        Scenario s;  // upper case letters work as well
        // Each letter acts at once without RETURN: E opens Environment and A runs its fifth item.
        s.run({"E", "A"});
        EXPECT_EQ(s.p().dialogue.menuIndex, 3);
        EXPECT_EQ(s.p().dialogue.menuItem, 5);
        EXPECT_EQ(s.text(8, 14, 54), "Ada is implemented as another mode similar to Organic,");
    }
}

TEST(MenuBar, AdaUseNoticeStaysAboveTheBarAndMenuIsRemembered) {
    Scenario s;
    s.run({"e", "a"});
    EXPECT_EQ(asciiFrames(s.rowTrimmed(5)), "          +" + std::string(60, '-') + "+");
    EXPECT_EQ(asciiFrames(s.rowTrimmed(14)), "          +" + std::string(60, '-') + "+");
    EXPECT_EQ(s.text(9, 14, 50), "Semidetached, and Embedded.  Use the environmental");
    EXPECT_EQ(s.text(10, 14, 38), "factors screen to select the Ada mode.");
    // Back in title mode with Environment highlighted; RETURN opens it on item 5.
    EXPECT_EQ(s.p().dialogue.menuIndex, 3);
    EXPECT_EQ(s.rowTrimmed(24), " Edit factors, Load factors, Save factors, Get Coefficient file, Ada use");
    EXPECT_TRUE(titleHighlighted(s, 3));
    s.terminal.push({"RETURN"});
    // Running out of keys throws ScriptEnded out of the waiting menu. That is the normal end of a
    // script here, so it is caught and ignored.
    try {
        zanto::runMenuBar(s.p());
    } catch (const zanto::ScriptEnded&) {
    }
    EXPECT_TRUE(s.reverse(23, 66, 7));  // opened on "Ada use"
}

TEST(MenuBar, ItemBeyondItemCountOpensOnFirstItem) {
    Scenario s;
    // Two steps right from menu 3 is menu 5, whose five items let the remembered 5 stand.
    s.run({"e", "a", "RIGHT", "RIGHT", "RETURN"});  // Environment item 5, then Misc (5 items), Displays
    EXPECT_EQ(s.p().dialogue.menuIndex, 5);
    EXPECT_EQ(s.p().dialogue.menuItem, 5);
    Scenario t;
    // Two steps left from menu 3 is Files, where 5 is past the end and falls back to 1.
    t.run({"e", "a", "LEFT", "LEFT", "RETURN"});  // Files has 3 items: item 1
    EXPECT_EQ(t.p().dialogue.menuIndex, 1);
    EXPECT_EQ(t.p().dialogue.menuItem, 1);
}

TEST(MenuBar, QuitAndResume) {
    Scenario s;
    // One letter opens a menu but does not run its item, even when there is only one.
    s.run({"q", "RETURN"});  // "q" opens Quit on its only item; RETURN runs it
    EXPECT_TRUE(s.exited);
    EXPECT_EQ(s.exitStatus, 0);

    Scenario t;
    t.run({"RIGHT", "RETURN", "RETURN"});
    EXPECT_TRUE(t.exited);
    EXPECT_EQ(t.exitStatus, 0);

    Scenario u;
    // ESC on the Quit item resumes: the bar returns to Files and the session's work file is still
    // there.
    u.run({"RIGHT", "RETURN", "ESC"});
    EXPECT_FALSE(u.exited);
    EXPECT_EQ(u.p().dialogue.menuIndex, 1);
    EXPECT_TRUE(titleHighlighted(u, 1));
    EXPECT_TRUE(u.folder.exists("WORKLOC.CDE"));
}

TEST(MenuBar, HelpAndShortcutsWorkFromBothModesAndEndInTitleMode) {
    const std::string titles = " Files Reports Environment Constraints Misc Displays Sloc Begin Quit";
    const std::string notice = "Please choose your next action from the menu";
    struct Case {
        std::vector<std::string> keys;
        int row;  // a row of what the key left above the bar
        int column;
        std::string shown;
    };
    // The cases come in pairs, the same key from title mode and, after RETURN, from item mode.
    // Both must end alike, with Begin still highlighted because neither way changes the menu.
    const std::vector<Case> cases = {
        {{"F1"}, 1, 24, "  USING THE ZANTO MENU  "},
        {{"RETURN", "F1"}, 1, 24, "  USING THE ZANTO MENU  "},  // from item mode
        {{"ALT2", "ESC"}, 8, 14, notice},
        {{"RETURN", "ALT2", "ESC"}, 8, 14, notice},
        {{"ALT8", "RETURN"}, 8, 14, notice},  // the name entry cancelled
        {{"RETURN", "ALT8", "RETURN"}, 8, 14, notice},
    };
    for (const auto& c : cases) {
        Scenario s;
        s.run(c.keys);
        EXPECT_FALSE(s.exited) << c.keys.size();
        EXPECT_EQ(s.text(c.row, c.column, static_cast<int>(c.shown.size())), c.shown) << c.keys[0];
        EXPECT_EQ(s.rowTrimmed(23), titles) << c.keys[0];
        EXPECT_EQ(s.rowTrimmed(24), " Hit Return Key To Start") << c.keys[0];
        EXPECT_TRUE(titleHighlighted(s, 8)) << c.keys[0];
    }
}

TEST(Restart, ClearsTheSessionButKeepsRatingsAndTables) {
    Scenario s;
    s.run({});
    // A reference into the running session, so the checks after Restart read the same object that
    // was filled here.
    auto& st = s.state();
    // What follows moves values away from their defaults, so each check below can tell a reset
    // from a value that was kept.
    st.moduleCount = 4;
    st.commentLine(2) = "kept?";
    st.totalScheduleForced = zanto::kTrue;
    st.phaseStaffForced = zanto::kTrue;
    st.sysEngForced = zanto::kTrue;
    st.dteForced = zanto::kTrue;
    st.hoursPerManMonth = 160;
    st.dollarsPerManHour = 99;
    st.factorRating(1) = 5;
    st.factorRating(17) = 7;
    st.sessionName = "ALPHA";
    st.phases(2).effort = 12;
    st.phases(6).effort = 3;
    st.inflationPercent(3) = 4;
    // Files, then Restart.
    s.terminal.push({"f", "r"});
    try {
        zanto::runMenuBar(s.p());
    } catch (const zanto::ScriptEnded&) {
    }
    EXPECT_EQ(st.moduleCount, 0);
    EXPECT_FALSE(s.folder.exists("WORKLOC.CDE"));
    EXPECT_EQ(st.commentLine(2), "");
    EXPECT_EQ(st.totalScheduleForced, 0);
    EXPECT_EQ(st.phaseStaffForced, 0);
    EXPECT_EQ(st.sysEngForced, 0);
    EXPECT_EQ(st.dteForced, 0);
    // 152 and 73 are what Restart puts back for the hours and the dollars.
    EXPECT_EQ(st.hoursPerManMonth, 152);
    EXPECT_EQ(st.dollarsPerManHour, 73);
    EXPECT_EQ(st.factorRating(1), 5);
    // Restart sets factor 17 to 1, not to the 3 that it has after start-up, and its multiplier
    // goes to 1 with it. Factor 1 keeps the user's rating.
    EXPECT_EQ(st.factorRating(17), 1);
    EXPECT_FLOAT_EQ(st.factorValue(17), 1.0f);
    EXPECT_EQ(st.sessionName, "ALPHA");
    // The phases are not treated alike: the effort of phase 2 survives while that of phase 6 is
    // cleared.
    EXPECT_EQ(st.phases(2).effort, 12);
    EXPECT_EQ(st.phases(6).effort, 0);
    EXPECT_EQ(st.inflationPercent(3), 4);
    EXPECT_EQ(s.p().dialogue.menuIndex, 8);
    EXPECT_EQ(s.text(9, 32, 19), " Z   A   N   T   O ");
    EXPECT_EQ(s.rowTrimmed(24), " Hit Return Key To Start");
}

TEST(StartUp, DefaultsGiveNeutralMultiplier) {
    Scenario s;
    s.run({});
    auto& st = s.state();
    // The multipliers act as a product, so single ones may differ from 1 as long as all twenty
    // cancel out.
    float product = 1;
    for (int i = 1; i <= 20; ++i) product *= st.factorValue(i);
    EXPECT_FLOAT_EQ(product, 1.0f);
    EXPECT_EQ(st.factorRating(17), 3);
    EXPECT_EQ(st.factorRating(18), 1);
    EXPECT_EQ(st.factorRating(20), 4);
    EXPECT_FLOAT_EQ(st.modeCoefficients(4, 1), 3.312f);
    EXPECT_FLOAT_EQ(st.modeCoefficients(1, 2), 0.941f);
    EXPECT_FLOAT_EQ(st.developmentMultiplier(16, 7), 0.62f);
    EXPECT_FLOAT_EQ(st.maintenanceMultiplier(11, 4), 0.98f);
    EXPECT_FLOAT_EQ(st.maintenanceMultiplier(12, 4), 1.08f);
    EXPECT_FLOAT_EQ(st.adaWeightValue(4), 0.04f);
    EXPECT_FLOAT_EQ(st.adaWeightValue(5), 0.12f);
    EXPECT_EQ(st.dteNominalPercent, 22);
    EXPECT_EQ(st.dteNominalSchedulePercent, 28);
    EXPECT_EQ(st.coefficientSetName, "DEFAULT");
    // Each row shares out one whole over eight activities. The sum is compared exactly, so an
    // edited share needs a matching change elsewhere in its row.
    for (int r = 1; r <= 16; ++r) {
        float sum = 0;
        for (int a = 1; a <= 8; ++a) sum += st.activityPercent(r, a);
        EXPECT_EQ(sum, 100) << "row " << r;
    }
}

TEST(StartUp, ExistingWorkFileKeepsItsContents) {
    Scenario s;
    // Start-up must open an existing work file without emptying or rewriting it.
    s.folder.write("WORKLOC.CDE", std::string(128, 'x'));
    s.run({});
    EXPECT_EQ(s.folder.read("WORKLOC.CDE"), std::string(128, 'x'));
}
