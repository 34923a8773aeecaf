// The guided first run: load a saved session, or rate the factors, enter the
// new and the adapted code modules, and show the estimate.
#include "shell/begin.h"

#include <string>

#include "app/dialogue.h"
#include "app/estimating.h"
#include "app/program.h"
#include "core/errors.h"
#include "reports/phase_display.h"
#include "screens/CODE.h"
#include "screens/factors_screen.h"
#include "shell/session_file.h"

namespace zanto {

void beginSession(Program& program) {
    SessionState& s = program.state;
    Console& con = program.console;

    con.clearScreen();
    printAt(program, 20, 1, "Hitting 'RETURN' without entering anything, will default to the choice that");
    printAt(program, 21, 1, "is enclosed within the square brackets [].");
    con.locate(10, 1);
    askKey(program, "Do you want to load a previously saved data file (Y/[N])");

    if (program.dialogue.answerKey == "Y") {
        // A loaded file (or a refused one) ends Begin; an abandoned choice
        // goes on as a new session.
        if (loadSessionFile(program)) throw ReturnToMenu{};
    }

    con.clearScreen();
    editEnvironmentalFactors(program);

    // New code empties the work file and starts at record 1.
    s.moduleCount = 0;
    enterCodeModules(program, CodeEntry::NewModules, s.moduleCount, Instructions::Show);
    // Adapted modules follow the new ones.
    s.moduleCount = s.moduleCount + 1;
    enterCodeModules(program, CodeEntry::AdaptedModules, s.moduleCount, Instructions::Show);

    runEstimate(program);
    showPhaseDisplay(program);
    throw ReturnToMenu{};
}

}  // namespace zanto
