// The environmental factors screen driven by scripted keys.
#include <gtest/gtest.h>

#include "factors_fixture.h"
#include "help/HELP.h"

using namespace zanto;
using zanto::test::concat;
using zanto::test::FactorsScreen;
using zanto::test::keysToField;
using zanto::test::Scenario;

namespace {

// A press of SPACE steps the coded field under the bar to its next rating, so spaces(2) on field 1
// takes NM by way of HI to VH.
std::vector<std::string> spaces(int n) { return std::vector<std::string>(static_cast<std::size_t>(n), "SPACE"); }

}  // namespace

TEST(FactorsScreen, DrawsRatingsValuesTotalAndParameters) {
    FactorsScreen s;
    SessionState& st = s.state();
    // The state holds ratings and values apart, so the loop below fills in the multiplier for each
    // rating set here: 5 is VH, 7 is CL on the security factor and 2 is OR on the mode.
    st.factorRating(1) = 5;
    st.factorRating(17) = 7;
    st.factorRating(20) = 2;
    for (int i : {1, 17, 20}) st.factorValue(i) = st.developmentMultiplier(i, st.factorRating(i));
    s.open({});
    EXPECT_EQ(s.rowTrimmed(1), "Environmental Factor    Rating  Value  Environmental Factor      Rating  Value");
    EXPECT_EQ(s.rowTrimmed(2), "Analyst Capability          VH   0.71  Product Reliability           NM   1.00");
    EXPECT_EQ(s.rowTrimmed(8), "Main Storage Constraint     NM   1.00  Required Security             CL   1.10");
    EXPECT_EQ(s.rowTrimmed(11), "Requirements Volatility     NM   1.00  Software Development Mode     OR   1.00");
    // The total is the product of the multipliers in use (0.71 x 1.10).
    EXPECT_EQ(s.rowTrimmed(12), "                   Total Multiplier =    0.781");
    EXPECT_EQ(s.rowTrimmed(15), "HOURS / MANMONTH =         152.0       DEFAULT DT&E PERCENTAGE =    22.0");
    EXPECT_EQ(s.rowTrimmed(16), "DOLLARS PER MANHOUR =       73.00      ANNUAL CHANGE TRAFFIC =      15.0");
    EXPECT_EQ(s.row(23), " F1 - HELP       F2 - ENTER DATA      F6 - ADD COMMENTS      ESC - EXIT SCREEN  ");
    EXPECT_TRUE(s.reverse(23, 1, 79));
    EXPECT_EQ(s.fg(2, 1), 15);
    EXPECT_EQ(s.fg(3, 29), 7);
    EXPECT_EQ(s.fg(3, 35), 7);
    // Dollars is grey on the first drawing although its 73 differs from the reference 55; once the
    // bar has been on the field and left it, the form tests expect it bright.
    EXPECT_EQ(s.fg(16, 29), 7);
    EXPECT_TRUE(s.reverse(2, 28, 4));  // field 1 holds the bar
    // The flag is set although no key was pressed and nothing was committed.
    EXPECT_TRUE(isSet(s.state().recalcNeeded));
}

TEST(FactorsScreen, EscapeDiscardsCycledRatingsAndTypedNumbers) {
    FactorsScreen s;
    // open returns true once ESC or F2 has left the screen, and false when the keys run out with
    // the screen still up. The typed 9 in field 24 has not been ended by an arrow when ESC
    // arrives.
    EXPECT_TRUE(s.open(concat(spaces(2), {"END", "9", "ESC"})));
    for (int i = 1; i <= 20; ++i) {
        // The start-up ratings are 3 except for field 18, which starts at 1, and field 20, the
        // mode, which starts at 4.
        EXPECT_EQ(s.state().factorRating(i), i == 18 ? 1 : (i == 20 ? 4 : 3)) << i;
        // Cycling changes the multiplier in the state before any commit, so ESC has to leave each
        // value matching its stored rating again; otherwise field 1 would keep the 0.71 of VH.
        EXPECT_EQ(s.state().factorValue(i), s.state().developmentMultiplier(i, s.state().factorRating(i))) << i;
    }
    EXPECT_FLOAT_EQ(s.state().eaf, 1.0f);
    EXPECT_EQ(s.state().annualChangeTraffic, 15);
    EXPECT_EQ(s.rowTrimmed(2), "");
}

TEST(FactorsScreen, CyclingRunsThroughAllSevenCodesAndChangesTheTotalAtOnce) {
    FactorsScreen s;
    s.open(spaces(1));
    EXPECT_EQ(s.text(2, 29, 2), "HI");
    EXPECT_TRUE(s.reverse(2, 29, 2));
    EXPECT_EQ(s.text(2, 34, 4), "0.86");
    EXPECT_EQ(s.fg(2, 34), 15);
    EXPECT_EQ(s.text(12, 40, 7), "  0.860");
    // The value in the state follows the cycled rating at once, while the rating itself waits in
    // the screen's own values. This is why leaving by ESC has something to put back.
    EXPECT_EQ(s.state().factorValue(1), s.state().developmentMultiplier(1, 4));
    EXPECT_EQ(s.state().factorRating(1), 3);  // committed only by F2

    // Seven presses come back to NM; from XX the next is VL.
    FactorsScreen t;
    t.open(keysToField(13, spaces(7)));
    EXPECT_EQ(t.text(4, 70, 2), "NM");
    EXPECT_EQ(t.values.editRating(13), 3);
    t.open(keysToField(13, spaces(4)));
    EXPECT_EQ(t.text(4, 70, 2), "XX");
    // Each open starts again from the stored ratings. Five presses take 3 through 7 and round to
    // 1, which is VL; counted on from the XX of the run before, they would end at 5 instead.
    t.open(keysToField(13, spaces(5)));
    EXPECT_EQ(t.text(4, 70, 2), "VL");
    EXPECT_EQ(t.text(4, 75, 4), "0.70");
    EXPECT_EQ(t.text(12, 40, 7), "  0.700");
}

TEST(FactorsScreen, SecurityFactorHasTwoStates) {
    FactorsScreen s;
    s.open(keysToField(17, spaces(1)));
    EXPECT_EQ(s.text(8, 70, 2), "CL");
    // This factor skips the codes between its two states: a press goes from 3 straight to 7, not
    // to 4, and the next one back to 3.
    EXPECT_EQ(s.values.editRating(17), 7);
    EXPECT_EQ(s.text(8, 75, 4), "1.10");
    EXPECT_EQ(s.text(12, 40, 7), "  1.100");
    s.open(keysToField(17, spaces(2)));
    EXPECT_EQ(s.text(8, 70, 2), "UN");
    EXPECT_EQ(s.values.editRating(17), 3);

    // A rating loaded as 1 (as Restart leaves it) shows UN and cycles to UN at rating 3.
    FactorsScreen t;
    t.state().factorRating(17) = 1;
    t.open({});
    EXPECT_EQ(t.text(8, 70, 2), "UN");
    // F2 belongs to the same run as the press, because a cycled rating that is not committed is
    // gone at the next open.
    EXPECT_TRUE(t.open(keysToField(17, concat(spaces(1), {"F2"}))));
    EXPECT_EQ(t.state().factorRating(17), 3);
}

TEST(FactorsScreen, ModeCyclesFromEmbeddedToAdaWithoutTouchingTheTotal) {
    FactorsScreen s;
    s.open(spaces(1));  // total 0.860 on screen
    // Field 1 is cycled first so that the total is not 1.000; a total that wrongly took in the
    // mode or was reset by it would then show.
    s.open(concat(spaces(1), keysToField(20, spaces(1))));
    EXPECT_EQ(s.values.currentField, 20);
    EXPECT_EQ(s.text(11, 70, 3), "Ada");
    EXPECT_EQ(s.text(12, 40, 7), "  0.860");
    s.open(keysToField(20, spaces(2)));
    // The blank after OR matters: it has to wipe the last letter of the longer "Ada".
    EXPECT_EQ(s.text(11, 70, 3), "OR ");
    EXPECT_TRUE(s.open(keysToField(20, concat(spaces(1), {"F2"}))));
    // The mode starts at 4, so one press wraps to 1, which is Ada, and a second gives 2, which is
    // OR.
    EXPECT_EQ(s.state().factorRating(20), 1);
}

TEST(FactorsScreen, SpaceDoesNothingOnTheScheduleFactorOrANumericField) {
    for (int field : {19, 21, 24}) {
        FactorsScreen s;
        s.open(keysToField(field));
        // The whole screen is compared, so a moved bar, a changed total or a number opened for
        // typing would all be noticed.
        const std::string before = s.screen();
        s.open(keysToField(field, spaces(3)));
        EXPECT_EQ(s.screen(), before) << "field " << field;
        EXPECT_EQ(s.values.editRating(19), 3);
    }
}

TEST(FactorsScreen, ColumnKeysJumpBetweenTheTwoColumns) {
    // With two columns, left and right lead to the same place. Fields 1 to 20 stand in columns of
    // ten, so the jump is 10 up or down (3 to 13, 20 to 10); the parameters stand in columns of
    // two, so there it is 2 (21 to 23).
    struct Case {
        int from;
        std::string key;
        int to;
    };
    const std::vector<Case> cases = {{3, "RIGHT", 13}, {3, "LEFT", 13},   {13, "TAB", 3},  {20, "SHIFT TAB", 10},
                                     {21, "LEFT", 23}, {22, "RIGHT", 24}, {23, "TAB", 21}, {24, "SHIFT TAB", 22}};
    for (const auto& c : cases) {
        FactorsScreen s;
        s.open(keysToField(c.from, {c.key}));
        EXPECT_EQ(s.values.currentField, c.to) << c.from << " " << c.key;
    }
    FactorsScreen s;
    s.open({"END", "HOME"});
    EXPECT_EQ(s.values.currentField, 1);
    // PGUP steps back one field and wraps from 1 to 24, as UP does. PGDN and RETURN each step
    // forward, so from field 1 the next run ends on 3.
    s.open({"PGUP"});
    EXPECT_EQ(s.values.currentField, 24);
    s.open({"PGDN", "RETURN"});
    EXPECT_EQ(s.values.currentField, 3);
}

TEST(FactorsScreen, CommitStoresRatingsAndTheFourParameters) {
    FactorsScreen s;
    // END goes to field 24 and three UPs to field 21, the hours. DOWN ends the typing in each
    // field and moves on; the last number is ended by F2 itself and must still be stored.
    EXPECT_TRUE(
        s.open(concat(spaces(1), {"END", "UP", "UP", "UP", "160", "DOWN", "12.5", "DOWN", "10", "DOWN", "7", "F2"})));
    const SessionState& st = s.state();
    EXPECT_EQ(st.factorRating(1), 4);
    EXPECT_EQ(st.factorValue(1), st.developmentMultiplier(1, 4));
    EXPECT_FLOAT_EQ(st.eaf, 0.86f);
    EXPECT_EQ(st.hoursPerManMonth, 160);
    EXPECT_EQ(st.dollarsPerManHour, 12.5f);
    EXPECT_EQ(st.dteNominalPercent, 10);
    EXPECT_EQ(st.annualChangeTraffic, 7);
    EXPECT_EQ(s.rowTrimmed(1), "");
}

TEST(FactorsScreen, CommitReplacesZeroByReferenceClampsAndTakesAbsoluteValues) {
    struct Case {
        std::string name;
        std::vector<std::string> keys;
        float hours;
        float dollars;
        float dte;
        float traffic;
    };
    // A field that reads zero takes its reference, so dollars goes from 73 to 55 in the first
    // case. In the second, 250 is over the hours limit and is erased to zero, which gives 152,
    // while the untouched dollars stays at 73. In the third, the sign is dropped.
    const std::vector<Case> cases = {
        {"zeros", {"END", "UP", "UP", "UP", "0", "DOWN", "0", "DOWN", "0", "DOWN", "0", "F2"}, 152, 55, 22, 15},
        {"erased", {"END", "UP", "UP", "UP", "250", "F2"}, 152, 73, 22, 15},
        {"negative", {"END", "UP", "UP", "UP", "-5", "DOWN", "-12.5", "DOWN", "-9", "F2"}, 5, 12.5f, 9, 15},
    };
    for (const auto& c : cases) {
        FactorsScreen s;
        EXPECT_TRUE(s.open(c.keys)) << c.name;
        EXPECT_EQ(s.state().hoursPerManMonth, c.hours) << c.name;
        EXPECT_EQ(s.state().dollarsPerManHour, c.dollars) << c.name;
        EXPECT_EQ(s.state().dteNominalPercent, c.dte) << c.name;
        EXPECT_EQ(s.state().annualChangeTraffic, c.traffic) << c.name;
    }

    // A stored value above the hours clamp shows whole and is cut to 248.
    FactorsScreen s;
    s.state().hoursPerManMonth = 300;
    // The limit works in two ways: too large a number is erased while it is typed, but a stored
    // one is cut down by the commit, even when no field was touched.
    EXPECT_TRUE(s.open({"F2"}));
    EXPECT_EQ(s.state().hoursPerManMonth, 248);
}

TEST(FactorsScreen, HelpKeepsTheFieldAndTheCycledRatingsButNotTypedNumbers) {
    // F1 shows the help page of the field the bar stands on.
    FactorsScreen during;
    // The keys stop at F1, so the help page is still up when the screens are compared.
    during.open(concat(spaces(1), {"END", "UP", "UP", "UP", "99", "F1"}));
    Scenario page;
    page.initialise();
    page.call({}, [](Program& p) { showHelp(p, 21); });
    EXPECT_EQ(during.screen(), FactorsScreen::screenOf(page));

    FactorsScreen s;
    // "x" is the key that ends the help page; it means nothing on the screen.
    s.open(concat(spaces(1), {"END", "UP", "UP", "UP", "99", "F1", "x"}));
    EXPECT_EQ(s.values.currentField, 21);
    EXPECT_TRUE(s.reverse(15, 27, 7));
    // The unfinished 99 is lost, and the field is drawn again from the stored 152.
    EXPECT_EQ(s.text(15, 28, 5), "152.0");
    EXPECT_EQ(s.text(2, 29, 2), "HI");
    EXPECT_EQ(s.text(12, 40, 7), "  0.860");
    EXPECT_FALSE(s.reverse(2, 28, 4));
    EXPECT_EQ(s.rowTrimmed(1), "Environmental Factor    Rating  Value  Environmental Factor      Rating  Value");
}

TEST(FactorsScreen, CommentsAreStoredAtOnceWithTheEmptyReplyRules) {
    FactorsScreen s;
    for (int i = 1; i <= 5; ++i) s.state().commentLine(i) = "old " + std::to_string(i);
    // DOWN moves the bar off field 1 first, so that finding it there afterwards means something.
    // The refused "a,b" uses up no comment line, "  second  " loses its outer blanks, and the
    // empty reply ends the entry.
    s.open({"DOWN", "F6", "first", "RETURN", "a,b", "RETURN", "  second  ", "RETURN", "RETURN"});
    EXPECT_EQ(s.state().commentLine(1), "first");
    EXPECT_EQ(s.state().commentLine(2), "second");
    // An empty reply after the first line sets the remaining lines to a single blank; their old
    // texts are not kept.
    for (int i = 3; i <= 5; ++i) EXPECT_EQ(s.state().commentLine(i), " ") << i;
    // Back on the factors screen with the bar on field 1.
    EXPECT_EQ(s.values.currentField, 1);
    EXPECT_TRUE(s.reverse(2, 28, 4));
    EXPECT_EQ(s.rowTrimmed(12), "                   Total Multiplier =    1.000");

    // The comma was refused; ESC afterwards does not undo the comments.
    FactorsScreen t;
    t.open({"F6", "a,b", "RETURN"});
    EXPECT_EQ(t.rowTrimmed(8), "PREVIOUS COMMENTS");
    EXPECT_EQ(t.rowTrimmed(15), "NEW COMMENTS - Hit RETURN to accept previous comments without change.");
    EXPECT_EQ(t.rowTrimmed(16), " ? a,b");
    EXPECT_EQ(t.rowTrimmed(17), "Redo from start");
    EXPECT_EQ(t.rowTrimmed(18), " ?");
    EXPECT_TRUE(t.open({"F6", "kept", "RETURN", "RETURN", "ESC"}));
    EXPECT_EQ(t.state().commentLine(1), "kept");
    EXPECT_EQ(t.state().commentLine(2), " ");
}

TEST(FactorsScreen, EmptyFirstCommentKeepsAllFiveAndTheyAreShownFirst) {
    FactorsScreen s;
    for (int i = 1; i <= 5; ++i) s.state().commentLine(i) = "old " + std::to_string(i);
    s.open({"F6"});
    EXPECT_EQ(s.rowTrimmed(1), "You may enter up to 5 strings of comments to identify the environmental");
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(s.rowTrimmed(8 + i), "old " + std::to_string(i));
    // An empty reply to the very first question is the special case: it keeps all five lines,
    // where a later one blanks the rest.
    EXPECT_TRUE(s.open({"F6", "RETURN", "ESC"}));
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(s.state().commentLine(i), "old " + std::to_string(i));
}

TEST(FactorsScreen, StoredValueTooWideForItsFieldSurvivesTheCommit) {
    // 100 percent is a value the commit allows but "##.#" cannot show: the
    // field reads "%100" and must not fall back to the reference.
    FactorsScreen s;
    s.state().dteNominalPercent = 100;
    s.state().annualChangeTraffic = 100;
    s.state().hoursPerManMonth = 1000;
    s.state().dollarsPerManHour = 1234.5f;
    s.open({});
    EXPECT_EQ(s.text(15, 69, 6), "%100.0");
    EXPECT_TRUE(s.open({"F2"}));
    EXPECT_EQ(s.state().dteNominalPercent, 100);
    EXPECT_EQ(s.state().annualChangeTraffic, 100);
    EXPECT_EQ(s.state().hoursPerManMonth, 248);  // the usual clamp
    // Dollars has no clamp that touches this value, so it must come back exactly, not as the cells
    // on the screen would read.
    EXPECT_EQ(s.state().dollarsPerManHour, 1234.5f);

    // Typed over, the field takes the typed value as always.
    FactorsScreen t;
    t.state().dteNominalPercent = 100;
    EXPECT_TRUE(t.open({"END", "UP", "30", "F2"}));
    EXPECT_EQ(t.state().dteNominalPercent, 30);
}
