// The command table and dispatch of the menu items, with the steps that
// follow each command.
#include "shell/command_table.h"

#include <string>

#include "app/dialogue.h"
#include "app/estimating.h"
#include "app/program.h"
#include "core/words.h"
#include "reports/MAINT.h"
#include "reports/activity.h"
#include "reports/document_pages.h"
#include "reports/phase_display.h"
#include "reports/printed_reports.h"
#include "reports/results_display.h"
#include "screens/CODE.h"
#include "screens/COEFF.h"
#include "screens/constraint_screens.h"
#include "screens/factors_screen.h"
#include "screens/inflation_editor.h"
#include "shell/FACTFILE.h"
#include "shell/ZANTO.h"
#include "shell/begin.h"
#include "shell/commands.h"
#include "shell/session_file.h"

namespace zanto {

namespace {

// Factors are numbered from 1 to 20. Each value is looked up again from its rating, so the ratings
// must be in place before this runs.
void setFactorValuesFromRatings(SessionState& s) {
    for (int i = 1; i <= 20; ++i) s.factorValue(i) = s.developmentMultiplier(i, s.factorRating(i));
}

// editPhaseTable receives only the program, so the kind has to be in the session before the call.
// Constraints uses kinds 1 and 2, Misc uses 3 and 4.
void phaseScreen(Program& program, int kind) {
    program.state.phaseScreenKind = static_cast<float>(kind);
    editPhaseTable(program);
}

// Request 1 enters new code, 2 adapted code, and 3 edits or adds to the list. The count tells the
// entry screens where the list stands: 0 for a fresh list, or one past the new modules when
// adapted ones follow.
void codeModulePass(Program& program, float request, float count, const char* word) {
    SessionState& s = program.state;
    s.requestCode = request;
    s.moduleCount = count;
    s.actionWord = word;
    enterCodeModules(program, s.requestCode, s.moduleCount, s.actionWord);
}

// N keeps the list as it is and goes back to the menu.
bool newModuleListAgreed(Program& program) {
    if (confirmNewModuleList(program)) return true;
    showChooseNextAction(program);
    return false;
}

void changeEquations(Program& program) {
    editCoefficients(program, program.state.coefficientSetName);
    // The flag is set whenever the editor returns, whether or not a coefficient was changed.
    program.state.recalcNeeded = kTrue;
    showChooseNextAction(program);
}

void equationsSaved(Program& program) {
    program.state.requestCode = 3;
    factorFileRequest(program, 3);
    showChooseNextAction(program);
}

// Request 2 shows the maintenance figures and request 3 prints them. Only the menu row for
// printing adds a return to the next-action prompt.
void maintenanceRequest(Program& program, float request) {
    program.state.requestCode = request;
    maintenance(program, request);
}

// Request 1 of the maintenance module: its editor of the inflation percentages.
void inflationRequest(Program& program) {
    program.state.requestCode = 1;
    editInflation(program);
    showChooseNextAction(program);
}

// Taking the report as a function pointer lets the printing commands share one follow-up step.
void printedReport(Program& program, void (*print)(Program&)) {
    print(program);
    showChooseNextAction(program);
}

// The position gives the menu number, so Files is menu 1, and the menu numbers in kCommands must
// follow any change of order. The first letters are capitals and all differ, because the title
// search takes the first title that starts with the typed letter.
const MenuTitle kMenuTitles[] = {
    {"Files"}, {"Reports"}, {"Environment"}, {"Constraints"}, {"Misc"},
    {"Displays"}, {"Sloc"}, {"Begin"}, {"Quit"},
};

// Rows are found by their numbers, not by their position. Items within a menu must run from 1
// without a gap, since the highest number becomes the item count, and should start with different
// capitals for the letter search. The commas are part of the text and separate the items on the
// bar.
const Command kCommands[] = {
    {1, 1, "Save data file,", saveSessionFile},
    {1, 2, "Load data file,", loadSessionFile},
    {1, 3, "Restart", [](Program& p) { restartSession(p); }},

    {2, 1, "Full report,", [](Program& p) { printedReport(p, printFullReport); }},
    {2, 2, "Phase report,", [](Program& p) { printedReport(p, printPhaseReport); }},
    {2, 3, "Maintenance report,",
     [](Program& p) {
         maintenanceRequest(p, 3);
         showChooseNextAction(p);
     }},
    {2, 4, "CDRL page estimates", [](Program& p) { printedReport(p, printDocumentPageEstimates); }},

    {3, 1, "Edit factors,",
     [](Program& p) {
         editEnvironmentalFactors(p);
         removeConstraints(p);
     }},
    {3, 2, "Load factors,",
     [](Program& p) {
         p.state.requestCode = 2;
         factorFileRequest(p, 2);
         // The ratings become values before the editor opens. factorFileRequest does not report a
         // cancelled load, so these steps run then too and rebuild the values from the ratings
         // already in the session.
         setFactorValuesFromRatings(p.state);
         editEnvironmentalFactors(p);
         showChooseNextAction(p);
     }},
    {3, 3, "Save factors,",
     [](Program& p) {
         p.state.requestCode = 1;
         factorFileRequest(p, 1);
         // The estimate runs before the display, in the same order as at the end of beginSession.
         runEstimate(p);
         showPhaseDisplay(p);
     }},
    {3, 4, "Get Coefficient file,",
     [](Program& p) {
         p.state.requestCode = 4;
         factorFileRequest(p, 4);
         removeConstraints(p);
     }},
    {3, 5, "Ada use", showAdaUseNote},

    {4, 1, "Remove constraints,", removeConstraints},
    {4, 2, "Total schedule,", forceTotalSchedule},
    {4, 3, "Manpower by phase,", [](Program& p) { phaseScreen(p, 1); }},
    {4, 4, "Schedule by phase", [](Program& p) { phaseScreen(p, 2); }},

    {5, 1, "Sys Eng,", [](Program& p) { phaseScreen(p, 3); }},
    {5, 2, "DT&E,", [](Program& p) { phaseScreen(p, 4); }},
    {5, 3, "Inflation,", inflationRequest},
    {5, 4, "Change Equations,", changeEquations},
    {5, 5, "Equations Saved", equationsSaved},

    {6, 1, "Phase,", showPhaseDisplay},
    {6, 2, "Risk,", showResultsDisplay},
    {6, 3, "Activity,", showActivityDisplay},
    {6, 4, "Maintenance,", [](Program& p) { maintenanceRequest(p, 2); }},
    {6, 5, "CDRL", showDocumentPageEstimates},

    // The first three start a new list, once the user agrees that the
    // session's modules go; new code empties the list, adapted modules follow
    // the new ones.
    {7, 1, "Both New & Adapted,",
     [](Program& p) {
         if (!newModuleListAgreed(p)) return;
         codeModulePass(p, 1, 0, words::kQuick);
         // moduleCount is read only after the first pass returns: if that pass leaves it at 12,
         // the adapted modules start at 13.
         codeModulePass(p, 2, p.state.moduleCount + 1, words::kQuick);
         removeConstraints(p);
     }},
    {7, 2, "New Code Only,",
     [](Program& p) {
         if (!newModuleListAgreed(p)) return;
         codeModulePass(p, 1, 0, words::kQuick);
         removeConstraints(p);
     }},
    {7, 3, "Adapted Code Only,",
     [](Program& p) {
         if (!newModuleListAgreed(p)) return;
         codeModulePass(p, 2, 0, words::kQuick);
         removeConstraints(p);
     }},
    {7, 4, "Edit Or Add",
     [](Program& p) {
         // The count is passed unchanged and no agreement is asked for, because this command keeps
         // the existing list.
         codeModulePass(p, 3, p.state.moduleCount, words::kNone);
         removeConstraints(p);
     }},

    // Begin ends in the menu loop; Quit ends the program.
    {8, 1, "Hit Return Key To Start", [](Program& p) { beginSession(p); }},
    {9, 1, "Hit Return Key to Exit Zanto or Esc Key to Resume", [](Program& p) { quitProgram(p); }},
};

}  // namespace

std::span<const MenuTitle> menuTitles() { return kMenuTitles; }
std::span<const Command> commands() { return kCommands; }

// fillMenuTexts relies on nullptr to recognise an unused item, and runCommand to ignore one.
const Command* findCommand(int menu, int item) {
    for (const Command& c : kCommands)
        if (c.menu == menu && c.item == item) return &c;
    return nullptr;
}

// The counts are stored as text, and the menu loop turns them back into numbers. Menus and items
// count from 1, hence the m - 1 for the title array.
void fillMenuTexts(SessionState& s) {
    const int titleCount = static_cast<int>(std::size(kMenuTitles));
    s.menuCountText = std::to_string(titleCount);
    for (int m = 1; m <= titleCount; ++m) {
        MenuSpec& menu = s.menuText(m);
        menu.title = kMenuTitles[m - 1].title;
        int items = 0;
        for (int j = 1; j <= 5; ++j) {
            const Command* c = findCommand(m, j);
            // Unused places are cleared as well. Files has three commands, so its items 4 and 5
            // become empty and its count becomes "3".
            menu.items(j) = c ? c->text : "";
            if (c) items = j;
        }
        menu.itemCountText = std::to_string(items);
    }
}

void runCommand(Program& program, int menu, int item) {
    if (const Command* c = findCommand(menu, item)) c->run(program);
}

// The menu position is held as floats and converted here for the table lookup. The screen is
// cleared first so that the command starts on an empty one.
void dispatchCommand(Program& program) {
    program.console.setColour(15, 0);
    program.console.clearScreen();
    runCommand(program, static_cast<int>(program.state.menuIndex), static_cast<int>(program.state.menuItem));
}

// The helpers are called directly, not through the table, so menuIndex and menuItem keep their
// values. Any miscItem other than 4 is taken as 5.
void runShortcut(Program& program, int miscItem) {
    program.console.setColour(15, 0);
    program.console.clearScreen();
    if (miscItem == 4) {
        changeEquations(program);
    } else {
        equationsSaved(program);
    }
}

}  // namespace zanto
