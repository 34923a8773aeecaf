/*
 * Binds the program to its devices and folder, and shows the console on the terminal before
 * reading a key.
 */
#include "shell/program.h"

namespace zanto {

Program::Program(Terminal& t, Printer& p, Clock& c, std::filesystem::path f)
    : terminal(t), printer(p), clock(c), folder(std::move(f)), workFile(folder / "WORKLOC.CDE", &faults) {}

std::string readRawKey(Program& program) {
    program.terminal.present(program.console);
    return program.terminal.readRawKey();
}

}  // namespace zanto
