// The help pages: layout of the factor pages and their rating tables, the
// text pages, the no-help box and the choice of page by topic number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/HELP.h"
#include "scenario.h"

using namespace zanto;
using zanto::test::asciiFrames;
using zanto::test::Scenario;

namespace {

// Each instance is a freshly initialised session, so nothing drawn by one page can leak into the
// checks of the next; the tests build a new one per topic for that reason. Rows are numbered from
// 1, which leaves 0 free as the helpers' answer for "nothing found".
struct HelpScreen : Scenario {
    HelpScreen() { initialise(); }
    // True when the page returned; false when it was still waiting for a key.
    bool show(float topic, const std::vector<std::string>& keys = {}) {
        return call(keys, [topic](Program& p) { showHelp(p, topic); });
    }
    // Scans upward from row 25 and stops at the first row with text, so blank rows inside a page
    // do not cut the result short. With text on rows 1, 3 and 9 the result is 9; a blank screen
    // gives 0.
    int lastUsedRow() const {
        for (int r = 25; r >= 1; --r) {
            if (!rowTrimmed(r).empty()) return r;
        }
        return 0;
    }
    // The whole row must match: leading blanks count, while trailing ones must be left out of the
    // argument because the row arrives trimmed. The topmost match wins. An empty argument would
    // find the first blank row, not report 0.
    int rowHolding(const std::string& line) const {
        for (int r = 1; r <= 25; ++r) {
            if (rowTrimmed(r) == line) return r;
        }
        return 0;
    }
};

// Pads the code to nine characters so that the description starts in column 10, under the EXAMPLES
// heading: "VL" gets seven blanks. The code must not be longer than nine characters, because the
// unsigned subtraction would wrap round. Without a description no padding is added, since the
// expected string is compared with a trimmed row.
std::string rating(const std::string& code, const std::string& description) {
    return description.empty() ? code : code + std::string(9 - code.size(), ' ') + description;
}

// Indexed by topic number minus one, for topics 1 to 33; pages 34 and 35 have first rows of
// another form and are checked on their own. The strings are compared character for character and
// their length is also the expected width of the reversed bar, so spelling, double blanks and the
// trailing blank of the second title all matter.
const std::vector<std::string> kTitles = {
    "ACAP  -  ANALYSTS CAPABILITY",
    "PCAP - PROGRAMMING TEAM CAPABILITY ",
    "AEXP - PROJECT APPLICATION EXPERIENCE",
    "VEXP - VIRTUAL MACHINE EXPERIENCE",
    "LEXP - LANGUAGE EXPERIENCE",
    "TIME - EXECUTION TIME CONSTRAINTS",
    "STOR - MAIN STORAGE CONSTRAINTS",
    "VIRT - VIRTUAL MACHINE VOLATILITY",
    "TURN - COMPUTER TURNAROUND TIME",
    "RVOL - REQUIREMENTS VOLATILITY",
    "RELY - REQUIRED SOFTWARE RELIABILITY",
    "DATA - DATA BASE SIZE",
    "CPLX - SOFTWARE PRODUCT COMPLEXITY",
    "RUSE - REQUIRED REUSABILITY",
    "MODP - MODERN PROGRAMMING PRACTICES",
    "TOOL - USE OF SOFTWARE TOOLS",
    "SECU - CLASSIFIED SECURITY APPLICATION",
    "RISK - MANAGEMENT RESERVE FOR RISK",
    "SCED - REQUIRED DEVELOPMENT SCHEDULE",
    "SOFTWARE DEVELOPMENT MODE",
    "SPECIFYING THE HOURS PER MANMONTH",
    "WRATE - SPECIFYING THE COST PER MANHOUR",
    "DT&E - SPECIFYING THE DEFAULT PERCENT",
    "ACT - SPECIFYING THE ANNUAL CHANGE TRAFFIC",
    "INPUTING LINE OF CODE ESTIMATES FOR NEW CODE",
    "INPUTING LINE OF CODE ESTIMATES FOR NEW CODE",
    "INPUTING LINE OF CODE ESTIMATES FOR NEW CODE",
    "INPUTING LINE OF CODE ESTIMATES FOR NEW CODE",
    "INPUTTING LINE OF CODE ESITMATES FOR ADAPTED CODE",
    "INPUTTING LINE OF CODE ESITMATES FOR ADAPTED CODE",
    "INPUTTING LINE OF CODE ESITMATES FOR ADAPTED CODE",
    "INPUTTING LINE OF CODE ESITMATES FOR ADAPTED CODE",
    "INPUTTING LINE OF CODE ESITMATES FOR ADAPTED CODE",
};

// The box spans columns 11 to 72: ten blanks, a corner, sixty dashes and a corner. Its text starts
// in column 14 and is read by position, so the frame characters beside it play no part. The blank
// first row shows that no page title was drawn along with the box.
void expectNoHelpBox(HelpScreen& s) {
    EXPECT_EQ(asciiFrames(s.rowTrimmed(5)), "          +" + std::string(60, '-') + "+");
    EXPECT_EQ(asciiFrames(s.rowTrimmed(6)), "          |" + std::string(60, ' ') + "|");
    EXPECT_EQ(asciiFrames(s.rowTrimmed(11)), "          +" + std::string(60, '-') + "+");
    EXPECT_EQ(s.text(7, 14, 46), "SORRY - THERE IS NO HELP SCREEN FOR THIS ITEM.");
    EXPECT_EQ(s.text(8, 14, 23), "HIT ANY KEY TO CONTINUE");
    EXPECT_TRUE(s.rowTrimmed(1).empty());
}

}  // namespace

TEST(Help, EveryPageFitsAboveTheMenuBarAndWaitsForAKeyButTheMenuPage) {
    for (int topic = 1; topic <= 35; ++topic) {
        HelpScreen waiting;
        // With no keys scripted, a page that waits makes the call come back false. Topic 35 is the
        // one that returns by itself, because it has to stay on the screen while the menu goes on
        // working.
        EXPECT_EQ(waiting.show(static_cast<float>(topic)), topic == 35) << "topic " << topic;
        EXPECT_GE(waiting.lastUsedRow(), 2) << "topic " << topic;
        // The menu bar starts on row 23, so a page reaching that row would collide with it.
        EXPECT_LE(waiting.lastUsedRow(), 22) << "topic " << topic;
        // Column 80 must stay blank on all the page rows, which limits a line of help text to 79
        // characters.
        for (int r = 1; r <= 22; ++r) {
            EXPECT_EQ(waiting.text(r, 80, 1), " ") << "topic " << topic << " row " << r << " is 80 wide";
        }

        // A second session is needed because the first one was left in the middle of its page,
        // still waiting. Topic 35 passes here too, as it returns whether or not a key is there.
        HelpScreen answered;
        EXPECT_TRUE(answered.show(static_cast<float>(topic), {"SPACE"})) << "topic " << topic;
    }
}

TEST(Help, TitlesStandReversedAtRowOne) {
    for (int topic = 1; topic <= 33; ++topic) {
        const std::string& title = kTitles[static_cast<std::size_t>(topic - 1)];
        int width = static_cast<int>(title.size());
        HelpScreen s;
        s.show(static_cast<float>(topic));
        // Reads one column more than the title, to prove that nothing follows it directly. The
        // text is taken by position and not from the trimmed row, because trimming would drop the
        // trailing blank that belongs to title 2.
        EXPECT_EQ(s.text(1, 1, width + 1), title + " ") << "topic " << topic;
        EXPECT_TRUE(s.reverse(1, 1, width)) << "topic " << topic;
        // The reversed bar must end exactly with the title. For topic 2 that is 35 columns, its
        // trailing blank included, so column 36 is the first normal one.
        EXPECT_FALSE(s.reverse(1, width + 1, 1)) << "topic " << topic;
        EXPECT_EQ(s.fg(2, 1), 15);
    }

    HelpScreen menu;
    menu.show(35);
    EXPECT_EQ(menu.rowTrimmed(1), std::string(23, ' ') + "  USING THE ZANTO MENU");
    // The menu title is 24 wide, two blanks on each side of its 20 characters, and fills columns
    // 24 to 47. The columns on either side, 23 and 48, must therefore be normal.
    EXPECT_TRUE(menu.reverse(1, 24, 24));
    EXPECT_FALSE(menu.reverse(1, 23, 1));
    EXPECT_FALSE(menu.reverse(1, 48, 1));

    HelpScreen maintenance;
    // This page has no title bar: its text begins on row 1 in normal colours.
    maintenance.show(34);
    EXPECT_EQ(maintenance.rowTrimmed(1), "The predictions for effort required to maintain the software over a 15 year");
    EXPECT_FALSE(maintenance.reverse(1, 1, 1));
}

TEST(Help, FactorPagesHaveTheirTextThenTheRatingHeading) {
    for (int topic = 1; topic <= 18; ++topic) {
        // Topic 10 has its heading two rows lower than the others, and everything below is counted
        // from this row.
        int heading = topic == 10 ? 15 : 13;
        HelpScreen s;
        s.show(static_cast<float>(topic));
        EXPECT_TRUE(s.rowTrimmed(2).empty()) << "topic " << topic;
        EXPECT_FALSE(s.rowTrimmed(3).empty()) << "topic " << topic;
        EXPECT_TRUE(s.rowTrimmed(heading - 1).empty()) << "topic " << topic;
        EXPECT_EQ(s.rowTrimmed(heading), "RATING   EXAMPLES") << "topic " << topic;
        EXPECT_TRUE(s.reverse(heading, 1, 6)) << "topic " << topic;
        EXPECT_TRUE(s.reverse(heading, 10, 8)) << "topic " << topic;
        // The two heading words are reversed separately, RATING in columns 1 to 6 and EXAMPLES in
        // 10 to 17. The gap between them stays normal, so a single bar across both would fail
        // here.
        EXPECT_FALSE(s.reverse(heading, 7, 3)) << "topic " << topic;
        EXPECT_EQ(s.fg(heading + 1, 1), 15);
        EXPECT_EQ(s.bg(heading + 1, 1), 0);
    }
    // The requirements volatility text really needs the two extra rows.
    HelpScreen rvol;
    // On the other factor pages row 13 holds the heading; here it still has to carry text,
    // otherwise the lower heading would have no reason.
    rvol.show(10);
    EXPECT_FALSE(rvol.rowTrimmed(13).empty());
}

TEST(Help, RatingTablesHoldCodesAndDescriptionsInTheirColumns) {
    struct Case {
        int topic;
        // The row directly under the heading: 14, or 16 for topic 10.
        int firstRow;
        std::vector<std::string> rows;
    };
    // The closing empty string in each case checks that the row below the table is blank, so an
    // additional rating row would be noticed. Tables need not start at VL: topic 7 begins with NM
    // and topic 10 with LO. In topic 13 the XH description runs on to a second row, which has nine
    // blanks in place of a code, and in topic 17 some codes stand without a description.
    const std::vector<Case> cases = {
        {1,
         14,
         {rating("VL", "New personnel with no experience (15%)"),
          rating("LO", "Functional team with low effectivity (35%)"),
          rating("NM", "Average team with nominal effectivity (55%)"),
          rating("HI", "Strong team with good effectivity (75%)"),
          rating("VH", "Strong team with many top people (90%)"), ""}},
        {6,
         14,
         {rating("VL", "NO CONSTRAINTS ON EXECUTION TIME"), rating("LO", "NO CONSTRAINTS ON EXECTUION TIME"),
          rating("NM", "FOR 60% UTILIZATION"), rating("HI", "FOR 70% UTILIZATION"), rating("VH", "FOR 85% UTILIZATION"),
          rating("XH", "FOR 95% OR MORE"), ""}},
        {7,
         14,
         {rating("NM", "NO MEMORY CONSTRAINTS"), rating("HI", "FOR 70% UTILIZATION"),
          rating("VH", "FOR 85% UTILIZATION"), rating("XH", "FOR 95% OR HIGHER UTILIZATION"), ""}},
        {10,
         16,
         {rating("LO", "ESSENTIALLY NONE"), rating("NM", "SMALL, NONCRITICAL REDIRECTIONS"),
          rating("HI", "OCCASIONAL MODERATE REDIRECTIONS"),
          rating("VH", "FREQUENT MODERATE OR OCCASIONAL MAJOR REDIRECTIONS"),
          rating("XH", "FREQUENT MAJOR REDIRECTIONS"), ""}},
        {12,
         14,
         {rating("LO", "VERY SMALL EFFORT (DB BYTES/PROGRAM DSI <10)"),
          rating("NM", "NOMINAL SIZE EFFORT (10<= D/P <100)"),
          rating("HI", "LARGE AND COMPLEX EFFORT (100<= D/P <1000)"),
          rating("VH", "THIS ONE IS THE PITTS (D/P =>1000)"), ""}},
        {13,
         14,
         {rating("VL", "OFFLINE SIMPLE PRINT ROUTINES"), rating("LO", "OFFLINE DATA PROCESSING"),
          rating("NM", "DATA PROCESSING AND MATH ROUTINES"), rating("HI", "SOME H/W I/O AND ADVANCED DATA STRUCTURES"),
          rating("VH", "REAL TIME APPLICATIONS AND ADVANCED MATH"),
          rating("XH", "EXTREMELY COMPLEX SCIENTIFIC PROCESSING SUCH AS"),
          std::string(9, ' ') + "SIGNAL PROCESSING AND EPHEMERIC CALCULATIONS", ""}},
        {16,
         14,
         {rating("VL", "VERY FEW, PRIMITIVE TOOLS"), rating("LO", "BASIC MICRO TOOLS"),
          rating("NM", "BASIC MINI TOOLS"), rating("HI", "BASIC MAXI TOOLS"),
          rating("VH", "EXTENSIVE TOOLS, LITTLE INTEGRATION"),
          rating("XH", "MODERATELY INTEGRATED ENVIRONMENT (UNIX OR MAPSE)"),
          rating("XX", "FULLY INTEGRATED ENVIRONMENT (APSE)"), ""}},
        {17,
         14,
         {"VL", "LO", rating("NM", "UNCLASSIFIED"), rating("HI", "CLASSIFIED (SECRET, TOP SECRET)"), "VH", "XH", ""}},
        {18,
         14,
         {rating("VL", "VERY LOW PROGRAM RISK (GROUND SYSTEMS)"),
          rating("LO", "LOW PROGRAM RISK (MILITARY SPEC GROUND SYSTEMS)"),
          rating("NM", "MEDIUM PROGRAM RISK (UNMANNED AIRBORNE SYSTEMS)"),
          rating("HI", "HIGH PROGRAM RISK (MANNED AIRBORNE SYSTEMS)"),
          rating("VH", "VERY HIGH PROGRAM RISK (UNMANNED SPACE APPLICATIONS)"),
          rating("XH", "EXTRA HIGH PROGRAM RISK (MANNED SPACE APPLICATIONS)"), ""}},
    };
    for (const Case& c : cases) {
        HelpScreen s;
        s.show(static_cast<float>(c.topic));
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            int r = c.firstRow + static_cast<int>(i);
            EXPECT_EQ(s.rowTrimmed(r), c.rows[i]) << "topic " << c.topic << " row " << r;
        }
    }
}

TEST(Help, TextPagesStartWithTheirFirstLineAndKeepTheirLength) {
    struct Case {
        int topic;
        int firstRow;
        std::string firstLine;
        // The last row with any text, so a closing prompt counts as part of the page.
        int lastRow;
    };
    const std::string newCode = "ZANTO uses the lines of code as the basic sizing parameter.  It calculates";
    const std::string adapted = "The ADSI LOC should be the total size of the software package that will";
    // Topics 25 to 28 open with the same line, as do the adapted code topics listed here. The
    // first row is 3 where a title and a blank row come before the text, 2 on the full mode page,
    // which has no room for the blank row, and 1 on page 34, which has no title.
    const std::vector<Case> cases = {
        {19, 3, "SCED measures the effects that schedule compression or stretchout have", 9},
        {20, 2, "Enter the mode that most closely describes the type of software being", 22},
        {21, 3, "Contractors use varying accounting systems for the number of hours per", 8},
        {22, 3, "The model calculates the effort required to perform the specified soft-", 11},
        {23, 3, "During the DT&E period the software-to-software and software-to-hardware", 20},
        {24, 3, "The annual change traffic parameter is used in calculating the effort", 17},
        {25, 3, newCode, 21},
        {26, 3, newCode, 21},
        {27, 3, newCode, 21},
        {28, 3, newCode, 21},
        {29, 3, adapted, 22},
        {31, 3, adapted, 22},
        {33, 3, adapted, 22},
        {34, 1, "The predictions for effort required to maintain the software over a 15 year", 18},
        {35, 3, "The ZANTO program is controlled by using the two line menu seen at the", 14},
    };
    for (const Case& c : cases) {
        HelpScreen s;
        s.show(static_cast<float>(c.topic));
        EXPECT_EQ(s.rowTrimmed(c.firstRow), c.firstLine) << "topic " << c.topic;
        EXPECT_EQ(s.lastUsedRow(), c.lastRow) << "topic " << c.topic;
        if (c.firstRow == 3) {
            EXPECT_TRUE(s.rowTrimmed(2).empty()) << "topic " << c.topic;
        }
    }
}

// The pages of the entry screens say how to change a list without starting anew.
TEST(Help, SizePagesPointToEditOrAdd) {
    for (float topic : {25.0f, 29.0f}) {
        HelpScreen s;
        s.show(topic);
        // The hint has to be the last two rows of the page. If its first line were missing, the
        // search would give 0 and could not equal the row before the last.
        EXPECT_EQ(s.rowHolding("To change the modules of a session later, choose \"Edit Or Add\" from the"),
                  s.lastUsedRow() - 1)
            << "topic " << topic;
        EXPECT_EQ(s.rowTrimmed(s.lastUsedRow()), "Sloc menu: its other items start a new list.") << "topic " << topic;
    }
}

TEST(Help, NewCodePageShowsTheSizeFormulas) {
    HelpScreen s;
    s.show(26);
    int dsi = s.rowHolding("     DSI = (LOW ESTIMATE + 4*MOST PROBABLE + HIGH ESTIMATE)/6");
    // Stops the test when the formula is missing; otherwise the next check would look at row 1 and
    // report a misleading difference.
    ASSERT_GT(dsi, 0);
    EXPECT_EQ(s.rowTrimmed(dsi + 1), "                     KDSI = DSI/1000");
}

TEST(Help, ModePageListsTheModeCodesAndEndsWithItsPrompt) {
    HelpScreen s;
    s.show(20);
    int first = s.rowHolding("Hit the space bar to cycle the setting of the mode factor.  The nmemonics");
    ASSERT_GT(first, 0);
    const std::vector<std::string> following = {
        "for the modes are as follows:",       "           Ad  -  ADA MODE",      "           OR  -  ORGANIC MODE",
        "           SD  -  SEMIDETACHED MODE", "           EB  -  EMBEDDED MODE",
    };
    for (std::size_t i = 0; i < following.size(); ++i) {
        // The codes must follow the introducing line without a gap and in this order, as the
        // expected row is counted from that line.
        EXPECT_EQ(s.rowTrimmed(first + 1 + static_cast<int>(i)), following[i]);
    }
    EXPECT_EQ(s.rowTrimmed(s.lastUsedRow()), "Hit any key when ready to continue.");
}

TEST(Help, ScheduleFactorPageSaysItIsSetElsewhere) {
    HelpScreen s;
    s.show(19);
    std::string page;
    // Joining the rows with one blank lets a phrase be found even when the page breaks it over two
    // lines, so the text may be wrapped differently without failing this test.
    for (int r = 1; r <= 22; ++r) page += s.rowTrimmed(r) + " ";
    EXPECT_NE(page.find("cannot be changed on the environmental factors screen"), std::string::npos);
    EXPECT_NE(page.find("75%"), std::string::npos);
}

TEST(Help, TopicIsRoundedHalvesToEvenAndUnknownTopicsGetTheNoHelpBox) {
    struct Case {
        float topic;
        int page;  // 0: the no-help box
    };
    // A half goes to the even neighbour: 2.5 shows page 2 but 3.5 shows page 4, 0.5 becomes 0 and
    // 35.5 becomes 36. Those last two fall outside 1 to 35 and get the box. Rounding comes before
    // the range check, which is why 0.6 still reaches page 1.
    const std::vector<Case> cases = {{0, 0},    {36, 0},   {-1, 0},   {0.5f, 0},   {35.5f, 0},
                                     {2.6f, 3}, {2.5f, 2}, {3.5f, 4}, {18.4f, 18}, {0.6f, 1}};
    for (const Case& c : cases) {
        HelpScreen s;
        EXPECT_FALSE(s.show(c.topic)) << c.topic << " waits for a key";
        if (c.page == 0) {
            expectNoHelpBox(s);
        } else {
            const std::string& title = kTitles[static_cast<std::size_t>(c.page - 1)];
            EXPECT_EQ(s.text(1, 1, static_cast<int>(title.size())), title) << c.topic;
        }
    }
    HelpScreen answered;
    EXPECT_TRUE(answered.show(36, {"RETURN"}));
}

TEST(Help, F1OnTheMenuBarLeavesTheMenuPageAboveTheBar) {
    // Runs the program itself from its start instead of calling the help routine, so this covers
    // the way from the key to topic 35. Page and menu bar must be visible together, which works
    // because that page does not wait for a key.
    Scenario s;
    s.run({"F1"});
    EXPECT_EQ(s.text(1, 24, 24), "  USING THE ZANTO MENU  ");
    EXPECT_EQ(s.rowTrimmed(3), "The ZANTO program is controlled by using the two line menu seen at the");
    EXPECT_EQ(s.rowTrimmed(23), " Files Reports Environment Constraints Misc Displays Sloc Begin Quit");
}
