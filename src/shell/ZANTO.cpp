// ZANTO: start-up, the title screen, Restart and Quit.
#include "shell/ZANTO.h"

#include <csignal>
#include <string>

#include "app/dialogue.h"
#include "app/program.h"
#include "app/recovery.h"
#include "model/FILLARRA.h"
#include "shell/command_table.h"
#include "shell/session_file.h"

namespace zanto {

void startProgram(Program& program) {
    SessionState& s = program.state;
    // Normal colours; the recovery is in force through withRecovery.
    program.console.setColour(kNormal);
    // The version text, the request word and the equations of the default mode.
    s.versionText = "Version 8.7.6 - 25 Oct 1989";
    s.coefA = 3.312f;
    s.coefB = 1.2f;
    s.coefC = 4.376f;
    s.coefD = 0.32f;
    // The session and its tables, then the title screen and the menu loop.
    initialiseSession(program);
    showTitleScreen(program);
}

void runProgram(Program& program) {
    try {
        startProgram(program);
    } catch (const StopRequested& stop) {
        // An ssh connection that drops, or a shutdown: the session is kept.
        std::string report;
        if (stop.saveSession) report = saveRescueSession(program);
        programExit(program, 128 + stop.signal, report);
    }
}

void initialiseSession(Program& program, Restart restart) {
    SessionState& s = program.state;
    initialiseSessionState(s, restart);
    if (restart == Restart::KeepTables) return;
    // The work file must exist; an existing one keeps its contents.
    withRecovery(program, FailurePlace::WorkFileStartup, [&] {
        program.workFile.open();
        program.workFile.close();
    });
    program.untouchedSessionHead = sessionHeadText(s);
}

void drawTitleScreen(Program& program) {
    SessionState& s = program.state;
    Console& con = program.console;
    messageBox(program, 14);
    con.setColour(kReverse);
    printAt(program, 9, 32, " Z   A   N   T   O ");
    con.setColour(kNormal);
    printAt(program, 15, 30, s.versionText);
    printAt(program, 18, 27, "Choose from the menu to start");
    printAt(program, 19, 14, "If you are a new user choose 'BEGIN', or hit F1 for help");
    program.dialogue.menuIndex = 8;
    program.dialogue.menuItem = 1;
}

void showTitleScreen(Program& program) {
    drawTitleScreen(program);
    runMenuBar(program);
}

void restartSession(Program& program) {
    withRecovery(program, [&] { program.workFile.removeFile(); });
    initialiseSession(program, Restart::KeepTables);
    program.ownFiles = {};  // a new session owns no file yet
    // Restart leaves the command and its callers for a fresh menu loop.
    drawTitleScreen(program);
    throw ReturnToMenu{};
}

void quitProgram(Program& program) { programExit(program, 0); }

}  // namespace zanto
