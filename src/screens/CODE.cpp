// CODE: code-module sizing, the new and adapted entry screens and the list editor.
// As on every entry screen, typed values live only in the console cells until
// F2 reads them back; the module list lives only in the work file, read and
// written one record at a time.
#include "screens/CODE.h"

#include <exception>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "app/dialogue.h"
#include "app/estimating.h"
#include "app/program.h"
#include "app/recovery.h"
#include "terminal/keys.h"
#include "core/numbers.h"
#include "help/HELP.h"
#include "reports/printer_prompts.h"
#include "sections/sections.h"

namespace zanto {

namespace {

constexpr std::string_view kEntryKeyLine =
    " F1 - HELP                   F2 - ENTER DATA                ESC - EXIT SCREEN ";
constexpr std::string_view kEditKeyLine =
    " F1 - HELP        F2 - ENTER DATA        F5 - DELETE DATA          ESC - EXIT ";
constexpr std::string_view kAddKeyLine =
    " F1 - HELP         F2 - ENTER DATA         F5 - DELETE DATA        ESC - EXIT ";
constexpr std::string_view kMenuKeyLine =
    " F3 - EDIT         F7 - ADD NEW          F8 - ADD ADAPTED         ESC - EXIT  ";

// Fields of the program's field table: 25 to 28 the new module, 29 to 33 the
// adapted module.
constexpr int kNewName = 25;
constexpr int kMostProbable = 27;
constexpr int kAdaptedName = 29;
constexpr int kAdaptedSize = 30;

// How a module form was left.
enum class FormExit { Stored, Escape, Help, Delete };

// An instruction page, then a wait for any key.
void showInstructionPage(Program& program, int row, std::initializer_list<std::string_view> lines, int promptRow) {
    Console& con = program.console;
    con.setColour(kNormal);
    con.clearScreen();
    printLinesAt(program, row, lines);
    con.setColour(kReverse);
    printAt(program, promptRow, 1, "Hit any key to continue.");
    con.setColour(kNormal);
    waitForAnyKey(program);
}

void showNewInstructions(Program& program) {
    showInstructionPage(program, 5,
                        {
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
                        },
                        20);
}

void showAdaptedInstructions(Program& program) {
    showInstructionPage(program, 1,
                        {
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
                        },
                        21);
}

// The labels of a module form, each ending in column 34. The list editor
// writes the adapted module's percentages with capitals.
void printModuleLabels(Program& program, float kind, bool listEditor) {
    if (kind == 1) {
        printLabels(program, 11, 34,
                    {"Module Number =", "Module Name =", "Low Estimate =", "Most Probable =", "High Estimate ="});
    } else if (!listEditor) {
        printLabels(program, 11, 34,
                    {"Module Number =", "Module Name =", "Total DSI in module =", "% of design modified =",
                     "% of code modified =", "% of retest req'd ="});
    } else {
        printLabels(program, 11, 34,
                    {"Module Number =", "Module Name =", "Total DSI in module =", "% of Design Modified =",
                     "% of Code Modified =", "% of Retest Req'd ="});
    }
}

void drawEditorMenu(Program& program) {
    Console& con = program.console;
    con.setColour(kNormal);
    con.clearScreen();
    printLinesAt(program, 1,
                 {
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

void closeWorkFile(Program& program) {
    program.console.setColour(kNormal);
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

// The entry screens and the list editor, on the working values of one call.
class ModuleScreens {
public:
    ModuleScreens(Program& program, CodeScreenValues& values) : program_(program), values_(values) {}

    void enterModules(float& moduleCount);
    void listEditor(float& moduleCount);

private:
    Form moduleForm();
    std::string moduleName(const Form& form, float record) const;
    bool storeModule(Form& form, float& moduleCount);
    FormExit runForm(float& moduleCount);
    void drawEntryScreen(float& moduleCount, bool keepField);
    void drawModuleForm();
    bool chooseRecord(float moduleCount);
    void startAdding(float kind, float& moduleCount);

    Program& program_;
    CodeScreenValues& values_;
};

// The form of the current kind over the working module. A stored value too
// wide for its picture (12345678 from a loaded session) shows as "%12345678"
// and reads as 0; typing never leaves such a text, so the record keeps it.
Form ModuleScreens::moduleForm() {
    CodeModule& m = values_.module;
    auto size = [&](int field, std::string_view picture, float& value, WhenZero whenZero = WhenZero::StoreZero) {
        return numberField(field, picture, {.target = &value, .whenZero = whenZero, .overflowKeepsTarget = true});
    };
    std::vector<Field> fields;
    if (values_.kind == 1) {
        // A new module cannot do without its most probable size.
        fields = {textField(kNewName), size(26, "#######", m.value1),
                  size(kMostProbable, "#######", m.value2, WhenZero::Refuse), size(28, "#######", m.value3)};
    } else {
        fields = {textField(kAdaptedName), size(kAdaptedSize, "#######", m.value1), size(31, "###", m.value2),
                  size(32, "###", m.value3), size(33, "###", m.value4)};
    }
    return Form(program_, KeyVariant::CodeModule, std::move(fields), values_);
}

std::string ModuleScreens::moduleName(const Form& form, float record) const {
    std::string text = form.cells(form.firstField());
    if (text.find_first_not_of(' ') == std::string::npos) return "Module " + numberText(record);
    return text;
}

// F2: reads the form back and writes the record. False when the new module
// has no most probable size.
bool ModuleScreens::storeModule(Form& form, float& moduleCount) {
    // A blank name is named after the record it goes to, which in the list
    // editor is the record being edited, not the last one.
    const float record = values_.editMode ? values_.recordNumber : moduleCount;
    if (!form.commit()) return false;
    CodeModule& m = values_.module;
    m.kind = values_.kind;
    m.name = moduleName(form, record);
    if (m.kind == 1) {
        if (m.value1 == 0 && m.value3 == 0) m.value1 = m.value2;
        if (m.value3 == 0) m.value3 = m.value2;
        m.value4 = (4.0f * m.value2 + m.value1 + m.value3) / 6.0f;
    }
    withRecovery(program_, [&] { program_.workFile.write(static_cast<long long>(record), m); });
    if (!values_.editMode) moduleCount += 1;
    return true;
}

// The key loop of a module form, shared by the entry screens and the list editor.
FormExit ModuleScreens::runForm(float& moduleCount) {
    Form form = moduleForm();
    FormExit exit = FormExit::Stored;
    form.run([&](Key key) {
        if (key == Key::F2) {
            if (!storeModule(form, moduleCount)) return Next::ReadKey;
            exit = FormExit::Stored;
        } else if (key == Key::Escape) {
            exit = FormExit::Escape;
        } else if (key == Key::F1) {
            exit = FormExit::Help;
        } else if (key == Key::F5 && values_.editMode) {
            exit = FormExit::Delete;
        } else {
            return Next::ReadKey;  // the column keys and keys without meaning here
        }
        return Next::Leave;
    });
    return exit;
}

// An empty entry screen of the current kind for record moduleCount. After help
// the highlight stays on the field it was on.
void ModuleScreens::drawEntryScreen(float& moduleCount, bool keepField) {
    Console& con = program_.console;
    con.setColour(kNormal);
    con.clearScreen();
    if (moduleCount <= 0) moduleCount = 1;
    if (values_.kind == 1) {
        printLinesAt(program_, 1,
                     {
                         "For each module enter the requested information.  Use the cursor control",
                         "keys to move between fields to enter the requested data.  Hit the 'F2'",
                         "key when you are satisfied with the entries.  The data will only be put",
                         "into the program's data base when the 'F2' key is pressed.  When you are",
                         "through entering new code modules, hit the 'ESCape' key to continue with",
                         "the program.  Help is available by hitting the 'F1' key.",
                     });
    } else {
        printLinesAt(program_, 1,
                     {
                         "For each module enter the requested information.  Use the cursor keys to",
                         "move between fields until the data is correct.  Hit the 'F2' key when you",
                         "are satisfied with the entries.  The data will only be put into the program's",
                         "data base when the 'F2' key is pressed.  When you are through entering",
                         "adapted code modules, hit the 'ESCape' key to continue with the program.",
                         "Help is available by hitting the 'F1' key.",
                     });
    }
    showKeyLine(program_, kEntryKeyLine);
    printModuleLabels(program_, values_.kind, false);
    con.locate(11, 40);
    con.printNumber(moduleCount);
    values_.module = CodeModule{values_.kind, "", 0, 0, 0, 0};
    moduleForm().startAt(keepField ? values_.currentField : values_.kind == 1 ? kMostProbable : kAdaptedSize);
}

// Requests 1 and 2: one empty screen after another until ESCAPE.
void ModuleScreens::enterModules(float& moduleCount) {
    bool keepField = false;
    for (;;) {
        drawEntryScreen(moduleCount, keepField);
        keepField = false;
        switch (runForm(moduleCount)) {
            case FormExit::Stored:
            case FormExit::Delete: break;
            case FormExit::Help:
                showHelp(program_, static_cast<float>(values_.currentField));
                keepField = true;
                break;
            case FormExit::Escape:
                // The number on the screen belonged to a module never stored.
                moduleCount -= 1;
                closeWorkFile(program_);
                return;
        }
    }
}

// The form of the list editor, filled from the working module.
void ModuleScreens::drawModuleForm() {
    Console& con = program_.console;
    const CodeModule& m = values_.module;
    printModuleLabels(program_, values_.kind, true);
    con.locate(11, 40);
    con.printNumber(values_.recordNumber);
    Form form = moduleForm();
    form.show(form.firstField(), m.name);
    if (values_.kind == 1) printAt(program_, 16, 16, std::string(20, ' '));
    for (int field = form.firstField() + 1; field <= form.lastField(); ++field)
        form.show(field, *form.field(field).commit.target);
    form.startAt(values_.kind == 1 ? kMostProbable : kAdaptedSize);
}

// F3: asks for the index number; false when there is no such record.
bool ModuleScreens::chooseRecord(float moduleCount) {
    Console& con = program_.console;
    blankRow(program_, 23);
    float index = 0;
    for (;;) {
        printAt(program_, 8, 10, std::string(69, ' '));
        con.locate(8, 10);
        std::string line = readLine(program_, "Enter Desired Index Number ", false);
        if (line.empty()) continue;
        index = textToNumber(line);
        if (index != 0) break;
        con.beep();
    }
    showKeyLine(program_, kEditKeyLine);
    float record = roundHalfEven(index);
    bool exists = index <= moduleCount && record >= 1;
    CodeModule m;
    if (exists) {
        m = withRecovery(program_, [&] { return program_.workFile.read(static_cast<long long>(record)); });
        exists = m.kind != 0;
    }
    if (!exists) {
        con.setColour(kReverse);
        printAt(program_, 9, 10, "That record # does not exist.  Hit any key to continue");
        con.setColour(kNormal);
        waitForAnyKey(program_);
        return false;
    }
    values_.recordNumber = record;
    values_.module = m;
    values_.kind = m.kind == 2 ? 2 : 1;
    drawModuleForm();
    return true;
}

// F7 and F8: a new record after the last one in use.
void ModuleScreens::startAdding(float kind, float& moduleCount) {
    values_.addingModule = true;
    moduleCount += 1;
    values_.recordNumber = moduleCount;
    values_.kind = kind;
    values_.module = CodeModule{kind, "", 0, 0, 0, 0};
    showKeyLine(program_, kAddKeyLine);
    drawModuleForm();
}

void ModuleScreens::listEditor(float& moduleCount) {
    Console& con = program_.console;
    withRecovery(program_, [&] { program_.workFile.open(); });
    con.setColour(kNormal);
    con.clearScreen();
    con.locate(10, 1);
    askKey(program_, "Do you want a print out of the complete list before editing ([Y]/N)");
    if (program_.dialogue.answerKey != "N" && confirmPrinter(program_)) printModuleList(program_, moduleCount);
    for (;;) {
        values_.editMode = true;
        values_.addingModule = false;
        drawEditorMenu(program_);
        Key key = Key::Off;
        do {
            key = readKey(program_, KeyVariant::CodeModule);
        } while (key != Key::F3 && key != Key::F7 && key != Key::F8 && key != Key::Escape);
        if (key == Key::Escape) {
            closeWorkFile(program_);
            return;
        }
        if (key == Key::F3) {
            if (!chooseRecord(moduleCount)) continue;
        } else {
            startAdding(key == Key::F7 ? 1 : 2, moduleCount);
        }
        switch (runForm(moduleCount)) {
            case FormExit::Stored: break;
            case FormExit::Help:
                showHelp(program_, static_cast<float>(values_.currentField));
                if (values_.addingModule) moduleCount -= 1;
                break;
            case FormExit::Delete:
                if (values_.addingModule) {
                    moduleCount -= 1;
                } else {
                    // The record keeps its place, so later record numbers stay valid.
                    CodeModule deleted = values_.module;
                    deleted.kind = 0;
                    auto record = static_cast<long long>(values_.recordNumber);
                    withRecovery(program_, [&] { program_.workFile.write(record, deleted); });
                }
                break;
            case FormExit::Escape:
                if (values_.addingModule) moduleCount -= 1;
                closeWorkFile(program_);
                return;
        }
    }
}

}  // namespace

bool confirmNewModuleList(Program& program) {
    long long modules = 0;
    WorkFileModules records(program);
    records.forEachModule(static_cast<long long>(roundHalfEven(program.state.moduleCount)),
                          [&](long long, const CodeModule& m) { modules += m.kind == 1 || m.kind == 2; });
    if (modules == 0) return true;

    Console& con = program.console;
    con.setColour(kNormal);
    con.clearScreen();
    const std::string count = std::to_string(modules);
    const std::string removed = modules == 1 ? "the 1 module of this session will be removed."
                                             : "the " + count + " modules of this session will be removed.";
    std::string first = "This starts a new module list; " + removed;
    // The sentence on one row when it fits.
    int row = 10;
    if (first.size() <= static_cast<std::size_t>(Console::kColumns)) {
        printAt(program, row++, 1, first);
    } else {
        printAt(program, row++, 1, "This starts a new module list;");
        printAt(program, row++, 1, removed);
    }
    con.locate(row, 1);
    askKey(program, "Continue? (Y/[N])");
    return program.dialogue.answerKey == "Y";
}

void printModuleList(Program& program, float moduleCount) {
    // The listing of the Full report, without its leading blank line, as a
    // report of its own.
    WorkFileModules modules(program);
    const SectionOutput out = consoleSectionOutput(program);
    writeCodeModuleListing(out, static_cast<long long>(moduleCount), modules, false);
    endWithFormFeed(out);
}

void enterCodeModules(Program& program, CodeEntry entry, float& moduleCount, Instructions instructions,
                      CodeScreenValues& values) {
    const bool quick = instructions == Instructions::Skip;
    CloseWhenUnwinding guard{program};
    ModuleScreens screens(program, values);
    if (entry == CodeEntry::NewModules) {
        values.editMode = false;
        values.addingModule = false;
        if (!quick) showNewInstructions(program);
        withRecovery(program, [&] { program.workFile.recreate(); });
        values.kind = 1;
        screens.enterModules(moduleCount);
    } else if (entry == CodeEntry::AdaptedModules) {
        values.editMode = false;
        values.addingModule = false;
        if (!quick) showAdaptedInstructions(program);
        if (moduleCount <= 0) moduleCount = 1;
        values.kind = 2;
        withRecovery(program, [&] { program.workFile.open(); });
        screens.enterModules(moduleCount);
    } else {
        screens.listEditor(moduleCount);
    }
}

void enterCodeModules(Program& program, CodeEntry entry, float& moduleCount, Instructions instructions) {
    CodeScreenValues values;
    enterCodeModules(program, entry, moduleCount, instructions, values);
}

}  // namespace zanto
