// Every item of every menu, run from the menu bar as a user would and left
// again: each must do its real work (never a placeholder notice) and hand the
// bar back. On the virtual terminal; menu_walk_e2e_test.cpp opens the menus
// in the real binary.
#include <gtest/gtest.h>

#include "shell/command_table.h"

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "text/clock.h"
#include "terminal/console.h"
#include "text/printer.h"
#include "terminal/virtual_terminal.h"
#include "scenario.h"
#include "shell/ZANTO.h"
#include "core/errors.h"
#include "app/program.h"

namespace {

using zanto::test::kMenuTitles;

// Keeps every screen the program shows, and the menu row at every key read.
class WatchingTerminal : public zanto::VirtualTerminal {
public:
    // Copies the screen before passing it on, so a screen that is soon replaced can still be
    // searched after the run. A later placeholder screen overwrites an earlier one, which is
    // enough because the test wants none.
    void present(zanto::Console& console) override {
        std::string screen;
        for (int r = 1; r <= zanto::Console::kRows; ++r) screen += console.rowText(r) + "\n";
        if (screen.find("not available") != std::string::npos) placeholder = screen;
        // The count of unread keys tells whose screen this is. With two keys for the command,
        // three are still pending until the item's letter is read, so screens of the session and
        // the menus before it are left out.
        if (pending() <= recordWhenPendingAtMost) recorded.push_back(screen);
        // Kept until the next key is read, to tell what the user was looking at when pressing it.
        lastRow23 = console.rowText(23);
        VirtualTerminal::present(console);
    }
    std::string readRawKey() override {
        // Must come before the base call, which takes the key and so changes the pending count.
        if (pending() > 0) row23AtKey.push_back(lastRow23);  // else the script ends here
        return VirtualTerminal::readRawKey();
    }

    // Set before the run. At 0 it records just the screens shown after the last key was read.
    std::size_t recordWhenPendingAtMost = 0;
    std::vector<std::string> recorded;
    // One entry for each key taken, in order, so the command's keys are the last ones.
    std::vector<std::string> row23AtKey;
    std::string placeholder;

private:
    std::string lastRow23;
};

// Raw keys that a list of key names and texts stands for.
std::size_t rawKeyCount(const std::vector<std::string>& keys) {
    std::size_t n = 0;
    // A known name such as RETURN is one key; anything else is typed letter by letter. {"WALK",
    // "RETURN"} gives 4 + 1 = 5, in the same unit as pending().
    for (const std::string& k : keys) n += zanto::VirtualTerminal::keyByName(k).empty() ? k.size() : 1;
    return n;
}

// The order of the members matters: they are built from top to bottom, and the program takes the
// folder, terminal, printer and clock that stand above it.
struct WalkedProgram {
    zanto::test::TempFolder folder;
    WatchingTerminal terminal;
    zanto::MemoryPrinterSink printerSink;
    zanto::Printer printer{printerSink};
    // A fixed time keeps the screens and reports the same in every run.
    zanto::FixedClock clock{2026, 12, 22, 14, 5, 9};
    zanto::Program program{terminal, printer, clock, folder.path()};
    bool exited = false;
    // Not a status that Quit gives, so it cannot pass for a normal exit with 0.
    int exitStatus = -1;

    // Returns in two ways: the keys ran out and the program is still waiting, or it asked to exit
    // and its status is kept. Other exceptions pass through and fail the test.
    void run(const std::vector<std::string>& keys) {
        terminal.push(keys);
        try {
            zanto::startProgram(program);
        } catch (const zanto::ScriptEnded&) {
        } catch (const zanto::ProgramExit& e) {
            exited = true;
            exitStatus = e.status;
        }
    }
    bool titleHighlighted(const std::string& title) const {
        // The blank in front keeps the search to the start of a title. It is found at index 6 for
        // Reports, and adding 2 gives the letter's column counted from 1, which is 8.
        std::size_t at = kMenuTitles.find(" " + title);
        if (at == std::string::npos) return false;
        int column = static_cast<int>(at) + 2;
        for (int c = column; c < column + static_cast<int>(title.size()); ++c)
            if (program.console.cell(23, c).fg != 0 || program.console.cell(23, c).bg != 15) return false;
        // The blank before the title must not be highlighted, or a bar that starts too early would
        // pass.
        return program.console.cell(23, column - 1).bg == 0;
    }
};

struct MenuItem {
    // GoogleTest finds this through the argument's type and uses it to name the item in failure
    // messages.
    friend void PrintTo(const MenuItem& item, std::ostream* out) { *out << item.menu << " > " << item.item; }

    std::string menu;
    // Spelled exactly as the menu shows it, with its comma, because the coverage test compares the
    // whole text.
    std::string item;
    std::vector<std::string> setup;  // keys run first, from the menu bar
    // Must be exact. A key too many would be read by the menu bar, and a key too few would leave
    // the command waiting; the test fails either way.
    std::vector<std::string> leave;  // keys the command needs, up to its end
    std::vector<std::string> shown;  // texts the command must show on the way
    // When empty, the printer must receive nothing at all.
    std::string printed;             // a text the printer must receive
    std::string file;                // a file the command must write
    std::string backOn;              // the title highlighted afterwards
};

// A session with one module of 1000 instructions, so that every display has an
// estimate to show: Sloc > New Code Only.
const std::vector<std::string> kSession = {"S", "N", "1000", "F2", "ESC"};

const char* const kPhase = "ZANTO MODEL PHASE DISTRIBUTION";
const char* const kNextAction = "Please choose your next action from the menu";
const char* const kNameEntry = "Please enter a filename (8 characters maximum with no extension).";
// The "1 module" comes from kSession, which enters one; a different session would change this
// text.
const char* const kNewList = "This starts a new module list; the 1 module of this session will be removed.";

// Kept in menu order, since the coverage test compares order as well as content. Load items first
// save a WALK file in their setup, because each walk has a fresh folder. The Sloc items that begin
// a new list start with Y to accept the loss of the session's module. Restart goes back to Begin
// instead of its own menu, and Quit goes back to none.
const std::vector<MenuItem> kItems = {
    {"Files", "Save data file,", {}, {"WALK", "RETURN"}, {kNameEntry, kNextAction}, "", "WALK.RDF", "Files"},
    {"Files", "Load data file,", {"F", "S", "WALK", "RETURN"}, {"RETURN"}, {"WALK     RDF", kPhase}, "", "", "Files"},
    {"Files", "Restart", {}, {}, {" Z   A   N   T   O "}, "", "", "Begin"},

    {"Reports",
     "Full report,",
     {},
     {"RETURN", "F2"},
     {"Enter a name for this session", "BE SURE YOUR PRINTER IS TURNED ON", kNextAction},
     "ZANTO MODEL ACTIVITY DISTRIBUTION FOR",
     "",
     "Reports"},
    {"Reports",
     "Phase report,",
     {},
     {"RETURN", "F2"},
     {"BE SURE YOUR PRINTER IS TURNED ON", kNextAction},
     "Environmental Factors for",
     "",
     "Reports"},
    {"Reports",
     "Maintenance report,",
     {},
     {"RETURN", "F2"},
     {"BE SURE YOUR PRINTER IS TURNED ON", kNextAction},
     "ZANTO MODEL MAINTENANCE COSTS FOR",
     "",
     "Reports"},
    {"Reports",
     "CDRL page estimates",
     {},
     {"RETURN", "F2"},
     {"BE SURE YOUR PRINTER IS TURNED ON", kNextAction},
     "CDRL INITIAL PAGE ESTIMATES FOR DOD-STD-2167A/2168",
     "",
     "Reports"},

    {"Environment", "Edit factors,", {}, {"ESC"}, {"Environmental Factor    Rating", kPhase}, "", "", "Environment"},
    {"Environment",
     "Load factors,",
     {"E", "S", "WALK", "RETURN"},
     {"RETURN", "ESC"},
     {"WALK     RFF", "Environmental Factor    Rating", kNextAction},
     "",
     "",
     "Environment"},
    {"Environment", "Save factors,", {}, {"WALK", "RETURN"}, {kNameEntry, kPhase}, "", "WALK.RFF", "Environment"},
    {"Environment",
     "Get Coefficient file,",
     {"M", "E", "WALK", "RETURN"},
     {"RETURN"},
     {"WALK     RCF", kPhase},
     "",
     "",
     "Environment"},
    {"Environment",
     "Ada use",
     {},
     {},
     {"Ada is implemented as another mode similar to Organic,"},
     "",
     "",
     "Environment"},

    {"Constraints", "Remove constraints,", {}, {}, {kPhase}, "", "", "Constraints"},
    {"Constraints",
     "Total schedule,",
     {},
     {"RETURN"},
     {"The nominal calculated schedule is", kPhase},
     "",
     "",
     "Constraints"},
    {"Constraints",
     "Manpower by phase,",
     {},
     {"ESC"},
     {"personnel during each phase of the development effort.", kPhase},
     "",
     "",
     "Constraints"},
    {"Constraints",
     "Schedule by phase",
     {},
     {"ESC"},
     {"your choosing for each phase of the project.", kPhase},
     "",
     "",
     "Constraints"},

    {"Misc", "Sys Eng,", {}, {"ESC"}, {"effort in the System Engineering Phase.", kPhase}, "", "", "Misc"},
    {"Misc",
     "DT&E,",
     {},
     {"ESC"},
     {"You may change the effort and schedule for accomplishing DT&E", kPhase},
     "",
     "",
     "Misc"},
    {"Misc", "Inflation,", {}, {"ESC"}, {"INFLATION  FACTORS", kNextAction}, "", "", "Misc"},
    {"Misc",
     "Change Equations,",
     {},
     {"ESC"},
     {"Change the coefficients used in the effort and schedule", kNextAction},
     "",
     "",
     "Misc"},
    {"Misc", "Equations Saved", {}, {"WALK", "RETURN"}, {kNameEntry, kNextAction}, "", "WALK.RCF", "Misc"},

    {"Displays", "Phase,", {}, {}, {kPhase}, "", "", "Displays"},
    {"Displays", "Risk,", {}, {}, {"STANDARD DEVIATION =   0.000 KDSI"}, "", "", "Displays"},
    {"Displays", "Activity,", {}, {}, {"ZANTO MODEL ACTIVITY DISTRIBUTION FOR"}, "", "", "Displays"},
    {"Displays", "Maintenance,", {}, {"ESC"}, {"TOTAL COST", kNextAction}, "", "", "Displays"},
    {"Displays", "CDRL", {}, {}, {"SSDD, SRS, STD, AND STR PAGES = 18  ea."}, "", "", "Displays"},

    {"Sloc",
     "Both New & Adapted,",
     {},
     {"Y", "2000", "F2", "ESC", "5000", "DOWN", "20", "F2", "ESC"},
     {kNewList, "Low Estimate =", "Total DSI in module =", kPhase},
     "",
     "",
     "Sloc"},
    {"Sloc", "New Code Only,", {}, {"Y", "2000", "F2", "ESC"}, {kNewList, "Low Estimate =", kPhase}, "", "", "Sloc"},
    {"Sloc",
     "Adapted Code Only,",
     {},
     {"Y", "5000", "DOWN", "20", "F2", "ESC"},
     {kNewList, "Total DSI in module =", kPhase},
     "",
     "",
     "Sloc"},
    {"Sloc",
     "Edit Or Add",
     {},
     {"N", "ESC"},
     {"Choose your desired action with the appropriate function key.", kPhase},
     "",
     "",
     "Sloc"},

    {"Begin",
     "Hit Return Key To Start",
     {},
     {"N", "ESC", "SPACE", "1000", "F2", "ESC", "SPACE", "ESC"},
     {"Do you want to load a previously saved data file", "Environmental Factor    Rating", kPhase},
     "",
     "",
     "Begin"},

    {"Quit", "Hit Return Key to Exit Zanto or Esc Key to Resume", {}, {}, {}, "", "", ""},
};

// Builds the list from the program's own menu table, so an item added, renamed or moved there
// fails here until kItems follows.
TEST(MenuWalk, TheWalkCoversEveryItemOfEveryMenu) {
    std::vector<std::string> expected;
    // Stops the test here if the count is off.
    ASSERT_EQ(zanto::menuCount(), 9);
    for (int m = 1; m <= zanto::menuCount(); ++m) {
        const int count = zanto::itemCount(m);
        for (int i = 1; i <= count; ++i) {
            const std::string item = zanto::itemText(m, i);
            expected.push_back(zanto::menuTitleText(m) + " > " + item);
            // The walk picks items by their first letter, so it must be unique.
            for (int j = 1; j < i; ++j) EXPECT_NE(zanto::itemText(m, j)[0], item[0]) << item;
        }
    }
    std::vector<std::string> walked;
    for (const MenuItem& item : kItems) walked.push_back(item.menu + " > " + item.item);
    EXPECT_EQ(walked, expected);
}

// Holds nothing: each test builds its own WalkedProgram, so no item sees the files or the session
// of another.
class MenuWalk : public testing::TestWithParam<MenuItem> {};

TEST_P(MenuWalk, RunsItsCommandAndHandsTheMenuBack) {
    const MenuItem& item = GetParam();
    WalkedProgram w;
    // The order is the session, the item's setup, the menu's letter, the item's letter and then
    // the command's own keys. The setup must end with the menu bar ready for a letter.
    std::vector<std::string> keys = kSession;
    keys.insert(keys.end(), item.setup.begin(), item.setup.end());
    keys.push_back(item.menu.substr(0, 1));
    keys.push_back(item.item.substr(0, 1));
    keys.insert(keys.end(), item.leave.begin(), item.leave.end());
    // Counts raw keys, not list entries, and must be set before the run because screens are
    // recorded as they appear.
    w.terminal.recordWhenPendingAtMost = rawKeyCount(item.leave);
    w.run(keys);

    EXPECT_EQ(w.terminal.placeholder, "") << "a placeholder notice";
    EXPECT_EQ(w.terminal.pending(), 0u);
    // Any recorded screen will do, so a text may have been replaced by the end, but it must fit in
    // one row.
    auto wasShown = [&](const std::string& text) {
        for (const std::string& screen : w.terminal.recorded)
            if (screen.find(text) != std::string::npos) return true;
        return false;
    };
    for (const std::string& text : item.shown) EXPECT_TRUE(wasShown(text)) << "never showed '" << text << "'";
    if (!item.printed.empty()) {
        EXPECT_NE(w.printerSink.text.find(item.printed), std::string::npos) << w.printerSink.text;
    } else {
        EXPECT_EQ(w.printerSink.text, "");
    }
    if (!item.file.empty()) {
        EXPECT_TRUE(w.folder.exists(item.file)) << item.file;
    }
    // The command itself took every key it was given, none went to the menu bar.
    const std::vector<std::string>& rows = w.terminal.row23AtKey;
    // Guards the subtraction below: the sizes are unsigned, and a shorter list would wrap round to
    // a huge start index.
    ASSERT_GE(rows.size(), rawKeyCount(item.leave));
    // Looks at the row shown for each of the last keys. With five raw keys to leave and twenty
    // read, these are entries 15 to 19; a command without keys has none to check.
    for (std::size_t k = rows.size() - rawKeyCount(item.leave); k < rows.size(); ++k)
        EXPECT_NE(rows[k].substr(0, kMenuTitles.size()), kMenuTitles) << "key " << k << " was read by the menu bar";

    // The bar is gone after Quit, so the checks on it are skipped.
    if (item.menu == "Quit") {
        EXPECT_TRUE(w.exited);
        EXPECT_EQ(w.exitStatus, 0);
        return;
    }
    ASSERT_FALSE(w.exited) << "the program ended";
    // Only the front of the row is compared, because rowText gives the row with the blanks after
    // the titles.
    EXPECT_EQ(w.program.console.rowText(23).substr(0, kMenuTitles.size()), kMenuTitles);
    EXPECT_TRUE(w.titleHighlighted(item.backOn)) << w.program.console.rowText(23);
    if (item.item == "Restart") {
        // Restart also removes the session's work file.
        EXPECT_FALSE(w.folder.exists("WORKLOC.CDE"));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryItem, MenuWalk, testing::ValuesIn(kItems),
                         [](const testing::TestParamInfo<MenuItem>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // names must differ. "DT&E," in Misc becomes Misc_DTE, and the menu
                             // in front keeps items of different menus apart.
                             std::string name = info.param.menu + "_";
                             for (char c : info.param.item)
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

}  // namespace
