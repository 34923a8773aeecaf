// The equation coefficient editor: its screen, moving between the 17 fields,
// typing, storing from the screen and restoring the built-in coefficients.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario.h"
#include "screens/COEFF.h"

using namespace zanto;
using zanto::test::Scenario;

namespace {

// Screen position of an input field: row and first column count from 1, and width is the number of
// character cells the field itself holds, without the margin cells that the highlight adds on
// either side.
struct FieldPlace {
    int row;
    int column;
    int width;
};

// Field 4 * (mode - 1) + k holds coefficient k of the mode; field 17 the title.
FieldPlace place(int field) {
    if (field == 17) return {20, 25, 25};
    const int columns[4] = {19, 33, 54, 66};
    const int widths[4] = {7, 4, 7, 4};
    // Here k runs from 0 to 3, one less than the coefficient number used elsewhere. Odd k are the
    // exponents, which sit one row above their equation: field 6 gives k = 1 and row 6 + 4 * 1 - 1
    // = 9, column 33, while field 5 is on row 10, column 19.
    int k = (field - 1) % 4;
    int row = 6 + 4 * ((field - 1) / 4) - (k % 2);
    return {row, columns[k], widths[k]};
}

// Indexed from 0 as [mode - 1][k - 1], whereas the program's own table counts from 1. The value
// 0.941 has one more decimal than its field shows, so a store from the screen changes it to 0.94;
// the others survive the round trip unchanged.
const float kBuiltIn[4][4] = {
    {6.8f, 0.941f, 4.376f, 0.32f},
    {3.4644f, 1.05f, 3.65f, 0.38f},
    {3.97f, 1.12f, 3.8f, 0.35f},
    {3.312f, 1.2f, 4.376f, 0.32f},
};

struct CoefficientScreen : Scenario {
    // Initialising here lets a test overwrite coefficients or the set name after construction and
    // before open(), so that the editor starts from those values.
    CoefficientScreen() { initialise(); }
    // Plays the keys into the editor. The tests expect true once F2 has stored or ESC has left,
    // and false when the keys run out with the editor still open; in the latter case the screen
    // can be inspected as the user would see it.
    bool open(const std::vector<std::string>& keys) {
        return call(keys, [](Program& p) { editCoefficients(p, p.state.coefficientSetName); });
    }
    std::string field(int f) const {
        FieldPlace at = place(f);
        return text(at.row, at.column, at.width);
    }
    // The bar covers one cell beyond the field on each side, hence the width + 2. For field 1 that
    // is columns 18 to 26 around the seven cells from 19 to 25.
    bool barOn(int f) const {
        FieldPlace at = place(f);
        return reverse(at.row, at.column - 1, at.width + 2);
    }
    // The one field carrying the highlight bar, 0 when there is none or more.
    int highlighted() const {
        // Scans the first cell of each field to find candidates, giving up with 0 on a second one.
        // The single candidate must then carry the full bar with its margins, so a partly drawn
        // bar also yields 0.
        int found = 0;
        for (int f = 1; f <= 17; ++f) {
            FieldPlace at = place(f);
            if (reverse(at.row, at.column, 1)) {
                if (found != 0) return 0;
                found = f;
            }
        }
        return found != 0 && barOn(found) ? found : 0;
    }
    float coefficient(int mode, int k) { return state().modeCoefficients(mode, k); }
};

}  // namespace

TEST(CoefficientEditor, ScreenShowsTheEquationsWithExponentsAboveThem) {
    CoefficientScreen s;
    EXPECT_FALSE(s.open({}));
    EXPECT_EQ(s.rowTrimmed(1), "Change the coefficients used in the effort and schedule equations by moving");
    EXPECT_EQ(s.rowTrimmed(2), "between the fields using the cursor control keys.  Hit the 'F2' key to enter");
    EXPECT_EQ(s.rowTrimmed(3), "the data, the 'F3' key to restore the default values, or 'ESCape'to return.");
    EXPECT_EQ(s.text(23, 1, 77), " F2 - ENTER DATA           F3 - RESTORE DEFAULT            ESC - EXIT SCREEN ");
    EXPECT_TRUE(s.reverse(23, 1, 77));

    // The leading blanks pin the columns: 32 spaces put the first exponent at column 33, and 4 +
    // 29 more cells put the second at column 66, as in place().
    EXPECT_EQ(s.rowTrimmed(5), std::string(32, ' ') + "0.94" + std::string(29, ' ') + "0.32");
    EXPECT_EQ(s.rowTrimmed(6), "Ada (OOD)    MM =  6.8000 (KDSI)              TDEV =  4.3760 (MM)");
    EXPECT_EQ(s.rowTrimmed(8), " NON-ADA MODES");
    EXPECT_TRUE(s.reverse(8, 1, 15));
    EXPECT_EQ(s.rowTrimmed(9), std::string(32, ' ') + "1.05" + std::string(29, ' ') + "0.38");
    EXPECT_EQ(s.rowTrimmed(10), "ORGANIC      MM =  3.4644 (KDSI)              TDEV =  3.6500 (MM)");
    EXPECT_EQ(s.rowTrimmed(13), std::string(32, ' ') + "1.12" + std::string(29, ' ') + "0.35");
    EXPECT_EQ(s.rowTrimmed(14), "SEMIDETACHED MM =  3.9700 (KDSI)              TDEV =  3.8000 (MM)");
    EXPECT_EQ(s.rowTrimmed(17), std::string(32, ' ') + "1.20" + std::string(29, ' ') + "0.32");
    EXPECT_EQ(s.rowTrimmed(18), "EMBEDDED     MM =  3.3120 (KDSI)              TDEV =  4.3760 (MM)");
    EXPECT_EQ(s.rowTrimmed(20), "Descriptive title =     DEFAULT");

    EXPECT_EQ(s.highlighted(), 1);
    EXPECT_EQ(s.fg(5, 33), 15);
    EXPECT_EQ(s.bg(5, 33), 0);
}

TEST(CoefficientEditor, F2AtOnceStoresTheValuesAsShownAndRenamesTheDefaultSet) {
    CoefficientScreen s;
    EXPECT_TRUE(s.open({"F2"}));
    EXPECT_EQ(s.state().coefficientSetName, "NON-STANDARD COEFFICIENTS");
    // The store reads the screen, not the old state: 0.941 was shown as 0.94, so 0.94 is what
    // comes back even though nothing was typed.
    EXPECT_EQ(s.coefficient(1, 2), 0.94f);
    for (int mode = 1; mode <= 4; ++mode) {
        for (int k = 1; k <= 4; ++k) {
            if (mode == 1 && k == 2) continue;
            EXPECT_EQ(s.coefficient(mode, k), kBuiltIn[mode - 1][k - 1]) << mode << "," << k;
        }
    }
    // Leaving through F2 also clears the editor's rows.
    EXPECT_TRUE(s.rowTrimmed(6).empty());
    EXPECT_TRUE(s.rowTrimmed(23).empty());
}

TEST(CoefficientEditor, TypingEchoesThroughTheFieldsPicture) {
    struct Case {
        std::vector<std::string> keys;
        int field;
        std::string shown;
    };
    // The limits differ in kind. A value above the field's maximum resets it to zero, while
    // surplus characters are simply dropped: "12.345678" ends as 12.3456, not rounded to 12.3457.
    // The title is cut at 25 characters in the same way.
    const std::vector<Case> cases = {
        {{"DOWN", "2"}, 2, "0.00"},  // above 1.99: emptied at once
        {{"DOWN", "1.5"}, 2, "1.50"},
        {{"DOWN", "1.999"}, 2, "1.99"},  // four characters kept; 1.99 stands
        {{"1"}, 1, " 1.0000"},
        {{"100"}, 1, " 0.0000"},        // over 99.9999
        {{"12.345678"}, 1, "12.3456"},  // seven characters kept
        {{"-3"}, 1, "-3.0000"},
        {{"END", "My set 2"}, 17, "My set 2" + std::string(17, ' ')},
        {{"END", "12345678901234567890123456789"}, 17, "1234567890123456789012345"},
    };
    for (const Case& c : cases) {
        CoefficientScreen s;
        s.open(c.keys);
        EXPECT_EQ(s.field(c.field), c.shown) << c.keys.back();
        FieldPlace at = place(c.field);
        EXPECT_TRUE(s.reverse(at.row, at.column, at.width)) << c.keys.back();
    }
}

TEST(CoefficientEditor, ZeroFieldStopsTheStoreWithABeepOnThatField) {
    CoefficientScreen s;
    // F2 is pressed from the title, so the highlight has to jump back to field 2, which "2" had
    // emptied to 0.00. The old coefficient and the set name must both stay as they were.
    EXPECT_FALSE(s.open({"DOWN", "2", "END", "F2"}));
    EXPECT_EQ(s.p().console.beepCount(), 1);
    EXPECT_EQ(s.highlighted(), 2);
    EXPECT_EQ(s.field(2), "0.00");
    EXPECT_EQ(s.coefficient(1, 2), 0.941f);
    EXPECT_EQ(s.state().coefficientSetName, "DEFAULT");

    // Editing goes on: a valid value on that field lets the store through.
    CoefficientScreen t;
    // No movement key is needed before "1.5" because the refused store left the highlight on field
    // 2. The beep count staying at 1 shows that the second F2 was accepted.
    EXPECT_TRUE(t.open({"DOWN", "2", "END", "F2", "1.5", "F2"}));
    EXPECT_EQ(t.coefficient(1, 2), 1.5f);
    EXPECT_EQ(t.p().console.beepCount(), 1);
}

TEST(CoefficientEditor, TypedValuesAndTitleAreStoredAsShown) {
    CoefficientScreen s;
    EXPECT_TRUE(s.open({"5.123456", "DOWN", "1.1", "TAB", "-2", "END", "MY SET", "F2"}));
    EXPECT_EQ(s.coefficient(1, 1), 5.1235f);  // the picture rounded it to four decimals
    EXPECT_EQ(s.coefficient(1, 2), 1.1f);
    EXPECT_EQ(s.coefficient(1, 3), 2.0f);  // absolute value
    EXPECT_EQ(s.coefficient(1, 4), 0.32f);
    // The title is stored at the full field width, so "MY SET" carries 19 trailing spaces to make
    // 25 characters.
    EXPECT_EQ(s.state().coefficientSetName, "MY SET" + std::string(19, ' '));

    // A typed "DEFAULT" is still taken as the unchanged title.
    CoefficientScreen t;
    EXPECT_TRUE(t.open({"END", "DEFAULT", "F2"}));
    EXPECT_EQ(t.state().coefficientSetName, "NON-STANDARD COEFFICIENTS");
}

TEST(CoefficientEditor, FieldLeftBehindIsRedrawnPlainWithWhatItShows) {
    CoefficientScreen s;
    s.open({"7", "RIGHT"});
    EXPECT_EQ(s.highlighted(), 2);
    // Nine cells are read so that both margins of the old bar are covered; the loop below checks
    // that they have returned to the plain colours too.
    EXPECT_EQ(s.text(6, 18, 9), "  7.0000 ");
    for (int c = 18; c <= 26; ++c) {
        EXPECT_EQ(s.fg(6, c), 15);
        EXPECT_EQ(s.bg(6, c), 0);
    }
}

TEST(CoefficientEditor, CoefficientLeftBehindIsPrintedAgainThroughItsPicture) {
    // -1 does not fit "#.##" ("%-1.00" would spill past the field): it is
    // erased like any value too wide for its field.
    CoefficientScreen s;
    s.open({"DOWN", "-1"});
    // Reading two cells past the four-character field proves that nothing spilled to its right.
    EXPECT_EQ(s.text(5, 33, 6), "0.00  ");
    CoefficientScreen t;
    t.open({"DOWN", "-1", "RIGHT"});
    EXPECT_EQ(t.field(2), "0.00");  // what a store would read
    EXPECT_EQ(t.fg(5, 33), 15);
    EXPECT_EQ(t.highlighted(), 3);

    // A loaded exponent too wide for its picture shows as "%12.00"; left
    // behind, its field is printed through the picture from what it reads.
    CoefficientScreen u;
    u.state().modeCoefficients(1, 2) = 12;
    u.open({"DOWN", "RIGHT"});
    EXPECT_EQ(u.field(2), "0.00");
    EXPECT_EQ(u.fg(5, 33), 15);
    EXPECT_EQ(u.highlighted(), 3);
}

TEST(CoefficientEditor, NegativeEntriesStayInsideTheirFields) {
    struct Case {
        int field;
        std::string typed;
        std::string shown;  // once the highlight has moved on
        float stored;       // 0: the store is refused on this field
    };
    // Text is judged as it grows, and the sign takes up a cell. In field 1 "-1" fits as "-1.0000",
    // but "-10" would need eight cells and is erased. In field 2 "-1" is already too wide, so
    // "-1.5" loses it and the remaining ".5" becomes 0.50; "-.5" fits by dropping the leading
    // zero.
    const std::vector<Case> cases = {
        {1, "-3", "-3.0000", 3},
        {1, "-9.9999", "-9.9999", 9.9999f},
        {1, "-99.999", " 0.9990", 0.999f},  // "-99" is too wide and erased; ".999" starts afresh
        {1, "-10", " 0.0000", 0},
        {2, "-.5", "-.50", 0.5f},
        {2, "-1", "0.00", 0},
        {2, "-1.5", "0.50", 0.5f},
        {3, "-4.376", "-4.3760", 4.376f},
        {4, "-.32", "-.32", 0.32f},
    };
    for (const Case& c : cases) {
        // Field 1 is highlighted at the start, so field - 1 DOWN keys reach the target. The DOWN
        // after the typed text moves the highlight on, which makes the field redraw in its plain
        // form.
        std::vector<std::string> keys(static_cast<std::size_t>(c.field - 1), "DOWN");
        keys.insert(keys.end(), {c.typed, "DOWN"});
        CoefficientScreen s;
        s.open(keys);
        // The equation line and the exponents above it keep every other character.
        std::string shown[5] = {"", " 6.8000", "0.94", " 4.3760", "0.32"};
        // Slot 0 is a filler so that the field number can serve as the index.
        shown[c.field] = c.shown;
        EXPECT_EQ(s.rowTrimmed(6),
                  "Ada (OOD)    MM = " + shown[1] + " (KDSI)              TDEV = " + shown[3] + " (MM)")
            << c.typed;
        EXPECT_EQ(s.rowTrimmed(5), std::string(32, ' ') + shown[2] + std::string(29, ' ') + shown[4]) << c.typed;

        keys.push_back("F2");
        // A second screen replays the same keys with F2 added, since the first one was needed to
        // look at the fields before the store.
        CoefficientScreen t;
        const int mode = 1;
        // Fields 1 to 4 all belong to mode 1, so the field number is also the coefficient number.
        const int k = c.field;
        EXPECT_EQ(t.open(keys), c.stored != 0) << c.typed;
        if (c.stored != 0) {
            EXPECT_EQ(t.coefficient(mode, k), c.stored) << c.typed;
        } else {
            EXPECT_EQ(t.p().console.beepCount(), 1) << c.typed;
            EXPECT_EQ(t.highlighted(), c.field) << c.typed;
            EXPECT_EQ(t.coefficient(mode, k), kBuiltIn[mode - 1][k - 1]) << c.typed;
        }
    }
}

TEST(CoefficientEditor, MovementKeysWrapAroundTheSeventeenFields) {
    struct Case {
        std::vector<std::string> keys;
        int field;
    };
    // LEFT and RIGHT move by whole fields, not by characters, and RETURN steps forward without
    // storing. The last case checks that F1, F5 and BACKSPACE leave the highlight where it is.
    const std::vector<Case> cases = {
        {{"LEFT"}, 17},
        {{"UP"}, 17},
        {{"PGUP"}, 17},
        {{"SHIFT TAB"}, 17},
        {{"RIGHT"}, 2},
        {{"DOWN"}, 2},
        {{"PGDN"}, 2},
        {{"TAB"}, 2},
        {{"RETURN"}, 2},
        {{"END", "RIGHT"}, 1},
        {{"END", "DOWN"}, 1},
        {{"END", "UP"}, 16},
        {{"END", "HOME"}, 1},
        {{"END"}, 17},
        {{"DOWN", "DOWN", "DOWN", "DOWN"}, 5},
        {{"F1", "F5", "BACKSPACE"}, 1},
    };
    for (const Case& c : cases) {
        CoefficientScreen s;
        s.open(c.keys);
        EXPECT_EQ(s.highlighted(), c.field) << c.keys.back();
    }
}

TEST(CoefficientEditor, F3RestoresTheBuiltInSetAndEscapeKeepsIt) {
    CoefficientScreen s;
    s.state().modeCoefficients(1, 1) = 9;
    s.state().modeCoefficients(3, 2) = 1.5f;
    s.state().coefficientSetName = "MY SET";
    // F3 writes the built-in set and keeps the editor open; ESC then ends it without undoing the
    // restore.
    EXPECT_TRUE(s.open({"F3", "ESC"}));
    for (int mode = 1; mode <= 4; ++mode) {
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(s.coefficient(mode, k), kBuiltIn[mode - 1][k - 1]);
    }
    EXPECT_EQ(s.state().coefficientSetName, "DEFAULT");
    EXPECT_TRUE(s.rowTrimmed(20).empty());

    // The redraw drops what was typed and puts the bar back on field 1.
    CoefficientScreen t;
    t.open({"DOWN", "1.5", "F3"});
    EXPECT_EQ(t.field(2), "0.94");
    EXPECT_EQ(t.highlighted(), 1);
}

TEST(CoefficientEditor, EscapeLeavesTheSetAsItWas) {
    CoefficientScreen s;
    s.state().modeCoefficients(2, 1) = 9;
    s.state().coefficientSetName = "MY SET";
    // The result is true although nothing was stored: it tells that the editor ended, not that
    // data changed. The typed 5 is dropped, and the values set beforehand stay, unlike after F3.
    EXPECT_TRUE(s.open({"5", "ESC"}));
    EXPECT_EQ(s.coefficient(1, 1), 6.8f);
    EXPECT_EQ(s.coefficient(2, 1), 9.0f);
    EXPECT_EQ(s.state().coefficientSetName, "MY SET");
}

TEST(CoefficientEditor, AltTwoOnTheMenuBarRunsTheEditor) {
    Scenario s;
    // Goes through the program's menu instead of calling the editor directly, which also covers
    // what follows a store: the recalculation flag is set and the menu prompt is back on the
    // screen.
    s.run({"ALT2", "F2"});
    EXPECT_EQ(s.state().coefficientSetName, "NON-STANDARD COEFFICIENTS");
    EXPECT_EQ(s.state().modeCoefficients(1, 2), 0.94f);
    EXPECT_TRUE(isSet(s.state().recalcNeeded));
    EXPECT_EQ(s.text(8, 14, 44), "Please choose your next action from the menu");
}
