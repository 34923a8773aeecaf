// The guided first run: load a saved session, or rate the factors, enter the
// new and the adapted code modules, and show the estimate.
#include "shell/begin.h"

#include <string>

#include "app/dialogue.h"
#include "app/estimating.h"
#include "app/program.h"
#include "core/errors.h"
#include "core/words.h"
#include "reports/phase_display.h"
#include "screens/CODE.h"
#include "screens/factors_screen.h"
#include "shell/session_file.h"

namespace zanto {

namespace {

void enterModulesPass(Program& program, float requestCode) {
    SessionState& s = program.state;
    s.requestCode = requestCode;
    s.actionWord = words::kNone;
    // The request word is handed over as it stands now; the entry screens
    // overwrite actionWord with every key they read.
    const std::string word = s.actionWord;
    enterCodeModules(program, s.requestCode, s.moduleCount, word);
}

}  // namespace

void beginSession(Program& program) {
    SessionState& s = program.state;
    Console& con = program.console;

    con.clearScreen();
    printAt(program, 20, 1, "Hitting 'RETURN' without entering anything, will default to the choice that");
    printAt(program, 21, 1, "is enclosed within the square brackets [].");
    con.locate(10, 1);
    askKey(program, "Do you want to load a previously saved data file (Y/[N])");

    if (s.answerKey == "Y") {
        loadSessionFile(program);
        // A loaded file (or a refused one) ends Begin; an abandoned choice
        // goes on as a new session.
        if (s.fileResult != -1) throw ReturnToMenu{};
    }

    con.clearScreen();
    editEnvironmentalFactors(program);

    // New code empties the work file and starts at record 1.
    s.moduleCount = 0;
    enterModulesPass(program, 1);
    // Adapted modules follow the new ones.
    s.moduleCount = s.moduleCount + 1;
    enterModulesPass(program, 2);

    runEstimate(program);
    showPhaseDisplay(program);
    throw ReturnToMenu{};
}

}  // namespace zanto
