/*
 * Drives the code module forms and the list editor with scripted keys, then checks the screen, the
 * module count in the state and the records in the work file. runRequest enters one sizing pass
 * directly, while Scenario::run goes through the menus of the whole program. A key list closed by
 * ESC lets the pass return; one that stops earlier leaves the screen as it stood, for the layout
 * checks. The record helpers open the work file anew, so they see what was stored and not what is
 * displayed.
 */
#include <gtest/gtest.h>

#include "scenario.h"
#include "screens/CODE.h"
#include "screens/form.h"
#include "store/file_layouts.h"
#include "store/work_file.h"

using zanto::CodeModule;
using zanto::CodeScreenValues;
using zanto::Program;
using zanto::WorkFile;
using zanto::test::adaptedModule;
using zanto::test::newModule;
using zanto::test::Scenario;

namespace {

// Runs one sizing pass as the Sloc items call it (1 new modules, 2 adapted
// modules, 3 the list editor; "QUICK" without the instruction page); false
// when the keys ran out before it returned.
bool runRequest(Scenario& s, int request, float count, const std::string& word, const std::vector<std::string>& keys,
                CodeScreenValues& values) {
    const zanto::CodeEntry entry = request == 1   ? zanto::CodeEntry::NewModules
                                   : request == 2 ? zanto::CodeEntry::AdaptedModules
                                                  : zanto::CodeEntry::ListEditor;
    const zanto::Instructions instructions = word == "QUICK" ? zanto::Instructions::Skip : zanto::Instructions::Show;
    return s.call(keys, [&](Program& p) {
        // Set before the call, because the pass takes its record numbers from the count. The tests
        // read the new count from the same state afterwards.
        p.state.moduleCount = count;
        zanto::enterCodeModules(p, entry, p.state.moduleCount, instructions, values);
    });
}

// For tests that do not look at the current field.
bool runRequest(Scenario& s, int request, float count, const std::string& word, const std::vector<std::string>& keys) {
    CodeScreenValues values;
    return runRequest(s, request, count, word, keys, values);
}

// Names are stored in 16 cells filled up with blanks. The argument must not be longer: 16 - size()
// would wrap round to a huge count and the string constructor would throw.
std::string padded(const std::string& name) { return name + std::string(16 - name.size(), ' '); }

CodeModule recordOf(Scenario& s, long long n) {
    // Closes the program's own work file first, so that the record is read from disk through a
    // second WorkFile. Record numbers start at 1.
    s.p().workFile.close();
    WorkFile file(s.folder.path() / "WORKLOC.CDE");
    return file.read(n);
}

// Counts what the file holds, which can be more than moduleCount, since records past the count may
// stay in the file.
long long recordsInFile(Scenario& s) {
    s.p().workFile.close();
    WorkFile file(s.folder.path() / "WORKLOC.CDE");
    return file.recordsInFile();
}

// Kind is 0 for a deleted module, 1 for a new one and 2 for an adapted one. The four values are
// low, most probable, high and expected size for a new module; for an adapted one they are total
// DSI and the percentages of design, code and retest. The float comparison allows for rounding in
// the division by 6.
void expectRecord(Scenario& s, long long n, const CodeModule& want) {
    CodeModule got = recordOf(s, n);
    EXPECT_EQ(got.kind, want.kind) << "record " << n;
    EXPECT_EQ(got.name, padded(want.name)) << "record " << n;
    EXPECT_FLOAT_EQ(got.value1, want.value1) << "record " << n;
    EXPECT_FLOAT_EQ(got.value2, want.value2) << "record " << n;
    EXPECT_FLOAT_EQ(got.value3, want.value3) << "record " << n;
    EXPECT_FLOAT_EQ(got.value4, want.value4) << "record " << n;
}

}  // namespace

TEST(CodeModules, NewModuleStoredWithDefaultRules) {
    struct Case {
        std::vector<std::string> keys;
        float low, mostProbable, high, expected;
    };
    // The expected size is (low + 4 x most probable + high) / 6, and typing starts on most
    // probable. A blank high takes the most probable value; a blank low does so only when high is
    // blank too. So 1000 with a high of 2000 gives (0 + 4000 + 2000) / 6 = 1000.
    const std::vector<Case> cases = {
        {{"1000", "F2"}, 1000, 1000, 1000, 1000},                                // only most probable
        {{"1000", "DOWN", "2000", "F2"}, 0, 1000, 2000, 1000},                   // low blank stays 0
        {{"UP", "500", "DOWN", "1000", "F2"}, 500, 1000, 1000, 5500.0f / 6.0f},  // high blank
        {{"12.6", "F2"}, 13, 13, 13, 13},                                        // the picture rounds
        {{"-40", "F2"}, 40, 40, 40, 40},                                         // absolute value
        {{"12345678", "F2"}, 1234567, 1234567, 1234567, 1234567},                // cut to seven cells
        {{"UP", "300", "UP", "END", "900", "UP", "400", "F2"}, 300, 400, 900, (1600.0f + 1200.0f) / 6.0f},
        {{"5000", "DOWN", "1000", "UP", "UP", "9000", "F2"}, 9000, 5000, 1000, 5000},  // low above high, as typed
    };
    for (const auto& c : cases) {
        Scenario s;
        s.initialise();
        std::vector<std::string> keys = c.keys;
        // F2 stores the module and opens the form for the next one, so ESC is needed to end the
        // pass. The empty second form adds no record.
        keys.push_back("ESC");
        EXPECT_TRUE(runRequest(s, 1, 0, "QUICK", keys));
        EXPECT_EQ(s.state().moduleCount, 1);
        // A module without a typed name is named after its record number, with two blanks before
        // the digit.
        expectRecord(s, 1, CodeModule{1, "Module  1", c.low, c.mostProbable, c.high, c.expected});
        EXPECT_EQ(recordsInFile(s), 1);
    }
}

TEST(CodeModules, NewScreenLayoutHighlightAndTyping) {
    Scenario s;
    s.initialise();
    // Neither F2 nor ESC follows, so the pass is still waiting with the value in its field and the
    // screen can be read.
    EXPECT_FALSE(runRequest(s, 1, 0, "QUICK", {"12.6"}));
    EXPECT_EQ(s.rowTrimmed(1), "For each module enter the requested information.  Use the cursor control");
    EXPECT_EQ(s.rowTrimmed(6), "the program.  Help is available by hitting the 'F1' key.");
    EXPECT_EQ(s.row(23).substr(0, 78),
              " F1 - HELP                   F2 - ENTER DATA                ESC - EXIT SCREEN ");
    EXPECT_TRUE(s.reverse(23, 1, 78));
    EXPECT_EQ(s.rowTrimmed(11), std::string(19, ' ') + "Module Number =      1");
    EXPECT_EQ(s.text(12, 22, 13), "Module Name =");
    EXPECT_EQ(s.text(13, 21, 14), "Low Estimate =");
    EXPECT_EQ(s.text(15, 20, 15), "High Estimate =");
    // The typed value shows through its picture inside the highlight bar.
    EXPECT_EQ(s.text(14, 20, 28),
              "Most Probable =    "
              " "
              "     13"
              " ");
    EXPECT_TRUE(s.reverse(14, 39, 9));
    EXPECT_FALSE(s.reverse(14, 38, 1));
    EXPECT_FALSE(s.reverse(14, 48, 1));

    // Moving on prints the old bar back white on black with what it showed.
    Scenario t;
    t.initialise();
    CodeScreenValues values;
    // DOWN leads from most probable, field 27 in row 14, to the high estimate, field 28 in row 15.
    runRequest(t, 1, 0, "QUICK", {"12.6", "DOWN"}, values);
    EXPECT_EQ(t.text(14, 39, 9), "      13 ");
    for (int c = 39; c <= 47; ++c) {
        EXPECT_EQ(t.fg(14, c), 15);
        EXPECT_EQ(t.bg(14, c), 0);
    }
    EXPECT_TRUE(t.reverse(15, 39, 9));
    EXPECT_EQ(values.currentField, 28);
}

TEST(CodeModules, FieldMovementWrapsAndIgnoresSideKeys) {
    struct Case {
        float request;
        std::vector<std::string> keys;
        float field;
    };
    // New modules use fields 25 (name) to 28 (high estimate) and start at 27; adapted ones use 29
    // (name) to 33 (retest) and start at 30. PGUP and PGDN step like UP and DOWN, and RETURN steps
    // down. Three steps up from 27 pass 26 and 25 and wrap to 28.
    const std::vector<Case> cases = {
        {1, {}, 27},
        {1, {"UP"}, 26},
        {1, {"PGUP", "UP", "UP"}, 28},
        {1, {"DOWN"}, 28},
        {1, {"RETURN", "PGDN"}, 25},
        {1, {"HOME"}, 25},
        {1, {"HOME", "END"}, 28},
        {1, {"LEFT", "RIGHT", "TAB", "SHIFT TAB"}, 27},
        {2, {}, 30},
        {2, {"UP", "UP"}, 33},
        {2, {"END", "DOWN"}, 29},
        {2, {"HOME", "PGUP"}, 33},
    };
    for (const auto& c : cases) {
        Scenario s;
        s.initialise();
        CodeScreenValues values;
        runRequest(s, c.request, 0, "QUICK", c.keys, values);
        EXPECT_EQ(values.currentField, c.field);
        // Row and width come from fieldPlace because the bar follows the field: seven cells for a
        // size make nine highlighted columns.
        int row = zanto::fieldPlace(c.field).row;
        int width = zanto::fieldPlace(c.field).width;
        EXPECT_TRUE(s.reverse(row, 39, width + 2));
        // The fields lie in rows 12 to 16, so this checks that the bar left behind by each move is
        // gone.
        for (int r = 12; r <= 16; ++r) {
            if (r != row) {
                EXPECT_FALSE(s.reverse(r, 39, 1)) << r;
            }
        }
    }
}

TEST(CodeModules, AdaptedModuleTypingRules) {
    Scenario s;
    s.initialise();
    // 2 alone is a positive number, which a name field clears; 101 passes the
    // design limit of 100 and empties that field.
    std::vector<std::string> keys = {"UP", "2ND", "DOWN", "10000", "DOWN", "101"};
    runRequest(s, 2, 0, "QUICK", keys);
    EXPECT_EQ(s.text(12, 40, 16), padded("ND"));
    EXPECT_EQ(s.text(14, 40, 3), "  0");
    EXPECT_EQ(s.text(13, 14, 21), "Total DSI in module =");
    EXPECT_EQ(s.text(16, 16, 19), "% of retest req'd =");

    Scenario t;
    t.initialise();
    // Continues the keys whose screen was checked above. The second module gets a name only and is
    // still stored, with zeros: an adapted module has no required size, unlike the most probable
    // value of a new one. Its name is cut to 16 characters.
    keys.insert(keys.end(), {"DOWN", "30", "DOWN", "4000", "F2", "UP", "A very long module name", "F2", "ESC"});
    EXPECT_TRUE(runRequest(t, 2, 0, "QUICK", keys));
    // The fourth digit of 4000 is cut before the limit of 500 is tested.
    expectRecord(t, 1, CodeModule{2, "ND", 10000, 0, 30, 400});
    expectRecord(t, 2, CodeModule{2, "A very long modu", 0, 0, 0, 0});
    EXPECT_EQ(t.state().moduleCount, 2);
}

TEST(CodeModules, MissingMostProbableRefusesStore) {
    // Three ways to a most probable value of zero: nothing typed, a 0, and -.1, which becomes 0
    // once its sign is dropped and it is rounded.
    for (const auto& typed : std::vector<std::string>{"", "0", "-.1"}) {
        Scenario s;
        s.initialise();
        std::vector<std::string> keys = {"UP", "500"};
        // Goes in front of UP because typing starts on most probable; UP then leads to the low
        // estimate.
        if (!typed.empty()) keys.insert(keys.begin(), typed);
        keys.push_back("F2");
        CodeScreenValues values;
        runRequest(s, 1, 0, "QUICK", keys, values);
        // F2 is refused with one beep, and the bar goes back from the low estimate to most
        // probable.
        EXPECT_EQ(s.p().console.beepCount(), 1) << typed;
        EXPECT_EQ(values.currentField, 27) << typed;
        EXPECT_TRUE(s.reverse(14, 39, 9)) << typed;
        EXPECT_FALSE(s.reverse(13, 39, 1)) << typed;
        EXPECT_EQ(s.text(13, 40, 7), "    500") << typed;  // entries stay on the screen
        EXPECT_EQ(recordsInFile(s), 0) << typed;
    }
    Scenario s;
    s.initialise();
    // The refusal does not hold the user in the form: ESC still ends the pass, with no module
    // counted.
    EXPECT_TRUE(runRequest(s, 1, 0, "QUICK", {"F2", "ESC"}));
    EXPECT_EQ(s.state().moduleCount, 0);
}

TEST(CodeModules, InstructionPagesUnlessQuick) {
    Scenario s;
    s.initialise();
    // With no keys at all the pass stops on the instruction page, so its text can be checked.
    runRequest(s, 1, 0, "", {});
    EXPECT_EQ(s.rowTrimmed(5), "You must input line of code estimates for the new code modules.");
    EXPECT_EQ(s.rowTrimmed(17), "that module.  You may enter any number of new code modules.");
    EXPECT_EQ(s.text(20, 1, 24), "Hit any key to continue.");
    EXPECT_TRUE(s.reverse(20, 1, 24));

    Scenario t;
    t.initialise();
    runRequest(t, 2, 0, "", {});
    EXPECT_EQ(t.rowTrimmed(1), "For each adapted code module you will be asked to enter a name");
    EXPECT_EQ(t.row(17).substr(0, 67), "     into the overall product and to test the resulting product as ");
    EXPECT_EQ(t.rowTrimmed(19), "     for the original software module. (0 - no limit)");
    EXPECT_TRUE(t.reverse(21, 1, 24));

    Scenario u;
    u.initialise();
    runRequest(u, 2, 0, "", {"X"});  // the key after the page is not typed
    EXPECT_EQ(u.rowTrimmed(1), "For each module enter the requested information.  Use the cursor keys to");
    EXPECT_EQ(u.text(13, 40, 7), "       ");
}

TEST(CodeModules, NewModulesEmptyTheFileAdaptedModulesKeepIt) {
    Scenario s;
    s.initialise();
    s.writeModules({newModule("A", 1, 2, 3), newModule("B", 1, 2, 3), newModule("C", 1, 2, 3)});
    // Entering new modules starts the file again, so the one stored module replaces all three.
    EXPECT_TRUE(runRequest(s, 1, 0, "QUICK", {"7", "F2", "ESC"}));
    EXPECT_EQ(recordsInFile(s), 1);

    Scenario t;
    t.initialise();
    t.writeModules({newModule("A", 1, 2, 3), newModule("B", 1, 2, 3), newModule("C", 1, 2, 3)});
    // A count of 2 makes record 2 the first one written: B is replaced, A and C stay, and the
    // count is still 2. The list editor differs here; with a count of 2 it adds record 3.
    EXPECT_TRUE(runRequest(t, 2, 2, "QUICK", {"7", "F2", "ESC"}));
    EXPECT_EQ(t.state().moduleCount, 2);
    expectRecord(t, 1, newModule("A", 1, 2, 3));
    expectRecord(t, 2, adaptedModule("Module  2", 7, 0, 0, 0));
    expectRecord(t, 3, newModule("C", 1, 2, 3));
}

TEST(CodeModules, HelpRedrawsTheEntryScreenKeepingTheField) {
    Scenario s;
    s.initialise();
    // The help page waits for a key; LEFT means nothing on the entry screen.
    CodeScreenValues values;
    runRequest(s, 1, 0, "QUICK", {"UP", "500", "F1", "LEFT"}, values);
    // Field 26 and not the starting field 27, so the place on the form is kept although the typed
    // 500 is gone.
    EXPECT_EQ(values.currentField, 26);
    EXPECT_TRUE(s.reverse(13, 39, 9));
    EXPECT_EQ(s.text(13, 40, 7), "       ");  // entries not stored are lost
    EXPECT_EQ(s.rowTrimmed(11), std::string(19, ' ') + "Module Number =      1");
}

TEST(CodeModules, SlocBothCountsThroughTheProgram) {
    Scenario s;
    // B asks for the new modules first. The first ESC ends them and opens the adapted form, where
    // the second ESC ends the entry; three new modules and one adapted make four.
    s.run({"S", "B", "1000", "F2", "2000", "F2", "3000", "F2", "ESC", "10000", "F2", "ESC"});
    EXPECT_EQ(s.state().moduleCount, 4);
    expectRecord(s, 3, newModule("Module  3", 3000, 3000, 3000));
    // The adapted modules went on from record 4.
    expectRecord(s, 4, adaptedModule("Module  4", 10000, 0, 0, 0));
    EXPECT_EQ(recordsInFile(s), 4);

    Scenario t;
    t.run({"S", "N", "1000", "F2", "2000", "F2", "3000", "F2", "ESC"});
    EXPECT_EQ(t.state().moduleCount, 3);
}

TEST(CodeModules, SlocAdaptedOnlyLeavesLaterRecordsBeyondTheCount) {
    Scenario s;
    s.writeModules({newModule("A", 1, 2, 3), newModule("B", 1, 2, 3), newModule("C", 1, 2, 3), newModule("D", 1, 2, 3),
                    newModule("E", 1, 2, 3)});
    s.run({"S", "A", "100", "F2", "200", "F2", "ESC"});
    EXPECT_EQ(s.state().moduleCount, 2);
    expectRecord(s, 1, adaptedModule("Module  1", 100, 0, 0, 0));
    expectRecord(s, 2, adaptedModule("Module  2", 200, 0, 0, 0));
    // Records 3 to 5 still look like live modules, so code that reads the file has to stop at
    // moduleCount and not at the end of the file.
    for (long long n = 3; n <= 5; ++n) EXPECT_EQ(recordOf(s, n).kind, 1) << n;
}

TEST(CodeModules, ListEditorShowsRecordForEditing) {
    Scenario s;
    s.initialise();
    s.writeModules({newModule("ALPHA", 100, 200, 300), adaptedModule("BETA", 10000, 20, 30, 40)});
    // N declines the print-out, F3 asks for an index number, and 1 with RETURN opens that record.
    runRequest(s, 3, 2, "", {"N", "F3", "1", "RETURN"});
    EXPECT_EQ(s.rowTrimmed(1), "Choose your desired action with the appropriate function key. The 'F3'");
    EXPECT_EQ(s.rowTrimmed(7), "data, but if you were adding the module it will be deleted.");
    EXPECT_EQ(s.rowTrimmed(8), "         Enter Desired Index Number 1");
    EXPECT_EQ(s.row(23).substr(0, 78),
              " F1 - HELP        F2 - ENTER DATA        F5 - DELETE DATA          ESC - EXIT ");
    EXPECT_TRUE(s.reverse(23, 1, 78));
    EXPECT_EQ(s.rowTrimmed(11), std::string(19, ' ') + "Module Number =      1");
    EXPECT_EQ(s.text(12, 40, 16), padded("ALPHA"));
    EXPECT_EQ(s.text(13, 40, 7), "    100");
    EXPECT_EQ(s.text(14, 40, 7), "    200");
    EXPECT_EQ(s.text(15, 40, 7), "    300");
    EXPECT_TRUE(s.reverse(14, 39, 9));

    Scenario t;
    t.initialise();
    t.writeModules({newModule("ALPHA", 100, 200, 300), adaptedModule("BETA", 10000, 20, 30, 40)});
    CodeScreenValues values;
    runRequest(t, 3, 2, "", {"N", "F3", "RETURN", "1.5", "RETURN"}, values);  // 1.5 rounds to record 2
    EXPECT_EQ(t.text(12, 40, 16), padded("BETA"));
    EXPECT_EQ(t.text(13, 14, 33), "Total DSI in module =       10000");
    EXPECT_EQ(t.text(14, 13, 30), "% of Design Modified =      20");
    EXPECT_EQ(t.text(15, 15, 28), "% of Code Modified =      30");
    // The comparison minds the case of letters: the editor shows "Retest Req'd" where the entry
    // form has "retest req'd".
    EXPECT_EQ(t.text(16, 16, 27), "% of Retest Req'd =      40");
    EXPECT_EQ(values.currentField, 30);
    EXPECT_TRUE(t.reverse(13, 39, 9));
}

TEST(CodeModules, ListEditorEditDeleteAndAdd) {
    const std::vector<CodeModule> start = {newModule("ALPHA", 100, 200, 300), adaptedModule("BETA", 10000, 20, 30, 40)};
    {
        Scenario s;  // F2 rewrites the record in place
        s.initialise();
        s.writeModules(start);
        EXPECT_TRUE(runRequest(s, 3, 2, "", {"N", "F3", "1", "RETURN", "UP", "50", "F2", "ESC"}));
        EXPECT_EQ(s.state().moduleCount, 2);
        // The expected size is worked out again from the changed low estimate: (50 + 4 x 200 +
        // 300) / 6 = 191.67.
        expectRecord(s, 1, CodeModule{1, "ALPHA", 50, 200, 300, (800.0f + 50 + 300) / 6.0f});
        expectRecord(s, 2, start[1]);
    }
    {
        Scenario s;  // a deleted record keeps its number; the next one is added after it
        s.initialise();
        s.writeModules(start);
        // F5 sets the kind to 0 and goes back to the menu, where F7 adds a module. Deleting
        // neither frees the number nor lowers the count, so the added module becomes record 3.
        EXPECT_TRUE(runRequest(s, 3, 2, "", {"N", "F3", "1", "RETURN", "F5", "F7", "500", "F2", "ESC"}));
        EXPECT_EQ(s.state().moduleCount, 3);
        EXPECT_EQ(recordOf(s, 1).kind, 0);
        expectRecord(s, 2, start[1]);
        expectRecord(s, 3, newModule("Module  3", 500, 500, 500));
    }
    {
        Scenario s;  // the form of an added module
        s.initialise();
        s.writeModules(start);
        CodeScreenValues values;
        runRequest(s, 3, 2, "", {"N", "F8"}, values);
        // The key line of an added module is spaced differently from that of an edited one, so the
        // two texts cannot be shared.
        EXPECT_EQ(s.row(23).substr(0, 78),
                  " F1 - HELP         F2 - ENTER DATA         F5 - DELETE DATA        ESC - EXIT ");
        EXPECT_EQ(s.rowTrimmed(11), std::string(19, ' ') + "Module Number =      3");
        EXPECT_EQ(s.text(14, 40, 3), "  0");
        EXPECT_EQ(values.currentField, 30);
    }
    struct Case {
        std::vector<std::string> keys;
        float count;
    };
    // ESC in the form leaves the editor at once, while F5 and F2 go back to the menu and need a
    // further ESC. The cases differ in the final count only; records 1 and 2 must come through all
    // of them unchanged.
    const std::vector<Case> dropped = {
        {{"N", "F8", "ESC"}, 2},                            // ESC while adding drops it
        {{"N", "F7", "F5", "ESC"}, 2},                      // F5 while adding drops it
        {{"N", "F7", "F1", "LEFT", "ESC"}, 2},              // help while adding drops it
        {{"N", "F7", "9", "F2", "ESC"}, 3},                 // stored while adding: kept
        {{"N", "F3", "1", "RETURN", "UP", "5", "ESC"}, 2},  // ESC while editing changes nothing
        {{"N", "F3", "2", "RETURN", "9", "F1", "LEFT", "ESC"}, 2},
        {{"N", "F4", "F2", "X", "ESC"}, 2},  // other menu keys are ignored
    };
    for (const auto& c : dropped) {
        Scenario s;
        s.initialise();
        s.writeModules(start);
        // The third key labels a failing case, so each case needs at least three keys.
        EXPECT_TRUE(runRequest(s, 3, 2, "", c.keys)) << c.keys[2];
        EXPECT_EQ(s.state().moduleCount, c.count) << c.keys[2];
        expectRecord(s, 1, start[0]);
        expectRecord(s, 2, start[1]);
        EXPECT_EQ(s.rowTrimmed(1), "");
    }
}

TEST(CodeModules, ListEditorIndexNumberErrors) {
    // With a count of 2, the index 3 lies past the end, 2.6 rounds to 3, 0.4 rounds to 0, -1 is
    // below the range, and 1 names a deleted record. All of them get the same message.
    for (const std::string index : {"3", "2.6", "0.4", "-1", "1"}) {
        Scenario s;
        s.initialise();
        s.writeModules({CodeModule{0, "GONE", 0, 0, 0, 0}, newModule("B", 1, 2, 3)});
        runRequest(s, 3, 2, "", {"N", "F3", index, "RETURN"});
        EXPECT_EQ(s.text(9, 10, 54), "That record # does not exist.  Hit any key to continue") << index;
        EXPECT_TRUE(s.reverse(9, 10, 54)) << index;
        EXPECT_EQ(s.rowTrimmed(11), "") << index;

        Scenario t;  // any key returns to the menu
        t.initialise();
        t.writeModules({CodeModule{0, "GONE", 0, 0, 0, 0}, newModule("B", 1, 2, 3)});
        runRequest(t, 3, 2, "", {"N", "F3", index, "RETURN", "SPACE"});
        EXPECT_EQ(t.rowTrimmed(9), "") << index;
        EXPECT_EQ(t.row(23).substr(0, 78),
                  " F3 - EDIT         F7 - ADD NEW          F8 - ADD ADAPTED         ESC - EXIT  ");
    }

    Scenario s;  // an empty line or a zero asks again, a zero with a beep
    s.initialise();
    s.writeModules({newModule("A", 1, 2, 3)});
    // The empty line asks again silently. Both 0 and abc beep, since text that is no number counts
    // as zero; 0.4 in the loop above is not taken for a zero and gets the message instead.
    runRequest(s, 3, 1, "", {"N", "F3", "RETURN", "0", "RETURN", "abc", "RETURN"});
    EXPECT_EQ(s.p().console.beepCount(), 2);
    EXPECT_EQ(s.rowTrimmed(8), "         Enter Desired Index Number");
    EXPECT_EQ(s.rowTrimmed(23), "");
}

TEST(CodeModules, PrintOutOfTheList) {
    Scenario s;
    s.initialise();
    s.writeModules({newModule("ALPHA", 100, 200, 300), adaptedModule("BETA", 10000, 20, 30, 40),
                    CodeModule{0, "GONE", 1, 1, 1, 1}, newModule("GAMMA", 0.5f, 1234567, 12345678),
                    newModule("AFTER", 1, 1, 1)});
    // The count of 4 keeps AFTER, record 5, out of the list. GAMMA keeps its index 4 although
    // record 3 is deleted and not printed.
    ASSERT_TRUE(s.call({}, [](Program& p) { zanto::printModuleList(p, 4); }));
    // Unlike the module listing in the reports, this one has no blank line at the top and brings
    // its own form feed. 12345678 needs the exponent form, but as the last value of its row it
    // pushes nothing to another line.
    const std::string expected =
        "INDEX #  NAME                  LE        MP        HE\r\n"
        " 1       ALPHA                100       200       300 \r\n"
        " 4       GAMMA                .5        1234567   1.234568E+07 \r\n"
        "\r\n"
        "INDEX #  NAME                 ADSI      DM        CM        IM\r\n"
        " 2       BETA                 10000     20        30        40 \r\n"
        "\f\r\n";
    EXPECT_EQ(s.printed(), expected);
}

TEST(CodeModules, PrintOutQuestion) {
    Scenario s;
    s.initialise();
    s.writeModules({newModule("A", 1, 2, 3)});
    runRequest(s, 3, 1, "", {});
    EXPECT_EQ(s.rowTrimmed(10), "Do you want a print out of the complete list before editing ([Y]/N)");

    Scenario t;  // "n" is taken as "N": no warning, no print-out
    t.initialise();
    t.writeModules({newModule("A", 1, 2, 3)});
    runRequest(t, 3, 1, "", {"n"});
    // Row 15 is where the printer warning would begin.
    EXPECT_EQ(t.rowTrimmed(15), "");
    EXPECT_EQ(t.rowTrimmed(1), "Choose your desired action with the appropriate function key. The 'F3'");
    EXPECT_EQ(t.printed(), "");
}

TEST(CodeModules, PrintOutAfterThePrinterWarning) {
    const std::vector<CodeModule> modules = {newModule("ALPHA", 100, 200, 300)};
    // The heading for adapted modules is printed even when there are none.
    const std::string list =
        "INDEX #  NAME                  LE        MP        HE\r\n"
        " 1       ALPHA                100       200       300 \r\n"
        "\r\n"
        "INDEX #  NAME                 ADSI      DM        CM        IM\r\n"
        "\f\r\n";
    struct Case {
        std::vector<std::string> keys;
        std::string printed;
    };
    // The last ESC of each case leaves the editor menu; in the third case the ESC before it
    // cancels the printing only.
    const std::vector<Case> cases = {
        {{"Y", "F2", "ESC"}, list},
        {{"RETURN", "X", "F2", "ESC"}, list},  // any key but N asks; other keys keep the warning
        {{"y", "ESC", "ESC"}, ""},             // ESCAPE skips the print-out, the menu follows
    };
    for (const auto& c : cases) {
        Scenario s;
        s.initialise();
        s.writeModules(modules);
        EXPECT_TRUE(runRequest(s, 3, 1, "", c.keys)) << c.keys[0];
        EXPECT_EQ(s.printed(), c.printed) << c.keys[0];
        EXPECT_EQ(s.state().moduleCount, 1);
    }
    Scenario s;  // the warning stands under the question
    s.initialise();
    s.writeModules(modules);
    runRequest(s, 3, 1, "", {"Y"});
    EXPECT_EQ(s.rowTrimmed(10), "Do you want a print out of the complete list before editing ([Y]/N)");
    EXPECT_EQ(s.rowTrimmed(15), "BE SURE YOUR PRINTER IS TURNED ON WITH THE PAPER POSITIONED AT THE TOP OF");
}

TEST(CodeModules, NegativeValueTooWideForThePictureIsErased) {
    // "-1E6" would show as "%-1000000" past the field and read back as 0.
    Scenario s;
    s.initialise();
    runRequest(s, 1, 0, "QUICK", {"-1E6"});
    // Reads ten columns, three more than the field has, to catch digits left standing to its
    // right.
    EXPECT_EQ(s.text(14, 40, 10), "      0   ");
    Scenario t;
    t.initialise();
    // "-100000" fills exactly seven cells, so it fits and is stored without its sign.
    EXPECT_TRUE(runRequest(t, 1, 0, "QUICK", {"-1E5", "F2", "ESC"}));
    expectRecord(t, 1, newModule("Module  1", 100000, 100000, 100000));
}

TEST(CodeModules, ListEditorKeepsStoredValuesTooWideForTheForm) {
    // A high estimate of 12345678 (from a loaded session) shows as "%12345678"
    // and must survive a change of the low estimate.
    Scenario s;
    s.initialise();
    s.writeModules({newModule("BIG", 100, 200, 12345678), adaptedModule("WIDE", 20000000, 20, 30, 1000)});
    // Only fields that are typed over may change. In WIDE two steps down from total DSI reach the
    // code percentage, where 9 replaces 30. The 20000000 and the 1000 are wider than their cells,
    // so they have to come from the stored record and not from the screen.
    EXPECT_TRUE(runRequest(
        s, 3, 2, "",
        {"N", "F3", "1", "RETURN", "UP", "50", "F2", "F3", "2", "RETURN", "DOWN", "DOWN", "9", "F2", "ESC"}));
    expectRecord(s, 1, CodeModule{1, "BIG", 50, 200, 12345678, (800.0f + 50 + 12345678) / 6.0f});
    expectRecord(s, 2, CodeModule{2, "WIDE", 20000000, 20, 9, 1000});
}

TEST(CodeModules, ListEditorNamesABlankedModuleAfterItsOwnRecord) {
    Scenario s;
    s.initialise();
    s.writeModules({newModule("ALPHA", 100, 200, 300), newModule("BETA", 1, 2, 3), newModule("GAMMA", 1, 2, 3)});
    // A blank typed over the name leaves the field blank.
    EXPECT_TRUE(runRequest(s, 3, 3, "", {"N", "F3", "1", "RETURN", "HOME", " ", "F2", "ESC"}));
    expectRecord(s, 1, newModule("Module  1", 100, 200, 300));
}

// ---- A new module list

namespace {

// A session file holding these modules.
std::string sessionWith(const std::vector<CodeModule>& modules) {
    Scenario maker;
    maker.initialise();
    // The head is written from the state, so the count must be set first. It includes deleted
    // modules, because each module in the list gets a line after the head.
    maker.state().moduleCount = static_cast<float>(modules.size());
    std::string bytes;
    zanto::writeSessionHead(maker.state(), [&](const std::string& line) { bytes += line; });
    for (const CodeModule& m : modules) bytes += zanto::moduleLine(m);
    return bytes;
}

const std::vector<CodeModule> kThree = {newModule("ONE", 1, 2, 3), adaptedModule("TWO", 4, 5, 6, 7),
                                        newModule("THREE", 8, 9, 10)};

}  // namespace

// The items that start a new list ask before the session's modules go; N
// leaves the list as it was.
TEST(NewModuleList, AskedBeforeTheModulesGoAndNKeepsThem) {
    const std::string session = sessionWith(kThree);
    for (const char* item : {"B", "N", "A"}) {
        Scenario s;
        s.folder.write("P.RDF", session);
        // What the work file holds after a load and nothing else. A separate Scenario makes it, so
        // the comparison below is with a file that never met the question.
        const std::string work = [&] {
            Scenario loaded;
            loaded.folder.write("P.RDF", session);
            loaded.run({"F", "L", "RETURN"});
            return loaded.folder.read("WORKLOC.CDE");
        }();
        // Each run replays the whole path from the main menu and loads the session again. Here the
        // keys stop at the question.
        s.run({"F", "L", "RETURN", "S", item});
        EXPECT_EQ(s.rowTrimmed(10), "This starts a new module list; the 3 modules of this session will be removed.")
            << item;
        EXPECT_EQ(s.rowTrimmed(11), "Continue? (Y/[N])") << item;

        s.run({"F", "L", "RETURN", "S", item, "N"});
        EXPECT_EQ(s.text(8, 14, 44), "Please choose your next action from the menu") << item;
        EXPECT_EQ(s.state().moduleCount, 3) << item;
        // The file must equal the freshly loaded one, so nothing may be removed from it before the
        // answer is known.
        EXPECT_EQ(s.folder.read("WORKLOC.CDE"), work) << item;

        // Y goes on to the entry screen as before.
        s.run({"F", "L", "RETURN", "S", item, "Y"});
        EXPECT_EQ(s.rowTrimmed(11), "                   Module Number =      1") << item;
    }
}

TEST(NewModuleList, CountsTheModulesLeftAndAsksNothingWithoutThem) {
    struct Case {
        std::vector<CodeModule> modules;
        std::vector<std::string> rows;  // from row 10; empty: no question
    };
    std::vector<CodeModule> deleted = kThree;
    // Leaves two live modules in a file of three records, so the question must count modules and
    // not records.
    deleted[1].kind = 0;
    // The question uses the singular for 1 and is split when it grows too long: with 10000 it
    // would have 81 characters, against 77 with a single digit, so it takes two rows and the
    // Continue line moves down to row 12. A list that is empty or holds deleted records only asks
    // nothing.
    const Case cases[] = {
        {deleted,
         {"This starts a new module list; the 2 modules of this session will be removed.", "Continue? (Y/[N])"}},
        {{kThree[0]},
         {"This starts a new module list; the 1 module of this session will be removed.", "Continue? (Y/[N])"}},
        {std::vector<CodeModule>(10000, kThree[0]),
         {"This starts a new module list;", "the 10000 modules of this session will be removed.", "Continue? (Y/[N])"}},
        {{CodeModule{0, "GONE", 1, 1, 1, 1}}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        Scenario s;
        s.folder.write("P.RDF", sessionWith(c.modules));
        s.run({"F", "L", "RETURN", "S", "N"});
        // Where no question is due, the entry form for module 1 must already be open after the
        // same keys.
        if (c.rows.empty()) {
            EXPECT_EQ(s.rowTrimmed(11), "                   Module Number =      1") << c.modules.size();
            continue;
        }
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(s.rowTrimmed(10 + static_cast<int>(i)), c.rows[i]) << c.modules.size();
    }
}
