/*
 * Checks the opening screen cell by cell, then the first two RETURN keys, which open Begin and
 * start it.
 */
#include <gtest/gtest.h>

#include "scenario.h"

using zanto::test::asciiFrames;
using zanto::test::Scenario;

TEST(TitleScreen, ShowsFrameTitleAndMenuBar) {
    Scenario s;
    s.run({});
    EXPECT_EQ(asciiFrames(s.rowTrimmed(5)), "          +" + std::string(60, '-') + "+");
    EXPECT_EQ(asciiFrames(s.rowTrimmed(20)), "          +" + std::string(60, '-') + "+");
    EXPECT_EQ(asciiFrames(s.rowTrimmed(6)), "          |" + std::string(60, ' ') + "|");
    EXPECT_EQ(s.text(9, 32, 19), " Z   A   N   T   O ");
    EXPECT_TRUE(s.reverse(9, 32, 19));
    // The column before the title must be normal, so the highlight starts exactly at 32.
    EXPECT_FALSE(s.reverse(9, 31, 1));
    EXPECT_EQ(s.text(15, 30, 27), "Version 8.7.6 - 25 Oct 1989");
    EXPECT_EQ(s.text(18, 27, 29), "Choose from the menu to start");
    EXPECT_EQ(s.text(19, 14, 56), "If you are a new user choose 'BEGIN', or hit F1 for help");
    EXPECT_EQ(s.rowTrimmed(23), " Files Reports Environment Constraints Misc Displays Sloc Begin Quit");
    EXPECT_EQ(s.rowTrimmed(24), " Hit Return Key To Start");
    // Begin is the seventh title after Files; 50 letters and 7 blanks come before its own blank,
    // so it starts in column 59.
    EXPECT_TRUE(s.reverse(23, 59, 5));  // "Begin"
    EXPECT_FALSE(s.reverse(23, 58, 1));
    EXPECT_TRUE(s.program->workFile.path().has_filename());
    EXPECT_TRUE(s.folder.exists("WORKLOC.CDE"));
}

TEST(TitleScreen, ReturnOpensBeginAndReturnAgainStartsIt) {
    Scenario s;
    s.run({"RETURN"});
    EXPECT_EQ(s.rowTrimmed(23), " Hit Return Key To Start");
    // The single item is highlighted over all of its 23 characters.
    EXPECT_TRUE(s.reverse(23, 2, 23));
    EXPECT_EQ(s.rowTrimmed(24), "");

    Scenario t;
    // The second RETURN runs the item, and its first question appears while the script has no more
    // keys.
    t.run({"RETURN", "RETURN"});
    EXPECT_EQ(t.rowTrimmed(10), "Do you want to load a previously saved data file (Y/[N])");
}
