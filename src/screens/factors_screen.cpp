#include "core/words.h"
#include "screens/factors_screen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "console/keys.h"
#include "core/numbers.h"
#include "help/HELP.h"
#include "model/FILLARRA.h"
#include "model/estimate.h"
#include "screens/field_editor.h"
#include "app/dialogue.h"
#include "app/program.h"

namespace zanto {

namespace {

constexpr int kFirstField = 1;
constexpr int kLastField = 24;
constexpr int kSecurityFactor = 17;
constexpr int kScheduleFactor = 19;
constexpr int kModeFactor = 20;

int fieldNumber(float field) { return static_cast<int>(std::lround(field)); }

int rowOf(const SessionState& s, int factor) { return static_cast<int>(s.fieldTable(factor).fieldRow); }
int codeColumnOf(const SessionState& s, int factor) { return static_cast<int>(s.fieldTable(factor).fieldColumn); }
int valueColumnOf(const SessionState& s, int factor) { return codeColumnOf(s, factor) + 5; }

std::string securityText(float rating) { return rating >= 4 ? "CL" : "UN"; }

std::string ratingText(const Program& program, int factor) {
    const SessionState& s = program.state;
    float rating = program.editor.editRating(factor);
    if (factor == kSecurityFactor) return securityText(rating);
    if (factor == kModeFactor) return modeCode(static_cast<int>(std::lround(rating)));
    return s.ratingCode(rating);
}

void printTotalMultiplier(Program& program) {
    Console& con = program.console;
    computeEaf(program.state);
    con.setColour(15, 0);
    con.locate(12, 40);
    con.printUsing("###.###", program.state.eaf);
}

// The factor's multiplier beside its code, in the colours of a changed value.
void printChangedValue(Program& program, int factor) {
    SessionState& s = program.state;
    Console& con = program.console;
    con.setColour(15, 0);
    con.locate(rowOf(s, factor), valueColumnOf(s, factor));
    con.printUsing("#.##", s.factorValue(factor));
}

void printCodeUnderBar(Program& program, int factor, const std::string& code) {
    Console& con = program.console;
    con.setColour(0, 15);
    con.locate(rowOf(program.state, factor), codeColumnOf(program.state, factor));
    con.printRaw(code);
}

// A numeric parameter: its label in white, its stored value in grey.
void printParameter(Program& program, int row, int labelColumn, std::string_view label, int valueColumn,
                    std::string_view picture, float value) {
    Console& con = program.console;
    con.setColour(15, 0);
    printAt(program, row, labelColumn, label);
    con.setColour(7, 0);
    con.locate(row, valueColumn);
    con.printUsing(picture, value);
}

void drawScreen(Program& program, bool keepField) {
    SessionState& s = program.state;
    EditorState& ed = program.editor;
    Console& con = program.console;

    con.clearScreen();
    con.setColour(15, 0);
    printAt(program, 1, 1, "Environmental Factor");
    printAt(program, 1, 25, "Rating");
    printAt(program, 1, 33, "Value");
    printAt(program, 1, 40, "Environmental Factor");
    printAt(program, 1, 66, "Rating");
    printAt(program, 1, 74, "Value");

    for (int i = 1; i <= 20; ++i) {
        int row = rowOf(s, i);
        con.setColour(15, 0);
        printAt(program, row, i <= 10 ? 1 : 40, s.factorName(i));
        con.setColour(7, 0);
        printAt(program, row, codeColumnOf(s, i), ratingText(program, i));
        con.locate(row, valueColumnOf(s, i));
        con.printUsing("#.##", s.developmentMultiplier(i, ed.editRating(i)));
    }
    s.securityCode = securityText(ed.editRating(kSecurityFactor));

    con.setColour(15, 0);
    printAt(program, 12, 20, "Total Multiplier = ");
    printTotalMultiplier(program);

    printParameter(program, 15, 1, "HOURS / MANMONTH = ", 28, "###.#", s.hoursPerManMonth);
    printParameter(program, 15, 40, "DEFAULT DT&E PERCENTAGE = ", 69, "##.#", s.dteNominalPercent);
    printParameter(program, 16, 1, "DOLLARS PER MANHOUR = ", 28, "###.##", s.dollarsPerManHour);
    printParameter(program, 16, 40, "ANNUAL CHANGE TRAFFIC =", 69, "##.#", s.annualChangeTraffic);

    con.setColour(15, 0);
    printLinesAt(program, 18,
                 {"Use the cursor and tab keys to move between fields.  The factor fields will",
                  "be incremented when the space bar is hit.  Change the other fields manually",
                  "as desired.  Hit the 'F2' key to enter the data.  Hit the 'ESC' key to exit",
                  "without changing the current program values.  Use 'F6' to input comments."});
    showKeyLine(program, " F1 - HELP       F2 - ENTER DATA      F6 - ADD COMMENTS      ESC - EXIT SCREEN ");

    if (!keepField) {
        ed.currentField = kFirstField;
        ed.previousField = kFirstField;
    }
    moveHighlight(program);
}

void cycleField(Program& program) {
    SessionState& s = program.state;
    EditorState& ed = program.editor;
    int field = fieldNumber(ed.currentField);

    if (field == kScheduleFactor || field > kModeFactor) return;  // not changeable here

    if (field == kSecurityFactor) {
        float rating = ed.editRating(field) == 3 ? 7.0f : 3.0f;
        ed.editRating(field) = rating;
        s.factorValue(field) = s.developmentMultiplier(field, rating);
        s.securityCode = securityText(rating);
        printCodeUnderBar(program, field, s.securityCode);
        printChangedValue(program, field);
        printTotalMultiplier(program);
    } else if (field == kModeFactor) {
        float mode = ed.editRating(field) >= 4 ? 1.0f : ed.editRating(field) + 1;
        ed.editRating(field) = mode;
        s.factorValue(field) = s.developmentMultiplier(field, mode);
        printCodeUnderBar(program, field, modeCode(static_cast<int>(mode)));
        // The modes' multipliers are all 1.00: the total stays as shown.
        printChangedValue(program, field);
    } else {
        float rating = ed.editRating(field) < 7 ? ed.editRating(field) + 1 : 1.0f;
        ed.editRating(field) = rating;
        s.factorValue(field) = s.developmentMultiplier(field, rating);
        printCodeUnderBar(program, field, s.ratingCode(rating));
        printChangedValue(program, field);
        printTotalMultiplier(program);
    }
    program.console.setColour(15, 0);
}

void enterComments(Program& program) {
    SessionState& s = program.state;
    Console& con = program.console;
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
        std::string reply = readLine(program, " ");
        if (reply.empty()) {
            // An empty first reply keeps the old comments; a later one ends the list.
            if (i > 1)
                for (int j = i; j <= 5; ++j) s.commentLine(j) = " ";
            return;
        }
        s.commentLine(i) = reply;
    }
}

void discardEdits(Program& program) {
    SessionState& s = program.state;
    for (int i = 1; i <= 20; ++i) s.factorValue(i) = s.developmentMultiplier(i, s.factorRating(i));
    computeEaf(s);
    program.console.clearScreen();
}

float storedValue(const SessionState& s, int field) {
    switch (field) {
        case 21: return s.hoursPerManMonth;
        case 22: return s.dollarsPerManHour;
        case 23: return s.dteNominalPercent;
        default: return s.annualChangeTraffic;
    }
}

void commitEdits(Program& program) {
    SessionState& s = program.state;
    EditorState& ed = program.editor;

    for (int field = 21; field <= 24; ++field) {
        ed.currentField = static_cast<float>(field);
        readFieldText(program);
        bool valid = s.actionWord == words::kValid;
        float value = std::fabs(textToNumber(ed.fieldText));
        // A stored value too wide for its field (a DT&E percentage of 100 from
        // a file) shows as "%100.0" and reads as zero. Typing never leaves such
        // a text, so the field was not changed: the stored value stays.
        if (ed.fieldText.starts_with('%')) {
            valid = true;
            value = std::fabs(storedValue(s, field));
        }
        switch (field) {
            case 21: s.hoursPerManMonth = valid ? std::min(value, 248.0f) : s.referenceHoursPerManMonth; break;
            case 22: s.dollarsPerManHour = valid ? value : s.referenceDollarsPerManHour; break;
            case 23: s.dteNominalPercent = valid ? std::min(value, 100.0f) : s.phasePercent(1, 6); break;
            case 24:
                s.annualChangeTraffic = valid ? std::min(value, 100.0f) : s.referenceAnnualChangeTraffic;
                break;
        }
    }

    for (int i = 1; i <= 20; ++i) {
        s.factorRating(i) = ed.editRating(i);
        s.factorValue(i) = s.developmentMultiplier(i, s.factorRating(i));
    }
    s.securityCode = securityText(s.factorRating(kSecurityFactor));
    computeEaf(s);
    program.console.clearScreen();
}

// The column rule: each key jumps to the other column on the same row.
float otherColumn(int field) {
    if (field <= 10) return static_cast<float>(field + 10);
    if (field <= 20) return static_cast<float>(field - 10);
    if (field <= 22) return static_cast<float>(field + 2);
    return static_cast<float>(field - 2);
}

}  // namespace

void editEnvironmentalFactors(Program& program) {
    SessionState& s = program.state;
    EditorState& ed = program.editor;

    s.recalcNeeded = kTrue;
    ed.phaseScreenActive = false;
    for (int i = 1; i <= 20; ++i) ed.editRating(i) = s.factorRating(i);
    drawScreen(program, false);

    // Typing ends with a key that this loop must handle before it reads another.
    bool keyHandedOver = false;
    for (;;) {
        ed.previousField = ed.currentField;
        if (!keyHandedOver) readKey(program, KeyVariant::Main);
        keyHandedOver = false;
        const std::string key = s.actionWord;
        int field = fieldNumber(ed.currentField);

        if (key == words::kChar) {
            if (field >= 21) {
                ed.typedText.clear();
                typeIntoField(program);
                keyHandedOver = true;
            }
            continue;
        }
        if (key == words::kUp || key == words::kPageUp) {
            ed.currentField = field == kFirstField ? kLastField : field - 1;
        } else if (key == words::kDown || key == words::kPageDown || key == words::kReturn) {
            ed.currentField = field == kLastField ? kFirstField : field + 1;
        } else if (key == words::kHome) {
            ed.currentField = kFirstField;
        } else if (key == words::kEnd) {
            ed.currentField = kLastField;
        } else if (key == words::kRight || key == words::kTab || key == words::kLeft || key == words::kShiftTab) {
            ed.currentField = otherColumn(field);
        } else if (key == words::kSpaceBar) {
            cycleField(program);
            continue;
        } else if (key == words::kF1) {
            s.helpTopic = ed.currentField;
            showHelp(program, s.helpTopic);
            // The help page may read keys of its own; the redraw keeps the field.
            s.actionWord = words::kF1;
            drawScreen(program, true);
            continue;
        } else if (key == words::kF6) {
            enterComments(program);
            drawScreen(program, false);
            continue;
        } else if (key == words::kEscape) {
            discardEdits(program);
            return;
        } else if (key == words::kF2) {
            commitEdits(program);
            return;
        } else {
            continue;  // "OFF" and keys without meaning here
        }
        moveHighlight(program);
    }
}

}  // namespace zanto
