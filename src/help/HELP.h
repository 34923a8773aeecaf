// HELP: the help pages shown by F1, one per topic number.
#pragma once

namespace zanto {

struct Program;

// Clears the screen and shows the page of the topic (rounded to a whole
// number); waits for a key before returning, except for topic 35 (the menu).
void showHelp(Program& program, float topic);

}  // namespace zanto
