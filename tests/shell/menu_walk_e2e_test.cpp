// A short pass over the menus in the real binary under tmux at 80 x 25; the
// walk through every item runs on the virtual terminal in menu_walk_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e.h"

namespace {

using namespace zanto::e2e;

using MenuWalk = BinaryTest;

// The real binary: every menu opens on its items and Escape closes it.
TEST_F(MenuWalk, EveryMenuOpensInARealTerminal) {
    TmuxSession s;
    ASSERT_TRUE(s.error().empty()) << s.error();
    ASSERT_TRUE(s.waitFor([](const PaneImage& p) { return p.rowTrimmed(23) == kMenuTitles; })) << s.last().dump();
    const std::vector<std::pair<std::string, std::string>> menus = {
        {"Files", " Save data file, Load data file, Restart"},
        {"Reports", " Full report, Phase report, Maintenance report, CDRL page estimates"},
        {"Environment", " Edit factors, Load factors, Save factors, Get Coefficient file, Ada use"},
        {"Constraints", " Remove constraints, Total schedule, Manpower by phase, Schedule by phase"},
        {"Misc", " Sys Eng, DT&E, Inflation, Change Equations, Equations Saved"},
        {"Displays", " Phase, Risk, Activity, Maintenance, CDRL"},
        {"Sloc", " Both New & Adapted, New Code Only, Adapted Code Only, Edit Or Add"},
        {"Begin", " Hit Return Key To Start"},
        {"Quit", " Hit Return Key to Exit Zanto or Esc Key to Resume"},
    };
    for (const auto& [title, items] : menus) {
        s.type(title.substr(0, 1));
        EXPECT_TRUE(s.waitFor([&](const PaneImage& p) {
            return p.rowTrimmed(23) == items && !p.highlightedRun(23).empty();
        })) << title
            << ":\n"
            << s.last().dump();
        EXPECT_EQ(s.last().rowTrimmed(24), "");
        s.keys({"Escape"});
        EXPECT_TRUE(s.waitFor([](const PaneImage& p) {
            return p.rowTrimmed(23) == kMenuTitles && p.highlightedRun(23) == "Files";
        })) << title
            << ":\n"
            << s.last().dump();
    }
    // Two commands that need no keys, and the bar comes back under them.
    s.type("EA");
    EXPECT_TRUE(s.waitFor([](const PaneImage& p) {
        return p.text(8, 14, 54) == "Ada is implemented as another mode similar to Organic," &&
               p.highlightedRun(23) == "Environment";
    })) << s.last().dump();
    s.type("DC");
    EXPECT_TRUE(s.waitFor([](const PaneImage& p) {
        return p.rowTrimmed(2) == "CDRL INITIAL PAGE ESTIMATES FOR DOD-STD-2167A/2168" &&
               p.highlightedRun(23) == "Displays";
    })) << s.last().dump();
    EXPECT_FALSE(s.last().contains("not available"));
}

}  // namespace
