// ZANTO: start-up, the title screen, Restart and Quit, the menu bar and dispatch.
#pragma once

#include "terminal/keys.h"
#include "model/FILLARRA.h"

namespace zanto {

struct Program;

// Runs the start-up sequence and the menu loop; ends only by ProgramExit.
[[noreturn]] void startProgram(Program& program);
// The same, and when a hang-up or termination stops it, the session is first
// saved (saveRescueSession); the exit's report then names the file.
[[noreturn]] void runProgram(Program& program);
// The session as the program starts it, or as Restart leaves it.
void initialiseSession(Program& program, Restart restart = Restart::No);
[[noreturn]] void showTitleScreen(Program& program);
void drawTitleScreen(Program& program);
[[noreturn]] void restartSession(Program& program);
[[noreturn]] void quitProgram(Program& program);

// The menu loop; never returns.
[[noreturn]] void runMenuBar(Program& program);
void drawMenuBar(Program& program);
void drawMenuItems(Program& program);
// Reads a key of the menu bar; F1, Alt+2 and Alt+8 run at once.
Key readMenuKey(Program& program);
void dispatchCommand(Program& program);

}  // namespace zanto
