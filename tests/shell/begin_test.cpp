/*
 * Runs beginSession on scripted keys and checks the screen, the session state and the work file it
 * leaves. A Scenario is initialised before begin() is called on it, and the key list decides how
 * far the session gets: load question, factors screen, new modules, adapted modules, then the
 * estimate. Where a list stops early, the test looks at the screen reached by then.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario.h"
#include "shell/session_file.h"
#include "shell/begin.h"
#include "store/work_file.h"

using zanto::beginSession;
using zanto::CodeModule;
using zanto::Program;
using zanto::WorkFile;
using zanto::test::newModule;
using zanto::test::Scenario;

namespace {

bool begin(Scenario& s, const std::vector<std::string>& keys) {
    return s.call(keys, [](Program& p) { beginSession(p); });
}

// The 20 characters from row 1, column 1 are exactly the length of the expected text, so whatever
// follows on that row is ignored.
bool onFactorsScreen(Scenario& s) { return s.text(1, 1, 20) == "Environmental Factor"; }

// Reads through a WorkFile of its own, so the check covers what reached the file and not the
// program's state. Records count from 1.
CodeModule record(Scenario& s, long long n) {
    WorkFile file(s.folder.path() / "WORKLOC.CDE");
    file.open();
    CodeModule m = file.read(n);
    file.close();
    return m;
}

}  // namespace

TEST(Begin, OffersToLoadASavedFile) {
    Scenario s;
    s.initialise();
    begin(s, {});
    EXPECT_EQ(s.rowTrimmed(10), "Do you want to load a previously saved data file (Y/[N])");
    EXPECT_EQ(s.rowTrimmed(20), "Hitting 'RETURN' without entering anything, will default to the choice that");
    EXPECT_EQ(s.rowTrimmed(21), "is enclosed within the square brackets [].");
    // Blank rows next to the prompt and the hint catch text drawn one row off.
    for (int r : {1, 9, 11, 19, 22}) EXPECT_EQ(s.rowTrimmed(r), "") << "row " << r;
}

TEST(Begin, AnyAnswerButYStartsANewSession) {
    // RETURN stands for the bracketed default, N. A fresh Scenario per answer keeps one run from
    // affecting the next.
    for (const std::string answer : {"RETURN", "N", "n", "x", "SPACE", "F2", "ESC"}) {
        Scenario s;
        s.initialise();
        begin(s, {answer});
        EXPECT_TRUE(onFactorsScreen(s)) << answer;
    }
}

TEST(Begin, AbandonedLoadGoesOnAsANewSession) {
    for (const std::string answer : {"Y", "y"}) {
        Scenario s;
        s.initialise();
        // No session file in the folder: the picker says so and waits for a key.
        begin(s, {answer, "RETURN"});
        EXPECT_TRUE(onFactorsScreen(s)) << answer;
    }
}

TEST(Begin, LoadedFileGoesStraightToTheMenu) {
    Scenario saved;
    saved.initialise();
    saved.writeModules({newModule("MOD1", 900, 1000, 1100)});
    saved.state().sessionName = "TESTRUN";
    saved.call({"SAVED", "RETURN"}, [](Program& p) { zanto::saveSessionFile(p); });
    ASSERT_TRUE(saved.folder.exists("SAVED.RDF"));

    Scenario s;
    s.initialise();
    // The file moves to a second Scenario, so the name and module count checked below can come
    // from nowhere but the load.
    s.folder.write("SAVED.RDF", saved.folder.read("SAVED.RDF"));
    EXPECT_FALSE(begin(s, {"Y", "RETURN"}));
    EXPECT_EQ(s.state().sessionName, "TESTRUN");
    EXPECT_EQ(s.state().moduleCount, 1);
    EXPECT_EQ(s.rowTrimmed(1), "ZANTO MODEL PHASE DISTRIBUTION FOR TESTRUN");
}

TEST(Begin, EscapeOnTheFactorsScreenGoesOnToTheNewModules) {
    Scenario s;
    s.initialise();
    // Taken before any key, so the exact comparison shows that ESC leaves the factor as it was.
    const float rating = s.state().factorRating(1);
    begin(s, {"N", "SPACE", "ESC"});
    EXPECT_EQ(s.state().factorRating(1), rating);
    EXPECT_EQ(s.rowTrimmed(5), "You must input line of code estimates for the new code modules.");
}

TEST(Begin, AdaptedModulesFollowTheNewOnes) {
    Scenario s;
    s.initialise();
    // Modules of an earlier session are dropped: the new pass starts at record 1.
    s.writeModules(std::vector<CodeModule>(7, newModule("OLD", 1, 2, 3)));
    EXPECT_FALSE(begin(s, {"N", "ESC",                      // factors kept
                           "SPACE", "1000", "F2", "ESC",    // one new module
                           "SPACE", "500", "F2", "ESC"}));  // one adapted module
    // Appending to the seven old records would give 9, not 2.
    EXPECT_EQ(s.state().moduleCount, 2);
    CodeModule first = record(s, 1);
    EXPECT_EQ(first.kind, 1);
    EXPECT_EQ(first.value2, 1000);
    CodeModule second = record(s, 2);
    EXPECT_EQ(second.kind, 2);
    // An adapted module's 500 lands in value1, while the new module's 1000 went to value2.
    EXPECT_EQ(second.value1, 500);
    // Then the estimate and its phase distribution.
    EXPECT_EQ(s.rowTrimmed(1), "ZANTO MODEL PHASE DISTRIBUTION");
    EXPECT_GT(s.state().kdsiNominal, 0);
}

TEST(Begin, NoModulesInEitherPassEndsWithTheNoCodeNotice) {
    Scenario s;
    s.initialise();
    // The first ESC leaves the factors; each SPACE, ESC pair then passes one module screen without
    // an entry.
    EXPECT_FALSE(begin(s, {"N", "ESC", "SPACE", "ESC", "SPACE", "ESC"}));
    EXPECT_EQ(s.state().moduleCount, 0);
    EXPECT_EQ(s.text(8, 14, 53), "You have not entered any new or adapted code modules.");
}
