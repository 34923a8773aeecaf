// Dispatch of the menu items to their commands, with the steps that follow.
#include "files/FACTFILE.h"
#include "files/session_file.h"
#include "model/constraints.h"
#include "model/estimate.h"
#include "reports/MAINT.h"
#include "reports/activity.h"
#include "reports/document_pages.h"
#include "reports/phase_display.h"
#include "reports/printed_reports.h"
#include "reports/results_display.h"
#include "screens/CODE.h"
#include "screens/COEFF.h"
#include "screens/factors_screen.h"
#include "shell/ZANTO.h"
#include "shell/begin.h"
#include "shell/commands.h"
#include "shell/dialogue.h"
#include "shell/program.h"

namespace zanto {

namespace {

void setFactorValuesFromRatings(SessionState& s) {
    for (int i = 1; i <= 20; ++i) s.factorValue(i) = s.developmentMultiplier(i, s.factorRating(i));
}

void phaseScreen(Program& program, int kind) {
    program.state.phaseScreenKind = static_cast<float>(kind);
    editPhaseTable(program);
}

void codeModulePass(Program& program, float request, float count, const char* word) {
    SessionState& s = program.state;
    s.requestCode = request;
    s.moduleCount = count;
    s.actionWord = word;
    enterCodeModules(program, s.requestCode, s.moduleCount, s.actionWord);
}

void slocCommand(Program& program, int item) {
    SessionState& s = program.state;
    switch (item) {
        case 1:
            codeModulePass(program, 1, 0, "QUICK");
            codeModulePass(program, 2, s.moduleCount + 1, "QUICK");
            break;
        case 2: codeModulePass(program, 1, 0, "QUICK"); break;
        case 3: codeModulePass(program, 2, 0, "QUICK"); break;
        case 4: codeModulePass(program, 3, s.moduleCount, ""); break;
        default: return;
    }
    removeConstraints(program);
}

void changeEquations(Program& program) {
    editCoefficients(program, program.state.coefficientSetName);
    program.state.recalcNeeded = kTrue;
    showChooseNextAction(program);
}

void equationsSaved(Program& program) {
    program.state.requestCode = 3;
    factorFileRequest(program, 3);
    showChooseNextAction(program);
}

void maintenanceRequest(Program& program, float request) {
    program.state.requestCode = request;
    maintenance(program, request);
}

}  // namespace

void runCommand(Program& program, int menu, int item) {
    SessionState& s = program.state;
    switch (menu * 10 + item) {
        case 11: saveSessionFile(program); break;
        case 12: loadSessionFile(program); break;
        case 13: restartSession(program);

        case 21: printFullReport(program); showChooseNextAction(program); break;
        case 22: printPhaseReport(program); showChooseNextAction(program); break;
        case 23: maintenanceRequest(program, 3); showChooseNextAction(program); break;
        case 24: printDocumentPageEstimates(program); showChooseNextAction(program); break;

        case 31: editEnvironmentalFactors(program); removeConstraints(program); break;
        case 32:
            s.requestCode = 2;
            factorFileRequest(program, 2);
            setFactorValuesFromRatings(s);
            editEnvironmentalFactors(program);
            showChooseNextAction(program);
            break;
        case 33:
            s.requestCode = 1;
            factorFileRequest(program, 1);
            computeEstimate(program);
            showPhaseDisplay(program);
            break;
        case 34:
            s.requestCode = 4;
            factorFileRequest(program, 4);
            removeConstraints(program);
            break;
        case 35: showAdaUseNote(program); break;

        case 41: removeConstraints(program); break;
        case 42: forceTotalSchedule(program); break;
        case 43: phaseScreen(program, 1); break;
        case 44: phaseScreen(program, 2); break;

        case 51: phaseScreen(program, 3); break;
        case 52: phaseScreen(program, 4); break;
        case 53: maintenanceRequest(program, 1); break;
        case 54: changeEquations(program); break;
        case 55: equationsSaved(program); break;

        case 61: showPhaseDisplay(program); break;
        case 62: showResultsDisplay(program); break;
        case 63: showActivityDisplay(program); break;
        case 64: maintenanceRequest(program, 2); break;
        case 65: showDocumentPageEstimates(program); break;

        case 71:
        case 72:
        case 73:
        case 74: slocCommand(program, item); break;

        case 81: beginSession(program);
        case 91: quitProgram(program);
        default: break;
    }
}

void dispatchCommand(Program& program) {
    program.console.setColour(15, 0);
    program.console.clearScreen();
    runCommand(program, static_cast<int>(program.state.menuIndex), static_cast<int>(program.state.menuItem));
}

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
