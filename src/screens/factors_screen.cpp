/*
 * Lets the user change twenty rated factors and four numeric parameters on one screen, using the
 * shared form for movement, typing and reading back. Ratings are edited in a working copy and
 * reach the session's factorRating only on F2, but the multipliers in factorValue follow each key
 * press at once, so ESCAPE has to rebuild them from the untouched ratings. A parameter being typed
 * exists only as text in the screen cells until the form's commit reads it. The order is therefore
 * fixed: copy the ratings, draw, run the key loop, then read the cells back before the screen is
 * cleared.
 */
#include "screens/factors_screen.h"

#include <cmath>
#include <string>

#include "app/dialogue.h"
#include "app/program.h"
#include "terminal/keys.h"
#include "help/HELP.h"
#include "model/FILLARRA.h"
#include "model/estimate.h"
#include "model/figures.h"

namespace zanto {

namespace {

constexpr int kFirstField = 1;
// These numbers serve both as field numbers of the form and as indexes into the session's factor
// tables, so the two numberings must stay the same.
constexpr int kSecurityFactor = 17;
constexpr int kScheduleFactor = 19;
constexpr int kModeFactor = 20;

// The column rule: each key jumps to the other column on the same row.
int otherColumn(int field) {
    // Fields 1 to 10 pair with 11 to 20, and 21 and 22 with 23 and 24: 3 goes to 13 and back, 22
    // to 24 and back.
    if (field <= 10) return field + 10;
    if (field <= 20) return field - 10;
    if (field <= 22) return field + 2;
    return field - 2;
}

class FactorsScreen {
public:
    FactorsScreen(Program& program, FactorsScreenValues& values)
        : program_(program), values_(values), form_(factorsForm(program, values)) {}

    void run();

private:
    int rowOf(int factor) const { return form_.field(factor).row; }
    int codeColumnOf(int factor) const { return form_.field(factor).column; }
    // The code is two cells wide and the highlight bar adds a blank on each side, so a code at
    // column 29 has its bar on 28 to 31 and its multiplier at 34, clear of the bar.
    int valueColumnOf(int factor) const { return codeColumnOf(factor) + 5; }

    std::string ratingText(int factor) const;
    void printTotalMultiplier();
    void printChangedValue(int factor);
    void printCodeUnderBar(int factor, const std::string& code);
    void printParameter(int row, int labelColumn, std::string_view label, int valueColumn, std::string_view picture,
                        float value);
    void drawScreen(bool keepField);
    void cycleField();
    void enterComments();
    void discardEdits();
    void commitEdits();
    Next handleKey(Key key);

    Program& program_;
    FactorsScreenValues& values_;
    Form form_;
};

// Reads the working rating, not the stored one, so a redraw after help or comments still shows
// uncommitted changes.
std::string FactorsScreen::ratingText(int factor) const {
    const SessionState& s = program_.state;
    float rating = values_.editRating(factor);
    if (factor == kSecurityFactor) return securityCodeText(rating);
    if (factor == kModeFactor) return modeCode(static_cast<int>(std::lround(rating)));
    return s.ratingCode(rating);
}

// Computes the total afresh before printing it, so a caller that changes a factor stores its new
// multiplier first.
void FactorsScreen::printTotalMultiplier() {
    Console& con = program_.console;
    computeEaf(program_.state);
    con.setColour(kNormal);
    con.locate(12, 40);
    con.printUsing("###.###", program_.state.eaf);
}

// The factor's multiplier beside its code, in the colours of a changed value.
void FactorsScreen::printChangedValue(int factor) {
    Console& con = program_.console;
    con.setColour(kNormal);
    con.locate(rowOf(factor), valueColumnOf(factor));
    con.printUsing("#.##", program_.state.factorValue(factor));
}

// Overwrites only the code's own cells, leaving the bar's blanks. The form later copies these
// cells off the screen when the highlight moves on, so the new code has to be there.
void FactorsScreen::printCodeUnderBar(int factor, const std::string& code) {
    Console& con = program_.console;
    con.setColour(kReverse);
    con.locate(rowOf(factor), codeColumnOf(factor));
    con.printRaw(code);
}

// A numeric parameter: its label in white, its stored value in grey.
void FactorsScreen::printParameter(int row, int labelColumn, std::string_view label, int valueColumn,
                                   std::string_view picture, float value) {
    Console& con = program_.console;
    con.setColour(kNormal);
    printAt(program_, row, labelColumn, label);
    con.setColour(kGrey);
    con.locate(row, valueColumn);
    con.printUsing(picture, value);
}

void FactorsScreen::drawScreen(bool keepField) {
    SessionState& s = program_.state;
    Console& con = program_.console;

    con.clearScreen();
    con.setColour(kNormal);
    printAt(program_, 1, 1, "Environmental Factor");
    printAt(program_, 1, 25, "Rating");
    printAt(program_, 1, 33, "Value");
    printAt(program_, 1, 40, "Environmental Factor");
    printAt(program_, 1, 66, "Rating");
    printAt(program_, 1, 74, "Value");

    for (int i = 1; i <= 20; ++i) {
        int row = rowOf(i);
        con.setColour(kNormal);
        printAt(program_, row, i <= 10 ? 1 : 40, s.factorName(i));
        con.setColour(kGrey);
        printAt(program_, row, codeColumnOf(i), ratingText(i));
        con.locate(row, valueColumnOf(i));
        con.printUsing("#.##", s.developmentMultiplier(i, values_.editRating(i)));
    }
    s.securityCode = securityCodeText(values_.editRating(kSecurityFactor));

    con.setColour(kNormal);
    printAt(program_, 12, 20, "Total Multiplier = ");
    printTotalMultiplier();

    // Row, column and picture width must agree with the form's places for fields 21 to 24, because
    // the commit reads the values back from exactly those cells.
    printParameter(15, 1, "HOURS / MANMONTH = ", 28, "###.#", s.hoursPerManMonth);
    printParameter(15, 40, "DEFAULT DT&E PERCENTAGE = ", 69, "##.#", s.dteNominalPercent);
    printParameter(16, 1, "DOLLARS PER MANHOUR = ", 28, "###.##", s.dollarsPerManHour);
    printParameter(16, 40, "ANNUAL CHANGE TRAFFIC =", 69, "##.#", s.annualChangeTraffic);

    con.setColour(kNormal);
    printLinesAt(program_, 18,
                 {"Use the cursor and tab keys to move between fields.  The factor fields will",
                  "be incremented when the space bar is hit.  Change the other fields manually",
                  "as desired.  Hit the 'F2' key to enter the data.  Hit the 'ESC' key to exit",
                  "without changing the current program values.  Use 'F6' to input comments."});
    showKeyLine(program_, " F1 - HELP       F2 - ENTER DATA      F6 - ADD COMMENTS      ESC - EXIT SCREEN ");

    // Has to come after all the printing: the form builds the highlight bar from the characters
    // already on the screen.
    form_.startAt(keepField ? form_.current() : kFirstField);
}

// Steps the current factor to its next rating and stores the new multiplier in the session state
// straight away, since the printing methods take it from there. The stored rating stays as it was
// until the commit.
void FactorsScreen::cycleField() {
    SessionState& s = program_.state;
    int field = form_.current();

    if (field == kScheduleFactor || field > kModeFactor) return;  // not changeable here

    float& rating = values_.editRating(field);
    if (field == kSecurityFactor) {
        // Only two ratings are offered here: 3 becomes 7, and anything else becomes 3.
        rating = rating == 3 ? 7.0f : 3.0f;
        s.factorValue(field) = s.developmentMultiplier(field, rating);
        s.securityCode = securityCodeText(rating);
        printCodeUnderBar(field, s.securityCode);
        printChangedValue(field);
        printTotalMultiplier();
    } else if (field == kModeFactor) {
        // Runs 1, 2, 3, 4 and then back to 1.
        rating = rating >= 4 ? 1.0f : rating + 1;
        s.factorValue(field) = s.developmentMultiplier(field, rating);
        printCodeUnderBar(field, modeCode(static_cast<int>(rating)));
        // The modes' multipliers are all 1.00: the total stays as shown.
        printChangedValue(field);
    } else {
        // Runs from 1 up to 7 and then back to 1.
        rating = rating < 7 ? rating + 1 : 1.0f;
        s.factorValue(field) = s.developmentMultiplier(field, rating);
        printCodeUnderBar(field, s.ratingCode(rating));
        printChangedValue(field);
        printTotalMultiplier();
    }
    program_.console.setColour(kNormal);
}

void FactorsScreen::enterComments() {
    SessionState& s = program_.state;
    Console& con = program_.console;
    con.clearScreen();
    con.printLine("You may enter up to 5 strings of comments to identify the environmental");
    con.printLine("factors (or anything else you want to explain) in the printed reports.  A");
    con.printLine("string can be any length up to the maximum string length of 256 characters.");
    con.printLine("Hit the RETURN key to end each string of comments.  Hit the RETURN key without");
    con.printLine("entering anything to terminate entering strings.  Any previously stored");
    con.printLine("comments are displayed first.");
    con.printLine("");
    con.printLine("PREVIOUS COMMENTS");
    for (int i = 1; i <= 5; ++i) con.printLine(s.commentLine(i));
    con.printLine("");
    con.printLine("NEW COMMENTS - Hit RETURN to accept previous comments without change.");

    for (int i = 1; i <= 5; ++i) {
        std::string reply = readLine(program_, " ");
        if (reply.empty()) {
            // An empty first reply keeps the old comments; a later one ends the list.
            if (i > 1)
                for (int j = i; j <= 5; ++j) s.commentLine(j) = " ";
            return;
        }
        s.commentLine(i) = reply;
    }
}

void FactorsScreen::discardEdits() {
    SessionState& s = program_.state;
    // The ratings were never touched, so they give back the multipliers that cycleField replaced.
    // Typed parameters need no undoing, as they vanish with the screen.
    for (int i = 1; i <= 20; ++i) s.factorValue(i) = s.developmentMultiplier(i, s.factorRating(i));
    computeEaf(s);
    program_.console.clearScreen();
}

void FactorsScreen::commitEdits() {
    SessionState& s = program_.state;
    // Must run before the screen is cleared, since it reads the cells. Its result can be ignored
    // because no field of this form uses the Refuse rule, the only one that makes it return false.
    form_.commit();  // the four parameters; a field reading zero takes its reference value

    for (int i = 1; i <= 20; ++i) {
        s.factorRating(i) = values_.editRating(i);
        s.factorValue(i) = s.developmentMultiplier(i, s.factorRating(i));
    }
    s.securityCode = securityCodeText(s.factorRating(kSecurityFactor));
    computeEaf(s);
    program_.console.clearScreen();
}

// Receives only the keys the form's loop has not used itself: typed characters, the up and down
// keys, RETURN, HOME and END never get here.
Next FactorsScreen::handleKey(Key key) {
    if (key == Key::Right || key == Key::Tab || key == Key::Left || key == Key::ShiftTab) {
        // With only two columns, left and right lead to the same place, so all four keys share one
        // rule.
        form_.goTo(otherColumn(form_.current()));
    } else if (key == Key::SpaceBar) {
        cycleField();
    } else if (key == Key::F1) {
        // The help page reads keys of its own; the redraw keeps the field.
        showHelp(program_, form_.current());
        drawScreen(true);
    } else if (key == Key::F6) {
        enterComments();
        // The comment dialogue has cleared the screen, so everything is drawn again, with the
        // highlight back on the first field.
        drawScreen(false);
    } else if (key == Key::Escape) {
        discardEdits();
        return Next::Leave;
    } else if (key == Key::F2) {
        commitEdits();
        return Next::Leave;
    }
    return Next::ReadKey;  // "OFF" and keys without meaning here
}

void FactorsScreen::run() {
    SessionState& s = program_.state;
    s.recalcNeeded = kTrue;
    // Fills the working ratings on every entry, before the first draw reads them, so edits left in
    // values kept by the caller do not carry over.
    for (int i = 1; i <= 20; ++i) values_.editRating(i) = s.factorRating(i);
    drawScreen(false);
    form_.run([this](Key key) { return handleKey(key); });
}

}  // namespace

Form factorsForm(Program& program, FormValues& values) {
    SessionState& s = program.state;
    std::vector<Field> fields;
    // Coded fields take no typing and have no commit target, so the form's commit skips them;
    // commitEdits stores the ratings itself.
    for (int factor = 1; factor <= 20; ++factor) fields.push_back(codedField(factor));

    // Each parameter shows bright while it differs from its reference value,
    // which also replaces a field that reads as zero on commit.
    struct Parameter {
        std::string_view picture;
        // A reference to the session's own value, so taking its address below gives a pointer that
        // stays valid after this local table is gone.
        float& stored;
        float most;
        float reference;
    };
    // The order must follow field numbers 21 to 24, which fix each value's place on the screen.
    // The third entry caps what a commit stores, apart from the limit on typing: 300.0 hours
    // standing in the cells is stored as 248.
    const Parameter parameters[] = {
        {"###.#", s.hoursPerManMonth, 248, s.referenceHoursPerManMonth},
        {"###.##", s.dollarsPerManHour, kNoLimit, s.referenceDollarsPerManHour},
        {"##.#", s.dteNominalPercent, 100, s.phasePercent(1, 6)},
        {"##.#", s.annualChangeTraffic, 100, s.referenceAnnualChangeTraffic},
    };
    int number = 21;
    for (const Parameter& p : parameters) {
        // A stored percentage of 100 is too wide for "##.#" and shows with a leading "%". The
        // overflow rule then keeps the 100 instead of taking the reference value.
        Field f = numberField(number++, p.picture,
                              {.target = &p.stored,
                               .whenZero = WhenZero::Fallback,
                               .fallback = p.reference,
                               .most = p.most,
                               .overflowKeepsTarget = true});
        f.reference = p.reference;
        fields.push_back(f);
    }
    // Grey applies to the coded fields when the highlight leaves them; the parameters have a
    // reference value, which decides their colour instead.
    return Form(program, KeyVariant::Main, std::move(fields), values, {.foreground = 7});
}

void editEnvironmentalFactors(Program& program, FactorsScreenValues& values) { FactorsScreen(program, values).run(); }

void editEnvironmentalFactors(Program& program) {
    FactorsScreenValues values;
    editEnvironmentalFactors(program, values);
}

}  // namespace zanto
