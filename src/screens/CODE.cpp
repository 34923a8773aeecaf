// Code-module sizing: the new and adapted entry screens and the list editor.
// As on every entry screen, typed values live only in the console cells until
// F2 reads them back; the module list lives only in the work file, read and
// written one record at a time.
#include "core/words.h"
#include "screens/CODE.h"

#include <cmath>
#include <exception>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "console/keys.h"
#include "core/numbers.h"
#include "help/HELP.h"
#include "reports/printer_prompts.h"
#include "app/dialogue.h"
#include "app/program.h"
#include "app/recovery.h"

namespace zanto {

namespace {

constexpr float kNewName = 25;
constexpr float kNewLast = 28;
constexpr float kMostProbable = 27;
constexpr float kAdaptedName = 29;
constexpr float kAdaptedSize = 30;
constexpr float kAdaptedLast = 33;

constexpr std::string_view kEntryKeyLine =
    " F1 - HELP                   F2 - ENTER DATA                ESC - EXIT SCREEN ";
constexpr std::string_view kEditKeyLine =
    " F1 - HELP        F2 - ENTER DATA        F5 - DELETE DATA          ESC - EXIT ";
constexpr std::string_view kAddKeyLine =
    " F1 - HELP         F2 - ENTER DATA         F5 - DELETE DATA        ESC - EXIT ";
constexpr std::string_view kMenuKeyLine =
    " F3 - EDIT         F7 - ADD NEW          F8 - ADD ADAPTED         ESC - EXIT  ";

// How a module form was left.
enum class FormExit { Stored, Escape, Help, Delete };

struct Place {
    int row;
    int column;
    int width;
    float limit;
};

Place placeOf(const Program& program, float field) {
    const FieldSpec& f = program.state.fieldTable(field);
    return {static_cast<int>(f.fieldRow), static_cast<int>(f.fieldColumn), static_cast<int>(f.fieldWidth),
            f.fieldLimit};
}

bool isNameField(float field) { return field == kNewName || field == kAdaptedName; }

std::string_view pictureOf(float field) { return field > kAdaptedSize ? "###" : "#######"; }

float firstField(float kind) { return kind == 2 ? kAdaptedName : kNewName; }
float lastField(float kind) { return kind == 2 ? kAdaptedLast : kNewLast; }

// The field left behind goes back to white on black, bar cells included; the
// current one is shown black on white with a blank on each side.
void highlightField(Program& program) {
    Console& con = program.console;
    CodeScreenState& cs = program.code;
    Place old = placeOf(program, cs.previousField);
    std::string oldCells = con.screenText(old.row, old.column - 1, old.width + 2);
    con.setColour(15, 0);
    printAt(program, old.row, old.column - 1, oldCells);
    Place now = placeOf(program, cs.currentField);
    std::string value = con.screenText(now.row, now.column, now.width);
    con.setColour(0, 15);
    printAt(program, now.row, now.column - 1, " " + value + " ");
    con.setColour(15, 0);
}

// Typing into the current field, begun by the "CHAR" key in keyText. Returns
// with the key that ended it decoded in actionWord.
void typeIntoCodeField(Program& program) {
    Console& con = program.console;
    CodeScreenState& cs = program.code;
    Place place = placeOf(program, cs.currentField);
    cs.typedText.clear();
    do {
        cs.typedText += program.state.keyText;
        if (static_cast<int>(cs.typedText.size()) > place.width) cs.typedText.resize(place.width);
        // Name fields have a limit of 0: a name may not begin with a positive number.
        float value = textToNumber(cs.typedText);
        if (value > place.limit) cs.typedText.clear();
        // A negative value too wide for the picture ("-1E6") would show as
        // "%-1000000" past the field and read back as 0: it is dropped as well.
        if (!isNameField(cs.currentField) &&
            picturedNumber(pictureOf(cs.currentField), value).size() > static_cast<std::size_t>(place.width))
            cs.typedText.clear();
        con.setColour(0, 15);
        printAt(program, place.row, place.column, std::string(place.width, ' '));
        con.locate(place.row, place.column);
        if (isNameField(cs.currentField)) {
            con.printRaw(cs.typedText);
        } else {
            con.printUsing(pictureOf(cs.currentField), textToNumber(cs.typedText));
        }
        con.setColour(15, 0);
    } while (readKey(program, KeyVariant::CodeModule) == words::kChar);
}

// The working module's value behind a numeric field.
float storedValue(const CodeModule& m, float field) {
    if (field == kNewName + 1 || field == kAdaptedSize) return m.value1;
    if (field == kMostProbable || field == kAdaptedSize + 1) return m.value2;
    if (field == kNewLast || field == kAdaptedSize + 2) return m.value3;
    return m.value4;
}

// Value shown in a numeric field: a field that reads as zero gives 0, any
// other its absolute value (the picture has already made it whole).
float fieldValue(Program& program, float field) {
    Place place = placeOf(program, field);
    std::string text = program.console.screenText(place.row, place.column, place.width);
    // A stored value too wide for the picture (12345678 from a loaded session)
    // shows as "%12345678" and reads as 0. Typing never leaves such a text, so
    // the field was not changed and the record keeps its value.
    if (text.starts_with('%')) return std::fabs(storedValue(program.code.module, field));
    return std::fabs(textToNumber(text));
}

std::string fieldName(Program& program, float field, float record) {
    Place place = placeOf(program, field);
    std::string text = program.console.screenText(place.row, place.column, place.width);
    if (text.find_first_not_of(' ') == std::string::npos) return "Module " + numberText(record);
    return text;
}

// F2: reads the form back and writes the record. False when the new module
// has no most probable size.
bool storeModule(Program& program, float& moduleCount) {
    CodeScreenState& cs = program.code;
    // A blank name is named after the record it goes to, which in the list
    // editor is the record being edited, not the last one.
    const float record = cs.editMode ? cs.recordNumber : moduleCount;
    CodeModule m;
    m.kind = cs.kind;
    if (cs.kind == 1) {
        m.name = fieldName(program, kNewName, record);
        float low = fieldValue(program, kNewName + 1);
        float mostProbable = fieldValue(program, kMostProbable);
        if (mostProbable == 0) {
            cs.currentField = kMostProbable;
            highlightField(program);
            program.console.beep();
            return false;
        }
        float high = fieldValue(program, kNewLast);
        if (low == 0 && high == 0) low = mostProbable;
        if (high == 0) high = mostProbable;
        m.value1 = low;
        m.value2 = mostProbable;
        m.value3 = high;
        m.value4 = (4.0f * mostProbable + low + high) / 6.0f;
    } else {
        m.name = fieldName(program, kAdaptedName, record);
        m.value1 = fieldValue(program, kAdaptedSize);
        m.value2 = fieldValue(program, kAdaptedSize + 1);
        m.value3 = fieldValue(program, kAdaptedSize + 2);
        m.value4 = fieldValue(program, kAdaptedLast);
    }
    cs.module = m;
    withRecovery(program, [&] { program.workFile.write(static_cast<long long>(record), m); });
    if (!cs.editMode) moduleCount += 1;
    return true;
}

// The key loop of a module form, shared by the entry screens and the list editor.
FormExit runForm(Program& program, float& moduleCount) {
    CodeScreenState& cs = program.code;
    for (;;) {
        cs.previousField = cs.currentField;
        std::string key = readKey(program, KeyVariant::CodeModule);
        if (key == words::kChar) {
            typeIntoCodeField(program);
            key = program.state.actionWord;
        }
        float first = firstField(cs.kind);
        float last = lastField(cs.kind);
        if (key == words::kUp || key == words::kPageUp) {
            cs.currentField = cs.currentField <= first ? last : cs.currentField - 1;
        } else if (key == words::kDown || key == words::kPageDown || key == words::kReturn) {
            cs.currentField = cs.currentField >= last ? first : cs.currentField + 1;
        } else if (key == words::kHome) {
            cs.currentField = first;
        } else if (key == words::kEnd) {
            cs.currentField = last;
        } else if (key == words::kF2) {
            if (storeModule(program, moduleCount)) return FormExit::Stored;
            continue;
        } else if (key == words::kEscape) {
            return FormExit::Escape;
        } else if (key == words::kF1) {
            return FormExit::Help;
        } else if (key == words::kF5 && cs.editMode) {
            return FormExit::Delete;
        } else {
            continue;
        }
        highlightField(program);
    }
}

void waitAfterInstructions(Program& program, int row) {
    program.console.setColour(0, 15);
    printAt(program, row, 1, "Hit any key to continue.");
    program.console.setColour(15, 0);
    waitForAnyKey(program);
}

void showNewInstructions(Program& program) {
    Console& con = program.console;
    con.setColour(15, 0);
    con.clearScreen();
    printLinesAt(program, 5, {
                            "You must input line of code estimates for the new code modules.",
                            "If you can break up the new code to be developed into small",
                            "modules, the model will be more accurate.  When estimating",
                            "new code consider the following:",
                            "",
                            "DELIVERED SOURCE INSTRUCTIONS:",
                            "     - Excludes comments, unmodified utility S/W",
                            "     - Includes JCL, format statements, data declarations",
                            "     - Includes any test drivers, etc.",
                            "",
                            "You will be asked to name each module and then input a",
                            "low estimate, a most probable estimate, and a high estimate for",
                            "that module.  You may enter any number of new code modules.",
                            "",
                        });
    waitAfterInstructions(program, 20);
}

void showAdaptedInstructions(Program& program) {
    Console& con = program.console;
    con.setColour(15, 0);
    con.clearScreen();
    printLinesAt(program, 1, {
                            "For each adapted code module you will be asked to enter a name",
                            "followed by four pieces of information as follows:",
                            "",
                            "Adapted Delivered Source Instructions (ADSI)",
                            "ADSI = Total lines of code in the software product being modified.",
                            "",
                            "Percent Design Modification (DM)",
                            "DM = Percent of adapted software's design which is modified in order",
                            "     to adapt it to the new objectives and environment. (0 - 100%)",
                            "",
                            "Percent Code Modification (CM)",
                            "CM = Percent of adapted software's code which is modified in order",
                            "     to adapt it to the new objectives and environment. (0 - 100%)",
                            "",
                            "Percent Integration Effort (IM)",
                            "IM = Percentage of effort required to integrate the adapted software",
                            "     into the overall product and to test the resulting product as ",
                            "     compared to the amount of integration and test effort required",
                            "     for the original software module. (0 - no limit)",
                            "",
                            "",
                        });
    waitAfterInstructions(program, 21);
}

void printNewLabels(Program& program) {
    printAt(program, 13, 21, "Low Estimate =");
    printAt(program, 14, 20, "Most Probable =");
    printAt(program, 15, 20, "High Estimate =");
}

// An empty entry screen of the current kind for record moduleCount. After help
// the highlight stays on the field it was on.
void drawEntryScreen(Program& program, float& moduleCount, bool keepField) {
    Console& con = program.console;
    CodeScreenState& cs = program.code;
    con.setColour(15, 0);
    con.clearScreen();
    if (moduleCount <= 0) moduleCount = 1;
    if (cs.kind == 1) {
        printLinesAt(program, 1, {
                                "For each module enter the requested information.  Use the cursor control",
                                "keys to move between fields to enter the requested data.  Hit the 'F2'",
                                "key when you are satisfied with the entries.  The data will only be put",
                                "into the program's data base when the 'F2' key is pressed.  When you are",
                                "through entering new code modules, hit the 'ESCape' key to continue with",
                                "the program.  Help is available by hitting the 'F1' key.",
                            });
    } else {
        printLinesAt(program, 1, {
                                "For each module enter the requested information.  Use the cursor keys to",
                                "move between fields until the data is correct.  Hit the 'F2' key when you",
                                "are satisfied with the entries.  The data will only be put into the program's",
                                "data base when the 'F2' key is pressed.  When you are through entering",
                                "adapted code modules, hit the 'ESCape' key to continue with the program.",
                                "Help is available by hitting the 'F1' key.",
                            });
    }
    showKeyLine(program, kEntryKeyLine);
    printAt(program, 11, 20, "Module Number =");
    printAt(program, 12, 22, "Module Name =");
    if (cs.kind == 1) {
        printNewLabels(program);
    } else {
        printAt(program, 13, 14, "Total DSI in module =");
        printAt(program, 14, 13, "% of design modified =");
        printAt(program, 15, 15, "% of code modified =");
        printAt(program, 16, 16, "% of retest req'd =");
    }
    con.locate(11, 40);
    con.printNumber(moduleCount);
    cs.module = CodeModule{cs.kind, "", 0, 0, 0, 0};
    if (!keepField) cs.currentField = cs.kind == 1 ? kMostProbable : kAdaptedSize;
    cs.previousField = cs.currentField;
    highlightField(program);
}

void closeWorkFile(Program& program) {
    program.console.setColour(15, 0);
    program.console.clearScreen();
    withRecovery(program, [&] { program.workFile.close(); });
}

// Closes the work file when a screen is left by unwinding; the ordinary ways
// out close it themselves, under the error recovery.
struct CloseWhenUnwinding {
    Program& program;
    int pending = std::uncaught_exceptions();
    ~CloseWhenUnwinding() {
        if (std::uncaught_exceptions() <= pending) return;
        try {
            program.workFile.close();
        } catch (...) {
        }
    }
};

// Requests 1 and 2: one empty screen after another until ESCAPE.
void enterModules(Program& program, float& moduleCount) {
    CodeScreenState& cs = program.code;
    bool keepField = false;
    for (;;) {
        drawEntryScreen(program, moduleCount, keepField);
        keepField = false;
        switch (runForm(program, moduleCount)) {
            case FormExit::Stored:
            case FormExit::Delete: break;
            case FormExit::Help:
                showHelp(program, cs.currentField);
                keepField = true;
                break;
            case FormExit::Escape:
                // The number on the screen belonged to a module never stored.
                moduleCount -= 1;
                closeWorkFile(program);
                return;
        }
    }
}

void drawEditorMenu(Program& program) {
    Console& con = program.console;
    con.setColour(15, 0);
    con.clearScreen();
    printLinesAt(program, 1, {
                            "Choose your desired action with the appropriate function key. The 'F3'",
                            "will let you edit existing modules, the 'F7'  will allow you to add a new",
                            "code module, while the 'F8' will add a new adapted code module.  Once in",
                            "edit mode, the data will only be put into the program's data base when the 'F2'",
                            "is hit.  To delete a module from the data base, hit the 'F5' key.  Hitting",
                            "the ESCape key while editing a module's data will not change the existing",
                            "data, but if you were adding the module it will be deleted.",
                        });
    showKeyLine(program, kMenuKeyLine);
}

// The form of the list editor, filled from the working module.
void drawModuleForm(Program& program) {
    Console& con = program.console;
    CodeScreenState& cs = program.code;
    const CodeModule& m = cs.module;
    printAt(program, 11, 20, "Module Number =");
    con.locate(11, 40);
    con.printNumber(cs.recordNumber);
    printAt(program, 12, 22, "Module Name =");
    printAt(program, 12, 40, m.name);
    if (cs.kind == 1) {
        printNewLabels(program);
        printAt(program, 16, 16, std::string(20, ' '));
        con.locate(13, 40);
        con.printUsing("#######", m.value1);
        con.locate(14, 40);
        con.printUsing("#######", m.value2);
        con.locate(15, 40);
        con.printUsing("#######", m.value3);
        cs.currentField = kMostProbable;
    } else {
        printAt(program, 13, 14, "Total DSI in module =");
        printAt(program, 14, 13, "% of Design Modified =");
        printAt(program, 15, 15, "% of Code Modified =");
        printAt(program, 16, 16, "% of Retest Req'd =");
        con.locate(13, 40);
        con.printUsing("#######", m.value1);
        con.locate(14, 40);
        con.printUsing("###", m.value2);
        con.locate(15, 40);
        con.printUsing("###", m.value3);
        con.locate(16, 40);
        con.printUsing("###", m.value4);
        cs.currentField = kAdaptedSize;
    }
    cs.previousField = cs.currentField;
    highlightField(program);
}

// F3: asks for the index number; false when there is no such record.
bool chooseRecord(Program& program, float moduleCount) {
    Console& con = program.console;
    CodeScreenState& cs = program.code;
    blankRow(program, 23);
    float index = 0;
    for (;;) {
        printAt(program, 8, 10, std::string(69, ' '));
        con.locate(8, 10);
        std::string line = readLine(program, "Enter Desired Index Number ", false);
        if (line.empty()) continue;
        index = textToNumber(line);
        if (index != 0) break;
        con.beep();
    }
    showKeyLine(program, kEditKeyLine);
    float record = roundHalfEven(index);
    bool exists = index <= moduleCount && record >= 1;
    CodeModule m;
    if (exists) {
        m = withRecovery(program, [&] { return program.workFile.read(static_cast<long long>(record)); });
        exists = m.kind != 0;
    }
    if (!exists) {
        con.setColour(0, 15);
        printAt(program, 9, 10, "That record # does not exist.  Hit any key to continue");
        con.setColour(15, 0);
        waitForAnyKey(program);
        return false;
    }
    cs.recordNumber = record;
    cs.module = m;
    cs.kind = m.kind == 2 ? 2 : 1;
    drawModuleForm(program);
    return true;
}

// F7 and F8: a new record after the last one in use.
void startAdding(Program& program, float kind, float& moduleCount) {
    CodeScreenState& cs = program.code;
    cs.addingModule = true;
    moduleCount += 1;
    cs.recordNumber = moduleCount;
    cs.kind = kind;
    cs.module = CodeModule{kind, "", 0, 0, 0, 0};
    showKeyLine(program, kAddKeyLine);
    drawModuleForm(program);
}

void listEditor(Program& program, float& moduleCount) {
    Console& con = program.console;
    CodeScreenState& cs = program.code;
    withRecovery(program, [&] { program.workFile.open(); });
    con.setColour(15, 0);
    con.clearScreen();
    con.locate(10, 1);
    askKey(program, "Do you want a print out of the complete list before editing ([Y]/N)");
    if (program.state.answerKey != "N" && confirmPrinter(program)) printModuleList(program, moduleCount);
    for (;;) {
        cs.editMode = true;
        cs.addingModule = false;
        drawEditorMenu(program);
        std::string key;
        do {
            key = readKey(program, KeyVariant::CodeModule);
        } while (key != words::kF3 && key != words::kF7 && key != words::kF8 && key != words::kEscape);
        if (key == words::kEscape) {
            closeWorkFile(program);
            return;
        }
        if (key == words::kF3) {
            if (!chooseRecord(program, moduleCount)) continue;
        } else {
            startAdding(program, key == words::kF7 ? 1 : 2, moduleCount);
        }
        switch (runForm(program, moduleCount)) {
            case FormExit::Stored: break;
            case FormExit::Help:
                showHelp(program, cs.currentField);
                if (cs.addingModule) moduleCount -= 1;
                break;
            case FormExit::Delete:
                if (cs.addingModule) {
                    moduleCount -= 1;
                } else {
                    // The record keeps its place, so later record numbers stay valid.
                    CodeModule deleted = cs.module;
                    deleted.kind = 0;
                    auto record = static_cast<long long>(cs.recordNumber);
                    withRecovery(program, [&] { program.workFile.write(record, deleted); });
                }
                break;
            case FormExit::Escape:
                if (cs.addingModule) moduleCount -= 1;
                closeWorkFile(program);
                return;
        }
    }
}

}  // namespace

void printModuleList(Program& program, float moduleCount) {
    Printer& printer = program.printer;
    auto count = static_cast<long long>(moduleCount);
    auto header = [&](std::initializer_list<std::pair<int, std::string_view>> items) {
        withRecovery(program, [&] {
            printer.printItem("INDEX #");
            for (const auto& [column, text] : items) {
                printer.tab(column);
                printer.printItem(text);
            }
            printer.endLine();
        });
    };
    auto rows = [&](float kind, int firstColumn) {
        for (long long n = 1; n <= count; ++n) {
            withRecovery(program, [&] {
                CodeModule m = program.workFile.read(n);
                if (m.kind != kind) return;
                printer.printNumber(static_cast<float>(n));
                printer.tab(10);
                printer.printItem(m.name);
                float values[] = {m.value1, m.value2, m.value3, m.value4};
                int shown = kind == 1 ? 3 : 4;
                for (int i = 0; i < shown; ++i) {
                    printer.tab(firstColumn + 10 * i);
                    printer.printNumber(values[i]);
                }
                printer.endLine();
            });
        }
    };
    header({{10, "NAME"}, {32, "LE"}, {42, "MP"}, {52, "HE"}});
    rows(1, 30);
    withRecovery(program, [&] { printer.endLine(); });
    header({{10, "NAME"}, {31, "ADSI"}, {41, "DM"}, {51, "CM"}, {61, "IM"}});
    rows(2, 30);
    withRecovery(program, [&] {
        printer.formFeed();
        printer.finish();
    });
}

void enterCodeModules(Program& program, float requestCode, float& moduleCount, const std::string& actionWord) {
    CodeScreenState& cs = program.code;
    // actionWord may be the session's own, which every key read overwrites.
    bool quick = actionWord == words::kQuick;
    CloseWhenUnwinding guard{program};
    if (requestCode == 1) {
        cs.editMode = false;
        cs.addingModule = false;
        if (!quick) showNewInstructions(program);
        withRecovery(program, [&] { program.workFile.recreate(); });
        cs.kind = 1;
        enterModules(program, moduleCount);
    } else if (requestCode == 2) {
        cs.editMode = false;
        cs.addingModule = false;
        if (!quick) showAdaptedInstructions(program);
        if (moduleCount <= 0) moduleCount = 1;
        cs.kind = 2;
        withRecovery(program, [&] { program.workFile.open(); });
        enterModules(program, moduleCount);
    } else if (requestCode == 3) {
        listEditor(program, moduleCount);
    }
}

}  // namespace zanto
