// COEFF: the equation coefficient editor, a form of the four equations of each
// development mode and the title of the set.
#include "screens/COEFF.h"

#include <array>
#include <vector>

#include "app/dialogue.h"
#include "app/program.h"
#include "terminal/keys.h"
#include "model/FILLARRA.h"
#include "screens/form.h"

namespace zanto {

namespace {

constexpr int kTitleField = 17;
constexpr int kTitleWidth = 25;

// Field 4 * (mode - 1) + k holds coefficient k (A, B, C, D) of the mode; the
// exponents B and D stand one row above their equation line. A coefficient
// that reads as zero cannot be stored.
Field coefficientField(SessionState& s, int field) {
    static constexpr std::array<int, 4> columns = {19, 33, 54, 66};
    static constexpr std::array<int, 4> widths = {7, 4, 7, 4};
    int mode = (field - 1) / 4 + 1;
    int k = (field - 1) % 4;
    int equationRow = 6 + 4 * (mode - 1);
    bool exponent = k == 1 || k == 3;
    return Field{.number = field,
                 .row = exponent ? equationRow - 1 : equationRow,
                 .column = columns[static_cast<std::size_t>(k)],
                 .width = widths[static_cast<std::size_t>(k)],
                 .picture = exponent ? "#.##" : "##.####",
                 .limit = exponent ? 1.99f : 99.9999f,
                 .commit = {.target = &s.modeCoefficients(mode, k + 1), .whenZero = WhenZero::Refuse}};
}

// The title takes any text up to its width.
Field titleField() {
    return Field{.number = kTitleField, .row = 20, .column = 25, .width = kTitleWidth, .typing = Typing::Text};
}

std::vector<Field> coefficientFields(SessionState& s) {
    std::vector<Field> fields;
    for (int field = 1; field < kTitleField; ++field) fields.push_back(coefficientField(s, field));
    fields.push_back(titleField());
    return fields;
}

// The editor's working values; nothing of them outlives one call.
struct CoefficientEditor {
    CoefficientEditor(Program& p, std::string& name)
        : program(p),
          setName(name),
          // The field left behind always goes back to plain colours; a
          // coefficient is printed again through its picture.
          form(p, KeyVariant::Coefficients, coefficientFields(p.state), values, {.throughPicture = true}) {}

    Program& program;
    std::string& setName;
    FormValues values;
    Form form;

    void drawScreen() {
        Console& c = program.console;
        c.setColour(kNormal);
        c.clearScreen();
        printLinesAt(program, 1,
                     {"Change the coefficients used in the effort and schedule equations by moving",
                      "between the fields using the cursor control keys.  Hit the 'F2' key to enter",
                      "the data, the 'F3' key to restore the default values, or 'ESCape'to return."});
        showKeyLine(program, " F2 - ENTER DATA           F3 - RESTORE DEFAULT            ESC - EXIT SCREEN ");
        printAt(program, 6, 1, "Ada (OOD)    MM =         (KDSI)              TDEV =         (MM)");
        c.setColour(kReverse);
        printAt(program, 8, 1, " NON-ADA MODES ");
        c.setColour(kNormal);
        printAt(program, 10, 1, "ORGANIC      MM =         (KDSI)              TDEV =         (MM)");
        printAt(program, 14, 1, "SEMIDETACHED MM =         (KDSI)              TDEV =         (MM)");
        printAt(program, 18, 1, "EMBEDDED     MM =         (KDSI)              TDEV =         (MM)");
        for (int field = 1; field < kTitleField; ++field) form.show(field, *form.field(field).commit.target);
        printAt(program, 20, 1, "Descriptive title =");
        form.show(kTitleField, setName);
        form.startAt(1);
    }

    // False when a coefficient field reads as zero; the highlight is then on it.
    bool store() {
        if (!form.commit()) return false;
        std::string title = form.cells(kTitleField);
        if (title == "DEFAULT" + std::string(18, ' ')) title = "NON-STANDARD COEFFICIENTS";
        setName = title;
        return true;
    }

    Next handleKey(Key key) {
        if (key == Key::Left || key == Key::ShiftTab) {
            form.goToPrevious();
        } else if (key == Key::Right || key == Key::Tab) {
            form.goToNext();
        } else if (key == Key::F2) {
            if (store()) return Next::Leave;
        } else if (key == Key::F3) {
            fillModelTables(program.state, TableFill::CoefficientsOnly, setName);
            drawScreen();
        } else if (key == Key::Escape) {
            return Next::Leave;
        }
        return Next::ReadKey;  // F1, F5 and keys without meaning here
    }

    void run() {
        drawScreen();
        form.run([this](Key key) { return handleKey(key); });
        program.console.clearScreen();
    }
};

}  // namespace

void editCoefficients(Program& program, std::string& coefficientSetName) {
    CoefficientEditor editor(program, coefficientSetName);
    editor.run();
}

}  // namespace zanto
