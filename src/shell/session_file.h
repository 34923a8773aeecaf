// The session data file (.RDF).
#pragma once

namespace zanto {

struct Program;

void saveSessionFile(Program& program);
// Leaves fileResult at -1 when the user cancelled, 0 otherwise.
void loadSessionFile(Program& program);

}  // namespace zanto
