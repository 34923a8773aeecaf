// The command table and dispatch of the menu items, with the steps that
// follow each command.
#include "shell/command_table.h"

#include <algorithm>
#include <string>

#include "app/dialogue.h"
#include "app/estimating.h"
#include "app/program.h"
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

// Overwrites the values of factors 1 to 20 with the multiplier that belongs to each one's current
// rating, so the ratings must be in place before the call.
void setFactorValuesFromRatings(SessionState& s) {
    for (int i = 1; i <= 20; ++i) s.factorValue(i) = s.developmentMultiplier(i, s.factorRating(i));
}

// The session's count is set before the entry screen runs, so the session and the argument start
// with the same figure: 0 for an empty list, or one past the last module to append.
void codeModulePass(Program& program, CodeEntry entry, float count, Instructions instructions) {
    SessionState& s = program.state;
    s.moduleCount = count;
    enterCodeModules(program, entry, s.moduleCount, instructions);
}

// N keeps the list as it is and goes back to the menu.
bool newModuleListAgreed(Program& program) {
    if (confirmNewModuleList(program)) return true;
    showChooseNextAction(program);
    return false;
}

// Shared by the Misc item and Alt+2. The recalculation flag is set whenever the editor returns,
// whether or not a coefficient changed.
void changeEquations(Program& program) {
    editCoefficients(program, program.state.coefficientSetName);
    program.state.recalcNeeded = kTrue;
    showChooseNextAction(program);
}

void equationsSaved(Program& program) {
    factorFileRequest(program, FactorFileRequest::SaveCoefficients);
    showChooseNextAction(program);
}

// The maintenance module's editor of the inflation percentages.
void inflationRequest(Program& program) {
    editInflation(program);
    showChooseNextAction(program);
}

void printedReport(Program& program, void (*print)(Program&)) {
    print(program);
    showChooseNextAction(program);
}

// A title's place in this array is its menu number: menu 1 is kMenuTitles[0]. Inserting a title
// shifts those after it, and the menu numbers in kCommands must move with them.
const MenuTitle kMenuTitles[] = {
    {"Files"}, {"Reports"}, {"Environment"}, {"Constraints"}, {"Misc"}, {"Displays"}, {"Sloc"}, {"Begin"}, {"Quit"},
};

// Item numbers must run from 1 without gaps within a menu, because itemCount takes the highest
// number and a gap would show as an empty item. First letters should differ within a menu, since a
// typed letter picks the first match. The lambdas cannot capture, as run is a plain function
// pointer.
const Command kCommands[] = {
    {1, 1, "Save data file,", saveSessionFile},
    {1, 2, "Load data file,", [](Program& p) { loadSessionFile(p); }},
    {1, 3, "Restart", [](Program& p) { restartSession(p); }},

    {2, 1, "Full report,", [](Program& p) { printedReport(p, printFullReport); }},
    {2, 2, "Phase report,", [](Program& p) { printedReport(p, printPhaseReport); }},
    {2, 3, "Maintenance report,",
     [](Program& p) {
         maintenance(p, MaintenanceOutput::Report);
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
         factorFileRequest(p, FactorFileRequest::LoadFactors);
         // Runs after a cancelled or refused load as well; the values then come from the ratings
         // the session already had, and the editor opens on those.
         setFactorValuesFromRatings(p.state);
         editEnvironmentalFactors(p);
         showChooseNextAction(p);
     }},
    {3, 3, "Save factors,",
     [](Program& p) {
         factorFileRequest(p, FactorFileRequest::SaveFactors);
         // The estimate and the phase display follow even when the user gave no file name.
         runEstimate(p);
         showPhaseDisplay(p);
     }},
    {3, 4, "Get Coefficient file,",
     [](Program& p) {
         factorFileRequest(p, FactorFileRequest::LoadCoefficients);
         removeConstraints(p);
     }},
    {3, 5, "Ada use", showAdaUseNote},

    {4, 1, "Remove constraints,", removeConstraints},
    {4, 2, "Total schedule,", forceTotalSchedule},
    {4, 3, "Manpower by phase,", [](Program& p) { editPhaseTable(p, PhaseScreen::Staff); }},
    {4, 4, "Schedule by phase", [](Program& p) { editPhaseTable(p, PhaseScreen::Schedule); }},

    {5, 1, "Sys Eng,", [](Program& p) { editPhaseTable(p, PhaseScreen::SystemEngineering); }},
    {5, 2, "DT&E,", [](Program& p) { editPhaseTable(p, PhaseScreen::Dte); }},
    {5, 3, "Inflation,", inflationRequest},
    {5, 4, "Change Equations,", changeEquations},
    {5, 5, "Equations Saved", equationsSaved},

    {6, 1, "Phase,", showPhaseDisplay},
    {6, 2, "Risk,", showResultsDisplay},
    {6, 3, "Activity,", showActivityDisplay},
    {6, 4, "Maintenance,", [](Program& p) { maintenance(p, MaintenanceOutput::Display); }},
    {6, 5, "CDRL", showDocumentPageEstimates},

    // The first three start a new list, once the user agrees that the
    // session's modules go; new code empties the list, adapted modules follow
    // the new ones.
    {7, 1, "Both New & Adapted,",
     [](Program& p) {
         if (!newModuleListAgreed(p)) return;
         codeModulePass(p, CodeEntry::NewModules, 0, Instructions::Skip);
         // moduleCount is read again after the first pass, so this pass starts after whatever that
         // one left: with 12 new modules it is handed 13.
         codeModulePass(p, CodeEntry::AdaptedModules, p.state.moduleCount + 1, Instructions::Skip);
         removeConstraints(p);
     }},
    {7, 2, "New Code Only,",
     [](Program& p) {
         if (!newModuleListAgreed(p)) return;
         codeModulePass(p, CodeEntry::NewModules, 0, Instructions::Skip);
         removeConstraints(p);
     }},
    {7, 3, "Adapted Code Only,",
     [](Program& p) {
         if (!newModuleListAgreed(p)) return;
         codeModulePass(p, CodeEntry::AdaptedModules, 0, Instructions::Skip);
         removeConstraints(p);
     }},
    {7, 4, "Edit Or Add",
     [](Program& p) {
         // The present count is passed on and no agreement is asked for, because this item works
         // on the existing list instead of starting a new one.
         codeModulePass(p, CodeEntry::ListEditor, p.state.moduleCount, Instructions::Show);
         removeConstraints(p);
     }},

    // Begin ends in the menu loop; Quit ends the program.
    {8, 1, "Hit Return Key To Start", [](Program& p) { beginSession(p); }},
    {9, 1, "Hit Return Key to Exit Zanto or Esc Key to Resume", [](Program& p) { quitProgram(p); }},
};

}  // namespace

std::span<const MenuTitle> menuTitles() { return kMenuTitles; }
std::span<const Command> commands() { return kCommands; }

// The pointer leads into the static table, so it stays valid for the whole run and must not be
// freed.
const Command* findCommand(int menu, int item) {
    for (const Command& c : kCommands)
        if (c.menu == menu && c.item == item) return &c;
    return nullptr;
}

int menuCount() { return static_cast<int>(std::size(kMenuTitles)); }

// Returns the highest item number of the menu, not a tally: menu 7 gives 4, and a menu without
// commands gives 0.
int itemCount(int menu) {
    int items = 0;
    for (const Command& c : kCommands)
        if (c.menu == menu) items = std::max(items, c.item);
    return items;
}

// Menus count from 1 and the array from 0, so menu 9 reads element 8; 0 or 10 gives an empty text
// instead of reading outside the array.
std::string menuTitleText(int menu) { return menu >= 1 && menu <= menuCount() ? kMenuTitles[menu - 1].title : ""; }

std::string itemText(int menu, int item) {
    const Command* c = findCommand(menu, item);
    return c ? c->text : "";
}

// A menu and item pair that is not in the table does nothing.
void runCommand(Program& program, int menu, int item) {
    if (const Command* c = findCommand(menu, item)) c->run(program);
}

void dispatchCommand(Program& program) {
    program.console.setColour(kNormal);
    program.console.clearScreen();
    runCommand(program, program.dialogue.menuIndex, program.dialogue.menuItem);
}

// Runs the same functions as items 4 and 5 of menu 5, but leaves menuIndex and menuItem alone, so
// the highlighted title is not moved by the shortcut itself.
void runShortcut(Program& program, MiscItem item) {
    program.console.setColour(kNormal);
    program.console.clearScreen();
    if (item == MiscItem::ChangeEquations) {
        changeEquations(program);
    } else {
        equationsSaved(program);
    }
}

}  // namespace zanto
