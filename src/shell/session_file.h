// The session data file (.RDF).
#pragma once

#include <string>

namespace zanto {

struct Program;

void saveSessionFile(Program& program);
// Saves the session as ZANTOSAV.RDF in the current folder without asking
// anything (after a hang-up); returns the line that tells the user so, or
// why it could not be saved.
std::string saveRescueSession(Program& program);
// Leaves fileResult at -1 when the user cancelled, 0 otherwise.
void loadSessionFile(Program& program);

}  // namespace zanto
