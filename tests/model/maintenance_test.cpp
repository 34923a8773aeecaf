/*
 * Checks the maintenance cost figures, their fifteen-year display and printed report, and the
 * editor for the yearly inflation percentages that feed them. The computation tests call
 * computeMaintenance on a session state directly; the others run a command in a Scenario with a
 * scripted list of keys, then read back screen cells, printed text and session state. Several
 * display and report tests share the hand-computable session of fixedSession, whose expected rows
 * come from fixedYears through yearRow. A call that returns true has left its command; false means
 * the keys ran out while the command still waited, so the screen can be examined midway.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "reports/MAINT.h"
#include "scenario.h"
#include "shell/commands.h"

using zanto::computeMaintenance;
using zanto::maintenance;
using zanto::MaintenanceFigures;
using zanto::MaintenanceOutput;
using zanto::Program;
using zanto::SessionState;
using zanto::test::asciiFrames;
using zanto::test::rightTrimmed;
using zanto::test::Scenario;
using zanto::test::screenRow;

namespace {

// A session whose figures are easy to follow by hand: base effort
// 8 x 256^0.5 = 128, one maintenance multiplier of 1.25, so M = 160;
// change traffic 10 percent, 150 hours per man-month, 80 dollars per hour,
// inflation 25 percent in year 1 and 50 percent in year 2.
void fixedSession(SessionState& s) {
    // With the whole table at 1, only the multipliers set below can move the product, whatever
    // ratings the session starts with.
    for (int i = 1; i <= 20; ++i)
        for (int r = 1; r <= 7; ++r) s.maintenanceMultiplier(i, r) = 1;
    s.factorRating(5) = 2;
    s.maintenanceMultiplier(5, 2) = 1.25f;
    // The development mode carries no maintenance multiplier.
    s.maintenanceMultiplier(20, s.factorRating(20)) = 3;
    // 256 is a perfect square, so the exponent 0.5 gives exactly 16 and the expected figures carry
    // no rounding of their own.
    s.kdsiNominal = 256;
    s.coefA = 8;
    s.coefB = 0.5f;
    s.annualChangeTraffic = 10;
    s.hoursPerManMonth = 150;
    s.dollarsPerManHour = 80;
    // Clears all the years first; the two assignments after the loop would be lost if they came
    // before it.
    for (int y = 1; y <= 15; ++y) s.inflationPercent(y) = 0;
    s.inflationPercent(1) = 25;
    s.inflationPercent(2) = 50;
}

// Holds the cells as text, padded to their column widths, because the tests compare whole screen
// rows and not numbers.
struct YearLine {
    std::string effort, staff, inflation, rate, cost;
};

// The fixed session's years: efforts 24, 20.8, 18.4 and then 16 man-months.
std::vector<YearLine> fixedYears() {
    // Staff is effort / 12 and cost is effort x 150 hours x rate. Year 1: 24 x 150 x $100 =
    // 360,000. Year 2: the rate compounds to 80 x 1.25 x 1.5 = 150, so 20.8 x 150 x 150 = 468,000.
    // Later years have no inflation but keep the $150 rate, so the level 16 man-months of years 4
    // to 15 cost 360,000 each.
    std::vector<YearLine> years = {
        {"         24.0", "      2.0", "25.0%", "$100.00", "$       360,000"},
        {"         20.8", "      1.7", "50.0%", "$150.00", "$       468,000"},
        {"         18.4", "      1.5", " 0.0%", "$150.00", "$       414,000"},
    };
    while (years.size() < 15) years.push_back({"         16.0", "      1.3", " 0.0%", "$150.00", "$       360,000"});
    return years;
}

const std::string kHeading =
    screenRow({{1, "YEAR"}, {12, "EFFORT (mm)"}, {31, "FSP"}, {37, "INFL"}, {48, "RATE"}, {65, "COST"}});

// The caller supplies the year label because the display and the report align it differently; the
// other columns are the same in both.
std::string yearRow(const std::string& year, const YearLine& l) {
    return screenRow({{1, year}, {10, l.effort}, {25, l.staff}, {37, l.inflation}, {45, l.rate}, {55, l.cost}});
}

Scenario& initialised(Scenario& s) {
    s.initialise();
    return s;
}

void expectChooseNextAction(Scenario& s) {
    EXPECT_EQ(s.text(8, 14, 44), "Please choose your next action from the menu");
}

}  // namespace

// --- Computation ---------------------------------------------------------

TEST(MaintenanceFigures, WithoutInflationEveryRateIsTheLabourRate) {
    Scenario s;
    initialised(s);
    SessionState& st = s.state();
    st.kdsiNominal = 12.5f;
    MaintenanceFigures m = computeMaintenance(st);
    // Guards the comparisons below: if every effort were zero, the equalities and ratios would
    // hold without proving anything.
    ASSERT_GT(m.yearEffort(4), 0);
    for (int y = 1; y <= 15; ++y) {
        EXPECT_EQ(m.yearRate(y), st.dollarsPerManHour) << "year " << y;
        EXPECT_EQ(m.inflationIndex(y), 1) << "year " << y;
    }
    // Effort settles from year 4 on. Only the first three years carry a surcharge, of 1.5, 1.3 and
    // 1.15 times the settled effort.
    for (int y = 5; y <= 15; ++y) {
        EXPECT_EQ(m.yearEffort(y), m.yearEffort(4)) << "year " << y;
        EXPECT_EQ(m.yearCost(y), m.yearCost(4)) << "year " << y;
    }
    EXPECT_FLOAT_EQ(m.yearEffort(1), 1.5f * m.yearEffort(4));
    EXPECT_FLOAT_EQ(m.yearEffort(2), 1.3f * m.yearEffort(4));
    EXPECT_FLOAT_EQ(m.yearEffort(3), 1.15f * m.yearEffort(4));
    EXPECT_FLOAT_EQ(m.yearStaff(1), m.yearEffort(1) / 12);
    EXPECT_FLOAT_EQ(m.yearCost(4), st.hoursPerManMonth * m.yearEffort(4) * st.dollarsPerManHour);
    float total = 0;
    for (int y = 1; y <= 15; ++y) total += m.yearCost(y);
    EXPECT_FLOAT_EQ(m.totalMaintenanceCost, total);
}

// The index is a running product, not a sum: year 2 is 1.05 x 1.05 = 1.1025, where adding would
// give 1.10, and year 15 is 1.05 to the 15th power, about 2.0789.
TEST(MaintenanceFigures, FivePercentEveryYearCompounds) {
    Scenario s;
    initialised(s);
    SessionState& st = s.state();
    st.kdsiNominal = 40;
    for (int y = 1; y <= 15; ++y) st.inflationPercent(y) = 5;
    MaintenanceFigures m = computeMaintenance(st);
    EXPECT_FLOAT_EQ(m.yearRate(1), st.dollarsPerManHour * 1.05f);
    EXPECT_FLOAT_EQ(m.yearRate(2), st.dollarsPerManHour * 1.1025f);
    EXPECT_NEAR(m.inflationIndex(15), 2.0789282f, 1e-5f);
    EXPECT_FLOAT_EQ(m.yearCost(2), st.hoursPerManMonth * m.yearEffort(2) * m.yearRate(2));
}

TEST(MaintenanceFigures, EffortFollowsTheEquationAndTheFirstNineteenFactors) {
    Scenario s;
    initialised(s);
    SessionState& st = s.state();
    fixedSession(st);
    MaintenanceFigures m = computeMaintenance(st);
    EXPECT_FLOAT_EQ(m.maintenanceBaseEffort, 128);
    // The multiplier of 3 that fixedSession gives factor 20 must stay out of the product; if it
    // were counted, this would be 3.75.
    EXPECT_FLOAT_EQ(m.maintenanceEaf, 1.25f);
    EXPECT_FLOAT_EQ(m.yearEffort(1), 24);
    EXPECT_FLOAT_EQ(m.yearEffort(4), 16);

    // Factor 19 is the last one that counts. It doubles the product to 2.5, so the settled effort
    // becomes 128 x 2.5 x 10 percent = 32, which the last check still expects after the hours have
    // changed.
    st.maintenanceMultiplier(19, st.factorRating(19)) = 2;
    EXPECT_FLOAT_EQ(computeMaintenance(st).maintenanceEaf, 2.5f);
    // Hours per man-month only price the effort; they do not rescale it.
    st.hoursPerManMonth = 100;
    EXPECT_FLOAT_EQ(computeMaintenance(st).yearEffort(4), 32);
}

TEST(MaintenanceDisplay, ZeroChangeTrafficCostsNothing) {
    Scenario s;
    initialised(s);
    SessionState& st = s.state();
    st.kdsiNominal = 30;
    st.annualChangeTraffic = 0;
    MaintenanceFigures m = computeMaintenance(st);
    for (int y = 1; y <= 15; ++y) {
        EXPECT_EQ(m.yearEffort(y), 0);
        EXPECT_EQ(m.yearCost(y), 0);
    }
    EXPECT_EQ(m.totalMaintenanceCost, 0);

    s.call({}, [](Program& p) { maintenance(p, MaintenanceOutput::Display); });
    EXPECT_EQ(s.row(19), screenRow({{1, "Annual Change Traffic =  0.0"}, {40, "TOTAL COST"}, {55, "$             0"}}));
    EXPECT_EQ(s.text(3, 55, 15), "$             0");
}

// --- Display and printed report -----------------------------------------

TEST(MaintenanceDisplay, ShowsTheFifteenYears) {
    Scenario s;
    initialised(s);
    fixedSession(s.state());
    // No key is scripted, so the call ends with the display still up and its rows can be read.
    EXPECT_FALSE(s.call({}, [](Program& p) { maintenance(p, MaintenanceOutput::Display); }));

    EXPECT_EQ(s.row(1), kHeading);
    EXPECT_EQ(s.rowTrimmed(2), "");
    std::vector<YearLine> years = fixedYears();
    for (int y = 1; y <= 15; ++y)
        EXPECT_EQ(s.row(y + 2), yearRow(" " + std::to_string(y) + " ", years[y - 1])) << "year " << y;
    EXPECT_EQ(s.row(18), screenRow({{55, "_______________"}}));
    // The total in thousands is 360 + 468 + 414 + 12 x 360 = 5,562.
    EXPECT_EQ(s.row(19), screenRow({{1, "Annual Change Traffic = 10.0"}, {40, "TOTAL COST"}, {55, "$     5,562,000"}}));
    for (int r = 20; r <= 22; ++r) EXPECT_EQ(s.rowTrimmed(r), "") << "row " << r;
    const std::string keys = " F1 - Help                   F2 - Print                    ESC - Exit Screen ";
    EXPECT_EQ(s.text(23, 1, 77), keys);
    EXPECT_TRUE(s.reverse(23, 1, 77));
    EXPECT_EQ(s.fg(3, 10), 15);
    EXPECT_EQ(s.bg(19, 55), 0);
}

TEST(MaintenanceDisplay, IgnoresOtherKeysAndLeavesWithEscape) {
    Scenario s;
    initialised(s);
    fixedSession(s.state());
    const float rate = s.state().dollarsPerManHour;
    // Leaves out F1 and F2, which the display does act on. The typed 5 must not be taken as input
    // to any figure, hence the checks on rate and inflation below.
    EXPECT_TRUE(s.call({"SPACE", "RETURN", "F3", "F4", "5", "ESC"},
                       [](Program& p) { maintenance(p, MaintenanceOutput::Display); }));
    expectChooseNextAction(s);
    EXPECT_EQ(s.printed(), "");
    EXPECT_EQ(s.state().dollarsPerManHour, rate);
    EXPECT_EQ(s.state().inflationPercent(1), 25);
}

// The typed name and RETURN answer the session name prompt and replace the old name; F2 then
// accepts the printer warning, where ESC would cancel.
TEST(MaintenanceReport, PrintsTheYearsAfterThePrompts) {
    Scenario s;
    initialised(s);
    fixedSession(s.state());
    s.state().sessionName = "OLD NAME";
    EXPECT_TRUE(
        s.call({"ALPHA PROJECT", "RETURN", "F2"}, [](Program& p) { maintenance(p, MaintenanceOutput::Report); }));

    EXPECT_EQ(s.state().sessionName, "ALPHA PROJECT");
    // The time stamp is compared as a literal, so this test depends on the scenario supplying a
    // fixed clock.
    std::string expected = "12-22-2026   14:05:09\r\n";
    expected += "ZANTO MODEL MAINTENANCE COSTS FOR ALPHA PROJECT\r\n";
    expected += rightTrimmed(kHeading) + "\r\n";
    std::vector<YearLine> years = fixedYears();
    for (int y = 1; y <= 15; ++y) {
        // The report right-aligns the year in two columns, so 10 starts in column 1; the display
        // puts a blank before each number, so there 10 starts in column 2.
        std::string year = y < 10 ? " " + std::to_string(y) : std::to_string(y);
        expected += rightTrimmed(yearRow(year, years[y - 1])) + "\r\n";
    }
    expected += std::string(54, ' ') + "_______________\r\n";
    // The printed total is one character wider than the one on the display, so its last digit
    // falls one column to the right of the yearly costs.
    expected +=
        rightTrimmed(screenRow({{1, "Annual Change Traffic = 10.0"}, {40, "TOTAL COST"}, {55, "$      5,562,000"}})) +
        "\r\n";
    expected += "\f\r\n";
    EXPECT_EQ(s.printed(), expected);
    expectChooseNextAction(s);
}

TEST(MaintenanceReport, EscapeAtThePrinterWarningPrintsNothing) {
    Scenario s;
    initialised(s);
    fixedSession(s.state());
    // RETURN passes the name prompt and ESC cancels at the warning. Started as a report, the
    // command then ends at the menu, while a report started with F2 from the display goes back to
    // the display.
    EXPECT_TRUE(s.call({"RETURN", "ESC"}, [](Program& p) { maintenance(p, MaintenanceOutput::Report); }));
    EXPECT_EQ(s.printed(), "");
    expectChooseNextAction(s);
}

TEST(MaintenanceDisplay, F2PrintsAndComesBackToTheDisplay) {
    Scenario s;
    initialised(s);
    fixedSession(s.state());
    // Cancelled at the warning: back on the display, nothing printed.
    EXPECT_FALSE(s.call({"F2", "RETURN", "ESC"}, [](Program& p) { maintenance(p, MaintenanceOutput::Display); }));
    EXPECT_EQ(s.printed(), "");
    EXPECT_EQ(s.row(1), kHeading);
    EXPECT_TRUE(s.reverse(23, 1, 77));

    // Printed: the report ends with its form feed and the display is back.
    Scenario t;
    initialised(t);
    fixedSession(t.state());
    EXPECT_FALSE(t.call({"F2", "RETURN", "F2"}, [](Program& p) { maintenance(p, MaintenanceOutput::Display); }));
    // Stops the test here on short output; the unsigned size() - 3 below would wrap round and make
    // substr throw.
    ASSERT_GE(t.printed().size(), 3u);
    EXPECT_EQ(t.printed().substr(t.printed().size() - 3), "\f\r\n");
    // RETURN alone leaves the name empty, and the title keeps its blank after FOR although the
    // table rows are printed without trailing blanks.
    EXPECT_NE(t.printed().find("ZANTO MODEL MAINTENANCE COSTS FOR \r\n"), std::string::npos);
    EXPECT_EQ(t.row(1), kHeading);
}

// --- Inflation editor ----------------------------------------------------

namespace {

struct FieldPlace {
    int row, labelColumn, valueColumn;
};

// The years run down three columns of five, all on rows 6 to 10: years 1, 6 and 11 share row 6,
// and years 5, 10 and 15 share row 10. Each value starts eight columns after its label.
FieldPlace fieldPlace(int year) {
    if (year <= 5) return {year + 5, 15, 23};
    if (year <= 10) return {year, 35, 43};
    return {year - 5, 55, 63};
}

std::string fieldValue(Scenario& s, int year) {
    FieldPlace f = fieldPlace(year);
    return s.text(f.row, f.valueColumn, 4);
}

// Years whose highlight bar (the value with one blank on each side) is reverse.
std::vector<int> highlighted(Scenario& s) {
    std::vector<int> years;
    for (int y = 1; y <= 15; ++y) {
        FieldPlace f = fieldPlace(y);
        if (s.reverse(f.row, f.valueColumn - 1, 6)) years.push_back(y);
    }
    return years;
}

// Misc > Inflation, the editor with the notice that ends it.
bool editInflation(Scenario& s, const std::vector<std::string>& keys) {
    return s.call(keys, [](Program& p) { zanto::runCommand(p, 5, 3); });
}

}  // namespace

TEST(InflationEditor, DrawsTheFifteenYears) {
    Scenario s;
    initialised(s);
    s.state().inflationPercent(7) = 3.5f;
    // 12.25 is exact in binary and must show as 12.3, so the picture rounds a half upwards;
    // formatting that rounds halves to even would show 12.2.
    s.state().inflationPercent(15) = 12.25f;
    editInflation(s, {});

    EXPECT_EQ(s.text(2, 33, 18), "INFLATION  FACTORS");
    EXPECT_EQ(s.row(4), screenRow({{15, "YEAR"}, {35, "YEAR"}, {55, "YEAR"}}));
    EXPECT_EQ(s.row(6),
              screenRow({{15, " 1   ="}, {23, " 0.0"}, {35, " 6 ="}, {43, " 0.0"}, {55, " 11 ="}, {63, " 0.0"}}));
    EXPECT_EQ(s.row(7),
              screenRow({{15, " 2   ="}, {23, " 0.0"}, {35, " 7 ="}, {43, " 3.5"}, {55, " 12 ="}, {63, " 0.0"}}));
    EXPECT_EQ(s.row(10),
              screenRow({{15, " 5   ="}, {23, " 0.0"}, {35, " 10 ="}, {43, " 0.0"}, {55, " 15 ="}, {63, "12.3"}}));
    EXPECT_EQ(s.rowTrimmed(15), "Use the cursor and tab keys to move between fields.  Change the fields");
    EXPECT_EQ(s.rowTrimmed(16), "manually as desired.  Hit the 'ESCape' key when ready to exit.  The values");
    EXPECT_EQ(s.rowTrimmed(17), "being displayed when you exit will be used by the program to calculate the");
    EXPECT_EQ(s.rowTrimmed(18), "yearly inflation for the maintenance costs.  Hitting the 'F3' key will reset");
    EXPECT_EQ(s.rowTrimmed(19), "all values to zero.  Hitting the 'F4' key will set all values to year 1.");
    EXPECT_EQ(s.row(23), " ESC - Exit                  F3 - Zero Reset                  F4 - Year 1 Reset ");
    EXPECT_TRUE(s.reverse(23, 1, 80));

    EXPECT_EQ(highlighted(s), std::vector<int>{1});
    EXPECT_EQ(s.fg(7, 43), 7);  // values not yet changed in grey
    EXPECT_EQ(s.bg(7, 43), 0);
    EXPECT_EQ(s.fg(7, 35), 15);
}

TEST(InflationEditor, TypedEntriesShowTheirValue) {
    struct Case {
        std::string typed;
        std::string shown;
    };
    // A value must fit four characters with its one decimal. 123 would need "123.0" and -12 would
    // need "-12.0", five each, so both are erased, while -5 just fits as "-5.0". Further decimals
    // are rounded away, a second point ends the number, and a lone sign counts as zero.
    const std::vector<Case> cases = {
        {"1", " 1.0"},    {"12", "12.0"},    {"123", " 0.0"},   {"1234", " 4.0"}, {"-5", "-5.0"},
        {"99.9", "99.9"}, {"12.34", "12.3"}, {"1.2.3", " 1.2"}, {"-", " 0.0"},    {"+7", " 7.0"},
        {"-12", " 0.0"},  {"-125", " 5.0"},  // too wide for the field: erased, the next digit starts afresh
    };
    for (const Case& c : cases) {
        Scenario s;
        initialised(s);
        editInflation(s, {c.typed});
        EXPECT_EQ(fieldValue(s, 1), c.shown) << c.typed;
        EXPECT_TRUE(s.reverse(6, 23, 4)) << c.typed;
    }
}

TEST(InflationEditor, EscapeStoresWhatTheFieldsShow) {
    Scenario s;
    initialised(s);
    SessionState& st = s.state();
    st.inflationPercent(15) = 4;
    st.inflationPercent(9) = -2;  // a negative value comes back positive
    // The keys visit year 1, then 2, then 7 by TAB, then 15. The 123 is too wide and leaves zero
    // in year 7. Year 9 is never visited, yet its sign is dropped too, because ESC reads back all
    // the fields and not only the edited ones.
    EXPECT_TRUE(editInflation(s, {"-5", "DOWN", "7.25", "TAB", "123", "END", "SPACE", "ESC"}));
    expectChooseNextAction(s);
    EXPECT_FLOAT_EQ(st.inflationPercent(1), 5);
    EXPECT_FLOAT_EQ(st.inflationPercent(2), 7.3f);  // what the picture showed
    EXPECT_FLOAT_EQ(st.inflationPercent(7), 0);
    EXPECT_FLOAT_EQ(st.inflationPercent(9), 2);
    EXPECT_FLOAT_EQ(st.inflationPercent(15), 4);
    for (int y : {3, 4, 5, 6, 8, 10, 11, 12, 13, 14}) EXPECT_EQ(st.inflationPercent(y), 0) << y;
}

TEST(InflationEditor, LeavingATypedFieldKeepsItsValueInNormalColours) {
    Scenario s;
    initialised(s);
    editInflation(s, {"5", "TAB"});
    EXPECT_EQ(highlighted(s), std::vector<int>{6});
    // Reads the whole six-cell bar, so the blanks on both sides of the value are checked along
    // with it. The colour below is the one for changed values, not the grey of untouched ones.
    EXPECT_EQ(s.text(6, 22, 6), "  5.0 ");
    EXPECT_EQ(s.fg(6, 24), 15);
    EXPECT_EQ(s.bg(6, 24), 0);
    EXPECT_EQ(s.state().inflationPercent(1), 0);  // not stored before ESCAPE
}

TEST(InflationEditor, MovesBetweenFields) {
    struct Case {
        std::vector<std::string> keys;
        int year;
    };
    // DOWN, RETURN and PGDN step to the next year, UP and PGUP to the previous one, wrapping
    // between 1 and 15. TAB and RIGHT move five years on and SHIFT TAB and LEFT five back, staying
    // on the same row: 11 goes to 1, 15 to 5, and 1 to 11. The last case shows that other keys
    // leave the highlight where it is.
    const std::vector<Case> cases = {
        {{"DOWN"}, 2},
        {{"RETURN", "PGDN"}, 3},
        {{"UP"}, 15},
        {{"PGUP", "PGUP"}, 14},
        {{"END", "DOWN"}, 1},
        {{"TAB"}, 6},
        {{"RIGHT", "RIGHT"}, 11},
        {{"RIGHT", "RIGHT", "RIGHT"}, 1},
        {{"END", "TAB"}, 5},
        {{"SHIFT TAB"}, 11},
        {{"LEFT", "LEFT"}, 6},
        {{"END", "LEFT"}, 10},
        {{"END", "HOME"}, 1},
        {{"HOME"}, 1},
        {{"END"}, 15},
        {{"DOWN", "SPACE", "F1", "F2", "x", "BACKSPACE"}, 2},
    };
    for (const Case& c : cases) {
        Scenario s;
        initialised(s);
        editInflation(s, c.keys);
        EXPECT_EQ(highlighted(s), std::vector<int>{c.year}) << c.keys.back();
    }
}

TEST(InflationEditor, F3ZeroesEveryYear) {
    Scenario s;
    initialised(s);
    SessionState& st = s.state();
    for (int y = 1; y <= 15; ++y) st.inflationPercent(y) = static_cast<float>(y);
    // Without ESC, the zeros found below must have been stored by F3 itself. The 9 typed in year
    // 15 checks that a pending entry is dropped as well.
    editInflation(s, {"END", "9", "F3"});
    for (int y = 1; y <= 15; ++y) {
        EXPECT_EQ(st.inflationPercent(y), 0) << y;
        EXPECT_EQ(fieldValue(s, y), " 0.0") << y;
    }
    EXPECT_EQ(highlighted(s), std::vector<int>{1});
    EXPECT_EQ(s.fg(10, 64), 7);  // redrawn as unchanged values

    // Opens the editor again and leaves at once, to show that the stored zeros survive being drawn
    // and read back.
    EXPECT_TRUE(editInflation(s, {"ESC"}));
    for (int y = 1; y <= 15; ++y) EXPECT_EQ(st.inflationPercent(y), 0) << y;
}

TEST(InflationEditor, F4CopiesYearOneToEveryYear) {
    // Year 1 at 0.0: nothing changes, the screen is drawn again.
    Scenario s;
    initialised(s);
    s.state().inflationPercent(3) = 2;
    // Year 2 holds an unsaved 8 when F4 redraws the fields from the session, so the later ESC
    // reads back 0 for it, and year 3 keeps its 2.
    EXPECT_TRUE(editInflation(s, {"DOWN", "8", "F4", "ESC"}));
    EXPECT_EQ(s.state().inflationPercent(1), 0);
    EXPECT_EQ(s.state().inflationPercent(2), 0);  // the entry was discarded by the redraw
    EXPECT_EQ(s.state().inflationPercent(3), 2);

    // The value shown in year 1 is taken from the screen, its sign dropped.
    Scenario t;
    initialised(t);
    // The 7 in year 2 must be overwritten like any other year. There is no ESC, so F4 stores the
    // values itself; 3.5 is exact in binary, which allows the plain equality below.
    editInflation(t, {"DOWN", "7", "HOME", "-3.5", "F4"});
    for (int y = 1; y <= 15; ++y) {
        EXPECT_EQ(t.state().inflationPercent(y), 3.5f) << y;
        EXPECT_EQ(fieldValue(t, y), " 3.5") << y;
    }
    EXPECT_EQ(highlighted(t), std::vector<int>{1});
}

TEST(MaintenanceDisplay, F1ShowsTheMaintenanceHelpThenTheDisplayAgain) {
    Scenario s;
    initialised(s);
    fixedSession(s.state());
    // The script ends while the help is up, so its first line can be read; a second scenario is
    // needed to see the display return after a key.
    s.call({"F1"}, [](Program& p) { maintenance(p, MaintenanceOutput::Display); });
    EXPECT_EQ(s.rowTrimmed(1), "The predictions for effort required to maintain the software over a 15 year");

    Scenario t;
    initialised(t);
    fixedSession(t.state());
    t.call({"F1", "SPACE"}, [](Program& p) { maintenance(p, MaintenanceOutput::Display); });
    EXPECT_EQ(t.row(1), kHeading);
    EXPECT_EQ(t.row(19), screenRow({{1, "Annual Change Traffic = 10.0"}, {40, "TOTAL COST"}, {55, "$     5,562,000"}}));
}
