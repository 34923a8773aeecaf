#include "core/words.h"
#include "screens/COEFF.h"

#include <array>
#include <cmath>

#include "console/keys.h"
#include "core/numbers.h"
#include "model/FILLARRA.h"
#include "app/dialogue.h"
#include "app/program.h"

namespace zanto {

namespace {

constexpr int kFieldCount = 17;
constexpr int kTitleField = 17;
constexpr int kTitleWidth = 25;

struct CoefficientField {
    int row;
    int column;
    int width;
};

// Field 4 * (mode - 1) + k holds coefficient k (A, B, C, D) of the mode; the
// exponents B and D stand one row above their equation line.
CoefficientField fieldOf(int field) {
    if (field == kTitleField) return {20, 25, kTitleWidth};
    static constexpr std::array<int, 4> columns = {19, 33, 54, 66};
    static constexpr std::array<int, 4> widths = {7, 4, 7, 4};
    int mode = (field - 1) / 4 + 1;
    int k = (field - 1) % 4;
    int equationRow = 6 + 4 * (mode - 1);
    bool exponent = k == 1 || k == 3;
    return {exponent ? equationRow - 1 : equationRow, columns[k], widths[k]};
}

bool isExponent(int field) { return field != kTitleField && (field - 1) % 4 % 2 == 1; }

std::string_view pictureOf(int field) { return isExponent(field) ? "#.##" : "##.####"; }

float largestValueOf(int field) { return isExponent(field) ? 1.99f : 99.9999f; }

// The editor's working values; nothing of them outlives one call.
struct CoefficientEditor {
    CoefficientEditor(Program& p, std::string& name) : program(p), setName(name) {}

    Program& program;
    std::string& setName;
    int currentField = 1;
    int previousField = 1;
    std::string typedText;

    Console& con() { return program.console; }

    void drawScreen() {
        Console& c = con();
        const SessionState& s = program.state;
        c.setColour(15, 0);
        c.clearScreen();
        printAt(program, 1, 1, "Change the coefficients used in the effort and schedule equations by moving");
        printAt(program, 2, 1, "between the fields using the cursor control keys.  Hit the 'F2' key to enter");
        printAt(program, 3, 1, "the data, the 'F3' key to restore the default values, or 'ESCape'to return.");
        showKeyLine(program, " F2 - ENTER DATA           F3 - RESTORE DEFAULT            ESC - EXIT SCREEN ");
        printAt(program, 6, 1, "Ada (OOD)    MM =         (KDSI)              TDEV =         (MM)");
        c.setColour(0, 15);
        printAt(program, 8, 1, " NON-ADA MODES ");
        c.setColour(15, 0);
        printAt(program, 10, 1, "ORGANIC      MM =         (KDSI)              TDEV =         (MM)");
        printAt(program, 14, 1, "SEMIDETACHED MM =         (KDSI)              TDEV =         (MM)");
        printAt(program, 18, 1, "EMBEDDED     MM =         (KDSI)              TDEV =         (MM)");
        for (int field = 1; field < kTitleField; ++field) {
            CoefficientField f = fieldOf(field);
            c.locate(f.row, f.column);
            c.printUsing(pictureOf(field), s.modeCoefficients((field - 1) / 4 + 1, (field - 1) % 4 + 1));
        }
        printAt(program, 20, 1, "Descriptive title =");
        printAt(program, 20, 25, setName);

        currentField = 1;
        previousField = 1;
        moveHighlight();
    }

    // The field left behind always goes back to plain colours; a coefficient
    // is printed again through its picture, the title as it stands.
    void moveHighlight() {
        Console& c = con();
        CoefficientField prev = fieldOf(previousField);
        std::string shown = c.screenText(prev.row, prev.column - 1, prev.width + 2);
        if (previousField != kTitleField) {
            float value = textToNumber(c.screenText(prev.row, prev.column, prev.width));
            shown = " " + picturedNumber(pictureOf(previousField), value) + " ";
        }
        c.setColour(15, 0);
        printAt(program, prev.row, prev.column - 1, shown);

        CoefficientField cur = fieldOf(currentField);
        std::string value = c.screenText(cur.row, cur.column, cur.width);
        c.setColour(0, 15);
        printAt(program, cur.row, cur.column - 1, " " + value + " ");
        c.setColour(15, 0);
    }

    void goTo(int field) {
        currentField = field;
        moveHighlight();
    }

    void echoTypedText() {
        Console& c = con();
        CoefficientField f = fieldOf(currentField);
        c.setColour(0, 15);
        printAt(program, f.row, f.column, std::string(static_cast<std::size_t>(f.width), ' '));
        c.locate(f.row, f.column);
        if (currentField == kTitleField) {
            c.printRaw(typedText);
        } else {
            c.printUsing(pictureOf(currentField), textToNumber(typedText));
        }
    }

    // Typing replaces the field's content; returns with the key that ended it
    // decoded in actionWord.
    void typeIntoField() {
        SessionState& s = program.state;
        CoefficientField f = fieldOf(currentField);
        typedText.clear();
        do {
            typedText += s.keyText;
            if (typedText.size() > static_cast<std::size_t>(f.width)) typedText.resize(static_cast<std::size_t>(f.width));
            // The title has no largest value; a number over its field's is dropped.
            if (currentField != kTitleField && textToNumber(typedText) > largestValueOf(currentField)) typedText.clear();
            echoTypedText();
        } while (readKey(program, KeyVariant::Coefficients) == words::kChar);
        echoTypedText();
        con().setColour(15, 0);
    }

    // False when a coefficient field reads as zero; the highlight is then on it.
    bool store() {
        SessionState& s = program.state;
        std::array<float, kFieldCount> values{};
        for (int field = 1; field < kTitleField; ++field) {
            CoefficientField f = fieldOf(field);
            float value = textToNumber(con().screenText(f.row, f.column, f.width));
            if (value == 0) {
                previousField = currentField;
                goTo(field);
                con().beep();
                return false;
            }
            values[static_cast<std::size_t>(field)] = std::fabs(value);
        }
        CoefficientField t = fieldOf(kTitleField);
        std::string title = con().screenText(t.row, t.column, t.width);
        if (title == "DEFAULT" + std::string(18, ' ')) title = "NON-STANDARD COEFFICIENTS";
        setName = title;
        for (int mode = 1; mode <= 4; ++mode) {
            for (int k = 1; k <= 4; ++k) {
                s.modeCoefficients(mode, k) = values[static_cast<std::size_t>(4 * (mode - 1) + k)];
            }
        }
        return true;
    }

    void run() {
        SessionState& s = program.state;
        drawScreen();
        bool keyPending = false;  // the key that ended typing is handled next
        for (;;) {
            if (!keyPending) {
                previousField = currentField;
                readKey(program, KeyVariant::Coefficients);
            }
            keyPending = false;
            const std::string& key = s.actionWord;
            if (key == words::kChar) {
                typeIntoField();
                keyPending = true;
            } else if (key == words::kUp || key == words::kPageUp || key == words::kLeft || key == words::kShiftTab) {
                goTo(currentField == 1 ? kFieldCount : currentField - 1);
            } else if (key == words::kDown || key == words::kPageDown || key == words::kReturn || key == words::kRight || key == words::kTab) {
                goTo(currentField == kFieldCount ? 1 : currentField + 1);
            } else if (key == words::kHome) {
                goTo(1);
            } else if (key == words::kEnd) {
                goTo(kFieldCount);
            } else if (key == words::kF2) {
                if (store()) break;
            } else if (key == words::kF3) {
                fillModelTables(program.state, words::kRestoreCoefficients, setName);
                drawScreen();
            } else if (key == words::kEscape) {
                break;
            }
        }
        con().clearScreen();
    }
};

}  // namespace

void editCoefficients(Program& program, std::string& coefficientSetName) {
    CoefficientEditor editor(program, coefficientSetName);
    editor.run();
}

}  // namespace zanto
