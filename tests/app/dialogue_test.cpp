/*
 * Drives the console's line prompt, its single-key prompt and its key decoder with scripted keys,
 * then reads back the answer, the screen rows and the folder. A Scenario holds one program with
 * its state, screen and folder; initialise prepares it for a direct call to a prompt, while run
 * starts from the beginning and goes through the menus. Text in a key list is typed as it stands,
 * whereas names such as RETURN or ESC stand for keys. The decoder test needs a Scenario just to
 * turn key names into key strings.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/dialogue.h"
#include "terminal/keys.h"
#include "scenario.h"
#include "store/file_layouts.h"

using namespace zanto;
using zanto::test::Scenario;

TEST(LineInput, TrimsEchoesEditsAndRefusesCommas) {
    Scenario s;
    s.initialise();
    std::string got;
    // The first line is refused for its comma, so the prompt comes again on row 5. There the three
    // BACKSPACEs take XYZ away and the line goes on to its end. The answer loses the blanks at
    // both ends but keeps the two inside, while the screen still shows the leading ones.
    s.call({"  a,b", "RETURN", "  hello  wXYZ", "BACKSPACE", "BACKSPACE", "BACKSPACE", "orld  ", "RETURN"},
           [&](Program& p) {
               p.console.locate(3, 1);
               got = readLine(p, "Name");
           });
    EXPECT_EQ(got, "hello  world");
    EXPECT_EQ(s.rowTrimmed(3), "Name?   a,b");
    EXPECT_EQ(s.rowTrimmed(4), "Redo from start");
    EXPECT_EQ(s.rowTrimmed(5), "Name?   hello  world");

    std::string quoted;
    s.call({"\"a, b\"", "RETURN"}, [&](Program& p) { quoted = readLine(p, "X ", false); });
    EXPECT_EQ(quoted, "a, b");
}

// ESC at a line prompt erases what was typed; on an empty line it answers as
// an empty RETURN does. Each prompt is reached from the menu of a loaded session.
TEST(LineInput, EscapeErasesTheTextThenAnswersAsAnEmptyReturn) {
    Scenario maker;
    maker.initialise();
    maker.state().sessionName = "OLD NAME";
    maker.state().commentLine(1) = "old comment";
    maker.state().moduleCount = 1;
    std::string session;
    writeSessionHead(maker.state(), [&](const std::string& line) { session += line; });
    session += moduleLine(test::newModule("A", 5861, 5861, 5861));

    struct Case {
        const char* what;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"file name of a save", {"F", "S"}},
        {"session name of a report", {"R", "F"}},
        {"total schedule", {"C", "T"}},
        {"comment lines", {"E", "E", "F6"}},
    };
    // A new Scenario for each run keeps screens and folders apart, so two runs of a case differ by
    // their reply alone. F, L and RETURN load the file, prompt leads to the line prompt, and reply
    // is typed there. The unique_ptr hands the Scenario back without copying or moving it.
    auto run = [&](const std::vector<std::string>& prompt, const std::vector<std::string>& reply) {
        auto s = std::make_unique<Scenario>();
        s->folder.write("P.RDF", session);
        s->run(test::concat(test::concat({"F", "L", "RETURN"}, prompt), reply));
        return s;
    };
    auto expectSame = [](Scenario& a, Scenario& b, const std::string& what) {
        for (int r = 1; r <= 25; ++r) EXPECT_EQ(a.row(r), b.row(r)) << what << ", row " << r;
        EXPECT_EQ(a.state().sessionName, b.state().sessionName) << what;
        EXPECT_EQ(a.state().commentLine(1), b.state().commentLine(1)) << what;
        EXPECT_EQ(a.state().totalScheduleForced, b.state().totalScheduleForced) << what;
        EXPECT_EQ(a.folder.entries(), b.folder.entries()) << what;
    };
    for (const Case& c : cases) {
        // The first ESC clears the 12 and the second finds an empty line, so the run must end like
        // a bare RETURN.
        auto cancelled = run(c.keys, {"12", "ESC", "ESC"});
        auto empty = run(c.keys, {"RETURN"});
        expectSame(*cancelled, *empty, std::string(c.what) + ": ESC on an empty line");
        auto retyped = run(c.keys, {"12", "ESC", "7", "RETURN"});
        auto typed = run(c.keys, {"7", "RETURN"});
        expectSame(*retyped, *typed, std::string(c.what) + ": ESC erases the text");
        // The reply reached the prompt: a typed one goes elsewhere than an empty one.
        bool differs = typed->folder.entries() != empty->folder.entries();
        // Without this check the comparisons above would also pass if a key path missed its prompt
        // and both replies were ignored.
        for (int r = 1; r <= 25; ++r) differs = differs || typed->row(r) != empty->row(r);
        EXPECT_TRUE(differs) << c.what;
    }
}

// Only a comma outside double quotes refuses a line; one between quotes is
// text wherever the quotes stand. A reply that is a single quoted part loses
// its quotes.
TEST(LineInput, CommasBetweenQuotesAreText) {
    struct Case {
        std::string typed;
        std::string item;  // empty: refused
    };
    const Case cases[] = {
        {"He said \"hi, there\" ok", "He said \"hi, there\" ok"},
        {"\"a, b\"", "a, b"},
        {"  \"a, b\"  ", "a, b"},
        {"\"a, b", "a, b"},
        {"x \"a, b", "x \"a, b"},
        {"\"a\" \"b, c\"", "\"a\" \"b, c\""},
        {"\"abc\" def", "\"abc\" def"},
        {"a,b", ""},
        {"\"a\", b", ""},
        {"a \"b\" , c", ""},
        {"\"a, b\" c, d", ""},
    };
    for (const Case& c : cases) {
        Scenario s;
        s.initialise();
        std::string got;
        // An accepted line leaves "next" and the second RETURN unread; a refused one needs them to
        // answer the repeated prompt. The prompt stands on row 3, so row 4 tells which of the two
        // happened.
        s.call({c.typed, "RETURN", "next", "RETURN"}, [&](Program& p) {
            p.console.locate(3, 1);
            got = readLine(p, "X ", false);
        });
        const bool refused = s.rowTrimmed(4) == "Redo from start";
        EXPECT_EQ(refused, c.item.empty()) << c.typed;
        EXPECT_EQ(got, c.item.empty() ? "next" : c.item) << c.typed;
    }
}

TEST(AskKey, UpperCasesLettersAndPassesExtendedKeys) {
    Scenario s;
    s.initialise();
    std::string answer;
    s.call({"y"}, [&](Program& p) { answer = askKey(p, "Q"); });
    EXPECT_EQ(answer, "Y");
    s.call({"F1"}, [&](Program& p) { answer = askKey(p, "Q"); });
    // F1 arrives as a zero character followed by a semicolon; the explicit length 2 is needed
    // because a plain literal would end at the zero.
    EXPECT_EQ(answer, std::string("\0;", 2));
}

TEST(KeyDecoder, VariantsNameKeys) {
    using V = KeyVariant;
    struct Case {
        V variant;
        std::string key;
        std::string name;
    };
    auto k = [](const char* n) { return test::Scenario().terminal.keyByName(n); };
    // The same key can have different names by variant: F6 is F6 in Main but OFF in Maintenance,
    // and a space is SPACE BAR in Main, CHAR in CodeModule and OFF in Picker. OFF stands for a key
    // that the variant does not take.
    const std::vector<Case> cases = {
        {V::Main, k("UP"), "UP"},
        {V::Main, k("PGDN"), "PGDN"},
        {V::Main, k("SHIFT TAB"), "SHIFT TAB"},
        {V::Main, k("F1"), "F1"},
        {V::Main, k("F2"), "F2"},
        {V::Main, k("F6"), "F6"},
        {V::Main, k("F3"), "OFF"},
        {V::Main, " ", "SPACE BAR"},
        {V::Main, "7", "CHAR"},
        {V::Main, "-", "CHAR"},
        {V::Main, "a", "OFF"},
        {V::Main, "\b", "OFF"},
        {V::Main, "\t", "TAB"},
        {V::Main, "\r", "RETURN"},
        {V::Main, "\x1b", "ESCAPE"},
        {V::Main, k("ALT2"), "OFF"},
        {V::Maintenance, k("F3"), "F3"},
        {V::Maintenance, k("F4"), "F4"},
        {V::Maintenance, k("F6"), "OFF"},
        {V::CodeModule, k("F8"), "F8"},
        {V::CodeModule, k("F9"), "OFF"},
        {V::CodeModule, " ", "CHAR"},
        {V::CodeModule, "}", "CHAR"},
        {V::CodeModule, "~", "OFF"},
        {V::CodeModule, "_", "CHAR"},
        {V::Coefficients, k("F5"), "F5"},
        {V::Coefficients, k("F4"), "OFF"},
        {V::Coefficients, "A", "CHAR"},
        {V::Main, std::string("\0\x01", 2), "OFF"},
        {V::MenuBar, k("RIGHT"), "RIGHT"},
        {V::MenuBar, k("UP"), "OFF"},
        {V::MenuBar, k("F1"), "F1"},
        {V::MenuBar, k("F2"), "OFF"},
        {V::MenuBar, k("ALT2"), "ALT 2"},
        {V::MenuBar, k("ALT8"), "ALT 8"},
        {V::MenuBar, "f", "CHAR"},
        {V::MenuBar, "z", "CHAR"},
        {V::MenuBar, "{", "OFF"},
        {V::MenuBar, "\t", "TAB"},
        {V::MenuBar, "\x1b", "ESCAPE"},
        {V::Picker, k("END"), "OFF"},
        {V::Picker, k("PGUP"), "PGUP"},
        {V::Picker, k("SHIFT TAB"), "SHIFT TAB"},
        {V::Picker, k("F1"), "OFF"},
        {V::Picker, "a", "OFF"},
        {V::Picker, " ", "OFF"},
        {V::Picker, "\r", "RETURN"},
    };
    for (const auto& c : cases) EXPECT_EQ(keyName(decodeKey(c.variant, c.key)), c.name) << c.name;
}
