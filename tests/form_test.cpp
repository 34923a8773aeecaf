// The form engine, driven through the factors screen (its typed fields 21 to
// 24 and its coded fields 1 to 20) and directly for the phase-screen colours.
#include <gtest/gtest.h>

#include "scenario.h"
#include "screens/constraint_screens.h"
#include "screens/factors_screen.h"
#include "screens/form.h"

using namespace zanto;
using zanto::test::Scenario;

namespace {

// Keys that walk from field 1 to the given field, then the further ones: field 21 takes twenty
// DOWNs. This relies on each opening of the screen starting at field 1. The field must be at least
// 1, as a smaller one would wrap round to a huge count.
std::vector<std::string> keysToField(int field, std::vector<std::string> more = {}) {
    std::vector<std::string> keys(static_cast<std::size_t>(field - 1), "DOWN");
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

// Runs the factors screen on a script of keys. The values live here and not in the call, so a test
// can look at them after the script has run out. The tests expect true from open when F2 ends the
// screen, and false when the keys end with the screen still open.
struct FactorsScreen : Scenario {
    FactorsScreen() { initialise(); }
    bool open(const std::vector<std::string>& keys) {
        return call(keys, [this](Program& p) { editEnvironmentalFactors(p, values); });
    }
    FactorsScreenValues values;
};

}  // namespace

// The limit is checked after each digit: 2 and 25 stand, 250 is erased to 0.0, and the 1 typed
// next begins a new number instead of continuing the old one.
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

// The width counts characters typed, leading zeros too, so 00012 fills the field and the point and
// the 5 are lost.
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

    // The same keys with F2 at the end; now the hours must have reached the session.
    FactorsScreen t;
    EXPECT_TRUE(t.open(keysToField(21, {"99", "DOWN", "F2"})));
    EXPECT_EQ(t.state().hoursPerManMonth, 99);
}

// Backspace removes nothing: the 9 stays on the screen, typing is over, and the 8 that follows
// gives 8, not 98.
TEST(FieldEditor, BackspaceEndsTypingAndTheNextDigitReplacesTheValue) {
    FactorsScreen s;
    s.open(keysToField(21, {"9", "BACKSPACE"}));
    EXPECT_EQ(s.text(15, 28, 5), "  9.0");
    EXPECT_EQ(s.state().actionWord, "OFF");

    FactorsScreen t;
    EXPECT_TRUE(t.open(keysToField(21, {"9", "BACKSPACE", "8", "F2"})));
    EXPECT_EQ(t.state().hoursPerManMonth, 8);
}

TEST(FieldEditor, LettersDoNothingOnTheFactorsScreen) {
    FactorsScreen s;
    s.open(keysToField(21));
    // Taken with the bar already on field 21, so that the two rows differ only if the letters
    // changed something.
    const std::string before = s.row(15);
    s.open(keysToField(21, {"abc"}));
    EXPECT_EQ(s.row(15), before);
    EXPECT_EQ(s.values.currentField, 21);
}

TEST(FieldEditor, ReadBackIsInvalidOnlyWhenTheCellsReadZero) {
    struct Case {
        std::string typed;
        std::string word;
        std::string text;
    };
    for (const Case& c : std::vector<Case>{{"250", "INVALID", "  0.0"}, {"-5", "VALID", " -5.0"}, {"7", "VALID", "  7.0"}}) {
        FactorsScreen s;
        s.open(keysToField(21, {c.typed}));
        // The check reads the text back from the screen cells and not from the typed characters.
        // The 250 was erased and so reads as zero, which is INVALID; -5 is not zero and passes.
        factorsForm(s.p(), s.values).readFieldText(s.values.currentField);
        EXPECT_EQ(s.state().actionWord, c.word) << c.typed;
        EXPECT_EQ(s.values.fieldText, c.text);
    }
    // Cells that hold no number read as zero as well.
    FactorsScreen s;
    s.open(keysToField(21));
    // Overwrites the five cells of field 21 behind the form's back.
    s.p().console.locate(15, 28);
    s.p().console.printRaw("abcde");
    factorsForm(s.p(), s.values).readFieldText(s.values.currentField);
    EXPECT_EQ(s.state().actionWord, "INVALID");
}

// The 24 fields form a ring. Each move is checked at both ends: the new field is reversed and the
// old one is not.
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

// The bar covers four cells from column 69 while the text starts at column 70, so only two letters
// and a blank fit under it.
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
    // Four presses go once round the choices and end on the first one, this time printed in full.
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
        // The colour is restored only when the bar leaves, so each case steps off its field:
        // upwards from the last one, downwards from the others.
        s.open(keysToField(c.field, {c.field == 24 ? "UP" : "DOWN"}));
        EXPECT_EQ(s.fg(c.row, c.column), c.colour) << "field " << c.field;
        EXPECT_EQ(s.bg(c.row, c.column), 0);
    }
}

TEST(FieldEditor, PhaseScreenRestoresEveryFieldBrightWhite) {
    Scenario s;
    s.initialise();
    Program& p = s.p();
    // The two fields are printed by hand in grey, because the form takes the text it repaints from
    // the screen.
    p.console.setColour(7, 0);
    p.console.locate(14, 40);
    p.console.printRaw("  12.5");
    p.console.locate(15, 40);
    p.console.printRaw("   3.0");
    PhaseScreenValues values;
    values.phaseScreenActive = true;
    // Both name the same field, so the first call only draws the bar on row 14 and leaves row 15
    // grey.
    values.previousField = 34;
    values.currentField = 34;
    Form form = phaseTableForm(p, 1, values);
    form.moveHighlight();
    EXPECT_TRUE(s.reverse(14, 39, 8));
    EXPECT_EQ(s.fg(15, 40), 7);

    // Moving the bar means setting the new field and calling again. Row 14 is then restored in
    // bright white, without the comparison to reference values made on the factors screen.
    values.currentField = 35;
    form.moveHighlight();
    EXPECT_EQ(s.text(14, 39, 8), "   12.5 ");
    EXPECT_EQ(s.fg(14, 42), 15);
    EXPECT_EQ(s.bg(14, 42), 0);
    EXPECT_TRUE(s.reverse(15, 39, 8));
    // The console is left in bright white on black, which affects whatever is printed next.
    EXPECT_EQ(p.console.foreground(), 15);
    EXPECT_EQ(p.console.background(), 0);
}

TEST(FieldEditor, EachTypedFieldEchoesThroughItsOwnPicture) {
    struct Case {
        int field;
        int row;
        int column;
        std::string typed;
        std::string shown;
    };
    // The same 12.5 shows one decimal in field 21 and two in field 22, so an echo through the
    // wrong picture would be noticed.
    const std::vector<Case> cases = {{21, 15, 28, "12.5", " 12.5"},
                                     {22, 16, 28, "12.5", " 12.50"},
                                     {23, 15, 69, "7", " 7.0"},
                                     {24, 16, 69, "99.9", "99.9"}};
    for (const auto& c : cases) {
        FactorsScreen s;
        s.open(keysToField(c.field, {c.typed}));
        EXPECT_EQ(s.text(c.row, c.column, static_cast<int>(c.shown.size())), c.shown) << "field " << c.field;
    }
}

// The sign uses up a position: -24.0 just fills the five cells of field 21, and -10.0 is one too
// many for the four of field 23.
TEST(FieldEditor, NegativeValueTooWideForThePictureIsErased) {
    struct Case {
        int field;
        int row;
        int column;
        std::string typed;
        std::string shown;
    };
    // "-248" would show as "%-248.0", spill past the field and read back as 0.
    const std::vector<Case> cases = {{21, 15, 28, "-248", "  0.0"},  {21, 15, 28, "-24", "-24.0"},
                                     {22, 16, 28, "-100", "  0.00"}, {23, 15, 69, "-10", " 0.0"},
                                     {24, 16, 69, "-9.5", "-9.5"}};
    for (const auto& c : cases) {
        FactorsScreen s;
        s.open(keysToField(c.field, {c.typed}));
        const int width = static_cast<int>(c.shown.size());
        // Three cells beyond the field are read as well, so that a number spilling over its end is
        // caught.
        EXPECT_EQ(s.text(c.row, c.column, width + 3), c.shown + "   ") << c.typed;
    }
    FactorsScreen s;
    // A negative entry that fits is accepted, but the hours are stored without the sign: -24
    // becomes 24.
    EXPECT_TRUE(s.open(keysToField(21, {"-24", "F2"})));
    EXPECT_EQ(s.state().hoursPerManMonth, 24);
}
