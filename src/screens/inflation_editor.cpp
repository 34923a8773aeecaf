// The inflation factors editor: fifteen yearly percentages in three columns.
// Like every entry screen it keeps the values on the screen while it runs and
// reads them back when it ends.
#include "screens/inflation_editor.h"

#include <vector>

#include "app/dialogue.h"
#include "app/program.h"
#include "terminal/keys.h"
#include "core/numbers.h"
#include "screens/form.h"

namespace zanto {

namespace {

// Edits the percentages through a form whose field numbers are the years, so the same 1 to 15
// indexes the session, the screen places and the fields. drawScreen copies the session to the
// screen, handleKey acts on each key the form passes on, and Escape commits the fields to the
// session. F3 and F4 write to the session at once and redraw from it, so their effect does not
// wait for Escape.
constexpr int kYears = 15;

struct YearPlace {
    int row;
    int labelColumn;
    int valueColumn;
};

// Three columns of five years: 1-5, 6-10, 11-15 on rows 6 to 10.
YearPlace yearPlace(int year) {
    // Each branch brings the year back to rows 6 to 10: year 3 lands on row 8, year 8 on row 8 and
    // year 13 on row 8, in three different columns.
    if (year <= 5) return {year + 5, 15, 23};
    if (year <= 10) return {year, 35, 43};
    return {year - 5, 55, 63};
}

// Every field commits through a pointer into the session, so the session must outlive the form
// built from this list.
std::vector<Field> inflationFields(SessionState& s) {
    std::vector<Field> fields;
    for (int y = 1; y <= kYears; ++y) {
        YearPlace at = yearPlace(y);
        fields.push_back(Field{.number = y,
                               .row = at.row,
                               .column = at.valueColumn,
                               .width = 4,
                               .picture = "##.#",
                               .limit = 99.9f,
                               .commit = {.target = &s.inflationPercent(y)}});
    }
    return fields;
}

class InflationEditor {
public:
    explicit InflationEditor(Program& program)
        : program_(program), form_(program, KeyVariant::Maintenance, inflationFields(program.state), values_) {}

    void run() {
        drawScreen();
        form_.run([this](Key key) { return handleKey(key); });
    }

private:
    void drawScreen();
    void setEveryYear(float percent);
    Next handleKey(Key key);

    Program& program_;
    FormValues values_;
    // Must stay declared after values_: members are constructed in declaration order, and the
    // form's constructor is handed values_.
    Form form_;
};

void InflationEditor::drawScreen() {
    Console& con = program_.console;
    const SessionState& s = program_.state;
    con.setColour(kNormal);
    con.clearScreen();
    for (int y = 1; y <= kYears; ++y) {
        YearPlace at = yearPlace(y);
        printAt(program_, at.row, at.labelColumn, numberText(static_cast<float>(y)) + (y <= 5 ? "   =" : " ="));
        con.setColour(kGrey);
        form_.show(y, s.inflationPercent(y));
        con.setColour(kNormal);
    }
    printAt(program_, 2, 33, "INFLATION  FACTORS");
    printAt(program_, 4, 15, "YEAR");
    printAt(program_, 4, 35, "YEAR");
    printAt(program_, 4, 55, "YEAR");
    con.locate(15, 1);
    con.printLine("Use the cursor and tab keys to move between fields.  Change the fields");
    con.printLine("manually as desired.  Hit the 'ESCape' key when ready to exit.  The values");
    con.printLine("being displayed when you exit will be used by the program to calculate the");
    con.printLine("yearly inflation for the maintenance costs.  Hitting the 'F3' key will reset");
    con.printLine("all values to zero.  Hitting the 'F4' key will set all values to year 1.");
    showKeyLine(program_, " ESC - Exit                  F3 - Zero Reset                  F4 - Year 1 Reset ");
    // Because this comes last in every redraw, F3 and F4 also put the user back on year 1.
    form_.startAt(1);
}

// Changes the session only; the screen keeps the old figures until drawScreen runs.
void InflationEditor::setEveryYear(float percent) {
    for (int y = 1; y <= kYears; ++y) program_.state.inflationPercent(y) = percent;
}

Next InflationEditor::handleKey(Key key) {
    const int year = form_.current();
    if (key == Key::Right || key == Key::Tab) {
        // Moves along a row and wraps at its end: 3 goes to 8, 8 to 13 and 13 back to 3. The Left
        // branch runs the same cycle backwards.
        form_.goTo(year <= 10 ? year + 5 : year - 10);
    } else if (key == Key::Left || key == Key::ShiftTab) {
        form_.goTo(year > 5 ? year - 5 : year + 10);
    } else if (key == Key::F3) {
        setEveryYear(0);
        drawScreen();
    } else if (key == Key::F4) {
        // The redraw drops entries that were not read back.
        float first = form_.readValue(1);
        // Year 1 has to be read before drawScreen clears the screen. A zero there leaves the
        // session as it was, so zeroing all years is left to F3.
        if (first != 0) setEveryYear(first);
        drawScreen();
    } else if (key == Key::Escape) {
        form_.commit();  // each year the absolute value its field shows, 0 for none
        return Next::Leave;
    }
    return Next::ReadKey;  // "SPACE BAR", "OFF", "F1", "F2" and others
}

}  // namespace

void editInflation(Program& program) { InflationEditor(program).run(); }

}  // namespace zanto
