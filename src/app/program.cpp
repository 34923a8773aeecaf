/*
 * Joins the caller's devices to the session state and waits for keys; the screen is presented
 * before each wait, so the user sees what was drawn.
 */
#include "app/program.h"

namespace zanto {

// The work file is built from folder and the address of faults, so both must stay declared before
// workFile in Program.
Program::Program(Terminal& t, Printer& p, Clock& c, std::filesystem::path f)
    : terminal(t), printer(p), clock(c), folder(std::move(f)), workFile(folder / "WORKLOC.CDE", &faults) {}

// An extension that is neither .RFF nor .RCF falls to the session file, ".RDF" and "*.RDF"
// included.
std::string& OwnFiles::of(std::string_view extension) {
    if (extension.ends_with(".RFF")) return factors;
    if (extension.ends_with(".RCF")) return coefficients;
    return session;
}

std::string readRawKey(Program& program) {
    program.terminal.present(program.console);
    return program.terminal.readRawKey();
}

std::string readKey(Program& program, KeyVariant variant) {
    auto& s = program.state;
    s.keyText = readRawKey(program);
    s.keyScanChar = isExtendedKey(s.keyText) ? s.keyText.substr(1) : std::string();
    s.actionWord = decodeKey(variant, s.keyText);
    return s.actionWord;
}

}  // namespace zanto
