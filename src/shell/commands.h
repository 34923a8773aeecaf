// The commands of the menu bar, by menu and item.
#pragma once

namespace zanto {

struct Program;

// Runs the command of a menu item with its follow-up steps.
void runCommand(Program& program, int menu, int item);

// The two Misc items that Alt+2 and Alt+8 run from anywhere in the menu bar.
enum class MiscItem { ChangeEquations, EquationsSaved };
void runShortcut(Program& program, MiscItem item);

}  // namespace zanto
