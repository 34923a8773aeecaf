// The session data file (.RDF).
#pragma once

#include <string>

namespace zanto {

struct Program;
struct SessionState;

void saveSessionFile(Program& program);
// Saves the session in the current folder without asking anything (after a
// hang-up or a shutdown), under the first free name of the rescue series:
// ZANTOSAV.RDF, then ZANTOS01.RDF, ZANTOS02.RDF ... ZANTOS99.RDF,
// ZANTO100.RDF and so on, eight characters each, so the picker shows them.
// An existing file is never replaced, and a session still as the program
// started (nothing typed or loaded) is not saved. Returns the line that tells
// the user which file was written, or why none was.
std::string saveRescueSession(Program& program);
// The name (without ".RDF") of rescue number n of the series; 0 is ZANTOSAV.
std::string rescueFileName(int n);
constexpr int kLastRescueNumber = 99999999;
// The head of the session's data file (the lines before the modules).
std::string sessionHeadText(SessionState& s);
// Files > Load data file. A file loaded ends the command in the menu loop
// (ReturnToMenu); returns false when the user cancelled the choice, true when
// the chosen file was refused.
bool loadSessionFile(Program& program);

}  // namespace zanto
