// Typed text beyond ASCII: every character of code page 437 is kept as its
// code in the cells, the records and the saved files; one it lacks is refused
// with the bell and takes nothing away.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scenario.h"
#include "store/work_file.h"

using namespace zanto;
using zanto::test::Scenario;

namespace {

// "Café ü {x}" in code page 437.
const std::string kTyped = "Caf\x82 \x81 {x}";

struct Entry {
    const char* what;
    std::vector<std::string> before;  // from the menu to the text
    std::vector<std::string> after;   // what stores it
    std::function<std::string(Scenario&)> stored;
};

std::string moduleName(Scenario& s) {
    s.p().workFile.close();
    return WorkFile(s.folder.path() / "WORKLOC.CDE").read(1).name;
}

const Entry kEntries[] = {
    {"module name", {"S", "N", "HOME"}, {"DOWN", "DOWN", "1000", "F2", "ESC"}, moduleName},
    {"comment line",
     {"E", "E", "F6"},
     {"RETURN", "RETURN", "F2"},
     [](Scenario& s) { return s.state().commentLine(1); }},
    {"session name", {"R", "F"}, {"RETURN", "ESC"}, [](Scenario& s) { return s.state().sessionName; }},
    {"coefficient title", {"M", "C", "END"}, {"F2"}, [](Scenario& s) { return s.state().coefficientSetName; }},
};

}  // namespace

TEST(TextEntry, CodePage437CharactersAreKeptAndOthersRefusedWithTheBell) {
    for (const Entry& e : kEntries) {
        Scenario s;
        // "Caf", a character the code page lacks, then the rest.
        s.run(test::concat(test::concat(e.before, {"Caf", "UNHELD", kTyped.substr(3)}), e.after));
        std::string text = e.stored(s);
        EXPECT_EQ(text.substr(0, kTyped.size()), kTyped) << e.what;
        EXPECT_EQ(text.find_first_not_of(' ', kTyped.size()), std::string::npos) << e.what;

        Scenario quiet;  // the same keys without the refused one
        quiet.run(test::concat(test::concat(e.before, {kTyped}), e.after));
        EXPECT_EQ(e.stored(quiet), text) << e.what;
        EXPECT_EQ(s.terminal.bells(), quiet.terminal.bells() + 1) << e.what;
    }
}

// The codes go into the saved file as they are and come back on loading.
TEST(TextEntry, SavedFilesHoldTheCodePage437Bytes) {
    Scenario s;
    s.run({"S", "N",  "HOME", kTyped,   "DOWN",   "DOWN", "1000", "F2", "ESC", "E",
           "E", "F6", kTyped, "RETURN", "RETURN", "F2",   "F",    "S",  "P",   "RETURN"});
    const std::string file = s.folder.read("P.RDF");
    EXPECT_NE(file.find("\"" + kTyped + "\"\r\n"), std::string::npos);  // comment line 1
    EXPECT_NE(file.find(",\"" + kTyped + std::string(16 - kTyped.size(), ' ') + "\","), std::string::npos);  // module

    Scenario t;
    t.folder.write("P.RDF", file);
    t.run({"F", "L", "RETURN", "S", "E", "N", "F3", "1", "RETURN"});  // the list editor shows module 1
    EXPECT_EQ(t.state().commentLine(1), kTyped);
    EXPECT_EQ(t.text(12, 40, static_cast<int>(kTyped.size())), kTyped);
}
