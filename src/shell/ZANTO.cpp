#include "shell/ZANTO.h"

#include "model/FILLARRA.h"
#include "shell/dialogue.h"
#include "shell/program.h"
#include "shell/recovery.h"

namespace zanto {

void startProgram(Program& program) {
    SessionState& s = program.state;
    // 1. Normal colours; the recovery is in force through withRecovery.
    program.console.setColour(15, 0);
    // 2. Fixed values.
    s.versionText = "Version 8.7.6 - 25 Oct 1989";
    s.actionWord = "OFF";
    s.coefA = 3.312f;
    s.coefB = 1.2f;
    s.coefC = 4.376f;
    s.coefD = 0.32f;
    // 3. and 4.
    initialiseSession(program);
    showTitleScreen(program);
}

void initialiseSession(Program& program) {
    SessionState& s = program.state;
    s.moduleCount = 0;
    s.hoursPerManMonth = 152;
    s.dollarsPerManHour = 73;
    s.recalcNeeded = kFalse;
    s.totalScheduleForced = kFalse;
    s.phaseScheduleForced = kFalse;
    s.phaseStaffForced = kFalse;

    s.factorRating(17) = 1;
    s.factorValue(17) = 1.0f;

    s.phases(6) = PhaseFigures{};
    s.annualChangeTraffic = 15;
    s.sysEngForced = kFalse;
    s.dteForced = kFalse;

    s.securityCode = "UN";
    for (int i = 1; i <= 5; ++i) s.commentLine(i) = "";

    if (s.actionWord == "NEW RUN") return;

    s.referenceHoursPerManMonth = 152;
    s.referenceDollarsPerManHour = 55;
    s.referenceAnnualChangeTraffic = 15;
    s.actionWord = "";
    fillModelTables(program, "", s.coefficientSetName);
    s.dteNominalPercent = s.phasePercent(1, 6);
    s.dteNominalSchedulePercent = s.phasePercent(2, 6);
    s.coefficientSetName = "DEFAULT";
}

void drawTitleScreen(Program& program) {
    SessionState& s = program.state;
    Console& con = program.console;
    messageBox(program, 14);
    con.setColour(0, 15);
    printAt(program, 9, 32, " Z   A   N   T   O ");
    con.setColour(15, 0);
    printAt(program, 15, 30, s.versionText);
    printAt(program, 18, 27, "Choose from the menu to start");
    printAt(program, 19, 14, "If you are a new user choose 'BEGIN', or hit F1 for help");
    s.menuIndex = 8;
    s.menuItem = 1;
}

void showTitleScreen(Program& program) {
    drawTitleScreen(program);
    runMenuBar(program);
}

void restartSession(Program& program) {
    withRecovery(program, [&] { program.workFile.removeFile(); });
    program.state.actionWord = "NEW RUN";
    initialiseSession(program);
    // Restart leaves the command and its callers for a fresh menu loop.
    drawTitleScreen(program);
    throw ReturnToMenu{};
}

void quitProgram(Program& program) { programExit(program, 0); }

}  // namespace zanto
