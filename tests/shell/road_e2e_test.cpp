// The road of a typical session, walked in the real binary under tmux at
// 80 x 25 with keys as a user types them, every figure on the way checked
// against the model worked out here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "e2e.h"

namespace {

using namespace zanto::e2e;

using Road = BinaryTest;
using zanto::test::readFile;
using zanto::test::rightTrimmed;

// Row 23 of both module entry screens, for new and for adapted code alike, so it cannot tell them
// apart; the waits pair it with the module number in row 11 or a field label. The leading blank
// counts, because rowTrimmed keeps it.
const std::string kModuleKeys = " F1 - HELP                   F2 - ENTER DATA                ESC - EXIT SCREEN";

// --- waiting for the screen -------------------------------------------------

testing::AssertionResult rowIs(TmuxSession& s, int row, const std::string& text) {
    return until(
        s, [&](const PaneImage& p) { return p.rowTrimmed(row) == text; },
        "row " + std::to_string(row) + " = '" + text + "'");
}

// Both conditions are needed. The titles alone would not say which menu is selected, and an opened
// menu puts other text in row 23. The session uses this as the sign that a command has finished
// and the next menu key may be typed.
testing::AssertionResult menuBarWith(TmuxSession& s, const std::string& title) {
    return until(
        s, [&](const PaneImage& p) { return p.rowTrimmed(23) == kMenuTitles && p.highlightedRun(23) == title; },
        "the menu bar with '" + title + "' highlighted");
}

// --- numbers and files --------------------------------------------------------

// The value of a pictured number ("$   292,691", "  17.4"); NaN when there is none.
double figure(const std::string& text) {
    // Blanks, commas and dollar signs are dropped wherever they stand, so "$   292,691" becomes
    // 292691. A cut that reaches into the neighbouring column would fuse two figures into one, so
    // the column and width passed to text() must enclose exactly one figure.
    std::string digits;
    for (char c : text)
        if (c != ',' && c != '$' && c != ' ') digits += c;
    if (digits.empty()) return NAN;
    char* end = nullptr;
    double value = std::strtod(digits.c_str(), &end);
    // The whole text has to be a number; a remainder such as a letter or a rule of underscores
    // gives NaN. NaN fails EXPECT_NEAR, EXPECT_LT and even EXPECT_EQ with itself, so an unreadable
    // field cannot pass a check.
    return *end == '\0' ? value : NAN;
}

// Lines of a CR LF text; false when a line feed stands without its carriage return.
bool splitCrLf(const std::string& text, std::vector<std::string>& lines) {
    lines.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        if (i == 0 || text[i - 1] != '\r') return false;
        lines.push_back(text.substr(start, i - 1 - start));
        start = i + 1;
    }
    // A text that ends with CR LF has start equal to its size here, so no empty line is added and
    // the line counts below are exact.
    if (start != text.size()) lines.push_back(text.substr(start));
    return true;
}

// Finds a line equal to the text, not one that contains it, and returns -1 when there is none.
// `from` must not be negative, as it is cast to an unsigned index; callers assert the position
// they start from first.
int indexOf(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
        if (lines[static_cast<std::size_t>(i)] == text) return i;
    return -1;
}

// Splits at commas outside quotes and leaves the quotes in the items: "\"A,B\",5" gives "\"A,B\""
// and "5". An empty line still yields one empty item, and a trailing comma yields an empty last
// one.
std::vector<std::string> csvItems(const std::string& line) {
    std::vector<std::string> items;
    std::string item;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    items.push_back(item);
    return items;
}

// --- the model, worked out independently --------------------------------------

// Effort and schedule shares of the six phases (System Engineering first,
// DT&E last); phases 2 to 5 make 100 percent of the development.
const double kEffortShare[6] = {12, 23, 29, 22, 26, 22};
// The shares add up to 158 and the effort shares to 134, while phases 2 to 5 add up to 100 in both
// (39 + 25 + 15 + 21 here). The factors 1.58 and 1.34 used further down are these sums and must
// change with the tables.
const double kScheduleShare[6] = {30, 39, 25, 15, 21, 28};
// The longest labels have 23 characters, the width cut from the pane before trimming. The star
// stands on phases 2 to 5, the ones that make up the development effort.
const char* const kPhaseLabels[6] = {"SYSTEMS ENG      (SSR)",  "PRELIM. DESIGN   (PDR)*", "CRITICAL DESIGN  (CDR)*",
                                     "CODE & DEBUG     (TRR)*", "INTEGRATE & TEST (FQT)*", "DEV TEST & INT  (DT&E)"};
// Hours in a man-month and, below, dollars per hour, as the LOC line of the display states them.
// Together they turn effort into cost: one man-month is 152 x 73 = 11096 dollars.
constexpr double kHours = 152;
constexpr double kRate = 73;

// The phase display as read from the pane; `top` is the row of the LOC line.
struct PhaseScreen {
    int top = 2;
    // These figures have no initial value; readPhaseScreen sets every one, to NaN where the pane
    // holds no number.
    double effort[6], schedule[6], staff[6], cost[6];
    double totalEffort, totalSchedule, totalCost;
    double productivity, excludedProductivity, laborHours;
};

// Each row is an offset from `top`, so the layout is written down once. With top = 2 the phases
// stand in rows 6 to 11, the totals in 14, productivity in 16 and labor hours in 18.
PhaseScreen readPhaseScreen(const PaneImage& p, int top) {
    PhaseScreen d;
    d.top = top;
    for (int k = 0; k < 6; ++k) {
        int r = top + 4 + k;
        d.effort[k] = figure(p.text(r, 25, 11));
        d.schedule[k] = figure(p.text(r, 38, 7));
        d.staff[k] = figure(p.text(r, 47, 8));
        d.cost[k] = figure(p.text(r, 58, 15));
    }
    d.totalEffort = figure(p.text(top + 12, 24, 12));
    d.totalSchedule = figure(p.text(top + 12, 38, 7));
    d.totalCost = figure(p.text(top + 12, 57, 16));
    std::smatch m;
    std::string productivity = p.rowTrimmed(top + 14);
    // The pattern has to match the entire row, including the bracketed figure and the unit, so a
    // changed layout turns both productivities into NaN instead of a wrong number.
    if (std::regex_match(productivity, m, std::regex(R"(Total Productivity = +([0-9,.]+) \( *([0-9,.]+)\) loc/mm)"))) {
        d.productivity = figure(m[1]);
        d.excludedProductivity = figure(m[2]);
    } else {
        d.productivity = d.excludedProductivity = NAN;
    }
    std::string hours = p.rowTrimmed(top + 16);
    // The label is 26 characters long, hence the cut at 26; rfind with position 0 tests that the
    // row begins with it.
    d.laborHours = hours.rfind("Total Direct Labor Hours =", 0) == 0 ? figure(hours.substr(26)) : NAN;
    return d;
}

// Checks every figure of the display against the model worked out here: the
// development effort `devEffort` (phases 2 to 5, man-months) and the
// development schedule `devSchedule` (months), for a size of `kdsi`.
void expectPhaseFigures(const PhaseScreen& d, double kdsi, double devEffort, double devSchedule) {
    for (int k = 0; k < 6; ++k) {
        double effort = kEffortShare[k] * devEffort / 100;
        double schedule = kScheduleShare[k] * devSchedule / 100;
        EXPECT_NEAR(d.effort[k], effort, 0.06) << kPhaseLabels[k];
        EXPECT_NEAR(d.schedule[k], schedule, 0.06) << kPhaseLabels[k];
        EXPECT_NEAR(d.staff[k], effort / schedule, 0.06) << kPhaseLabels[k];
        EXPECT_NEAR(d.cost[k], effort * kHours * kRate, 1 + 1e-5 * effort * kHours * kRate) << kPhaseLabels[k];
    }
    double total = 1.34 * devEffort;  // with System Engineering and DT&E
    EXPECT_NEAR(d.totalEffort, total, 0.06);
    EXPECT_NEAR(d.totalSchedule, 1.58 * devSchedule, 0.06);
    EXPECT_NEAR(d.totalCost, total * kHours * kRate, 1 + 1e-5 * total * kHours * kRate);
    EXPECT_NEAR(d.laborHours, total * kHours, 1);
    // The bracketed figure leaves out integration and five activities of the
    // preliminary design (39 percent of it for a small project).
    EXPECT_NEAR(d.productivity, 1000 * kdsi / devEffort, 0.06);
    // The divisor drops 39 percent of the preliminary design share (0.23) and all of integration
    // (0.26): 1 - 0.0897 - 0.26 leaves 0.6503 of the development effort, so this figure is about
    // 1.54 times the plain productivity.
    EXPECT_NEAR(d.excludedProductivity, 1000 * kdsi / (devEffort * (1 - 0.39 * 0.23 - 0.26)), 0.06);
}

// Organic mode: MM = 3.4644 KDSI^1.05 EAF, TDEV = 3.65 MM^0.38.
double organicEffort(double kdsi, double eaf) { return 3.4644 * std::pow(kdsi, 1.05) * eaf; }
// Takes the development effort of phases 2 to 5, not the total. In this session 18.2 man-months
// give about 11.0 months, and 1.58 times that is the 17.4 months of the TOTALS row.
double organicSchedule(double effort) { return 3.65 * std::pow(effort, 0.38); }

// Activity shares of a project below 8 KDSI: one row per activity phase
// (system engineering, preliminary design, programming, integration and
// test), one column per activity in the order of the display.
const double kSmallActivity[4][8] = {
    {50, 12, 2, 2, 6, 16, 5, 7}, {10, 42, 10, 4, 6, 15, 4, 9}, {3, 6, 55, 4, 8, 9, 8, 7}, {2, 4, 32, 3, 30, 10, 10, 9}};

// ---------------------------------------------------------------------------
// Begin, factors, modules, phase display; risk and activity; a forced total
// schedule; the full report; a save; Restart and a load of the saved file;
// Quit.
TEST_F(Road, TypicalSessionFromBeginToQuit) {
    // One session runs through the whole test and each step builds on the state left by the one
    // before. Waits are therefore ASSERTs, since further keys would land on the wrong screen,
    // while most single figures are EXPECTs, so that one run reports as many differences as
    // possible.
    TmuxSession s;
    ASSERT_TRUE(showsTitle(s));
    ASSERT_TRUE(menuBarWith(s, "Begin"));
    EXPECT_EQ(s.last().rowTrimmed(24), " Hit Return Key To Start");
    // The work file is followed through the session: present at the start, gone after Restart, and
    // back once the saved file is loaded.
    EXPECT_TRUE(std::filesystem::exists(s.folder() / "WORKLOC.CDE"));

    // Begin, and no file to load.
    s.keys({"Enter"});
    ASSERT_TRUE(highlights(s, 23, "Hit Return Key To Start"));
    s.keys({"Enter"});
    ASSERT_TRUE(screenShows(s, {{10, "Do you want to load a previously saved data file (Y/[N])"},
                                {20, "Hitting 'RETURN' without entering anything, will default to the choice that"},
                                {21, "is enclosed within the square brackets []."}}));
    s.keys({"Enter"});

    // The factors screen: ratings cycled by the space bar, the total at once.
    ASSERT_TRUE(
        screenShows(s, {{1, "Environmental Factor    Rating  Value  Environmental Factor      Rating  Value"},
                        {23, " F1 - HELP       F2 - ENTER DATA      F6 - ADD COMMENTS      ESC - EXIT SCREEN"}}));
    ASSERT_TRUE(highlights(s, 2, " NM "));
    EXPECT_EQ(s.last().text(11, 70, 2), "EB");
    EXPECT_EQ(s.last().cell(2, 34).fg, 7) << "values not yet changed show in grey";
    s.keys({"Space"});  // Analyst Capability NM -> HI
    ASSERT_TRUE(shows(s, 2, 29, "HI   0.86"));
    EXPECT_TRUE(s.last().highlighted(2, 28, 4));
    ASSERT_TRUE(shows(s, 12, 40, "  0.860"));
    // Two steps of the rating cycle, NM to HI to VH. The total is the product of all the values:
    // 0.86 x 0.70 = 0.602.
    s.keys({"Down", "Space", "Space"});  // Programmer Capability NM -> VH
    ASSERT_TRUE(shows(s, 3, 29, "VH   0.70"));
    ASSERT_TRUE(shows(s, 12, 40, "  0.602"));
    // Right and Down lead from row 3 of the left column to row 4 of the right one. The total
    // becomes 0.602 x 1.15 = 0.6923, shown as 0.692.
    s.keys({"Right", "Down", "Space"});  // across to Product Complexity, NM -> HI
    ASSERT_TRUE(shows(s, 4, 70, "HI   1.15"));
    EXPECT_TRUE(s.last().highlighted(4, 69, 4));
    ASSERT_TRUE(shows(s, 12, 40, "  0.692"));
    // The mode is field 20: END goes to the last field (24), four times up.
    s.keys({"End"});
    ASSERT_TRUE(until(
        s, [](const PaneImage& p) { return p.highlighted(16, 68, 6); }, "field 24 highlighted"));
    // Sent only after field 24 is seen highlighted, so the four steps are counted from a known
    // place: 24 - 4 = 20.
    s.keys({"Up", "Up", "Up", "Up"});
    ASSERT_TRUE(until(
        s, [](const PaneImage& p) { return p.highlighted(11, 69, 4); }, "the mode highlighted"));
    // The two presses are waited for one by one, so the Ada step in between is seen as well. Both
    // modes show 1.00, which is why the total stays at 0.692.
    s.keys({"Space"});  // EB -> Ada
    ASSERT_TRUE(shows(s, 11, 70, "Ada  1.00"));
    s.keys({"Space"});  // Ada -> OR, the Organic mode
    ASSERT_TRUE(shows(s, 11, 70, "OR   1.00"));
    EXPECT_TRUE(s.last().highlighted(11, 69, 4));
    EXPECT_EQ(s.last().text(12, 40, 7), "  0.692") << "the mode changes no multiplier";
    s.keys({"F2"});

    // New code: the instruction page, then two modules.
    ASSERT_TRUE(screenShows(
        s, {{5, "You must input line of code estimates for the new code modules."}, {20, "Hit any key to continue."}}));
    EXPECT_TRUE(s.last().highlighted(20, 1, 24));
    s.keys({"Space"});
    ASSERT_TRUE(screenShows(s, {{11, "                   Module Number =      1"}, {23, kModuleKeys}}));
    EXPECT_TRUE(s.last().highlighted(14, 39, 9)) << "the cursor starts on the most probable size";
    // The cursor starts in row 14, so Home is needed to reach the name in row 12. From there each
    // Down moves one field: low, most probable, high.
    s.keys({"Home"});
    s.type("PARSER");
    s.keys({"Down"});
    s.type("900");
    s.keys({"Down"});
    s.type("1000");
    s.keys({"Down"});
    s.type("1100");
    // Waiting for the field typed last is enough: once it stands in the pane, the three earlier
    // ones can be read from the same picture without further waits.
    ASSERT_TRUE(rowIs(s, 15, "                   High Estimate =        1100"));
    EXPECT_EQ(s.last().rowTrimmed(12), "                     Module Name =     PARSER");
    EXPECT_EQ(s.last().rowTrimmed(13), "                    Low Estimate =         900");
    EXPECT_EQ(s.last().rowTrimmed(14), "                   Most Probable =        1000");
    s.keys({"F2"});
    ASSERT_TRUE(screenShows(s, {{11, "                   Module Number =      2"},
                                {12, "                     Module Name ="},
                                {15, "                   High Estimate ="},
                                {23, kModuleKeys}}));
    s.keys({"Home"});
    s.type("LEXER");
    s.keys({"Down"});
    s.type("2000");
    s.keys({"Down"});
    s.type("3000");
    s.keys({"Down"});
    s.type("4000");
    ASSERT_TRUE(rowIs(s, 15, "                   High Estimate =        4000"));
    s.keys({"F2"});
    ASSERT_TRUE(screenShows(s, {{11, "                   Module Number =      3"}, {23, kModuleKeys}}));
    // Leaves the empty form of module 3. It does not count as a module, so the adapted code screen
    // below begins with number 3 again.
    s.keys({"Escape"});

    // Adapted code: its instruction page, then one module.
    ASSERT_TRUE(screenShows(
        s, {{1, "For each adapted code module you will be asked to enter a name"}, {21, "Hit any key to continue."}}));
    s.keys({"Space"});
    ASSERT_TRUE(screenShows(s, {{11, "                   Module Number =      3"},
                                {13, "             Total DSI in module ="},
                                {23, kModuleKeys}}));
    EXPECT_TRUE(s.last().highlighted(13, 39, 9)) << "the cursor starts on the total size";
    s.keys({"Home"});
    s.type("OLDLIB");
    s.keys({"Down"});
    s.type("10000");
    s.keys({"Down"});
    // The percentages of design, code and integration changed combine with the COCOMO weights 0.4,
    // 0.3 and 0.3: 8 + 9 + 12 = 29 percent. The 10000 adapted instructions thus count as 2900 new
    // ones.
    s.type("20");
    s.keys({"Down"});
    s.type("30");
    s.keys({"Down"});
    s.type("40");
    ASSERT_TRUE(rowIs(s, 16, "               % of retest req'd =      40"));
    EXPECT_EQ(s.last().rowTrimmed(13), "             Total DSI in module =       10000");
    s.keys({"F2"});
    ASSERT_TRUE(screenShows(s, {{11, "                   Module Number =      4"}, {23, kModuleKeys}}));
    s.keys({"Escape"});

    // The estimate: 1000 + 3000 new instructions and 10000 x 29 % adapted.
    const double kdsi = 6.9;
    // Multiplied as single precision values and only then widened to double. The result, about
    // 0.6923, is used unrounded by the model; 0.692 is merely its display.
    const double eaf = static_cast<double>(0.86f * 0.70f * 1.15f);
    // About 18.2 man-months for phases 2 to 5. The TOTALS row shows 1.34 times that, roughly 24.4,
    // because System Engineering and DT&E come on top.
    const double devEffort = organicEffort(kdsi, eaf);
    const double devSchedule = organicSchedule(devEffort);
    ASSERT_TRUE(menuBarWith(s, "Begin"));
    {
        const PaneImage& p = s.last();
        EXPECT_EQ(p.rowTrimmed(2), "LOC to be developed is          6.9 KDSI (152 HRS/MM, $ 73.00 /HR)");
        EXPECT_EQ(p.rowTrimmed(3), "");
        EXPECT_EQ(p.rowTrimmed(4), "PHASE & END REVIEW           EFFORT  SCHEDULE      FSP          COSTS");
        EXPECT_EQ(p.rowTrimmed(5), "                              (mm)   (months)  (people)");
        for (int k = 0; k < 6; ++k) EXPECT_EQ(rightTrimmed(p.text(6 + k, 1, 23)), kPhaseLabels[k]);
        EXPECT_EQ(p.rowTrimmed(12), "                        ___________  _______             _______________");
        EXPECT_EQ(p.text(14, 1, 7), "TOTALS ");
        EXPECT_EQ(p.rowTrimmed(17), "Environmental Modifier =  0.692 with a NM schedule");
        EXPECT_EQ(p.rowTrimmed(19), "ORGANIC Software Development Mode");
        EXPECT_EQ(p.rowTrimmed(20), "*  -  Items are included in Total Productivity calculation");
        EXPECT_EQ(p.rowTrimmed(1), "ZANTO MODEL PHASE DISTRIBUTION");
        expectPhaseFigures(readPhaseScreen(p, 2), kdsi, devEffort, devSchedule);
    }
    // A copy, because s.last() changes with the next keys, while the nominal figures are still
    // needed for the risk screen and the forced schedule.
    const PaneImage nominal = s.last();
    const std::string nominalEffort = nominal.text(14, 24, 12);
    const std::string nominalSchedule = nominal.text(14, 38, 7);
    // The figure as displayed, rounded to one decimal. Checks against other displays use this
    // value; checks against the model go back to devSchedule.
    const double totalSchedule = figure(nominalSchedule);

    // Displays > Risk: the three sizes three standard deviations apart.
    s.type("D");
    ASSERT_TRUE(highlights(s, 23, "Phase,"));
    s.type("R");
    ASSERT_TRUE(menuBarWith(s, "Displays"));
    {
        const PaneImage& p = s.last();
        // A new module contributes a sixth of the span between its high and low estimates: 200 / 6
        // = 33.3 and 2000 / 6 = 333.3. The third term, 580, is 20 percent of the 2900 adapted
        // instructions. The root of the sum of squares is 669.8, the 0.670 KDSI of row 10.
        const double sigma = std::sqrt(std::pow(200.0 / 6, 2) + std::pow(2000.0 / 6, 2) + 580.0 * 580.0) / 1000;
        EXPECT_EQ(p.rowTrimmed(3), "                   -3 SIGMA             NOMINAL            +3 SIGMA");
        EXPECT_EQ(p.text(4, 1, 5), "KDSI ");
        EXPECT_NEAR(figure(p.text(4, 20, 8)), kdsi - 3 * sigma, 0.06);
        EXPECT_NEAR(figure(p.text(4, 40, 8)), kdsi, 0.06);
        EXPECT_NEAR(figure(p.text(4, 60, 8)), kdsi + 3 * sigma, 0.06);
        const double extra = 0.34 * devEffort;  // System Engineering and DT&E at the nominal size
        // Only the development effort follows the size; the extra 34 percent stays at its nominal
        // 6.2 man-months. With 4.89 and 8.91 KDSI the totals are about 18.9 and 30.0.
        const double low = organicEffort(kdsi - 3 * sigma, eaf) + extra;
        const double high = organicEffort(kdsi + 3 * sigma, eaf) + extra;
        EXPECT_EQ(p.text(5, 1, 9), "MANMONTHS");
        EXPECT_NEAR(figure(p.text(5, 17, 11)), low, 0.06);
        EXPECT_EQ(p.text(5, 37, 11), nominalEffort.substr(1));
        EXPECT_NEAR(figure(p.text(5, 57, 11)), high, 0.06);
        // The schedule is scaled in proportion to the total effort rather than through the power
        // formula: 17.4 x 18.9 / 24.4 is about 13.5 months, and the high side gives about 21.4.
        EXPECT_NEAR(figure(p.text(6, 21, 7)), totalSchedule * low / (1.34 * devEffort), 0.07);
        EXPECT_EQ(p.text(6, 41, 7), nominalSchedule);
        EXPECT_NEAR(figure(p.text(6, 61, 7)), totalSchedule * high / (1.34 * devEffort), 0.07);
        // Hours and costs are the same numbers as on the phase display but spaced differently, so
        // they are compared as figures and not as text.
        EXPECT_EQ(figure(p.text(7, 35, 13)), figure(nominal.rowTrimmed(18).substr(26)));
        EXPECT_EQ(figure(p.text(8, 34, 14)), figure(nominal.text(14, 57, 16)));
        EXPECT_EQ(p.rowTrimmed(10), "STANDARD DEVIATION =   0.670 KDSI");
        EXPECT_EQ(p.rowTrimmed(1), "ZANTO MODEL RESULTS FOR");
        EXPECT_EQ(p.rowTrimmed(12), "") << "no coefficient note with the default coefficients";
    }

    // Displays > Activity: each phase split over the eight activities.
    s.type("DA");
    ASSERT_TRUE(rowIs(s, 1, "ZANTO MODEL ACTIVITY DISTRIBUTION FOR"));
    ASSERT_TRUE(menuBarWith(s, "Displays"));
    {
        const PaneImage& p = s.last();
        EXPECT_EQ(p.rowTrimmed(3), "ACTIVITY             SYS ENG    PRELIM DSGN   PROGR.        I & T");
        EXPECT_EQ(p.rowTrimmed(4), "                      (SRR)        (PDR)    (CDR & TRR)     (PQT)");
        const char* labels[8] = {"RQMTS ANALYSIS",    "PRODUCT DESIGN", "PROGRAMMING", "TEST PLANNING",
                                 "VERIFY & VALIDATE", "PROJECT OFFICE", "CM/QA",       "MANUALS"};
        // Programming joins critical design and code & debug, 29 + 22 = 51 percent; DT&E has no
        // column. Requirements analysis under system engineering, for example, is 50 percent of
        // 0.12 x 18.2, about 1.09 man-months. The size of 6.9 KDSI is what selects the table for
        // small projects.
        const double split[4] = {0.12 * devEffort, 0.23 * devEffort, 0.51 * devEffort, 0.26 * devEffort};
        const int columns[4] = {20, 33, 45, 58};
        for (int a = 0; a < 8; ++a) {
            EXPECT_EQ(rightTrimmed(p.text(5 + a, 1, 18)), labels[a]);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(figure(p.text(5 + a, columns[k], 9)), kSmallActivity[k][a] * split[k] / 100, 0.006)
                    << labels[a] << ", column " << k + 1;
        }
        EXPECT_EQ(p.rowTrimmed(14), "NOTES:  1.0 MM =  152  HOURS");
        EXPECT_EQ(p.rowTrimmed(15), "THE PROGRAMMING PHASE INCLUDES BOTH CRITICAL DESIGN");
    }

    // Constraints > Total schedule, well above 75 percent of the nominal one:
    // a ratio between 0.85 and 0.95 rates the Required Schedule LO (1.08).
    const std::string request = "15";
    // Guards the choice of 15: with 17.4 months nominal the window runs from 14.79 to 16.53. If
    // the inputs of the session change, the test stops here instead of failing later on the LO
    // rating, the 1.08 and every figure that depends on them.
    ASSERT_GT(15, 0.85 * totalSchedule);
    ASSERT_LT(15, 0.95 * totalSchedule);
    s.type("CT");
    ASSERT_TRUE(screenShows(
        s, {{1, "This routine will allow you to force the program to accept a total"}, {15, "Total schedule ="}}));
    {
        const PaneImage& p = s.last();
        EXPECT_EQ(p.rowTrimmed(8), "total time for the job including all phases.");
        std::smatch m;
        std::string nominalRow = p.rowTrimmed(10);
        ASSERT_TRUE(
            std::regex_match(nominalRow, m, std::regex(R"(The nominal calculated schedule is +([0-9.]+) months\.)")))
            << nominalRow;
        EXPECT_EQ(figure(m[1]), totalSchedule);
        std::string minimumRow = p.rowTrimmed(11);
        ASSERT_TRUE(
            std::regex_match(minimumRow, m, std::regex(R"(The mininum allowed schedule is +([0-9.]+) months\.)")))
            << minimumRow;
        // Derived from the unrounded schedule: 0.75 x 17.38 + 0.05 is about 13.08. Starting from
        // the displayed 17.4 would miss the narrow tolerance.
        EXPECT_NEAR(figure(m[1]), 1.58 * devSchedule * 0.75 + 0.05, 0.006);
    }
    s.type(request);
    s.keys({"Enter"});
    ASSERT_TRUE(rowIs(s, 19, "ORGANIC Software Development Mode and the schedule has been FORCED"));
    ASSERT_TRUE(menuBarWith(s, "Constraints"));
    // Kept as a copy for the rest of the test: the printed report and the display after loading
    // the saved file are both compared with this picture.
    const PaneImage forced = s.last();
    {
        EXPECT_EQ(forced.rowTrimmed(1), "ZANTO MODEL PHASE DISTRIBUTION");
        EXPECT_EQ(forced.rowTrimmed(17), "Environmental Modifier =  0.748 with a LO schedule");
        PhaseScreen d = readPhaseScreen(forced, 2);
        // The search ends within 0.1 month of the request; the figure shown is rounded.
        EXPECT_NEAR(d.totalSchedule, 15, 0.15);
        // A forced schedule does not come from the organic formula, so the development schedule is
        // worked back from the total shown, about 15 / 1.58 = 9.5 months. The check above is the
        // one that ties that total to the request. The effort rises by the LO multiplier, which
        // also turns 0.692 into 0.748.
        expectPhaseFigures(d, kdsi, 1.08 * devEffort, d.totalSchedule / 1.58);
    }

    // Reports > Full report, named, confirmed with F2, into ZANTO.PRN.
    s.type("RF");
    ASSERT_TRUE(rowIs(s, 8, "Enter a name for this session"));
    EXPECT_EQ(s.last().rowTrimmed(1), "The session name will appear on the output and is used for identification");
    s.type("ROADTEST");
    s.keys({"Enter"});
    ASSERT_TRUE(rowIs(s, 18, "HIT 'F2' TO CONTINUE PRINTING OR 'ESCape'TO CANCEL PRINTING."));
    EXPECT_EQ(s.last().rowTrimmed(15), "BE SURE YOUR PRINTER IS TURNED ON WITH THE PAPER POSITIONED AT THE TOP OF");
    s.keys({"F2"});
    // The message and the menu bar together show that the command is over; the report file is read
    // only after both.
    ASSERT_TRUE(shows(s, 8, 14, "Please choose your next action from the menu"));
    ASSERT_TRUE(menuBarWith(s, "Reports"));
    {
        const std::string printed = readFile(s.folder() / "ZANTO.PRN");
        std::vector<std::string> lines;
        ASSERT_TRUE(splitCrLf(printed, lines)) << "every printed line ends with CR LF";
        // Must come before the substr below, which would throw on a text too short for the
        // subtraction.
        ASSERT_GE(printed.size(), 3u);
        EXPECT_EQ(printed.substr(printed.size() - 3), "\f\r\n") << "the report ends with a form feed";
        // One form feed separates the risk section from the factors and one ends the report; each
        // has to stand alone on its line.
        int formFeeds = 0;
        for (const std::string& line : lines) {
            EXPECT_LE(line.size(), 80u) << line;
            if (line.find('\f') != std::string::npos) {
                ++formFeeds;
                EXPECT_EQ(line, "\f");
            }
        }
        EXPECT_EQ(formFeeds, 2);
        ASSERT_GE(lines.size(), 20u);

        // The phase section, as on the screen.
        EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d\d-\d\d-\d{4}   \d\d:\d\d:\d\d)"))) << lines[0];
        EXPECT_EQ(lines[1], "ZANTO MODEL RESULTS FOR     ROADTEST");
        EXPECT_EQ(lines[2], forced.rowTrimmed(2));
        EXPECT_EQ(lines[3], "");
        for (int r = 4; r <= 14; ++r) EXPECT_EQ(rightTrimmed(lines[static_cast<std::size_t>(r)]), forced.rowTrimmed(r));
        // The printed line has one blank more after the equals sign than the screen: the cut at 20
        // starts with the blank behind the sign, and the literal already ends in one.
        EXPECT_EQ(lines[16], "Total Productivity = " + forced.rowTrimmed(16).substr(20));
        for (int r = 17; r <= 19; ++r) EXPECT_EQ(lines[static_cast<std::size_t>(r)], forced.rowTrimmed(r));

        // Then the activity section, the risk section, a form feed, the
        // factors and the module listing, in that order.
        int activity = indexOf(lines, "ZANTO MODEL ACTIVITY DISTRIBUTION FOR ROADTEST");
        EXPECT_GT(activity, 19);
        int risk = -1;
        // The phase section opens with the same words, so the search starts after the activity
        // heading. It compares only the beginning, since date and time follow the name. With
        // activity at -1 the condition i > 0 ends the loop at once and the ASSERT below reports
        // the failure.
        for (int i = activity + 1; i > 0 && i < static_cast<int>(lines.size()); ++i)
            if (lines[static_cast<std::size_t>(i)].rfind("ZANTO MODEL RESULTS FOR     ROADTEST", 0) == 0) {
                risk = i;
                break;
            }
        ASSERT_GT(risk, activity);
        EXPECT_TRUE(std::regex_match(
            lines[static_cast<std::size_t>(risk)],
            std::regex(R"(ZANTO MODEL RESULTS FOR     ROADTEST {13}\d\d-\d\d-\d{4}   \d\d:\d\d:\d\d)")))
            << lines[static_cast<std::size_t>(risk)];
        int deviation = indexOf(lines, "STANDARD DEVIATION =   0.670 KDSI", risk);
        EXPECT_GT(deviation, risk);
        int firstFeed = indexOf(lines, "\f", risk);
        EXPECT_GT(firstFeed, deviation);
        int factors = -1;
        for (int i = firstFeed + 1; i > 0 && i < static_cast<int>(lines.size()); ++i)
            if (lines[static_cast<std::size_t>(i)].rfind("Environmental Factors for ROADTEST", 0) == 0) {
                factors = i;
                break;
            }
        // The factors heading must follow the form feed directly. A heading that was not found
        // leaves -1 and stops the test here, before it is used as a base for the line numbers
        // below.
        ASSERT_EQ(factors, firstFeed + 1);
        EXPECT_EQ(lines[static_cast<std::size_t>(factors + 2)],
                  "Analyst Capability          HI   0.86  Product Reliability           NM   1.00");
        EXPECT_EQ(lines[static_cast<std::size_t>(factors + 3)],
                  "Programmer Capability       VH   0.70  Data Base Size                NM   1.00");
        EXPECT_EQ(lines[static_cast<std::size_t>(factors + 4)],
                  "Applications Experience     NM   1.00  Product Complexity            HI   1.15");
        EXPECT_EQ(lines[static_cast<std::size_t>(factors + 10)],
                  "Computer Turnaround Time    NM   1.00  Required Schedule             LO   1.08");
        EXPECT_EQ(lines[static_cast<std::size_t>(factors + 11)],
                  "Requirements Volatility     NM   1.00  Software Development Mode     OR   1.00");
        EXPECT_EQ(lines[static_cast<std::size_t>(factors + 12)], "The environmental modifier is   0.748");
        EXPECT_EQ(lines[static_cast<std::size_t>(factors + 13)], "Version 8.7.6 - 25 Oct 1989");
        int newCode = indexOf(lines, "INDEX #  NAME                  LE        MP        HE", factors);
        ASSERT_GT(newCode, factors);
        EXPECT_EQ(lines[static_cast<std::size_t>(newCode + 1)],
                  " 1       PARSER               900       1000      1100 ");
        EXPECT_EQ(lines[static_cast<std::size_t>(newCode + 2)],
                  " 2       LEXER                2000      3000      4000 ");
        EXPECT_EQ(lines[static_cast<std::size_t>(newCode + 3)], "");
        EXPECT_EQ(lines[static_cast<std::size_t>(newCode + 4)],
                  "INDEX #  NAME                 ADSI      DM        CM        IM");
        EXPECT_EQ(lines[static_cast<std::size_t>(newCode + 5)],
                  " 3       OLDLIB               10000     20        30        40 ");
        // The form feed is the sixth line after the first listing heading and the last of the
        // report, so no further module or text may follow.
        EXPECT_EQ(newCode + 7, static_cast<int>(lines.size()));
        EXPECT_EQ(lines.back(), "\f");
    }

    // Files > Save data file.
    s.type("FS");
    ASSERT_TRUE(rowIs(s, 8, "Please enter a filename (8 characters maximum with no extension)."));
    // The rest of the input bar is erased rather than written, which tmux
    // leaves out of a captured pane: only the prompt can be checked.
    ASSERT_TRUE(until(
        s, [](const PaneImage& p) { return p.text(15, 20, 2) == "? " && p.highlighted(15, 19, 2); },
        "the name entry with its prompt"));
    s.type("ROAD1");
    s.keys({"Enter"});
    ASSERT_TRUE(shows(s, 8, 14, "Please choose your next action from the menu"));
    ASSERT_TRUE(menuBarWith(s, "Files"));
    {
        const std::string saved = readFile(s.folder() / "ROAD1.RDF");
        std::vector<std::string> lines;
        ASSERT_TRUE(splitCrLf(saved, lines)) << "every line of the data file ends with CR LF";
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(saved.substr(saved.size() - 2), "\r\n");
        // This exact count makes all the fixed indexes below valid.
        ASSERT_EQ(lines.size(), 26u) << "23 head lines and one line per module";
        EXPECT_EQ(lines[0], "\"Version 8.7.6 - 25 Oct 1989\"");
        for (int i = 1; i <= 5; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)], "\" \"") << "comment " << i;
        std::vector<std::string> results = csvItems(lines[6]);
        ASSERT_EQ(results.size(), 9u) << lines[6];
        EXPECT_EQ(results[0], "\"ROADTEST\"");
        // Tighter than the 0.15 allowed on the screen, because this number is not rounded to one
        // decimal like the one in the pane.
        EXPECT_LT(std::fabs(figure(results[1]) - 15), 0.1) << "the schedule sum ended within 0.1 month of the request";
        EXPECT_NEAR(figure(results[2]), totalSchedule, 0.05) << "the nominal schedule is kept";
        EXPECT_NEAR(figure(results[6]), kdsi, 1e-5);
        EXPECT_EQ(results[8], "73");
        EXPECT_EQ(lines[7], "152,-1,0,0,0,0");
        // The 20 ratings follow in field order, five to a line: 3 is NM, 4 HI, 5 VH. Product
        // Complexity is field 13, the 4 in the third line; Required Schedule is field 19, the
        // first 2 in the fourth, which the forced schedule set to LO.
        EXPECT_EQ(lines[9], "4,5,3,3,3");
        EXPECT_EQ(lines[10], "3,3,3,3,3");
        EXPECT_EQ(lines[11], "3,3,4,3,3");
        EXPECT_EQ(lines[12], "3,3,1,2,2");
        // The multipliers come in the same order as the ratings, written without a zero before the
        // point. The 1.08 of the forced schedule is saved along with them.
        EXPECT_EQ(lines[13], ".86,.7,1,1,1");
        EXPECT_EQ(lines[15], "1,1,1.15,1,1");
        EXPECT_EQ(lines[16], "1,1,1,1.08,1");
        EXPECT_EQ(lines[17], "\"DEFAULT\"");
        EXPECT_EQ(lines[19], "3.4644,1.05,3.65,.38");
        EXPECT_EQ(lines[22], "3");
        EXPECT_EQ(lines[23], "1,\"PARSER          \",900,1000,1100,1000");
        EXPECT_EQ(lines[24], "1,\"LEXER           \",2000,3000,4000,3000");
        EXPECT_EQ(lines[25], "2,\"OLDLIB          \",10000,20,30,40");
    }

    // Files > Restart: the title screen, the work file gone.
    s.type("FR");
    ASSERT_TRUE(until(s, titleShown, "the title screen after Restart"));
    ASSERT_TRUE(menuBarWith(s, "Begin"));
    EXPECT_FALSE(std::filesystem::exists(s.folder() / "WORKLOC.CDE"));

    // Files > Load data file, picked from the listing.
    s.type("FL");
    ASSERT_TRUE(screenShows(s, {{19, "hitting the ENTER key when ready.  Hit the 'ESCape' key when ready to exit."},
                                {20, "Exiting without selecting a file name will cancel this operation."}}));
    ASSERT_TRUE(highlights(s, 5, "ROAD1    RDF"));
    s.keys({"Enter"});
    ASSERT_TRUE(menuBarWith(s, "Files"));
    EXPECT_EQ(s.last().rowTrimmed(1), "ZANTO MODEL PHASE DISTRIBUTION FOR ROADTEST");
    EXPECT_EQ(s.last().rowTrimmed(2), "");
    // With the session name in the title a blank row 2 is added, so everything else stands one row
    // lower than in the forced display. Equal rows show that the sizes, the rates and the forced
    // schedule all survived the save, the Restart and the load.
    for (int r = 2; r <= 20; ++r) EXPECT_EQ(s.last().rowTrimmed(r + 1), forced.rowTrimmed(r)) << "row " << r;
    EXPECT_TRUE(std::filesystem::exists(s.folder() / "WORKLOC.CDE"));
    EXPECT_FALSE(std::filesystem::exists(s.folder() / "TEMP.TXT"));

    // Quit.
    s.type("q");
    ASSERT_TRUE(highlights(s, 23, "Hit Return Key to Exit Zanto or Esc Key to Resume"));
    s.keys({"Enter"});
    ASSERT_TRUE(exitsWith(s, 0));
    EXPECT_EQ(s.terminalProblems(), "");
    // Waits for the exit line, so that the last check looks at the final pane, where nothing of
    // the model display may be left.
    EXPECT_TRUE(until(
        s, [](const PaneImage& p) { return p.contains("ZANTO EXITED 0"); }, "the exit line"));
    EXPECT_FALSE(s.last().contains("ZANTO MODEL"));
}

}  // namespace
