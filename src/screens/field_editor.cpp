#include "core/words.h"
#include "screens/field_editor.h"

#include <cmath>

#include "console/keys.h"
#include "core/numbers.h"
#include "app/program.h"

namespace zanto {

namespace {

struct FieldCells {
    int row;
    int column;
    int width;
};

FieldCells cellsOf(const Program& program, float field) {
    const FieldSpec& f = program.state.fieldTable(field);
    return {static_cast<int>(f.fieldRow), static_cast<int>(f.fieldColumn), static_cast<int>(f.fieldWidth)};
}

// Blanks over the field, then the value of the typed text through its picture,
// both in the colours of the value being typed.
void echoTypedValue(Program& program, int field) {
    Console& con = program.console;
    FieldCells f = cellsOf(program, static_cast<float>(field));
    con.setColour(0, 15);
    con.locate(f.row, f.column);
    con.printRaw(std::string(static_cast<std::size_t>(f.width), ' '));
    con.locate(f.row, f.column);
    con.printUsing(fieldPicture(field), textToNumber(program.editor.typedText));
}

}  // namespace

std::string fieldPicture(int field) {
    if (field == 21) return "###.#";
    if (field == 22) return "###.##";
    if (field == 23 || field == 24) return "##.#";
    if (field >= 34 && field <= 39) return "####.#";
    if (field >= 40) return "###.#";
    // The code module screens echo through pictures of their own; a plain
    // whole number as wide as the field serves anyone else.
    return "#######";
}

float referenceValue(const Program& program, int field) {
    const SessionState& s = program.state;
    switch (field) {
        case 21: return s.referenceHoursPerManMonth;
        case 22: return s.referenceDollarsPerManHour;
        case 23: return s.phasePercent(1, 6);
        case 24: return s.referenceAnnualChangeTraffic;
        default: return 0;
    }
}

void moveHighlight(Program& program) {
    Console& con = program.console;
    EditorState& ed = program.editor;

    // The previous field gets back the bar's cells, blanks on both sides included.
    FieldCells prev = cellsOf(program, ed.previousField);
    std::string shown = con.screenText(prev.row, prev.column - 1, prev.width + 2);
    int field = static_cast<int>(std::lround(ed.previousField));
    int fg = 7;
    if (ed.phaseScreenActive) {
        fg = 15;
    } else if (field >= 21 && field <= 24 && textToNumber(shown) != referenceValue(program, field)) {
        fg = 15;
    }
    con.setColour(fg, 0);
    con.locate(prev.row, prev.column - 1);
    con.printRaw(shown);

    // The bar is rebuilt from the value's own cells only.
    FieldCells cur = cellsOf(program, ed.currentField);
    std::string value = con.screenText(cur.row, cur.column, cur.width);
    con.setColour(0, 15);
    con.locate(cur.row, cur.column - 1);
    con.printRaw(" " + value + " ");
    con.setColour(15, 0);
}

void typeIntoField(Program& program) {
    SessionState& s = program.state;
    EditorState& ed = program.editor;
    int field = static_cast<int>(std::lround(ed.currentField));
    const FieldSpec& entry = s.fieldTable(field);
    auto width = static_cast<std::size_t>(entry.fieldWidth);

    do {
        ed.typedText += s.keyText;
        if (ed.typedText.size() > width) ed.typedText.resize(width);
        // A value over the limit is dropped; the next character starts afresh.
        // So is a negative value too wide for the picture ("-248" in "###.#"):
        // shown as "%-248.0" it would spill past the field and read back as 0.
        float value = textToNumber(ed.typedText);
        if (value > entry.fieldLimit || picturedNumber(fieldPicture(field), value).size() > width) ed.typedText.clear();
        echoTypedValue(program, field);
    } while (readKey(program, KeyVariant::Main) == words::kChar);

    echoTypedValue(program, field);
    program.console.setColour(15, 0);
}

void readFieldText(Program& program) {
    EditorState& ed = program.editor;
    FieldCells f = cellsOf(program, ed.currentField);
    ed.fieldText = program.console.screenText(f.row, f.column, f.width);
    program.state.actionWord = textToNumber(ed.fieldText) == 0 ? words::kInvalid : words::kValid;
}

}  // namespace zanto
