// The commands of the menu bar, by menu and item.
#pragma once

namespace zanto {

struct Program;

// Runs the command of menu item (menuIndex, menuItem) with its follow-up steps.
void runCommand(Program& program, int menu, int item);

// Misc item 4 (Alt+2) or 5 (Alt+8) from anywhere in the menu bar.
void runShortcut(Program& program, int miscItem);

}  // namespace zanto
