// The form engine, driven through the factors screen (its typed fields 21 to
// 24 and its coded fields 1 to 20) and directly for the phase-screen colours;
// then one table of typing cases over a numeric field of every form.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>

#include "app/estimating.h"
#include "factors_fixture.h"
#include "scenario.h"
#include "screens/CODE.h"
#include "screens/COEFF.h"
#include "screens/constraint_screens.h"
#include "screens/factors_screen.h"
#include "screens/form.h"
#include "screens/inflation_editor.h"
#include "store/work_file.h"

using namespace zanto;
using zanto::test::FactorsScreen;
using zanto::test::keysToField;
using zanto::test::Scenario;

namespace {

// A value typed into one of the factors screen's numeric fields and what the field shows.
struct TypedCase {
    int field;
    int row;
    int column;
    std::string typed;
    std::string shown;
};

}  // namespace

TEST(FieldEditor, ValueOverLimitIsErasedAndTheNextDigitStartsAfresh) {
    struct Case {
        std::vector<std::string> typed;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {{"2"}, "  2.0"}, {{"2", "5"}, " 25.0"}, {{"2", "5", "0"}, "  0.0"}, {{"2", "5", "0", "1"}, "  1.0"}};
    for (const auto& c : cases) {
        FactorsScreen s;
        s.open(keysToField(21, c.typed));
        EXPECT_EQ(s.text(15, 28, 5), c.shown) << c.typed.size() << " digits";
        EXPECT_TRUE(s.reverse(15, 28, 5));
    }
}

TEST(FieldEditor, CharactersBeyondTheWidthAreDropped) {
    FactorsScreen s;
    s.open(keysToField(21, {"00012.5"}));
    EXPECT_EQ(s.values.typedText, "00012");
    EXPECT_EQ(s.text(15, 28, 5), " 12.0");
}

TEST(FieldEditor, EchoShowsTheNumericValueOfTheText) {
    struct Case {
        std::string typed;
        std::string shown;
    };
    for (const Case& c : std::vector<Case>{{"1.2.3", "  1.2"}, {"-", "  0.0"}, {".", "  0.0"}, {"-5", " -5.0"}}) {
        FactorsScreen s;
        s.open(keysToField(21, {c.typed}));
        EXPECT_EQ(s.text(15, 28, 5), c.shown) << c.typed;
    }
}

TEST(FieldEditor, ArrowEndsTypingMovesTheBarAndTheValueIsCommitted) {
    FactorsScreen s;
    EXPECT_FALSE(s.open(keysToField(21, {"99", "DOWN"})));
    // The bar went on to field 22; the typed value stays, bright as it differs from 152.
    EXPECT_EQ(s.values.currentField, 22);
    EXPECT_TRUE(s.reverse(16, 27, 8));
    EXPECT_EQ(s.text(15, 27, 7), "  99.0 ");
    EXPECT_EQ(s.fg(15, 29), 15);
    EXPECT_EQ(s.bg(15, 29), 0);

    FactorsScreen t;
    EXPECT_TRUE(t.open(keysToField(21, {"99", "DOWN", "F2"})));
    EXPECT_EQ(t.state().hoursPerManMonth, 99);
}

TEST(FieldEditor, BackspaceEndsTypingAndTheNextDigitReplacesTheValue) {
    FactorsScreen s;
    s.open(keysToField(21, {"9", "BACKSPACE"}));
    EXPECT_EQ(s.text(15, 28, 5), "  9.0");
    EXPECT_EQ(s.p().dialogue.key, Key::Off);

    FactorsScreen t;
    EXPECT_TRUE(t.open(keysToField(21, {"9", "BACKSPACE", "8", "F2"})));
    EXPECT_EQ(t.state().hoursPerManMonth, 8);
}

TEST(FieldEditor, LettersDoNothingOnTheFactorsScreen) {
    FactorsScreen s;
    s.open(keysToField(21));
    const std::string before = s.row(15);
    s.open(keysToField(21, {"abc"}));
    EXPECT_EQ(s.row(15), before);
    EXPECT_EQ(s.values.currentField, 21);
}

TEST(FieldEditor, ReadBackIsInvalidOnlyWhenTheCellsReadZero) {
    struct Case {
        std::string typed;
        std::optional<float> value;
        std::string text;
    };
    for (const Case& c :
         std::vector<Case>{{"250", std::nullopt, "  0.0"}, {"-5", -5.0f, " -5.0"}, {"7", 7.0f, "  7.0"}}) {
        FactorsScreen s;
        s.open(keysToField(21, {c.typed}));
        EXPECT_EQ(factorsForm(s.p(), s.values).readFieldText(s.values.currentField), c.value) << c.typed;
        EXPECT_EQ(s.values.fieldText, c.text);
    }
    // Cells that hold no number read as zero as well.
    FactorsScreen s;
    s.open(keysToField(21));
    s.p().console.locate(15, 28);
    s.p().console.printRaw("abcde");
    EXPECT_EQ(factorsForm(s.p(), s.values).readFieldText(s.values.currentField), std::nullopt);
}

TEST(FieldEditor, UpFromTheFirstFieldGoesToTheLastAndDownFromTheLastToTheFirst) {
    FactorsScreen s;
    s.open({"UP"});
    EXPECT_EQ(s.values.currentField, 24);
    EXPECT_TRUE(s.reverse(16, 68, 6));
    EXPECT_FALSE(s.reverse(2, 28, 4));
    s.open({"END", "DOWN"});
    EXPECT_EQ(s.values.currentField, 1);
    EXPECT_TRUE(s.reverse(2, 28, 4));
    EXPECT_EQ(s.fg(16, 69), 7);  // 15 is the reference: grey
}

TEST(FieldEditor, ModeFieldShowsTwoLettersUnderTheBarUntilCycledRound) {
    FactorsScreen s;
    s.state().factorRating(20) = 1;
    s.open(keysToField(20));
    EXPECT_EQ(s.text(11, 69, 4), " Ad ");
    EXPECT_TRUE(s.reverse(11, 69, 4));

    // Moving off keeps the clipped text; four cycles print the full value again.
    FactorsScreen t;
    t.state().factorRating(20) = 1;
    t.open(keysToField(20, {"DOWN", "UP"}));
    EXPECT_EQ(t.text(11, 69, 4), " Ad ");
    t.open(keysToField(20, {"SPACE", "SPACE", "SPACE", "SPACE"}));
    EXPECT_EQ(t.text(11, 70, 3), "Ada");
}

TEST(FieldEditor, RestoredColourFollowsTheReferenceValues) {
    struct Case {
        int field;
        int row;
        int column;
        int colour;
    };
    // Start-up values: 152 hours (reference 152), 73 dollars (reference 55),
    // 22 percent DT&E and 15 percent change traffic (both the references).
    const std::vector<Case> cases = {
        {1, 2, 29, 7}, {21, 15, 28, 7}, {22, 16, 28, 15}, {23, 15, 69, 7}, {24, 16, 69, 7}};
    for (const auto& c : cases) {
        FactorsScreen s;
        s.open(keysToField(c.field, {c.field == 24 ? "UP" : "DOWN"}));
        EXPECT_EQ(s.fg(c.row, c.column), c.colour) << "field " << c.field;
        EXPECT_EQ(s.bg(c.row, c.column), 0);
    }
}

TEST(FieldEditor, PhaseScreenRestoresEveryFieldBrightWhite) {
    Scenario s;
    s.initialise();
    Program& p = s.p();
    p.console.setColour(7, 0);
    p.console.locate(14, 40);
    p.console.printRaw("  12.5");
    p.console.locate(15, 40);
    p.console.printRaw("   3.0");
    PhaseScreenValues values;
    values.phaseScreenActive = true;
    values.previousField = 34;
    values.currentField = 34;
    Form form = phaseTableForm(p, PhaseScreen::Staff, values);
    form.moveHighlight();
    EXPECT_TRUE(s.reverse(14, 39, 8));
    EXPECT_EQ(s.fg(15, 40), 7);

    values.currentField = 35;
    form.moveHighlight();
    EXPECT_EQ(s.text(14, 39, 8), "   12.5 ");
    EXPECT_EQ(s.fg(14, 42), 15);
    EXPECT_EQ(s.bg(14, 42), 0);
    EXPECT_TRUE(s.reverse(15, 39, 8));
    EXPECT_EQ(p.console.foreground(), 15);
    EXPECT_EQ(p.console.background(), 0);
}

TEST(FieldEditor, EachTypedFieldEchoesThroughItsOwnPicture) {
    const std::vector<TypedCase> cases = {{21, 15, 28, "12.5", " 12.5"},
                                          {22, 16, 28, "12.5", " 12.50"},
                                          {23, 15, 69, "7", " 7.0"},
                                          {24, 16, 69, "99.9", "99.9"}};
    for (const auto& c : cases) {
        FactorsScreen s;
        s.open(keysToField(c.field, {c.typed}));
        EXPECT_EQ(s.text(c.row, c.column, static_cast<int>(c.shown.size())), c.shown) << "field " << c.field;
    }
}

TEST(FieldEditor, NegativeValueTooWideForThePictureIsErased) {
    // "-248" would show as "%-248.0", spill past the field and read back as 0.
    const std::vector<TypedCase> cases = {{21, 15, 28, "-248", "  0.0"},
                                          {21, 15, 28, "-24", "-24.0"},
                                          {22, 16, 28, "-100", "  0.00"},
                                          {23, 15, 69, "-10", " 0.0"},
                                          {24, 16, 69, "-9.5", "-9.5"}};
    for (const auto& c : cases) {
        FactorsScreen s;
        s.open(keysToField(c.field, {c.typed}));
        const int width = static_cast<int>(c.shown.size());
        EXPECT_EQ(s.text(c.row, c.column, width + 3), c.shown + "   ") << c.typed;
    }
    FactorsScreen s;
    EXPECT_TRUE(s.open(keysToField(21, {"-24", "F2"})));
    EXPECT_EQ(s.state().hoursPerManMonth, 24);
}

namespace {

// One numeric field of a form: how the form is opened, the keys that reach
// the field and those that commit it, and where the committed value goes.
struct FormField {
    std::string name;
    std::function<void(Scenario&)> prepare;
    std::function<void(Program&)> screen;
    std::vector<std::string> toField;
    int row, column, width;
    std::vector<std::string> commitKeys;
    std::function<float(Scenario&)> committed;
};

void sessionOnly(Scenario& s) { s.initialise(); }

// One new module whose phases add up to a nominal schedule of 20 months.
void estimatedSession(Scenario& s) {
    s.initialise();
    s.writeModules({test::newModule("A", 5861, 5861, 5861)});
    runEstimate(s.p());
}

std::function<void(Program&)> phaseScreen(int kind) {
    return [kind](Program& p) { editPhaseTable(p, static_cast<PhaseScreen>(kind)); };
}

std::function<void(Program&)> moduleScreen(float request) {
    const CodeEntry entry = request == 1 ? CodeEntry::NewModules : CodeEntry::AdaptedModules;
    return [entry](Program& p) {
        p.state.moduleCount = 0;
        enterCodeModules(p, entry, p.state.moduleCount, Instructions::Skip);
    };
}

float firstRecordValue2(Scenario& s) {
    s.p().workFile.close();
    return WorkFile(s.folder.path() / "WORKLOC.CDE").read(1).value2;
}

const std::vector<FormField>& everyForm() {
    static const std::vector<FormField> forms = {
        {"factors: hours per man-month",
         sessionOnly,
         [](Program& p) { editEnvironmentalFactors(p); },
         std::vector<std::string>(20, "DOWN"),
         15,
         28,
         5,
         {"F2"},
         [](Scenario& s) { return s.state().hoursPerManMonth; }},
        {"schedule by phase: System Engineering",
         estimatedSession,
         phaseScreen(2),
         {},
         14,
         40,
         6,
         {"F2"},
         [](Scenario& s) { return s.state().phases(1).schedule; }},
        {"Sys Eng: percentage",
         estimatedSession,
         phaseScreen(3),
         {},
         14,
         40,
         5,
         {"F2"},
         [](Scenario& s) { return s.state().sysEngPercent; }},
        {"new module: most probable", sessionOnly, moduleScreen(1), {}, 14, 40, 7, {"F2", "ESC"}, firstRecordValue2},
        {"adapted module: design modified",
         sessionOnly,
         moduleScreen(2),
         {"DOWN"},
         14,
         40,
         3,
         {"F2", "ESC"},
         firstRecordValue2},
        {"coefficients: Ada A",
         sessionOnly,
         [](Program& p) { editCoefficients(p, p.state.coefficientSetName); },
         {},
         6,
         19,
         7,
         {"F2"},
         [](Scenario& s) { return s.state().modeCoefficients(1, 1); }},
        {"inflation: year 1",
         sessionOnly,
         editInflation,
         {},
         6,
         23,
         4,
         {"ESC"},
         [](Scenario& s) { return s.state().inflationPercent(1); }},
    };
    return forms;
}

}  // namespace

TEST(Form, OneTableOfTypingCasesOverEveryForm) {
    // Digits, a sign, a point, a negative value too wide for some pictures,
    // a value above some limits, and a typed value ended by a key that the
    // form then handles (DOWN moves the highlight on).
    const std::array<std::vector<std::string>, 6> typings = {
        {{"12"}, {"-5"}, {"1.25"}, {"-99.999"}, {"250"}, {"7", "DOWN"}}};
    struct Expected {
        std::string echo;
        std::optional<float> committed;  // none: the commit is refused with a beep
    };
    const std::vector<std::array<Expected, 6>> expected = {
        // factors: a field that reads zero commits the reference value
        {{{" 12.0", 12}, {" -5.0", 5}, {"  1.3", 1.3f}, {"-99.9", 99.9f}, {"  0.0", 152}, {"  7.0", 7}}},
        // schedule by phase
        {{{"  12.0", 12}, {"  -5.0", 5}, {"   1.3", 1.3f}, {"-100.0", 100}, {" 250.0", 250}, {"   7.0", 7}}},
        // Sys Eng
        {{{" 12.0", 12}, {" -5.0", 5}, {"  1.3", 1.3f}, {"-99.9", 99.9f}, {"250.0", 250}, {"  7.0", 7}}},
        // new module: the most probable size must be given
        {{{"     12", 12}, {"     -5", 5}, {"      1", 1}, {"   -100", 100}, {"    250", 250}, {"      7", 7}}},
        // adapted module: three cells keep "-99"; above 100 the entry is erased
        {{{" 12", 12}, {" -5", 5}, {"  1", 1}, {"-99", 99}, {"  0", 0}, {"  7", 7}}},
        // coefficients: "-99" is too wide for "##.####" and erased; a zero is refused
        {{{"12.0000", 12},
          {"-5.0000", 5},
          {" 1.2500", 1.25f},
          {" 0.9990", 0.999f},
          {" 0.0000", std::nullopt},
          {" 7.0000", 7}}},
        // inflation: "-99" is too wide for "##.#" and erased
        {{{"12.0", 12}, {"-5.0", 5}, {" 1.3", 1.3f}, {" 1.0", 1}, {" 0.0", 0}, {" 7.0", 7}}},
    };
    ASSERT_EQ(expected.size(), everyForm().size());

    for (std::size_t f = 0; f < everyForm().size(); ++f) {
        const FormField& form = everyForm()[f];
        for (std::size_t t = 0; t < typings.size(); ++t) {
            const std::vector<std::string>& typed = typings[t];
            const Expected& want = expected[f][t];
            const std::string label = form.name + ", typed " + typed.front();
            std::vector<std::string> keys = form.toField;
            keys.insert(keys.end(), typed.begin(), typed.end());

            Scenario s;
            form.prepare(s);
            s.call(keys, form.screen);
            EXPECT_EQ(s.text(form.row, form.column, form.width), want.echo) << label;
            // Only the field's own cells change: the cells either side are blank.
            EXPECT_EQ(s.text(form.row, form.column - 1, 1), " ") << label;
            EXPECT_EQ(s.text(form.row, form.column + form.width, 1), " ") << label;
            // The key that ended typing took the highlight away; otherwise it stays.
            const bool moved = typed.back() == "DOWN";
            EXPECT_EQ(s.reverse(form.row, form.column - 1, form.width + 2), !moved) << label;

            keys.insert(keys.end(), form.commitKeys.begin(), form.commitKeys.end());
            Scenario c;
            form.prepare(c);
            c.call(keys, form.screen);
            EXPECT_EQ(c.p().console.beepCount(), want.committed ? 0 : 1) << label;
            if (want.committed) {
                EXPECT_FLOAT_EQ(form.committed(c), *want.committed) << label;
            }
        }
    }
}
